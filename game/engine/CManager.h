#pragma once

namespace Talvo {

/// The level controller. Only the pulse the stones read exists so far.
class CManager {
public:
    virtual ~CManager() = default;
};

/// The last-match stones' pulse, 0..1, advanced by the controller's tick.
extern float g_BallPulse;

} // namespace Talvo
