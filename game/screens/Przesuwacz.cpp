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
    mSmoke.Load();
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
    // One emitter trails the stone; the other puffs where it came in.
    const float edge = fromLeft ? 0.0f : static_cast<float>(mWidth);
    mSmoke.FireAt(0, edge);
    mSmoke.FireAt(1, edge);
    MarkDirtyFull();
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
    mSmoke.Stop(false);
    MarkDirtyFull();
}

void Przesuwacz::Update()
{
    Widget::Update();
    // Marked also on the tick the last puff goes, so that none is left drawn.
    const bool smoking = mSmoke.IsAlive();
    mSmoke.Tick();
    if (!IsRunning()) {
        // The dust settles over the new screen, drawn again with it.
        if (smoking)
            MarkDirtyFull();
        return;
    }
    MarkDirtyFull();
    if (++mTick >= kSlideTicks) {
        Finish();
        return;
    }
    PlaceScreens();
    mSmoke.MoveTo(0, static_cast<float>(GetStoneX()));
}

void Przesuwacz::Draw(Graphics* g)
{
    if (IsRunning() && IMAGE_BALL_GREY != nullptr) {
        // Rolling without slipping: the turn is the distance over the radius;
        // the stone rests on the ground line.
        // The stone's image is a strip of cels: the first one is the stone.
        const int width = IMAGE_BALL_GREY->GetCelWidth();
        const int height = IMAGE_BALL_GREY->GetHeight() / IMAGE_BALL_GREY->mNumRows;
        const TRect<int> cel(0, 0, width, height);
        const double angle = (mFromLeft ? -1.0 : 1.0) * GetStoneX() / (width / 2.0);
        const int x = GetStoneX() - width / 2;
        const int y = static_cast<int>(TransitionSmoke::kGroundY) - height;
        g->DrawImageRotated(IMAGE_BALL_GREY, x, y, angle, width / 2, height / 2, &cel);
    }
    mSmoke.Render(g);
}

} // namespace Talvo
