#pragma once
#include "talvoappframework/core/Transform.h"

namespace Talvo {

/// The work transform of the sun beams' and dust motes' draws; each draw
/// resets it first. Main thread only.
extern Transform g_Trans1;

} // namespace Talvo
