#include "game/engine/ScoreCaption.h"

#include <gtest/gtest.h>

#include <list>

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
    caption.mColor.mAlpha = 77;
    caption.SetColor(GetParam().imageId);
    EXPECT_EQ(caption.mColor.mRed, GetParam().expected.mRed);
    EXPECT_EQ(caption.mColor.mGreen, GetParam().expected.mGreen);
    EXPECT_EQ(caption.mColor.mBlue, GetParam().expected.mBlue);
    EXPECT_EQ(caption.mColor.mAlpha, 77);
}

INSTANTIATE_TEST_SUITE_P(ScoreCaption, ScoreCaptionColourTest,
                         ::testing::Values(ColourCase{58, Color(0, 153, 255)}, ColourCase{59, Color(255, 55, 55)},
                                           ColourCase{60, Color(128, 255, 0)}, ColourCase{61, Color(255, 234, 0)},
                                           ColourCase{62, Color(192, 192, 192)}, ColourCase{63, Color(255, 0, 255)},
                                           ColourCase{57, Color(241, 184, 120)},
                                           ColourCase{-1, Color(241, 184, 120)}));

TEST(ScoreCaptionTest, RisesForItsLifeAndFadesOverTheLastThirtyFrames)
{
    std::list<ScoreCaption> captions;
    captions.emplace_back(1, 10, 300, "+50", 100);
    std::vector<int> alphas;
    int frames = 0;
    while (!captions.empty()) {
        alphas.push_back(captions.front().FadedColor().mAlpha);
        Talvo::MoveCaptions(captions, 2);
        ++frames;
        if (!captions.empty() && captions.front().mLife == 0) {
            EXPECT_FLOAT_EQ(captions.front().mY, 300 - 2 * 100);
        }
    }
    EXPECT_EQ(frames, 101) << "100 frames of motion, removed on the next";
    EXPECT_EQ(alphas[0], 255);
    EXPECT_EQ(alphas[69], 255);  // life 31
    EXPECT_EQ(alphas[70], 240);  // life 30
    EXPECT_EQ(alphas[71], 232);
    EXPECT_EQ(alphas[99], 8);
    EXPECT_EQ(alphas[100], 0);
}

} // namespace
