/*
 * Reads the current GL context's renderer string and matches such strings against known software
 * drivers' names.
 */
#include "talvoappframework/platform/GLRenderer.h"

#include "talvoappframework/platform/EmulatedGLContext.h"

#include <GL/gl.h>
#include <algorithm>
#include <cctype>

namespace Talvo {

std::string CurrentGLRenderer()
{
    // glGetString is defined only while a context is current.
    if (!EmulatedGLContext::AnyContextCurrent())
        return "";
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The query gives null on an error, and std::string cannot be built from null.
    return name != nullptr ? name : "";
}

bool IsSoftwareRasterizer(std::string_view renderer)
{
    // The names the processor-only drivers give themselves.
    static constexpr std::string_view kSoftware[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                                     "swiftshader"};
    std::string lower(renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A substring is enough: "SwiftShader Device" lowers to text holding "swiftshader". An empty
    // string gives false.
    return std::any_of(std::begin(kSoftware), std::end(kSoftware),
                       [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

} // namespace Talvo
