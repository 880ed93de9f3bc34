/*
 * Runs a black cross-fade as a small state machine: RunTrasition starts the fade out, Update
 * counts the ticks, and at full black Swap trades the screens before the fade in begins. Draw
 * changes nothing; it reads phase and tick through GetAlpha.
 */
#include "game/screens/FadeWidget.h"

#include "game/screens/ScreenSwap.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/Graphics.h"

namespace Talvo {

FadeWidget::FadeWidget()
{
    Resize(0, 0, 800, 600);
    mHasTransparencies = true;
    SetRunning(false);
}

FadeWidget::~FadeWidget()
{
    delete mNewScreen;
}

void FadeWidget::SetRunning(bool running)
{
    mMouseVisible = running;
    MarkDirtyFull();
}

void FadeWidget::RunTrasition(Widget* oldScreen, Widget* newScreen)
{
    // The waiting new screen is shown now; overwriting mNewScreen would lose it. In PHASE_IN both
    // pointers are already null.
    if (mPhase == PHASE_OUT)
        Swap();
    mOldScreen = oldScreen;
    mNewScreen = newScreen;
    mPhase = PHASE_OUT;
    mTick = 0;
    SetRunning(true);
}

int FadeWidget::GetAlpha() const
{
    // At tick 20 of 40 this gives 127 going out and 255 - 127 = 128 coming in.
    switch (mPhase) {
    case PHASE_OUT: return 255 * mTick / kFadeTicks;
    case PHASE_IN:  return 255 - 255 * mTick / kFadeTicks;
    case PHASE_IDLE: break;
    }
    return 0;
}

void FadeWidget::Swap()
{
    Widget* oldScreen = mOldScreen;
    mOldScreen = nullptr;
    TakeScreenAway(oldScreen, false);
    ShowScreen(mNewScreen);
    mNewScreen = nullptr;
}

void FadeWidget::Update()
{
    Widget::Update();
    if (mPhase == PHASE_IDLE)
        return;
    // The black is drawn over a fresh picture of what lies behind each
    // tick, not over the last tick's black.
    MarkDirtyFull();
    if (++mTick < kFadeTicks)
        return;
    mTick = 0;
    if (mPhase == PHASE_OUT) {
        Swap();
        mPhase = PHASE_IN;
    } else {
        mPhase = PHASE_IDLE;
        SetRunning(false);
    }
}

void FadeWidget::Draw(Graphics* g)
{
    const int alpha = GetAlpha();
    if (alpha <= 0)
        return;
    g->SetColor(Color(0, 0, 0, alpha));
    g->FillRect(0, 0, mWidth, mHeight);
}

} // namespace Talvo
