#pragma once
#include "talvoappframework/platform/HostWindow.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace Talvo {
class Board;
class Graphics;
class WidgetManager;
} // namespace Talvo

namespace TalvoTest {

class FakeEventSource;

/// A scripted player for the real play field. It reads the board's level
/// controller (the held stone, the chains' stones and where they are, the
/// bonus round's obelisks), steers the launcher by relative host motion as
/// the board reads it, clicks through the board's own mouse handlers, and
/// ticks the widget manager as the main loop does.
class BoardPlayer {
public:
    /// How the player uses the held stone.
    enum class Style {
        Match,   // takes and shoots at stones of its colour
        Idle,    // takes nothing and never shoots: the chains roll on
    };

    BoardPlayer(Talvo::WidgetManager* manager, FakeEventSource* events);
    ~BoardPlayer();
    BoardPlayer(const BoardPlayer&) = delete;
    BoardPlayer& operator=(const BoardPlayer&) = delete;

    /// The board played on; the player follows it as screens change.
    void SetBoard(Talvo::Board* board) { mBoard = board; }
    /// One decision, then one logic tick and one frame of the manager.
    void Step();
    /// The decision and its input alone, for a main loop that ticks itself.
    void Act();
    /// Steps until `done` holds or `maxTicks` ran out; true when it held.
    bool PlayUntil(const std::function<bool()>& done, int maxTicks);

    /// Where the board is drawn after each tick once its level has ended, as
    /// the main loop draws each frame: the bonus run of a won level moves in
    /// its drawing. (Drawing every frame of play costs much time under the
    /// sanitizers and changes nothing else.)
    Talvo::Graphics* mGraphics = nullptr;

    Style mStyle = Style::Match;
    bool  mSpeedUp = false;   // holds the right button: the chains run faster
    int   mTakes = 0;
    int   mShots = 0;
    int   mTicks = 0;

private:
    /// Where the launcher should go, and whether to press there.
    void Decide(int* targetX, bool* press);
    void DecideBonus(int* targetX, bool* press);
    void MoveTo(int x);
    /// Fills each stone's speed from where it was one tick before.
    template <typename S>
    void Track(std::vector<S>* stones);

    Talvo::WidgetManager* mManager;
    FakeEventSource*      mEvents;
    Talvo::HostWindow     mWindow;
    Talvo::Board*         mBoard = nullptr;
    bool                  mLeftDown = false;
    bool                  mRightDown = false;
    bool                  mHeldBefore = false;
    int                   mBonusWait = 0;
    int                   mChaseTicks = 0;  // ticks the launcher chased the aim  // ticks the held stone waited for an obelisk
    std::unordered_map<const void*, double> mLastX;  // stone -> x one tick before
};

} // namespace TalvoTest
