/*
 * Checks how animation timing is derived and what the image base class does by itself. A table
 * feeds type, delays and frame map into an AnimInfo, runs Compute and compares the resulting frame
 * count, map and total time. The image tests use a subclass that records fills, which shows how
 * outlines and spans break down into rectangles, and they check that copied attributes do not
 * share animation data.
 */
#include "talvoappframework/graphics/AnimInfo.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/graphics/Span.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Talvo::AnimInfo;

// One run of Compute: setUp prepares a fresh AnimInfo first, then numCels, begin and end are
// passed in. The remaining fields are the expected results, with frames compared to mNumCels.
struct ComputeCase {
    const char*                    name;
    std::function<void(AnimInfo&)> setUp;
    int                            numCels, begin, end;
    int                            frames, frameDelay, total;
    std::vector<int>               frameMap, delays;
};

// Ping-pong does not repeat its end cels: four cels give 2 × 4 - 2 = 6 frames and 6 × 10 = 60 in
// time. Begin and end delays replace the first and last entry: 50 + 10 + 10 + 80 = 150. A given
// frame map outweighs the cel count. Short or zero delays are filled with the frame delay: 5 + 2 +
// 7 + 2 + 2 = 18. A cel count or delay of 0 becomes 1.
const ComputeCase kComputeCases[] = {
    {"PingPongOfFour", [](AnimInfo& a) { a.mAnimType = Talvo::AnimPingPong; a.mFrameDelay = 10; }, 4, 0, 0, 6, 10,
     60, {0, 1, 2, 3, 2, 1}, {}},
    {"PingPongOfTwo", [](AnimInfo& a) { a.mAnimType = Talvo::AnimPingPong; }, 2, 0, 0, 2, 1, 2, {0, 1}, {}},
    {"PingPongOfOneHasNoMap", [](AnimInfo& a) { a.mAnimType = Talvo::AnimPingPong; }, 1, 0, 0, 1, 1, 1, {}, {}},
    {"LoopWithBeginAndEndDelays", [](AnimInfo& a) { a.mAnimType = Talvo::AnimLoop; a.mFrameDelay = 10; }, 4, 50, 80,
     4, 10, 150, {}, {50, 10, 10, 80}},
    {"NothingGivenGivesOneFrame", [](AnimInfo& a) { a.mFrameDelay = 0; }, 0, 0, 0, 1, 1, 1, {}, {}},
    {"GivenFrameMapDecidesFrames", [](AnimInfo& a) { a.mAnimType = Talvo::AnimLoop; a.mFrameMap = {3, 1, 2}; }, 10,
     0, 0, 3, 1, 3, {3, 1, 2}, {}},
    {"ZeroDelaysTakeFrameDelay", [](AnimInfo& a) { a.mFrameDelay = 2; a.mPerFrameDelay = {5, 0, 7}; }, 5, 0, 0, 5,
     2, 18, {}, {5, 2, 7, 2, 2}},
};

class AnimInfoComputeTest : public ::testing::TestWithParam<ComputeCase> {};

TEST_P(AnimInfoComputeTest, ComputesFramesAndTime)
{
    const ComputeCase& c = GetParam();
    AnimInfo info;
    c.setUp(info);
    info.Compute(c.numCels, c.begin, c.end);
    EXPECT_EQ(info.mNumCels, c.frames);
    EXPECT_EQ(info.mFrameDelay, c.frameDelay);
    EXPECT_EQ(info.mTotalAnimTime, c.total);
    EXPECT_EQ(info.mFrameMap, c.frameMap);
    EXPECT_EQ(info.mPerFrameDelay, c.delays);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ComputeCase; failures then show the case name.
void PrintTo(const ComputeCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(AnimInfo, AnimInfoComputeTest, ::testing::ValuesIn(kComputeCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AnimInfoTest, SetPerFrameDelayLengthensWithZeros)
{
    AnimInfo info;
    info.SetPerFrameDelay(5, 30);
    // Index 5 needs six entries. The zeros in the gap stand for delays not given, which Compute
    // later replaces with the frame delay.
    EXPECT_EQ(info.mPerFrameDelay, (std::vector<int>{0, 0, 0, 0, 0, 30}));
}

/// Records the fills the base outline and span operations make.
class FillRecorder : public Talvo::Image {
public:
    // Overriding the fill alone is enough, since the base class reduces outlines and spans to it.
    void FillRect(const Talvo::TRect<int>& r, const Talvo::Color&, int) override { mFills.push_back(r); }
    std::vector<Talvo::TRect<int>> mFills;
};

TEST(ImageTest, NewImageIsEmptyWithOneCel)
{
    FillRecorder image;
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.mNumCols, 1);
    EXPECT_EQ(image.mNumRows, 1);
    image.mWidth = 100;
    image.mNumCols = 3;
    // Integer division: 100 / 3 drops the remainder.
    EXPECT_EQ(image.GetCelWidth(), 33);
}

TEST(ImageTest, BaseOutlineAndSpansGoThroughFillRect)
{
    using R = Talvo::TRect<int>;
    FillRecorder image;
    image.DrawRect(R(10, 10, 4, 2), Talvo::Color::White, 0);
    image.DrawRect(R(0, 0, 1, 0), Talvo::Color::White, 0);
    Talvo::Span spans[] = {{5, 2, 3}, {6, 1, 0}};
    image.FillScanLines(spans, 2, Talvo::Color::White, 0);
    // An outline spans x to x + width inclusive, so 4 by 2 becomes rows 5 wide at y = 10 and 12,
    // then the sides between them. With height 0 both rows coincide and the sides get height -1,
    // so FillRect must cope with empty and negative sizes. A span is given as row, column, width.
    EXPECT_EQ(image.mFills, (std::vector<R>{R(10, 10, 5, 1), R(10, 12, 5, 1), R(10, 11, 1, 1), R(14, 11, 1, 1),
                                            R(0, 0, 2, 1), R(0, 0, 2, 1), R(0, 1, 1, -1), R(1, 1, 1, -1),
                                            R(2, 5, 3, 1), R(1, 6, 0, 1)}));
}

TEST(ImageTest, CopyAttributesTakesCelsAndReplacesAnimation)
{
    FillRecorder from, to;
    from.mNumCols = 4;
    from.mNumRows = 2;
    from.mAnimInfo = new AnimInfo;
    from.mAnimInfo->mFrameDelay = 7;
    to.CopyAttributes(&from);
    ASSERT_NE(to.mAnimInfo, nullptr);
    EXPECT_NE(to.mAnimInfo, from.mAnimInfo);
    EXPECT_EQ(to.mAnimInfo->mFrameDelay, 7);
    EXPECT_EQ(to.mNumCols, 4);
    EXPECT_EQ(to.mNumRows, 2);
    FillRecorder plain;
    // Copying from an image without animation clears the old one instead of keeping it.
    to.CopyAttributes(&plain);
    EXPECT_EQ(to.mAnimInfo, nullptr);
}

} // namespace
