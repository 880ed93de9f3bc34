#pragma once
#include <map>
#include <string>
#include <utility>

namespace Talvo {
class CBall;
class CManager;
class CWave;
} // namespace Talvo

namespace TalvoTest {

/// A headless player of a level. Each Tick runs the level controller the way
/// the play field's tick and frame do (the launcher under the mouse and the
/// aim, the level update, a click turned into a take or a shot, the held
/// stone's flight and hit test), after deciding from the game's own state —
/// the chains' stones and their positions, the launcher, the aim — where the
/// mouse goes and whether it clicks: it takes a lone stone whose colour has
/// a pair in reach of a shot and shoots it where its flight, with the stones
/// moving on as they do, meets a stone of its colour. The play field's
/// launcher entry and path preview are skipped; nothing is drawn.
///
/// The controller needs its launcher (LoadMachine), its aim and a level
/// started with InitMap. Powerups that would fall onto the field are not
/// caught: a held powerup shot is sent straight up.
class ScriptedPlayer {
public:
    explicit ScriptedPlayer(Talvo::CManager& manager);

    /// One logic tick and one frame of one tick; the controller's Update
    /// result (-1 once the level is over).
    int Tick();

    struct Outcome {
        bool mEnded = false;
        bool mWon = false;
        int  mTicks = 0;
    };
    /// Ticks until the level ends, at most `maxTicks`.
    Outcome Play(int maxTicks);

    /// Takes, shots and hits so far, and the controller's count towards
    /// the target, for a failure message.
    std::string Summary() const;

    float mMouseX = 400;
    bool  mLeftClick = false;
    int   mTakes = 0;
    int   mShots = 0;
    int   mHits = 0;

private:
    Talvo::CManager& mManager;
    /// Where the launcher is asked to stand before the next shot; -1 none.
    float mAimX = -1;
    /// Where each stone stood on the last tick, for its speed on screen.
    std::map<const Talvo::CBall*, std::pair<double, double>> mLast;

    void Decide();
    void UpdateMachine();
    void Click();
    void Frame(float dt);
};

} // namespace TalvoTest
