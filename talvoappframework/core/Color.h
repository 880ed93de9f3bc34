#pragma once
#include <cstdint>

namespace Talvo {

/// Four channels, nominally 0..255 (alpha 255 opaque); nothing here clamps
/// or checks them, so out-of-range values survive until they are packed.
class Color {
public:
    constexpr Color() : mRed(0), mGreen(0), mBlue(0), mAlpha(255) {}
    constexpr Color(int red, int green, int blue) : mRed(red), mGreen(green), mBlue(blue), mAlpha(255) {}
    constexpr Color(int red, int green, int blue, int alpha)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}
    /// From a table of integer triples; the colour is opaque.
    Color(const int* rgb);
    /// From 0xAARRGGBB. An alpha byte of 0 means opaque: packed words from
    /// colour tables leave it unset, so no transparent colour comes from here.
    Color(int packed);

    int GetRed() const { return mRed; }
    int GetGreen() const { return mGreen; }
    int GetBlue() const { return mBlue; }

    /// 0 red, 1 green, 2 blue, 3 alpha; any other index gives the shared
    /// spare aJunk, so a bad index never writes outside the colour.
    int& operator[](int index);

    /// 0xAARRGGBB with no masking: a channel above 255 spills into the next.
    uint32_t ToInt() const;

    bool operator==(const Color& other) const;
    bool operator!=(const Color& other) const { return !(*this == other); }

    static const Color Black;
    static const Color White;
    static int aJunk;

    int32_t mRed;
    int32_t mGreen;
    int32_t mBlue;
    int32_t mAlpha;
};

} // namespace Talvo
