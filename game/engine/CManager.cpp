#include "game/engine/CManager.h"

namespace Talvo {

float g_BallPulse = 0;

} // namespace Talvo
