#pragma once
#include "talvoappframework/widgets/Widget.h"  // base class

namespace Talvo {

class Graphics;

/// The closing shutter: two halves close from the top and the bottom, the
/// old screen is deleted and the new one shown when they meet, and they
/// open again. Idle it is invisible to the mouse.
class Zwieracz : public Widget {
public:
    static constexpr int kMoveTicks = 30;  // closing, and again opening
    static constexpr int kHoldTicks = 10;  // shut

    Zwieracz();
    /// A new screen still waiting for the swap was never shown: it goes
    /// with the transition (the run ended halfway through).
    ~Zwieracz() override;

    /// Needs the group "Game": made ready for the shutters' smoke.
    void Init();
    /// The new screen is added and the old one removed and deleted when
    /// the shutters meet. A transition still closing is finished at once first.
    void RunTrasition(Widget* oldScreen, Widget* newScreen);
    bool IsRunning() const { return mPhase != PHASE_IDLE; }
    bool IsInitialized() const { return mInitialized; }
    /// How far the shutters are closed: 0 open to 1 shut.
    float GetClosed() const;

    void Update() override;
    void Draw(Graphics* g) override;

private:
    enum Phase { PHASE_IDLE, PHASE_CLOSING, PHASE_SHUT, PHASE_OPENING };
    void Swap();

    Phase   mPhase = PHASE_IDLE;
    int     mTick = 0;
    bool    mInitialized = false;
    Widget* mOldScreen = nullptr;  // borrowed until deleted
    Widget* mNewScreen = nullptr;  // owned until the swap shows it
};

} // namespace Talvo
