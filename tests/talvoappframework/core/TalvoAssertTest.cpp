#include "talvoappframework/core/TalvoAssert.h"

#include <gtest/gtest.h>

TEST(TalvoAssertDeathTest, PrintsFileLineAndExpression)
{
    EXPECT_DEATH(TALVO_ASSERT(1 + 1 == 3), "TalvoAssertTest.cpp:[0-9]+: failed assertion `1 \\+ 1 == 3'");
}

TEST(TalvoAssert, PassingCheckDoesNothing)
{
    TALVO_ASSERT(2 > 1);
}
