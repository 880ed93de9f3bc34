// The start-up as the game runs it: a data folder made here, the real
// window and display under the offscreen driver, the real main loop on the
// fake clock, the logo and title screens, the loading thread and the quit box.
#include "game/app/GameApp.h"

#include "game/app/CProfileManager.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "game/screens/CConfirmCloseGameWidgetINV.h"
#include "game/screens/CommScreen.h"
#include "game/screens/MainMenu.h"
#include "game/screens/Przesuwacz.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/Zwieracz.h"
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/platform/GLRenderer.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/KeyCodes.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/game/app/GameAppTestApp.h"
#include "tests/game/app/RecordFiles.h"
#include "tests/support/GameDataFolder.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Talvo::Board;
using Talvo::GameApp;
using TalvoTest::GameTestApp;

// Counts the widgets now in the manager that are a T or derive from it. A widget taken out of the
// manager is not counted, even if its deletion is still pending.
template <typename T>
int CountInManager(GameApp& app)
{
    const std::list<Talvo::Widget*>& widgets = app.mWidgetManager->mWidgets;
    return static_cast<int>(std::count_if(widgets.begin(), widgets.end(),
                                          [](Talvo::Widget* w) { return dynamic_cast<T*>(w) != nullptr; }));
}

// Runs a real GameApp against faked host services. Each test calls Start, which builds the
// application and runs Init; the main loop runs just in those tests that also call the
// application's own Start.
class GameAppDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user folder is the same for each test, so profiles, settings and preferences left by
        // the one before are removed first. Otherwise the outcome would depend on the order of the
        // tests.
        std::filesystem::remove_all(Talvo::GetUserAppDataFolder() + "/Kravella");
        std::filesystem::remove(Talvo::PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
        mData = TalvoTest::MakeTempDir("gamedata");
    }
    void TearDown() override
    {
        // The boards were made with a pointer to the application, so they have to go before it
        // does.
        mBoards.clear();
        mApp.reset();
        Talvo::SetResourceFolder("");
    }

    /// Writes the data folder and a windowed settings file, then makes the
    /// application and runs its Init.
    void Start(const TalvoTest::GameDataOptions& options, bool without3D = false, const std::string& renderer = "")
    {
        std::string error;
        // A failed ASSERT leaves just this helper and not the test that called it. That is why
        // callers wrap Start in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(TalvoTest::WriteGameDataFolder(mData, options, &error)) << error;
        Talvo::SetResourceFolder(mData);
        mApp = std::make_unique<GameTestApp>();
        // These settings have to be in place between the constructor and Init, because Init is
        // where the display is set up and the start-up decisions are made.
        mApp->mWithout3D = without3D;
        mApp->mRendererName = renderer;
        // With the fake clock the main loop does not wait for real time, so thousands of passes
        // finish quickly. The loader thread still runs in real time, which some tests have to
        // allow for.
        mApp->mStepClock = &mFakes.mClock;
        // Written after the constructor, which provides m_DataPath, and before Init, so that the
        // settings are already there at start-up.
        ASSERT_TRUE(TalvoTest::WriteFile(mApp->m_DataPath + "/Settings.dat",
                                         TalvoTest::SettingsBytes(85, 85, 0, 0, -1, -1, 0, 0)));
        mApp->Init();
    }

    // Joins the boxes shown so far into one line, so a failed check says what the game complained
    // about.
    std::string BoxTexts() const
    {
        std::string texts;
        for (const Talvo::MessageBoxRequest& box : mFakes.mBox.mShown)
            texts += "[" + box.mCaption + ": " + box.mText + "]";
        return texts;
    }

    // The fixture keeps ownership, and the returned pointer is good until TearDown. Holding each
    // board by unique_ptr keeps its address fixed when the vector grows.
    Board* AddBoard(bool paused)
    {
        mBoards.push_back(std::make_unique<Board>(mApp.get()));
        mBoards.back()->mPaused = paused;
        return mBoards.back().get();
    }

    // Declared first and therefore destroyed last, after the application that points at its clock.
    TalvoTest::ScopedHostFakes          mFakes;
    std::string                         mData;
    std::unique_ptr<GameTestApp>        mApp;
    std::vector<std::unique_ptr<Board>> mBoards;
};

// A speed line that would change the tables if the file were read.
constexpr const char* kBalanceLine = "CLASSIC,SPEED,EASY,3.5,2\n";

TEST_F(GameAppDisplayTest, WithoutThreeDTheErrorBoxShowsAndNothingIsLoaded)
{
    TalvoTest::GameDataOptions options;
    options.mBalanceParams = kBalanceLine;
    ASSERT_NO_FATAL_FAILURE(Start(options, true));

    ASSERT_EQ(mFakes.mBox.mShown.size(), 1u) << BoxTexts();
    EXPECT_EQ(mFakes.mBox.mShown[0].mCaption, "Error");
    EXPECT_EQ(mFakes.mBox.mShown[0].mText,
              "You need hardware acceleration to play this game!\nSee it's technical requirements for details.");
    EXPECT_TRUE(mApp->mShutdown);
    // The file written for this test would have set 3.5, so 1.0 shows that Init stopped before
    // reading it.
    EXPECT_FLOAT_EQ(mApp->m_SpeedParams[0][0].factor, 1.0f) << "the tuning file was not read";
    ASSERT_NE(mApp->mMusic, nullptr);
    EXPECT_TRUE(mApp->mMusic->mLoaded.empty());
    EXPECT_EQ(mApp->m_CommScreen, nullptr);
    EXPECT_EQ(mApp->mResourceManager->GetNumResources("Init"), 0) << "not even the manifest was read";

    // Init has already set mShutdown, so the loop must return without a single update.
    mApp->Start();  // the main loop ends at once
    EXPECT_EQ(mApp->mUpdateCount, 0);
}

// A GL that draws on a graphics card.
constexpr const char* kHardwareRenderer = "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)";

TEST_F(GameAppDisplayTest, WithThreeDInitLoadsTheGroupTracksLogoAndTuning)
{
    TalvoTest::GameDataOptions options;
    options.mBalanceParams = kBalanceLine;
    ASSERT_NO_FATAL_FAILURE(Start(options, false, kHardwareRenderer));

    EXPECT_TRUE(mFakes.mBox.mShown.empty()) << BoxTexts();
    EXPECT_FALSE(mApp->mShutdown);
    ASSERT_TRUE(mApp->Is3DAccelerated());
    // An ASSERT, since the cursor comparison below would also hold if both sides were null.
    ASSERT_NE(Talvo::IMAGE_CURSOR_IDLE, nullptr);
    EXPECT_NE(Talvo::FONT_DEFAULT, nullptr);
    for (int cursor = 0; cursor < 3; ++cursor)
        EXPECT_EQ(mApp->mCursorImages[cursor], Talvo::IMAGE_CURSOR_IDLE);

    ASSERT_NE(mApp->mMusic, nullptr);
    ASSERT_EQ(mApp->mMusic->mLoaded.size(), 18u);
    // Tracks are loaded in order, each under its index in kMusicFiles. The two literal names
    // further down pin the ends of that table, which a comparison with the table itself could not
    // do.
    for (int track = 0; track < 18; ++track) {
        EXPECT_EQ(mApp->mMusic->mLoaded[track].first, track);
        EXPECT_EQ(mApp->mMusic->mLoaded[track].second, GameApp::kMusicFiles[track]);
    }
    EXPECT_EQ(mApp->mMusic->mLoaded[0].second, "music/Jungle_Music.ogg");
    EXPECT_EQ(mApp->mMusic->mLoaded[17].second, "music/New_Highscore.ogg");

    ASSERT_NE(mApp->m_CommScreen, nullptr);
    EXPECT_EQ(mApp->m_CommScreen->GetLogoCount(), 1u);
    // The logo screen needs the focus to receive input from the first moment.
    EXPECT_EQ(mApp->mWidgetManager->mFocusWidget, mApp->m_CommScreen);
    EXPECT_FLOAT_EQ(mApp->m_SpeedParams[0][0].factor, 3.5f) << "the tuning tables were read";
}

TEST_F(GameAppDisplayTest, OverAGLThatRasterisesOnTheProcessorTheGameDrawsInSoftwareInEveryScreenMode)
{
    // The name alone decides. The Radeon name contains "LLVM 15.0.6" just as the llvmpipe one
    // does, so looking for "LLVM" would wrongly put a graphics card among the software renderers.
    const struct {
        const char* mRenderer;
        bool        m3D;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"softpipe", false},
        {"Software Rasterizer", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
        {kHardwareRenderer, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mRenderer);
        // Starts a whole new application for each name. The previous one has been shut down and
        // released at the end of the round, so two of them do not exist side by side.
        ASSERT_NO_FATAL_FAILURE(Start({}, false, c.mRenderer));
        EXPECT_TRUE(mFakes.mBox.mShown.empty()) << BoxTexts();
        EXPECT_FALSE(mApp->mShutdown);
        EXPECT_EQ(mApp->Is3DAccelerated(), c.m3D);
        // The application's flag and the kind of screen image must agree, as both tell whether
        // drawing goes through 3-D.
        EXPECT_EQ(Talvo::DDImage::Check3D(mApp->mDDInterface->GetScreenImage()), c.m3D);
        EXPECT_NE(Talvo::IMAGE_CURSOR_IDLE, nullptr) << "the game went on to load";
        // A change of screen mode asks for 3-D again only where it is the faster.
        mApp->SwitchScreenMode();
        EXPECT_EQ(mApp->Is3DAccelerated(), c.m3D);
        mApp->Shutdown();
        mApp.reset();
        // The fakes live as long as the test, so boxes from one round would otherwise count in the
        // next.
        mFakes.mBox.mShown.clear();
    }

    // This machine's own GL is read and its rule applied.
    ASSERT_NO_FATAL_FAILURE(Start({}));
    EXPECT_FALSE(mApp->mGLRenderer.empty()) << "the window's renderer was read";
    // The expected value depends on the machine running the test, so it is worked out from the
    // renderer name with the game's own rule.
    EXPECT_EQ(mApp->Is3DAccelerated(), !Talvo::IsSoftwareRasterizer(mApp->mGLRenderer)) << mApp->mGLRenderer;
}

TEST_F(GameAppDisplayTest, OneFolderHoldsTheGamesDataAndAnEarlierSoundCacheMovesIntoIt)
{
    namespace fs = std::filesystem;
    const std::string user = Talvo::GetUserAppDataFolder();
    const std::string data = user + "/Kravella";
    const std::string oldFolder = user + "/Kravella!";
    // SetUp clears the current folder but not this older one, so leftovers are removed here.
    fs::remove_all(oldFolder);
    fs::create_directories(oldFolder + "/cached/sounds");
    ASSERT_TRUE(TalvoTest::WriteFile(oldFolder + "/cached/sounds/click.wav", "decoded"));
    // A player of an earlier run, in the folder that stays.
    {
        // The block ends the manager's life before the application starts, so the player can reach
        // it just through the saved files.
        Talvo::CProfileManager profiles;
        profiles.m_DataPath = data;
        profiles.AddProfile("Anna");
        ASSERT_EQ(profiles.SaveProfiles(), 0);
    }

    ASSERT_NO_FATAL_FAILURE(Start(TalvoTest::GameDataOptions{}));
    EXPECT_EQ(mApp->m_DataPath, data);
    EXPECT_EQ(Talvo::GetAppDataFolder(), data + "/") << "the framework's files (the sound cache) go there too";
    // The content is compared, not just the name, so this proves that the earlier file was moved
    // and not created anew.
    EXPECT_EQ(TalvoTest::ReadFile(data + "/cached/sounds/click.wav"), "decoded");
    EXPECT_FALSE(fs::exists(oldFolder)) << "the emptied folder goes";
    mApp->m_ProfileManager.LoadProfiles();
    // The folder already held a player when the sound cache moved in. Finding that player again
    // shows that the two were merged and nothing was replaced.
    ASSERT_EQ(mApp->m_ProfileManager.GetNrOfProfiles(), 1);
    EXPECT_EQ(mApp->m_ProfileManager.m_Profiles.front().GetProfileUserName(), "Anna");
}

TEST_F(GameAppDisplayTest, AFailedSaveDuringTheRunIsToldAtTheNextPassAndTheRunGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    GameTestApp& app = *mApp;
    // Stays at -1 unless the step below runs, so the check after the loop can tell that the
    // failure really took place.
    int savedAt = -1;
    size_t boxesAfterThePass = 0;
    app.mOnUpdate = [&] {
        if (app.mUpdateCount == 10) {
            // Lets no file grow beyond 0 bytes, which makes the save fail as on a full disk. The
            // limit ends with this block, before the later passes.
            TalvoTest::ScopedFileSizeLimit full(0);
            app.m_ProfileManager.AddProfile("Anna");
            EXPECT_EQ(app.m_ProfileManager.SaveProfiles(), -1);
            savedAt = app.mUpdateCount;
        }
        // Takes the count five passes after the failure, so the box is known to appear while the
        // game runs and not just at its end.
        if (app.mUpdateCount == 15)
            boxesAfterThePass = mFakes.mBox.mShown.size();
        if (app.mUpdateCount >= 25)
            app.Shutdown();
    };
    // Blocks until the callback calls Shutdown, so the lines below see the finished run.
    app.Start();
    ASSERT_EQ(savedAt, 10);
    EXPECT_EQ(boxesAfterThePass, 1u) << BoxTexts();
    EXPECT_GE(app.mUpdateCount, 25) << "the run went on";
    EXPECT_NE(BoxTexts().find("Could not save the player profiles"), std::string::npos) << BoxTexts();
    // A failed save is reported but is not fatal, so the program still ends with 0.
    EXPECT_EQ(app.mExitStatus, 0);
}

TEST_F(GameAppDisplayTest, LogoHandsOverToTitleWhichLoadsGameWithProgressThenLeadsToTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_FALSE(mApp->mShutdown) << BoxTexts();
    GameTestApp& app = *mApp;
    // Has to be closed before the loop starts, or the loader could finish before the first
    // progress value is taken.
    app.mGate->Close();  // one resource per tick from here
    const uint32_t windowId = app.mWindow->GetWindowId();

    // These three hold the pass at which each stage was first seen, and -1 until then. The
    // callback uses them to run each stage once and in order.
    int titleAt = -1;
    int completeAt = -1;
    int clickedAt = -1;
    std::vector<float> progress;
    // Kept because the application's own pointer changes at the handover. In the callback it
    // serves just for the lookup in the manager.
    Talvo::CommScreen* logo = app.m_CommScreen;
    bool logoLeftManager = false;
    app.mOnUpdate = [&] {
        if (titleAt < 0 && app.m_TitleScreen != nullptr) {
            titleAt = app.mUpdateCount;
            logoLeftManager = !app.mWidgetManager->HasWidget(logo);
        }
        if (app.m_TitleScreen != nullptr && completeAt < 0) {
            // Read before the next resource is allowed, so each value belongs to the loading done
            // up to the previous pass.
            progress.push_back(app.m_TitleScreen->GetProgress());
            app.mGate->Allow(1);
            // The loop runs on the fake clock and could outrun the thread:
            // one resource per tick means the thread takes each allowance.
            while (app.mLoaderStarted && !app.mLoaderFinished && app.mGate->Pending())
                std::this_thread::yield();
            // Looked at after the loader has taken its allowance. The last value in the list
            // therefore comes from the same pass in which completion was first seen.
            if (app.m_TitleScreen->IsLoadingComplete()) {
                completeAt = app.mUpdateCount;
                EXPECT_EQ(app.m_TitleScreen->GetLinkText(), "Click to play");
            }
        }
        // Leaves a few passes between the end of loading and the click, so the link has changed by
        // the time it is used.
        if (completeAt > 0 && clickedAt < 0 && app.mUpdateCount > completeAt + 5) {
            clickedAt = app.mUpdateCount;
            // A desktop gives the shown window focus; the offscreen driver does not.
            mFakes.mEvents.PushWindowEvent(windowId, SDL_WINDOWEVENT_FOCUS_GAINED);
            // Moves the pointer to the spot first, then presses and releases there, as a real
            // click would arrive.
            mFakes.mEvents.PushMotion(windowId, 400, 300, 0, 0);
            mFakes.mEvents.PushButton(windowId, SDL_BUTTON_LEFT, true, 400, 300);
            mFakes.mEvents.PushButton(windowId, SDL_BUTTON_LEFT, false, 400, 300);
        }
        // Ends the run 200 passes after the click, which gives the menu time to appear. The limit
        // of 6000 ends a run that gets stuck, so the checks below can report it instead of the
        // test hanging.
        if ((clickedAt > 0 && app.mUpdateCount > clickedAt + 200) || app.mUpdateCount > 6000)
            app.Shutdown();
    };
    app.Start();

    EXPECT_TRUE(mFakes.mBox.mShown.empty()) << BoxTexts();
    ASSERT_GE(titleAt, Talvo::CommScreen::kLogoTicks) << "the logo was shown its whole time";
    EXPECT_TRUE(logoLeftManager);
    ASSERT_GT(completeAt, 0) << "loading never completed";
    // Both counts must equal the size of the group: the first shows that nothing was left out of
    // the plan, the second that each planned resource was loaded.
    EXPECT_EQ(app.mLoadTaskCount, TalvoTest::GameGroupSize());
    EXPECT_EQ(app.mLoadTasksDone, TalvoTest::GameGroupSize());
    EXPECT_TRUE(app.m_ResourcesLoaded);
    EXPECT_TRUE(app.m_Zwieracz->IsInitialized());
    EXPECT_TRUE(app.m_Przesuwacz->IsInitialized());
    EXPECT_NE(Talvo::IMAGE_BALL_RED, nullptr) << "the group \"Game\" is bound";

    ASSERT_FALSE(progress.empty());
    // Sorted values mean that the bar did not move backwards, and the check after it needs at
    // least one value between 0.2 and 0.8, so a jump from empty to full would fail.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0.2f && p < 0.8f; }))
        << "the bar showed the loading on its way";
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);

    ASSERT_GT(clickedAt, 0);
    // Counts in the manager, because the title screen may be out of the picture before its memory
    // is released.
    EXPECT_EQ(CountInManager<Talvo::TitleScreen>(app), 0) << "the title screen went";
    EXPECT_EQ(CountInManager<Talvo::MainMenu>(app), 1) << "the click led to the main menu";
}

TEST_F(GameAppDisplayTest, AClickEndsTheLogoShownAndTheLastOneBringsTheTitle)
{
    TalvoTest::GameDataOptions options;
    // Two entries, so the first click has a next logo to go to and the second click ends the list.
    options.mLogoList = "splash/logo.png\nsplash/logo.png\n";
    ASSERT_NO_FATAL_FAILURE(Start(options));
    Talvo::CommScreen* logo = mApp->m_CommScreen;
    ASSERT_NE(logo, nullptr);
    ASSERT_EQ(logo->GetLogoCount(), 2u);
    // Drives the screen by hand instead of through the main loop, so each step of the fade and the
    // clicks can be checked on its own.
    for (int tick = 0; tick < Talvo::CommScreen::kFadeInTicks; ++tick)
        logo->Update();
    EXPECT_EQ(logo->GetAlpha(), 255);

    logo->MouseDown(10, 10, 1);
    EXPECT_EQ(logo->GetCurrentLogo(), 1u);
    EXPECT_EQ(logo->GetAlpha(), 0) << "the next logo fades in from black";
    // Ends the last logo, but the click itself does not create the title screen. The next Update
    // does, which is why m_TitleScreen is still null in between.
    logo->MouseDown(10, 10, 1);
    EXPECT_EQ(mApp->m_TitleScreen, nullptr);
    logo->Update();
    // The logo has been handed over but not yet deleted, so it can still be asked. The pending
    // deletion is carried out at the end of the test.
    EXPECT_TRUE(logo->IsDone());
    ASSERT_NE(mApp->m_TitleScreen, nullptr);
    EXPECT_EQ(mApp->m_CommScreen, nullptr);
    EXPECT_FALSE(mApp->mWidgetManager->HasWidget(logo));
    EXPECT_EQ(mApp->mWidgetManager->mFocusWidget, mApp->m_TitleScreen);
    EXPECT_EQ(mApp->m_TitleScreen->GetLinkText(), "Loading...");
    mApp->ProcessSafeDeleteList();
}

TEST_F(GameAppDisplayTest, AFailedGameLoadShowsTheErrorSaysItOnStandardErrorAndFails)
{
    TalvoTest::GameDataOptions options;
    options.mLogoList = "";  // straight to the title screen
    // Makes the loading of the game's group fail on an image named missing.png, which the messages
    // below must mention.
    options.mBreakGame = true;
    ASSERT_NO_FATAL_FAILURE(Start(options));
    GameTestApp& app = *mApp;
    app.mOnUpdate = [&] {
        // The loop runs on the fake clock: let the thread reach its failure
        // before the passes are counted.
        while (app.mLoaderStarted && !app.mLoaderFinished)
            std::this_thread::yield();
        // A limit for the case that the failure does not end the game. The check after the run
        // demands that it was not needed.
        if (app.mUpdateCount > 3000)
            app.Shutdown();
    };
    // Wraps just the run, so the text returned below is what the application itself wrote to
    // standard error.
    testing::internal::CaptureStderr();
    app.Start();
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_LT(app.mUpdateCount, 3000) << "the application ended by itself";
    EXPECT_EQ(app.mExitStatus, 1) << "as a failure at start-up exits";
    EXPECT_NE(said.find("FATAL ERROR: Failed to load image: "), std::string::npos) << said;
    EXPECT_NE(said.find("missing.png"), std::string::npos) << said;
    EXPECT_TRUE(app.mLoadingFailed);
    EXPECT_FALSE(app.m_ResourcesLoaded);
    ASSERT_NE(app.m_TitleScreen, nullptr);
    EXPECT_FALSE(app.m_TitleScreen->IsLoadingComplete());
    EXPECT_EQ(app.m_TitleScreen->GetLinkText(), "Loading...");
    // The failure happens on the loader thread, yet it must lead to one box and not to one for
    // each side that notices it.
    ASSERT_EQ(mFakes.mBox.mShown.size(), 1u) << BoxTexts();
    EXPECT_NE(mFakes.mBox.mShown[0].mText.find("missing.png"), std::string::npos) << BoxTexts();
    // Tied to the game's window, so the keyboard reaches it over a full
    // screen, and its one button is the one Return presses.
    EXPECT_EQ(mFakes.mBox.mShown[0].mOwnerWindowId, app.mWindow->GetWindowId());
    EXPECT_EQ(mFakes.mBox.mShown[0].mButtons, std::vector<std::string>{"OK"});
}

TEST_F(GameAppDisplayTest, TheWindowLosingTheFocusPausesEveryBoard)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    GameTestApp& app = *mApp;
    Board* running = AddBoard(false);
    Board* paused = AddBoard(true);
    const uint32_t windowId = app.mWindow->GetWindowId();
    bool pausedByLoss = false;
    app.mOnUpdate = [&] {
        // The offscreen driver gives the window no focus, so it is granted first. Otherwise the
        // loss three passes later would not be a change.
        if (app.mUpdateCount == 3)
            mFakes.mEvents.PushWindowEvent(windowId, SDL_WINDOWEVENT_FOCUS_GAINED);
        if (app.mUpdateCount == 6)
            mFakes.mEvents.PushWindowEvent(windowId, SDL_WINDOWEVENT_FOCUS_LOST);
        if (app.mUpdateCount == 12) {
            // Read before the focus is given back in the next line, since mFocusLost goes away
            // again then.
            pausedByLoss = running->mPaused && running->mFocusLost && paused->mFocusLost;
            mFakes.mEvents.PushWindowEvent(windowId, SDL_WINDOWEVENT_FOCUS_GAINED);
        }
        if (app.mUpdateCount >= 20)
            app.Shutdown();
    };
    app.Start();

    EXPECT_TRUE(pausedByLoss) << "losing the focus paused both boards";
    // Two separate flags: regaining the focus clears mFocusLost but leaves mPaused set, so play
    // does not resume without the player.
    EXPECT_TRUE(running->mPaused) << "regaining it leaves them paused";
    EXPECT_FALSE(running->mFocusLost);
    EXPECT_TRUE(paused->mPaused);
}

TEST_F(GameAppDisplayTest, RunConfirmCloseOpensOneBoxAndPausesTheBoardsWhileOpen)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    Board* running = AddBoard(false);
    Board* paused = AddBoard(true);

    mApp->RunConfirmClose(false);  // none open: nothing happens
    EXPECT_EQ(mApp->m_ConfirmCloseWidget, nullptr);

    // Repeated requests must keep the box already open and not stack up new ones.
    for (int i = 0; i < 3; ++i)
        mApp->RunConfirmClose(true);
    EXPECT_EQ(CountInManager<Talvo::CConfirmCloseGameWidgetINV>(*mApp), 1);
    ASSERT_NE(mApp->m_ConfirmCloseWidget, nullptr);
    // While the box is the modal widget, input goes to it and not to the screens behind.
    EXPECT_EQ(mApp->mWidgetManager->mBaseModalWidget, mApp->m_ConfirmCloseWidget);
    EXPECT_EQ(mApp->mCursorNum, 0);
    EXPECT_TRUE(running->mPaused);
    EXPECT_TRUE(paused->mPaused);

    mApp->RunConfirmClose(false);
    // The second call finds no box and must have no effect, in particular on the boards it has
    // just let go on.
    mApp->RunConfirmClose(false);
    EXPECT_EQ(mApp->m_ConfirmCloseWidget, nullptr);
    EXPECT_EQ(CountInManager<Talvo::CConfirmCloseGameWidgetINV>(*mApp), 0);
    EXPECT_EQ(mApp->mWidgetManager->mBaseModalWidget, nullptr);
    // Closing the box does not simply unpause each board. Both were paused while it was open, but
    // the one that had been paused before stays so.
    EXPECT_FALSE(running->mPaused) << "a running board runs on";
    EXPECT_TRUE(paused->mPaused) << "a paused board stays paused";
    EXPECT_FALSE(mApp->mShutdown);
}

TEST_F(GameAppDisplayTest, EscapeCancelsTheQuitBoxThroughItsFadeAndEnterQuits)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    mApp->RunConfirmClose(true);
    Talvo::CConfirmCloseGameWidgetINV* holder = mApp->m_ConfirmCloseWidget;
    ASSERT_NE(holder, nullptr);
    // Escape starts the fade and leaves m_ConfirmCloseWidget set. The pointer is cleared when the
    // fade has run out.
    holder->KeyDown(Talvo::KEYCODE_ESCAPE);
    EXPECT_NE(mApp->m_ConfirmCloseWidget, nullptr) << "the box fades out first";
    // Tests the application's pointer before each step, because the box must not be updated once
    // the application has let go of it. The limit of 50 frames stops the loop if the fade does not
    // finish.
    for (int frame = 0; frame < 50 && mApp->m_ConfirmCloseWidget != nullptr; ++frame)
        holder->mBox->UpdateF(1.0f);
    EXPECT_EQ(mApp->m_ConfirmCloseWidget, nullptr);
    EXPECT_FALSE(mApp->mShutdown);
    // Carries out the pending deletion of the first box before a second one is opened.
    mApp->ProcessSafeDeleteList();

    mApp->RunConfirmClose(true);
    ASSERT_NE(mApp->m_ConfirmCloseWidget, nullptr);
    // Return quits straight away: mShutdown is set within the call, without a fade in between.
    mApp->m_ConfirmCloseWidget->KeyDown(Talvo::KEYCODE_RETURN);
    EXPECT_TRUE(mApp->mShutdown);
}

} // namespace
