/*
 * Checks GetGIFImage from the outside: GifBuilder assembles a file, ReadGif writes it to disk and
 * decodes it, and the result is either compared through PixelsOf and Expected or required to be
 * null. Well-formed files cover signatures, transparency, interlacing, colour tables and a full
 * code table. Damaged ones have two outcomes: a bad table, size or first row gives no image, while
 * a stream cut after the first row gives one with its missing pixels zero. Where a test needs
 * particular codes, it lists them by hand and packs them with PackGifCodes.
 */
#include "imagelib/ImageReaders.h"

#include "imagelib/Image.h"
#include "tests/imagelib/ImageFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using ImageLibTest::GifBuilder;
using ImageLibTest::Pixels;

namespace {

// Colours are 0xRRGGBB without alpha; Expected adds the opaque byte. Four entries match the 2-bit
// indices used in most tests.
const std::vector<uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030};

// Goes through a real file because the reader takes a path. The caller owns the image; a refused
// file comes back as a null pointer, which tests must rule out before calling PixelsOf.
std::unique_ptr<ImageLib::Image> ReadGif(const std::string& bytes)
{
    const std::string path = TalvoTest::MakeTempDir("gif") + "/a.gif";
    EXPECT_TRUE(TalvoTest::WriteFile(path, bytes));
    return std::unique_ptr<ImageLib::Image>(ImageLib::GetGIFImage(path));
}

Pixels PixelsOf(const ImageLib::Image& image)
{
    // Widening to size_t before multiplying keeps large dimensions from overflowing int.
    return Pixels(image.GetBits(), image.GetBits() + size_t(image.GetWidth()) * image.GetHeight());
}

/// Opaque palette words for the indices, index `transparent` as 0.
Pixels Expected(const std::vector<uint8_t>& indices, const std::vector<uint32_t>& palette, int transparent = -1)
{
    // The default of -1 equals no uint8_t, so every pixel is opaque. With `transparent` 2 and
    // kPalette, index 2 gives 0 and index 3 gives 0xFF102030. Any index other than the transparent
    // one must lie inside the palette, as it is not checked.
    Pixels out;
    for (uint8_t i : indices)
        out.push_back(i == transparent ? 0u : 0xFF000000u | palette[i]);
    return out;
}

// The pair 0, 1 occurs twice and the last row is a run of 1s, so an LZW encoder can use table
// entries here and not just literals.
const std::vector<uint8_t> kIndices = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 1, 1};  // 4 × 3

} // namespace

class GifSignatureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GifSignatureTest, BothVersionsDecodeExactPixels)
{
    auto image = ReadGif(GifBuilder(GetParam(), 4, 3, kPalette).Frame(4, 3, kIndices, false, {}, 2).Trailer().Bytes());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_EQ(image->GetHeight(), 3);
    EXPECT_EQ(PixelsOf(*image), Expected(kIndices, kPalette));
}

// GIF89x decodes as well: the reader does not insist on the final letter after 89, though the
// digits matter, as GIF88a is refused below.
INSTANTIATE_TEST_SUITE_P(GifReader, GifSignatureTest, ::testing::Values("GIF87a", "GIF89a", "GIF89x"));

TEST(GifReader, OtherSignaturesAndMissingFilesGiveNull)
{
    EXPECT_EQ(ReadGif(GifBuilder("GIF88a", 4, 3, kPalette).Frame(4, 3, kIndices).Trailer().Bytes()), nullptr);
    // Four bytes, shorter than the six-byte signature.
    EXPECT_EQ(ReadGif("GIF8"), nullptr);
    // Calls the reader directly, since ReadGif would create the file.
    EXPECT_EQ(ImageLib::GetGIFImage(TalvoTest::MakeTempDir("gif") + "/none.gif"), nullptr);
}

TEST(GifReader, GraphicControlFlagMakesItsIndexTransparent)
{
    // Index 2 stands at positions 2 and 5 of kIndices; just those two pixels must become 0.
    auto withFlag = ReadGif(GifBuilder("GIF89a", 4, 3, kPalette).GraphicControl(2).Frame(4, 3, kIndices).Trailer().Bytes());
    ASSERT_NE(withFlag, nullptr);
    EXPECT_EQ(PixelsOf(*withFlag), Expected(kIndices, kPalette, 2));

    auto withoutFlag = ReadGif(GifBuilder("GIF89a", 4, 3, kPalette).GraphicControl(-1).Frame(4, 3, kIndices).Trailer().Bytes());
    ASSERT_NE(withoutFlag, nullptr);
    EXPECT_EQ(PixelsOf(*withoutFlag), Expected(kIndices, kPalette));
}

TEST(GifReader, ShortGraphicControlBlockIsIgnored)
{
    // The standard block has four bytes, this one two. Its first byte sets the transparency bit,
    // yet all pixels must stay opaque. The explicit length is needed because the second byte is
    // zero and would end a C string.
    auto image = ReadGif(GifBuilder("GIF89a", 4, 3, kPalette).Extension(0xF9, std::string("\x01\x00", 2))
                             .Frame(4, 3, kIndices).Trailer().Bytes());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Expected(kIndices, kPalette));
}

TEST(GifReader, AnimatedFileYieldsFirstFrameOfItsOwnSize)
{
    const std::vector<uint8_t> second(6, 3);
    // The 40 × 30 screen must not set the result's size; the first frame's 4 × 3 does. The control
    // block before the second frame names index 1, which the first frame uses often, so applying
    // it too early would show.
    auto image = ReadGif(GifBuilder("GIF89a", 40, 30, kPalette)
                             .Extension(0xFF, "NETSCAPE2.0")
                             .Extension(0xFE, "made by a test")
                             .Frame(4, 3, kIndices)
                             .GraphicControl(1)
                             .Frame(3, 2, second)
                             .Trailer()
                             .Bytes());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_EQ(image->GetHeight(), 3);
    EXPECT_EQ(PixelsOf(*image), Expected(kIndices, kPalette));
}

TEST(GifReader, InterlacedRowsComeOutTopToBottom)
{
    const int width = 3, height = 11;
    std::vector<uint8_t> indices;
    // Each row starts one index later than the row above. An interlaced file stores rows 0, 8, 4,
    // 2, 6, 10 and then the odd ones, so a reader that kept the stored order would put row 8,
    // starting with 0, where row 1, starting with 1, belongs.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices.push_back(static_cast<uint8_t>((y + x) % 4));
    auto image = ReadGif(GifBuilder("GIF89a", width, height, kPalette).Frame(width, height, indices, true).Trailer().Bytes());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Expected(indices, kPalette));
}

TEST(GifReader, LocalColourTableTakesPrecedence)
{
    // Shares no colour with kPalette, so a pixel taken from the global table would show.
    const std::vector<uint32_t> local = {0x111111, 0x222222, 0x333333, 0x444444};
    auto image = ReadGif(GifBuilder("GIF87a", 4, 3, kPalette).Frame(4, 3, kIndices, false, local).Trailer().Bytes());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Expected(kIndices, local));
}

TEST(GifReader, FullTableWithClearCodesDecodesFully)
{
    // Random indices fill the 4096-entry table many times over.
    const int width = 300, height = 200;
    std::mt19937 rng(7);
    std::vector<uint8_t> indices(size_t(width) * height);
    std::vector<uint32_t> palette(256);
    for (uint8_t& i : indices)
        i = static_cast<uint8_t>(rng() & 0xFF);
    // Gives every index its own colour: 2 becomes 0x020406. Only 255 outgrows 24 bits, and the
    // mask cuts 0x10100FD to 0x0100FD.
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<uint32_t>(i * 0x010203u) & 0xFFFFFFu;
    const std::vector<int> codes = ImageLibTest::GifCodes(indices, 8);
    // With 8-bit indices the clear code is 256. This proves that the encoder really restarted the
    // table at least three times; the codes are used for nothing else.
    ASSERT_GT(std::count(codes.begin(), codes.end(), 256), 2);

    auto image = ReadGif(GifBuilder("GIF89a", width, height, palette).Frame(width, height, indices).Trailer().Bytes());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Expected(indices, palette));
}

TEST(GifReader, CodesAfterAFullTableWithoutClearDecode)
{
    // Literals alone fill the table: each after the first adds the entry
    // 6 + j = (literal j, literal j + 1). No clear follows; the codes after
    // it are literals and entries of the full table, all 12 bits wide.
    std::mt19937 rng(11);
    // With code size 2, 4 is clear, 5 is end and 6 the first free entry. The first literal adds
    // nothing, so 4091 literals define 4090 entries, 6 to 4095.
    std::vector<int> literals(4096 - 6 + 1);
    for (int& l : literals)
        l = static_cast<int>(rng() % 4);
    std::vector<int> codes{4};
    codes.insert(codes.end(), literals.begin(), literals.end());
    std::vector<uint8_t> indices(literals.begin(), literals.end());
    // Covers both ends of the table: j = 0 is code 6 and j = 4089 is code 4095, the last one. Each
    // code yields two pixels.
    for (int j : {0, 2, 3, 4089, 1, 100}) {
        codes.push_back(6 + j);
        indices.push_back(static_cast<uint8_t>(literals[j]));
        indices.push_back(static_cast<uint8_t>(literals[j + 1]));
    }
    const int width = 10;
    // Pads with literals to a whole row: 4091 + 12 = 4103 pixels need seven more, giving 4110 and
    // a height of 411.
    while (indices.size() % width != 0) {
        codes.push_back(static_cast<int>(indices.size() % 4));
        indices.push_back(static_cast<uint8_t>(codes.back()));
    }
    codes.push_back(5);
    const int height = static_cast<int>(indices.size() / width);

    auto image = ReadGif(GifBuilder("GIF89a", width, height, kPalette)
                             .RawFrame(width, height, ImageLibTest::PackGifCodes(codes, 2))
                             .Trailer()
                             .Bytes());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Expected(indices, kPalette));
}

struct ShortStreamCase {
    const char* name;
    int         width;
    int         height;
    std::vector<int> codes;  // minimum code size 2
};
// GoogleTest finds this by overload and prints the case's name on failure in place of its raw
// bytes.
void PrintTo(const ShortStreamCase& c, std::ostream* os) { *os << c.name; }

// A stream that ends before the image's first row is complete is refused;
// the whole pixel array is made only once it is.
const ShortStreamCase kShortStreamCases[] = {
    {"OnePixelClaimingTheLargestImage", ImageLib::kMaxImageSide, ImageLib::kMaxImageSide, {4, 1, 5}},
    {"NoPixel", 4, 3, {4, 5}},
    {"PartOfTheFirstRow", 4, 3, {4, 1, 2, 3, 5}},
};

class GifShortStreamTest : public ::testing::TestWithParam<ShortStreamCase> {};

TEST_P(GifShortStreamTest, IsRefused)
{
    const ShortStreamCase& c = GetParam();
    // The screen stays 4 × 3 in every case; only the frame carries the size under test.
    GifBuilder gif("GIF89a", 4, 3, kPalette);
    const std::string stream = ImageLibTest::PackGifCodes(c.codes, 2);
    EXPECT_EQ(ReadGif(gif.RawFrame(c.width, c.height, stream).Bytes()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(GifReader, GifShortStreamTest, ::testing::ValuesIn(kShortStreamCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(GifReader, FileWithoutImageGivesNull)
{
    EXPECT_EQ(ReadGif(GifBuilder("GIF89a", 4, 3, kPalette).Extension(0xFE, "no image").Trailer().Bytes()), nullptr);
    EXPECT_EQ(ReadGif(GifBuilder("GIF89a", 4, 3, kPalette).Extension(0xFE, "no trailer").Bytes()), nullptr);
}

struct DamagedGifCase {
    const char* name;
    std::string bytes;
};
void PrintTo(const DamagedGifCase& c, std::ostream* os) { *os << c.name; }

std::vector<DamagedGifCase> DamagedCases()
{
    const std::string stream = ImageLibTest::PackGifCodes(ImageLibTest::GifCodes(kIndices, 2), 2);
    std::string badCodeSize0 = stream, badCodeSize12 = stream;
    // The first byte of the packed stream is the minimum code size; the codes behind it stay
    // intact.
    badCodeSize0[0] = 0;
    badCodeSize12[0] = 12;
    std::string truncatedTable = GifBuilder("GIF89a", 4, 3, kPalette).Bytes();
    // Four colours take 12 bytes. Dropping 4 loses the last colour and one byte of the third.
    truncatedTable.resize(truncatedTable.size() - 4);
    std::string truncatedDescriptor = GifBuilder("GIF89a", 4, 3, kPalette).Frame(4, 3, kIndices).Bytes();
    // Keeps the header and table plus 6 of the image descriptor's 10 bytes, so the file ends
    // inside the frame's width.
    truncatedDescriptor.resize(GifBuilder("GIF89a", 4, 3, kPalette).Bytes().size() + 6);
    // The missing trailer is not what gets these refused: the tests below decode files without
    // one.
    return {
        {"MinimumCodeSizeZero", GifBuilder("GIF89a", 4, 3, kPalette).RawFrame(4, 3, badCodeSize0).Bytes()},
        {"MinimumCodeSizeTwelve", GifBuilder("GIF89a", 4, 3, kPalette).RawFrame(4, 3, badCodeSize12).Bytes()},
        {"ZeroWidth", GifBuilder("GIF89a", 4, 3, kPalette).RawFrame(0, 3, stream).Bytes()},
        {"ZeroHeight", GifBuilder("GIF89a", 4, 3, kPalette).RawFrame(4, 0, stream).Bytes()},
        {"WiderThanCap", GifBuilder("GIF89a", 4, 3, kPalette).RawFrame(ImageLib::kMaxImageSide + 1, 1, stream).Bytes()},
        {"TruncatedColourTable", truncatedTable},
        {"TruncatedDescriptor", truncatedDescriptor},
    };
}

class DamagedGifTest : public ::testing::TestWithParam<DamagedGifCase> {};

TEST_P(DamagedGifTest, IsRefused)
{
    EXPECT_EQ(ReadGif(GetParam().bytes), nullptr);
}

INSTANTIATE_TEST_SUITE_P(GifReader, DamagedGifTest, ::testing::ValuesIn(DamagedCases()),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(GifReader, IndexPastTableAndMissingTableReadTransparentBlack)
{
    const std::vector<uint8_t> indices = {0, 1, 2, 3};
    // The indices run to 3 and need code size 2, though the table holds only two colours. The
    // expected pixels are written out because Expected would read past such a palette.
    auto smallTable = ReadGif(GifBuilder("GIF89a", 2, 2, {0xABCDEF, 0x123456}).Frame(2, 2, indices, false, {}, 2).Bytes());
    ASSERT_NE(smallTable, nullptr);
    EXPECT_EQ(PixelsOf(*smallTable), (Pixels{0xFFABCDEF, 0xFF123456, 0, 0}));

    auto noTable = ReadGif(GifBuilder("GIF89a", 2, 2, {}).Frame(2, 2, indices, false, {}, 2).Bytes());
    ASSERT_NE(noTable, nullptr);
    EXPECT_EQ(PixelsOf(*noTable), Pixels(4, 0));
}

TEST(GifReader, TruncatedStreamKeepsDecodedPixelsAndZeroesTheRest)
{
    std::vector<int> codes = ImageLibTest::GifCodes(kIndices, 2);
    codes.resize(4);  // clear and the first three pixels, no end code
    auto image = ReadGif(GifBuilder("GIF89a", 4, 3, kPalette).RawFrame(4, 3, ImageLibTest::PackGifCodes(codes, 2)).Bytes());
    ASSERT_NE(image, nullptr);
    // The last byte's padding bits decode as one more code of index 0.
    Pixels expected = Expected(kIndices, kPalette);
    // Clear and three literals take 4 × 3 = 12 bits. The third literal adds entry 7, so codes grow
    // to 4 bits, exactly what is left of the second byte: one code 0. It also completes the first
    // row of four, without which the image would be refused.
    expected[3] = 0xFF000000u | kPalette[0];
    std::fill(expected.begin() + 4, expected.end(), 0u);
    EXPECT_EQ(PixelsOf(*image), expected);
}

TEST(GifReader, SelfReferencingCodesStopWithoutOverrun)
{
    // After a clear, a first code equal to the next free code makes the entry
    // it defines its own prefix: expanding it again would never end.
    // Three pixels come out before the stop: a first row of three.
    const int next = 4 + 2;
    auto image = ReadGif(GifBuilder("GIF89a", 64, 64, kPalette)
                             .RawFrame(3, 64, ImageLibTest::PackGifCodes({4, next, next, next + 1, next, 5}, 2))
                             .Bytes());
    ASSERT_NE(image, nullptr);
    // Only the width is checked: the test is about the decoder ending and still giving an image,
    // not about the pixel values.
    EXPECT_EQ(image->GetWidth(), 3);
}
