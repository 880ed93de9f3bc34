#pragma once
#include <cstdint>
#include <string>

namespace Talvo {

/// The published identifier of a DirectDraw, Direct3D or DirectSound result
/// code in this system's numbering (DirectDraw and Direct3D codes: top byte
/// 0xFA, code number below), e.g. "DDERR_INVALIDPIXELFORMAT"; any other code
/// as lower-case hexadecimal digits ("%x").
std::string GetDirectXErrorString(int32_t code);

} // namespace Talvo
