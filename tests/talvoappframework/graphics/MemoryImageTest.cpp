/*
 * Checks how an image keeps its 32-bit pixels and the data derived from them: transparency flags,
 * premultiplied native pixels, run-length tables, a palette and the rectangle that shows. Pixels
 * go in through SetPixels or GetBits, the getters then build derived data from them, and
 * BitsChanged drops it again. Several tests purge or palletize the pixels and then ask for them
 * back, to see which copy they are rebuilt from and what that costs. An application object has to
 * exist before an image is made, because the image registers itself there. The last tests cover
 * the rectangle used to trim drawing.
 */
#include "talvoappframework/graphics/MemoryImage.h"

#include "talvoappframework/display/DDInterface.h"
#include "tests/support/DrawTestApp.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

namespace Talvo {
// Stands in the namespace of TRect so that GoogleTest finds it by argument-dependent lookup;
// elsewhere a failed comparison would not print the rectangle this way.
void PrintTo(const TRect<int>& r, std::ostream* os)
{
    *os << "(" << r.mX << ", " << r.mY << ", " << r.mWidth << " x " << r.mHeight << ")";
}
} // namespace Talvo

namespace {

using Talvo::MemoryImage;

class MemoryImageTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no registration carries over, and the
    // member outlives images local to a test body.
    TalvoTest::DrawTestApp mApp;
};

// Widens the bytes to int so that they compare directly with the expected vectors of int. The
// caller must pass a count no larger than the table.
std::vector<int> Bytes(const unsigned char* data, int count)
{
    return std::vector<int>(data, data + count);
}

TEST_F(MemoryImageTest, RegistersWithTheApplicationForItsLife)
{
    // Made on the heap so that the test can end the image's life itself and then look at the set.
    auto* image = new MemoryImage;
    EXPECT_EQ(image->mApp, &mApp);
    EXPECT_EQ(mApp.mMemoryImageSet.count(image), 1u);
    delete image;
    EXPECT_TRUE(mApp.mMemoryImageSet.empty());
}

TEST_F(MemoryImageTest, CreateGivesTransparentBlackAndTheCheckWord)
{
    MemoryImage image;
    image.Create(3, 2);
    image.CommitBits();  // before any pixel exists
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
    const uint32_t* bits = image.GetBits();
    // Reads seven words for six pixels: the check word sits at index 3 * 2 = 6, just past the last
    // pixel.
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + 7), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0x4BEEFADE}));
}

TEST_F(MemoryImageTest, CommitBitsFindsTransparencyUnlessForced)
{
    MemoryImage image;
    // Alphas of only 0 and 255 count as transparency without partial alpha. The second set, with
    // 0x80 and no 0, must turn the first flag off again as well as the second one on.
    TalvoTest::SetPixels(image, {0xFF000000, 0x00FFFFFF}, 2, 1);
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
    TalvoTest::SetPixels(image, {0xFF000000, 0x80FFFFFF}, 2, 1);
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);

    // From here the flags are set by hand, and committing new pixels must not work them out again,
    // though these hold both a clear and a partial alpha.
    image.SetImageMode(false, false);
    TalvoTest::SetPixels(image, {0x00000000, 0x80FFFFFF}, 2, 1);
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
}

TEST_F(MemoryImageTest, SetBitsWithOwnArrayChangesNothing)
{
    MemoryImage image;
    TalvoTest::SetPixels(image, {1, 2, 3, 4}, 2, 2);
    const int count = image.mBitsChangedCount;
    // Handing the image its own array must neither free nor refill it, nor count as a change.
    image.SetBits(image.mBits, 2, 2, true);
    EXPECT_EQ(image.mBitsChangedCount, count);
    EXPECT_EQ(image.mBits[3], 4u);
}

TEST(MemoryImageDeathTest, WritePastTheLastPixelIsCaught)
{
    // Not a fixture test, so it makes its own application, declared first so that it is destroyed
    // after the image.
    TalvoTest::DrawTestApp app;
    MemoryImage image;
    image.Create(2, 2);
    // Index 4 is 2 * 2, the slot of the check word. The write goes unnoticed until BitsChanged
    // compares that word.
    image.GetBits()[4] = 0;
    EXPECT_DEATH(image.BitsChanged(), "mBits\\[mWidth\\*mHeight\\] == MEMORYCHECK_ID");
}

TEST_F(MemoryImageTest, RunLengthsCountWhatRemainsOfEachRun)
{
    MemoryImage wide;
    std::vector<uint32_t> row(300, 0xFF123456);
    row.push_back(0x80123456);
    row.push_back(0x00123456);
    TalvoTest::SetPixels(wide, row, 302, 1);
    const unsigned char* rl = wide.GetRLAlphaData();
    // Entries are bytes, so a longer run is capped at 255. Of the 300 opaque pixels, the first 46
    // have 300 down to 255 left, counting themselves; the other 254 count down from 254 to 1.
    std::vector<int> expected(46, 255);
    for (int n = 254; n >= 1; --n)
        expected.push_back(n);
    expected.push_back(1);  // a lone partial pixel
    expected.push_back(1);  // and the last pixel of the row
    EXPECT_EQ(Bytes(rl, 302), expected);

    // Runs stop at the end of a row; one pixel wide means all ones.
    MemoryImage grid;
    TalvoTest::SetPixels(grid, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}, 2, 2);
    // Four opaque pixels in two rows give 2, 1, 2, 1 and not 4, 3, 2, 1.
    EXPECT_EQ(Bytes(grid.GetRLAlphaData(), 4), (std::vector<int>{2, 1, 2, 1}));
    MemoryImage column;
    TalvoTest::SetPixels(column, {0xFF000000, 0xFF000000, 0xFF000000}, 1, 3);
    EXPECT_EQ(Bytes(column.GetRLAlphaData(), 3), (std::vector<int>{1, 1, 1}));
}

TEST_F(MemoryImageTest, AdditiveRunsSplitOnBlackNativeColour)
{
    MemoryImage image;
    // Alpha 0 premultiplies any colour to black.
    TalvoTest::SetPixels(image, {0xFF000000, 0x00FFFFFF, 0xFF010000, 0x80FFFFFF}, 4, 1);
    // Only black or not black matters: 0xFF010000 and the half-clear white differ in colour and
    // alpha, yet share the second run.
    EXPECT_EQ(Bytes(image.GetRLAdditiveData(mApp.mDDInterface), 4), (std::vector<int>{2, 1, 2, 1}));
}

TEST_F(MemoryImageTest, NativeDataPremultipliesAndPurgeLosesPrecision)
{
    MemoryImage image;
    TalvoTest::SetPixels(image, {0xFFC86432, 0x7FFFFFFF, 0x00FFFFFF}, 3, 1);
    const uint32_t* native = image.GetNativeAlphaData(mApp.mDDInterface);
    EXPECT_EQ(native[0], 0xFFC86432u);
    // White at alpha 0x7F scales each channel from 0xFF to 0x7F, while full alpha leaves a colour
    // as it was.
    EXPECT_EQ(native[1], 0x7F7F7F7Fu);
    EXPECT_EQ(native[2], 0x00000000u);

    // With mBits gone, GetBits has only the native copy to work from. Undoing the
    // premultiplication gives 0xFE where 0xFF went in, and a pixel of alpha 0 has lost its colour
    // for good.
    image.PurgeBits();
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_NE(image.mNativeAlphaData, nullptr);
    const uint32_t* back = image.GetBits();
    EXPECT_EQ(back[0], 0xFFC86432u);
    EXPECT_EQ(back[1], 0x7FFEFEFEu);
    EXPECT_EQ(back[2], 0x00000000u);
}

TEST_F(MemoryImageTest, PalletizeNumbersColoursByFirstAppearance)
{
    std::vector<uint32_t> pixels;
    // Colours run from 0xFF0000FF down to 0xFF000000, so an index that followed the value instead
    // of the order of appearance would come out reversed. The 256 of them just fill the table.
    for (uint32_t i = 0; i < 256; ++i)
        pixels.push_back(0xFF000000 | (255 - i));
    pixels.push_back(0xFF0000FF);  // seen before: colour 0
    MemoryImage image;
    TalvoTest::SetPixels(image, pixels, 257, 1);
    ASSERT_TRUE(image.Palletize());
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_TRUE(image.mWantPal);
    EXPECT_EQ(image.mColorIndices[0], 0);
    EXPECT_EQ(image.mColorIndices[255], 255);
    EXPECT_EQ(image.mColorIndices[256], 0);
    EXPECT_EQ(image.mColorTable[255], 0xFF000000u);

    // Expanding keeps the run-length table, which describes the same pixels.
    const unsigned char* rl = image.GetRLAlphaData();
    const uint32_t* bits = image.GetBits();
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + 257), pixels);
    EXPECT_EQ(image.mColorTable, nullptr);
    EXPECT_EQ(image.mRLAlphaData, rl);
}

TEST_F(MemoryImageTest, PalletizeFailsOnThe257thColour)
{
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 257; ++i)
        pixels.push_back(0xFF000000 | i);
    MemoryImage image;
    TalvoTest::SetPixels(image, pixels, 257, 1);
    // A failed attempt must leave the image as it was: pixels kept, no table, and no wish for a
    // palette recorded.
    EXPECT_FALSE(image.Palletize());
    EXPECT_NE(image.mBits, nullptr);
    EXPECT_EQ(image.mColorTable, nullptr);
    EXPECT_FALSE(image.mWantPal);
}

TEST_F(MemoryImageTest, UnusedPaletteEntriesRepeatEntryZero)
{
    const uint32_t pixels[] = {0x80102030, 0xFF405060};
    unsigned char indices[2];
    uint32_t table[256];
    ASSERT_TRUE(Talvo::Quantize8Bit(pixels, 2, 1, indices, table));
    EXPECT_EQ(table[1], 0xFF405060u);
    // Two colours take entries 0 and 1; entries 2 to 255 are filled too, so no part of the table
    // is left unset.
    for (int i = 2; i < 256; ++i)
        ASSERT_EQ(table[i], 0x80102030u) << i;
}

TEST_F(MemoryImageTest, BitsChangedDropsDerivedData)
{
    MemoryImage image;
    TalvoTest::SetPixels(image, {0xFF000000, 0x80FFFFFF}, 2, 1);
    image.GetRLAlphaData();
    image.GetRLAdditiveData(mApp.mDDInterface);
    const int count = image.mBitsChangedCount;
    // Data derived from the old pixels would be stale, so it goes, and the count rises by exactly
    // one for whoever compares it.
    image.BitsChanged();
    EXPECT_EQ(image.mNativeAlphaData, nullptr);
    EXPECT_EQ(image.mRLAlphaData, nullptr);
    EXPECT_EQ(image.mRLAdditiveData, nullptr);
    EXPECT_EQ(image.mBitsChangedCount, count + 1);
}

TEST_F(MemoryImageTest, DeleteNativeDataKeepsAlphaRunsAndRecoversPixels)
{
    MemoryImage image;
    // Full alpha and zero both survive premultiplying exactly, so the recovered pixel can be
    // compared without rounding.
    TalvoTest::SetPixels(image, {0xFF102030, 0x00000000}, 2, 1);
    image.GetRLAlphaData();
    image.PurgeBits();
    image.GetRLAdditiveData(mApp.mDDInterface);
    // The pixels must be back in mBits before the native copy goes. The additive runs go with the
    // native colours they describe; the alpha runs stay until DeleteSWBuffers.
    image.DeleteNativeData();
    ASSERT_NE(image.mBits, nullptr);
    EXPECT_EQ(image.mBits[0], 0xFF102030u);
    EXPECT_EQ(image.mNativeAlphaData, nullptr);
    EXPECT_EQ(image.mRLAdditiveData, nullptr);
    EXPECT_NE(image.mRLAlphaData, nullptr);
    image.DeleteSWBuffers();
    EXPECT_EQ(image.mRLAlphaData, nullptr);
}

TEST_F(MemoryImageTest, ReInitRestoresPaletteAndPurge)
{
    MemoryImage image;
    TalvoTest::SetPixels(image, {0xFF102030, 0xFF102030}, 2, 1);
    ASSERT_TRUE(image.Palletize());
    image.GetBits();  // back to 32 bits, as a display change would leave it
    image.mPurgeBits = true;
    // GetBits dropped the colour table, so its return shows that the wish for a palette outlived
    // the expansion. The purge is asked for by the flag alone.
    mApp.ReInitImages();
    EXPECT_NE(image.mColorTable, nullptr);
    EXPECT_NE(image.mNativeAlphaData, nullptr);
    EXPECT_EQ(image.mBits, nullptr);
}

TEST_F(MemoryImageTest, ClearAndClearRectZeroPixels)
{
    MemoryImage image;
    TalvoTest::SetPixels(image, TalvoTest::SolidPixels(3, 3, 0xFFFFFFFF), 3, 3);
    // Column 1, row 1, two wide: in a 3-wide image that is indices 4 and 5.
    image.ClearRect(Talvo::TRect<int>(1, 1, 2, 1));
    EXPECT_EQ(std::vector<uint32_t>(image.mBits, image.mBits + 9),
              (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF,
                                     0xFFFFFFFF}));
    image.Clear();
    // Pixel 0 lay outside the cleared rectangle and was still white, so its zero comes from Clear.
    EXPECT_EQ(image.mBits[0], 0u);
}

// --- What of an image can show ---------------------------------------------

using Talvo::TRect;

// A 6 × 5 image, clear (with a colour) but for the pixels named.
MemoryImage* ImageShowing(MemoryImage& image, std::initializer_list<std::pair<int, int>> shown, uint32_t alpha = 0xFF)
{
    // The clear pixels are white under alpha 0, so a test of the whole word against zero would
    // wrongly count them as showing.
    std::vector<uint32_t> pixels(30, 0x00FFFFFFu);
    for (const auto& [x, y] : shown)
        pixels[static_cast<size_t>(y) * 6 + x] = alpha << 24 | 0x123456u;
    TalvoTest::SetPixels(image, pixels, 6, 5);
    return &image;
}

TEST_F(MemoryImageTest, VisibleRectHoldsEveryPixelNotWhollyClear)
{
    struct Case {
        std::initializer_list<std::pair<int, int>> shown;
        TRect<int>                                 expected;
    };
    // The third case has pixels at (1, 4) and (4, 0): columns 1 to 4 and rows 0 to 4 give 4 x 5,
    // from a corner where no pixel shows.
    const Case cases[] = {
        {{}, TRect<int>()},
        {{{3, 2}}, TRect<int>(3, 2, 1, 1)},
        {{{1, 4}, {4, 0}}, TRect<int>(1, 0, 4, 5)},
        {{{0, 0}, {5, 4}}, TRect<int>(0, 0, 6, 5)},
    };
    for (const Case& c : cases) {
        MemoryImage image;
        EXPECT_EQ(ImageShowing(image, c.shown)->GetVisibleRect(), c.expected);
    }
    // Alpha 1 counts: the hardware path blends it in.
    MemoryImage faint;
    EXPECT_EQ(ImageShowing(faint, {{2, 3}}, 1)->GetVisibleRect(), TRect<int>(2, 3, 1, 1));
}

TEST_F(MemoryImageTest, VisibleRectFollowsChangedPixelsAndReadsAPaletteAsItStands)
{
    MemoryImage image;
    ImageShowing(image, {{1, 1}});
    EXPECT_EQ(image.GetVisibleRect(), TRect<int>(1, 1, 1, 1));
    // Index 29 is the pixel at (5, 4). A write through the pointer tells the image nothing, so
    // BitsChanged must follow before the rectangle can grow to columns 1 to 5 and rows 1 to 4.
    image.GetBits()[4 * 6 + 5] = 0xFF000000u;
    image.BitsChanged();
    EXPECT_EQ(image.GetVisibleRect(), TRect<int>(1, 1, 5, 4));

    ASSERT_TRUE(image.Palletize());
    EXPECT_EQ(image.GetVisibleRect(), TRect<int>(1, 1, 5, 4));
    // Asking for the rectangle must not expand the palette back to 32 bits.
    EXPECT_NE(image.mColorTable, nullptr);
    EXPECT_EQ(image.mBits, nullptr);
}

TEST_F(MemoryImageTest, TrimToVisibleKeepsAPixelRoundWhatShows)
{
    const TRect<int> visible(2, 1, 2, 2);  // in a 6 × 5 image
    struct Case {
        const char* name;
        TRect<int>  src;
        TRect<int>  expected;
    };
    // The visible 2 x 2 at (2, 1) grows by a pixel on each side to columns 1 to 4 and rows 0 to 3,
    // and the source is cut to that. Column 5 lies outside, which leaves nothing. Sources that are
    // empty or reach outside the image come back unchanged.
    const Case cases[] = {
        {"the whole image", TRect<int>(0, 0, 6, 5), TRect<int>(1, 0, 4, 4)},
        {"a source inside the margin", TRect<int>(2, 1, 3, 3), TRect<int>(2, 1, 3, 3)},
        {"a source of clear pixels only", TRect<int>(5, 0, 1, 5), TRect<int>()},
        {"a source reaching past the image", TRect<int>(0, 0, 7, 5), TRect<int>(0, 0, 7, 5)},
        {"a source left of the image", TRect<int>(-1, 0, 3, 3), TRect<int>(-1, 0, 3, 3)},
        {"an empty source", TRect<int>(0, 0, 0, 5), TRect<int>(0, 0, 0, 5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Talvo::TrimToVisible(c.src, visible, 6, 5), c.expected) << c.name;
    EXPECT_EQ(Talvo::TrimToVisible(TRect<int>(0, 0, 6, 5), TRect<int>(), 6, 5), TRect<int>());

    // An image without alpha is drawn whole, clear pixels and all.
    MemoryImage image;
    ImageShowing(image, {{2, 2}});
    EXPECT_EQ(image.TrimToVisible(TRect<int>(0, 0, 6, 5)), TRect<int>(1, 1, 3, 3));
    image.SetImageMode(false, false);
    EXPECT_EQ(image.TrimToVisible(TRect<int>(0, 0, 6, 5)), TRect<int>(0, 0, 6, 5));
}

} // namespace
