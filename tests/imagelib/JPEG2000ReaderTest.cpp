/*
 * Checks that GetJPEG2000Image returns exact pixels for lossless files made by WriteJpeg2000, and
 * null for files it cannot decode. Samples go in as separate planes and come out as 0xAARRGGBB
 * words. The cases cover the bare codestream and the JP2 box form, grey and colour, and opacity
 * stored straight or premultiplied.
 */
#include "imagelib/ImageReaders.h"

#include "imagelib/Image.h"
#include "tests/imagelib/ImageFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>

using ImageLibTest::Pixels;

namespace {

Pixels PixelsOf(const ImageLib::Image& image)
{
    return Pixels(image.GetBits(), image.GetBits() + size_t(image.GetWidth()) * image.GetHeight());
}

// 3 × 2, planar: red plane, green plane, blue plane.
const std::vector<uint8_t> kRgb = {0x00, 0x10, 0x20, 0x30, 0x40, 0xFF, 0xFF, 0x80, 0x01, 0x02, 0x03, 0x04,
                                   0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};
// Each word takes the sample at the same place in the three planes: the first is 0x00, 0xFF and
// 0x55, six samples apart, which gives 0xFF00FF55.
const Pixels kRgbPixels = {0xFF00FF55, 0xFF108066, 0xFF200177, 0xFF300288, 0xFF400399, 0xFFFF04AA};

} // namespace

struct J2kCase {
    const char* name;
    bool        jp2Boxes;
    const char* fileName;
};
void PrintTo(const J2kCase& c, std::ostream* os) { *os << c.name; }

class Jpeg2000DecodeTest : public ::testing::TestWithParam<J2kCase> {};

TEST_P(Jpeg2000DecodeTest, LosslessColourFileGivesExactOpaquePixels)
{
    const std::string path = TalvoTest::MakeTempDir("j2k") + "/" + GetParam().fileName;
    ASSERT_TRUE(ImageLibTest::WriteJpeg2000(path, 3, 2, 3, kRgb, GetParam().jp2Boxes));
    std::unique_ptr<ImageLib::Image> image(ImageLib::GetJPEG2000Image(path));
    ASSERT_NE(image, nullptr);
    // Needed beside the pixel check, because a 2 × 3 image could hold the same words.
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(PixelsOf(*image), kRgbPixels);
}

// The content decides the container, whatever the name says.
INSTANTIATE_TEST_SUITE_P(Jpeg2000Reader, Jpeg2000DecodeTest,
                         ::testing::Values(J2kCase{"Codestream", false, "a.j2k"}, J2kCase{"Boxes", true, "a.jp2"},
                                           J2kCase{"BoxesNamedJ2k", true, "b.j2k"}),
                         [](const auto& i) { return std::string(i.param.name); });

// The single component is copied to red, green and blue: 0xC0 gives 0xFFC0C0C0.
TEST(Jpeg2000Reader, GreyFileGivesGreyPixels)
{
    const std::string path = TalvoTest::MakeTempDir("j2k") + "/g.j2k";
    ASSERT_TRUE(ImageLibTest::WriteJpeg2000(path, 2, 1, 1, {0x00, 0xC0}, false));
    std::unique_ptr<ImageLib::Image> image(ImageLib::GetJPEG2000Image(path));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), (Pixels{0xFF000000, 0xFFC0C0C0}));
}

struct J2kAlphaCase {
    const char*          name;
    bool                 jp2Boxes;
    int                  components;
    int                  opacityComponent;  // flagged in the channel definition box
    std::vector<uint8_t> samples;           // 2 × 1, planar
    Pixels               expected;
};
void PrintTo(const J2kAlphaCase& c, std::ostream* os) { *os << c.name; }

// In the first row the planes are 10 20, 30 40, 50 60 and 00 80, so pixel 0 is 0x00103050. A bare
// codestream has no channel definition box; there the fourth component is taken as alpha by its
// position.
const J2kAlphaCase kAlphaCases[] = {
    {"FourComponentCodestream", false, 4, -1, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x00, 0x80},
     {0x00103050, 0x80204060}},
    {"ColourAndOpacityBoxes", true, 4, 3, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0xFF, 0x01},
     {0xFF103050, 0x01204060}},
    {"GreyAndOpacityBoxes", true, 2, 1, {0x00, 0xC0, 0x40, 0xFF}, {0x40000000, 0xFFC0C0C0}},
};

class Jpeg2000AlphaTest : public ::testing::TestWithParam<J2kAlphaCase> {};

TEST_P(Jpeg2000AlphaTest, OpacityComponentBecomesAlpha)
{
    const J2kAlphaCase& c = GetParam();
    const std::string path = TalvoTest::MakeTempDir("j2k") + "/alpha.jp2";
    ASSERT_TRUE(ImageLibTest::WriteJpeg2000(path, 2, 1, c.components, c.samples, c.jp2Boxes, c.opacityComponent));
    std::unique_ptr<ImageLib::Image> image(ImageLib::GetJPEG2000Image(path));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Jpeg2000Reader, Jpeg2000AlphaTest, ::testing::ValuesIn(kAlphaCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Jpeg2000Reader, PremultipliedOpacityIsDividedOut)
{
    const std::string path = TalvoTest::MakeTempDir("j2k") + "/pre.jp2";
    // Grey 0x40 with opacity 0x80 is 64 × 255 / 128 = 127.5, rounded to 0x80. The second pixel has
    // opacity 0, which must give zero without a division.
    ASSERT_TRUE(ImageLibTest::WriteJpeg2000(path, 2, 1, 2, {0x40, 0x10, 0x80, 0x00}, true, 1));
    // The channel definition box: "cdef", a count, then per channel its
    // number, type and association; the opacity's type becomes premultiplied.
    std::string bytes = TalvoTest::ReadFile(path);
    const size_t box = bytes.find("cdef");
    ASSERT_NE(box, std::string::npos);
    ASSERT_EQ(bytes.substr(box + 4, 2), std::string("\x00\x02", 2));
    // After the name and the count, each channel takes six bytes, so the second starts at box + 12
    // and the low byte of its type is at box + 15. Checking the old values first guards against
    // patching the wrong byte.
    ASSERT_EQ(bytes.substr(box + 12, 4), std::string("\x00\x01\x00\x01", 4));
    bytes[box + 15] = 2;
    ASSERT_TRUE(TalvoTest::WriteFile(path, bytes));

    std::unique_ptr<ImageLib::Image> image(ImageLib::GetJPEG2000Image(path));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), (Pixels{0x80808080, 0x00000000}));
}

TEST(Jpeg2000Reader, DamagedFilesGiveNull)
{
    const std::string dir = TalvoTest::MakeTempDir("j2k");
    // A valid file is written first, so the shortened cases start with a real header and fail for
    // their length alone.
    ASSERT_TRUE(ImageLibTest::WriteJpeg2000(dir + "/whole.j2k", 3, 2, 3, kRgb, false));
    const std::string whole = TalvoTest::ReadFile(dir + "/whole.j2k");

    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not JPEG 2000", "\x89PNG\r\n\x1a\n and more"},
        {"signature only", whole.substr(0, 4)},
        {"header cut short", whole.substr(0, 20)},
    };
    for (const auto& [name, bytes] : cases) {
        // The same file name is reused, so each write must replace the earlier contents.
        ASSERT_TRUE(TalvoTest::WriteFile(dir + "/bad.j2k", bytes));
        EXPECT_EQ(ImageLib::GetJPEG2000Image(dir + "/bad.j2k"), nullptr) << name;
    }
    EXPECT_EQ(ImageLib::GetJPEG2000Image(dir + "/none.j2k"), nullptr);
}
