/*
 * Checks how GetImage turns a name into a file and then into pixels. The tests write tiny files
 * into a fresh temporary folder, then compare the 0xAARRGGBB words that come back. In the search
 * tests every format has its own flat colour, so the first pixel tells which file was opened. The
 * alpha tests pair a colour image with a grey one and look for the grey level in the top byte. The
 * mask tests call GetAlphaImageName directly to see which first lines it accepts.
 */
#include "imagelib/ImageLib.h"

#include "imagelib/Image.h"
#include "tests/imagelib/ImageFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <png.h>

using ImageLibTest::MakeTga;
using ImageLibTest::Pixels;

namespace {

// An 8 × 8 flat image per format; the colour says which file was read.
const uint32_t kTgaColor = 0xFF0000AA;
const uint32_t kJpgColor = 0xFF404040;
const uint32_t kPngColor = 0xFF00BB00;
const uint32_t kGifColor = 0xFFCC0000;
const uint32_t kJ2kColor = 0xFF111111;
const uint32_t kJp2Color = 0xFF222222;
// No flat colour above is zero, so zero can stand for no image.
const uint32_t kNone = 0;

// Compares the extension in lower case only; one outside the first four lands in the JPEG 2000
// branch. It returns void because ASSERT_TRUE leaves with a bare return.
void WriteFlat(const std::string& path, const std::string& extension)
{
    std::string bytes;
    if (extension == ".tga") {
        bytes = MakeTga(8, 8, Pixels(64, kTgaColor));
    } else if (extension == ".jpg") {
        // One flat 8 × 8 block at quality 100 survives JPEG unchanged, so grey 0x40 reads back as
        // exactly 0xFF404040.
        bytes = ImageLibTest::EncodeJpeg(8, 8, 1, std::vector<uint8_t>(64, 0x40));
    } else if (extension == ".png") {
        ImageLibTest::PngDescription description;
        description.width = description.height = 8;
        description.colorType = PNG_COLOR_TYPE_RGB;
        for (int i = 0; i < 64; ++i)
            description.rows.insert(description.rows.end(), {0x00, 0xBB, 0x00});
        bytes = ImageLibTest::EncodePng(description);
    } else if (extension == ".gif") {
        // Index 0 everywhere picks palette entry 0xCC0000. The code size is 2 because GIF allows
        // no smaller one, even for two colours.
        bytes = ImageLibTest::GifBuilder("GIF89a", 8, 8, {0xCC0000, 0}).Frame(8, 8, std::vector<uint8_t>(64, 0), false, {}, 2).Bytes();
    } else {
        const uint8_t grey = extension == ".j2k" ? 0x11 : 0x22;
        // WriteJpeg2000 writes the file itself, so this branch has to return before the shared
        // WriteFile, which would replace the file with an empty one.
        ASSERT_TRUE(ImageLibTest::WriteJpeg2000(path, 8, 8, 1, std::vector<uint8_t>(64, grey), extension == ".jp2"));
        return;
    }
    ASSERT_TRUE(TalvoTest::WriteFile(path, bytes));
}

void WriteTga(const std::string& path, int width, int height, const Pixels& pixels)
{
    ASSERT_TRUE(TalvoTest::WriteFile(path, MakeTga(width, height, pixels)));
}

Pixels PixelsOf(const ImageLib::Image& image)
{
    return Pixels(image.GetBits(), image.GetBits() + size_t(image.GetWidth()) * image.GetHeight());
}

/// The colour of the first pixel, or kNone when nothing was read.
uint32_t ReadColor(const std::string& name)
{
    std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(name, true));
    return image == nullptr ? kNone : image->GetBits()[0];
}

} // namespace

struct SearchCase {
    const char*              name;
    std::vector<std::string> files;  // relative to a fresh folder
    std::string              asked;
    uint32_t                 expected;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

// The first six rows pin the search order. An asked extension limits the search to its format:
// a.PNG opens a.png although a.jpg, which ranks higher, is there too. The row with only a.PNG on
// disk needs a case-sensitive file system, since its lower-case open must fail.
const SearchCase kSearchCases[] = {
    {"TgaComesFirst", {"a.tga", "a.jpg", "a.png"}, "a", kTgaColor},
    {"JpegBeforePng", {"a.png", "a.jpg"}, "a", kJpgColor},
    {"PngBeforeGif", {"a.gif", "a.png"}, "a", kPngColor},
    {"GifBeforeJpeg2000", {"a.gif", "a.j2k", "a.jp2"}, "a", kGifColor},
    {"J2kBeforeJp2", {"a.jp2", "a.j2k"}, "a", kJ2kColor},
    {"Jp2Last", {"a.jp2"}, "a", kJp2Color},
    {"ExtensionPicksOneFormat", {"a.tga", "a.gif"}, "a.gif", kGifColor},
    {"ExtensionWithoutItsFileReadsNothing", {"a.tga"}, "a.png", kNone},
    {"CapitalExtensionOpensLowerCaseFile", {"a.png", "a.jpg"}, "a.PNG", kPngColor},
    {"CapitalFileIsNotFoundByLowerCaseOpen", {"a.PNG"}, "a.PNG", kNone},
    {"UnknownExtensionReadsNothing", {"a.tga"}, "a.bmp", kNone},
    {"DotInFolderIsNoExtension", {"d.v2/a.tga"}, "d.v2/a", kTgaColor},
    {"NothingThere", {}, "a", kNone},
};

class GetImageSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(GetImageSearchTest, ReadsTheExpectedFile)
{
    const SearchCase& c = GetParam();
    const std::string dir = TalvoTest::MakeTempDir("search");
    for (const std::string& file : c.files) {
        const std::string path = dir + "/" + file;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // WriteFlat knows lower-case extensions only, so .PNG is mapped for the encoder while the
        // file on disk keeps its capital name. Without this, a.PNG would hold JPEG 2000 data.
        WriteFlat(path, path.substr(path.rfind('.')) == ".PNG" ? ".png" : path.substr(path.rfind('.')));
    }
    EXPECT_EQ(ReadColor(dir + "/" + c.asked), c.expected);
}

INSTANTIATE_TEST_SUITE_P(GetImage, GetImageSearchTest, ::testing::ValuesIn(kSearchCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A 2 × 1 colour image and a grey alpha image of the same size.
const Pixels kColor = {0xFF102030, 0x80405060};
const Pixels kGrey = {0xFF3A3A3A, 0xFFC5C5C5};
// The grey level replaces the alpha byte and is not multiplied with it: 0x80405060 with grey 0xC5
// becomes 0xC5405060.
const Pixels kMerged = {0x3A102030, 0xC5405060};

struct AlphaNameCase {
    const char* name;
    const char* alphaFile;     // written as a TGA, relative to the folder
    const char* maskContents;  // written to img_M_ when not null
};
void PrintTo(const AlphaNameCase& c, std::ostream* os) { *os << c.name; }

// The mask rows name the alpha image without its extension, so that has to be searched for. Only
// the first line counts, and it may end without a line feed.
const AlphaNameCase kAlphaNameCases[] = {
    {"UnderscoreInFront", "_img.tga", nullptr},
    {"UnderscoreAfter", "img_.tga", nullptr},
    {"MaskFileSameFolder", "other.tga", "other\n"},
    {"MaskFileSubfolder", "masks/m.tga", "masks/m\nignored second line\n"},
    {"MaskFileWithoutLineFeed", "m.tga", "m"},
};

class AlphaNameTest : public ::testing::TestWithParam<AlphaNameCase> {};

TEST_P(AlphaNameTest, AlphaImageGreenBecomesAlpha)
{
    const AlphaNameCase& c = GetParam();
    const std::string dir = TalvoTest::MakeTempDir("alpha");
    std::filesystem::create_directories(dir + "/masks");
    WriteTga(dir + "/img.tga", 2, 1, kColor);
    WriteTga(dir + "/" + c.alphaFile, 2, 1, kGrey);
    if (c.maskContents != nullptr) {
        ASSERT_TRUE(TalvoTest::WriteFile(dir + "/img_M_", c.maskContents));
    }

    std::unique_ptr<ImageLib::Image> merged(ImageLib::GetImage(dir + "/img", true));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(PixelsOf(*merged), kMerged);

    // With false the alpha file is still there but ignored, and the second pixel keeps its own
    // alpha 0x80.
    std::unique_ptr<ImageLib::Image> plain(ImageLib::GetImage(dir + "/img", false));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(PixelsOf(*plain), kColor);
}

INSTANTIATE_TEST_SUITE_P(GetImage, AlphaNameTest, ::testing::ValuesIn(kAlphaNameCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Both underscore names exist. img_.tga has green 0 and would give 0x00102030 as the first pixel,
// so kMerged proves that _img.tga was taken.
TEST(GetImageAlpha, FirstFoundNameWins)
{
    const std::string dir = TalvoTest::MakeTempDir("alpha");
    WriteTga(dir + "/img.tga", 2, 1, kColor);
    WriteTga(dir + "/_img.tga", 2, 1, kGrey);
    WriteTga(dir + "/img_.tga", 2, 1, Pixels(2, 0xFF000000));
    std::unique_ptr<ImageLib::Image> merged(ImageLib::GetImage(dir + "/img", true));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(PixelsOf(*merged), kMerged);
}

// 1 × 2 and 2 × 1 hold the same number of pixels, so width and height have to be compared, not the
// count. The colour image then comes back with its own alpha.
TEST(GetImageAlpha, AlphaImageOfOtherSizeIsDropped)
{
    const std::string dir = TalvoTest::MakeTempDir("alpha");
    WriteTga(dir + "/img.tga", 2, 1, kColor);
    WriteTga(dir + "/_img.tga", 1, 2, kGrey);
    std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(dir + "/img", true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), kColor);
}

TEST(GetImageAlpha, JpegWithGreyJpegAlpha)
{
    const std::string dir = TalvoTest::MakeTempDir("alpha");
    ASSERT_TRUE(TalvoTest::WriteFile(dir + "/img.jpg", ImageLibTest::EncodeJpeg(8, 8, 3, [] {
        std::vector<uint8_t> rgb;
        for (int i = 0; i < 64; ++i)
            rgb.insert(rgb.end(), {0x20, 0x80, 0xF0});
        return rgb;
    }())));
    ASSERT_TRUE(TalvoTest::WriteFile(dir + "/_img.jpg", ImageLibTest::EncodeJpeg(8, 8, 1, std::vector<uint8_t>(64, 0x64))));
    std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(dir + "/img", true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Pixels(64, 0x642080F0));

    // Replaces the alpha file with one twice as wide. The mismatch drops it, which leaves the
    // opaque alpha of a plain JPEG.
    ASSERT_TRUE(TalvoTest::WriteFile(dir + "/_img.jpg", ImageLibTest::EncodeJpeg(16, 8, 1, std::vector<uint8_t>(128, 0x64))));
    image.reset(ImageLib::GetImage(dir + "/img", true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Pixels(64, 0xFF2080F0));
}

TEST(GetImageAlpha, AlphaImageAloneTakesComposeColour)
{
    const std::string dir = TalvoTest::MakeTempDir("alpha");
    WriteTga(dir + "/_img.tga", 2, 1, kGrey);
    std::unique_ptr<ImageLib::Image> white(ImageLib::GetImage(dir + "/img", true));
    ASSERT_NE(white, nullptr);
    // With no colour image, the grey level gives the alpha and gAlphaComposeColor the colour,
    // which is expected to start as white.
    EXPECT_EQ(PixelsOf(*white), (Pixels{0x3AFFFFFF, 0xC5FFFFFF}));

    ImageLib::gAlphaComposeColor = 0x7F123456;  // only the low 24 bits count
    std::unique_ptr<ImageLib::Image> tinted(ImageLib::GetImage(dir + "/img", true));
    // The global is restored before the assertion, because a failing ASSERT_NE returns at once and
    // would leave the tint for later tests.
    ImageLib::gAlphaComposeColor = 0xFFFFFF;
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(PixelsOf(*tinted), (Pixels{0x3A123456, 0xC5123456}));
}

TEST(GetImageAlpha, UnknownExtensionStillRunsAlphaAttempts)
{
    const std::string dir = TalvoTest::MakeTempDir("alpha");
    WriteTga(dir + "/m.tga", 2, 1, kGrey);
    // The mask file name is built from the whole asked name, extension included: img.bmp_M_, not
    // img_M_.
    ASSERT_TRUE(TalvoTest::WriteFile(dir + "/img.bmp_M_", "m\n"));
    std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(dir + "/img.bmp", true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), (Pixels{0x3AFFFFFF, 0xC5FFFFFF}));
}

struct MaskCase {
    const char* name;
    const char* contents;
    bool        accepted;
    const char* alphaName;
};
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

const MaskCase kMaskCases[] = {
    {"PlainName", "m.png\n", true, "m.png"},
    {"CarriageReturnStays", "m.png\r\n", true, "m.png\r"},
    {"Subfolder", "a/b\\c\n", true, "a/b\\c"},
    {"DotsInsideNameAreFine", "a..b\n", true, "a..b"},
    {"EmptyFirstLine", "\nm.png\n", false, ""},
    {"EmptyFile", "", false, ""},
    {"ParentFolder", "../m\n", false, ""},
    {"ParentInside", "a/../../m\n", false, ""},
    {"BackslashParent", "a\\..\\m\n", false, ""},
    {"AbsolutePath", "/etc/m\n", false, ""},
    {"BackslashRoot", "\\m\n", false, ""},
    {"DriveLetter", "C:m\n", false, ""},
};

class MaskNameTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskNameTest, ReadsOnlySafeFirstLine)
{
    const MaskCase& c = GetParam();
    const std::string base = TalvoTest::MakeTempDir("mask") + "/img";
    ASSERT_TRUE(TalvoTest::WriteFile(base + "_M_", c.contents));
    // A marker value, to show that a refused line leaves the output string untouched.
    std::string name = "unchanged";
    EXPECT_EQ(ImageLib::GetAlphaImageName(base, &name), c.accepted);
    EXPECT_EQ(name, c.accepted ? std::string(c.alphaName) : std::string("unchanged"));
}

INSTANTIATE_TEST_SUITE_P(GetImageAlpha, MaskNameTest, ::testing::ValuesIn(kMaskCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(GetImageAlpha, MaskNameCannotReachOutsideTheImageFolder)
{
    const std::string root = TalvoTest::MakeTempDir("mask");
    std::filesystem::create_directories(root + "/images");
    WriteTga(root + "/images/img.tga", 2, 1, kColor);
    // This file has the right size to be merged, so following ../secret would give kMerged.
    // Getting kColor shows that the mask line was refused.
    WriteTga(root + "/secret.tga", 2, 1, kGrey);
    ASSERT_TRUE(TalvoTest::WriteFile(root + "/images/img_M_", "../secret\n"));
    std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(root + "/images/img", true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), kColor);
}
