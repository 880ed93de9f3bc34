/*
 * Checks the random generator draw by draw against std::mt19937, with the reference output masked
 * to its low 31 bits. The seed cases share one parameterised test, and the free functions SRand
 * and Rand are checked for repeatability. The guard tests turn on the global counter gRandAllowed:
 * a live guard raises it by one, NextNoAssert ignores it, and a checked draw stops the process
 * while it is above zero. Those fatal draws run in death tests, so the counter they raise stays in
 * the child process.
 */
#include "talvoappframework/core/MTRand.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using Talvo::MTRand;

namespace {

// More than three state regenerations, so the wrap-around of the twist is covered.
constexpr int kDraws = 2000;

// Seed 0 is the one case where the two seeds differ: it must give the sequence of 4357.
struct SeedCase {
    const char* name;
    uint32_t seed;
    uint32_t referenceSeed;
};

const SeedCase kSeedCases[] = {
    {"ZeroMeansDefault", 0, 4357},
    {"Default", 4357, 4357},
    {"ReferenceSeed", 5489, 5489},
    {"One", 1, 1},
    {"AllBits", 0xFFFFFFFFu, 0xFFFFFFFFu},
    {"Arbitrary", 0x9E3779B9u, 0x9E3779B9u},
};

class MTRandSeedTest : public ::testing::TestWithParam<SeedCase> {};

TEST_P(MTRandSeedTest, MatchesStandardGeneratorWithTopBitCleared)
{
    const SeedCase& c = GetParam();
    MTRand rand;
    rand.SRand(c.seed);
    std::mt19937 reference(c.referenceSeed);
    for (int i = 0; i < kDraws; ++i)
        ASSERT_EQ(rand.NextNoAssert(), reference() & 0x7FFFFFFFu) << "draw " << i;
}

INSTANTIATE_TEST_SUITE_P(MTRand, MTRandSeedTest, ::testing::ValuesIn(kSeedCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace

TEST(MTRand, DefaultConstructionUsesSeed4357)
{
    MTRand rand;
    std::mt19937 reference(4357);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rand.NextNoAssert(), reference() & 0x7FFFFFFFu);
}

TEST(MTRand, TenThousandthReferenceOutput)
{
    // The published generator's 10000th output for seed 5489 is 4123659995.
    MTRand rand;
    rand.SRand(5489);
    uint32_t value = 0;
    for (int i = 0; i < 10000; ++i)
        value = rand.NextNoAssert();
    // 4123659995 has its top bit set, so the mask leaves 4123659995 - 2147483648 = 1976176347.
    EXPECT_EQ(value, 4123659995u & 0x7FFFFFFFu);
}

TEST(MTRand, ReseedingRepeatsTheSequence)
{
    Talvo::SRand(77);
    // The 700 draws go past the 624-word state, so the repeat also covers a regeneration.
    std::vector<uint32_t> first;
    for (int i = 0; i < 700; ++i)
        first.push_back(Talvo::Rand());
    Talvo::SRand(77);
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(Talvo::Rand(), first[i]);
}

TEST(MTRand, GuardAllowsUncheckedDrawsAndClosesAgain)
{
    {
        Talvo::MTAutoDisallowRand outer;
        Talvo::MTAutoDisallowRand inner;
        EXPECT_EQ(Talvo::gRandAllowed, 2);
        Talvo::gMTRand.NextNoAssert();
    }
    EXPECT_EQ(Talvo::gRandAllowed, 0);
    Talvo::Rand();
    EXPECT_FALSE(Talvo::gInAssert);
}

TEST(MTRandDeathTest, DrawInsideGuardStops)
{
    EXPECT_DEATH(
        {
            Talvo::MTAutoDisallowRand guard;
            Talvo::Rand();
        },
        "MTRand\\.cpp:[0-9]+: failed assertion `gRandAllowed==0'");
}

TEST(MTRandDeathTest, NestedGuardsNeedTwoClosings)
{
    // Closing the inner guard takes the counter from 2 to 1, so the draw still stops.
    EXPECT_DEATH(
        {
            Talvo::MTAutoDisallowRand outer;
            {
                Talvo::MTAutoDisallowRand inner;
            }
            Talvo::gMTRand.Next();
        },
        "failed assertion `gRandAllowed==0'");
}

TEST(MTRandDeathTest, ClosingUnopenedScopeStops)
{
    EXPECT_DEATH(MTRand::SetRandAllowed(true), "MTRand\\.cpp:[0-9]+: failed assertion `false'");
}
