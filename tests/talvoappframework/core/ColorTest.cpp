/*
 * Covers the conversion between four separate colour channels and one packed 32-bit number, with
 * alpha in the top byte, then red, green and blue. The two directions are not exact opposites:
 * unpacking reads a zero alpha byte as opaque, while packing writes alpha as it is. Channel access
 * by index, comparison and the default colour of a TriVertex are checked as well.
 */
#include "talvoappframework/core/Color.h"

#include "talvoappframework/core/TriVertex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace Talvo {
// Lets GoogleTest print the channels when a comparison fails. It must be in the namespace of
// Color, because it is found through the argument's type.
void PrintTo(const Color& c, std::ostream* os)
{
    *os << "(" << c.mRed << ", " << c.mGreen << ", " << c.mBlue << ", " << c.mAlpha << ")";
}
} // namespace Talvo

namespace {

using Talvo::Color;

struct PackedCase {
    const char* name;
    uint32_t packed;
    Color expected;
};

// For example 0x80FF8040 splits into alpha 0x80 = 128, red 0xFF = 255, green 0x80 = 128 and blue
// 0x40 = 64.
const PackedCase kPackedCases[] = {
    {"ZeroAlphaByteMeansOpaque", 0x00FF8040u, {255, 128, 64, 255}},
    {"HalfAlphaKept", 0x80FF8040u, {255, 128, 64, 128}},
    {"TopBitSetStillGivesAlphaFromTopByte", 0xC0010203u, {1, 2, 3, 192}},
    {"AlphaOneKept", 0x01000000u, {0, 0, 0, 1}},
    {"AllOnes", 0xFFFFFFFFu, {255, 255, 255, 255}},
    {"AllZeroIsOpaqueBlack", 0x00000000u, {0, 0, 0, 255}},
};

void PrintTo(const PackedCase& c, std::ostream* os) { *os << c.name; }

class ColorFromPackedTest : public ::testing::TestWithParam<PackedCase> {};

TEST_P(ColorFromPackedTest, UnpacksChannels)
{
    const PackedCase& c = GetParam();
    // From 0x80000000 up the cast gives a negative int. Shifting that down would carry the sign
    // along, so alpha 0xC0 has to come out as 192 and not -64.
    EXPECT_EQ(Color(static_cast<int>(c.packed)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Color, ColorFromPackedTest, ::testing::ValuesIn(kPackedCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Color, ConstructorsAndConstants)
{
    EXPECT_EQ(Color(), Color(0, 0, 0, 255));
    EXPECT_EQ(Color(1, 2, 3), Color(1, 2, 3, 255));
    const int rgb[3] = {10, 20, 30};
    EXPECT_EQ(Color(rgb), Color(10, 20, 30, 255));
    EXPECT_EQ(Color::Black, Color(0, 0, 0, 255));
    EXPECT_EQ(Color::White, Color(255, 255, 255, 255));
    EXPECT_EQ(Color(4, 5, 6).GetRed(), 4);
    EXPECT_EQ(Color(4, 5, 6).GetGreen(), 5);
    EXPECT_EQ(Color(4, 5, 6).GetBlue(), 6);
}

TEST(Color, ToIntPacksAlphaOnTop)
{
    EXPECT_EQ(Color(255, 128, 64, 255).ToInt(), 0xFFFF8040u);
    EXPECT_EQ(Color(1, 2, 3, 0).ToInt(), 0x00010203u);
    // No masking: an out-of-range channel spills into its neighbour.
    EXPECT_EQ(Color(0, 256, 0, 0).ToInt(), 0x00010000u);
}

TEST(Color, RoundTripKeepsChannelsExceptZeroAlpha)
{
    for (int alpha : {1, 127, 128, 255}) {
        const Color c(12, 200, 255, alpha);
        EXPECT_EQ(Color(static_cast<int>(c.ToInt())), c) << alpha;
    }
    // A fully transparent colour cannot survive the trip: its alpha 0 comes back as 255.
    EXPECT_EQ(Color(static_cast<int>(Color(12, 200, 255, 0).ToInt())), Color(12, 200, 255, 255));
}

TEST(Color, IndexOutsideChannelsGivesSharedSpare)
{
    Color c(1, 2, 3, 4);
    c[0] = 10;
    c[3] = 40;
    EXPECT_EQ(c, Color(10, 2, 3, 40));
    // An index outside 0 to 3 yields a reference to one int shared by all Color objects. Writing
    // to it changes no channel, but the value stays visible to the next bad index.
    int& spare = c[4];
    EXPECT_EQ(&spare, &c[-1]);
    // The temporary is gone after this statement, yet the address stays valid because the spare is
    // not part of the object.
    EXPECT_EQ(&spare, &Color(9, 9, 9)[100]);
    spare = 77;
    EXPECT_EQ(c[-1], 77);
    EXPECT_EQ(c, Color(10, 2, 3, 40));
}

TEST(Color, EqualityComparesAllFourChannels)
{
    EXPECT_TRUE(Color(1, 2, 3, 4) == Color(1, 2, 3, 4));
    EXPECT_TRUE(Color(1, 2, 3, 4) != Color(1, 2, 3, 5));
    // Both operators are tried on equal colours, as != could be wrong while == is right.
    EXPECT_FALSE(Color(1, 2, 3, 4) != Color(1, 2, 3, 4));
}

TEST(TriVertex, ColorZeroMeansCurrentColour)
{
    const Talvo::TriVertex v(1.0f, 2.0f, 0.25f, 0.75f);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.u, 0.25f);
    EXPECT_EQ(v.v, 0.75f);
    EXPECT_EQ(v.color, 0u);
}

} // namespace
