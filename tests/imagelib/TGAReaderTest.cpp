/*
 * Checks that the TGA reader accepts uncompressed 32-bit, top-down true-colour files and returns
 * their pixels unchanged. Each refused case starts from the output of MakeTga and alters a header
 * field or the length, then goes through a temporary file and must give null. An image ID and a
 * colour map may precede the pixels, provided the file really holds them.
 */
#include "imagelib/ImageReaders.h"

#include "imagelib/Image.h"
#include "tests/imagelib/ImageFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>

using ImageLibTest::MakeTga;
using ImageLibTest::Pixels;

namespace {

// The six values differ from one another and use several alphas, so swapped channels, reordered
// rows or a forced alpha would show.
const Pixels kPixels = {0xFF102030, 0x80FFFFFF, 0x00000000, 0x7F0A0B0C, 0xFFFF0000, 0x01020304};  // 3 × 2

std::unique_ptr<ImageLib::Image> ReadTga(const std::string& bytes)
{
    const std::string path = TalvoTest::MakeTempDir("tga") + "/a.tga";
    EXPECT_TRUE(TalvoTest::WriteFile(path, bytes));
    return std::unique_ptr<ImageLib::Image>(ImageLib::GetTGAImage(path));
}

} // namespace

TEST(TgaReader, TopDown32BitFileGivesExactPixels)
{
    auto image = ReadTga(MakeTga(3, 2, kPixels));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(Pixels(image->GetBits(), image->GetBits() + 6), kPixels);
}

TEST(TgaReader, ImageIdAndColourMapAreSkipped)
{
    // Descriptor 0x28 is 0x20 for top-down rows plus 8 alpha bits. The ID and the two map entries
    // lie between the 18-byte header and the pixels, so failing to skip either would shift the
    // result.
    auto image = ReadTga(MakeTga(3, 2, kPixels, 32, 0x28, "an id", 2));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(image->GetBits(), image->GetBits() + 6), kPixels);
}

struct BadTgaCase {
    const char* name;
    std::string bytes;
};
void PrintTo(const BadTgaCase& c, std::ostream* os) { *os << c.name; }

std::vector<BadTgaCase> BadCases()
{
    std::string truncated = MakeTga(3, 2, kPixels);
    truncated.pop_back();
    // A colour map of 1000 entries that the file does not hold.
    std::string mapPastEnd = MakeTga(1, 1, {0xFF000000});
    // Byte 1 announces a map, bytes 5 and 6 its length in little-endian order, byte 7 the bits per
    // entry. That claims 1000 × 3 = 3000 bytes where one 4-byte pixel follows the header.
    mapPastEnd[1] = 1;
    ImageLibTest::PatchU16(&mapPastEnd, 5, 1000, false);
    mapPastEnd[7] = 24;
    // Type 10 with one raw packet of all six pixels: long enough to be read
    // as plain pixels, one byte off.
    std::string runLength = MakeTga(3, 2, {});
    runLength[2] = 10;
    // A clear top bit marks a raw packet and the low bits hold the count minus one, so 5 means six
    // pixels. The substr(18) below drops the second header and leaves just pixel bytes.
    runLength.push_back(0x05);
    runLength += MakeTga(3, 2, kPixels).substr(18);
    std::string colourMapped = MakeTga(3, 2, kPixels);
    // Only the type byte changes, so the length still suits plain pixels and the type itself has
    // to cause the refusal.
    colourMapped[2] = 1;
    std::string grey = MakeTga(3, 2, kPixels);
    grey[2] = 3;
    return {
        {"RunLengthEncoded", runLength},
        {"ColourMappedType", colourMapped},
        {"GreyType", grey},
        {"TwentyFourBits", MakeTga(3, 2, kPixels, 24, 0x28)},
        {"BottomUp", MakeTga(3, 2, kPixels, 32, 0x08)},
        {"PixelsCutShort", truncated},
        {"HeaderCutShort", MakeTga(3, 2, kPixels).substr(0, 17)},
        {"ZeroWidth", MakeTga(0, 2, {})},
        {"WiderThanCap", MakeTga(ImageLib::kMaxImageSide + 1, 1, Pixels(4))},
        {"ColourMapPastEnd", mapPastEnd},
    };
}

class BadTgaTest : public ::testing::TestWithParam<BadTgaCase> {};

TEST_P(BadTgaTest, GivesNull)
{
    EXPECT_EQ(ReadTga(GetParam().bytes), nullptr);
}

INSTANTIATE_TEST_SUITE_P(TgaReader, BadTgaTest, ::testing::ValuesIn(BadCases()),
                         [](const auto& i) { return std::string(i.param.name); });
