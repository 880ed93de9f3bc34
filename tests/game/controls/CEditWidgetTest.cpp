/*
 * Checks how an edit box turns tile counts into its own rectangle, draws its frame and caret, and
 * handles typed keys. The fixture binds images and a font of fixed size to the global resource
 * handles, so positions and widths can be worked out by hand. The box reports to a listener that
 * writes into the fixture's log, beside the entries of logging widgets, which lets a test check
 * the order between the two. Drawing goes to a recording image whose log lines are then searched.
 */
#include "game/controls/CEditWidget.h"

#include "game/res/Res.h"
#include "talvoappframework/widgets/EditListener.h"
#include "talvoappframework/graphics/Graphics.h"
#include "tests/support/LoggingWidget.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/TestFont.h"
#include "tests/support/WidgetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Shares the caller's log instead of keeping its own; key code 27 is the one it refuses.
class RecordingEditListener : public Talvo::EditListener {
public:
    explicit RecordingEditListener(Strings* log) : mLog(log) {}
    void EditWidgetText(int, const std::string& text) override { mLog->push_back("text " + text); }
    bool AllowKey(int, Talvo::KeyCode key) override { return static_cast<int>(key) != 27; }
    Strings* mLog;
};

/// Frame tiles of 20 × 20 (edges 16 wide) and the test font as FONT_DEFAULT.
class CEditWidgetTest : public TalvoTest::WidgetFixture {
protected:
    CEditWidgetTest()
    {
        Talvo::IMAGE_SMALL_FRAME_1_1 = &mCorner;
        Talvo::IMAGE_SMALL_FRAME_1_3 = &mCorner;
        Talvo::IMAGE_SMALL_FRAME_3_1 = &mCorner;
        Talvo::IMAGE_SMALL_FRAME_3_3 = &mCorner;
        Talvo::IMAGE_SMALL_FRAME_1_2 = &mEdge;
        Talvo::IMAGE_SMALL_FRAME_2_1 = &mEdge;
        Talvo::FONT_DEFAULT = &mFont;
    }
    ~CEditWidgetTest() override
    {
        // The handles are globals that outlive the fixture, while the images die with it, so none
        // may stay bound.
        for (Talvo::Image** handle : {&Talvo::IMAGE_SMALL_FRAME_1_1, &Talvo::IMAGE_SMALL_FRAME_1_3,
                                      &Talvo::IMAGE_SMALL_FRAME_3_1, &Talvo::IMAGE_SMALL_FRAME_3_3,
                                      &Talvo::IMAGE_SMALL_FRAME_1_2, &Talvo::IMAGE_SMALL_FRAME_2_1})
            *handle = nullptr;
        Talvo::FONT_DEFAULT = nullptr;
    }

    TalvoTest::RecordingImage mCorner{20, 20};
    TalvoTest::RecordingImage mEdge{16, 16};
    TalvoTest::TestFont       mFont{8, 10, 14};
    RecordingEditListener     mListener{&mLog};
};

TEST_F(CEditWidgetTest, ResizeCountsFrameTiles)
{
    Talvo::CEditWidget box(1, &mListener);
    box.Resize(0, 107, 16, 3);
    EXPECT_EQ(box.mX, 10);
    EXPECT_EQ(box.mY, 117);
    // The box lies 10 pixels inside its frame on every side: 16 tiles give 20 + 14 * 16 + 20 = 264
    // across the frame, less 20 leaves 244. Three rows give 56 - 20 = 36.
    EXPECT_EQ(box.mWidth, 20 + 20 + 14 * 16 - 20);
    EXPECT_EQ(box.mHeight, 20 + 20 + 16 - 20);
}

TEST_F(CEditWidgetTest, TwoByTwoFrameDrawsOnlyCorners)
{
    Talvo::CEditWidget box(1, &mListener);
    box.Resize(0, 0, 2, 2);
    TalvoTest::RecordingImage screen(800, 600);
    screen.mNames[&mCorner] = "corner";
    screen.mNames[&mEdge] = "edge";
    Talvo::Graphics g(&screen);
    // The frame starts 10 pixels left of and above the box, so at the screen's origin its corners
    // would be cut.
    g.Translate(100, 100);
    box.Draw(&g);
    EXPECT_EQ(std::count(screen.mLog.begin(), screen.mLog.end(), "Blt edge"), 0);
    int corners = 0;
    for (const std::string& line : screen.mLog)
        corners += line.rfind("Blt corner", 0) == 0 ? 1 : 0;
    EXPECT_EQ(corners, 4);
}

TEST_F(CEditWidgetTest, ParentDialogSeesEveryKeyAfterTheField)
{
    TalvoTest::LoggingWidget* dialog = Make("dialog", 0, 0, 400, 300);
    Talvo::CEditWidget box(1, &mListener);
    box.Resize(0, 0, 6, 3);
    dialog->AddWidget(&box);
    TakeLog();
    box.SetText("ann", true);
    box.KeyDown(static_cast<Talvo::KeyCode>(13));
    box.KeyDown(static_cast<Talvo::KeyCode>(27));  // refused by AllowKey, still passed on
    // The box lives on the stack, so the dialog must let go of it before the test returns.
    dialog->RemoveWidget(&box);
    Strings keys;
    for (const std::string& line : TakeLog())
        if (line.find("text") != std::string::npos || line.find("KeyDown") != std::string::npos)
            keys.push_back(line);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], "text ann");
    EXPECT_NE(keys[1].find("13"), std::string::npos) << keys[1];
    EXPECT_NE(keys[2].find("27"), std::string::npos) << keys[2];
}

TEST_F(CEditWidgetTest, CaretBarStartsAtTheCaretOffset)
{
    Talvo::CEditWidget box(1, &mListener);
    box.Resize(0, 0, 10, 3);
    box.SetText("ab", true);
    // SetText left the whole text selected; without an anchor there is no selection bar to add a
    // second fill.
    box.mAnchorPos = -1;  // caret at 2, 16 pixels in
    box.mHasFocus = true;
    box.mCaretShown = true;
    TalvoTest::RecordingImage screen(800, 600);
    Talvo::Graphics g(&screen);
    box.Draw(&g);
    Strings fills;
    for (const std::string& line : screen.mLog)
        if (line.rfind("FillRect", 0) == 0)
            fills.push_back(line);
    ASSERT_EQ(fills.size(), 1u);
    // Each character is 8 pixels wide, so the caret after two stands at 16, plus an inset of 4.
    EXPECT_EQ(fills[0].rfind("FillRect 20,", 0), 0u) << fills[0];
    EXPECT_NE(fills[0].find(",2,"), std::string::npos) << fills[0];
}

TEST_F(CEditWidgetTest, AFullBoxTakesNoMoreCharacters)
{
    Talvo::CEditWidget box(1, &mListener);
    box.Resize(0, 0, 16, 3);
    box.mMaxChars = 5;
    for (char c : std::string("Annabel"))
        box.KeyChar(c);
    EXPECT_EQ(box.mText, "Annab") << "the first characters stay";
    EXPECT_EQ(box.mCaretPos, 5);

    // Typed in the middle of a full box, a character is refused rather
    // than pushing the last one out.
    box.mCaretPos = 2;
    box.KeyChar('x');
    EXPECT_EQ(box.mText, "Annab");
    EXPECT_EQ(box.mCaretPos, 2);

    // Room made, the box takes characters again; a selection is replaced.
    box.KeyDown(static_cast<Talvo::KeyCode>(8));
    // Backspace at caret 2 took the second letter, leaving Anab with the caret at 1, where the x
    // goes in.
    box.KeyChar('x');
    EXPECT_EQ(box.mText, "Axnab");
    box.SetText("Annab", true);
    // The five selected characters go first, so the limit of 5 does not refuse this one.
    box.KeyChar('Z');
    EXPECT_EQ(box.mText, "Z");
}

} // namespace
