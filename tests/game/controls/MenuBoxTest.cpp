/*
 * Checks a framed dialog box that opens and closes by zooming or fading: its size, captions,
 * children and the dark backdrop behind it. A state number drives it: SetState starts an
 * animation, UpdateF moves scale, alpha and backdrop on, and the end of the animation sets state 5
 * for open or 6 for closed. While animating, Draw paints the box and its children into a picture
 * and scales or fades that instead. The frame tiles hold real pixels, so tests can read colours as
 * well as log lines.
 */
#include "game/controls/MenuBox.h"

#include "game/res/Res.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/TestFont.h"
#include "tests/support/WidgetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::Graphics;
using Talvo::TRect;
using TalvoTest::LoggingWidget;
using TalvoTest::RecordingImage;
using Strings = std::vector<std::string>;

/// A box that logs its captions; it may store a starting state directly,
/// as the game's boxes do in their constructors.
class TestBox : public MenuBox {
public:
    TestBox(unsigned int tilesX, unsigned int tilesY, bool title, const std::string& t1, const std::string& t2)
        : MenuBox(tilesX, tilesY, title, t1, t2)
    {
    }
    // Children are owned elsewhere, an inner box by mBoxes for instance, so they are detached
    // without being deleted.
    ~TestBox() override { RemoveAllWidgets(false, false); }

    // Logs the text, its rectangle, spacing and justification in place of drawing them, and adds
    // the word font only if the caption font was set on the graphics first.
    int WriteWordWrapped(Graphics* g, const TRect<int>& rect, const std::string& text, int lineSpacing,
                         int justification) override
    {
        mCaptions.push_back(text + "@" + std::to_string(rect.mY) + " w" + std::to_string(rect.mWidth) + " h" +
                            std::to_string(rect.mHeight) + " s" + std::to_string(lineSpacing) + " j" +
                            std::to_string(justification) + (g->GetFont() == Talvo::FONT_DEFAULT ? " font" : ""));
        return 0;
    }

    Strings mCaptions;
};

struct Tile {
    Talvo::Image** handle;
    const char*    name;
    int            width;
    int            height;
    uint32_t       color;
};

class MenuBoxTest : public TalvoTest::WidgetFixture {
protected:
    MenuBoxTest()
    {
        // The four corners all differ in size, so a layout that used the wrong tile would show up
        // in the expected positions.
        const Tile tiles[] = {
            {&Talvo::IMAGE_FRAME_1_1, "1_1", 30, 30, 0xFFFFFF00}, {&Talvo::IMAGE_FRAME_1_2, "1_2", 20, 26, 0xFF120000},
            {&Talvo::IMAGE_FRAME_1_3, "1_3", 32, 31, 0xFF130000}, {&Talvo::IMAGE_FRAME_2_1, "2_1", 27, 20, 0xFF210000},
            {&Talvo::IMAGE_FRAME_2_2, "2_2", 26, 21, 0xFF220000}, {&Talvo::IMAGE_FRAME_3_1, "3_1", 29, 33, 0xFF310000},
            {&Talvo::IMAGE_FRAME_3_2, "3_2", 20, 24, 0xFF320000}, {&Talvo::IMAGE_FRAME_3_3, "3_3", 31, 30, 0xFF330000},
            {&Talvo::IMAGE_FRAME_BCG, "BCG", 16, 16, 0xFF00BC00}, {&Talvo::IMAGE_FRAME_TITLE, "TITLE", 60, 40, 0xFF0000FF},
        };
        for (const Tile& tile : tiles) {
            // Each image is held through a pointer, so growing the vector does not move it and the
            // addresses kept in the handle and the name map stay good.
            mImages.push_back(std::make_unique<Talvo::MemoryImage>(&mApp));
            TalvoTest::SetPixels(*mImages.back(), TalvoTest::SolidPixels(tile.width, tile.height, tile.color),
                                 tile.width, tile.height);
            *tile.handle = mImages.back().get();
            mScreen.mNames[mImages.back().get()] = tile.name;
        }
        Talvo::FONT_DEFAULT = &mFont;
    }

    ~MenuBoxTest() override
    {
        // Boxes may be nested, so links to parents and children are undone for all of them before
        // the first box is freed.
        for (auto& box : mBoxes) {
            if (box->mParent != nullptr)
                box->mParent->RemoveWidget(box.get());
            box->RemoveAllWidgets(false, false);
        }
        mBoxes.clear();
        for (Talvo::Image** handle : {&Talvo::IMAGE_FRAME_1_1, &Talvo::IMAGE_FRAME_1_2, &Talvo::IMAGE_FRAME_1_3,
                                      &Talvo::IMAGE_FRAME_2_1, &Talvo::IMAGE_FRAME_2_2, &Talvo::IMAGE_FRAME_3_1,
                                      &Talvo::IMAGE_FRAME_3_2, &Talvo::IMAGE_FRAME_3_3, &Talvo::IMAGE_FRAME_BCG,
                                      &Talvo::IMAGE_FRAME_TITLE})
            *handle = nullptr;
        Talvo::FONT_DEFAULT = nullptr;
    }

    TestBox* Box(unsigned int tilesX = 4, unsigned int tilesY = 3, bool title = true, const std::string& t1 = "",
                 const std::string& t2 = "")
    {
        mBoxes.push_back(std::make_unique<TestBox>(tilesX, tilesY, title, t1, t2));
        mScreen.mNames[mBoxes.back()->m_pImage] = "picture";
        return mBoxes.back().get();
    }

    /// Draws the box as the tree would: translated to its position.
    Strings DrawBox(MenuBox* box)
    {
        // Only the log is cleared here; recorded alphas pile up from draw to draw.
        mScreen.mLog.clear();
        Graphics g(&mScreen);
        g.Translate(box->mX, box->mY);
        box->Draw(&g);
        return mScreen.mLog;
    }

    /// Blits may round a channel down by one or two.
    static bool Near(uint32_t actual, uint32_t expected)
    {
        // All four channels are compared, alpha among them, and a difference of 2 either way
        // passes.
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>((actual >> shift) & 0xFF);
            const int e = static_cast<int>((expected >> shift) & 0xFF);
            if (a < e - 2 || a > e + 2)
                return false;
        }
        return true;
    }

    // Reads the picture row by row in the box's own coordinates, which must lie inside it; the
    // value holds alpha, red, green and blue from the top byte down.
    uint32_t PicturePixel(MenuBox* box, int x, int y)
    {
        return box->m_pImage->GetBits()[y * box->m_pImage->GetWidth() + x];
    }

    std::vector<std::unique_ptr<Talvo::MemoryImage>> mImages;
    TalvoTest::TestFont                              mFont;
    RecordingImage                                   mScreen{800, 600};
    std::vector<std::unique_ptr<TestBox>>            mBoxes;
};

TEST_F(MenuBoxTest, SizeComesFromTheFrameTilesAndTheBoxIsCentred)
{
    TestBox* box = Box(4, 3, true);
    // Four tiles across are two corners and two 20-pixel edges: 102. Down, two corners, one
    // 20-pixel edge and the 40-pixel title make 123, so the centred box starts at 349, 239.
    EXPECT_EQ(box->mWidth, 30 + 32 + 2 * 20);
    EXPECT_EQ(box->mHeight, 30 + 33 + 1 * 20 + 40);
    EXPECT_EQ(box->mX, 400 - 102 / 2);
    EXPECT_EQ(box->mY, 300 - 123 / 2);
    EXPECT_TRUE(box->mWantsFocus);
    EXPECT_EQ(box->m_pImage->GetWidth(), box->mWidth);
    EXPECT_EQ(box->m_pImage->GetHeight(), box->mHeight);
    EXPECT_EQ(box->GetState(), 5u);
    // These starting values stand although the box counts as open; a state stored directly
    // animates from them.
    EXPECT_FLOAT_EQ(box->m_fScale, 0.001f);
    EXPECT_FLOAT_EQ(box->m_fBackdrop, 1.0f);

    TestBox* small = Box(0, 1, false);
    // Fewer than two tiles cannot hold the corners, so 0 and 1 are both raised to 2.
    EXPECT_EQ(small->m_nTilesX, 2u);
    EXPECT_EQ(small->m_nTilesY, 2u);
    EXPECT_EQ(small->m_nTitleHeight, 0);
    EXPECT_EQ(small->mWidth, 62);
    EXPECT_EQ(small->mHeight, 63);
}

TEST_F(MenuBoxTest, PositionedBoxTruncatesItsPointAndTakesNoFocus)
{
    MenuBox box(Talvo::TPoint<double>(10.9, -3.7), 3, 3, false, "", "");
    EXPECT_EQ(box.mX, 10);
    EXPECT_EQ(box.mY, -3);
    EXPECT_FALSE(box.mWantsFocus);
}

TEST_F(MenuBoxTest, CentringInAParentIgnoresNull)
{
    TestBox* box = Box(3, 3, false);
    LoggingWidget* parent = Make("parent", 50, 50, 301, 200);
    box->SetCenterParent(parent);
    // The result is relative to the parent: its own position of 50 is not added, and 301 / 2 drops
    // the half pixel.
    EXPECT_EQ(box->mX, 150 - box->mWidth / 2);
    EXPECT_EQ(box->mY, 100 - box->mHeight / 2);
    box->Move(7, 8);
    box->SetCenterParent(nullptr);
    EXPECT_EQ(box->mX, 7);
    EXPECT_EQ(box->mY, 8);
    EXPECT_EQ(box->mWidth, box->m_pImage->GetWidth());  // moving never resizes
}

TEST_F(MenuBoxTest, FrameTilesGoWhereTheLayoutPutsThem)
{
    TestBox* box = Box(3, 3, true, "Caption", "");
    box->Move(0, 0);
    Strings log = DrawBox(box);
    // The background tiles start at the inset clip (20, 40 + 20).
    const auto firstTile = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.find("BCG") != std::string::npos; });
    ASSERT_NE(firstTile, log.end());
    EXPECT_EQ(*firstTile, "Blt BCG 20,60");
    log.erase(std::remove_if(log.begin(), log.end(), [](const std::string& l) { return l.find("BCG") != std::string::npos; }),
              log.end());
    // Each side stacks its own tiles below the title: on the left 40 + 30 + 20 = 90, on the right
    // 40 + 31 + 21 = 92. The 60-pixel title image is centred in a width of 82, at 11, and is drawn
    // last, over the frame.
    EXPECT_EQ(log, (Strings{"Blt 1_1 0,40", "Blt 3_1 1,90", "Blt 1_2 30,43", "Blt 3_2 30,95", "Blt 1_3 50,40",
                            "Blt 3_3 50,92", "Blt 2_1 4,70", "Blt 2_2 53,71", "Blt TITLE 11,0"}));
}

TEST_F(MenuBoxTest, TwoTilesEachWayDrawOnlyCornersAndBackground)
{
    TestBox* box = Box(1, 0, false);
    box->Move(0, 0);
    Strings log = DrawBox(box);
    log.erase(std::remove_if(log.begin(), log.end(), [](const std::string& l) { return l.find("BCG") != std::string::npos; }),
              log.end());
    EXPECT_EQ(log, (Strings{"Blt 1_1 0,0", "Blt 3_1 1,30", "Blt 1_3 30,0", "Blt 3_3 30,31"}));
    EXPECT_TRUE(box->mCaptions.empty());
}

struct CaptionCase {
    const char* name;
    const char* title1;
    const char* title2;
    Strings     captions;
};

class MenuBoxCaptionTest : public MenuBoxTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(MenuBoxCaptionTest, CaptionsAreCentredInTheTitleBand)
{
    const CaptionCase& c = GetParam();
    TestBox* box = Box(4, 3, true, c.title1, c.title2);
    const Strings log = DrawBox(box);
    EXPECT_EQ(box->mCaptions, c.captions);
    // The title image is 60 wide in a box of 102, so it starts 21 in. The log holds screen
    // positions, while the caption rectangles are relative to the box.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Blt TITLE " + std::to_string(box->mX + 21) + "," +
                                                      std::to_string(box->mY)),
              1);
}

// A caption alone sits at 32, halfway between the two lines at 18 and 47 (rounded down), whichever
// of the titles it comes from.
const CaptionCase kCaptionCases[] = {
    {"BothLines", "One", "Two", {"One@18 w102 h15 s-1 j0 font", "Two@47 w102 h15 s-1 j0 font"}},
    {"FirstOnly", "One", "", {"One@32 w102 h15 s-1 j0 font"}},
    {"SecondOnly", "", "Two", {"Two@32 w102 h15 s-1 j0 font"}},
    {"NoneOnlyTheTitleImage", "", "", {}},
};
INSTANTIATE_TEST_SUITE_P(MenuBox, MenuBoxCaptionTest, ::testing::ValuesIn(kCaptionCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MenuBoxTest, ZoomInOpensAfterFortyTicksAndShowsTheChildren)
{
    TestBox* box = Box();
    LoggingWidget* child = Make("child", 10, 50, 20, 20, box);
    mManager->AddWidget(box);
    box->SetState(1);
    EXPECT_FLOAT_EQ(box->m_fScale, 0.0001f);
    mManager->UpdateFrameF(20.0f);
    // 20 of 40 ticks add 20 / 40 to the starting 0.0001.
    EXPECT_NEAR(box->m_fScale, 0.5001f, 1e-6);
    EXPECT_FLOAT_EQ(box->m_fBackdrop, 0.5f);
    EXPECT_EQ(box->GetState(), 1u);
    DrawBox(box);
    EXPECT_FALSE(child->mVisible);  // the picture stands in for it
    mManager->UpdateFrameF(20.0f);
    EXPECT_EQ(box->GetState(), 5u);
    EXPECT_FLOAT_EQ(box->m_fScale, 1.0f);
    EXPECT_FLOAT_EQ(box->m_fBackdrop, 0.0f);
    EXPECT_TRUE(child->mVisible);
    EXPECT_FALSE(box->m_bImageReady);
}

TEST_F(MenuBoxTest, ZoomOutClosesOneUpdateAfterTheScaleBottomsOut)
{
    TestBox* box = Box();
    box->SetState(2);
    for (int i = 0; i < 40; ++i)
        box->UpdateF(1.0f);
    // Forty ticks bring the scale to its floor, but the state changes only in the update that
    // already finds it there.
    EXPECT_EQ(box->GetState(), 2u);
    EXPECT_FLOAT_EQ(box->m_fScale, 0.0001f);
    box->UpdateF(1.0f);
    EXPECT_EQ(box->GetState(), 6u);
    EXPECT_FLOAT_EQ(box->m_fBackdrop, 1.0f);

    box->SetState(2);
    box->UpdateF(40.0f);
    // Even a single step covering all 40 ticks needs a second update.
    EXPECT_EQ(box->GetState(), 2u);
    box->UpdateF(40.0f);
    EXPECT_EQ(box->GetState(), 6u);
}

TEST_F(MenuBoxTest, FadesEndInTheUpdateThatReachesTheirEnd)
{
    TestBox* box = Box();
    box->SetState(4);
    EXPECT_FLOAT_EQ(box->m_fAlpha, 255.0f);
    box->UpdateF(20.0f);
    // Alpha falls by 255 / 40 = 6.375 a tick.
    EXPECT_FLOAT_EQ(box->m_fAlpha, 127.5f);
    EXPECT_FLOAT_EQ(box->m_fBackdrop, 0.5f);
    box->UpdateF(20.0f);
    // Unlike zooming out, no further update is needed.
    EXPECT_EQ(box->GetState(), 6u);
    EXPECT_FLOAT_EQ(box->m_fAlpha, 0.0f);

    box->SetState(3);
    box->UpdateF(40.0f);
    EXPECT_EQ(box->GetState(), 5u);
    EXPECT_FLOAT_EQ(box->m_fBackdrop, 0.0f);
}

TEST_F(MenuBoxTest, StatesStoredByAConstructorStartFromItsValues)
{
    TestBox* zoom = Box();
    zoom->m_nState = 1;
    zoom->UpdateF(4.0f);
    // Writing m_nState skips the reset in SetState, so the scale grows from the constructor's
    // 0.001, not from 0.0001: 0.001 + 4 / 40 = 0.101.
    EXPECT_NEAR(zoom->m_fScale, 0.101f, 1e-6);
    EXPECT_FLOAT_EQ(zoom->m_fBackdrop, 0.9f);

    TestBox* fade = Box();
    fade->m_nState = 3;
    fade->UpdateF(20.0f);
    // Alpha rose from 0, the constructor's value, by 20 * 6.375.
    EXPECT_FLOAT_EQ(fade->m_fAlpha, 127.5f);
}

TEST_F(MenuBoxTest, OnlyAnimationsMarkTheBoxDirty)
{
    TestBox* box = Box();
    mManager->AddWidget(box);
    // Drawing clears any dirty mark set so far, so the check below sees only what UpdateF did.
    mManager->DrawScreen();
    box->UpdateF(1.0f);
    EXPECT_FALSE(box->mDirty);
    box->SetState(3);
    mManager->DrawScreen();
    box->UpdateF(1.0f);
    EXPECT_TRUE(box->mDirty);
}

TEST_F(MenuBoxTest, ClosedStateHidesChildrenAndOpenStateOpensAtOnce)
{
    TestBox* box = Box();
    LoggingWidget* child = Make("child", 10, 50, 20, 20, box);
    box->SetState(6);
    EXPECT_FALSE(child->mVisible);
    EXPECT_TRUE(DrawBox(box).empty());  // transparent backdrop, no box
    // Hidden by hand, so that state 5 has to make it visible again.
    box->SetVisible(false);
    box->SetState(5);
    EXPECT_TRUE(box->mVisible);
    EXPECT_TRUE(child->mVisible);
    EXPECT_FLOAT_EQ(box->m_fBackdrop, 1.0f);
}

TEST_F(MenuBoxTest, BackdropDarkensTheWholeLogicalScreenUpTo190)
{
    TestBox* box = Box();
    mManager->Resize(TRect<int>(-100, 0, 1000, 600), TRect<int>(0, 0, 1000, 600));
    Strings log = DrawBox(box);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("FillRect", 0) == 0; }),
              0);  // opened without animation: no visible backdrop

    box->SetState(1);
    box->UpdateF(20.0f);
    // From x 100 on, as far as the 800 pixels of the image drawn on go.
    log = DrawBox(box);
    // The backdrop value counts down: 1 is clear and 0 is darkest. At 0.5 the alpha is 0.5 * 190 =
    // 95.
    EXPECT_EQ(log.at(0), "FillRect 100,0,700,600 a=95");
    box->UpdateF(20.0f);
    log = DrawBox(box);
    EXPECT_EQ(log.at(0), "FillRect 100,0,700,600 a=190");

    box->m_fBackdrop = -1.0f;  // out of range: clamped
    EXPECT_EQ(DrawBox(box).at(0), "FillRect 100,0,700,600 a=190");
    box->m_bDrawBackdrop = false;
    log = DrawBox(box);
    EXPECT_EQ(log.at(0).rfind("Blt", 0), 0u);
}

TEST_F(MenuBoxTest, AnimationDrawsOnePictureOfTheBoxAndItsChildren)
{
    TestBox* box = Box();
    LoggingWidget* child = Make("child", 10, 50, 20, 20, box);
    child->mFill = Color(255, 0, 0);
    mManager->AddWidget(box);
    box->SetState(1);
    DrawBox(box);  // at the scale's floor the picture is under a pixel: nothing to stretch
    box->SetState(1);
    box->UpdateF(20.0f);
    const Strings log = DrawBox(box);
    EXPECT_TRUE(box->m_bImageReady);
    EXPECT_FALSE(box->m_bDrawingToImage);
    EXPECT_EQ(box->GetState(), 1u);
    EXPECT_EQ(PicturePixel(box, 15, 55), 0xFFFF0000u);  // the child
    EXPECT_PRED2(Near, PicturePixel(box, 0, 40), 0xFFFFFF00u);   // the top-left corner
    // The title image starts at x 21 and the frame at y 40, so nothing is painted here.
    EXPECT_EQ(PicturePixel(box, 0, 0) >> 24, 0u);       // cleared beside the title
    // Scaled by 0.5001 about the box's centre.
    EXPECT_EQ(log.back(), "StretchBlt picture " + std::to_string(box->mX + 25) + "," + std::to_string(box->mY + 30) +
                              ",51,61");

    box->SetState(4);
    box->UpdateF(20.0f);
    mScreen.mBltAlphas.clear();
    const Strings fade = DrawBox(box);
    EXPECT_EQ(fade.back(), "Blt picture " + std::to_string(box->mX) + "," + std::to_string(box->mY));
    // 127.5 is cut to 127. A fade draws the picture unscaled, at the box's own position.
    EXPECT_EQ(mScreen.mBltAlphas.back(), 127);
}

TEST_F(MenuBoxTest, ABoxOpenOverAZoomingBoxDarkensOnlyInsideItsPicture)
{
    TestBox* outer = Box(4, 3);
    TestBox* inner = Box(2, 2, false);
    outer->AddWidget(inner);
    mManager->AddWidget(outer);
    inner->SetState(1);
    inner->UpdateF(20.0f);  // half open: its backdrop shows
    outer->SetState(1);
    outer->UpdateF(20.0f);
    DrawBox(outer);  // the inner box's backdrop lands in the outer picture
    ASSERT_TRUE(outer->m_bImageReady);
    // Beside the title band, clear until the inner backdrop fell on it.
    EXPECT_NEAR(static_cast<int>(PicturePixel(outer, 0, 0) >> 24), 95, 3);
}

TEST_F(MenuBoxTest, BoxDrawnByTheTreeOpensOverADarkenedScreen)
{
    TestBox* box = Box();
    LoggingWidget* child = Make("child", 10, 50, 20, 20, box);
    child->mFill = Color(255, 0, 0);
    mManager->AddWidget(box);
    box->SetState(1);
    mManager->UpdateFrameF(40.0f);
    ASSERT_EQ(box->GetState(), 5u);
    EXPECT_TRUE(mManager->DrawScreen());
    EXPECT_PRED2(Near, mApp.ScreenPixel(box->mX, box->mY + 40), 0xFFFFFF00u);
    EXPECT_EQ(mApp.ScreenPixel(box->mX + 15, box->mY + 55), 0xFFFF0000u);
    // Outside the box only the backdrop covers the screen, at its full 190.
    EXPECT_PRED2(Near, mApp.ScreenPixel(5, 5) >> 24, 190u);
}

} // namespace
