/*
 * Supplies the neutral behaviour a font kind inherits until it overrides it: zero widths, drawing
 * that leaves the target untouched, and a line spacing worked out from two of the metrics.
 */
#include "talvoappframework/fonts/Font.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Talvo {

Font::~Font() = default;

int Font::GetLineSpacing()
{
    // Summed in 64 bits, so two large ints cannot overflow before the clamp.
    const int64_t spacing = int64_t{mHeight} + mLineSpacingOffset;
    return static_cast<int>(
        std::clamp<int64_t>(spacing, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int Font::StringWidth(const std::string&)
{
    return 0;
}

int Font::StringWidth(const std::wstring&)
{
    return 0;
}

int Font::CharWidth(wchar_t)
{
    return 0;
}

void Font::DrawStringWide(Graphics*, int, int, const std::wstring&, const Color&, const TRect<int>&) {}

int Font::CharWidthKern(char ch, char)
{
    return CharWidth(static_cast<wchar_t>(static_cast<signed char>(ch)));
}

void Font::DrawString(Graphics*, int, int, const std::string&, const Color&, const TRect<int>&) {}

} // namespace Talvo
