/*
 * Closes two doors over the old screen, swaps the screens behind them and opens them on the new
 * one. Update steps through closing, shut, opening and idle with a tick counter. GetClosed turns
 * phase and tick into a fraction, from which both the drawing and the smoke get the door's width.
 * The new screen belongs to this object from RunTrasition until Swap hands it on. Without Init the
 * doors work but raise no smoke.
 */
#include "game/screens/Zwieracz.h"

#include "game/screens/ScreenSwap.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/Graphics.h"

#include <algorithm>

namespace Talvo {

namespace {

constexpr int kEdgeWidth = 6;

} // namespace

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
    mSmoke.Load();
}

void Zwieracz::RunTrasition(Widget* oldScreen, Widget* newScreen)
{
    // A run started while the doors still close completes the pending swap first; overwriting the
    // pointers would lose the earlier new screen.
    if (mPhase == PHASE_CLOSING)
        Swap();
    mOldScreen = oldScreen;
    mNewScreen = newScreen;
    mPhase = PHASE_CLOSING;
    mTick = 0;
    mMouseVisible = true;
    mSmoke.FireAt(0, 0);
    mSmoke.FireAt(1, static_cast<float>(mWidth));
    MarkDirtyFull();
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

int Zwieracz::GetDoorWidth() const
{
    // At a width of 800 a quarter closed gives two doors of 100 each; fully closed they meet at x
    // 400.
    return static_cast<int>(GetClosed() * static_cast<float>(mWidth / 2));
}

void Zwieracz::Swap()
{
    Widget* oldScreen = mOldScreen;
    mOldScreen = nullptr;
    TakeScreenAway(oldScreen, true);
    ShowScreen(mNewScreen);
    // Let go once shown, or the destructor would delete a screen that is in use.
    mNewScreen = nullptr;
}

void Zwieracz::FollowDoors()
{
    const int door = GetDoorWidth();
    mSmoke.MoveTo(0, static_cast<float>(door));
    mSmoke.MoveTo(1, static_cast<float>(mWidth - door));
}

void Zwieracz::Update()
{
    Widget::Update();
    // Marked also on the tick the last puff goes, so that none is left drawn.
    const bool smoking = mSmoke.IsAlive();
    mSmoke.Tick();
    if (mPhase == PHASE_IDLE) {
        // The dust settles over the new screen: what lies behind it is
        // drawn again with it, until the last puff is gone.
        if (smoking)
            MarkDirtyFull();
        return;
    }
    // The doors uncover parts of the screens behind as they move.
    MarkDirtyFull();
    ++mTick;
    switch (mPhase) {
    case PHASE_CLOSING:
        if (mTick >= kMoveTicks) {
            // The swap waits for the doors to meet, so the change of screens stays hidden.
            Swap();
            mPhase = PHASE_SHUT;
            mTick = 0;
            mSmoke.Stop(false);
        }
        break;
    case PHASE_SHUT:
        if (mTick >= kHoldTicks) {
            mPhase = PHASE_OPENING;
            mTick = 0;
            mSmoke.FireAt(0, static_cast<float>(mWidth / 2));
            mSmoke.FireAt(1, static_cast<float>(mWidth / 2));
        }
        break;
    case PHASE_OPENING:
        if (mTick >= kMoveTicks) {
            mPhase = PHASE_IDLE;
            mTick = 0;
            mMouseVisible = false;
            mSmoke.Stop(false);
        }
        break;
    case PHASE_IDLE:
        break;
    }
    // Comes after the phase change, so the smoke is placed by the same phase and tick that the
    // next Draw uses.
    FollowDoors();
}

void Zwieracz::Draw(Graphics* g)
{
    const int door = GetDoorWidth();
    if (door > 0) {
        const int right = mWidth - door;
        g->SetColor(Color(48, 36, 24));
        g->FillRect(0, 0, door, mHeight);
        g->FillRect(right, 0, mWidth - right, mHeight);
        g->SetColor(Color(96, 72, 40));
        // A door narrower than its edge strip is drawn as edge alone, without spilling past the
        // side of the screen.
        g->FillRect(door - std::min(door, kEdgeWidth), 0, std::min(door, kEdgeWidth), mHeight);
        g->FillRect(right, 0, std::min(mWidth - right, kEdgeWidth), mHeight);
    }
    mSmoke.Render(g);
}

} // namespace Talvo
