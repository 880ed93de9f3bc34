/*
 * Checks when a checkbox and a slider report to their listener and what they draw. Checkbox
 * presses travel through the manager, while the slider tests call its mouse handlers directly with
 * coordinates relative to the slider. Both widgets share one recording listener that keeps
 * checkbox lines and slider values in separate lists. The slider is 100 wide with a 20 wide thumb,
 * so the thumb travels 80 pixels and value 0.5 puts it at x 40.
 */
#include "talvoappframework/widgets/Checkbox.h"

#include "talvoappframework/widgets/CheckboxListener.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/widgets/Slider.h"
#include "talvoappframework/widgets/SliderListener.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/WidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingListener : public Talvo::CheckboxListener, public Talvo::SliderListener {
public:
    void CheckboxChecked(int id, bool checked) override
    {
        mLog.push_back("checked " + std::to_string(id) + (checked ? " on" : " off"));
    }
    void SliderVal(int id, double value) override
    {
        (void)id;
        mValues.push_back(value);
    }

    std::vector<std::string> mLog;
    std::vector<double>      mValues;
};

using CheckboxTest = TalvoTest::WidgetFixture;

TEST_F(CheckboxTest, SetCheckedTellsOnlyWhenAskedEvenWithoutChange)
{
    RecordingListener listener;
    Talvo::Checkbox box(nullptr, nullptr, 5, &listener);
    box.SetChecked(true, false);
    EXPECT_TRUE(box.IsChecked());
    EXPECT_TRUE(listener.mLog.empty());
    // The box is already checked, so this call changes nothing. The listener still hears of it,
    // because telling depends on the second argument and not on a change of state.
    box.SetChecked(true, true);
    const std::vector<std::string> expected = {"checked 5 on"};
    EXPECT_EQ(listener.mLog, expected);
}

TEST_F(CheckboxTest, EveryPressTogglesRightAndDoubleIncluded)
{
    RecordingListener listener;
    Talvo::Checkbox box(nullptr, nullptr, 5, &listener);
    box.Resize(10, 10, 20, 20);
    mManager->AddWidget(&box);
    mManager->MouseMove(15, 15);
    mManager->MouseDown(15, 15, -1);
    mManager->MouseUp(15, 15, -1);
    mManager->MouseDown(15, 15, 1);
    mManager->MouseUp(15, 15, 1);
    mManager->MouseDown(15, 15, 2);
    mManager->MouseUp(15, 15, 2);
    // The box is a local and dies before the fixture's manager, so it must be removed before the
    // test ends.
    mManager->RemoveWidget(&box);
    // Starting unchecked, three presses give on, off, on. The releases add no lines, so the toggle
    // happens on the press.
    const std::vector<std::string> expected = {"checked 5 on", "checked 5 off", "checked 5 on"};
    EXPECT_EQ(listener.mLog, expected);
}

TEST_F(CheckboxTest, DrawsImagesRectanglesSquareOrNothing)
{
    TalvoTest::RecordingImage sheet(40, 20);
    TalvoTest::RecordingImage checkedImage(20, 20);
    // Each call draws into a fresh screen, so one box's log never mixes with another's.
    auto draw = [&](Talvo::Checkbox& box) {
        TalvoTest::RecordingImage screen(100, 100);
        screen.mNames[&sheet] = "sheet";
        screen.mNames[&checkedImage] = "checked";
        Talvo::Graphics g(&screen);
        box.Draw(&g);
        return screen.mLog;
    };

    Talvo::Checkbox images(&sheet, &checkedImage, 1, nullptr);
    images.SetChecked(true, false);
    EXPECT_EQ(draw(images), std::vector<std::string>{"Blt checked 0,0"});

    // One image of the two is not enough to show both states. The box then draws nothing and does
    // not fall back to the plain square.
    Talvo::Checkbox onlyOne(&sheet, nullptr, 1, nullptr);
    EXPECT_TRUE(draw(onlyOne).empty());

    Talvo::Checkbox square(nullptr, nullptr, 1, nullptr);
    square.Resize(0, 0, 10, 10);
    // The square is two fills: the full 10 by 10 area, then one inset by a pixel on each side,
    // which leaves a one-pixel border.
    const std::vector<std::string> expected = {"FillRect 0,0,10,10 a=255", "FillRect 1,1,8,8 a=255"};
    EXPECT_EQ(draw(square), expected);
}

class SliderTest : public TalvoTest::WidgetFixture {
protected:
    SliderTest()
    {
        mSlider.Resize(0, 0, 100, 10);
        mManager->AddWidget(&mSlider);
    }
    ~SliderTest() override { mManager->RemoveWidget(&mSlider); }

    RecordingListener         mListener;
    TalvoTest::RecordingImage mTrack{30, 10};
    TalvoTest::RecordingImage mThumb{20, 10};
    // Comes last because it takes the addresses of the listener and both images, which must exist
    // before it and outlive it.
    Talvo::Slider             mSlider{&mTrack, &mThumb, 2, &mListener};
};

TEST_F(SliderTest, SetValueClampsWithoutTelling)
{
    mSlider.SetValue(-0.5);
    EXPECT_EQ(mSlider.mValue, 0.0);
    mSlider.SetValue(1.5);
    EXPECT_EQ(mSlider.mValue, 1.0);
    EXPECT_TRUE(mListener.mValues.empty());
}

TEST_F(SliderTest, PressOnThumbGrabsAndBesideItJumpsReportedOnRelease)
{
    mSlider.SetValue(0.5);  // thumb at x 40
    mSlider.MouseDown(40, 5, 1);
    EXPECT_TRUE(mSlider.mDragging);
    // The grab offset is the press position minus the thumb's left edge, here 40 - 40 = 0.
    EXPECT_EQ(mSlider.mGrabX, 0);
    mSlider.MouseUp(40, 5);
    EXPECT_FALSE(mSlider.mDragging);

    // The release after the grab may have reported a value, so the list is cleared before the jump
    // is checked.
    mListener.mValues.clear();
    // One pixel left of the thumb, so the value jumps without starting a drag. The jump divides by
    // the full width, 39 / 100 = 0.39, and not by the 80 pixels of travel.
    mSlider.MouseDown(39, 5, 1);
    EXPECT_FALSE(mSlider.mDragging);
    EXPECT_DOUBLE_EQ(mSlider.mValue, 0.39);
    EXPECT_TRUE(mListener.mValues.empty());
    mSlider.MouseUp(39, 5);
    ASSERT_EQ(mListener.mValues.size(), 1u);
    EXPECT_DOUBLE_EQ(mListener.mValues[0], 0.39);
}

TEST_F(SliderTest, DragPastEndReportsOnceThenAgainOnRelease)
{
    mSlider.MouseDown(5, 5, 1);  // thumb at 0, grab 5
    // The thumb would move to 200 - 5 = 195, far past its travel of 80, so the value clamps to 1.0
    // and is reported. The next drag leaves it at 1.0 and stays silent; the release reports once
    // more.
    mSlider.MouseDrag(200, 5);
    mSlider.MouseDrag(300, 5);
    mSlider.MouseUp(300, 5);
    const std::vector<double> expected = {1.0, 1.0};
    EXPECT_EQ(mListener.mValues, expected);
}

TEST_F(SliderTest, TrackNoLongerThanThumbDoesNotDivideByZero)
{
    // Track and thumb are both 20 wide, so the travel is zero and a drag has no position to turn
    // into a value. It must stay at 0 and report nothing.
    mSlider.Resize(0, 0, 20, 10);
    mSlider.MouseDown(5, 5, 1);
    ASSERT_TRUE(mSlider.mDragging);
    mSlider.MouseDrag(50, 5);
    EXPECT_EQ(mSlider.mValue, 0.0);
    EXPECT_TRUE(mListener.mValues.empty());
}

TEST_F(SliderTest, VerticalTrackDrawsAtLeftEdge)
{
    Talvo::Slider vertical(&mTrack, nullptr, 3, &mListener);
    vertical.mHorizontal = false;
    vertical.Resize(0, 0, 80, 30);
    // The track is 10 wide in a slider 80 wide. Centring would put it at x 35, so an x of 0 in the
    // log proves the left edge.
    TalvoTest::RecordingImage trackV(10, 30);
    vertical.mTrackImage = &trackV;
    TalvoTest::RecordingImage screen(100, 100);
    screen.mNames[&trackV] = "track";
    Talvo::Graphics g(&screen);
    vertical.Draw(&g);
    // Without this check an empty log would pass the loop below untested.
    ASSERT_FALSE(screen.mLog.empty());
    for (const std::string& line : screen.mLog)
        EXPECT_EQ(line.rfind("Blt track 0,", 0), 0u) << line;
}

} // namespace
