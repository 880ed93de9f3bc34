/*
 * Checks the enlargement of a finished frame to the display's size, at two levels. The row loops,
 * MixColumns and MixLines, run once limited to one-pixel code and once with the vector set under
 * test, and must agree bit for bit. PresentScaler as a whole is then compared with the filtered
 * stretch of MemoryImage, asked for in one piece and in bands. One scaler serves many calls, so
 * rows it holds from one call must not leak into another frame or size.
 */
#include "talvoappframework/display/PresentScaler.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/display/PresentScalerRows.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "tests/support/DrawTestApp.h"
#include "tests/talvoappframework/graphics/VectorSetTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Talvo::PixelRows::LimitVectorSet;
using Talvo::PixelRows::VectorSet;

// Each loop in the set under test against the one-pixel loops.
class PresentRowsTest : public TalvoTest::VectorSetTest {
protected:
    template <typename Run>
    void ExpectSameAsOnePixelLoops(Run run)
    {
        // The limit is shared state, so the order matters: the reference is made under Scalar and
        // the set under test is put back before the second run. `run` is called twice and must
        // therefore build its own output and draw no random numbers, or the two results would
        // differ for reasons unrelated to the loops.
        LimitVectorSet(VectorSet::Scalar);
        const auto reference = run();
        LimitVectorSet(GetParam());
        EXPECT_EQ(run(), reference);
    }
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 mRandom{7};
};

struct ColumnCase {
    const char* name;
    int         texels;  // the row's length
    int         entries;
    double      step;    // source texels per entry; above 1 skips texels
};
const ColumnCase kColumnCases[] = {
    {"EnlargedToTheRowsEnd", 800, 1024, 799.0 / 1023.0},
    {"ShortRowWithATail", 13, 29, 12.0 / 28.0},
    {"OneToOne", 40, 40, 1.0},
    {"EightEntriesOverNineTexels", 100, 80, 8.0 / 7.0},  // one past what eight words hold
    {"SixteenEntriesOverSeventeenTexels", 100, 80, 16.0 / 15.0},  // and sixteen
    {"TexelsSkipped", 200, 57, 3.4},
};

TEST_P(PresentRowsTest, MixColumnsMatchesTheOnePixelLoop)
{
    for (const ColumnCase& c : kColumnCases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> row(static_cast<size_t>(c.texels));
        for (uint32_t& word : row)
            word = mRandom();
        row[0] = 0xFFFFFFFFu;  // sums at their top
        std::vector<int32_t> first(static_cast<size_t>(c.entries));
        std::vector<uint16_t> weights(first.size() * 4);
        // Each entry mixes the texel at first[x] with the one after it, so the index stops at
        // texels - 2. In the 13-texel row the last entry lands on texel 12 and is pulled back to
        // 11, which keeps the pair inside the row.
        for (int x = 0; x < c.entries; ++x) {
            const int p = static_cast<int>(x * c.step);
            first[static_cast<size_t>(x)] = p + 1 < c.texels ? p : c.texels - 2;
            // The first two entries pin the ends of the weight range, 257 and 0; the others are
            // random within it. The same weight is stored four times, once for each channel.
            const auto w0 = static_cast<uint16_t>(x == 0 ? 257 : x == 1 ? 0 : mRandom() % 258);
            for (int k = 0; k < 4; ++k)
                weights[static_cast<size_t>(x) * 4 + k] = w0;
        }
        ExpectSameAsOnePixelLoops([&] {
            // The filler makes a skipped entry visible: a loop that leaves one unwritten keeps
            // 0xABCD there and differs from the reference.
            std::vector<uint16_t> out(first.size() * 4, 0xABCD);
            Talvo::PresentRows::MixColumns(out.data(), row.data(), c.texels, first.data(), weights.data(),
                                           c.entries);
            return out;
        });
    }
}

TEST_P(PresentRowsTest, MixLinesMatchesTheOnePixelLoopAtEveryWeight)
{
    // A pixel takes four 16-bit words in each input line. The counts lie below, on and above
    // multiples of eight, so leftover pixels after the wide steps are covered as well.
    for (const int n : {1, 7, 8, 29, 33}) {  // 29 reaches every width's loop
        std::vector<uint16_t> a(static_cast<size_t>(n) * 4), b(a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            a[i] = static_cast<uint16_t>(mRandom());
            b[i] = static_cast<uint16_t>(mRandom());
        }
        a[0] = b[0] = 0xFFFF;  // the largest sum reaches 255 exactly
        // Both ends of the weight range, 0 and 256, are included next to values in between.
        for (const uint32_t w0 : {0u, 1u, 77u, 255u, 256u}) {
            SCOPED_TRACE(std::to_string(n) + " pixels, weight " + std::to_string(w0));
            ExpectSameAsOnePixelLoops([&] {
                std::vector<uint32_t> d(static_cast<size_t>(n), 0x12345678u);
                Talvo::PresentRows::MixLines(d.data(), a.data(), b.data(), w0, n);
                return d;
            });
        }
    }
}

TALVO_INSTANTIATE_VECTOR_SETS(PresentRowsTest);

// The whole enlargement in the set under test against the images' filtered
// stretch of the same frame made opaque. That stretch lays its sums over
// the destination at full alpha, which gives each channel (C × 255) >> 8 of
// the sum C that the present shows.
class PresentScalerTest : public TalvoTest::VectorSetTest {
protected:
    TalvoTest::DrawTestApp mApp;  // the images register with it
};

struct SizeCase {
    const char* name;
    int         width, height, destWidth, destHeight;
};
// Besides ordinary sizes, the list has frames enlarged in one direction only, and a single pixel,
// which has no neighbour to be mixed with.
const SizeCase kSizeCases[] = {
    {"FullScreenOnTheOffscreenDisplay", 800, 600, 1024, 768},
    {"BetweenBarsOnAWideDisplay", 800, 600, 1440, 1080},
    {"OddSizes", 37, 11, 83, 29},
    {"WidthKept", 16, 9, 16, 20},
    {"HeightKept", 16, 9, 41, 9},
    {"OnePixel", 1, 1, 5, 3},
};

TEST_P(PresentScalerTest, MatchesTheImagesFilteredStretchOfTheOpaqueFrame)
{
    std::mt19937 random(11);
    // One scaler goes through every size in turn, so what it worked out for the previous size must
    // be replaced when the size changes.
    Talvo::PresentScaler scaler;
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(c.name);
        // Top bytes at random, as the direct-surface draws leave them; rows
        // a few words apart more than the frame is wide.
        const int pitch = c.width + 3;
        std::vector<uint32_t> frame(static_cast<size_t>(pitch) * c.height);
        for (uint32_t& word : frame)
            word = random();
        Talvo::MemoryImage opaque;
        opaque.Create(c.width, c.height);
        // Copies the frame into tightly packed rows and forces the top byte to 0xFF, because the
        // image's stretch would otherwise treat the random bytes as transparency.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                opaque.GetBits()[y * c.width + x] = frame[static_cast<size_t>(y) * pitch + x] | 0xFF000000u;
        // The pixels were written directly through GetBits, so the image has to be told before it
        // is used as a source.
        opaque.BitsChanged();
        Talvo::MemoryImage stretched;
        stretched.Create(c.destWidth, c.destHeight);
        const Talvo::TRect<int> all(0, 0, c.destWidth, c.destHeight);
        stretched.StretchBlt(&opaque, all, Talvo::TRect<int>(0, 0, c.width, c.height), all, Talvo::Color::White, 0,
                             false);

        const uint32_t* whole =
            scaler.Scale(frame.data(), pitch, c.width, c.height, c.destWidth, c.destHeight, 0, c.destHeight);
        ASSERT_NE(whole, nullptr);
        // Copied because the scaler is called again below and may reuse the memory it returned.
        const std::vector<uint32_t> shown(whole, whole + c.destWidth * c.destHeight);
        int wrong = 0;
        for (int i = 0; i < c.destWidth * c.destHeight; ++i) {
            const uint32_t s = shown[i];
            const uint32_t laid = stretched.GetBits()[i];
            // The scaler's own top byte must be 0xFF. Its channels are put through the same (C ×
            // 255) >> 8 before comparing, so a shown 255 matches a laid 254 and a shown 128
            // matches 127.
            bool same = (s >> 24) == 0xFF;
            for (int shift = 0; shift < 24; shift += 8)
                same = same && ((((s >> shift) & 0xFF) * 255) >> 8) == ((laid >> shift) & 0xFF);
            // Only the first wrong pixel is described, while the count goes on for the check after
            // the loop.
            if (!same && wrong++ == 0)
                ADD_FAILURE() << "first at " << i % c.destWidth << "," << i / c.destWidth << ": " << std::hex << s
                              << " against " << laid;
        }
        EXPECT_EQ(wrong, 0);

        // Asked for in bands, it gives the same rows, whatever the band's
        // size: the rows held from one band serve the next.
        std::vector<uint32_t> banded;
        for (int top = 0; top < c.destHeight; top += 7) {
            // The last band may be shorter: 29 rows are asked for as four bands of seven and one
            // of one.
            const int rows = std::min(7, c.destHeight - top);
            const uint32_t* band =
                scaler.Scale(frame.data(), pitch, c.width, c.height, c.destWidth, c.destHeight, top, rows);
            ASSERT_NE(band, nullptr) << "band at " << top;
            // The returned pointer starts at the band's own first row, not at the top of the
            // picture.
            banded.insert(banded.end(), band, band + rows * c.destWidth);
        }
        EXPECT_EQ(banded, shown);
    }
}

TALVO_INSTANTIATE_VECTOR_SETS(PresentScalerTest);

TEST(PresentScalerFramesTest, EachFrameIsStretchedAfreshAtItsFirstBand)
{
    // One buffer for both frames, as a surface's pixels are.
    std::vector<uint32_t> frame(4 * 3, 0xFF101010u);
    Talvo::PresentScaler scaler;
    ASSERT_NE(scaler.Scale(frame.data(), 4, 4, 3, 8, 6, 0, 3), nullptr);
    // The address and all sizes stay the same, so only the band starting at row 0 can tell the
    // scaler that a new frame has begun. Rows held from the first call would show as 0x10 instead
    // of 0xF0.
    std::fill(frame.begin(), frame.end(), 0xFFF0F0F0u);
    const uint32_t* band = scaler.Scale(frame.data(), 4, 4, 3, 8, 6, 0, 6);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band[0], 0xFFF0F0F0u);
    // Index 47 is the last pixel of the 8 by 6 result, in the half the first call never asked for.
    EXPECT_EQ(band[8 * 6 - 1], 0xFFF0F0F0u);
}

TEST(PresentScalerSizesTest, RefusesWhatItCannotEnlarge)
{
    Talvo::PresentScaler scaler;
    std::vector<uint32_t> frame(64, 0xFF808080u);
    // The arguments after the pixels are pitch, width, height, target width, target height, first
    // row and row count. Each call breaks one rule and must give null; in the band past the
    // bottom, 12 + 5 = 17 exceeds the 16 rows.
    EXPECT_EQ(scaler.Scale(nullptr, 8, 8, 8, 16, 16, 0, 16), nullptr);
    EXPECT_EQ(scaler.Scale(frame.data(), 8, 8, 8, 7, 16, 0, 16), nullptr) << "narrower";
    EXPECT_EQ(scaler.Scale(frame.data(), 8, 8, 8, 16, 7, 0, 7), nullptr) << "lower";
    EXPECT_EQ(scaler.Scale(frame.data(), 7, 8, 8, 16, 16, 0, 16), nullptr) << "rows overlapping";
    EXPECT_EQ(scaler.Scale(frame.data(), 8, 0, 8, 16, 16, 0, 16), nullptr) << "empty";
    EXPECT_EQ(scaler.Scale(frame.data(), 8, 8, 8, 16, 16, -1, 4), nullptr) << "band above the top";
    EXPECT_EQ(scaler.Scale(frame.data(), 8, 8, 8, 16, 16, 12, 5), nullptr) << "band past the bottom";
    EXPECT_EQ(scaler.Scale(frame.data(), 8, 8, 8, 16, 16, 0, 0), nullptr) << "no rows";
    // And still enlarges after all that.
    const uint32_t* shown = scaler.Scale(frame.data(), 8, 8, 8, 16, 16, 12, 4);
    ASSERT_NE(shown, nullptr);
    // Rows 12 to 15 end exactly at the bottom, which is allowed; index 63 is the last pixel of
    // those four rows.
    EXPECT_EQ(shown[16 * 4 - 1], 0xFF808080u);
}

} // namespace
