#include "talvoappframework/core/Color.h"

namespace Talvo {

// The constructor is constexpr, so these are constant-initialised: valid
// even inside other globals' constructors.
const Color Color::Black(0, 0, 0, 255);
const Color Color::White(255, 255, 255, 255);
int Color::aJunk = 0;

Color::Color(const int* rgb) : mRed(rgb[0]), mGreen(rgb[1]), mBlue(rgb[2]), mAlpha(255)
{
}

Color::Color(int packed)
{
    const uint32_t word = static_cast<uint32_t>(packed);
    mRed = static_cast<int32_t>((word >> 16) & 0xFF);
    mGreen = static_cast<int32_t>((word >> 8) & 0xFF);
    mBlue = static_cast<int32_t>(word & 0xFF);
    mAlpha = static_cast<int32_t>(word >> 24);
    if (mAlpha == 0)
        mAlpha = 255;
}

int& Color::operator[](int index)
{
    switch (index) {
    case 0: return mRed;
    case 1: return mGreen;
    case 2: return mBlue;
    case 3: return mAlpha;
    default: return aJunk;
    }
}

uint32_t Color::ToInt() const
{
    // Shift as unsigned: the bit pattern is the same, and alpha 255 << 24
    // must not be a signed overflow.
    return (static_cast<uint32_t>(mAlpha) << 24) | (static_cast<uint32_t>(mRed) << 16) |
           (static_cast<uint32_t>(mGreen) << 8) | static_cast<uint32_t>(mBlue);
}

bool Color::operator==(const Color& other) const
{
    return mRed == other.mRed && mGreen == other.mGreen && mBlue == other.mBlue &&
           mAlpha == other.mAlpha;
}

} // namespace Talvo
