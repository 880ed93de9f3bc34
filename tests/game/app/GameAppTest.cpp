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

// Each test starts with a new application and without the data folder and preferences an earlier
// test wrote. Members are destroyed in reverse order of declaration, so boards go before the
// application and the application before the fakes, which keeps the fake message box readable
// after mApp is reset.
class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The wipe has to come before the construction, because the application's constructor
        // makes the Profiles folder again. Neither call throws when there is nothing to remove.
        std::filesystem::remove_all(Talvo::GetUserAppDataFolder() + "/Kravella");
        std::filesystem::remove(Talvo::PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
        mApp = std::make_unique<GameTestApp>();
    }
    void TearDown() override
    {
        // The boards were built with a pointer to the application, so they go first. A test may
        // already have reset mApp itself; resetting the empty pointer again does nothing.
        mBoards.clear();
        mApp.reset();
    }

    // The fixture owns the board. The returned pointer stays good when more boards are added,
    // since a growing vector moves the unique_ptrs and not the boards they point to.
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
    // The profile manager keeps its own copy of the path, so it is checked apart from the
    // application's.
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
    // This is a reference to the manager's live list, so the AddScreen below shows in it. The
    // front is the bottom of the stack and the back is the top.
    const std::list<Talvo::Widget*>& widgets = mApp->mWidgetManager->mWidgets;
    const std::vector<Talvo::Widget*> expected = {mApp->m_WideScrennBars, mApp->m_FadeWidget,
                                                  mApp->m_Przesuwacz, mApp->m_Zwieracz};
    EXPECT_EQ(std::vector<Talvo::Widget*>(widgets.begin(), widgets.end()), expected);

    Talvo::Widget screen;
    mApp->AddScreen(&screen);
    EXPECT_EQ(widgets.front(), &screen) << "screens go below the overlays";
    // The screen lives on the stack, while the application's destructor deletes the screens still
    // in its manager. It must be taken out before TearDown runs.
    mApp->mWidgetManager->RemoveWidget(&screen);
}

TEST_F(GameAppTest, FocusLossPausesEveryBoardAndRegainingLeavesThemPaused)
{
    Board* running = AddBoard(false);
    Board* paused = AddBoard(true);
    mApp->LostFocus();
    // The board that was paused already must get the same marks as the running one, so the focus
    // loss may not skip it.
    for (Board* board : {running, paused}) {
        EXPECT_TRUE(board->mPaused);
        EXPECT_TRUE(board->mFocusLost);
        EXPECT_TRUE(board->mShowPauseText);
    }
    EXPECT_TRUE(Board::IsAnyBoardPaused());

    mApp->GotFocus();
    for (Board* board : {running, paused}) {
        // Regaining focus clears mFocusLost alone; mPaused stays set even on the board that was
        // running before.
        EXPECT_TRUE(board->mPaused) << "a board waits for the player to resume it";
        EXPECT_FALSE(board->mFocusLost);
    }
}

TEST_F(GameAppTest, DestructorStoresTheProfileAndTheSettings)
{
    // The path is copied because mApp is gone by the time the files are read.
    const std::string data = mApp->m_DataPath;
    mApp->m_UserProfile.SetUserName("Anna");
    mApp->m_UserProfile.SetGameMode(1);
    mApp->mMusicVolume = 0.5;
    mApp->mSfxVolume = 0.25;
    mApp->mIsWindowed = true;
    // Resetting runs the destructor, the step under test; no save is called by hand here.
    mApp.reset();

    // A separate manager reads the folder, so the checks below see what reached the disk and not
    // what was left in memory.
    Talvo::CProfileManager profiles;
    profiles.m_DataPath = data;
    ASSERT_EQ(profiles.LoadProfiles(), 0);
    ASSERT_EQ(profiles.GetNrOfProfiles(), 1);
    EXPECT_EQ(profiles.m_Profiles.front().GetProfileUserName(), "Anna");
    EXPECT_EQ(profiles.m_Profiles.front().GetGameMode(), 1);

    const std::string settings = TalvoTest::ReadFile(data + "/Settings.dat");
    ASSERT_EQ(settings.size(), 29u);
    // Volumes are stored as whole percents: 0.5 becomes 50 and 0.25 becomes 25. The integer at
    // offset 12 is the full-screen flag, the reverse of mIsWindowed, so a windowed game gives 0.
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
    // No user name was set, so the exit must add no entry to the list. The settings do not depend
    // on a player and are still written in full.
    EXPECT_EQ(profiles.GetNrOfProfiles(), 0);
    EXPECT_EQ(TalvoTest::ReadFile(data + "/Settings.dat").size(), 29u);
}

TEST_F(GameAppTest, SettingsRoundTripThroughTheDataFolderAndACutFileIsIgnored)
{
    mApp->mMusicVolume = 0.4;
    mApp->mIsWindowed = true;
    ASSERT_EQ(mApp->SaveUserSettings(), 0);
    // Both values are changed in memory first, so finding the old ones after the read proves that
    // they came from the file.
    mApp->mMusicVolume = 0.85;
    mApp->mIsWindowed = false;
    EXPECT_EQ(mApp->ReadUserSettings(), 0);
    EXPECT_DOUBLE_EQ(mApp->mMusicVolume, 0.4);
    EXPECT_TRUE(mApp->mIsWindowed);

    const std::string file = mApp->m_DataPath + "/Settings.dat";
    // 20 of the 29 bytes remain, which is five whole integers with the rest missing, so the reader
    // has to refuse the file by its length.
    ASSERT_TRUE(TalvoTest::WriteFile(file, TalvoTest::ReadFile(file).substr(0, 20)));
    EXPECT_EQ(mApp->ReadUserSettings(), -1);
    EXPECT_DOUBLE_EQ(mApp->mMusicVolume, 0.4) << "nothing of a cut file is applied";
    // The flag was true just before this read, so a refused file does not leave it alone: it falls
    // back to full screen.
    EXPECT_FALSE(mApp->mIsWindowed) << "as on a first run: full screen";
}

TEST_F(GameAppTest, DestructorDeletesTheScreensLeftInTheManager)
{
    // The flag is a local that outlives the reset below, because the screen's destructor writes
    // through the pointer to it.
    bool deleted = false;
    mApp->AddScreen(new TalvoTest::WitnessScreen(&deleted));
    mApp.reset();
    EXPECT_TRUE(deleted);
}

TEST_F(GameAppTest, DestructorDeletesTheNewScreenOfATransitionCutShort)
{
    // The run ends while the fade or the shutter still hides the old screen.
    bool fadedDeleted = false;
    bool shutDeleted = false;
    // There is no old screen in either transition. Each overlay gets its own screen and flag, so
    // one that fails to delete its screen cannot hide behind the other.
    mApp->m_FadeWidget->RunTrasition(nullptr, new TalvoTest::WitnessScreen(&fadedDeleted));
    mApp->m_Zwieracz->RunTrasition(nullptr, new TalvoTest::WitnessScreen(&shutDeleted));
    mApp.reset();
    EXPECT_TRUE(fadedDeleted);
    EXPECT_TRUE(shutDeleted);
}

} // namespace

namespace {

// A failed ASSERT returns from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
// stop the test as well.
void Touch(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(TalvoTest::WriteFile(path, "x"));
}

} // namespace

TEST_F(GameAppTest, TheStartRemovesWhatInterruptedSavesLeftAndNothingElse)
{
    const std::string data = mApp->m_DataPath;
    // The old application must be gone before the files are laid out. Assigning a new one over it
    // would run the new constructor first and the old destructor, which writes the settings, after
    // it.
    mApp.reset();
    // A leftover is the name of one of the game's data files followed by .tmp, or by .tmp- and six
    // characters such as Ab12Cd. They are placed in the data folder, in Profiles and in a player's
    // folder, so the sweep has to reach all three levels.
    const std::vector<std::string> leftovers = {
        data + "/Settings.dat.tmp",          data + "/Settings.dat.tmp-Ab12Cd",
        data + "/Profiles/Profiles.dat.tmp", data + "/Profiles/HiScoreC.dat.tmp-zz9x0Q",
        data + "/Profiles/Anna/Classic.dat.tmp",
    };
    // These are near misses: real data files, a damaged copy kept aside, a .tmp file with a
    // foreign name, and a suffix of seven characters instead of six.
    const std::vector<std::string> kept = {
        data + "/Profiles/Profiles.dat",         data + "/Profiles/Profiles.dat.damaged",
        data + "/Profiles/notes.tmp",            data + "/Profiles/Anna/Classic.dat",
        data + "/Profiles/Anna/Classic.dat.tmp-toolong",
    };
    for (const std::string& path : leftovers)
        ASSERT_NO_FATAL_FAILURE(Touch(path));
    for (const std::string& path : kept)
        ASSERT_NO_FATAL_FAILURE(Touch(path));
    std::filesystem::create_directories(data + "/Profiles/Bob/Survival.dat.tmp");  // no file of ours

    // The constructor does the sweep, so the checks can follow at once.
    mApp = std::make_unique<GameTestApp>();
    for (const std::string& path : leftovers)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const std::string& path : kept)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(std::filesystem::is_directory(data + "/Profiles/Bob/Survival.dat.tmp"));
}

TEST_F(GameAppTest, AStaleTemporaryFileIsWrittenOverAndGoesWithTheSave)
{
    const std::string profiles = mApp->m_DataPath + "/Profiles";
    // The file is laid down after the application was built, so the sweep at the start cannot have
    // removed it and the save has to cope with it.
    ASSERT_NO_FATAL_FAILURE(Touch(profiles + "/Profiles.dat.tmp"));
    mApp->m_ProfileManager.AddProfile("Anna");
    ASSERT_EQ(mApp->m_ProfileManager.SaveProfiles(), 0);
    EXPECT_EQ(TalvoTest::CountTemporaryFiles(profiles), 0);
    EXPECT_TRUE(std::filesystem::exists(profiles + "/Profiles.dat"));
}

TEST_F(GameAppTest, FailedSavesAreToldOncePerFileAndTheGameGoesOn)
{
    const std::string profiles = mApp->m_DataPath + "/Profiles";
    mApp->m_UserProfile.SetUserName("Anna");
    mApp->m_UserProfile.SetGameScore(2500);
    {
        // The limit holds to the end of the block, so both rounds of saving below fail.
        TalvoTest::ScopedFileSizeLimit full(0);  // a full disk: nothing can be written
        EXPECT_EQ(mApp->m_ProfileManager.UpdateProfile(mApp->m_UserProfile, true, false), -1);
        mApp->UpdateHiScore(&mApp->m_UserProfile);
        mApp->ShowStoreNotices();
        // The same file fails a second time after its notice was shown, and this must add no
        // further box.
        EXPECT_EQ(mApp->m_ProfileManager.UpdateProfile(mApp->m_UserProfile, true, false), -1);
        mApp->ShowStoreNotices();
    }
    // Two boxes for three failed saves: one for the profiles, one for the hi-score table, and none
    // for the repeated profiles failure.
    ASSERT_EQ(mFakes.mBox.mShown.size(), 2u);
    const Talvo::MessageBoxRequest& first = mFakes.mBox.mShown[0];
    EXPECT_EQ(first.mCaption, "Error");
    EXPECT_NE(first.mText.find("Could not save the player profiles to\n" + profiles + "/Profiles.dat\n"),
              std::string::npos)
        << first.mText;
    EXPECT_NE(first.mText.find("The game goes on"), std::string::npos) << first.mText;
    EXPECT_NE(mFakes.mBox.mShown[1].mText.find("the hi-score table to\n" + profiles + "/HiScoreC.dat"),
              std::string::npos)
        << mFakes.mBox.mShown[1].mText;
    EXPECT_FALSE(mApp->mShutdown);
    EXPECT_EQ(mApp->mExitStatus, 0) << "a failed save is no fatal error";

    // Saved at exit, the profiles are not told of again; the settings are.
    {
        TalvoTest::ScopedFileSizeLimit full(0);
        mApp.reset();
    }
    // The two earlier boxes plus one for the settings. The destructor's failed profile save adds
    // none, as that file was told of before.
    ASSERT_EQ(mFakes.mBox.mShown.size(), 3u);
    EXPECT_NE(mFakes.mBox.mShown[2].mText.find("Could not save the settings to"), std::string::npos)
        << mFakes.mBox.mShown[2].mText;
}

TEST_F(GameAppTest, ADamagedProfilesFileKeptAsideIsToldOnce)
{
    const std::string file = mApp->m_DataPath + "/Profiles/Profiles.dat";
    mApp->m_ProfileManager.AddProfile("Anna");
    ASSERT_EQ(mApp->m_ProfileManager.SaveProfiles(), 0);
    const std::string whole = TalvoTest::ReadFile(file);
    // Taking seven bytes off the end leaves a file that starts correctly but stops too early.
    ASSERT_TRUE(TalvoTest::WriteFile(file, whole.substr(0, whole.size() - 7)));

    mApp->m_ProfileManager.LoadProfiles();
    mApp->ShowStoreNotices();
    // Loading and asking again must not bring the notice back, so the count below stays at one.
    mApp->m_ProfileManager.LoadProfiles();
    mApp->ShowStoreNotices();
    ASSERT_EQ(mFakes.mBox.mShown.size(), 1u);
    EXPECT_NE(mFakes.mBox.mShown[0].mText.find("kept as\n" + file + ".damaged"), std::string::npos)
        << mFakes.mBox.mShown[0].mText;
    // The copy kept aside holds the cut file byte for byte, so what was left of the player's data
    // is still there.
    EXPECT_EQ(TalvoTest::ReadFile(file + ".damaged"), whole.substr(0, whole.size() - 7));
}
