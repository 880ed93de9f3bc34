/*
 * Creates the recursive mutex unlocked and destroys it, which requires that no thread still holds
 * it.
 */
#include "talvoappframework/core/CritSect.h"

namespace Talvo {

CritSect::CritSect() = default;

CritSect::~CritSect() = default;

} // namespace Talvo
