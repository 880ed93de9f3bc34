// The campaign hub drawn from the generated data under the offscreen
// driver, kept as a PNG in the build folder for a person to look at.
#include "game/app/CUserProfile.h"
#include "game/app/TuningTables.h"
#include "game/campaign/CampaignHub.h"
#include "game/res/Res.h"
#include "tests/support/ScreenshotFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Talvo;

class CampaignScreenshotTest : public TalvoTest::ScreenshotFixture {
protected:
    CampaignScreenshotTest() : ScreenshotFixture(KRAVELLA_DATA_DIR) {}
};

TEST_F(CampaignScreenshotTest, HubOfTheDesertWithTwoUpgrades)
{
    ASSERT_NO_FATAL_FAILURE(Load({"Init", "Game"}));
    TuningTables tuning;
    tuning.LoadProgressMap("Data\\ProgressMap.txt");
    CUserProfile profile;
    profile.SetGameMode(0);
    profile.m_ClassicLevel = 18;      // the desert's fourth level
    profile.UnlockBonusItem(18, 2);   // the jungle's six upgrades and two of the desert's
    auto hub = std::make_unique<CampaignHub>(&profile, &tuning);
    ASSERT_TRUE(hub->m_HouseLoaded);
    ASSERT_NO_FATAL_FAILURE(Show(std::move(hub)));
    Keep(std::string(SCREENSHOT_DIR) + "/campaign_hub.png");
    EXPECT_TRUE(mBox.mShown.empty());

    // The house's corner holds a picture, not the black fill.
    EXPECT_GT(ColoursIn(CampaignHub::kHouseX, CampaignHub::kHouseY, 160, 128), 500u);
}

} // namespace
