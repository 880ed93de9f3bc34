/*
 * Checks rectangles given as a corner and a size, for whole numbers and for doubles, together with
 * point addition. One rule runs through the tests: the left and top edges belong to the rectangle,
 * the right and bottom edges do not. Contains, Intersects, Intersection and ToRECT are held to
 * that same rule, with tables of cases for the integer form and exact comparisons for the
 * fractional one.
 */
#include "talvoappframework/core/TRect.h"

#include "talvoappframework/core/TPoint.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace Talvo {
// It has to stand in the rectangle's own namespace, because GoogleTest finds PrintTo by argument
// lookup.
template <typename T>
void PrintTo(const TRect<T>& r, std::ostream* os)
{
    *os << "(" << r.mX << ", " << r.mY << ", " << r.mWidth << ", " << r.mHeight << ")";
}
} // namespace Talvo

namespace {

using Talvo::TRect;

struct ContainsCase {
    const char* name;
    TRect<int> rect;
    int x, y;
    bool inside;
};

// With x 10 and width 30 the columns run from 10 to 39, since 10 + 30 = 40 is already outside. In
// the negative width case, x 8 lies between 10 - 5 and 10 and still counts as outside.
const ContainsCase kContainsCases[] = {
    {"TopLeftCornerInside", {10, 20, 30, 40}, 10, 20, true},
    {"LastPixelInside", {10, 20, 30, 40}, 39, 59, true},
    {"RightEdgeOutside", {10, 20, 30, 40}, 40, 20, false},
    {"BottomEdgeOutside", {10, 20, 30, 40}, 10, 60, false},
    {"LeftOfRectOutside", {10, 20, 30, 40}, 9, 30, false},
    {"AboveRectOutside", {10, 20, 30, 40}, 20, 19, false},
    {"ZeroWidthHoldsNothing", {10, 20, 0, 40}, 10, 20, false},
    {"ZeroHeightHoldsNothing", {10, 20, 30, 0}, 10, 20, false},
    {"NegativeWidthHoldsNothing", {10, 20, -5, 40}, 8, 30, false},
};

void PrintTo(const ContainsCase& c, std::ostream* os) { *os << c.name; }

class RectContainsTest : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(RectContainsTest, FollowsHalfOpenEdges)
{
    const ContainsCase& c = GetParam();
    EXPECT_EQ(c.rect.Contains(c.x, c.y), c.inside);
}

INSTANTIATE_TEST_SUITE_P(Rect, RectContainsTest, ::testing::ValuesIn(kContainsCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct OverlapCase {
    const char* name;
    TRect<int> a, b;
    bool intersects;
    TRect<int> intersection;
};

// The common part runs from the larger left edge to the smaller right edge: 0 to 10 and 5 to 15
// give 5 to 10. Rectangles that merely touch do not intersect, yet their empty result keeps its
// position and any shared side length. A gap on one axis is enough to make the whole result zero.
const OverlapCase kOverlapCases[] = {
    {"OverlapGivesCommonPart", {0, 0, 10, 10}, {5, 5, 10, 10}, true, {5, 5, 5, 5}},
    {"TouchingRightEdgeGivesZeroWidth", {0, 0, 10, 10}, {10, 0, 5, 5}, false, {10, 0, 0, 5}},
    {"TouchingBottomEdgeGivesZeroHeight", {0, 0, 10, 10}, {2, 10, 3, 4}, false, {2, 10, 3, 0}},
    {"TouchingCornerGivesEmptyAtCorner", {0, 0, 10, 10}, {10, 10, 5, 5}, false, {10, 10, 0, 0}},
    {"DisjointGivesAllZero", {0, 0, 10, 10}, {20, 20, 5, 5}, false, {0, 0, 0, 0}},
    {"DisjointOnOneAxisGivesAllZero", {0, 0, 10, 10}, {3, 11, 2, 2}, false, {0, 0, 0, 0}},
    {"ContainedGivesInner", {0, 0, 100, 100}, {10, 20, 30, 40}, true, {10, 20, 30, 40}},
    {"NegativeCoordinates", {-10, -10, 15, 15}, {0, -20, 10, 15}, true, {0, -10, 5, 5}},
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class RectOverlapTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(RectOverlapTest, IntersectsAndIntersectionAgree)
{
    const OverlapCase& c = GetParam();
    EXPECT_EQ(c.a.Intersects(c.b), c.intersects);
    // Both orders are tried, since neither operation may depend on which rectangle is asked.
    EXPECT_EQ(c.b.Intersects(c.a), c.intersects);
    EXPECT_EQ(c.a.Intersection(c.b), c.intersection);
    EXPECT_EQ(c.b.Intersection(c.a), c.intersection);
}

INSTANTIATE_TEST_SUITE_P(Rect, RectOverlapTest, ::testing::ValuesIn(kOverlapCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RectDouble, FractionalEdgesFollowTheSameRules)
{
    const TRect<double> a(0.5, 0.5, 10.0, 10.0);
    // The first rectangle ends at 0.5 + 10 = 10.5, so the width is 10.5 - 5.25 = 5.25 and the
    // height 10.5 - 5.75 = 4.75. These values are exact in binary, which allows plain equality.
    EXPECT_EQ(a.Intersection(TRect<double>(5.25, 5.75, 10.0, 10.0)), TRect<double>(5.25, 5.75, 5.25, 4.75));
    EXPECT_FALSE(a.Intersects(TRect<double>(10.5, 0.5, 1.0, 1.0)));
    EXPECT_EQ(a.Intersection(TRect<double>(10.5, 0.5, 1.0, 1.0)), TRect<double>(10.5, 0.5, 0.0, 1.0));
    EXPECT_EQ(a.Intersection(TRect<double>(20.0, 20.0, 1.0, 1.0)), TRect<double>());
    EXPECT_TRUE(a.Contains(10.4999, 0.5));
    EXPECT_FALSE(a.Contains(10.5, 0.5));
}

TEST(Rect, OffsetMovesAndChains)
{
    TRect<int> r(1, 2, 3, 4);
    // Offset returns the object itself, so both moves land on r: x is 1 + 10 - 1 = 10 and y is 2 +
    // 20 - 2 = 20.
    TRect<int>& back = r.Offset(10, 20).Offset(-1, -2);
    EXPECT_EQ(&back, &r);
    EXPECT_EQ(r, TRect<int>(10, 20, 3, 4));
}

TEST(Rect, ToRECTGivesExclusiveRightAndBottom)
{
    const Talvo::RECT r = TRect<int>(10, 20, 30, 40).ToRECT();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 60);
}

TEST(Rect, DefaultIsAllZeroAndEqualityIsFieldWise)
{
    EXPECT_EQ(TRect<int>(), TRect<int>(0, 0, 0, 0));
    // Both rectangles have the same corner and the same area, so the sizes must be compared side
    // by side.
    EXPECT_FALSE(TRect<int>(0, 0, 1, 2) == TRect<int>(0, 0, 2, 1));
}

TEST(Point, SumIsComponentWise)
{
    const Talvo::TPoint<double> p = Talvo::TPoint<double>(1.5, -2.0) + Talvo::TPoint<double>(0.25, 3.0);
    EXPECT_EQ(p.mX, 1.75);
    EXPECT_EQ(p.mY, 1.0);
    const Talvo::TPoint<int> zero;
    EXPECT_EQ(zero.mX, 0);
    EXPECT_EQ(zero.mY, 0);
}

} // namespace
