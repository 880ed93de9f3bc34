#include "game/screens/Zwieracz.h"

#include "game/screens/ScreenSwap.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/Graphics.h"

namespace Talvo {

Zwieracz::Zwieracz()
{
    Resize(0, 0, 800, 600);
    mHasTransparencies = true;
    mMouseVisible = false;
}

Zwieracz::~Zwieracz()
{
    delete mNewScreen;
}

void Zwieracz::Init()
{
    mInitialized = true;
}

void Zwieracz::RunTrasition(Widget* oldScreen, Widget* newScreen)
{
    if (mPhase == PHASE_CLOSING)
        Swap();
    mOldScreen = oldScreen;
    mNewScreen = newScreen;
    mPhase = PHASE_CLOSING;
    mTick = 0;
    mMouseVisible = true;
    MarkDirty();
}

float Zwieracz::GetClosed() const
{
    switch (mPhase) {
    case PHASE_CLOSING: return static_cast<float>(mTick) / kMoveTicks;
    case PHASE_SHUT:    return 1.0f;
    case PHASE_OPENING: return 1.0f - static_cast<float>(mTick) / kMoveTicks;
    case PHASE_IDLE:    break;
    }
    return 0.0f;
}

void Zwieracz::Swap()
{
    Widget* oldScreen = mOldScreen;
    mOldScreen = nullptr;
    TakeScreenAway(oldScreen, true);
    ShowScreen(mNewScreen);
    mNewScreen = nullptr;
}

void Zwieracz::Update()
{
    Widget::Update();
    if (mPhase == PHASE_IDLE)
        return;
    MarkDirty();
    ++mTick;
    switch (mPhase) {
    case PHASE_CLOSING:
        if (mTick >= kMoveTicks) {
            Swap();
            mPhase = PHASE_SHUT;
            mTick = 0;
        }
        break;
    case PHASE_SHUT:
        if (mTick >= kHoldTicks) {
            mPhase = PHASE_OPENING;
            mTick = 0;
        }
        break;
    case PHASE_OPENING:
        if (mTick >= kMoveTicks) {
            mPhase = PHASE_IDLE;
            mTick = 0;
            mMouseVisible = false;
        }
        break;
    case PHASE_IDLE:
        break;
    }
}

void Zwieracz::Draw(Graphics* g)
{
    const int half = static_cast<int>(GetClosed() * (mHeight / 2));
    if (half <= 0)
        return;
    g->SetColor(Color(48, 36, 24));
    g->FillRect(0, 0, mWidth, half);
    g->FillRect(0, mHeight - half, mWidth, half);
    g->SetColor(Color(96, 72, 40));
    g->FillRect(0, half - 4, mWidth, 4);
    g->FillRect(0, mHeight - half, mWidth, 4);
}

} // namespace Talvo
