// The application object without a window: its folders, the overlays,
// focus changes over the play fields and what its destructor writes.
#include "game/app/GameApp.h"

#include "game/app/CProfileManager.h"
#include "game/field/Board.h"
#include "game/screens/FadeWidget.h"
#include "game/screens/Przesuwacz.h"
#include "game/screens/WideScrennBars.h"
#include "game/screens/Zwieracz.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/game/app/GameAppTestApp.h"
#include "tests/game/app/RecordFiles.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

using Talvo::Board;
using TalvoTest::GameTestApp;

class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove_all(Talvo::GetUserAppDataFolder() + "/Kravella");
        std::filesystem::remove(Talvo::PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
        mApp = std::make_unique<GameTestApp>();
    }
    void TearDown() override
    {
        mBoards.clear();
        mApp.reset();
    }

    Board* AddBoard(bool paused)
    {
        mBoards.push_back(std::make_unique<Board>(mApp.get()));
        mBoards.back()->mPaused = paused;
        return mBoards.back().get();
    }

    TalvoTest::ScopedHostFakes          mFakes;
    std::unique_ptr<GameTestApp>        mApp;
    std::vector<std::unique_ptr<Board>> mBoards;
};

TEST_F(GameAppTest, ThePerUserFolderLiesInTheApplicationDataFolder)
{
    const std::string expected = Talvo::GetUserAppDataFolder() + "/Kravella";
    EXPECT_EQ(mApp->m_DataPath, expected);
    EXPECT_EQ(mApp->m_ProfileManager.m_DataPath, expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected + "/Profiles"));
    EXPECT_EQ(Talvo::gGameApp, mApp.get());
}

TEST_F(GameAppTest, ConstructorSetsTheGamesFrameworkValues)
{
    EXPECT_EQ(mApp->mWindowTitle, "Kravella!");
    EXPECT_EQ(mApp->mProductTitle, "Kravella!");
    EXPECT_EQ(mApp->mRegKey, "Quorrin\\TalvoAppFramework\\Kravella");
    EXPECT_EQ(mApp->mWidth, 800);
    EXPECT_EQ(mApp->mHeight, 600);
    EXPECT_TRUE(mApp->mDisplayPacedUpdates);
    EXPECT_FALSE(mApp->mLoadOnStart);
    EXPECT_FLOAT_EQ(mApp->m_SpeedParams[1][3].factor, 1.0f);
    EXPECT_FLOAT_EQ(mApp->m_StrategyTimers[0], 0.9f);
    EXPECT_FLOAT_EQ(mApp->m_StrategyTimers[1], 0.7f);
}

TEST_F(GameAppTest, OverlaysLieInTheirOrderWithTheShutterOnTop)
{
    const std::list<Talvo::Widget*>& widgets = mApp->mWidgetManager->mWidgets;
    const std::vector<Talvo::Widget*> expected = {mApp->m_WideScrennBars, mApp->m_FadeWidget,
                                                  mApp->m_Przesuwacz, mApp->m_Zwieracz};
    EXPECT_EQ(std::vector<Talvo::Widget*>(widgets.begin(), widgets.end()), expected);

    Talvo::Widget screen;
    mApp->AddScreen(&screen);
    EXPECT_EQ(widgets.front(), &screen) << "screens go below the overlays";
    mApp->mWidgetManager->RemoveWidget(&screen);
}

TEST_F(GameAppTest, FocusLossPausesEveryBoardAndRegainingLeavesThemPaused)
{
    Board* running = AddBoard(false);
    Board* paused = AddBoard(true);
    mApp->LostFocus();
    for (Board* board : {running, paused}) {
        EXPECT_TRUE(board->mPaused);
        EXPECT_TRUE(board->mFocusLost);
        EXPECT_TRUE(board->mShowPauseText);
    }
    EXPECT_TRUE(Board::IsAnyBoardPaused());

    mApp->GotFocus();
    for (Board* board : {running, paused}) {
        EXPECT_TRUE(board->mPaused) << "a board waits for the player to resume it";
        EXPECT_FALSE(board->mFocusLost);
    }
}

TEST_F(GameAppTest, DestructorStoresTheProfileAndTheSettings)
{
    const std::string data = mApp->m_DataPath;
    mApp->m_UserProfile.SetUserName("Anna");
    mApp->m_UserProfile.SetGameMode(1);
    mApp->mMusicVolume = 0.5;
    mApp->mSfxVolume = 0.25;
    mApp->mIsWindowed = true;
    mApp.reset();

    Talvo::CProfileManager profiles;
    profiles.m_DataPath = data;
    ASSERT_EQ(profiles.LoadProfiles(), 0);
    ASSERT_EQ(profiles.GetNrOfProfiles(), 1);
    EXPECT_EQ(profiles.m_Profiles.front().GetProfileUserName(), "Anna");
    EXPECT_EQ(profiles.m_Profiles.front().GetGameMode(), 1);

    const std::string settings = TalvoTest::ReadFile(data + "/Settings.dat");
    ASSERT_EQ(settings.size(), 29u);
    EXPECT_EQ(TalvoTest::Int32At(settings, 0), 50);
    EXPECT_EQ(TalvoTest::Int32At(settings, 4), 25);
    EXPECT_EQ(TalvoTest::Int32At(settings, 12), 0) << "windowed";
    EXPECT_EQ(TalvoTest::CountTemporaryFiles(data), 0);
    EXPECT_EQ(TalvoTest::CountTemporaryFiles(data + "/Profiles"), 0);
}

TEST_F(GameAppTest, DestructorWithoutAPlayerWritesNoNamelessProfile)
{
    const std::string data = mApp->m_DataPath;
    mApp.reset();
    Talvo::CProfileManager profiles;
    profiles.m_DataPath = data;
    profiles.LoadProfiles();
    EXPECT_EQ(profiles.GetNrOfProfiles(), 0);
    EXPECT_EQ(TalvoTest::ReadFile(data + "/Settings.dat").size(), 29u);
}

TEST_F(GameAppTest, SettingsRoundTripThroughTheDataFolderAndACutFileIsIgnored)
{
    mApp->mMusicVolume = 0.4;
    mApp->mIsWindowed = true;
    ASSERT_EQ(mApp->SaveUserSettings(), 0);
    mApp->mMusicVolume = 0.85;
    mApp->mIsWindowed = false;
    EXPECT_EQ(mApp->ReadUserSettings(), 0);
    EXPECT_DOUBLE_EQ(mApp->mMusicVolume, 0.4);
    EXPECT_TRUE(mApp->mIsWindowed);

    const std::string file = mApp->m_DataPath + "/Settings.dat";
    ASSERT_TRUE(TalvoTest::WriteFile(file, TalvoTest::ReadFile(file).substr(0, 20)));
    EXPECT_EQ(mApp->ReadUserSettings(), -1);
    EXPECT_DOUBLE_EQ(mApp->mMusicVolume, 0.4) << "nothing of a cut file is applied";
    EXPECT_FALSE(mApp->mIsWindowed) << "as on a first run: full screen";
}

TEST_F(GameAppTest, DestructorDeletesTheScreensLeftInTheManager)
{
    bool deleted = false;
    mApp->AddScreen(new TalvoTest::WitnessScreen(&deleted));
    mApp.reset();
    EXPECT_TRUE(deleted);
}

} // namespace
