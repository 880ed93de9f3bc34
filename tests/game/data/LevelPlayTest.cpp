// Every level and bonus map of the generated data set set up by the level
// controller with its real resource group, then played headless for a few
// seconds of ticks: chains spawn on every path, move and reach the screen.
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/engine/CWave.h"
#include "tests/game/data/DataPlayFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using TalvoTest::DataPlayFixture;

constexpr int kTicks = 400;  // four seconds of the fixed tick

class LevelPlayTest : public DataPlayFixture {
protected:
    /// Plays the started level for kTicks ticks with nobody at the launcher
    /// and checks what the player would see; `name` labels the failures.
    void PlayUnattended(Talvo::CManager& manager, const std::string& name, bool bonus)
    {
        Talvo::CLevel& level = *manager.mLevel;
        ASSERT_NE(level.mPath1Points, nullptr) << name;
        const std::size_t paths = level.mSecondPath ? 2 : 1;
        ASSERT_EQ(manager.mWaves.size(), paths) << name << ": one chain per path at the start";
        double start[2] = {0, 0};
        for (const Talvo::CWave& chain : manager.mWaves)
            start[chain.mOnPath2] = chain.mBallsList.front().mPosInCurve;

        for (int tick = 0; tick < kTicks; ++tick) {
            const int result = bonus ? manager.UpdateBonusGame() : manager.Update();
            ASSERT_EQ(result, 0) << name << ": the level ended after " << tick << " ticks";
        }
        ASSERT_TRUE(Complaints().empty()) << name << ": " << Complaints().front();

        std::set<int> moving;
        int onScreen = 0;
        for (const Talvo::CWave& chain : manager.mWaves) {
            ASSERT_FALSE(chain.mBallsList.empty()) << name;
            const Talvo::CBall& head = chain.mBallsList.front();
            if (head.mPosInCurve > start[chain.mOnPath2] + Talvo::CBall::kPitch)
                moving.insert(chain.mOnPath2);
            for (const Talvo::CBall& stone : chain.mBallsList) {
                if (stone.mBallColor == -1)
                    continue;
                const double x = stone.GetPosX(), y = stone.GetPosY();
                if (x >= 0 && x <= 800 && y >= 0 && y <= 600)
                    ++onScreen;
                // Entering from just off a side edge, never off the top or bottom.
                EXPECT_TRUE(x > -60 && x < 860 && y >= 0 && y <= 600)
                    << name << ": a stone at (" << x << ", " << y << ")";
            }
            EXPECT_TRUE(head.GetPosX() >= 0 && head.GetPosX() <= 800 && head.GetPosY() >= 0 && head.GetPosY() <= 600)
                << name << ": the head of path " << chain.mOnPath2 + 1 << " is off the screen at (" << head.GetPosX()
                << ", " << head.GetPosY() << ")";
        }
        EXPECT_EQ(moving.size(), paths) << name << ": a chain did not move";
        EXPECT_GE(onScreen, 10) << name << ": too few stones on the screen";
    }
};

TEST_F(LevelPlayTest, EveryLevelSetsUpAndItsChainsRollOntoTheScreen)
{
    for (int level = 0; level < 75; ++level) {
        const std::string name = "level " + std::to_string(level + 1);
        auto manager = Start(level);
        ASSERT_TRUE(Complaints().empty()) << name << ": " << Complaints().front();
        ASSERT_EQ(manager->mLevel->GetActualLevel(), level);
        ASSERT_EQ(manager->mTargetBalls, manager->mLevel->mBallsRequired) << name;
        PlayUnattended(*manager, name, false);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(LevelPlayTest, EveryBonusMapSetsUpAndItsChainsRollOntoTheScreen)
{
    for (int bonus = 1; bonus <= 5; ++bonus) {
        // The round after level 16 (k - 1) + 1 reads bonus map k.
        const int after = 16 * (bonus - 1);
        const std::string name = "bonus map " + std::to_string(bonus);
        auto manager = Start(after, true);
        ASSERT_TRUE(Complaints().empty()) << name << ": " << Complaints().front();
        EXPECT_TRUE(mApp.m_UserProfile.GetBonusLvl());
        PlayUnattended(*manager, name, true);
        mApp.m_UserProfile.SetBonusLvl(false);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
