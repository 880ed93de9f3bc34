/*
 * Checks a list box that can be linked to further lists as the columns of one table: inserting,
 * sorting, scrolling, highlighting and drawing. Tests set the link pointers by hand and compare
 * the lines of each column afterwards. A recording listener keeps highlight and click reports in
 * order. The fixed font and tile sizes make page sizes, mouse rows and drawn positions computable,
 * and several tests write fields directly to choose such a number.
 */
#include "game/controls/CListWidget.h"

#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/widgets/ListListener.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/TestFont.h"
#include "tests/support/WidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class RecordingListListener : public Talvo::ListListener {
public:
    void ListClicked(int id, int line, int clickCount) override
    {
        mLog.push_back("clicked " + std::to_string(id) + " " + std::to_string(line) + " x" +
                       std::to_string(clickCount));
    }
    void ListHiliteChanged(int id, int oldLine, int newLine) override
    {
        mLog.push_back("hilite " + std::to_string(id) + " " + std::to_string(oldLine) + "->" +
                       std::to_string(newLine));
    }
    Strings mLog;
};

/// Lines of a test font 10 pixels high, on frame tiles of 20 pixels.
class CListWidgetTest : public TalvoTest::WidgetFixture {
protected:
    CListWidgetTest()
    {
        for (Talvo::Image** handle : {&Talvo::IMAGE_SMALL_FRAME_1_1, &Talvo::IMAGE_SMALL_FRAME_1_2,
                                      &Talvo::IMAGE_SMALL_FRAME_1_3, &Talvo::IMAGE_SMALL_FRAME_2_1,
                                      &Talvo::IMAGE_SMALL_FRAME_3_1, &Talvo::IMAGE_SMALL_FRAME_3_3})
            *handle = &mTile;
    }
    ~CListWidgetTest() override
    {
        for (Talvo::Image** handle : {&Talvo::IMAGE_SMALL_FRAME_1_1, &Talvo::IMAGE_SMALL_FRAME_1_2,
                                      &Talvo::IMAGE_SMALL_FRAME_1_3, &Talvo::IMAGE_SMALL_FRAME_2_1,
                                      &Talvo::IMAGE_SMALL_FRAME_3_1, &Talvo::IMAGE_SMALL_FRAME_3_3})
            *handle = nullptr;
    }

    static Strings Lines(Talvo::CListWidget& list)
    {
        return Strings(list.m_Lines.begin(), list.m_Lines.end());
    }

    TalvoTest::RecordingImage mTile{20, 20};
    TalvoTest::TestFont       mFont{8, 8, 10};
    RecordingListListener     mListener;
    // Declared last because it takes the addresses of the font and listener above: it is built
    // after them and destroyed before them.
    Talvo::CListWidget        mList{3, &mFont, &mApp, &mListener};
};

TEST_F(CListWidgetTest, SortedInsertGoesBeforeFirstGreaterLineInEveryColumn)
{
    Talvo::CListWidget second(4, &mFont, &mApp, nullptr);
    mList.m_pNextColumn = &second;
    second.m_pPrevColumn = &mList;
    mList.AddLine("b", true);
    mList.AddLine("d", true);
    // From b, d the first line greater than c is d, at 1. Later, with a, b, c, d, e, a second c
    // again stops at d, now at 3.
    EXPECT_EQ(mList.AddLine("c", true), 1);
    EXPECT_EQ(mList.AddLine("a", true), 0);
    EXPECT_EQ(mList.AddLine("e", true), 4);
    EXPECT_EQ(mList.AddLine("c", true), 3);  // after the equal line
    EXPECT_EQ(Lines(mList), (Strings{"a", "b", "c", "c", "d", "e"}));
    EXPECT_EQ(Lines(second), Strings(6, "-"));
    EXPECT_EQ(second.m_LineColors.size(), 6u);
}

TEST_F(CListWidgetTest, SortKeyWidthPadsNumbersToSortByValue)
{
    mList.AddLine("10", false);
    mList.AddLine("9", false);
    mList.Sort(true);
    EXPECT_EQ(Lines(mList), (Strings{"10", "9"}));
    mList.m_nSortKeyWidth = 2;
    // As plain text 10 comes before 9, since 1 is below 9. Padded to two characters, the 9 starts
    // with a character below 1 and so comes first.
    mList.Sort(true);
    EXPECT_EQ(Lines(mList), (Strings{"9", "10"}));
}

TEST_F(CListWidgetTest, DescendingSortKeepsEqualKeysInOrderAcrossColumns)
{
    Talvo::CListWidget second(4, &mFont, &mApp, nullptr);
    mList.m_pNextColumn = &second;
    second.m_pPrevColumn = &mList;
    second.m_bSortNextFirst = false;
    for (const char* line : {"x", "y", "x"})
        mList.AddLine(line, false);
    // The rows exist because each AddLine above also filled the linked column; setting a line past
    // the end would do nothing.
    second.SetLine(0, "1");
    second.SetLine(1, "2");
    second.SetLine(2, "1");
    mList.m_pNextColumn = nullptr;  // sort by the first column alone
    mList.Sort(false);
    EXPECT_EQ(Lines(mList), (Strings{"y", "x", "x"}));
    EXPECT_EQ(Lines(second), (Strings{"1", "2", "1"}));  // unlinked: untouched
}

TEST_F(CListWidgetTest, OutOfRangeIndicesAreIgnored)
{
    mList.AddLine("a", false);
    EXPECT_EQ(mList.GetStringAt(5), "");
    EXPECT_EQ(mList.GetStringAt(-2), "");
    mList.SetLine(3, "z");
    mList.RemoveLine(7);
    mList.RemoveLine(-1);
    EXPECT_EQ(Lines(mList), (Strings{"a"}));
}

TEST_F(CListWidgetTest, SmallHeightGivesPageOfOneAndZeroLineHeightIsSafe)
{
    mList.Resize(0, 0, 3, 2);  // 40 - 20 = 20 high, line 10: 20 > 18
    // Two rows of 20 less 20 of frame leave 20; 8 more are lost to margins, and 12 / 10 gives a
    // page of 1.2 lines.
    EXPECT_DOUBLE_EQ(mList.m_fPageSize, 12.0 / 10.0);
    mList.m_nLineHeight = 15;
    mList.Resize(0, 0, 3, 2);  // 20 is not above 15 + 8
    EXPECT_EQ(mList.m_fPageSize, 1.0);
    // 20 is above 0 + 8, so the size check alone would let a division by zero through; a zero line
    // height needs its own case.
    mList.m_nLineHeight = 0;
    mList.Resize(0, 0, 3, 2);
    EXPECT_EQ(mList.m_fPageSize, 1.0);
    mList.AddLine("a", false);
    mList.MouseMove(5, 5);
    EXPECT_EQ(mList.m_nHilite, -1);
}

TEST_F(CListWidgetTest, DrawsFromScrollPositionToOnePastThePage)
{
    for (int i = 0; i < 20; ++i)
        mList.AddLine("l" + std::to_string(i), false);
    mList.Resize(0, 0, 10, 10);
    // The size above would give (180 - 8) / 10 = 17.2 lines; 10 keeps the sums simple.
    mList.m_fPageSize = 10;
    mList.ScrollPosition(0, 5.7);
    EXPECT_EQ(mList.m_fScrollPos, 5.0);
    mList.m_bDrawFrame = false;
    mList.m_nSelect = 16;  // the last line drawn gets the selection bar
    mList.m_nHilite = -1;
    TalvoTest::RecordingImage screen(800, 600);
    Talvo::Graphics g(&screen);
    g.Translate(50, 50);
    mList.Draw(&g);
    // Line 16 is the 12th drawn: y = 11 * 10 + 1, before the clip at the bottom.
    Strings fills;
    for (const std::string& line : screen.mLog)
        if (line.rfind("FillRect", 0) == 0)
            fills.push_back(line);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rfind("FillRect 50,161,", 0), 0u) << fills[0];
}

TEST_F(CListWidgetTest, HiliteFollowsMouseAndClickReportsIt)
{
    for (const char* line : {"a", "b", "c", "d"})
        mList.AddLine(line, false);
    // Rows start 4 pixels down, so y 34 gives (34 - 4) / 10 = 3; y 104 further on gives 10, past
    // the four lines.
    mList.MouseMove(5, 4 + 3 * 10);
    mList.MouseMove(5, 4 + 3 * 10 + 5);  // same line: nothing
    mList.MouseDown(5, 35, 0, 2);
    mList.MouseMove(5, 4 + 10 * 10);  // below the last line
    mList.MouseDown(5, 104, 0, 1);    // nothing hilited: no report
    // The first number is the list's id, which happens to equal the hilited line here.
    const Strings expected = {"hilite 3 -1->3", "clicked 3 3 x2", "hilite 3 3->-1"};
    EXPECT_EQ(mListener.mLog, expected);
}

TEST_F(CListWidgetTest, RemoveAllResetsHiliteAndSelectionSilently)
{
    mList.AddLine("a", false);
    mList.MouseMove(5, 5);
    mList.SetSelect(0);
    // Drops the hilite report from the mouse move, so that anything logged afterwards must come
    // from RemoveAll.
    mListener.mLog.clear();
    mList.RemoveAll();
    EXPECT_EQ(mList.m_nHilite, -1);
    EXPECT_EQ(mList.m_nSelect, -1);
    EXPECT_EQ(mList.GetLineCount(), 0);
    EXPECT_TRUE(mListener.mLog.empty());
}

} // namespace
