/*
 * Defines the constructor and destructor out of line, both defaulted.
 */
#include "talvoappframework/CritSect.h"

namespace Talvo {

CritSect::CritSect() = default;

CritSect::~CritSect() = default;

} // namespace Talvo
