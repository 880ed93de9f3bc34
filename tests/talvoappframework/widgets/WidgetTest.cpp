/*
 * Checks the base widget's mouse decoding, dirty marking, colour table, tab focus, digit counting
 * and text and number drawing. The fixture tests build logging widgets with Make, drive them
 * directly or through mManager, then read back either the call log or state such as mOverWidget,
 * mFocusWidget and mDirty. TakeLog also empties the log, so a test calls it before the action
 * whose calls it wants to see. The digit and drawing tests need no manager: they use a bare Widget
 * and compare returned values or the pixels of a memory image.
 */
#include "talvoappframework/widgets/Widget.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "tests/support/DrawTestApp.h"
#include "tests/support/TestFont.h"
#include "tests/support/WidgetFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::TRect;
using TalvoTest::LoggingWidget;
using Strings = std::vector<std::string>;

using WidgetTest = TalvoTest::WidgetFixture;

struct ClickCase {
    int clickCount;
    const char* decoded;  // button, clicks
};

TEST_F(WidgetTest, ClickCountsDecodeIntoButtonAndClicks)
{
    // The sign and size carry the button: 1 and 2 are clicks of button 0, negative values are
    // clicks of button 1 with the sign dropped, and 3 is a single click of button 2.
    const ClickCase cases[] = {{1, "0,1"}, {2, "0,2"}, {-1, "1,1"}, {-2, "1,2"}, {3, "2,1"}};
    LoggingWidget* w = Make("w", 0, 0, 10, 10);
    for (const ClickCase& c : cases) {
        TakeLog();
        // The qualified call runs the base version even if LoggingWidget overrides MouseDown; the
        // virtual MouseDownButton it reaches is what gets logged.
        w->Widget::MouseDown(4, 5, c.clickCount);
        EXPECT_EQ(TakeLog(), Strings{std::string("w MouseDownButton 4,5,") + c.decoded}) << c.clickCount;
    }
}

TEST_F(WidgetTest, MouseUpCallsThePlainFormFirst)
{
    LoggingWidget* w = Make("w", 0, 0, 10, 10);
    TakeLog();
    w->Widget::MouseUp(1, 2, -2);
    EXPECT_EQ(TakeLog(), (Strings{"w MouseUpAt 1,2", "w MouseUpButton 1,2,1,2"}));
}

TEST_F(WidgetTest, ResizeToTheSameRectangleMarksNothing)
{
    LoggingWidget* w = Make("w", 10, 20, 30, 40);
    LoggingWidget* back = Make("back", 0, 0, 800, 600);
    // The big widget must lie behind w, so that moving w away exposes part of it.
    mManager->BringToBack(back);
    // Drawing clears the dirty flags left from setup; without it the EXPECT_FALSE checks would
    // prove nothing.
    mManager->DrawScreen();
    w->Resize(10, 20, 30, 40);
    w->Move(10, 20);
    w->SetVisible(true);
    EXPECT_FALSE(w->mDirty);
    EXPECT_FALSE(back->mDirty);
    w->Move(11, 20);  // uncovers the old area behind it
    EXPECT_TRUE(w->mDirty);
    EXPECT_TRUE(back->mDirty);
    EXPECT_EQ(w->GetRect().mX, 11);
}

TEST_F(WidgetTest, MovingUnderTheMouseMakesItTheOverWidget)
{
    LoggingWidget* w = Make("w", 0, 0, 10, 10);
    mManager->MouseMove(105, 105);
    EXPECT_EQ(mManager->mOverWidget, nullptr);
    // No second MouseMove follows, so the move itself must look again at what lies under the last
    // mouse position: (105, 105) is now inside 100..109 on both axes.
    w->Move(100, 100);
    EXPECT_EQ(mManager->mOverWidget, w);
}

TEST_F(WidgetTest, ColourTableGrowsWithBlackAndReadsDefaultsPastItsEnd)
{
    LoggingWidget* w = Make("w", 0, 0, 10, 10);
    w->SetColor(5, Color(1, 2, 3, 4));
    ASSERT_EQ(w->mColors.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w->mColors[i].ToInt(), Color(0, 0, 0, 255).ToInt());
    EXPECT_EQ(w->GetColor(5).ToInt(), Color(1, 2, 3, 4).ToInt());
    // Any index outside the table, just past its end or negative, reads as opaque black unless the
    // caller passes its own default.
    EXPECT_EQ(w->GetColor(6).ToInt(), Color(0, 0, 0, 255).ToInt());
    EXPECT_EQ(w->GetColor(9, Color::White).ToInt(), Color::White.ToInt());
    EXPECT_EQ(w->GetColor(-1).ToInt(), Color(0, 0, 0, 255).ToInt());

    // SetColors replaces the table rather than merging into it, so six entries become two and then
    // one. Rows of three values get alpha 255; rows of four keep their own.
    const int rgb[][3] = {{10, 20, 30}, {40, 50, 60}};
    w->SetColors(rgb, 2);
    ASSERT_EQ(w->mColors.size(), 2u);
    EXPECT_EQ(w->mColors[1].ToInt(), Color(40, 50, 60, 255).ToInt());
    const int rgba[][4] = {{1, 2, 3, 4}};
    w->SetColors(rgba, 1);
    ASSERT_EQ(w->mColors.size(), 1u);
    EXPECT_EQ(w->mColors[0].mAlpha, 4);
}

TEST_F(WidgetTest, TabMovesTheFocusAlongTheTabOrder)
{
    LoggingWidget* a = Make("a", 0, 0, 10, 10);
    LoggingWidget* b = Make("b", 20, 0, 10, 10);
    a->mTabNext = b;
    b->mTabPrev = a;
    mManager->SetFocus(a);
    mManager->KeyDown(Talvo::KEYCODE_TAB);
    EXPECT_EQ(mManager->mFocusWidget, b);
    mManager->KeyUp(Talvo::KEYCODE_TAB);
    // Shift is never released, so both Tab presses below go backwards.
    mManager->KeyDown(Talvo::KEYCODE_SHIFT);
    mManager->KeyDown(Talvo::KEYCODE_TAB);
    EXPECT_EQ(mManager->mFocusWidget, a);
    mManager->KeyDown(Talvo::KEYCODE_TAB);  // a has no mTabPrev
    EXPECT_EQ(mManager->mFocusWidget, a);
}

TEST_F(WidgetTest, EnablingUnderTheMouseMakesItTheOverWidgetAtOnce)
{
    LoggingWidget* w = Make("w", 100, 100, 50, 50);
    w->SetDisabled(true);
    mManager->MouseMove(120, 120);
    EXPECT_EQ(mManager->mOverWidget, nullptr);
    w->SetDisabled(false);
    EXPECT_EQ(mManager->mOverWidget, w);
}

TEST(WidgetDigitsTest, CountsDigitsOfEveryInt)
{
    struct Case {
        int number;
        int digits;
    };
    // Every negative number counts as one digit, even INT_MIN. The pair around 1000000000 is the
    // last step, since the next power of ten does not fit an int.
    const Case cases[] = {{0, 1},         {9, 1},          {10, 2},         {999, 3},  {-5, 1},
                          {INT_MIN, 1},   {999999999, 9},  {1000000000, 10}, {INT_MAX, 10}};
    Talvo::Widget w;
    for (const Case& c : cases)
        EXPECT_EQ(w.GetNumDigits(c.number), c.digits) << c.number;
}

TEST(WidgetTextTest, CentredLinesUseTheFontsMetrics)
{
    TalvoTest::DrawTestApp app;
    Talvo::Widget w;
    w.mWidth = 100;
    TalvoTest::TestFont font(8, 10, 14);
    Talvo::Graphics g(nullptr);
    g.SetFont(&font);
    // Four characters of 8 make 32, so x is (100 - 32) / 2 = 34; y 50 is the baseline, and the
    // ascent of 10 puts the top at 40.
    const TRect<int> plain = w.WriteCenteredLine(&g, 50, "abcd");
    EXPECT_EQ(plain, TRect<int>(34, 40, 32, 14));
    const TRect<int> shadowed =
        w.WriteCenteredLine(&g, 50, "abcd", Color::White, Color(0, 0, 0), Talvo::TPoint<int>(-2, 3));
    // The result covers text and shadow together: the shadow lies at (32, 43), so x runs 32..66
    // and y 40..57.
    EXPECT_EQ(shadowed, TRect<int>(32, 40, 34, 17));
    EXPECT_EQ(g.GetColor().ToInt(), Color::White.ToInt());  // the text colour stays set
}

TEST(WidgetTextTest, NumbersFromAStripDrawOneCelPerDigit)
{
    TalvoTest::DrawTestApp app;
    // Ten cels of 10 × 4, cel d with blue (d + 1) × 20; blending may round a little.
    std::vector<uint32_t> pixels(100 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 100; ++x)
            pixels[y * 100 + x] = 0xFF000000u | static_cast<uint32_t>((x / 10 + 1) * 20);
    }
    Talvo::MemoryImage strip(&app);
    TalvoTest::SetPixels(strip, pixels, 100, 4);
    Talvo::MemoryImage dest(&app);
    dest.Create(200, 20);
    // Leaves alpha 0 everywhere, which digit below takes as nothing drawn.
    dest.ClearRect(TRect<int>(0, 0, 200, 20));
    Talvo::Graphics g(&dest);
    Talvo::Widget w;
    // The digit shown at a pixel, -1 where nothing was drawn.
    const auto digit = [&](int x, int y) {
        const uint32_t p = dest.GetBits()[y * 200 + x];
        // Adding 10 rounds to the nearest step of 20: digit 4 has blue 100, and a blended 95 still
        // gives 105 / 20 - 1 = 4.
        return (p >> 24) == 0 ? -1 : static_cast<int>(((p & 0xFF) + 10) / 20) - 1;
    };

    // Each digit advances by 10 + 2, so 4, 0 and 7 start at x 100, 112 and 124, and the last ends
    // before 134.
    w.WriteNumberFromStrip(&g, 407, 100, 5, &strip, 2);
    EXPECT_EQ(digit(100, 5), 4);
    EXPECT_EQ(digit(109, 8), 4);
    EXPECT_EQ(digit(110, 5), -1);  // the spacing
    EXPECT_EQ(digit(112, 5), 0);
    EXPECT_EQ(digit(124, 5), 7);
    EXPECT_EQ(digit(133, 5), 7);
    EXPECT_EQ(digit(134, 5), -1);
    EXPECT_EQ(digit(99, 5), -1);
    EXPECT_EQ(digit(100, 9), -1);  // below the strip's height

    // Zero still draws one digit. Row 10 lies below the first number's rows 5..8, so its pixels
    // cannot be mistaken for these.
    w.WriteNumberFromStrip(&g, 0, 0, 10, &strip, 0);
    EXPECT_EQ(digit(0, 10), 0);
    EXPECT_EQ(digit(10, 10), -1);
    w.WriteNumberFromStrip(&g, -3, 150, 10, &strip, 0);  // no cel for a sign: nothing
    EXPECT_EQ(digit(150, 10), -1);
}

} // namespace
