/*
 * Carries the game through one run on top of the framework's application base. The constructor
 * prepares the player's data folder and the four overlays; Init then reads the settings, starts
 * the base, loads the first resources and the tuning files, and shows the logo screen, which later
 * gives way to the title screen. The group "Game" loads on a second thread, whose outcome reaches
 * LoadingThreadCompleted through mLoadingFailed. The main loop updates until mShutdown is set and
 * tells of failed saves after each pass. The destructor waits for the loading thread before it
 * stores the profile, removes the widgets and writes the settings.
 */
#include "game/app/GameApp.h"

#include "game/app/AtomicFile.h"
#include "game/app/UserSettings.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "game/screens/CConfirmCloseGameWidgetINV.h"
#include "game/screens/CommScreen.h"
#include "game/screens/FadeWidget.h"
#include "game/screens/Przesuwacz.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/WideScrennBars.h"
#include "game/screens/Zwieracz.h"
#include "talvoappframework/core/FolderFunctions.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/sound/MusicInterface.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Talvo {

namespace {

/// What the player lost with a file that could not be written.
std::string WhatTheFileHolds(const std::string& path)
{
    // Judged by the last path component alone, so the folder does not matter; a name that matches
    // none of the tests counts as a saved game.
    const std::string name = std::filesystem::path(path).filename().string();
    if (name == "Profiles.dat")
        return "the player profiles";
    if (name == "Settings.dat")
        return "the settings";
    // rfind from position 0 tests the prefix alone, so HiScoreC.dat, HiScoreSt.dat and
    // HiScoreSu.dat all match.
    if (name.rfind("HiScore", 0) == 0)
        return "the hi-score table";
    return "the saved game";
}

/// Saves cut short leave their temporary files in the data folder, the
/// profiles folder and the players' folders.
void RemoveLeftoversOfInterruptedSaves(const std::string& dataPath)
{
    namespace fs = std::filesystem;
    RemoveLeftoverTemporaryFiles(dataPath);
    const std::string profiles = dataPath + "/Profiles";
    RemoveLeftoverTemporaryFiles(profiles);
    std::error_code error;
    // The paths are collected first, so no file is deleted while the iterator is open.
    // symlink_status does not follow links, which keeps a linked folder out of the cleaning. When
    // the profiles folder cannot be listed, the list stays empty or short and nothing is reported.
    std::vector<std::string> players;
    for (fs::directory_iterator it(profiles, error), end; !error && it != end; it.increment(error))
        if (fs::is_directory(fs::symlink_status(it->path(), error)))
            players.push_back(it->path().string());
    for (const std::string& player : players)
        RemoveLeftoverTemporaryFiles(player);
}

} // namespace

GameApp* gGameApp = nullptr;

// The index is the track id under which Init loads the file, so reordering the list changes what
// an id plays. For land 0 to 4 the music is at 2 * land and the danger music right after it: Ice,
// land 2, has 4 and 5.
const char* const GameApp::kMusicFiles[kMusicTracks] = {
    "music/Jungle_Music.ogg",    "music/Jungle_Danger.ogg",  "music/Desert_Music.ogg",
    "music/Desert_Danger.ogg",   "music/Ice_Music.ogg",      "music/Ice_Danger.ogg",
    "music/Swamp_Music.ogg",     "music/Swamp_Danger.ogg",   "music/Volcano_Music.ogg",
    "music/Volcano_Danger.ogg",  "music/Bonus_Track.ogg",    "music/Main_Menu_Music.ogg",
    "music/Progress_Screen.ogg", "music/Fanfary.ogg",        "music/Loose.ogg",
    "music/New_Land.ogg",        "music/Level_Start.ogg",    "music/New_Highscore.ogg",
};

GameApp::GameApp()
{
    // Set before the overlays are made, so that code they run can already reach the application.
    gGameApp = this;

    mProductTitle = "Kravella!";
    mMakerName = "";
    mProductVersion = "";
    mWindowTitle = mProductTitle;
    mRegKey = "Quorrin\\TalvoAppFramework\\Kravella";
    mDebugKeysEnabled = false;
    mWidth = 800;
    mHeight = 600;
    mDisplayPacedUpdates = true;
    mLoadOnStart = false;  // the title screen starts the loading thread
    mSoftwareOverSoftwareGL = true;

    // Parents are created before their children, and all folders before the profile manager and
    // the hi-score tables are given their paths.
    const std::string userFolder = GetUserAppDataFolder();
    CreateDirectory(userFolder);
    m_DataPath = userFolder + "/Kravella";
    CreateDirectory(m_DataPath);
    CreateDirectory(m_DataPath + "/Profiles");
    m_ProfileManager.m_DataPath = m_DataPath;
    m_HiScoreFolder = m_DataPath + "/Profiles";
    RemoveLeftoversOfInterruptedSaves(m_DataPath);
    TakeFailedSaves();  // another application's, in tests: not this run's to tell

    m_Zwieracz = new Zwieracz();
    m_Przesuwacz = new Przesuwacz();
    m_FadeWidget = new FadeWidget();
    m_WideScrennBars = new WideScrennBars();
    // The shutter lies on top, the side bars lowest; screens go below all four.
    mWidgetManager->AddWidget(m_WideScrennBars);
    mWidgetManager->AddWidget(m_FadeWidget);
    mWidgetManager->AddWidget(m_Przesuwacz);
    mWidgetManager->AddWidget(m_Zwieracz);
}

GameApp::~GameApp()
{
    // The loading thread uses the resource manager and the screens read by
    // the steps below: it must be through first.
    Shutdown();
    WaitForLoadingThread();

    m_ProfileManager.UpdateProfile(m_UserProfile, true, false);

    // The widget manager owns these widgets, so the borrowed pointers are cleared before it
    // removes them; code that runs during the removal then finds null. The overlays' pointers
    // follow once they are gone.
    m_ConfirmCloseWidget = nullptr;
    m_TitleScreen = nullptr;
    m_CommScreen = nullptr;
    if (mWidgetManager->mBaseModalWidget != nullptr)
        mWidgetManager->RemoveBaseModal(mWidgetManager->mBaseModalWidget);
    mWidgetManager->RemoveAllWidgets(true, false);
    m_Zwieracz = nullptr;
    m_Przesuwacz = nullptr;
    m_FadeWidget = nullptr;
    m_WideScrennBars = nullptr;

    CleanSharedImages();
    SaveUserSettings();
    // The main loop is over by now, so this call is the last chance to tell of a failed write of
    // the profile or the settings just above.
    ShowStoreNotices();
    if (gGameApp == this)
        gGameApp = nullptr;
}

int GameApp::ReadUserSettings()
{
    // The namespace must be named: inside the class the plain name finds this member, which takes
    // no arguments.
    return Talvo::ReadUserSettings(this, m_DataPath);
}

int GameApp::SaveUserSettings()
{
    return Talvo::SaveUserSettings(this, m_DataPath);
}

// Needs m_DataPath from the constructor. Two cases end it early, before any resource is loaded:
// the base's start-up asked for shutdown, or there is no 3D acceleration, which the player is told
// before the program ends.
void GameApp::Init()
{
    m_TitleScreen = nullptr;
    ReadUserSettings();
    TalvoAppBase::Init();
    UseOneDataFolder();
    if (mShutdown)
        return;

    if (!Is3DAccelerated()) {
        MsgBox(kNo3DText, "Error", 0);
        Shutdown();
        return;
    }
    // Where GL itself rasterises on the processor, a busy level takes it
    // about twice the software path's time: the game then draws in software.
    mGLRenderer = QueryGLRenderer();
    if (SoftwareDrawingPreferred())
        Set3DAcclerated(false, true);

    InitResources();
    for (int track = 0; track < kMusicTracks; ++track)
        mMusicInterface->LoadMusic(track, kMusicFiles[track]);
    LoadCommercialScreen();

    LoadBalanseParams();
    LoadProgressMap("Data\\ProgressMap.txt");
    LoadRanks();
}

void GameApp::InitResources()
{
    LoadResourceManifest();
    // Binding is tried only after the group has loaded. On failure the early return leaves the
    // cursors as they were.
    if (!mResourceManager->LoadResources("Init") || !ExtractInitResources(mResourceManager)) {
        mLoadingFailed = true;
        ShowResourceError(true);
        return;
    }
    EnableCustomCursors(true);
    for (int cursor = 0; cursor < 3; ++cursor)
        SetCursorImage(cursor, IMAGE_CURSOR_IDLE);
}

void GameApp::AddScreen(Widget* screen)
{
    mWidgetManager->AddWidget(screen);
    // AddWidget alone would leave the screen above the overlays. Moving it behind the side bars,
    // the lowest of the four, puts it beneath them all. Without the bars in the manager, the
    // screen stays where AddWidget put it.
    if (m_WideScrennBars != nullptr && mWidgetManager->HasWidget(m_WideScrennBars))
        mWidgetManager->PutBehind(screen, m_WideScrennBars);
}

void GameApp::LoadCommercialScreen()
{
    m_CommScreen = new CommScreen(this);
    m_CommScreen->Resize(0, 0, mWidth, mHeight);
    m_CommScreen->Init();
    AddScreen(m_CommScreen);
    mWidgetManager->SetFocus(m_CommScreen);
}

void GameApp::LoadTitleScreen()
{
    // Set before the screen exists: its progress bar reads it from the start.
    mLoadTaskCount = mResourceManager->GetNumResources("Game");
    m_TitleScreen = new TitleScreen();
    // Only the borrowed pointer is dropped here. The logo screen is the caller of this method and
    // still belongs to the widget manager, so it must not be deleted at this point.
    m_CommScreen = nullptr;
    m_TitleScreen->Resize(0, 0, mWidth, mHeight);
    AddScreen(m_TitleScreen);
    mWidgetManager->SetFocus(m_TitleScreen);
}

void GameApp::LoadingThreadProc()
{
    mResourceManager->StartLoadResources("Game");
    while (mResourceManager->LoadNextResource()) {
        ++mLoadTasksDone;
        // Checked after each resource, so that the destructor, which waits for this thread, need
        // not sit through the rest of the group. Leaving here binds nothing.
        if (mShutdown)
            return;
    }
    // The loop ends both when the group is through and when a resource fails; HadError tells the
    // two apart, and binding is tried only without an error.
    if (mResourceManager->HadError() || !ExtractGameResources(mResourceManager)) {
        ShowResourceError(false);
        mLoadingFailed = true;
    }
}

void GameApp::LoadingThreadCompleted()
{
    TalvoAppBase::LoadingThreadCompleted();
    // After a failure the title screen is not told that loading is complete, and m_ResourcesLoaded
    // stays false.
    if (mLoadingFailed)
        return;
    if (m_TitleScreen != nullptr)
        m_TitleScreen->LoadingComplete();
    m_ResourcesLoaded = true;
    // These two overlays exist since the constructor, when no resource was loaded yet; their Init
    // waits until the group "Game" is bound.
    m_Przesuwacz->Init();
    m_Zwieracz->Init();
}

void GameApp::SwitchScreenMode(bool wantWindowed)
{
    mForceFullscreen = false;
    TalvoAppBase::SwitchScreenMode(wantWindowed);
}

void GameApp::LostFocus()
{
    TalvoAppBase::LostFocus();
    Board::PauseAllBoards(true);
}

void GameApp::CloseRequestAsync()
{
    TalvoAppBase::CloseRequestAsync();
    // The window's close is followed by the host's quit request: one save.
    if (m_ExitSaved)
        return;
    // Raised before the saving starts, so a second request that arrives meanwhile also returns
    // early.
    m_ExitSaved = true;
    Board::ExitSaveAll();
}

void GameApp::UseOneDataFolder()
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(m_DataPath).lexically_normal();
    // Read before SetAppDataFolder replaces it. parent_path() serves to drop a trailing separator:
    // "/a/b/" becomes "/a/b", which can then be compared with the game's folder, whose path has
    // none.
    const fs::path frameworkFolder = fs::path(GetAppDataFolder()).lexically_normal().parent_path();
    SetAppDataFolder(m_DataPath);
    if (frameworkFolder.empty() || frameworkFolder == folder)
        return;
    // Earlier versions kept the decoded-sound cache in the framework's own
    // folder: it moves here, and the folder goes once it is empty.
    std::error_code error;
    const fs::path oldCache = frameworkFolder / "cached";
    const fs::path cache = folder / "cached";
    if (fs::is_directory(fs::symlink_status(oldCache, error))) {
        // The old cache moves only where none exists yet; otherwise the new one stays and the old
        // one is deleted. Errors are ignored, so a failure here does not stop start-up.
        if (!fs::exists(fs::symlink_status(cache, error)))
            fs::rename(oldCache, cache, error);
        else
            fs::remove_all(oldCache, error);
    }
    if (fs::is_empty(frameworkFolder, error) && !error)
        fs::remove(frameworkFolder, error);
}

void GameApp::ShowStoreNotices()
{
    std::vector<std::string> texts;
    // TakeFailedSaves hands over what failed since the last call. The insert succeeds only for a
    // path not yet in m_Told, so a file that fails on each save opens one box and not one per
    // main-loop pass.
    for (const FailedSave& failed : TakeFailedSaves()) {
        if (!m_Told.insert(failed.mPath).second)
            continue;
        // Left out during shutdown, when the game no longer goes on.
        const char* goesOn = mShutdown ? "" : "The game goes on, but what was not saved is lost when it ends. ";
        texts.push_back("Could not save " + WhatTheFileHolds(failed.mPath) + " to\n" + failed.mPath + "\n(" +
                        failed.mReason + ").\n" + goesOn +
                        "Check that the folder can be written to and the disk is not full.");
    }
    const std::string aside = m_ProfileManager.TakeSetAsideFile();
    if (!aside.empty() && m_Told.insert(aside).second)
        texts.push_back("The player profiles file could not be read whole. The profiles that could be read are "
                        "kept, and the file as it was is kept as\n" + aside);
    for (const std::string& text : texts) {
        // The text goes through "%s" because it contains a path, in which a percent sign would
        // otherwise be read as a format.
        std::fprintf(stderr, "kravella: %s\n", text.c_str());
        MsgBox(text, "Error", 0);
    }
}

void GameApp::GotFocus()
{
    TalvoAppBase::GotFocus();
    Board::PauseAllBoards(false);
}

void GameApp::DoMainLoop()
{
    while (!mShutdown) {
        // A request to leave nested loops is used up here: it ends the inner loops, while this
        // outermost one runs until mShutdown.
        if (mLeaveNestedLoops)
            mLeaveNestedLoops = false;
        UpdateApp();
        ShowStoreNotices();
    }
}

void GameApp::RunConfirmClose(bool open)
{
    if (open) {
        if (m_ConfirmCloseWidget != nullptr)
            return;
        m_ConfirmCloseWidget = new CConfirmCloseGameWidgetINV();
        mWidgetManager->AddWidget(m_ConfirmCloseWidget);
        mWidgetManager->AddBaseModal(m_ConfirmCloseWidget);
        // Making it modal takes the focus from everything at or below it,
        // the box included; Enter and Escape must reach it.
        mWidgetManager->SetFocus(m_ConfirmCloseWidget);
        SetCursor(0);
        Board::PauseAllBoardsExit(true);
        return;
    }
    if (m_ConfirmCloseWidget == nullptr)
        return;
    // The reverse of opening: the box stops being modal, leaves the manager and only then is
    // deleted. The null pointer marks it as closed, so the next request to open makes a new one.
    mWidgetManager->RemoveBaseModal(m_ConfirmCloseWidget);
    mWidgetManager->RemoveWidget(m_ConfirmCloseWidget);
    SafeDeleteWidget(m_ConfirmCloseWidget);
    m_ConfirmCloseWidget = nullptr;
    Board::PauseAllBoardsExit(false);
}

} // namespace Talvo
