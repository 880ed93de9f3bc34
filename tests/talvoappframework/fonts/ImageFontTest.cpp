/*
 * Checks the image font by recording what it draws instead of comparing rendered pixels. The
 * fixture writes a small glyph sheet and a text descriptor into a temporary directory, builds a
 * font from them and draws through a Graphics whose target stores each blit. Tests then compare
 * the source, position, source rectangle, colour and mode of those blits with the returned widths
 * and areas. Scaling, tags and point size are set before the next measurement or draw, which then
 * works with a new set of active layers. Further tests cover narrowing of strings, a missing
 * descriptor, duplication and the older strip-plus-widths constructor.
 */
#include "talvoappframework/fonts/ImageFont.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/fonts/FontData.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "tests/support/TempHome.h"
#include "tests/support/FontFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::Graphics;
using Talvo::Image;
using Talvo::ImageFont;
using Talvo::TRect;

// One recorded plain blit. The recorder fills it by position from a braced list, so the field
// order must match the push_back. The source pointer is not owned and serves for identity checks.
struct Draw {
    Image*     mSource;
    int        mX;
    int        mY;
    TRect<int> mSrc;
    Color      mColor;
    int        mMode;
};

/// A destination that records its plain blits.
class BltRecorder : public Image {
public:
    BltRecorder()
    {
        // The target has to be wider than the longest text drawn: 4096 glyphs of 9 pixels reach
        // 36864, well inside 100000, so none is lost to the right edge.
        mWidth = 100000;
        mHeight = 1000;
    }
    void Blt(Image* image, int x, int y, const TRect<int>& src, const Color& color, int mode) override
    {
        mDraws.push_back({image, x, y, src, color, mode});
    }
    // Draws through a scaled Graphics arrive here rather than in Blt. Just the destination is
    // kept, since the position is what the tests look at.
    void StretchBlt(Image*, const TRect<int>& dest, const TRect<int>&, const TRect<int>&, const Color&, int,
                    bool) override
    {
        mStretchDests.push_back(dest);
    }
    std::vector<Draw>       mDraws;
    std::vector<TRect<int>> mStretchDests;
};

// Glyph sheet 17 × 14: 'A' (0, 0, 9, 14) red, 'B' (9, 0, 8, 14) green.
const wchar_t* const kGlyphs = L"LayerSetImage Main 'glyphs.png';"
                               L"LayerSetImageMap Main ('A', 'B') ((0, 0, 9, 14), (9, 0, 8, 14));"
                               L"LayerSetCharWidths Main ('A', 'B') (9, 8);"
                               L"LayerSetAscent Main 11;";

class ImageFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = TalvoTest::MakeTempDir("imagefont");
        // The callback returns 0xAARRGGBB. The colour changes at x = 9, exactly where the cell of
        // B begins, so a glyph cut from the wrong place shows the wrong colour.
        ASSERT_TRUE(TalvoTest::WriteGlyphSheet(mDir + "/glyphs.png", 17, 14,
                                               [](int x, int) { return x < 9 ? 0xFFFF0000u : 0xFF00FF00u; }));
    }

    // Each call writes a descriptor under a new number, so one test can make several fonts without
    // overwriting a file. Descriptor errors are expected to surface as popups of the app, and the
    // first one becomes the failure message; it is indexed only when the list is not empty.
    std::unique_ptr<ImageFont> Make(const std::wstring& text)
    {
        const std::string path = mDir + "/font" + std::to_string(mCount++) + ".txt";
        EXPECT_TRUE(TalvoTest::WriteDescriptor(path, text));
        auto font = std::make_unique<ImageFont>(&mApp, path);
        EXPECT_TRUE(mApp.mPopups.empty()) << mApp.mPopups[0];
        return font;
    }

    // One layer "Main" over the glyph sheet, then the extra commands.
    std::unique_ptr<ImageFont> MakeMain(const std::wstring& extra = L"")
    {
        // The glyph commands end in a semicolon, so the extra commands can follow directly, and a
        // later command overrides an earlier one for the same layer or character.
        return Make(std::wstring(L"CreateLayer Main;") + kGlyphs + extra);
    }

    TalvoTest::FontTestApp mApp;
    std::string            mDir;
    int                    mCount = 0;
    // Members are built in declaration order and mG is made from this recorder, so it must stay
    // declared before mG.
    BltRecorder            mDest;
    Graphics               mG{&mDest};
};

TEST_F(ImageFontTest, HugeMetricsFromADescriptorStayInRange)
{
    // Height and offset are both INT_MAX, so their sum has to saturate. The last command replaces
    // A's width of 9 and puts the pen for B at 5 + 2147483647.
    auto font = MakeMain(L"LayerSetHeight Main 2147483647; LayerSetLineSpacingOffset Main 2147483647;"
                         L"LayerSetCharWidths Main ('A') (2147483647);");
    EXPECT_EQ(font->GetLineSpacing(), INT_MAX);

    // B lands past the int range; unscaled it is off any clip and dropped.
    font->DrawStringExWide(&mG, 5, 20, L"AB", Color::White, nullptr, nullptr, nullptr);
    ASSERT_EQ(mDest.mDraws.size(), 1u);
    EXPECT_EQ(mDest.mDraws[0].mX, 5);

    // Scaled by half it comes back near 2^30, not at a wrapped position.
    BltRecorder scaled;
    Graphics g(&scaled);
    g.SetScale(0.5f, 0.5f, 0, 0);
    font->DrawStringExWide(&g, 5, 20, L"AB", Color::White, nullptr, nullptr, nullptr);
    ASSERT_EQ(scaled.mStretchDests.size(), 2u);
    // The exact value is (5 + 2147483647) × 0.5 = 1073741826. Had the sum wrapped in 32 bits
    // first, it would be negative.
    EXPECT_GT(scaled.mStretchDests[1].mX, 1000000000);
}

TEST_F(ImageFontTest, EmptyTextDrawsNothing)
{
    auto font = MakeMain();
    // Both outputs start with leftovers, one area and a width of -1, to show that empty text still
    // resets them.
    std::list<TRect<int>> areas{TRect<int>(1, 1, 1, 1)};
    int width = -1;
    font->DrawStringExWide(&mG, 0, 20, L"", Color::White, nullptr, &areas, &width);
    EXPECT_TRUE(areas.empty());
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(mDest.mDraws.empty());
}

TEST_F(ImageFontTest, UnscaledLayerAdvancesByWidthsOnly)
{
    auto font = MakeMain(L"LayerSetSpacing Main 3; LayerSetOffset Main (1, 2);");
    int width = 0;
    font->DrawStringExWide(&mG, 5, 20, L"AB", Color::White, nullptr, nullptr, &width);
    // 9 + 8 = 17: neither the layer spacing of 3 nor the offset counts towards the width while the
    // font is unscaled.
    EXPECT_EQ(width, 17);
    EXPECT_EQ(font->StringWidthWide(L"AB"), 17);
    ASSERT_EQ(mDest.mDraws.size(), 2u);
    // Left = pen + layer offset; top = baseline - (ascent - offset y).
    EXPECT_EQ(mDest.mDraws[0].mX, 6);
    EXPECT_EQ(mDest.mDraws[0].mY, 20 - (11 - 2));
    EXPECT_EQ(mDest.mDraws[0].mSrc, TRect<int>(0, 0, 9, 14));
    // Pen 5, plus A's width 9, plus the layer offset 1.
    EXPECT_EQ(mDest.mDraws[1].mX, 15);
    EXPECT_EQ(mDest.mDraws[1].mSrc, TRect<int>(9, 0, 8, 14));
}

TEST_F(ImageFontTest, ScaleDoublesGlyphsAndAddsSpacingBetweenCharacters)
{
    auto font = MakeMain(L"LayerSetSpacing Main 3;");
    font->SetScale(2.0);
    int width = 0;
    std::list<TRect<int>> areas;
    font->DrawStringExWide(&mG, 0, 40, L"AB", Color::White, nullptr, &areas, &width);
    // Doubled widths 18 and 16 with the doubled spacing 3 × 2 = 6 between them give 40. Measuring
    // leaves the spacing out and gives 34, so the two results differ for a scaled font with
    // spacing.
    EXPECT_EQ(width, 18 + 6 + 16);
    EXPECT_EQ(font->StringWidthWide(L"AB"), 34);
    EXPECT_EQ(font->GetAscent(), 22);
    EXPECT_EQ(font->GetHeight(), 28);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas.front(), TRect<int>(0, 40 - 22, 18, 28));
    EXPECT_EQ(areas.back(), TRect<int>(24, 40 - 22, 16, 28));

    // The scaled glyphs stand in code order in one image of their own.
    const Talvo::ActiveFontLayer& active = font->mActiveLayers.front();
    // The active layers can be inspected here because the draw above has already built them. The
    // spacing is not part of the image: 18 + 16 = 34 columns, with B starting at 18.
    ASSERT_TRUE(active.mOwnsImage);
    EXPECT_EQ(active.mImage->mWidth, 34);
    EXPECT_EQ(active.mImage->mHeight, 28);
    EXPECT_EQ(active.mCharRects.at(L'B'), TRect<int>(18, 0, 16, 28));
    // The samples are taken in row 5: column 3 lies in A's cell, column 30 in B's cell of 18 to
    // 33. The masks then check full alpha and the absence of green, or of red and blue.
    uint32_t* bits = static_cast<Talvo::MemoryImage*>(active.mImage)->GetBits();
    // Filtered stretching may round a channel by one.
    EXPECT_NEAR(static_cast<int>(bits[5 * 34 + 3] >> 16 & 0xFF), 255, 1);
    EXPECT_EQ(bits[5 * 34 + 3] & 0xFF00FF00u, 0xFF000000u);
    EXPECT_NEAR(static_cast<int>(bits[5 * 34 + 30] >> 8 & 0xFF), 255, 1);
    EXPECT_EQ(bits[5 * 34 + 30] & 0xFFFF00FFu, 0xFF000000u);
    EXPECT_EQ(mDest.mDraws[0].mSource, active.mImage);
}

TEST_F(ImageFontTest, WhitenedScaledImagesKeepOnlyAlpha)
{
    auto font = MakeMain();
    // The flag has to be set before Prepare builds the scaled image. Column 3 of row 0 belongs to
    // the red A, so a white result shows that the colour was replaced and the alpha kept.
    font->mWhitenScaledImages = true;
    font->SetScale(2.0);
    font->Prepare();
    auto* image = static_cast<Talvo::MemoryImage*>(font->mActiveLayers.front().mImage);
    EXPECT_EQ(image->GetBits()[3], 0xFFFFFFFFu);
}

TEST_F(ImageFontTest, SmallerPointSizeScalesByTheExactRatio)
{
    auto font = MakeMain(L"LayerSetPointSize Main 12; SetDefaultPointSize 12;");
    font->SetPointSize(10);
    int width = 0;
    font->DrawStringExWide(&mG, 0, 20, L"AB", Color::White, nullptr, nullptr, &width);
    // 9 × 10 / 12 = 7.5 and 8 × 10 / 12 = 6.67, truncated, as measured.
    EXPECT_EQ(font->StringWidthWide(L"AB"), 13);
    EXPECT_EQ(width, 13);
    ASSERT_EQ(mDest.mDraws.size(), 2u);
    EXPECT_EQ(mDest.mDraws[1].mX, 7);
    EXPECT_EQ(mDest.mDraws[0].mY, 20 - 9);  // ascent 11 × 10 / 12
    // The cell height truncates as well: 14 × 10 / 12 = 11.67 gives 11.
    EXPECT_EQ(mDest.mDraws[0].mSrc, TRect<int>(0, 0, 7, 11));
}

TEST_F(ImageFontTest, LayersDrawByBucketAcrossTheWholeText)
{
    // Shadow starts as a copy of Main, glyphs and red multiplier included, and then gets its own
    // order and colour. With base order -1 both of its glyphs come before both of Main's, so a
    // shadow cannot cover a neighbouring letter.
    auto font = Make(std::wstring(L"CreateLayer Main;") + kGlyphs +
                     L"LayerSetColorMult Main (1, 0, 0, 1);"
                     L"CreateLayerFrom Shadow Main; LayerSetBaseOrder Shadow -1;"
                     L"LayerSetColorMult Shadow (0, 0, 1, 1)");
    font->DrawStringExWide(&mG, 0, 20, L"AB", Color::White, nullptr, nullptr, nullptr);
    ASSERT_EQ(mDest.mDraws.size(), 4u);
    const Color blue(0, 0, 255, 255);
    const Color red(255, 0, 0, 255);
    EXPECT_EQ(mDest.mDraws[0].mColor, blue);
    EXPECT_EQ(mDest.mDraws[0].mX, 0);
    EXPECT_EQ(mDest.mDraws[1].mColor, blue);
    EXPECT_EQ(mDest.mDraws[1].mX, 9);
    EXPECT_EQ(mDest.mDraws[2].mColor, red);
    EXPECT_EQ(mDest.mDraws[2].mX, 0);
    EXPECT_EQ(mDest.mDraws[3].mColor, red);
}

TEST_F(ImageFontTest, OrdersBeyondTheBucketsAreClamped)
{
    // The pens for AAB stand at 0, 9 and 18. B comes last in the text but is drawn first, because
    // -200 is held to the lowest bucket and 500 to the highest.
    auto font = MakeMain(L"LayerSetCharOrders Main ('A', 'B') (500, -200);");
    font->DrawStringExWide(&mG, 0, 20, L"AAB", Color::White, nullptr, nullptr, nullptr);
    ASSERT_EQ(mDest.mDraws.size(), 3u);
    EXPECT_EQ(mDest.mDraws[0].mX, 18);  // B, bucket 0
    EXPECT_EQ(mDest.mDraws[1].mX, 0);   // the A's, bucket 255, in text order
    EXPECT_EQ(mDest.mDraws[2].mX, 9);
}

TEST_F(ImageFontTest, GlyphColourIsMultipliedAddedAndClamped)
{
    auto font = MakeMain(L"LayerSetColorMult Main (0.5, 1, 1, 1); LayerSetColorAdd Main (0, 0, 0.5, 0);"
                         L"LayerSetDrawMode Main 1;");
    mG.SetDrawMode(0);
    font->DrawStringExWide(&mG, 0, 20, L"A", Color(200, 100, 200, 128), nullptr, nullptr, nullptr);
    ASSERT_EQ(mDest.mDraws.size(), 1u);
    // Red is 99 and not 100, which fits 0.5 being held as 127: 200 × 127 / 255 = 99.6, truncated.
    // Blue is 200 + 127 = 327, clamped to 255.
    EXPECT_EQ(mDest.mDraws[0].mColor, Color(99, 100, 255, 128));
    EXPECT_EQ(mDest.mDraws[0].mMode, 1);
    // The layer's draw mode and colour apply to the blit alone; the Graphics must come back with
    // the state it had before the call.
    EXPECT_EQ(mG.GetDrawMode(), 0);
    EXPECT_FALSE(mG.GetColorizeImages());
    EXPECT_EQ(mG.GetColor(), Color());

    // A colour out of range from the caller is held to 0..255 as well.
    mDest.mDraws.clear();
    font->DrawStringExWide(&mG, 0, 20, L"A", Color(-50, 300, 0, 255), nullptr, nullptr, nullptr);
    // Red -50 is held to 0, green 300 to 255, and blue is 0 plus the added 127.
    EXPECT_EQ(mDest.mDraws[0].mColor, Color(0, 255, 127, 255));
}

TEST_F(ImageFontTest, PoolOf4096DropsTheRest)
{
    auto font = MakeMain();
    int width = 0;
    font->DrawStringExWide(&mG, 0, 20, std::wstring(4100, L'A'), Color::White, nullptr, nullptr, &width);
    EXPECT_EQ(mDest.mDraws.size(), 4096u);
    // The width covers the drawn glyphs alone, 36864 rather than the 36900 of all 4100 characters.
    EXPECT_EQ(width, 4096 * 9);
}

// The results tell whether the set changed: adding a tag that is present in another case, or
// removing one that is gone, returns false.
TEST_F(ImageFontTest, TagsIgnoreCase)
{
    auto font = MakeMain();
    EXPECT_TRUE(font->AddTag("bold"));
    EXPECT_FALSE(font->AddTag("Bold"));
    EXPECT_TRUE(font->HasTag("BOLD"));
    EXPECT_TRUE(font->RemoveTag("bOLD"));
    EXPECT_FALSE(font->HasTag("BOLD"));
    EXPECT_FALSE(font->RemoveTag("bold"));
}

TEST_F(ImageFontTest, TagsAndPointRangeSelectLayers)
{
    auto font = Make(std::wstring(L"CreateLayer Main;") + kGlyphs +
                     L"LayerExcludeTags Main ('bold'); LayerPointRange Main 8 12; SetDefaultPointSize 10;"
                     L"CreateLayerFrom Heavy Main; LayerRequireTags Heavy ('Bold'); LayerSetCharWidths Heavy ('A') "
                     L"(20)");
    // Heavy was copied with the exclusion too; drop it by requiring a tag only.
    Talvo::FontLayer* heavy = font->mFontData->mFontLayerMapWide.at(L"HEAVY");
    // Without this Heavy would both require and exclude the same tag and could not become active.
    // The map is keyed by the upper-case layer name. The change is made before the first
    // measurement.
    heavy->mExcludedTags.clear();

    EXPECT_EQ(font->CharWidth(L'A'), 9);
    // The tag swaps the layers: Main excludes it and drops out, while Heavy requires it and comes
    // in with A at 20.
    font->AddTag("BOLD");
    EXPECT_EQ(font->CharWidth(L'A'), 20);
    EXPECT_EQ(font->mActiveLayers.size(), 1u);
    // Heavy copied the point range 8 to 12 from Main, so at 13 no layer is left and the widths and
    // ascent fall to 0.
    font->SetPointSize(13);
    EXPECT_EQ(font->CharWidth(L'A'), 0);
    EXPECT_EQ(font->GetAscent(), 0);
    EXPECT_TRUE(font->mActiveLayers.empty());
}

TEST_F(ImageFontTest, MetricsCombineTheActiveLayers)
{
    auto font = Make(L"CreateLayer A; LayerSetAscent A 10; LayerSetAscentPadding A 3; LayerSetHeight A 14;"
                     L"LayerSetLineSpacingOffset A -2;"
                     L"CreateLayer B; LayerSetAscent B 12; LayerSetAscentPadding B 1; LayerSetHeight B 13;"
                     L"LayerSetLineSpacingOffset B -5");
    // Ascent, height and line spacing offset take the largest value of the layers, the padding the
    // smallest. Line spacing is then 14 + (-2) = 12. The layers have no image, so metrics do not
    // depend on one.
    EXPECT_EQ(font->GetAscent(), 12);
    EXPECT_EQ(font->GetAscentPadding(), 1);
    EXPECT_EQ(font->GetHeight(), 14);
    EXPECT_EQ(font->GetLineSpacingOffset(), -2);
    EXPECT_EQ(font->GetLineSpacing(), 12);
}

TEST_F(ImageFontTest, HighBytesOfNarrowTextAreZeroWide)
{
    auto font = MakeMain();
    // Just the A counts, with 9; the byte 0xE9 adds nothing. Wide text has to go through
    // StringWidthWide, since the wide overload of StringWidth gives 0.
    EXPECT_EQ(font->StringWidth(std::string("A\xE9")), 9);
    EXPECT_EQ(font->CharWidth('\xE9'), 0);
    EXPECT_EQ(font->StringWidth(std::wstring(L"AB")), 0);  // the Font default
}

TEST(FontStrings, NarrowingCutsAt1023CharactersAsTheSharedOneDoes)
{
    EXPECT_EQ(Talvo::toNarrowString(std::wstring(2000, L'w')), std::string(1023, 'w'));
    EXPECT_EQ(Talvo::toNarrowString(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(Talvo::toNarrowString(std::wstring(1, static_cast<wchar_t>(0x141))), "A");
}

TEST_F(ImageFontTest, FailedDescriptorGivesAnEmptyFont)
{
    // Built directly, because Make would write the file and expect no popup. The width starts at 7
    // to show that a font without layers still writes 0.
    auto font = std::make_unique<ImageFont>(&mApp, mDir + "/missing.txt");
    int width = 7;
    font->DrawStringExWide(&mG, 0, 20, L"AB", Color::White, nullptr, nullptr, &width);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(font->StringWidthWide(L"AB"), 0);
    EXPECT_TRUE(mDest.mDraws.empty());
    EXPECT_FALSE(font->mFontData->mInitialized);
}

TEST_F(ImageFontTest, DuplicateOutlivesItsSourceWithItsOwnImages)
{
    auto font = MakeMain();
    font->SetScale(2.0);
    // The scaled image has to exist before Duplicate, so that the copy has one to hold on its own.
    // The descriptor data is shared and counted instead, hence the count of 2.
    font->Prepare();
    std::unique_ptr<Talvo::Font> copy(font->Duplicate());
    auto* image = static_cast<ImageFont*>(copy.get())->mActiveLayers.front().mImage;
    EXPECT_NE(image, font->mActiveLayers.front().mImage);
    EXPECT_EQ(font->mFontData->mRefCount, 2);
    // Dropping the source first proves that the copy neither draws from nor measures with anything
    // the source owned.
    font.reset();
    copy->DrawString(&mG, 0, 20, "AB", Color::White, TRect<int>());
    ASSERT_EQ(mDest.mDraws.size(), 2u);
    EXPECT_EQ(mDest.mDraws[0].mSource, image);
    EXPECT_EQ(copy->StringWidth(std::string("AB")), 34);
}

TEST_F(ImageFontTest, LegacyFontDrawsFromItsStrip)
{
    Talvo::MemoryImage strip(&mApp);
    strip.Create(20, 10);
    const std::string widths = mDir + "/widths.txt";
    TalvoTest::WriteFile(widths, "4 8 A 6 B 7");
    // The strip is used directly as the blit source, so it must outlive the font. From the widths
    // file, 8 is the ascent, A is 6 wide and B is 7; the height of 10 is the strip's own. B is
    // therefore cut from x = 6 and drawn at y = 20 - 8 = 12.
    ImageFont font(&strip, widths);
    EXPECT_EQ(font.GetAscent(), 8);
    EXPECT_EQ(font.GetHeight(), 10);
    font.DrawString(&mG, 0, 20, "AB", Color::White, TRect<int>());
    ASSERT_EQ(mDest.mDraws.size(), 2u);
    EXPECT_EQ(mDest.mDraws[1].mSource, &strip);
    EXPECT_EQ(mDest.mDraws[1].mX, 6);
    EXPECT_EQ(mDest.mDraws[1].mY, 12);
    EXPECT_EQ(mDest.mDraws[1].mSrc, TRect<int>(6, 0, 7, 10));
}

} // namespace
