#include "talvoappframework/core/TalvoAssert.h"

#include <gtest/gtest.h>

TEST(TalvoAssertDeathTest, PrintsFileLineAndExpression)
{
    EXPECT_DEATH(TALVO_ASSERT(1 + 1 == 3), "TalvoAssertTest.cpp:[0-9]+: failed assertion `1 \\+ 1 == 3'");
}

TEST(TalvoAssert, PassingCheckEvaluatesItsExpressionOnceAndCarriesOn)
{
    int evaluations = 0;
    TALVO_ASSERT(++evaluations == 1);
    EXPECT_EQ(evaluations, 1);  // also in an optimised build: the check is always on
}
