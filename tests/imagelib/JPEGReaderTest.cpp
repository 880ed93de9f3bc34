/*
 * Checks the JPEG reader on files encoded in memory and written to a temporary folder, so that the
 * decoder goes through its normal path-based entry. Good input is compared pixel by pixel as
 * 0xAARRGGBB with alpha 0xFF. Bad input, built by encoding unsupported content or patching a valid
 * header, must come back as a null pointer. A file cut in the middle lies between the two: it must
 * still yield an image of the declared size.
 */
#include "imagelib/ImageReaders.h"

#include "imagelib/Image.h"
#include "tests/imagelib/ImageFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>

#include <png.h>

using ImageLibTest::EncodeJpeg;
using ImageLibTest::Pixels;

namespace {

// Takes ownership of the raw pointer the reader returns, so a test may stop early without leaking.
// A failed write is recorded but does not stop the read.
std::unique_ptr<ImageLib::Image> ReadJpeg(const std::string& bytes)
{
    const std::string path = TalvoTest::MakeTempDir("jpeg") + "/a.jpg";
    EXPECT_TRUE(TalvoTest::WriteFile(path, bytes));
    return std::unique_ptr<ImageLib::Image>(ImageLib::GetJPEGImage(path));
}

/// A 16 × 8 image: two flat 8 × 8 blocks, which quality 100 keeps exact.
std::vector<uint8_t> TwoBlocks(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right)
{
    // Samples are interleaved, and the length of left and right is the component count: {0x40}
    // adds one byte per pixel, {0x20, 0x80, 0xF0} adds three. Both must have the length passed to
    // EncodeJpeg.
    std::vector<uint8_t> samples;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            samples.insert(samples.end(), x < 8 ? left.begin() : right.begin(), x < 8 ? left.end() : right.end());
    return samples;
}

Pixels TwoBlockPixels(uint32_t left, uint32_t right)
{
    Pixels out;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            out.push_back(x < 8 ? left : right);
    return out;
}

Pixels PixelsOf(const ImageLib::Image& image)
{
    return Pixels(image.GetBits(), image.GetBits() + size_t(image.GetWidth()) * image.GetHeight());
}

} // namespace

TEST(JpegReader, GreyFileGivesOpaqueGreyPixels)
{
    auto image = ReadJpeg(EncodeJpeg(16, 8, 1, TwoBlocks({0x40}, {0xC8})));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 16);
    EXPECT_EQ(image->GetHeight(), 8);
    EXPECT_EQ(PixelsOf(*image), TwoBlockPixels(0xFF404040, 0xFFC8C8C8));
}

TEST(JpegReader, ColourFileGivesOpaqueRgbPixels)
{
    auto image = ReadJpeg(EncodeJpeg(16, 8, 3, TwoBlocks({0x20, 0x80, 0xF0}, {0xFF, 0x00, 0x10})));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), TwoBlockPixels(0xFF2080F0, 0xFFFF0010));
}

TEST(JpegReader, FileEndingEarlyStillGivesFullSizeImage)
{
    // The values step by 7 and wrap at 256, so the picture is busy rather than flat and compresses
    // poorly. Only the size is checked, as the pixels after the cut have no source data.
    std::vector<uint8_t> samples(64 * 64);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(i * 7);
    const std::string whole = EncodeJpeg(64, 64, 1, samples);
    auto image = ReadJpeg(whole.substr(0, whole.size() / 2));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 64);
    EXPECT_EQ(image->GetHeight(), 64);
}

std::string PngBytes()
{
    ImageLibTest::PngDescription description;
    description.width = 1;
    description.height = 1;
    description.colorType = PNG_COLOR_TYPE_GRAY;
    description.rows = {0x55};
    return ImageLibTest::EncodePng(description);
}

std::string WithSize(unsigned width, unsigned height)
{
    std::string bytes = EncodeJpeg(16, 8, 1, TwoBlocks({0x40}, {0xC8}));
    // FF C0 opens the baseline frame header. Two marker bytes, two length bytes and one precision
    // byte put the height at +5 and the width at +7, both big-endian. The compressed data still
    // describes 16 × 8 pixels.
    const size_t sof = bytes.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    ImageLibTest::PatchU16(&bytes, sof + 5, height, true);
    ImageLibTest::PatchU16(&bytes, sof + 7, width, true);
    return bytes;
}

struct BadJpegCase {
    const char* name;
    std::string bytes;
};
// GoogleTest finds this by overload and prints the case name in place of the raw bytes.
void PrintTo(const BadJpegCase& c, std::ostream* os) { *os << c.name; }

class BadJpegTest : public ::testing::TestWithParam<BadJpegCase> {};

TEST_P(BadJpegTest, GivesNull)
{
    EXPECT_EQ(ReadJpeg(GetParam().bytes), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    JpegReader, BadJpegTest,
    ::testing::Values(BadJpegCase{"EmptyFile", ""}, BadJpegCase{"PngNamedJpeg", PngBytes()},
                      BadJpegCase{"FourComponents", EncodeJpeg(8, 8, 4, std::vector<uint8_t>(8 * 8 * 4, 0x33))},
                      BadJpegCase{"WiderThanCap", WithSize(ImageLib::kMaxImageSide + 1, 8)},
                      BadJpegCase{"TallerThanCap", WithSize(16, ImageLib::kMaxImageSide + 1)}),
    [](const auto& i) { return std::string(i.param.name); });

// The folder exists, so the absent file is the sole reason for the null.
TEST(JpegReader, MissingFileGivesNull)
{
    EXPECT_EQ(ImageLib::GetJPEGImage(TalvoTest::MakeTempDir("jpeg") + "/none.jpg"), nullptr);
}
