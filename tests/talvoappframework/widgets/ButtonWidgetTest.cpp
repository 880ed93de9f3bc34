/*
 * Sends simulated mouse events through the fixture's manager to a button with id 7 and checks the
 * lines its listener recorded. The button covers 50 by 20 pixels from (100, 100), so (110, 105)
 * lies on it and (300, 300) lies off it. Drawing tests skip the mouse: they set the image and
 * state fields by hand, draw into a recording screen and check the operations it logged. The
 * listener's log grows until it is taken, so a test takes it early to drop the events of its
 * setup.
 */
#include "talvoappframework/widgets/ButtonWidget.h"

#include "talvoappframework/widgets/ButtonListener.h"
#include "talvoappframework/widgets/DialogButton.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/widgets/HyperlinkWidget.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/TestFont.h"
#include "tests/support/WidgetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class RecordingButtonListener : public Talvo::ButtonListener {
public:
    void ButtonPress(int id) override { mLog.push_back("press " + std::to_string(id)); }
    // Logs first and then calls the base version, which passes the press on to the one-argument
    // form. One press therefore leaves two lines in this order, for example "press 7 x1" and then
    // "press 7".
    void ButtonPress(int id, int clickCount) override
    {
        mLog.push_back("press " + std::to_string(id) + " x" + std::to_string(clickCount));
        ButtonListener::ButtonPress(id, clickCount);
    }
    void ButtonDepress(int id) override { mLog.push_back("depress " + std::to_string(id)); }
    void ButtonDownTick(int id) override { mLog.push_back("tick " + std::to_string(id)); }
    void ButtonMouseEnter(int id) override { mLog.push_back("enter " + std::to_string(id)); }
    void ButtonMouseLeave(int id) override { mLog.push_back("leave " + std::to_string(id)); }

    // Swapping with an empty vector hands over the lines and clears the log in one step, so the
    // next call returns just what happened in between.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        lines.swap(mLog);
        return lines;
    }

    std::vector<std::string> mLog;
};

class ButtonWidgetTest : public TalvoTest::WidgetFixture {
protected:
    ButtonWidgetTest()
    {
        mButton.Resize(100, 100, 50, 20);
        mManager->AddWidget(&mButton);
    }
    // The button is a member of this class and dies before the base fixture does, so it has to
    // leave the manager here; otherwise the manager would keep a pointer to a destroyed widget.
    ~ButtonWidgetTest() override { mManager->RemoveWidget(&mButton); }

    /// What drawing the button logs into a recording screen.
    std::vector<std::string> DrawLog(Talvo::ButtonWidget& button)
    {
        TalvoTest::RecordingImage screen(800, 600);
        // Image names are looked up by address in the screen's own table. Tests register them in
        // mSheet.mNames before calling this, and the copy makes them appear in the log.
        screen.mNames = mSheet.mNames;
        Talvo::Graphics g(&screen);
        button.Draw(&g);
        return screen.mLog;
    }

    RecordingButtonListener    mListener;
    // Declared after mListener, so the listener exists before the button receives its address and
    // outlives it at teardown.
    Talvo::ButtonWidget        mButton{7, &mListener};
    TalvoTest::RecordingImage  mSheet{200, 100};
    TalvoTest::RecordingImage  mOver{50, 20};
};

TEST_F(ButtonWidgetTest, PressAndReleaseOverButtonReportPressThenDepress)
{
    mManager->MouseMove(110, 105);
    mManager->MouseDown(110, 105, 1);
    mManager->MouseUp(110, 105, 1);
    const std::vector<std::string> expected = {"enter 7", "press 7 x1", "press 7", "depress 7"};
    EXPECT_EQ(mListener.Take(), expected);
}

TEST_F(ButtonWidgetTest, RightAndMiddleButtonsAndDoubleClickAllPress)
{
    mManager->MouseMove(110, 105);
    // Drops the "enter 7" line, leaving the log empty before the presses.
    mListener.Take();
    // The third argument carries both button and click count: -1, 3 and 1 each arrive as a count
    // of 1, and 2 arrives as a count of 2.
    mManager->MouseDown(110, 105, -1);
    mManager->MouseUp(110, 105, -1);
    mManager->MouseDown(110, 105, 3);
    mManager->MouseUp(110, 105, 3);
    mManager->MouseDown(110, 105, 1);
    mManager->MouseUp(110, 105, 1);
    mManager->MouseDown(110, 105, 2);
    mManager->MouseUp(110, 105, 2);
    std::vector<std::string> presses;
    // Every press also logs a plain "press 7" line. Filtering on " x" keeps the two-argument form,
    // which is the one that shows the click count.
    for (const std::string& line : mListener.Take())
        if (line.find(" x") != std::string::npos)
            presses.push_back(line);
    const std::vector<std::string> expected = {"press 7 x1", "press 7 x1", "press 7 x1", "press 7 x2"};
    EXPECT_EQ(presses, expected);
}

TEST_F(ButtonWidgetTest, DragOffGivesNoDepressButDragBackDoes)
{
    mManager->MouseMove(110, 105);
    mManager->MouseDown(110, 105, 1);
    // The pointer leaves while the button is still held, so the release at (300, 300) happens off
    // the widget and must not count as a click.
    mManager->MouseMove(300, 300);
    mManager->MouseUp(300, 300, 1);
    std::vector<std::string> log = mListener.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "depress 7"), 0);

    mManager->MouseMove(110, 105);
    mManager->MouseDown(110, 105, 1);
    // Same drag, but the pointer returns before the release. Leaving must not cancel the press for
    // good, so exactly one depress is expected.
    mManager->MouseMove(300, 300);
    mManager->MouseMove(110, 105);
    mManager->MouseUp(110, 105, 1);
    log = mListener.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "depress 7"), 1);
}

TEST_F(ButtonWidgetTest, ReleaseWithoutWindowFocusGivesNoDepress)
{
    mManager->MouseMove(110, 105);
    mManager->MouseDown(110, 105, 1);
    // The pointer stays over the button and the press was normal, so this flag alone accounts for
    // the missing depress.
    mManager->mWindowHasFocus = false;
    mManager->MouseUp(110, 105, 1);
    const std::vector<std::string> log = mListener.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "depress 7"), 0);
}

TEST_F(ButtonWidgetTest, HoldingOverButtonTicksEveryUpdate)
{
    mManager->MouseMove(110, 105);
    mManager->MouseDown(110, 105, 1);
    mListener.Take();
    // Update is called on the button directly, so the number of ticks depends on these two calls
    // and not on any timer in the manager.
    mButton.Update();
    mButton.Update();
    const std::vector<std::string> expected = {"tick 7", "tick 7"};
    EXPECT_EQ(mListener.Take(), expected);
}

TEST_F(ButtonWidgetTest, HoverFadesInByStepsAndStopsAtFull)
{
    // A quarter is exact in binary, as are its multiples, so the doubles can be compared with
    // plain equality. The fifth update would reach 1.25 without the upper bound.
    mButton.mHoverFadeInStep = 0.25;
    mManager->MouseMove(110, 105);
    std::vector<double> alphas;
    for (int i = 0; i < 5; ++i) {
        mButton.Update();
        alphas.push_back(mButton.mHoverAlpha);
    }
    const std::vector<double> expected = {0.25, 0.5, 0.75, 1.0, 1.0};
    EXPECT_EQ(alphas, expected);

    mManager->MouseMove(300, 300);  // fade-out step 0: hidden at once
    EXPECT_EQ(mButton.mHoverAlpha, 0.0);
}

TEST_F(ButtonWidgetTest, FadeOutAfterInstantHoverStartsFromFull)
{
    mButton.mHoverFadeOutStep = 0.5;
    mManager->MouseMove(110, 105);
    mManager->MouseMove(300, 300);
    // No update ran between entering and leaving. Full alpha here shows that an instant hover
    // still gives the fade something to start from; the first update then takes off 0.5.
    EXPECT_EQ(mButton.mHoverAlpha, 1.0);
    mButton.Update();
    EXPECT_EQ(mButton.mHoverAlpha, 0.5);
}

TEST_F(ButtonWidgetTest, RectanglesWithoutNormalImageDrawTheBevel)
{
    // A rectangle without an image to cut it from must not count as artwork, so the button falls
    // back to its bevel. The logged fill starts at 0,0 and not at 100,100 because Draw is called
    // directly and works in the button's own coordinates.
    mButton.mNormalRect = Talvo::TRect<int>(0, 0, 50, 20);
    const std::vector<std::string> log = DrawLog(mButton);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "FillRect 0,0,50,20 a=255");
}

TEST_F(ButtonWidgetTest, PressedWithOnlyHoverStateDrawsItShiftedByOne)
{
    mSheet.mNames[&mOver] = "over";
    mButton.mNormalImage = &mSheet;
    mButton.mOverImage = &mOver;
    mButton.mIsDown = true;
    mButton.mIsOver = true;
    // The missing down image is replaced by the hover image, moved one pixel right and down to
    // look pressed. The single line also shows that the normal image is not drawn beneath it.
    const std::vector<std::string> expected = {"Blt over 1,1"};
    EXPECT_EQ(DrawLog(mButton), expected);
}

TEST_F(ButtonWidgetTest, InvertDownShowsPressedLookWhenIdle)
{
    mSheet.mNames[&mSheet] = "sheet";
    mButton.mNormalImage = &mSheet;
    mButton.mInvertDown = true;
    // The one-pixel shift marks the pressed look. With the flag set it appears at rest and
    // vanishes while the button is held.
    const std::vector<std::string> idle = {"Blt sheet 1,1"};
    EXPECT_EQ(DrawLog(mButton), idle);
    mButton.mIsDown = true;
    mButton.mIsOver = true;
    const std::vector<std::string> pressed = {"Blt sheet 0,0"};
    EXPECT_EQ(DrawLog(mButton), pressed);
}

TEST_F(ButtonWidgetTest, DisabledWithoutDisabledImageDrawsNormal)
{
    mSheet.mNames[&mSheet] = "sheet";
    mButton.mNormalImage = &mSheet;
    mButton.mIsDown = true;
    mButton.mIsOver = true;
    // Both press flags were set before this call, yet the image is expected at 0,0: a disabled
    // button does not take the pressed shift.
    mButton.SetDisabled(true);
    const std::vector<std::string> expected = {"Blt sheet 0,0"};
    EXPECT_EQ(DrawLog(mButton), expected);
}

TEST_F(ButtonWidgetTest, LinkUnderlineRowsFollowThickness)
{
    Talvo::HyperlinkWidget link(3, &mListener);
    link.Resize(0, 0, 40, 20);
    TalvoTest::TestFont font(8, 10, 14);
    link.SetFont(&font);
    link.mLabel = "ab";
    link.mUnderlineThickness = 2;
    // x = (40 - 16) / 2 = 12, y = (20 + 10) / 2 - 1 = 14; rows at 17 and 18.
    const std::vector<std::string> expected = {"FillRect 12,17,16,1 a=255", "FillRect 12,18,16,1 a=255"};
    EXPECT_EQ(DrawLog(link), expected);
    link.mUnderlineThickness = 0;
    // An empty log also shows that the label itself leaves no line with this font, so the two
    // fills above are purely the underline.
    EXPECT_TRUE(DrawLog(link).empty());
}

TEST_F(ButtonWidgetTest, DialogButtonShiftsWholeBoxOnlyWithoutStateRects)
{
    Talvo::DialogButton button(&mOver, 4, &mListener);
    button.Resize(0, 0, 30, 30);
    button.mIsDown = true;
    button.mIsOver = true;
    mSheet.mNames[&mOver] = "box";
    // The whole box serves every state: its top-left corner moves with the press.
    std::vector<std::string> log = DrawLog(button);
    ASSERT_FALSE(log.empty());
    // Calling rfind with position 0 tests for a prefix, so whatever the log line holds after the
    // coordinates is ignored.
    EXPECT_EQ(log.front().rfind("Blt box 1,1", 0), 0u) << log.front();

    // With rectangles for the states, the press is shown by choosing another part of the image.
    // Both are equal here, so an added shift would be the sole difference and must not occur.
    button.mNormalRect = Talvo::TRect<int>(0, 0, 30, 20);
    button.mDownRect = Talvo::TRect<int>(0, 0, 30, 20);
    log = DrawLog(button);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().rfind("Blt box 0,0", 0), 0u) << log.front();
}

} // namespace
