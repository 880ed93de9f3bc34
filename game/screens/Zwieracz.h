#pragma once
#include "game/screens/TransitionSmoke.h"      // mSmoke is held by value
#include "talvoappframework/widgets/Widget.h"  // base class

namespace Talvo {

class Graphics;

/// The closing shutter: two doors close from the left and the right edge,
/// raising dust along the ground; the old screen is deleted and the new one
/// shown when they meet, and they open again. While it runs it covers the
/// screen and takes the clicks; idle it is invisible to the mouse.
class Zwieracz : public Widget {
public:
    static constexpr int kMoveTicks = 30;  // closing, and again opening
    static constexpr int kHoldTicks = 10;  // shut

    Zwieracz();
    /// A new screen still waiting for the swap was never shown: it goes
    /// with the transition (the run ended halfway through).
    ~Zwieracz() override;

    /// Needs the group "Game": loads the doors' smoke.
    void Init();
    /// The new screen is added and the old one removed and deleted when
    /// the doors meet. A transition still closing is finished at once first.
    void RunTrasition(Widget* oldScreen, Widget* newScreen);
    bool IsRunning() const { return mPhase != PHASE_IDLE; }
    bool IsInitialized() const { return mSmoke.IsLoaded(); }
    /// How far the doors are closed: 0 open to 1 shut.
    float GetClosed() const;
    /// Width of each door on the screen.
    int   GetDoorWidth() const;
    const TransitionSmoke& GetSmoke() const { return mSmoke; }

    void Update() override;
    void Draw(Graphics* g) override;

private:
    enum Phase { PHASE_IDLE, PHASE_CLOSING, PHASE_SHUT, PHASE_OPENING };
    void Swap();
    /// The dust follows the doors' leading edges.
    void FollowDoors();

    Phase           mPhase = PHASE_IDLE;
    int             mTick = 0;
    TransitionSmoke mSmoke;
    Widget*         mOldScreen = nullptr;  // owned until the swap shows it until deleted
    Widget*         mNewScreen = nullptr;  // owned until the swap shows it
};

} // namespace Talvo
