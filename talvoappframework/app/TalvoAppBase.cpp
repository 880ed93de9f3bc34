/*
 * Brings the application up, runs it and takes it down again. The order is construction, Init,
 * Start, destruction; Shutdown may come at any point, and once it has set mShutdown, later calls
 * of Init and Start return early. MakeWindow and InitDDInterface form the display path, which
 * hands over to SwitchScreenMode or Set3DAcclerated when a mode fails. The remaining code deals
 * with fatal exits, quit requests and error texts that the loading thread leaves for the main
 * thread.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "PakLib/PakInterface.h"
#include "imagelib/ImageLib.h"
#include "talvoappframework/core/AutoCrit.h"
#include "talvoappframework/sound/BassMusicInterface.h"
#include "talvoappframework/core/Common.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/widgets/Dialog.h"
#include "talvoappframework/core/FolderFunctions.h"
#include "talvoappframework/core/MTRand.h"
#include "talvoappframework/sound/MusicInterface.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/app/SEHCatcher.h"
#include "talvoappframework/app/ScreenSaver.h"
#include "talvoappframework/graphics/SharedImage.h"
#include "talvoappframework/core/TalvoAssert.h"
#include "talvoappframework/sound/SoundManager.h"
#include "talvoappframework/fonts/SysFont.h"
#include "talvoappframework/widgets/Widget.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "talvoappframework/platform/DisplayHost.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/WindowShell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace Talvo {

TalvoAppBase* gTalvoAppBase = nullptr;
bool gD3DInterfacePreDrawError = false;

namespace {

// In Win32 terms 36 is MB_YESNO (4) plus MB_ICONQUESTION (32); IDYES and IDNO are the answers such
// a box returns.
constexpr int MB_QUESTION_YES_NO = 36;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

} // namespace

TalvoAppBase::TalvoAppBase()
{
    gTalvoAppBase = this;
    SEHCatcher::mApp = this;

    char folder[1024];
    const std::string resourceFolder =
        GetResourcePath(nullptr, folder, sizeof folder) ? std::string(folder) : GetDefaultResourceFolder();
    mProductVersion = GetProductVersion(resourceFolder);
    // Init later makes this the working directory, unless ChangeDirHook reports that it has dealt
    // with the change itself.
    mStartDir = GetFileDir(resourceFolder);

    mCreatedTick = GetTickCount();
    mLastPresentTick = timeGetTime();
    mNextPresentTick = mLastPresentTick;
    // Entry i holds i capped at 255, so the sum of two bytes (510 at most) can be looked up
    // already saturated: 200 + 100 reads entry 300 and gives 255, while 90 stays 90.
    for (int i = 0; i < 512; ++i)
        mAddClampTable[i] = static_cast<uint8_t>(std::min(i, 255));

    SetString("DIALOG_BUTTON_OK", L"OK");
    SetString("DIALOG_BUTTON_CANCEL", L"CANCEL");
    SetString("UPDATE_CHECK_TITLE", L"Update Check");
    SetString("UPDATE_CHECK_BODY", L"Checking if there are any updates available for this product ...");
    SetString("UP_TO_DATE_TITLE", L"Up to Date");
    SetString("UP_TO_DATE_BODY", L"There are no updates available for this product at this time.");
    SetString("NEW_VERSION_TITLE", L"New Version");
    SetString("NEW_VERSION_BODY", L"There is an update available for this product.  Would you like to visit "
                                  L"the web site to download it?");

    mDemoFileName = mDemoFilePrefix + ".dmo";
    mWidgetManager = new WidgetManager(this);
    mResourceManager = new ResourceManager(this);
    mPrimaryThreadId = 0;
}

TalvoAppBase::~TalvoAppBase()
{
    // Virtual calls made during this destructor reach this class's versions, as the derived part
    // is already gone. An application that needs its own ShutdownHook to run must have had
    // Shutdown called before destruction.
    Shutdown();
    // The loading procedure uses the managers deleted below: it must be
    // through before anything goes.
    WaitForLoadingThread();

    // Decides whether this session's 3-D mode is stored. If a value already exists, it is updated
    // without a question; only its presence counts, not what it says. If none exists and 3-D ran
    // against the recommendation, the user is asked, and only Yes stores anything. Otherwise the
    // mode is stored just when 3-D is recommended.
    bool asked = false;
    if (m3DSettingChanged && mDDInterface != nullptr) {
        const std::string title =
            mBoxTitlePrefix + " " + GetString("HARDWARE_ACCEL_CONFIRMATION", "Hardware Acceleration Confirmation");
        bool stored = false;
        bool write = false;
        if (RegistryReadBoolean("Is3D", &stored)) {
            write = true;
        } else if (!Is3DAccelerationRecommended() && Is3DAccelerated()) {
            const std::string text = GetString(
                "HARDWARE_ACCEL_SWITCHED_ON",
                "Hardware Acceleration was switched on during this session.\r\nIf this resulted in slower "
                "performance, it should be switched off.\r\nWould you like to keep Hardware Acceleration switched on?");
            const int answer = MessageBox(nullptr, text.c_str(), title.c_str(), MB_QUESTION_YES_NO);
            mDDInterface->mIs3D = answer == IDYES;
            write = answer == IDYES;
            asked = true;
        } else {
            write = Is3DAccelerationRecommended();
        }
        if (write)
            RegistryWriteBoolean("Is3D", mDDInterface->mIs3D);
    }
    // The asked flag keeps one exit from putting two questions about the same setting. Here only
    // No writes to the store; any other answer leaves it as it was.
    if (!asked && gD3DInterfacePreDrawError && !mScreenSaverMode) {
        const std::string title =
            mBoxTitlePrefix + " " + GetString("HARDWARE_ACCEL_CONFIRMATION", "Hardware Acceleration Confirmation");
        const std::string text = GetString(
            "HARDWARE_ACCEL_NOT_WORKING",
            "Hardware Acceleration may not have been working correctly during this session.\r\nIf you noticed "
            "graphics problems, you may want to turn off Hardware Acceleration.\r\nWould you like to keep Hardware "
            "Acceleration switched on?");
        if (MessageBox(nullptr, text.c_str(), title.c_str(), MB_QUESTION_YES_NO) == IDNO)
            RegistryWriteBoolean("Is3D", false);
    }

    // Each dialog leaves the widget manager before it is deleted, so the manager is not left
    // holding a dead widget. The map and the list are emptied afterwards because both still
    // contain the old pointers.
    for (auto& [id, dialog] : mDialogMap) {
        mWidgetManager->RemoveWidget(dialog);
        delete dialog;
    }
    mDialogMap.clear();
    mDialogList.clear();

    delete mMusicInterface;
    mMusicInterface = nullptr;
    // Playback stops here, but the manager itself stays until the widgets, resources and images
    // have been deleted.
    if (mSoundManager != nullptr)
        mSoundManager->StopAllSounds();

    // Widgets still queued for deletion belong to the list, not to a screen.
    for (WidgetSafeDeleteInfo& info : mDeferredDeletes)
        delete info.mWidget;
    mDeferredDeletes.clear();

    delete mWidgetManager;
    mWidgetManager = nullptr;
    delete mResourceManager;
    mResourceManager = nullptr;

    // Whoever held shared-image references (the resource manager) is gone;
    // the images need the display's lock, so they go before the display.
    if (mDDInterface != nullptr) {
        AutoCrit lock(mDDInterface->mCritSect);
        for (auto& [key, aSharedImage] : mSharedImageMap) {
            TALVO_ASSERT(aSharedImage.mRefCount == 0);
            delete aSharedImage.mImage;
            aSharedImage.mImage = nullptr;
        }
        mSharedImageMap.clear();
    }

    // The overlay's images are the display's: they go before it.
    delete gFPSImage;
    gFPSImage = nullptr;
    delete gDemoTimeLeftImage;
    gDemoTimeLeftImage = nullptr;

    delete mDDInterface;
    mDDInterface = nullptr;
    delete mSoundManager;
    mSoundManager = nullptr;

    // The window's pointer to this object and mWindow are both cleared before disposal, so code
    // reached while the window goes away cannot find the half-destroyed application through
    // either.
    if (mWindow != nullptr) {
        mWindow->SetUserData(nullptr);
        HWND window = mWindow;
        mWindow = nullptr;
        DisposeWindow(window);
    }

    WaitForLoadingThread();
    WriteDemoBuffer();  // writes only while recording
    if (SEHCatcher::mApp == this)
        SEHCatcher::mApp = nullptr;
    gTalvoAppBase = nullptr;
}

// ---------------------------------------------------------------------------
// Start-up, run and stop

void TalvoAppBase::Init()
{
    // Init must run on the main thread: the id recorded here is what OnPrimaryThread compares
    // against from now on.
    mPrimaryThreadId = GetCurrentThreadId();
    SetQuitRequestHandler(&TalvoAppBase::HandleQuitApplication, this);
    if (mShutdown)
        return;

    // The hook precedes the reading of the settings, so a registry key it sets in mRegKey is
    // already in place.
    InitPropertiesHook();
    ReadFromRegistry();
    if (mScreenSaverMode)
        mExitIfAlreadyRunning = false;  // a saver starts whatever else runs

    // mMakerName and mProductTitle must be final by now, because the data folder's path is built
    // from them.
    const std::string userFolder = GetUserAppDataFolder();
    MkDir(userFolder);
    SetAppDataFolder(userFolder + "/" + mMakerName + "/" + mProductTitle + "/");

    if (!mCmdLineParsed)
        DoParseCmdLine();
    // A true result from the hook skips the default change. The error_code overload does not
    // throw, so a failed change leaves the working directory as it was and start-up goes on.
    if (!ChangeDirHook(mStartDir.c_str()) && !mStartDir.empty()) {
        std::error_code error;
        std::filesystem::current_path(mStartDir, error);
    }
    // The name is relative, hence its place after the change of directory.
    gPakInterface->AddPakFile("main.pak");

    mStartSeed = static_cast<int>(GetTickCount());
    SRand(static_cast<uint32_t>(mStartSeed));
    std::srand(GetTickCount());
    if (mDemoPlaying)
        StartDemoPlayback();

    PreDisplayHook();
    const TRect<int> logical(0, 0, mWidth, mHeight);
    mWidgetManager->Resize(logical, logical);

    // With a display of 1024x768, a 640x480 window stays a window, while one 1024 wide goes full
    // screen. If the display size cannot be read, the windowed setting stands.
    int displayWidth = 0;
    int displayHeight = 0;
    if (mIsWindowed && GetMainDisplaySize(&displayWidth, &displayHeight) &&
        (mWidth >= displayWidth || mHeight >= displayHeight))
        mIsWindowed = false;  // a window must fit strictly inside the display

    MakeWindow();
    if (mDemoPlaying)
        ReadDemoVideoData();

    // A manager that already exists is kept. This follows MakeWindow because the new manager is
    // given mWindow, or null when sound is off.
    if (mSoundManager == nullptr)
        mSoundManager = CreateSoundManager(mNoSound ? nullptr : mWindow, mAltSoundLoader);
    SetSfxVolume(mSfxVolume);
    mMusicInterface = CreateMusicInterface(mAuxWindow);
    SetMusicVolume(mMusicVolume);
    if (mScreenSaverMode)
        SetCursor(11);  // the saver shows no pointer

    InitHook();
    // Set only after InitHook, so code running inside the hook still sees false.
    mInitialized = true;
}

MusicInterface* TalvoAppBase::CreateMusicInterface(HWND window)
{
    // With sound off the base class object is returned rather than null, so callers need no
    // separate case for silence.
    if (mNoSound)
        return new MusicInterface();
    return new BassMusicInterface(window);
}

SoundManager* TalvoAppBase::CreateSoundManager(HWND window, bool altLoader)
{
    return new DSoundManager(window, altLoader);
}

// Replaces any existing window, brings the display up on the new one and falls back when that
// fails: a refused colour depth in a window leads to full screen, a refused full screen to a
// window, and failed 3-D to drawing without it. mForceWindowed records that full screen was
// already refused, so a later colour-depth failure ends the run instead of bouncing between the
// two modes.
void TalvoAppBase::MakeWindow()
{
    if (mWindow != nullptr) {
        mWindow->SetUserData(nullptr);
        HWND old = mWindow;
        mWindow = nullptr;
        DisposeWindow(old);  // also removes the timer addressed to it
        // The widget manager's picture is dropped until a working display supplies a new one near
        // the end.
        mWidgetManager->mScreenImage = nullptr;
    }

    HWND window = nullptr;
    int made = 0;
    if (mDemoPlaying || mIsWindowed) {
        const int width = mWidth;
        const int height = mHeight;
        int displayWidth = 0;
        int displayHeight = 0;
        GetMainDisplaySize(&displayWidth, &displayHeight);
        int x = 64;
        int y = 64;
        // An mPreferredX of -1 means no stored position, and mPreferredY is then ignored too. The
        // right and bottom limits are applied last and therefore win: an 800-wide window wanted at
        // x 900 on a 1280-wide display moves to 1280 - 800 - 4 = 476.
        if (mPreferredX != -1) {
            x = mPreferredX;
            y = mPreferredY;
            const int margin = 4;
            if (x < margin)
                x = margin;
            if (y < margin)
                y = margin;
            if (x + width >= displayWidth - margin)
                x = displayWidth - width - margin;
            if (y + height >= displayHeight - margin)
                y = displayHeight - height - margin;
        }
        made = MacCreateWindow(x, y, width, height, mWindowTitle.c_str(), &TalvoAppBase::WindowProc, nullptr, &window);
        if (made != 0 && mPreferredX == -1) {
            // Without a preference the window is centred across and set above the middle: 640x480
            // on 1280x800 lands at x 320 and y 122, which is 0.382 * 320 cut to a whole number.
            const auto centredX = static_cast<int16_t>((displayWidth - width) / 2);
            const auto goldenY = static_cast<int16_t>(static_cast<int>(0.382 * (displayHeight - height)));
            window->Move(centredX, goldenY);
        }
        mDisplayWindowed = true;
    } else {
        // Made as large as the display: a desktop that ignores the full-screen
        // request, or grants it late, still shows the whole scaled picture.
        int displayWidth = 0;
        int displayHeight = 0;
        if (!DisplayHost::Get().GetDisplaySize(&displayWidth, &displayHeight) || displayWidth <= 0 ||
            displayHeight <= 0) {
            displayWidth = mWidth;
            displayHeight = mHeight;
        }
        made = MacCreateWindow(0, 0, displayWidth, displayHeight, mWindowTitle.c_str(), &TalvoAppBase::WindowProc,
                               nullptr, &window);
        mDisplayWindowed = false;
    }
    if (made == 0 || window == nullptr) {
        // Nothing can run without the window; say why rather than crash.
        Popup("Failed to create the main window: " + GetHostError());
        // DoExit does not return, so the code below can rely on a window.
        DoExit(1);
    }
    mWindow = window;
    mWindow->SetUserData(this);

    // The display object outlives remade windows. 3-D is therefore switched on only when it is
    // first created, and a later choice in mIs3D survives a remake.
    if (mDDInterface == nullptr) {
        mDDInterface = new DDInterface(this);
        mDDInterface->mIs3D = true;
    }
    const int result = InitDDInterface();

    if (mIsWindowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        if (mForceWindowed) {
            Popup(GetString("PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 16 bit."));
            DoExit(1);
        }
        mForceFullscreen = true;
        SwitchScreenMode(false);
        return;
    }
    if (!mIsWindowed &&
        (result == DDInterface::RESULT_EXCLUSIVE_FAIL || result == DDInterface::RESULT_DISPCHANGE_FAIL)) {
        mForceWindowed = true;
        SwitchScreenMode(true);
    } else if (result == DDInterface::RESULT_3D_FAIL) {
        Set3DAcclerated(false, true);
        return;
    } else if (result != DDInterface::RESULT_OK) {
        // Any other failure is first answered by turning 3-D off; the run ends here only when it
        // was off already.
        if (Is3DAccelerated()) {
            Set3DAcclerated(false, true);
            return;
        }
        Popup(GetString("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
              DDInterface::ResultToString(result) + " " + mDDInterface->mErrorString);
        DoExit(1);
    }

    mDrawSuspended = false;
    if (mMinimized) {
        if (mMuteOnLostFocus)
            Unmute(true);
        mMinimized = false;
        RehupFocus();
    }
    // InitDDInterface threw away the images' native data, so they are set up again for the new
    // display before everything is marked for redrawing.
    ReInitImages();
    mWidgetManager->mScreenImage = mDDInterface->GetScreenImage();
    mWidgetManager->MarkAllDirty();

    // One timer for the process: installing replaces the previous window's.
    InstallEventLoopTimer(static_cast<uint32_t>(mFrameTime), &TalvoAppBase::MacTimerProc, mWindow);
}

int TalvoAppBase::InitDDInterface()
{
    PreDDInterfaceInitHook();
    // Native image data belongs to the previous display state and has to go before Init replaces
    // it.
    DeleteNativeImageData();
    const int result = mDDInterface->Init(mWindow, mDisplayWindowed);
    DemoSyncRefreshRate();
    if (result != DDInterface::RESULT_OK)
        return result;

    const int width = mDDInterface->mWidth;
    const int height = mDDInterface->mHeight;
    // The display's area is centred on the logical screen, so the origin turns negative when the
    // display is larger: a logical 640x480 on an 800x600 display gives (-80, -60, 800, 600).
    mScreenBounds = TRect<int>((mWidth - width) / 2, (mHeight - height) / 2, width, height);
    mWidgetManager->Resize(mScreenBounds, mDDInterface->mPresentRect);
    PostDDInterfaceInitHook();
    return DDInterface::RESULT_OK;
}

// Blocks until the main loop ends, then finishes the orderly part of the stop.
void TalvoAppBase::Start()
{
    if (mShutdown)
        return;
    StartCursorThread();
    if (mLoadOnStart)
        StartLoadingThread();
    if (mWindow != nullptr)
        mWindow->Show();

    // Both clocks are stamped just before the loop, so time spent in start-up does not count as
    // user idleness or as a timer gap.
    const uint32_t now = timeGetTime();
    mRunning = true;
    mLastUserInputTick = now;
    mLastTimerTime = now;

    DoMainLoop();

    // With the loop over, no step can still be using the queued widgets. The loader is waited for
    // before PreTerminate, and the settings are written last so that they include what the hook
    // changed.
    ProcessSafeDeleteList();
    mRunning = false;
    WaitForLoadingThread();
    PreTerminate();
    WriteToRegistry();
}

void TalvoAppBase::Shutdown()
{
    // Off the main thread nothing is touched but the flag; the main thread
    // acts on it at its next pass. Cursor calls belong to the main thread.
    if (!OnPrimaryThread()) {
        mLoadingFailed = true;
        return;
    }
    // Placed ahead of the mShutdown test, so even a repeated call releases the mouse.
    if (mWindow != nullptr)
        SetMouseDetached(false);
    if (mShutdown)
        return;

    // Both flags are raised before the hook runs; a hook that calls Shutdown again returns at the
    // test above instead of recursing.
    mLeaveNestedLoops = true;
    mShutdown = true;
    ShutdownHook();
    // Playback works with its own volumes. The user's saved ones return before the settings are
    // written below.
    if (mDemoPlaying) {
        SetMusicVolume(mSavedMusicVolume);
        SetSfxVolume(mSavedSfxVolume);
    }
    if (mMusicInterface != nullptr)
        mMusicInterface->StopAllMusic();
    if (mWindow != nullptr)
        mWindow->Hide();
    RestoreScreenResolution();
    // A run that never read its settings does not write them here, which keeps defaults from
    // replacing stored values.
    if (mReadFromRegistry)
        WriteToRegistry();
    ImageLib::CloseJPEG2000();
}

void TalvoAppBase::DoExit(int code)
{
    // _Exit runs no destructors or atexit handlers and need not flush streams, so the screen mode
    // and buffered output are dealt with by hand first.
    RestoreScreenResolution();
    std::fflush(nullptr);
    std::_Exit(code != 0 ? code : 1);
}

void TalvoAppBase::HandleQuitApplication(void* reference)
{
    auto* app = static_cast<TalvoAppBase*>(reference);
    // The count is tested before it rises: the first request finds 0 and stops in order, and any
    // later one ends the process at once with status 0.
    if (app->mQuitRequests++ == 0) {
        // A terminate signal (the desktop logging out) comes as this
        // request: what a close of the window keeps is kept here too.
        app->CloseRequestAsync();
        app->Shutdown();
        return;
    }
    std::fflush(nullptr);
    std::_Exit(0);  // the user insists: no second orderly stop
}

void TalvoAppBase::LoadResourceManifest()
{
    // On the main thread a failed parse ends the process inside ShowResourceError. On another
    // thread that call returns, and so does this method.
    if (!mResourceManager->ParseResourcesFile("properties\\resources.xml"))
        ShowResourceError(true);
}

void TalvoAppBase::ShowResourceError(bool exit)
{
    const std::string text = mResourceManager != nullptr ? mResourceManager->GetErrorText() : std::string();
    if (!OnPrimaryThread()) {
        {
            std::lock_guard<std::mutex> lock(mDeferredPopupLock);
            mDeferredPopups.push_back(text);
        }
        // Raised only after the text is queued, so a main thread that sees the flag also finds the
        // message.
        mLoadingFailed = true;
        return;
    }
    Popup(text);
    if (exit)
        DoExit(1);
}

bool TalvoAppBase::OnPrimaryThread() const
{
    // Until Init records an id it is 0, and every thread then counts as the main one.
    return mPrimaryThreadId == 0 || GetCurrentThreadId() == mPrimaryThreadId;
}

void TalvoAppBase::ShowDeferredPopups()
{
    // The texts are swapped out under the lock and shown after its release. A box can stay open
    // for long, and a loader reporting another error would otherwise be stuck waiting; a text
    // added meanwhile is kept for the next call.
    std::vector<std::string> texts;
    {
        std::lock_guard<std::mutex> lock(mDeferredPopupLock);
        texts.swap(mDeferredPopups);
    }
    for (const std::string& text : texts)
        Popup(text);
}

std::string TalvoAppBase::GetProductVersion(const std::string& /*path*/)
{
    return std::string();  // the host keeps no version beside the program
}

void TalvoAppBase::DoParseCmdLine()
{
    // Init calls this method only while the flag is unset, so parsing done earlier is not
    // repeated.
    mCmdLineParsed = true;  // no command line is read
}

void TalvoAppBase::URLOpenFailed(const std::string& /*url*/)
{
    mIsOpeningURL = false;
}

void TalvoAppBase::URLOpenSucceeded(const std::string& /*url*/)
{
    mIsOpeningURL = false;
    // Only a successful opening ends the program; after a failure it keeps running even if a
    // shutdown was requested along with the address.
    if (mShutdownOnURLOpen)
        Shutdown();
}

} // namespace Talvo
