/*
 * Checks a rectangle laid over the field: a point counts as covered when it lies strictly inside
 * the rectangle grown by 16 on each side, and a rotation turns the rectangle about its centre. The
 * table-driven tests set the box, then the rotation where there is one, and probe one point per
 * case; the others also read the stored centre, cosine and sine directly.
 */
#include "game/engine/CCollisionBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CoverCase { const char* name; int x; int y; bool inside; };

const CoverCase kPlain[] = {
    {"LeftEdgeIsOutside", 84, 210, false},   // 84 + 16 = 100 is not above 100
    {"JustInsideTheLeftEdge", 85, 210, true},
    {"JustInsideTheRightEdge", 165, 210, true},
    {"RightEdgeIsOutside", 166, 210, false}, // 150 is not above 150
    {"TopEdgeIsOutside", 120, 184, false},
    {"JustInsideTheTop", 120, 185, true},
    {"BottomEdgeIsOutside", 120, 236, false},
    {"JustInsideTheBottom", 120, 235, true},
};
class CollBoxTest : public ::testing::TestWithParam<CoverCase> {};
TEST_P(CollBoxTest, AStoneUnderTheCoverIsInsideTheRectangleGrownBySixteen)
{
    Talvo::CCollisionBox cover;
    cover.SetCollBox(100, 200, 50, 20);
    EXPECT_EQ(cover.IsInCollBox(GetParam().x, GetParam().y), GetParam().inside);
}
INSTANTIATE_TEST_SUITE_P(CCollisionBox, CollBoxTest, ::testing::ValuesIn(kPlain),
                         [](const auto& i) { return std::string(i.param.name); });

// The box 0,0,100,10 has its centre at (50, 5). After a quarter turn it reaches 50 + 16 = 66 up
// and down but just 5 + 16 = 21 sideways, so (50, 72), 67 from the centre, and (90, 5), 40 to the
// side, both fall outside.
const CoverCase kTurned[] = {
    {"BelowTheCentreAfterAQuarterTurn", 50, 45, true},
    {"TheOldRightEndIsUncovered", 90, 5, false},
    {"TheCentreStaysCovered", 50, 5, true},
    {"PastTheTurnedEnd", 50, 72, false},
};
class CollBoxTurnedTest : public ::testing::TestWithParam<CoverCase> {};
TEST_P(CollBoxTurnedTest, ARotatedCoverTurnsAboutItsCentre)
{
    Talvo::CCollisionBox cover;
    cover.SetCollBox(0, 0, 100, 10);
    cover.SetRot(1.5708f);
    EXPECT_EQ(cover.IsInCollBox(GetParam().x, GetParam().y), GetParam().inside);
}
INSTANTIATE_TEST_SUITE_P(CCollisionBox, CollBoxTurnedTest, ::testing::ValuesIn(kTurned),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CCollisionBoxTest, TheCentreUsesIntegerHalvesAndANewCoverIsUnturned)
{
    Talvo::CCollisionBox cover;
    EXPECT_FLOAT_EQ(cover.mCos, 1);
    EXPECT_FLOAT_EQ(cover.mSinBack, 0);
    // 31 / 2 = 15 and 11 / 2 = 5 in integers, which puts the centre at 10 + 15 and 20 + 5; exact
    // halves would give 25.5 twice.
    cover.SetCollBox(10, 20, 31, 11);
    EXPECT_DOUBLE_EQ(cover.mCenter.mX, 25);
    EXPECT_DOUBLE_EQ(cover.mCenter.mY, 25);
    cover.SetRot(0.5f);
    cover.SetCollBox(0, 0, 4, 4);
    EXPECT_NEAR(cover.mSinBack, -0.4794255f, 1e-6) << "SetCollBox keeps the rotation";
}

} // namespace

namespace {

TEST(CCollisionBoxTest, ACoverAtTheEndOfTheNumbersNeitherOverflowsNorCatchesTheField)
{
    Talvo::CCollisionBox cover;
    cover.SetCollBox(2147483647, 2147483647, 2147483647, 2147483647);
    // This sum is past the end of int, so the centre has to be added up in floating point.
    EXPECT_DOUBLE_EQ(cover.mCenter.mX, 2147483647.0 + 1073741823);
    EXPECT_FALSE(cover.IsInCollBox(400, 300));
    cover.SetRot(2.0f);
    EXPECT_FALSE(cover.IsInCollBox(-2147483647, 300));
}

} // namespace
