#pragma once
#include <string>
#include <string_view>

namespace Talvo {

/// The renderer string of the GL context current on this thread; "" when
/// none is current.
std::string CurrentGLRenderer();

/// True for a renderer that rasterises on the processor (Mesa's llvmpipe,
/// softpipe and swrast, and the like): there the framework's software path
/// draws the game's frames faster than GL does.
bool IsSoftwareRasterizer(std::string_view renderer);

} // namespace Talvo
