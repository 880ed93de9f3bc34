#pragma once
#include "PakLib/ResourceFolder.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CManager.h"
#include "game/res/Res.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/MemoryDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TalvoTest {

/// The engine's headless world over the generated data folder: the real
/// resource manager with the manifest and the "Init" and "Game" groups
/// loaded into memory images, the tuning tables read, a player in Classic
/// on Normal, and controllers made on the recording play field.
class DataPlayFixture : public GameFixture {
protected:
    DataPlayFixture() : mSavedFolder(Talvo::GetResourceFolder())
    {
        Talvo::SetResourceFolder(std::string(KRAVELLA_DATA_DIR) + "/");
        // Images decode into memory images, which need the display's 32-bit
        // pixel format but no window.
        TalvoTest::GiveMemoryDisplay(mApp);
        mApp.LoadResourceManifest();
        for (const char* group : {"Init", "Game"})
            mLoaded = mLoaded && mApp.mResourceManager->LoadResources(group) &&
                      Talvo::ExtractResourcesByName(mApp.mResourceManager, group);
        mApp.LoadBalanseParams();
        mApp.m_UserProfile.SetGameMode(0);
        mApp.m_UserProfile.SetDifficult(1);
        mApp.m_UserProfile.SetBonusLvl(false);
    }
    ~DataPlayFixture() override { Talvo::SetResourceFolder(mSavedFolder); }

    void SetUp() override
    {
        ASSERT_TRUE(mLoaded) << mApp.mResourceManager->GetErrorText();
        ASSERT_TRUE(Complaints().empty()) << Complaints().front();
    }

    /// A controller on the play field with its launcher and aim, campaign
    /// level `level` (0-based) or, with `bonus`, the bonus round after it,
    /// set up and started as the play field does.
    std::unique_ptr<Talvo::CManager> Start(int level, bool bonus = false)
    {
        auto manager = std::make_unique<Talvo::CManager>(&mApp);
        manager->mBoard = &mBoard;
        manager->mGameMode = mApp.m_UserProfile.GetGameMode();
        manager->LoadMachine();
        manager->mMagnet = new Talvo::CMagnet();
        if (bonus)
            manager->SetBonusMap(level);
        else
            manager->SetMap(level);
        manager->InitMap();
        return manager;
    }

    /// Texts of the boxes a designer or a player would have seen.
    std::vector<std::string> Complaints() const
    {
        std::vector<std::string> texts;
        for (const auto& box : mHost.mBox.mShown)
            if (box.mCaption == "Warning For Designer" || box.mCaption == "Error")
                texts.push_back(box.mCaption + ": " + box.mText);
        return texts;
    }

    std::string mSavedFolder;
    bool        mLoaded = true;
};

} // namespace TalvoTest
