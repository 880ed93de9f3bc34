/*
 * Checks how Graphics writes coloured, justified and wrapped text and how it tiles a nine-part
 * box. Nothing is rendered: a fake font records each string with position and colour, a fake image
 * records each blit, and the tests compare those records with worked-out coordinates. The text
 * tests depend on the fixed 10-pixel characters and on the colour set in the fixture.
 */
#include "talvoappframework/graphics/Graphics.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Image.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::Graphics;
using Talvo::Image;
using Talvo::TRect;

/// Every character 10 wide; ascent 8, padding 1, height 12, line spacing 14.
/// Records each string drawn with its position and colour.
class FixedWidthFont : public Talvo::Font {
public:
    FixedWidthFont()
    {
        mAscent = 8;
        mAscentPadding = 1;
        mHeight = 12;
        mLineSpacingOffset = 2;
    }
    using Font::StringWidth;
    int StringWidth(const std::string& text) override { return 10 * static_cast<int>(text.size()); }
    int CharWidth(wchar_t) override { return 10; }
    void DrawString(Talvo::Graphics* g, int x, int y, const std::string& text, const Color& color,
                    const TRect<int>&) override
    {
        mDests.push_back(g->mDestImage);
        char colour[16];
        std::snprintf(colour, sizeof colour, "%08x", color.ToInt());
        mDrawn.push_back(text + "@" + std::to_string(x) + "," + std::to_string(y) + " " + colour);
    }
    Font* Duplicate() override { return new FixedWidthFont(*this); }

    std::vector<std::string> mDrawn;
    std::vector<Image*>      mDests;
};

class GraphicsTextTest : public ::testing::Test {
protected:
    GraphicsTextTest()
    {
        mDest.mWidth = 200;
        mDest.mHeight = 200;
        mG.SetFont(&mFont);
        mG.SetColor(Color(1, 2, 3, 200));
    }

    Image          mDest;
    Graphics       mG{&mDest};
    FixedWidthFont mFont;
};

// Color(1, 2, 3, 200) as the fake font prints it: alpha comes first, and 200 is c8.
const char* const kEntry = "c8010203";

TEST_F(GraphicsTextTest, ColourCodeSwitchesColourAndKeepsAlpha)
{
    // Codes take up no width: ab covers 20, so cd starts at 5 + 20 = 25 and the total is 40. The
    // new colour stays set in the context after the call, with the alpha unchanged.
    EXPECT_EQ(mG.WriteString("ab^FF0000^cd", 5, 7, 0, -1, true, 0, -1, -1), 40);
    EXPECT_EQ(mFont.mDrawn, (std::vector<std::string>{std::string("ab@5,7 ") + kEntry, "cd@25,7 c8ff0000"}));
    EXPECT_EQ(mG.GetColor(), Color(255, 0, 0, 200));
}

struct WriteCase {
    const char* name;
    const char* text;
    bool        colored;
    // With -1 no colour is given, and ^oldclr^ returns to the one at entry.
    int         oldColor;
    int         width;
    std::vector<std::string> drawn;
};

// Text is drawn in pieces that end at each code, so a string that opens with a code first draws an
// empty piece. With codes off, the 8 characters of ^FF0000^ are drawn, 80 wide. In ^1G2H3I^ the
// letters count as 0, which leaves hex 10, 20 and 30.
const WriteCase kWriteCases[] = {
    {"TwoCaretsWriteOne", "a^^b", true, -1, 30, {"a^b@0,0 c8010203"}},
    {"CodesOffWriteAllCharacters", "^FF0000^", false, -1, 80, {"^FF0000^@0,0 c8010203"}},
    {"CodeTooCloseToTheEndStops", "ab^FF00", true, -1, 20, {"ab@0,0 c8010203"}},
    {"OldColourIsTheCallersColour", "^00FF00^x^oldclr^y", true, 0x123456, 20,
     {"@0,0 c8010203", "x@0,0 c800ff00", "y@10,0 c8123456"}},
    {"OldColourDefaultsToTheEntryColour", "^00FF00^x^oldclr^y", true, -1, 20,
     {"@0,0 c8010203", "x@0,0 c800ff00", "y@10,0 c8010203"}},
    {"OtherCodeStartingWithOIsBlack", "^oXXXXX^z", true, -1, 10, {"@0,0 c8010203", "z@0,0 c8000000"}},
    {"NonHexDigitsCountAsZero", "^1G2H3I^z", true, -1, 10, {"@0,0 c8010203", "z@0,0 c8102030"}},
};

class WriteStringTest : public GraphicsTextTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteStringTest, DrawsAndMeasures)
{
    const WriteCase& c = GetParam();
    mG.mWriteColoredString = c.colored;
    EXPECT_EQ(mG.WriteString(c.text, 0, 0, 0, -1, true, 0, -1, c.oldColor), c.width);
    EXPECT_EQ(mFont.mDrawn, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Codes, WriteStringTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(GraphicsTextTest, JustificationCentresOrRightAligns)
{
    // Centred: 10 + (100 - 30) / 2 = 45. Right-aligned: 10 + 100 - 30 = 80. The last call picks 3
    // characters from index 2 and centres by their width, not by that of the whole string.
    mG.WriteString("abc", 10, 0, 100, 0, true, 0, -1, -1);
    mG.WriteString("abc", 10, 0, 100, 1, true, 0, -1, -1);
    mG.WriteString("abc", 10, 0, 100, 1, false, 0, -1, -1);  // measuring draws nothing
    mG.WriteString("abcdefg", 10, 0, 100, 0, true, 2, 3, -1);
    EXPECT_EQ(mFont.mDrawn, (std::vector<std::string>{"abc@45,0 c8010203", "abc@80,0 c8010203",
                                                      "cde@45,0 c8010203"}));
}

TEST_F(GraphicsTextTest, MeasuringAloneIgnoresJustification)
{
    EXPECT_EQ(mG.WriteString("abc", 10, 0, 100, 0, false, 0, -1, -1), 30);
    EXPECT_TRUE(mFont.mDrawn.empty());
}

// Ascent 8 - padding 1 + descent 4 = 11 for one line; 14 per further line.
struct WrapCase {
    const char*              name;
    const char*              text;
    int                      width;
    int                      maxChars;
    int                      height;
    std::vector<std::string> drawn;  // text@x,y
};

// The first line is drawn at y = 8 - 1 = 7 and later ones 14 apart, at 21 and 35. A line takes at
// least one character even if it does not fit, or wrapping could not advance. A final newline adds
// 14 to the height but draws no string. Once the character limit is reached, no further line is
// counted.
const WrapCase kWrapCases[] = {
    {"BreaksAtTheBlank", "aaaa bbbb", 50, -1, 25, {"aaaa@0,7", "bbbb@0,21"}},
    {"LongWordSplitsWhereItFits", "abcdefgh", 50, -1, 25, {"abcde@0,7", "fgh@0,21"}},
    {"NarrowRectStillTakesOneCharacter", "abc", 5, -1, 39, {"a@0,7", "b@0,21", "c@0,35"}},
    {"BlanksAfterABreakAreSkipped", "aaaa    bb", 50, -1, 25, {"aaaa @0,7", "bb@0,21"}},
    {"BlanksAfterANewlineAreKept", "a\n  b", 50, -1, 25, {"a@0,7", "  b@0,21"}},
    {"TrailingNewlineAddsALine", "a\n", 50, -1, 25, {"a@0,7"}},
    {"TwoNewlinesThreeLines", "a\n\n", 50, -1, 39, {"a@0,7", "@0,21"}},
    {"CharacterLimitCutsInALine", "hello world", 500, 3, 11, {"hel@0,7"}},
    {"CharacterLimitStopsLaterLines", "hello world", 50, 3, 11, {"hel@0,7"}},
};

class WordWrapTest : public GraphicsTextTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WordWrapTest, WritesTheseLines)
{
    const WrapCase& c = GetParam();
    int widest = -1;
    EXPECT_EQ(mG.WriteWordWrapped(TRect<int>(0, 0, c.width, 100), c.text, -1, -1, &widest, c.maxChars, nullptr),
              c.height);
    std::vector<std::string> drawn;
    // Cuts the colour off at the first blank after the @, because the text before it may hold
    // blanks itself.
    for (const std::string& d : mFont.mDrawn)
        drawn.push_back(d.substr(0, d.find(' ', d.find('@'))));
    EXPECT_EQ(drawn, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Lines, WordWrapTest, ::testing::ValuesIn(kWrapCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(GraphicsTextTest, WrappedColourCarriesOverAndIsRestored)
{
    int widest = 0;
    int last = 0;
    // Red carries over to the second line, where ^oldclr^ returns to the colour at entry, not to
    // the red that line began with. Unlike WriteString, the call restores the context's colour at
    // its end.
    mG.WriteWordWrapped(TRect<int>(3, 10, 50, 100), "^FF0000^aaaa bb^oldclr^b", -1, -1, &widest, -1, &last);
    EXPECT_EQ(mFont.mDrawn, (std::vector<std::string>{std::string("@3,17 ") + kEntry, "aaaa@3,17 c8ff0000",
                                                      "bb@3,31 c8ff0000", "b@23,31 c8010203"}));
    EXPECT_EQ(mG.GetColor(), Color(1, 2, 3, 200));
    EXPECT_EQ(widest, 40);
    EXPECT_EQ(last, 30);
}

TEST_F(GraphicsTextTest, LastWidthIndentsTheFirstLine)
{
    // Read as the indent of the first line, then overwritten with the width of the last. The text
    // aaa runs from 20 to 50 and just fits; bb starts at the left edge, 10 lower, as the given
    // spacing replaces 14.
    int last = 20;
    mG.WriteWordWrapped(TRect<int>(0, 0, 50, 100), "aaa bb", 10, -1, nullptr, -1, &last);
    EXPECT_EQ(mFont.mDrawn, (std::vector<std::string>{std::string("aaa@20,7 ") + kEntry,
                                                      std::string("bb@0,17 ") + kEntry}));
    EXPECT_EQ(last, 20);
}

TEST_F(GraphicsTextTest, SpacingNearTheIntLimitStaysInRange)
{
    // Three lines at INT_MAX apart ran the line position past the int range.
    const int height = mG.WriteWordWrapped(TRect<int>(0, 0, 50, 100), "a\nb\nc", INT_MAX, -1, nullptr, -1, nullptr);
    EXPECT_EQ(height, INT_MAX);
    EXPECT_EQ(mFont.mDrawn.size(), 3u);
}

TEST_F(GraphicsTextTest, WrappedHeightDrawsNothingAndHonoursCodes)
{
    // Codes are honoured even with this flag off; otherwise the carets and digits would count
    // towards the width of 40. With a spacing of 20, two lines give 11 + 20 = 31.
    mG.mWriteColoredString = false;
    int widest = 0;
    EXPECT_EQ(mG.GetWordWrappedHeight(50, "^FF0000^aaaa", -1, &widest), 11);
    EXPECT_EQ(widest, 40);
    EXPECT_EQ(mG.GetWordWrappedHeight(50, "aaaa bbbb", 20, nullptr), 31);
    // Written only to the empty image of a context of its own.
    for (Image* dest : mFont.mDests)
        EXPECT_EQ(dest, &Graphics::mStaticImage);
}

TEST_F(GraphicsTextTest, DrawStringWithoutAFontDrawsNothing)
{
    Graphics g(&mDest);
    g.DrawString("abc", 0, 0);
    EXPECT_EQ(g.StringWidth("abc"), 0);
    EXPECT_EQ(g.WriteWordWrapped(TRect<int>(0, 0, 50, 50), "abc", -1, -1, nullptr, -1, nullptr), 0);
}

/// Records each blit of a box tile as "x,y wxh from sx,sy".
class TileRecorder : public Image {
public:
    TileRecorder()
    {
        mWidth = 300;
        mHeight = 300;
    }
    void Blt(Image*, int x, int y, const TRect<int>& src, const Color&, int) override
    {
        mTiles.push_back({x, y, src});
    }
    struct Tile {
        int        mX;
        int        mY;
        TRect<int> mSrc;
    };
    std::vector<Tile> mTiles;

    int Count(const TRect<int>& src) const
    {
        int n = 0;
        for (const Tile& t : mTiles)
            n += t.mSrc == src ? 1 : 0;
        return n;
    }
};

class ImageBoxTest : public ::testing::Test {
protected:
    ImageBoxTest()
    {
        mSource.mWidth = 30;
        mSource.mHeight = 30;
    }
    Image        mSource;
    TileRecorder mDest;
    Graphics     mG{&mDest};
};

TEST_F(ImageBoxTest, ExactFitTilesEdgesAndCentre)
{
    // The source splits into nine tiles of 10 × 10. Between the corners 80 × 30 remains: 8 tiles
    // along top and bottom, 3 on each side, 8 × 3 = 24 in the centre. Corners come first, then top
    // and bottom tiles in turn, so index 4 + 14 is the eighth top tile.
    mG.DrawImageBox(TRect<int>(0, 0, 100, 50), &mSource);
    ASSERT_GE(mDest.mTiles.size(), 4u);
    EXPECT_EQ(mDest.mTiles[0].mX, 0);
    EXPECT_EQ(mDest.mTiles[1].mX, 90);
    EXPECT_EQ(mDest.mTiles[2].mY, 40);
    EXPECT_EQ(mDest.mTiles[3].mX, 90);
    EXPECT_EQ(mDest.mTiles[3].mY, 40);
    EXPECT_EQ(mDest.Count(TRect<int>(10, 0, 10, 10)), 8);   // top
    EXPECT_EQ(mDest.Count(TRect<int>(10, 20, 10, 10)), 8);  // bottom
    EXPECT_EQ(mDest.Count(TRect<int>(0, 10, 10, 10)), 3);   // left
    EXPECT_EQ(mDest.Count(TRect<int>(20, 10, 10, 10)), 3);  // right
    EXPECT_EQ(mDest.Count(TRect<int>(10, 10, 10, 10)), 24); // centre
    EXPECT_EQ(mDest.mTiles.size(), 4u + 16u + 6u + 24u);
    EXPECT_EQ(mDest.mTiles[4 + 14].mX, 80);  // the last top tile
}

TEST_F(ImageBoxTest, LastTilesAreCutByTheEdgeClips)
{
    mG.Translate(5, 5);
    // Between the corners 75 × 25 remains: 7 whole tiles and one of 5 across, 2 whole and one of 5
    // down. Positions are recorded after translation, so the right corner is at 5 + 95 - 10 = 90.
    mG.DrawImageBox(TRect<int>(0, 0, 95, 45), &mSource);
    EXPECT_EQ(mDest.mTiles[1].mX, 90);
    EXPECT_EQ(mDest.mTiles[2].mY, 40);
    EXPECT_EQ(mDest.Count(TRect<int>(10, 0, 10, 10)), 7);
    EXPECT_EQ(mDest.Count(TRect<int>(10, 0, 5, 10)), 1);   // the top tile at x 80, cut at 85
    EXPECT_EQ(mDest.Count(TRect<int>(0, 10, 10, 5)), 1);   // the last left tile, cut at 35
    EXPECT_EQ(mDest.Count(TRect<int>(0, 10, 10, 10)), 2);
    EXPECT_EQ(mG.mClipRect, TRect<int>(0, 0, 300, 300));   // the context is unchanged
}

TEST_F(ImageBoxTest, TwoPixelSourceHasEmptyCornersAndAWideMiddle)
{
    // 2 / 3 is 0, so the corners have no width and the middle takes both columns: 6 / 2 = 3 tiles
    // along the top.
    mSource.mWidth = 2;
    mG.DrawImageBox(TRect<int>(0, 0, 6, 30), &mSource);
    for (const auto& tile : mDest.mTiles)
        EXPECT_EQ(tile.mSrc.mWidth, 2);
    EXPECT_EQ(mDest.Count(TRect<int>(0, 0, 2, 10)), 3);  // top
}

TEST_F(ImageBoxTest, NarrowDestinationGetsOnlyOverlappingCornersAndSides)
{
    // The right corner starts at 15 - 10 = 5 and overlaps the left one, which leaves no room for
    // top, bottom or centre tiles. The 10 rows between upper and lower corners take one tile per
    // side.
    mG.DrawImageBox(TRect<int>(0, 0, 15, 30), &mSource);
    EXPECT_EQ(mDest.Count(TRect<int>(10, 0, 10, 10)), 0);
    EXPECT_EQ(mDest.Count(TRect<int>(10, 10, 10, 10)), 0);
    EXPECT_EQ(mDest.mTiles[1].mX, 5);
    EXPECT_EQ(mDest.mTiles.size(), 4u + 2u);
}

TEST_F(ImageBoxTest, EmptySourceDrawsNothing)
{
    mG.DrawImageBox(TRect<int>(0, 0, 0, 30), TRect<int>(0, 0, 90, 90), &mSource);
    EXPECT_TRUE(mDest.mTiles.empty());
}

} // namespace
