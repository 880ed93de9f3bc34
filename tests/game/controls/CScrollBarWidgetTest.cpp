/*
 * Checks the value, range and mouse handling of a scroll bar. Its value runs from 0 to the maximum
 * less the page size, and both the thumb's place and a drag's distance are scaled between that
 * range and the track left beside the thumb. Value changes go to a listener that keeps them in
 * order, so the test that counts them clears its list after the setup calls.
 */
#include "game/controls/CScrollBarWidget.h"

#include "game/res/Res.h"
#include "talvoappframework/widgets/ScrollListener.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/WidgetFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RecordingScrollListener : public Talvo::ScrollListener {
public:
    void ScrollPosition(int /*id*/, double position) override { mPositions.push_back(position); }
    std::vector<double> mPositions;
};

/// A horizontal bar 200 long with a 20-pixel thumb (the thumb image's
/// height is its extent along a horizontal track).
class CScrollBarWidgetTest : public TalvoTest::WidgetFixture {
protected:
    CScrollBarWidgetTest()
    {
        // mBar has been constructed by now, so its constructor ran before these handles were
        // bound.
        Talvo::IMAGE_SLIDER_THUMB = &mThumb;
        Talvo::IMAGE_SLIDER_TRACK = &mTrack;
        mBar.SetHorizontal(true);
        mBar.ResizeScrollbar(0, 0, 200, 20);
    }
    ~CScrollBarWidgetTest() override
    {
        Talvo::IMAGE_SLIDER_THUMB = nullptr;
        Talvo::IMAGE_SLIDER_TRACK = nullptr;
    }

    RecordingScrollListener   mListener;
    TalvoTest::RecordingImage mThumb{10, 20};
    TalvoTest::RecordingImage mTrack{200, 10};
    Talvo::CScrollBarWidget   mBar{4, &mListener};
};

TEST_F(CScrollBarWidgetTest, ClampedValueIsReportedTwice)
{
    mBar.SetMaxValue(10);
    mBar.SetPageSize(4);
    mListener.mPositions.clear();
    mBar.SetValue(9);
    EXPECT_EQ(mBar.m_fValue, 6.0);
    const std::vector<double> expected = {6.0, 6.0};
    EXPECT_EQ(mListener.mPositions, expected);
    mBar.m_fValue = 4.9;
    // The end is at 10 - 4 = 6, and a value within one of it, here 5, already counts as the
    // bottom.
    EXPECT_FALSE(mBar.AtBottom());
    mBar.m_fValue = 5;
    EXPECT_TRUE(mBar.AtBottom());
}

TEST_F(CScrollBarWidgetTest, NothingToScrollDisablesAndHides)
{
    EXPECT_TRUE(mBar.mDisabled);
    mBar.SetInvisIfNoScroll(true);
    mBar.SetMaxValue(3);
    mBar.SetPageSize(12.5);
    // A page larger than the maximum would put the end at 3 - 12.5, below zero; the value stays at
    // 0.
    EXPECT_EQ(mBar.m_fValue, 0.0);
    EXPECT_TRUE(mBar.mDisabled);
    EXPECT_FALSE(mBar.mVisible);
    mBar.SetMaxValue(20);
    EXPECT_FALSE(mBar.mDisabled);
    EXPECT_TRUE(mBar.mVisible);
}

TEST_F(CScrollBarWidgetTest, MaximumEqualToPageDoesNotDivideByZero)
{
    mBar.SetMaxValue(5);
    mBar.SetPageSize(5);
    EXPECT_TRUE(mBar.mDisabled);
    EXPECT_EQ(mBar.GetThumbPosition(), 0);
}

TEST_F(CScrollBarWidgetTest, ThumbPositionAndDragFollowTheRange)
{
    mBar.SetMaxValue(30);
    mBar.SetPageSize(10);
    mBar.SetValue(10);
    // The thumb travels 200 - 20 = 180 pixels over a range of 30 - 10 = 20, so value 10 puts it at
    // 90.
    EXPECT_EQ(mBar.GetThumbPosition(), 90);
    mBar.MouseDown(95, 5, 0, 1);
    ASSERT_TRUE(mBar.m_bDragging);
    mBar.MouseDrag(113, 5);
    // The mouse moved 113 - 95 = 18 pixels, a tenth of the travel, which adds 2 to the value.
    EXPECT_DOUBLE_EQ(mBar.m_fValue, 12.0);
    mBar.MouseUp(113, 5, 0, 1);
    EXPECT_FALSE(mBar.m_bDragging);
}

TEST_F(CScrollBarWidgetTest, HeldPressPagesThenRepeatsUntilThumbReachesMouse)
{
    mBar.SetMaxValue(100);
    mBar.SetPageSize(1);
    mBar.MouseDown(150, 5, 0, 1);  // after the thumb
    EXPECT_EQ(mBar.m_fValue, 1.0);
    std::vector<int> pagedAt;
    for (int update = 1; update <= 40; ++update) {
        const double before = mBar.m_fValue;
        mBar.Update();
        if (mBar.m_fValue != before)
            pagedAt.push_back(update);
    }
    // The press itself pages once; holding repeats after 25 updates and then every 5.
    const std::vector<int> expected = {25, 30, 35, 40};
    EXPECT_EQ(pagedAt, expected);

    // Far enough along, the thumb covers the mouse and the repeat stops.
    mBar.m_fValue = 76;  // thumb at 76 * 180 / 99 + 0.5 = 138..158
    mBar.Update();
    // The pressed part is given up although no MouseUp came.
    EXPECT_EQ(mBar.m_nPressedPart, 0);
}

TEST_F(CScrollBarWidgetTest, PressOnDisabledBarOnlyRecordsTheMouse)
{
    mBar.MouseDown(150, 5, 0, 1);
    EXPECT_EQ(mBar.m_nPressedPart, 0);
    EXPECT_FALSE(mBar.m_bDragging);
    EXPECT_EQ(mBar.m_nLastMouseX, 150);
    EXPECT_TRUE(mListener.mPositions.empty());
}

} // namespace
