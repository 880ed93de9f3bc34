/*
 * Checks that ScoreCaption::SetColor maps a stone's image id to its caption colour and leaves the
 * alpha alone. Each table row becomes one test case.
 */
#include "game/engine/ScoreCaption.h"

#include <gtest/gtest.h>


namespace {

using Talvo::Color;
using Talvo::ScoreCaption;

struct ColourCase {
    int   imageId;
    Color expected;
};

class ScoreCaptionColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ScoreCaptionColourTest, TakesTheColourOfTheStoneKindAndKeepsItsAlpha)
{
    ScoreCaption caption(1, 0, 0, "100", 100);
    // An alpha set by hand before SetColor shows up a change that assigns a whole Color instead of
    // its three components.
    caption.mColor.mAlpha = 77;
    caption.SetColor(GetParam().imageId);
    EXPECT_EQ(caption.mColor.mRed, GetParam().expected.mRed);
    EXPECT_EQ(caption.mColor.mGreen, GetParam().expected.mGreen);
    EXPECT_EQ(caption.mColor.mBlue, GetParam().expected.mBlue);
    EXPECT_EQ(caption.mColor.mAlpha, 77);
}

// Kinds 58 to 63 have a colour each; 57 and -1 share 241, 184, 120.
INSTANTIATE_TEST_SUITE_P(ScoreCaption, ScoreCaptionColourTest,
                         ::testing::Values(ColourCase{58, Color(0, 153, 255)}, ColourCase{59, Color(255, 55, 55)},
                                           ColourCase{60, Color(128, 255, 0)}, ColourCase{61, Color(255, 234, 0)},
                                           ColourCase{62, Color(192, 192, 192)}, ColourCase{63, Color(255, 0, 255)},
                                           ColourCase{57, Color(241, 184, 120)},
                                           ColourCase{-1, Color(241, 184, 120)}));

} // namespace
