#include "game/screens/Przesuwacz.h"

#include "game/res/Res.h"
#include "game/screens/ScreenSwap.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

namespace Talvo {

Przesuwacz::Przesuwacz()
{
    Resize(0, 0, 800, 600);
    mHasTransparencies = true;
    mMouseVisible = false;
}

void Przesuwacz::Init()
{
    mInitialized = true;
}

void Przesuwacz::RunTrasition(Widget* oldScreen, Widget* newScreen, bool fromLeft)
{
    if (IsRunning())
        Finish();
    mOldScreen = oldScreen;
    mNewScreen = newScreen;
    mFromLeft = fromLeft;
    mTick = 0;
    mMouseVisible = true;
    ShowScreen(mNewScreen);
    PlaceScreens();
    MarkDirty();
}

int Przesuwacz::GetStoneX() const
{
    const int travelled = mTick * mWidth / kSlideTicks;
    return mFromLeft ? travelled : mWidth - travelled;
}

void Przesuwacz::PlaceScreens()
{
    // The new screen follows the stone in; the old one is pushed out ahead.
    const int x = GetStoneX();
    if (mFromLeft) {
        if (mNewScreen != nullptr)
            mNewScreen->Move(x - mWidth, 0);
        if (mOldScreen != nullptr)
            mOldScreen->Move(x, 0);
    } else {
        if (mNewScreen != nullptr)
            mNewScreen->Move(x, 0);
        if (mOldScreen != nullptr)
            mOldScreen->Move(x - mWidth, 0);
    }
}

void Przesuwacz::Finish()
{
    if (mNewScreen != nullptr)
        mNewScreen->Move(0, 0);
    Widget* oldScreen = mOldScreen;
    mOldScreen = nullptr;
    mNewScreen = nullptr;
    TakeScreenAway(oldScreen, false);
    mMouseVisible = false;
    MarkDirty();
}

void Przesuwacz::Update()
{
    Widget::Update();
    if (!IsRunning())
        return;
    MarkDirty();
    if (++mTick >= kSlideTicks) {
        Finish();
        return;
    }
    PlaceScreens();
}

void Przesuwacz::Draw(Graphics* g)
{
    if (!IsRunning() || IMAGE_BALL_GREY == nullptr)
        return;
    // Rolling without slipping: the turn is the distance over the radius.
    const double angle = (mFromLeft ? -1.0 : 1.0) * GetStoneX() / (kStoneSize / 2.0);
    const int x = GetStoneX() - IMAGE_BALL_GREY->GetWidth() / 2;
    const int y = mHeight / 2 - IMAGE_BALL_GREY->GetHeight() / 2;
    g->DrawImageRotated(IMAGE_BALL_GREY, x, y, angle, IMAGE_BALL_GREY->GetWidth() / 2,
                        IMAGE_BALL_GREY->GetHeight() / 2, nullptr);
}

} // namespace Talvo
