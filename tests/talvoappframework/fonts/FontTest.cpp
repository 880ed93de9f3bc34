/*
 * Checks the base Font's arithmetic on its metrics, using a subclass that answers CharWidth with 3
 * and notes the character it was asked about.
 */
#include "talvoappframework/fonts/Font.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Only the metrics and CharWidth of the base are in play.
class PlainFont : public Talvo::Font {
public:
    int CharWidth(wchar_t ch) override
    {
        mAsked.push_back(ch);
        return 3;
    }
    Font* Duplicate() override { return new PlainFont(*this); }
    std::vector<wchar_t> mAsked;
};

TEST(Font, ZeroMetricsGiveZeroDescentAndSpacing)
{
    PlainFont font;
    EXPECT_EQ(font.GetDescent(), 0);
    EXPECT_EQ(font.GetLineSpacing(), 0);
    // The base returns 0 for a string even though CharWidth would give 3 per character.
    EXPECT_EQ(font.StringWidth(std::string("abc")), 0);
}

TEST(Font, DescentAndSpacingFollowTheMetrics)
{
    PlainFont font;
    font.mHeight = 20;
    font.mAscent = 15;
    font.mLineSpacingOffset = 2;
    EXPECT_EQ(font.GetDescent(), 5);
    EXPECT_EQ(font.GetLineSpacing(), 22);
}

TEST(Font, SpacingIsHeldToTheIntRange)
{
    PlainFont font;
    font.mHeight = INT_MAX;
    // INT_MAX + 10 and INT_MIN - 5 both leave the int range, so the sum has to be clamped.
    font.mLineSpacingOffset = 10;
    EXPECT_EQ(font.GetLineSpacing(), INT_MAX);
    font.mHeight = -5;
    font.mLineSpacingOffset = INT_MIN;
    EXPECT_EQ(font.GetLineSpacing(), INT_MIN);
}

TEST(Font, KernedWidthSignExtendsHighBytes)
{
    PlainFont font;
    // Where char is signed, this byte is -23.
    EXPECT_EQ(font.CharWidthKern('\xE9', 'a'), 3);
    ASSERT_EQ(font.mAsked.size(), 1u);
    EXPECT_EQ(font.mAsked[0], static_cast<wchar_t>(-23));
}

} // namespace
