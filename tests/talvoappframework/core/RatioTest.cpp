/*
 * Checks that a ratio is stored in lowest terms with its sign on the numerator, and that ordering
 * and integer scaling work on those terms. Make builds the operands through Set, so the comparison
 * and product tests depend on the reduction that the table checks first.
 */
#include "talvoappframework/core/Ratio.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using Talvo::Ratio;

Ratio Make(int n, int d)
{
    Ratio r;
    r.Set(n, d);
    return r;
}

struct SetCase {
    const char* name;
    int n, d;
    int numerator, denominator;
};

// 640 and 480 share the factor 160, which leaves 4 and 3.
const SetCase kSetCases[] = {
    {"ReducesToLowestTerms", 640, 480, 4, 3},
    {"WideScreen", 1920, 1080, 16, 9},
    {"ZeroNumeratorGivesZeroOverOne", 0, 5, 0, 1},
    {"ZeroDenominatorGivesOneOverZero", 5, 0, 1, 0},
    {"NegativeNumerator", -4, 6, -2, 3},
    {"NegativeDenominatorMovesSignUp", 4, -6, -2, 3},
    {"BothNegative", -4, -6, 2, 3},
    {"AlreadyLowest", 7, 5, 7, 5},
};

// GoogleTest finds this by argument lookup and prints the case name instead of raw bytes.
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class RatioSetTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(RatioSetTest, StoresReducedTerms)
{
    const SetCase& c = GetParam();
    const Ratio r = Make(c.n, c.d);
    EXPECT_EQ(r.mNumerator, c.numerator);
    EXPECT_EQ(r.mDenominator, c.denominator);
}

INSTANTIATE_TEST_SUITE_P(Ratio, RatioSetTest, ::testing::ValuesIn(kSetCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Ratio, DefaultIsOneAndSetReturnsItself)
{
    Ratio r;
    EXPECT_EQ(r.mNumerator, 1);
    EXPECT_EQ(r.mDenominator, 1);
    EXPECT_EQ(&r.Set(2, 4), &r);
}

TEST(Ratio, LessThanOrdersRatios)
{
    // Multiplied crosswise, 4 * 9 = 36 is less than 16 * 3 = 48.
    EXPECT_TRUE(Make(4, 3) < Make(16, 9));
    EXPECT_FALSE(Make(16, 9) < Make(4, 3));
    EXPECT_FALSE(Make(4, 3) < Make(4, 3));
    EXPECT_TRUE(Make(5, 4) < Make(4, 3));
    EXPECT_FALSE(Make(16, 10) < Make(8, 5));
}

TEST(Ratio, ZeroDenominatorComparesWithoutDividingByZero)
{
    // Stored as 1/0, it ranks above a finite ratio and is not less than itself.
    const Ratio infinite = Make(5, 0);
    EXPECT_TRUE(Make(16, 9) < infinite);
    EXPECT_FALSE(infinite < Make(16, 9));
    EXPECT_FALSE(infinite < infinite);
}

TEST(Ratio, IntegerTimesRatioTruncates)
{
    EXPECT_EQ(1280 * Make(3, 4), 960);
    EXPECT_EQ(7 * Make(1, 2), 3);
    EXPECT_EQ(-7 * Make(1, 2), -3);
    // 640:480 is 4/3, and 3200 / 3 = 1066.67 loses its fraction. Negative products also go towards
    // zero: -3.5 becomes -3.
    EXPECT_EQ(800 * Make(640, 480), 1066);
    // The product must not overflow 32 bits before the division.
    EXPECT_EQ(1000000000 * Make(3, 4), 750000000);
}

TEST(RatioDeathTest, BothTermsZeroIsABug)
{
    Ratio r;
    EXPECT_DEATH(r.Set(0, 0), "failed assertion");
    // The ratio 1/0 may be stored, but multiplying by it would divide by zero, so the product
    // stops instead.
    EXPECT_DEATH((void)(7 * Make(1, 0)), "failed assertion");
}

} // namespace
