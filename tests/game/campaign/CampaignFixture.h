#pragma once
// The campaign's headless world over the generated data folder: the game
// application without a window, the data's "Init" and "Game" groups loaded,
// the real progress map, the host fakes with the fake clock, and one stored
// profile "Tester".
#include "game/app/GameApp.h"
#include "game/controls/CFrameButton.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/support/MemoryDisplay.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TestGameApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace TalvoTest {

class CampaignFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        srand(7);
        Talvo::SetResourceFolder(KRAVELLA_DATA_DIR);
        std::filesystem::remove_all(Talvo::GetUserAppDataFolder() + "/Kravella");
        std::filesystem::remove(Talvo::PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
        mApp = std::make_unique<TalvoTest::TestGameApp>();
        GiveMemoryDisplay(*mApp);
        mApp->LoadResourceManifest();
        // The screens' buttons, fonts, map and dots.
        Talvo::ResourceManager* resources = mApp->mResourceManager;
        for (const char* group : {"Init", "Game"}) {
            ASSERT_TRUE(resources->LoadResources(group)) << resources->GetErrorText();
            ASSERT_TRUE(Talvo::ExtractResourcesByName(resources, group));
        }
        mApp->LoadProgressMap("Data\\ProgressMap.txt");
        ASSERT_TRUE(mApp->m_ProfileManager.AddProfile("Tester"));
    }
    void TearDown() override
    {
        mApp.reset();
        Talvo::SetResourceFolder("");
    }

    // Images of the data folder decode into memory images, which need the
    // display's 32-bit pixel format but no window.
    static void GiveMemoryDisplay(Talvo::TalvoAppBase& app)
    {
        TalvoTest::GiveMemoryDisplay(app);
    }

    /// The current profile "Tester" in `mode` at `level`, stored.
    Talvo::CUserProfile& Player(int mode, int level)
    {
        Talvo::CUserProfile& p = mApp->m_UserProfile;
        p = mApp->m_ProfileManager.m_Profiles.front();
        p.SetGameMode(mode);
        if (mode == 0)
            p.m_ClassicLevel = level;
        else
            p.m_StrategyLevel = level;
        p.SavedInGame(mode, true);
        mApp->m_ProfileManager.UpdateProfile(p, true, false);
        return p;
    }

    /// The profile "Tester" as the profiles file holds it now.
    Talvo::CUserProfile Stored() const
    {
        Talvo::CProfileManager profiles;
        profiles.m_DataPath = mApp->m_DataPath;
        EXPECT_EQ(profiles.LoadProfiles(), 0);
        EXPECT_EQ(profiles.GetNrOfProfiles(), 1);
        return profiles.m_Profiles.empty() ? Talvo::CUserProfile() : profiles.m_Profiles.front();
    }

    std::string SavedGame(const char* file) const { return mApp->m_DataPath + "/Profiles/Tester/" + file; }
    std::string HiScoreFile() const { return mApp->m_DataPath + "/Profiles/HiScoreC.dat"; }

    /// Runs a transition to its end.
    template <typename T>
    void Finish(T* transition, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            transition->Update();
    }
    bool Shown(Talvo::Widget* screen) const { return mApp->mWidgetManager->HasWidget(screen); }

    /// Presses and releases the mouse on the middle of `widget` through the
    /// widget manager, as a player's click arrives.
    void Click(Talvo::Widget* widget)
    {
        int x = widget->mWidth / 2;
        int y = widget->mHeight / 2;
        for (Talvo::WidgetContainer* w = widget; w != nullptr; w = w->mParent) {
            x += w->mX;
            y += w->mY;
        }
        Talvo::WidgetManager* manager = mApp->mWidgetManager;
        manager->MouseMove(x, y);
        manager->MouseDown(x, y, 1);
        manager->MouseUp(x, y, 1);
    }

    TalvoTest::ScopedHostFakes               mFakes;
    std::unique_ptr<TalvoTest::TestGameApp>  mApp;
};

} // namespace TalvoTest
