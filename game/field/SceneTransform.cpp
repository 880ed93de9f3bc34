#include "game/field/SceneTransform.h"

namespace Talvo {

Transform g_Trans1;

} // namespace Talvo
