/*
 * Checks the system font against a real font face, both by its measurements and by the pixels it
 * leaves on a small transparent DDImage. A test draws through a Graphics, and the helpers then
 * find the bounds of the inked pixels or take a snapshot for comparison. Since glyph shapes come
 * from the installed face, most checks use ranges and relations instead of exact pixels. The image
 * is created again between draws whose results must not mix.
 */
#include "talvoappframework/fonts/SysFont.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "tests/support/DrawTestApp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::Graphics;
using Talvo::SysFont;
using Talvo::TRect;

class SysFontTest : public ::testing::Test {
protected:
    // The image is built from the app's interface, so mApp must stay declared before mImage. Inked
    // relies on a freshly created image having zero alpha everywhere.
    SysFontTest() : mImage(mApp.mDDInterface) { mImage.Create(120, 40); }

    // Pixels with any alpha, as (x, y) bounds; false when none.
    bool Inked(int* left, int* top, int* right, int* bottom)
    {
        // The bounds are inclusive. When no pixel has alpha the outputs keep their old values, so
        // callers assert the result before using them.
        const uint32_t* bits = mImage.GetBits();
        bool any = false;
        for (int y = 0; y < mImage.mHeight; ++y) {
            for (int x = 0; x < mImage.mWidth; ++x) {
                if ((bits[y * mImage.mWidth + x] >> 24) == 0)
                    continue;
                // The first inked pixel sets all four bounds, so the values passed in have no
                // influence on the result.
                if (!any) {
                    *left = *right = x;
                    *top = *bottom = y;
                    any = true;
                }
                *left = std::min(*left, x);
                *right = std::max(*right, x);
                *top = std::min(*top, y);
                *bottom = std::max(*bottom, y);
            }
        }
        return any;
    }

    // Returns a copy, so the snapshot stays valid when mImage is created again.
    std::vector<uint32_t> Pixels()
    {
        const uint32_t* bits = mImage.GetBits();
        return std::vector<uint32_t>(bits, bits + mImage.mWidth * mImage.mHeight);
    }

    TalvoTest::DrawTestApp mApp;
    Talvo::DDImage         mImage;
};

TEST_F(SysFontTest, MetricsComeFromTheFace)
{
    SysFont font("Arial Unicode MS", 12, false, false, false);
    // Without the expected face the ranges below mean nothing, so the test stops here.
    ASSERT_EQ(font.mFontFamily, 0) << "DejaVu Sans not found in the font folders";
    EXPECT_GE(font.GetAscent(), 9);
    EXPECT_LE(font.GetAscent(), 14);
    EXPECT_GT(font.GetDescent(), 0);
    EXPECT_GE(font.GetHeight(), 12);
    EXPECT_EQ(font.GetAscentPadding(), 0);
    EXPECT_EQ(font.GetLineSpacingOffset(), 0);
    // No app was passed to this constructor, yet the font refers to the fixture's app.
    EXPECT_EQ(font.mApp, &mApp);

    // The two family names give equal metrics at the same size, and size 24 must be taller than
    // 12.
    SysFont tahoma("Tahoma", 12, false, false, false);
    EXPECT_EQ(tahoma.GetAscent(), font.GetAscent());
    EXPECT_EQ(tahoma.GetHeight(), font.GetHeight());
    SysFont big("Tahoma", 24, false, false, false);
    EXPECT_GT(big.GetHeight(), font.GetHeight());
}

TEST_F(SysFontTest, MeasuresPerCharacterAndByStyle)
{
    SysFont font("Tahoma", 14, false, false, false);
    SysFont bold("Tahoma", 14, true, false, false);
    EXPECT_EQ(font.StringWidth(std::string()), 0);
    EXPECT_LT(font.StringWidth("ii"), font.StringWidth("WW"));
    // Widths simply add up, with no kerning between pairs; code that places text piece by piece
    // can rely on that.
    EXPECT_EQ(font.StringWidth("abc"), font.StringWidth("a") + font.StringWidth("b") + font.StringWidth("c"));
    EXPECT_GT(bold.StringWidth("Hello world"), font.StringWidth("Hello world"));
    EXPECT_EQ(font.CharWidth(L'a'), 0);  // narrow text only
    EXPECT_EQ(font.StringWidth(std::wstring(L"abc")), 0);
}

TEST_F(SysFontTest, DrawsRealGlyphsInTheColourOnTheBaseline)
{
    SysFont font("Tahoma", 20, false, false, false);
    Graphics g(&mImage);
    g.SetFont(&font);
    g.SetColor(Color(255, 0, 0, 255));
    g.DrawString("HH", 10, 30);
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(Inked(&left, &top, &right, &bottom));
    EXPECT_GE(left, 10);
    EXPECT_LE(left, 13);
    // The baseline is y = 30 and H has no descender, so its last row is the one just above, 29.
    EXPECT_EQ(bottom, 29);  // H stands on the baseline
    EXPECT_GT(30 - top, font.GetAscent() / 2);
    // The measured width is the width drawn, with the face used to draw.
    EXPECT_LE(right, 10 + font.StringWidth("HH"));
    // The right edge may fall short of the measured width by the side bearing, but by less than 5
    // pixels; a larger gap would mean measuring and drawing use different faces.
    EXPECT_GT(right, 10 + font.StringWidth("HH") - 5);

    // Row 22 at the leftmost inked column crosses the stem of the first H, where coverage is full.
    const uint32_t middle = mImage.GetBits()[22 * mImage.mWidth + left];
    // Full coverage composes as every software draw does: 255 × 255 / 256.
    EXPECT_GE(middle >> 16 & 0xFF, 0xFEu);
    EXPECT_EQ(middle & 0xFFFF, 0u);
}

TEST_F(SysFontTest, ClipAndTranslationApply)
{
    SysFont font("Tahoma", 20, false, false, false);
    {
        Graphics g(&mImage);
        // The fraction is cut off, not rounded: 10.7 must give the same pixels as drawing at x =
        // 10.
        g.mTransX = 10.7f;
        g.SetFont(&font);
        g.DrawString("Wx", 0, 30);
    }
    const std::vector<uint32_t> translated = Pixels();
    mImage.Create(120, 40);
    {
        Graphics g(&mImage);
        g.SetFont(&font);
        g.DrawString("Wx", 10, 30);
    }
    EXPECT_EQ(Pixels(), translated);

    mImage.Create(120, 40);
    Graphics g(&mImage);
    g.SetFont(&font);
    // The clip covers columns 0 to 15, so text starting at 10 is cut and its last inked column is
    // at most 15.
    g.ClipRect(0, 0, 16, 40);
    g.DrawString("Wx", 10, 30);
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(Inked(&left, &top, &right, &bottom));
    EXPECT_LE(right, 15);
}

// Text reaches a DDImage but not a plain MemoryImage: the draw is ignored and all 2400 pixels stay
// zero.
TEST_F(SysFontTest, PlainSoftwareImageGetsNothing)
{
    Talvo::MemoryImage plain(&mApp);
    plain.Create(60, 40);
    SysFont font("Tahoma", 20, false, false, false);
    Graphics g(&plain);
    g.SetFont(&font);
    g.DrawString("HH", 5, 30);
    const uint32_t* bits = plain.GetBits();
    for (int i = 0; i < 60 * 40; ++i)
        ASSERT_EQ(bits[i], 0u);
}

TEST_F(SysFontTest, UnderlineDrawsBelowTheBaseline)
{
    SysFont font("Tahoma", 20, true, false, true);
    // Bold and underline without italic combine to 5. H itself ends at row 24 with this baseline,
    // so ink below row 25 can come from the underline alone.
    EXPECT_EQ(font.Style(), 5);
    Graphics g(&mImage);
    g.SetFont(&font);
    g.DrawString("HH", 10, 25);
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(Inked(&left, &top, &right, &bottom));
    EXPECT_GT(bottom, 25);
}

TEST_F(SysFontTest, CopyMeasuresTheSameWithoutShadow)
{
    SysFont font(&mApp, "Tahoma", 16, 0, false, true, false);
    font.mShadow = true;
    std::unique_ptr<Talvo::Font> copy(font.Duplicate());
    auto* sys = static_cast<SysFont*>(copy.get());
    EXPECT_EQ(sys->StringWidth("Quartz"), font.StringWidth("Quartz"));
    EXPECT_EQ(sys->GetHeight(), font.GetHeight());
    EXPECT_EQ(sys->GetAscent(), font.GetAscent());
    EXPECT_TRUE(sys->mItalic);
    // The copy keeps face, size and italic, and so measures the same, but it starts without the
    // shadow and without an app pointer. A caller that needs either must set it on the copy.
    EXPECT_FALSE(sys->mShadow);
    EXPECT_EQ(sys->mApp, nullptr);
}

} // namespace
