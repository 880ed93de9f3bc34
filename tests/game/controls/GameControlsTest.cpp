/*
 * Checks the size, look and fading of the game's buttons and checkbox by the blits they make. The
 * fixture binds the global images and font to small recording ones; DrawLog draws one widget and
 * returns its blits with their position and alpha. State such as pressed, hovered or alpha is
 * written straight into the fields, so no mouse event is needed. The expected strings fix both the
 * order of drawing and the offsets.
 */
#include "game/controls/CButton2.h"
#include "game/controls/CButton3.h"
#include "game/controls/CCheckbox.h"
#include "game/controls/CFrameButton.h"
#include "game/controls/CFrameButtonDisable.h"
#include "game/res/Res.h"
#include "talvoappframework/widgets/ButtonListener.h"
#include "talvoappframework/graphics/Graphics.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/TestFont.h"
#include "tests/support/WidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using TalvoTest::RecordingImage;

/// Binds the handles the game controls read to small recording images and
/// a one-pixel-per-character font, and unbinds them afterwards.
class GameControlsTest : public TalvoTest::WidgetFixture {
protected:
    GameControlsTest()
    {
        Talvo::IMAGE_FRAME_BUTTON_LEFT = &mLeft;
        Talvo::IMAGE_FRAME_BUTTON_MIDDLE = &mMiddle;
        Talvo::IMAGE_FRAME_BUTTON_RIGHT = &mRight;
        Talvo::IMAGE_SMALLBUTTON_NORMAL = &mSmall;
        Talvo::IMAGE_SMALLBUTTON_DIM = &mDim;
        Talvo::IMAGE_BUTTON_NORMAL = &mSheet;
        Talvo::IMAGE_ZEFISH = &mFish;
        Talvo::IMAGE_CHECKBOX = &mBox;
        Talvo::IMAGE_CHECKBOX_CHECKED = &mTick;
        Talvo::FONT_DEFAULT = &mFont;
    }
    ~GameControlsTest() override
    {
        Talvo::IMAGE_FRAME_BUTTON_LEFT = nullptr;
        Talvo::IMAGE_FRAME_BUTTON_MIDDLE = nullptr;
        Talvo::IMAGE_FRAME_BUTTON_RIGHT = nullptr;
        Talvo::IMAGE_SMALLBUTTON_NORMAL = nullptr;
        Talvo::IMAGE_SMALLBUTTON_DIM = nullptr;
        Talvo::IMAGE_BUTTON_NORMAL = nullptr;
        Talvo::IMAGE_ZEFISH = nullptr;
        Talvo::IMAGE_CHECKBOX = nullptr;
        Talvo::IMAGE_CHECKBOX_CHECKED = nullptr;
        Talvo::FONT_DEFAULT = nullptr;
    }

    /// The blits of one draw, with their colour alphas appended. Drawn 50
    /// pixels in from the screen corner so that the screen's edge clips
    /// nothing; positions are logged relative to the widget.
    Strings DrawLog(Talvo::Widget& widget)
    {
        RecordingImage screen(800, 600);
        screen.mNames = {{&mLeft, "left"}, {&mMiddle, "middle"}, {&mRight, "right"}, {&mSmall, "small"},
                         {&mDim, "dim"},   {&mSheet, "sheet"},   {&mFish, "fish"},   {&mBox, "box"},
                         {&mTick, "tick"}};
        Talvo::Graphics g(&screen);
        g.Translate(kInset, kInset);
        widget.Draw(&g);
        Strings lines;
        size_t blt = 0;
        // The alphas are kept in a list of their own, in blit order, so the index moves on only
        // with Blt lines; others are copied as they are.
        for (const std::string& line : screen.mLog) {
            if (line.rfind("Blt ", 0) == 0 && blt < screen.mBltAlphas.size()) {
                const size_t space = line.rfind(' ');
                const size_t comma = line.find(',', space);
                // The position follows the last space: Blt left 49,51 becomes Blt left -1,1 once
                // the inset of 50 is taken off.
                const int x = std::stoi(line.substr(space + 1, comma - space - 1)) - kInset;
                const int y = std::stoi(line.substr(comma + 1)) - kInset;
                lines.push_back(line.substr(0, space + 1) + std::to_string(x) + "," + std::to_string(y) +
                                " a=" + std::to_string(screen.mBltAlphas[blt++]));
            }
            else
                lines.push_back(line);
        }
        return lines;
    }

    static constexpr int  kInset = 50;
    Talvo::ButtonListener mListener;
    RecordingImage        mLeft{12, 30};
    RecordingImage        mMiddle{10, 30};
    RecordingImage        mRight{14, 30};
    RecordingImage        mSmall{120, 80};
    RecordingImage        mDim{20, 10};
    RecordingImage        mSheet{300, 100};
    RecordingImage        mFish{40, 20};
    RecordingImage        mBox{20, 20};
    RecordingImage        mTick{20, 20};
    TalvoTest::TestFont   mFont{1, 10, 14};
};

// Zero tiles asks the button to work out the count from the label; the expected count includes the
// two ends.
struct TileCase {
    const char*  name;
    std::string  label;
    int          tiles;
    unsigned int expected;
};
// A middle tile is 10 pixels and a character one, so 15 characters need one tile with 5 over,
// which is dropped, and 16 leave 6 over, which earns a second. The two ends bring these to 3 and
// 4. A count of 1 is raised to 2.
const TileCase kTileCases[] = {
    {"CountOneGivesTheEndsOnly", "", 1, 2},
    {"EmptyLabelGivesTheEndsOnly", "", 0, 2},
    {"ExactHalfRemainderRoundsDown", std::string(15, 'a'), 0, 3},
    {"OnePixelPastHalfRoundsUp", std::string(16, 'a'), 0, 4},
    {"GivenCountIsKept", "", 5, 5},
};

class FrameButtonTiles : public GameControlsTest, public ::testing::WithParamInterface<TileCase> {};

TEST_P(FrameButtonTiles, CountAndWidthFollowTheLabel)
{
    const TileCase& c = GetParam();
    CFrameButton button(1, &mListener, Talvo::TPoint<double>(10.9, -3.7), c.label, c.tiles);
    EXPECT_EQ(button.m_nTiles, c.expected);
    // The expected count is unsigned and at least 2 in every case, so the subtraction cannot wrap;
    // 5 tiles give 3 * 10 + 26 = 56.
    EXPECT_EQ(button.mWidth, static_cast<int>(c.expected - 2) * 10 + 12 + 14);
    EXPECT_EQ(button.mHeight, 30);
    EXPECT_EQ(button.mX, 10);
    EXPECT_EQ(button.mY, -3);  // truncated toward zero
}

// GoogleTest builds the test names from these, so each must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(GameControls, FrameButtonTiles, ::testing::ValuesIn(kTileCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(GameControlsTest, FrameButtonHeldOffItKeepsPressedLook)
{
    CFrameButton button(1, &mListener, Talvo::TPoint<double>(0, 0), "", 2);
    button.mIsDown = true;
    // Only mIsDown is set, not mIsOver, and the picture still shifts one pixel left and down; the
    // right end lands at 12 - 1 = 11.
    const Strings expected = {"Blt left -1,1 a=255", "Blt right 11,1 a=255"};
    EXPECT_EQ(DrawLog(button), expected);
}

TEST_F(GameControlsTest, DisabledFrameButtonNeverLooksPressedOrHovered)
{
    CFrameButtonDisable button(1, &mListener, Talvo::TPoint<double>(0, 0), "", 2, true);
    button.mIsDown = true;
    button.mIsOver = true;
    const Strings log = DrawLog(button);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Blt left 0,0 a=255");
}

TEST_F(GameControlsTest, ZeroAlphaHidesOnlyLabelOfPlainButtonButAllOfDisableButton)
{
    CFrameButton plain(1, &mListener, Talvo::TPoint<double>(0, 0), "", 2);
    plain.m_nAlpha = 0;
    Strings log = DrawLog(plain);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "Blt left 0,0 a=255");

    CFrameButtonDisable fading(1, &mListener, Talvo::TPoint<double>(0, 0), "", 2, false);
    // Here the alpha also covers the frame, so each blit that is logged must carry 0.
    fading.m_nAlpha = 0;
    for (const std::string& line : DrawLog(fading))
        EXPECT_NE(line.find("a=0"), std::string::npos) << line;
}

TEST_F(GameControlsTest, SmallButtonIdleAddsTheDimImage)
{
    Talvo::CButton3 button(1, &mListener, Talvo::TPoint<double>(0, 0), "", 0);
    EXPECT_EQ(button.mWidth, 120);
    EXPECT_EQ(button.mHeight, 80);
    // The dim image, 20 by 10, would be centred at 50,35; it is drawn 5 pixels left of that and 22
    // below.
    const Strings idle = {"Blt small 0,0 a=255", "Blt dim 45,57 a=255"};
    EXPECT_EQ(DrawLog(button), idle);
    button.mIsDown = true;
    const Strings pressed = {"Blt small -1,1 a=255"};
    EXPECT_EQ(DrawLog(button), pressed);
}

TEST_F(GameControlsTest, ModeButtonOverlayFollowsItsMark)
{
    Talvo::TRect<int> source(0, 0, 100, 50);
    Talvo::CButton2 marked(1, &mListener, Talvo::TPoint<double>(0, 0), source);
    marked.m_nOverlayMark = 1;
    marked.m_fOverlay = 0;
    // Being added to the manager is what makes a button with mark 1 jump to full overlay.
    mManager->AddWidget(&marked);
    EXPECT_EQ(marked.m_fOverlay, 1.0f);  // shown at once
    mManager->RemoveWidget(&marked);

    Talvo::CButton2 fading(2, &mListener, Talvo::TPoint<double>(0, 0), source);
    fading.UpdateF(25);
    // 25 ticks take off half, so the overlay loses 0.02 a tick and is gone after 50; further ticks
    // leave it at 0.
    EXPECT_NEAR(fading.m_fOverlay, 0.5f, 1e-6);
    fading.UpdateF(25);
    EXPECT_EQ(fading.m_fOverlay, 0.0f);
    fading.UpdateF(5);
    EXPECT_EQ(fading.m_fOverlay, 0.0f);

    Talvo::CButton2 frozen(3, &mListener, Talvo::TPoint<double>(0, 0), source);
    frozen.m_nOverlayMark = 3;
    frozen.m_fOverlay = 0.4f;
    // Fading at 0.02 a tick would have brought it to 0.2; mark 3 holds it still.
    frozen.UpdateF(10);
    EXPECT_EQ(frozen.m_fOverlay, 0.4f);
}

TEST_F(GameControlsTest, ModeButtonHoverAddsHalfAdditiveCopyAndOverlay)
{
    Talvo::TRect<int> source(0, 0, 100, 50);
    Talvo::CButton2 button(1, &mListener, Talvo::TPoint<double>(0, 0), source);
    button.mIsOver = true;
    const Strings log = DrawLog(button);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "Blt sheet 0,0 a=255");
    EXPECT_EQ(log[1], "Blt sheet 0,0 a=128");
    // The 40-pixel image is centred over the 100-pixel source: (100 - 40) / 2 = 30. Its alpha is
    // left unchecked.
    EXPECT_EQ(log[2].rfind("Blt fish 30,0", 0), 0u) << log[2];
}

TEST_F(GameControlsTest, CheckboxDrawsTickOverTheBox)
{
    CCheckbox box(1, nullptr);
    const Strings unchecked = {"Blt box 0,0 a=255"};
    EXPECT_EQ(DrawLog(box), unchecked);
    box.SetChecked(true, false);
    // The tick is shifted 8 right and 2 up, so it reaches above the widget's own top edge.
    const Strings checked = {"Blt box 0,0 a=255", "Blt tick 8,-2 a=255"};
    EXPECT_EQ(DrawLog(box), checked);
}

} // namespace
