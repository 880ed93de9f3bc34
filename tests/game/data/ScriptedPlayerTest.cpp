// The scripted player wins the first level of each land of the generated
// data set in Classic, headless through the level controller.
#include "game/engine/CManager.h"
#include "tests/game/data/DataPlayFixture.h"
#include "tests/support/ScriptedPlayer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TalvoTest::DataPlayFixture;
using TalvoTest::ScriptedPlayer;

// Five minutes of play at the fixed tick; the first levels are won in one
// to two.
constexpr int kTickLimit = 30000;

class ScriptedPlayerTest : public DataPlayFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ScriptedPlayerTest, WinsTheFirstLevelOfTheLand)
{
    const int level = GetParam();
    auto manager = Start(level);
    ASSERT_TRUE(Complaints().empty()) << Complaints().front();
    ScriptedPlayer player(*manager);
    const ScriptedPlayer::Outcome outcome = player.Play(kTickLimit);
    ASSERT_TRUE(outcome.mEnded) << "level " << level + 1 << " not over after " << kTickLimit
                                << " ticks: " << player.Summary();
    EXPECT_TRUE(outcome.mWon) << "level " << level + 1 << " lost after " << outcome.mTicks
                              << " ticks: " << player.Summary();
    EXPECT_GE(manager->mDestroyed, manager->mTargetBalls) << player.Summary();
    EXPECT_GT(manager->mStats.mScore, 0);
    EXPECT_TRUE(Complaints().empty()) << Complaints().front();
}

std::string LandName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const kLands[] = {"Jungle", "Desert", "Glacier", "Swamp", "Volcano"};
    return kLands[info.param / 15];
}

INSTANTIATE_TEST_SUITE_P(Lands, ScriptedPlayerTest, ::testing::Values(0, 15, 30, 45, 60), LandName);

} // namespace
