#pragma once

namespace Talvo {

class CBall;
class CLevel;

/// The level controller. So far only the pulse the stones read and the two
/// members the play field's effects read: the level (for its index) and the
/// held stone (for its colour).
class CManager {
public:
    CManager() = default;
    virtual ~CManager();
    CManager(const CManager&) = delete;
    CManager& operator=(const CManager&) = delete;

    CLevel* mLevel = nullptr;          // owned
    CBall*  mBallOnMachine = nullptr;  // owned; the stone on the launcher or in flight
};

/// The last-match stones' pulse, 0..1, advanced by the controller's tick.
extern float g_BallPulse;

} // namespace Talvo
