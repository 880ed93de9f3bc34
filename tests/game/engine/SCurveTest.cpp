/*
 * Pins Smooth::SCurve to the cosine ease (1 - cos(pi * x)) / 2; for 0.25 that is (1 - 0.7071068) /
 * 2 = 0.1464466.
 */
#include "game/engine/SCurve.h"

#include <gtest/gtest.h>

namespace {

TEST(SCurveTest, EasesFromZeroToOneAndContinuesTheWave)
{
    EXPECT_NEAR(Smooth::SCurve(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Smooth::SCurve(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(Smooth::SCurve(1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(Smooth::SCurve(2.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Smooth::SCurve(0.25f), 0.1464466f, 1e-6f);
    EXPECT_LT(Smooth::SCurve(0.01f), 0.001f) << "flat at the start";
}

} // namespace
