#pragma once
#include "game/screens/TransitionSmoke.h"      // mSmoke is held by value
#include "talvoappframework/widgets/Widget.h"  // base class

namespace Talvo {

class Graphics;

/// The rolling-stone slide: a stone rolls along the ground across the
/// screen from one edge, raising dust, pushing the old screen out and
/// drawing the new one in behind it. The old screen goes to the framework's
/// deferred deletion when the stone has crossed. While it runs it takes the
/// clicks; idle it is invisible to the mouse.
class Przesuwacz : public Widget {
public:
    static constexpr int kSlideTicks = 60;

    Przesuwacz();

    /// Needs the group "Game": loads the stone's smoke.
    void Init();
    /// fromLeft: the stone enters at the left edge. A slide still running
    /// is finished at once first.
    void RunTrasition(Widget* oldScreen, Widget* newScreen, bool fromLeft);
    bool IsRunning() const { return mOldScreen != nullptr || mNewScreen != nullptr; }
    bool IsInitialized() const { return mSmoke.IsLoaded(); }
    /// The stone's centre x on the screen.
    int  GetStoneX() const;
    const TransitionSmoke& GetSmoke() const { return mSmoke; }

    void Update() override;
    void Draw(Graphics* g) override;

private:
    void PlaceScreens();
    void Finish();

    int             mTick = 0;
    bool            mFromLeft = true;
    TransitionSmoke mSmoke;
    Widget*         mOldScreen = nullptr;  // borrowed until handed to deletion
    Widget*         mNewScreen = nullptr;  // borrowed
};

} // namespace Talvo
