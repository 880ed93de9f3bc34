#pragma once
#include "talvoappframework/widgets/Widget.h"  // base class

namespace Talvo {

class Graphics;

/// The black cross-fade: the screen fades to black, the new screen takes
/// the old one's place, and the black fades away. Idle it is invisible to
/// the mouse; while running it covers the screen and takes the clicks.
class FadeWidget : public Widget {
public:
    /// Ticks of each half.
    static constexpr int kFadeTicks = 40;

    FadeWidget();
    /// A new screen still waiting for the swap was never shown: it goes
    /// with the transition (the run ended halfway through).
    ~FadeWidget() override;

    /// The old screen goes to the framework's deferred deletion at full
    /// black. A transition still running is finished at once first.
    void RunTrasition(Widget* oldScreen, Widget* newScreen);
    bool IsRunning() const { return mPhase != PHASE_IDLE; }
    /// 0 (clear) to 255 (black).
    int  GetAlpha() const;

    void Update() override;
    void Draw(Graphics* g) override;

private:
    enum Phase { PHASE_IDLE, PHASE_OUT, PHASE_IN };
    void Swap();
    void SetRunning(bool running);

    Phase   mPhase = PHASE_IDLE;
    int     mTick = 0;
    Widget* mOldScreen = nullptr;  // borrowed until the swap
    Widget* mNewScreen = nullptr;  // owned until the swap shows it
};

} // namespace Talvo
