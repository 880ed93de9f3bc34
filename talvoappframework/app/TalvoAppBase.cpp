#include "talvoappframework/app/TalvoAppBase.h"

#include "PakLib/PakInterface.h"
#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "talvoappframework/core/AutoCrit.h"
#include "talvoappframework/sound/BassMusicInterface.h"
#include "talvoappframework/core/Common.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/widgets/Dialog.h"
#include "talvoappframework/core/FolderFunctions.h"
#include "talvoappframework/graphics/Graphics.h"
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
#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "talvoappframework/platform/WindowShell.h"


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>

namespace Talvo {

TalvoAppBase* gTalvoAppBase = nullptr;
bool gD3DInterfacePreDrawError = false;

namespace {

constexpr uint32_t WM_ENABLE = 10;
constexpr uint32_t WM_SETCURSOR = 50;
constexpr uint32_t WM_SYSKEYDOWN = 260;
constexpr uint32_t WM_SYSKEYUP = 261;
constexpr uint32_t WM_SYSCHAR = 262;
constexpr uint32_t WM_SYSCOMMAND = 274;
constexpr uint32_t SIZE_MINIMIZED = 1;

constexpr int MB_OK = 0;
constexpr int MB_ICONSTOP = 16;
constexpr int MB_QUESTION_YES_NO = 36;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

bool IsQueuedMessage(uint32_t message)
{
    switch (message) {
    case WM_MOVE: case WM_SIZE: case WM_CLOSE: case WM_ACTIVATEAPP:
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
    case WM_TIMER: case WM_MOUSEWHEEL:
        return true;
    default:
        return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
    }
}

// The host's boxes take UTF-8: every wide character is shown, whatever its
// length, none is cut to a byte.
std::string WideToHostText(const std::wstring& text)
{
    std::string out;
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = '?';
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// A value name with a backslash lives under a key path extended by the part
// before its last backslash.
void SplitRegistryName(const std::string& regKey, const std::string& name, std::string* keyPath,
                       std::string* valueName)
{
    *keyPath = RemoveTrailingSlash("SOFTWARE\\" + regKey);
    const size_t split = name.rfind('\\');
    if (split == std::string::npos) {
        *valueName = name;
        return;
    }
    *keyPath += "\\" + name.substr(0, split);
    *valueName = name.substr(split + 1);
}

} // namespace

TalvoAppBase::TalvoAppBase()
{
    gTalvoAppBase = this;
    SEHCatcher::mApp = this;

    char folder[1024];
    const std::string resourceFolder =
        GetResourcePath(nullptr, folder, sizeof folder) ? std::string(folder) : GetDefaultResourceFolder();
    mProductVersion = GetProductVersion(resourceFolder);
    mStartDir = GetFileDir(resourceFolder);

    mCreatedTick = GetTickCount();
    mLastPresentTick = timeGetTime();
    mNextPresentTick = mLastPresentTick;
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
    Shutdown();
    // The loading procedure uses the managers deleted below: it must be
    // through before anything goes.
    WaitForLoadingThread();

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

    for (auto& [id, dialog] : mDialogMap) {
        mWidgetManager->RemoveWidget(dialog);
        delete dialog;
    }
    mDialogMap.clear();
    mDialogList.clear();

    delete mMusicInterface;
    mMusicInterface = nullptr;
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
    mPrimaryThreadId = GetCurrentThreadId();
    SetQuitRequestHandler(&TalvoAppBase::HandleQuitApplication, this);
    if (mShutdown)
        return;

    InitPropertiesHook();
    ReadFromRegistry();
    if (mScreenSaverMode)
        mExitIfAlreadyRunning = false;  // a saver starts whatever else runs

    const std::string userFolder = GetUserAppDataFolder();
    MkDir(userFolder);
    SetAppDataFolder(userFolder + "/" + mMakerName + "/" + mProductTitle + "/");

    if (!mCmdLineParsed)
        DoParseCmdLine();
    if (!ChangeDirHook(mStartDir.c_str()) && !mStartDir.empty()) {
        std::error_code error;
        std::filesystem::current_path(mStartDir, error);
    }
    gPakInterface->AddPakFile("main.pak");

    mStartSeed = static_cast<int>(GetTickCount());
    SRand(static_cast<uint32_t>(mStartSeed));
    std::srand(GetTickCount());
    if (mDemoPlaying)
        StartDemoPlayback();

    PreDisplayHook();
    const TRect<int> logical(0, 0, mWidth, mHeight);
    mWidgetManager->Resize(logical, logical);

    int displayWidth = 0;
    int displayHeight = 0;
    if (mIsWindowed && GetMainDisplaySize(&displayWidth, &displayHeight) &&
        (mWidth >= displayWidth || mHeight >= displayHeight))
        mIsWindowed = false;  // a window must fit strictly inside the display

    MakeWindow();
    if (mDemoPlaying)
        ReadDemoVideoData();

    if (mSoundManager == nullptr)
        mSoundManager = CreateSoundManager(mNoSound ? nullptr : mWindow, mAltSoundLoader);
    SetSfxVolume(mSfxVolume);
    mMusicInterface = CreateMusicInterface(mAuxWindow);
    SetMusicVolume(mMusicVolume);
    if (mScreenSaverMode)
        SetCursor(11);  // the saver shows no pointer

    InitHook();
    mInitialized = true;
}

MusicInterface* TalvoAppBase::CreateMusicInterface(HWND window)
{
    if (mNoSound)
        return new MusicInterface();
    return new BassMusicInterface(window);
}

SoundManager* TalvoAppBase::CreateSoundManager(HWND window, bool altLoader)
{
    return new DSoundManager(window, altLoader);
}

void TalvoAppBase::MakeWindow()
{
    if (mWindow != nullptr) {
        mWindow->SetUserData(nullptr);
        HWND old = mWindow;
        mWindow = nullptr;
        DisposeWindow(old);  // also removes the timer addressed to it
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
            const auto centredX = static_cast<int16_t>((displayWidth - width) / 2);
            const auto goldenY = static_cast<int16_t>(static_cast<int>(0.382 * (displayHeight - height)));
            window->Move(centredX, goldenY);
        }
        mDisplayWindowed = true;
    } else {
        made = MacCreateWindow(0, 0, mWidth, mHeight, mWindowTitle.c_str(), &TalvoAppBase::WindowProc, nullptr,
                               &window);
        mDisplayWindowed = false;
    }
    if (made == 0 || window == nullptr) {
        // Nothing can run without the window; say why rather than crash.
        Popup("Failed to create the main window: " + GetHostError());
        DoExit(1);
    }
    mWindow = window;
    mWindow->SetUserData(this);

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
    ReInitImages();
    mWidgetManager->mScreenImage = mDDInterface->GetScreenImage();
    mWidgetManager->MarkAllDirty();

    // One timer for the process: installing replaces the previous window's.
    InstallEventLoopTimer(static_cast<uint32_t>(mFrameTime), &TalvoAppBase::MacTimerProc, mWindow);
}

int TalvoAppBase::InitDDInterface()
{
    PreDDInterfaceInitHook();
    DeleteNativeImageData();
    const int result = mDDInterface->Init(mWindow, mDisplayWindowed);
    DemoSyncRefreshRate();
    if (result != DDInterface::RESULT_OK)
        return result;

    const int width = mDDInterface->mWidth;
    const int height = mDDInterface->mHeight;
    mScreenBounds = TRect<int>((mWidth - width) / 2, (mHeight - height) / 2, width, height);
    mWidgetManager->Resize(mScreenBounds, mDDInterface->mPresentRect);
    PostDDInterfaceInitHook();
    return DDInterface::RESULT_OK;
}

void TalvoAppBase::Start()
{
    if (mShutdown)
        return;
    StartCursorThread();
    if (mLoadOnStart)
        StartLoadingThread();
    if (mWindow != nullptr)
        mWindow->Show();

    const uint32_t now = timeGetTime();
    mRunning = true;
    mLastUserInputTick = now;
    mLastTimerTime = now;

    DoMainLoop();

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
    if (mWindow != nullptr)
        SetMouseDetached(false);
    if (mShutdown)
        return;

    mLeaveNestedLoops = true;
    mShutdown = true;
    ShutdownHook();
    if (mDemoPlaying) {
        SetMusicVolume(mSavedMusicVolume);
        SetSfxVolume(mSavedSfxVolume);
    }
    if (mMusicInterface != nullptr)
        mMusicInterface->StopAllMusic();
    if (mWindow != nullptr)
        mWindow->Hide();
    RestoreScreenResolution();
    if (mReadFromRegistry)
        WriteToRegistry();
    ImageLib::CloseJPEG2000();
}

void TalvoAppBase::DoExit(int code)
{
    RestoreScreenResolution();
    std::fflush(nullptr);
    std::_Exit(code != 0 ? code : 1);
}

void TalvoAppBase::HandleQuitApplication(void* reference)
{
    auto* app = static_cast<TalvoAppBase*>(reference);
    if (app->mQuitRequests++ == 0) {
        app->Shutdown();
        return;
    }
    std::fflush(nullptr);
    std::_Exit(0);  // the user insists: no second orderly stop
}

void TalvoAppBase::LoadResourceManifest()
{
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
        mLoadingFailed = true;
        return;
    }
    Popup(text);
    if (exit)
        DoExit(1);
}

bool TalvoAppBase::OnPrimaryThread() const
{
    return mPrimaryThreadId == 0 || GetCurrentThreadId() == mPrimaryThreadId;
}

void TalvoAppBase::ShowDeferredPopups()
{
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
    mCmdLineParsed = true;  // no command line is read
}

void TalvoAppBase::URLOpenFailed(const std::string& /*url*/)
{
    mIsOpeningURL = false;
}

void TalvoAppBase::URLOpenSucceeded(const std::string& /*url*/)
{
    mIsOpeningURL = false;
    if (mShutdownOnURLOpen)
        Shutdown();
}

// ---------------------------------------------------------------------------
// Main loop and frame timing

void TalvoAppBase::DoMainLoop()
{
    while (!mShutdown) {
        if (mLeaveNestedLoops)
            mLeaveNestedLoops = false;
        UpdateApp();
    }
}

bool TalvoAppBase::UpdateApp()
{
    for (;;) {
        bool updated = false;
        if (!UpdateAppStep(&updated))
            return false;
        if (updated)
            return true;
    }
}

bool TalvoAppBase::UpdateAppStep(bool* updated)
{
    if (updated != nullptr)
        *updated = false;
    if (mLeaveNestedLoops)
        return false;
    if (mStepPhase == 3)
        mStepPhase = 0;
    ++mStepDepth;

    if (mStepPhase == 0) {
        PumpHostEvents();
        ProcessDemo();  // nothing unless a demo plays
        if (!ProcessDeferredMessages(true))
            mStepPhase = 1;
    }
    if (mStepPhase == 1 || mStepPhase == 2) {
        if (mSingleStepMode == 0) {
            const int before = mUpdateCount;
            Process(true);
            if (updated != nullptr)
                *updated = mUpdateCount != before;
        } else if (mSingleStepMode == 2) {
            Sleep(static_cast<uint32_t>(mFrameTime));
            mStepPhase = 3;
        } else {
            mSingleStepMode = 2;
            DoUpdateFrames();
            DoUpdateFramesF(1.0f);
            DrawDirtyStuff();
        }
    }

    --mStepDepth;
    return true;
}

bool TalvoAppBase::Process(bool allowSleep)
{
    ShowDeferredPopups();
    if (mLoadingFailed)
        Shutdown();

    const bool paced = !mDemoPlaying && mDisplayPacedUpdates && !mNothingPresented && !mDisplayPacingBroken &&
                       (!mDisplayWindowed || (mWaitForVSync && !mSleepPacedWindow));
    double frameMs = 0.0;
    double ticksPerFrame = 1.0;
    if (mDisplayPacedUpdates) {
        frameMs = 1000.0 / mSyncRefreshRate / mSpeedFactor;
        ticksPerFrame = static_cast<float>(1000.0 / (mFrameTime * mSyncRefreshRate));
    } else {
        frameMs = mFrameTime / mSpeedFactor;
    }

    if ((mDemoPlaying || mDemoSkipMuted) && DemoFullSpeedStep(ticksPerFrame)) {
        ProcessSafeDeleteList();
        return true;
    }

    if (!mHalted && mSpeedFactor > 0) {
        const uint32_t start = timeGetTime();
        uint32_t slept = 0;
        if (!paced)
            UpdateFTimeAcc();

        bool didUpdate = false;
        if (mStepPhase == 1) {
            ++mUpdatesSinceDraw;
            if (mUpdatesSinceDraw < static_cast<int>(std::ceil(10.0 * mSpeedFactor))) {
                const bool due = paced ? (!mDrawPending || mTimeBank >= static_cast<int>(0.75 * frameMs))
                                       : (mTimeBank >= frameMs);
                if (due) {
                    if (!mDemoPlaying && mSpeedFactor == 1.0)
                        RunFastRunTest(start);
                    if (DoUpdateFrames())
                        mStepPhase = 2;
                    mDrawPending = true;
                    didUpdate = true;
                }
            }
        } else if (mStepPhase == 2) {
            mStepPhase = 3;
            mTickFraction += ticksPerFrame;
            mTickFraction -= 1.0;  // the frame's first tick ran in the step before
            ProcessSafeDeleteList();
            while (mTickFraction >= 1.0) {
                ProcessDemo();
                ++mUpdatesSinceDraw;
                if (!DoUpdateFrames())
                    break;
                ProcessSafeDeleteList();
                mTickFraction -= 1.0;
            }
            DoUpdateFramesF(static_cast<float>(ticksPerFrame));
            ProcessSafeDeleteList();
            if (paced) {
                mTimeBank = mTimeBank - frameMs - static_cast<double>(0.2f);
                if (!(mTimeBank > 0))
                    mTimeBank = 0;
            } else {
                mTimeBank -= frameMs;
            }
            if (mBacklogGraceMs > 0)
                mTimeBank = 0;
            didUpdate = true;
        }

        if (!didUpdate) {
            mStepPhase = 3;
            mUpdatesSinceDraw = 0;
            if (mDrawPending) {
                DrawDirtyStuff();
            } else {
                const int wait = static_cast<int>(frameMs - mTimeBank);
                if (wait > 0) {
                    if (!allowSleep)
                        return false;
                    ++mSleepCount;
                    Sleep(static_cast<uint32_t>(wait));
                    slept += static_cast<uint32_t>(wait);
                }
            }
        }

        if (mLoaderRunning) {
            // Give the loading thread the processor: twice what this pass worked.
            const int64_t worked = static_cast<int64_t>(timeGetTime() - start) - slept;
            const int64_t extra = std::min<int64_t>(2 * worked - slept, 250);
            if (extra >= 0) {
                if (!allowSleep)
                    return false;
                Sleep(static_cast<uint32_t>(extra));
            }
        }
    }

    ProcessSafeDeleteList();
    return true;
}

void TalvoAppBase::RunFastRunTest(uint32_t start)
{
    ++mPacingCheckFrames;
    if (mPacingCheckFrames < (mFrameTime + 999) / mFrameTime)
        return;
    if (start - static_cast<uint32_t>(mPacingCheckTick) > 800) {
        mFastWindowCount = 0;
    } else if (++mFastWindowCount > 2) {
        mDisplayPacingBroken = true;  // presents are not waiting for the display
    }
    mPacingCheckTick = static_cast<int>(start);
    mPacingCheckFrames = 0;
}

void TalvoAppBase::UpdateFTimeAcc()
{
    const uint32_t now = timeGetTime();
    if (mLastBankTick != 0) {
        const int delta = static_cast<int>(now - static_cast<uint32_t>(mLastBankTick));
        mTimeBank = std::min(mTimeBank + delta, 200.0);
        if (mBacklogGraceMs > 0)
            mBacklogGraceMs = std::max(0, mBacklogGraceMs - delta);
    }
    mLastBankTick = static_cast<int>(now);
}

void TalvoAppBase::ClearUpdateBacklog(bool relax)
{
    mLastBankTick = static_cast<int>(timeGetTime());
    mTimeBank = 0.0;
    if (relax)
        mBacklogGraceMs = 1000;
}

bool TalvoAppBase::DoUpdateFrames()
{
    if (gScreenSaverActive || DemoHoldsUpdates())
        return false;
    // A played demo hands the loader over where the recording did.
    if (mLoaderFinished && !mLoaderFinishHandled && (!mDemoPlaying || mDemoLoaderDone)) {
        mLoaderFinishHandled = true;
        mLoaderRunning = false;
        LoadingThreadCompleted();
        WriteDemoLoaderDone();
    }
    UpdateFrames();
    return true;
}

void TalvoAppBase::UpdateFrames()
{
    ++mUpdateCount;
    if (!mMinimized)
        mWidgetManager->UpdateFrame();
    if (mMusicInterface != nullptr)
        mMusicInterface->Update();
    CleanSharedImages();
}

void TalvoAppBase::DoUpdateFramesF(float frac)
{
    if (mDisplayPacedUpdates && !mMinimized)
        mWidgetManager->UpdateFrameF(frac);
}

void TalvoAppBase::SafeDeleteWidget(Widget* widget)
{
    mDeferredDeletes.push_back({mStepDepth, widget});
}

void TalvoAppBase::ProcessSafeDeleteList()
{
    MTAutoDisallowRand noRand;
    for (auto it = mDeferredDeletes.begin(); it != mDeferredDeletes.end();) {
        if (it->mUpdateAppDepth < mStepDepth) {
            ++it;  // an outer step queued it: it may still be on the call stack
            continue;
        }
        Widget* widget = it->mWidget;
        it = mDeferredDeletes.erase(it);  // before delete: a destructor may queue more
        delete widget;
    }
}

void TalvoAppBase::MacTimerProc(void* window)
{
    SendMessage(static_cast<HWND>(window), static_cast<int>(WM_COMMAND), static_cast<int>(kFrameworkCommandCode),
                static_cast<int>(WM_TIMER));
}

// ---------------------------------------------------------------------------
// Window messages

int32_t TalvoAppBase::WindowProc(HWND window, uint32_t message, uint32_t wParam, int32_t lParam)
{
    TalvoAppBase* app = gTalvoAppBase;
    if (window != nullptr && window->GetUserData() != nullptr)
        app = static_cast<TalvoAppBase*>(window->GetUserData());
    if (gTalvoAppBase != nullptr && gTalvoAppBase->mScreenSaverMode) {
        int32_t result = 0;
        if (gTalvoAppBase->ScreenSaverWindowProc(window, message, wParam, lParam, result))
            return result;
    }
    if (message == WM_CHAR && app != nullptr && app->mDemoPlaying) {
        app->DemoPlaybackKeyChar(static_cast<char>(wParam & 0xFF));
        return 0;  // the player's controls, not input for the replayed run
    }

    switch (message) {
    case WM_PAINT:
        if (app != nullptr && app->mInitialized && app->mRunning && !gInAssert && !app->mCrashed)
            app->Redraw(nullptr);
        return 0;
    case WM_DESTROY:
        return 0;
    case WM_ENABLE:
        if (app != nullptr)
            app->mIsDisabled = wParam == 0;
        return 0;
    case WM_SETCURSOR:
        if (app != nullptr && !app->mCrashed)
            app->EnforceCursor();
        return 1;
    case WM_SYSCHAR:
        return 0;  // swallowed or not, nothing else takes it
    case WM_SYSCOMMAND:
        if (wParam == 0xF170)  // monitor power
            gPowerSaveTick = GetTickCount();
        return 0;
    case WM_ACTIVATEAPP:
        if (app != nullptr && !app->mDemoPlaying && window == app->mWindow)
            app->mActive = wParam != 0;
        break;
    default:
        break;
    }

    if (IsQueuedMessage(message) && app != nullptr && !app->mNoDefer) {
        if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP || message == WM_SYSKEYUP) {
            const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            if (wParam == KEYCODE_CONTROL)
                app->mCtrlDown = down;
            else if (wParam == KEYCODE_MENU)
                app->mAltDown = down;
        }
        if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) &&
            app->DebugKeyDownAsync(static_cast<int>(wParam), app->mCtrlDown, app->mAltDown))
            return 0;

        std::list<tagMSG>& queue = app->mDeferredMessages;
        const uint32_t last = queue.empty() ? 0 : queue.back().message;
        // Nothing queues behind a pending close, and timer messages never pile up.
        if (last != WM_CLOSE && !(message == WM_TIMER && last == WM_TIMER)) {
            tagMSG record;
            record.hwnd = window;
            record.message = message;
            record.wParam = wParam;
            record.lParam = lParam;
            queue.push_back(record);
        }

        if (message == WM_SIZE)
            app->mDrawSuspended = wParam == SIZE_MINIMIZED;
        if (message == WM_SYSKEYDOWN && wParam != 0)
            return 0;
        if (message == WM_CLOSE) {
            app->CloseRequestAsync();
            return 0;  // the application closes the window itself
        }
    }

    if (app != nullptr && message == app->mNotifyGameMessage && window == app->mWindow)
        app->HandleNotifyGameMessage(static_cast<int>(wParam), lParam);
    return 0;
}

bool TalvoAppBase::ProcessDeferredMessages(bool single)
{
    while (!mDeferredMessages.empty()) {
        const tagMSG msg = mDeferredMessages.front();
        mDeferredMessages.pop_front();
        WriteDemoMessage(msg);  // records only while recording
        if (mDemoPlaying && msg.message != WM_CLOSE) {
            if (single)
                break;
            continue;  // a played demo supplies the input
        }

        switch (msg.message) {
        case WM_CHAR:
            mLastUserInputTick = mLastTimerTime;
            mWidgetManager->KeyChar(static_cast<char>(msg.wParam & 0xFF));
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            mLastUserInputTick = mLastTimerTime;
            const auto key = static_cast<KeyCode>(msg.wParam);
            if (key == KEYCODE_RETURN && msg.message == WM_SYSKEYDOWN && !mForceFullscreen && !mForceWindowed) {
                SwitchScreenMode(!mIsWindowed);
                ClearKeysDown();
                break;
            }
            if (key == 'D' && mWidgetManager->mKeysDown[KEYCODE_CONTROL] && mWidgetManager->mKeysDown[KEYCODE_MENU])
                mDebugKeysEnabled = !mDebugKeysEnabled;
            if (mDebugKeysEnabled && DebugKeyDown(static_cast<int>(key)))
                break;
            mWidgetManager->KeyDown(key);
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            mLastUserInputTick = mLastTimerTime;
            mWidgetManager->KeyUp(static_cast<KeyCode>(msg.wParam));
            break;
        case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: case WM_MBUTTONDOWN: case WM_MBUTTONUP: {
            if (gInAssert || mCrashed)
                break;
            int x = static_cast<int16_t>(static_cast<uint32_t>(msg.lParam) & 0xFFFF);
            int y = static_cast<int16_t>(static_cast<uint32_t>(msg.lParam) >> 16);
            MapWindowPointToPicture(&x, &y);
            mWidgetManager->RemapMouse(x, y);
            mLastUserInputTick = mLastTimerTime;
            mWidgetManager->MouseMove(x, y);
            if (!mMouseIn) {
                mMouseIn = true;
                WriteDemoMouseCrossing(true);
                EnforceCursor();
            }
            switch (msg.message) {
            case WM_LBUTTONDOWN: mWidgetManager->MouseDown(x, y, 1); break;
            case WM_LBUTTONUP: mWidgetManager->MouseUp(x, y, 1); break;
            case WM_LBUTTONDBLCLK: mWidgetManager->MouseDown(x, y, 2); break;
            case WM_RBUTTONDOWN: mWidgetManager->MouseDown(x, y, -1); break;
            case WM_RBUTTONUP: mWidgetManager->MouseUp(x, y, -1); break;
            case WM_RBUTTONDBLCLK: mWidgetManager->MouseDown(x, y, -2); break;
            case WM_MBUTTONDOWN: mWidgetManager->MouseDown(x, y, 3); break;
            case WM_MBUTTONUP: mWidgetManager->MouseUp(x, y, 3); break;
            default: break;
            }
            break;
        }
        case WM_MOUSEWHEEL: {
            const int notches = static_cast<int16_t>(msg.wParam >> 16) / 120;
            mWidgetManager->MouseWheel(static_cast<int8_t>(notches));
            break;
        }
        case WM_TIMER: {
            if (gInAssert || mCrashed || !mRunning)
                break;
            const uint32_t now = GetTickCount();
            if (now - mLastTimerTime > 500)
                mLastBigDelayTime = now;
            mLastTimerTime = now;
            if (mIsOpeningURL && now - mLastBigDelayTime > 5000) {
                if (now - mOpeningURLTime > 8000 && !mActive)
                    URLOpenSucceeded(mOpeningURL);
                else if (now - mOpeningURLTime > 12000 && mActive)
                    URLOpenFailed(mOpeningURL);
            }
            int px = 0;
            int py = 0;
            bool in = EventShell::Get().GetPointerInWindow(msg.hwnd, &px, &py);
            int left = 0, top = 0, width = 0, height = 0;
            if (in && msg.hwnd->GetContentRect(&left, &top, &width, &height))
                in = px >= 0 && py >= 0 && px < width && py < height;
            if (in != mMouseIn) {
                if (!in)
                    mWidgetManager->MouseExit(px, py);
                mMouseIn = in;
                WriteDemoMouseCrossing(in);
                EnforceCursor();
            }
            break;
        }
        case WM_ACTIVATEAPP:
            if (msg.hwnd != mWindow || gInAssert || mCrashed || mShutdown)
                break;
            RehupFocus();
            if (mActive && !mIsWindowed)
                mWidgetManager->MarkAllDirty();
            if (mIsOpeningURL && !mActive)
                URLOpenSucceeded(mOpeningURL);
            break;
        case WM_MOVE: {
            if (msg.hwnd != mWindow || !mIsWindowed || mWindow == nullptr || !mWindow->IsVisible() ||
                mWindow->IsCollapsed())
                break;
            int left = 0, top = 0, width = 0, height = 0;
            if (mWindow->GetContentRect(&left, &top, &width, &height)) {
                mPreferredX = left;
                mPreferredY = top;
            }
            break;
        }
        case WM_SIZE: {
            const bool minimized = msg.wParam == SIZE_MINIMIZED;
            if (msg.hwnd == mWindow && !mShutdown && mMinimized != minimized) {
                mMinimized = minimized;
                if (minimized) {
                    if (mMuteOnLostFocus)
                        Mute(true);
                } else {
                    if (mMuteOnLostFocus)
                        Unmute(true);
                    mWidgetManager->MarkAllDirty();
                }
            }
            RehupFocus();
            if (msg.wParam == SIZE_MAXIMIZED)
                SwitchScreenMode(false);  // zooming the window asks for full screen
            break;
        }
        default:
            break;
        }

        if (msg.message == WM_CLOSE && msg.hwnd == mWindow) {
            mManualShutdown = true;
            Shutdown();
        }
        if (single)
            break;
    }
    return !mDeferredMessages.empty();
}

void TalvoAppBase::RehupFocus()
{
    const bool want = mActive && !mMinimized;
    if (want == mHasFocus)
        return;
    mHasFocus = want;
    if (want) {
        if (mMuteOnLostFocus)
            Unmute(true);
        mWidgetManager->GotFocus();
        GotFocus();
    } else {
        if (mMuteOnLostFocus)
            Mute(true);
        mWidgetManager->LostFocus();
        LostFocus();
        mWidgetManager->DoMouseUps();
    }
}

void TalvoAppBase::ClearKeysDown()
{
    if (mWidgetManager != nullptr)
        std::fill(std::begin(mWidgetManager->mKeysDown), std::end(mWidgetManager->mKeysDown), false);
    mCtrlDown = false;
    mAltDown = false;
}

bool TalvoAppBase::IsAltKeyUsed(uint32_t wParam)
{
    const auto key = static_cast<uint32_t>(std::towlower(static_cast<wint_t>(wParam)));
    return key == 13 || key == 'r';
}

bool TalvoAppBase::DebugKeyDown(int key)
{
    const bool shift = mWidgetManager->mKeysDown[KEYCODE_SHIFT];
    if (key == KEYCODE_UNKNOWN) {
        if (shift) {
            mShowFPS = true;
            mShowFPSMode = mShowFPSMode == 0 ? 1 : 0;
        } else {
            mShowFPS = !mShowFPS;
        }
        mWidgetManager->MarkAllDirty();
        if (mShowFPS)
            RestartFPSCount();
        return false;  // the key reaches the widgets too
    }
    if (key == KEYCODE_F8) {
        if (shift) {
            Set3DAcclerated(!Is3DAccelerated(), true);
            MsgBox(StrFormat("3D-Mode: %s", Is3DAccelerated() ? "ON" : "OFF"), "Mode Switch", MB_OK);
        }
        ClearUpdateBacklog(false);
        return true;
    }
    if (key == KEYCODE_F11) {
        if (shift)
            DumpProgramInfo();
        else
            TakeScreenshot();  // empties the backlog itself when it wrote
        return true;
    }
    return false;
}

void TalvoAppBase::HandleNotifyGameMessage(int type, int /*param*/)
{
    if (type == 0 && mWindow != nullptr)
        mWindow->BringToFront();
}

// ---------------------------------------------------------------------------
// Settings store

bool TalvoAppBase::RegistryWrite(const std::string& name, uint32_t /*type*/, const unsigned char* data,
                                 uint32_t length)
{
    bool replayed = false;
    if (DemoReplayRegistryWrite(&replayed))
        return replayed;
    const bool written = !mRegKey.empty();
    if (written) {
        std::string keyPath, valueName;
        SplitRegistryName(mRegKey, name, &keyPath, &valueName);
        PreferencesStore(mRegKey).WriteBinary(keyPath, valueName, data, length);
    }
    DemoRecordRegistryWrite(written);
    return written;  // a failing disk is not the caller's business
}

bool TalvoAppBase::RegistryWriteString(const std::string& name, const std::string& value)
{
    return RegistryWrite(name, 1, reinterpret_cast<const unsigned char*>(value.data()),
                         static_cast<uint32_t>(value.size()));
}

bool TalvoAppBase::RegistryWriteInteger(const std::string& name, int value)
{
    const auto bits = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    return RegistryWrite(name, 4, bytes, 4);
}

bool TalvoAppBase::RegistryWriteBoolean(const std::string& name, bool value)
{
    return RegistryWriteInteger(name, value ? 1 : 0);
}

bool TalvoAppBase::RegistryRead(const std::string& name, uint32_t* type, unsigned char* data, uint32_t* length)
{
    return RegistryReadKey(nullptr, name, type, data, length);
}

bool TalvoAppBase::RegistryReadKey(void* /*root*/, const std::string& name, uint32_t* type,
                                   unsigned char* data, uint32_t* length)
{
    bool replayed = false;
    if (DemoReplayRegistryRead(type, data, length, &replayed))
        return replayed;
    bool found = false;
    if (!mRegKey.empty()) {
        std::string keyPath, valueName;
        SplitRegistryName(mRegKey, name, &keyPath, &valueName);
        found = PreferencesStore(mRegKey).ReadBinary(keyPath, valueName, data, length);
    }
    DemoRecordRegistryRead(found, 3, data, found ? *length : 0);  // the store keeps bytes only: binary
    return found;
}

bool TalvoAppBase::RegistryReadString(const std::string& name, std::string* value)
{
    if (mRegKey.empty())
        return false;
    std::string keyPath, valueName;
    SplitRegistryName(mRegKey, name, &keyPath, &valueName);
    return PreferencesStore(mRegKey).ReadString(keyPath, valueName, value);
}

bool TalvoAppBase::RegistryReadInteger(const std::string& name, int* value)
{
    unsigned char bytes[4];
    uint32_t length = sizeof bytes;
    uint32_t type = 0;
    // A stored value of any other length is not an integer of ours.
    if (!RegistryRead(name, &type, bytes, &length) || length != 4)
        return false;
    *value = static_cast<int>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                              (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
    return true;
}

bool TalvoAppBase::RegistryReadBoolean(const std::string& name, bool* value)
{
    int stored = 0;
    if (!RegistryReadInteger(name, &stored))
        return false;
    *value = stored != 0;
    return true;
}

void TalvoAppBase::RegistryEraseValue(const std::string& name)
{
    if (mRegKey.empty())
        return;
    std::string keyPath, valueName;
    SplitRegistryName(mRegKey, name, &keyPath, &valueName);
    PreferencesStore(mRegKey).EraseValue(keyPath, valueName);
}

void TalvoAppBase::ReadFromRegistry()
{
    mReadFromRegistry = true;
    mRegKey = GetString("RegistryKey", mRegKey);
    if (mRegKey.empty())
        return;

    int value = 0;
    if (RegistryReadInteger("MusicVolume", &value))
        mMusicVolume = value / 100.0;
    if (RegistryReadInteger("SfxVolume", &value))
        mSfxVolume = value / 100.0;
    if (RegistryReadInteger("Muted", &value))
        mMuteCount = value;
    if (RegistryReadInteger("ScreenMode", &value))
        mIsWindowed = value == 0;
    if (RegistryReadInteger("PreferredX", &value))
        mPreferredX = value;
    if (RegistryReadInteger("PreferredY", &value))
        mPreferredY = value;
    if (RegistryReadInteger("CustomCursors", &value))
        EnableCustomCursors(value != 0);
    bool flag = false;
    if (RegistryReadBoolean("WaitForVSync", &flag))
        mWaitForVSync = flag;
    if (RegistryReadInteger("InProgress", &value))
        mLastSessionCompleted = value == 0;

    if (!mScreenSaverMode)
        RegistryWriteInteger("InProgress", 1);
}

void TalvoAppBase::WriteToRegistry()
{
    RegistryWriteInteger("MusicVolume", static_cast<int>(mMusicVolume * 100));
    RegistryWriteInteger("SfxVolume", static_cast<int>(mSfxVolume * 100));
    RegistryWriteInteger("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    RegistryWriteInteger("ScreenMode", mIsWindowed ? 0 : 1);
    RegistryWriteInteger("PreferredX", mPreferredX);
    RegistryWriteInteger("PreferredY", mPreferredY);
    RegistryWriteInteger("CustomCursors", mCustomCursorsEnabled ? 1 : 0);
    RegistryWriteInteger("InProgress", 0);
    RegistryWriteBoolean("WaitForVSync", mWaitForVSync);
}

// ---------------------------------------------------------------------------
// Dialogs, boxes and the string table

Dialog* TalvoAppBase::NewDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                                const std::string& footer, int buttonMode)
{
    return new Dialog(nullptr, nullptr, id, isModal, header, lines, footer, buttonMode);
}

Dialog* TalvoAppBase::DoDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                               const std::string& footer, int buttonMode)
{
    KillDialog(id);
    Dialog* dialog = NewDialog(id, isModal, header, lines, footer, buttonMode);
    AddDialog(id, dialog);
    return dialog;
}

Dialog* TalvoAppBase::GetDialog(int id)
{
    const auto it = mDialogMap.find(id);
    return it != mDialogMap.end() ? it->second : nullptr;
}

void TalvoAppBase::AddDialog(int id, Dialog* dialog)
{
    KillDialog(id);
    if (dialog->mWidth == 0) {
        const int width = mWidth / 2;
        dialog->Resize((mWidth - width) / 2, mHeight / 5, width, dialog->GetPreferredHeight(width));
    }
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);
    mWidgetManager->AddWidget(dialog);
    if (dialog->IsModal()) {
        mWidgetManager->AddBaseModal(dialog);
        ModalOpen();
    }
}

void TalvoAppBase::AddDialog(Dialog* dialog)
{
    AddDialog(dialog->mId, dialog);
}

bool TalvoAppBase::KillDialog(int id, bool removeWidget, bool deleteWidget)
{
    const auto it = mDialogMap.find(id);
    if (it == mDialogMap.end())
        return false;
    Dialog* dialog = it->second;
    if (dialog->mResult == -1)
        dialog->mResult = 0;
    mDialogList.remove(dialog);
    mDialogMap.erase(it);
    if (removeWidget || deleteWidget)
        mWidgetManager->RemoveWidget(dialog);
    if (dialog->IsModal()) {
        ModalClose();
        mWidgetManager->RemoveBaseModal(dialog);
    }
    if (deleteWidget)
        SafeDeleteWidget(dialog);
    return true;
}

bool TalvoAppBase::KillDialog(int id)
{
    return KillDialog(id, true, true);
}

bool TalvoAppBase::KillDialog(Dialog* dialog)
{
    return KillDialog(dialog->mId);
}

int TalvoAppBase::GetDialogCount()
{
    return static_cast<int>(mDialogMap.size());
}

void TalvoAppBase::DialogButtonPress(int dialogId, int buttonId)
{
    if (buttonId == Dialog::ID_YES)
        ButtonPress(dialogId + 2000);
    else if (buttonId == Dialog::ID_NO)
        ButtonPress(dialogId + 3000);
}

void TalvoAppBase::DialogButtonDepress(int dialogId, int buttonId)
{
    if (buttonId == Dialog::ID_YES)
        ButtonDepress(dialogId + 2000);
    else if (buttonId == Dialog::ID_NO)
        ButtonDepress(dialogId + 3000);
}

void TalvoAppBase::BeginPopup()
{
    if (mDDInterface == nullptr || mDDInterface->mIsWindowed)
        return;
    mNoDefer = true;  // input meant for the box must not reach the game later
}

void TalvoAppBase::EndPopup()
{
    if (mDDInterface != nullptr && !mDDInterface->mIsWindowed)
        mNoDefer = false;
    ClearUpdateBacklog(false);
    ClearKeysDown();
    if (mWidgetManager != nullptr && mWidgetManager->mDownButtons != 0)
        mWidgetManager->DoMouseUps();
}

int TalvoAppBase::MsgBox(const std::string& text, const std::string& title, int flags)
{
    if (mScreenSaverMode) {
        LogScreenSaverError(text);
        return 1;
    }
    if (!OnPrimaryThread()) {
        // The loading thread never shows a box: the main thread shows the
        // text, and this answers as the default button would.
        {
            std::lock_guard<std::mutex> lock(mDeferredPopupLock);
            mDeferredPopups.push_back(text);
        }
        return (flags & 7) > 1 ? IDYES : 1;
    }
    BeginPopup();
    const int result = MessageBox(mWindow, text.c_str(), title.c_str(), flags);
    EndPopup();
    return result;
}

int TalvoAppBase::MsgBox(const std::wstring& text, const std::wstring& title, int flags)
{
    if (mScreenSaverMode) {
        LogScreenSaverError(WStringToString(text));
        return 1;
    }
    return MsgBox(WideToHostText(text), WideToHostText(title), flags);
}

void TalvoAppBase::Popup(const std::string& text)
{
    if (mScreenSaverMode) {
        LogScreenSaverError(text);
        return;
    }
    if (!OnPrimaryThread()) {
        std::lock_guard<std::mutex> lock(mDeferredPopupLock);
        mDeferredPopups.push_back(text);
        return;
    }
    BeginPopup();
    if (!mShutdown) {
        const std::string title = GetString("FATAL_ERROR", "FATAL ERROR");
        MessageBox(mWindow, text.c_str(), title.c_str(), MB_ICONSTOP);
    }
    EndPopup();
}

void TalvoAppBase::Popup(const std::wstring& text)
{
    if (mScreenSaverMode) {
        LogScreenSaverError(WStringToString(text));
        return;
    }
    if (!OnPrimaryThread()) {
        std::lock_guard<std::mutex> lock(mDeferredPopupLock);
        mDeferredPopups.push_back(WideToHostText(text));
        return;
    }
    BeginPopup();
    if (!mShutdown)
        MessageBox(mWindow, WideToHostText(text).c_str(), "FATAL ERROR", MB_ICONSTOP);
    EndPopup();
}

std::string TalvoAppBase::GetString(const std::string& key, const std::string& defaultValue)
{
    const auto it = mStringTable.find(key);
    return it != mStringTable.end() ? WStringToTalvoString(it->second) : defaultValue;
}

void TalvoAppBase::SetString(const std::string& key, const std::wstring& value)
{
    mStringTable[key] = value;
}

// ---------------------------------------------------------------------------
// Loading thread

void TalvoAppBase::StartLoadingThread()
{
    if (mLoaderStarted)
        return;
    mLoaderRunning = true;
    mLoaderStarted = true;
    mLoadingThread = std::thread([this] {
        LoadingThreadProc();
        mLoaderFinished.store(true);  // the last write: everything before it is visible with it
    });
}

void TalvoAppBase::WaitForLoadingThread()
{
    while (mLoaderStarted && !mLoaderFinished)
        Sleep(20);
    if (mLoadingThread.joinable())
        mLoadingThread.join();
}

double TalvoAppBase::GetLoadingThreadProgress()
{
    if (mLoaderFinishHandled)
        return 1.0;
    if (!mLoaderStarted || mLoadTaskCount == 0)
        return 0.0;
    return std::min(static_cast<double>(mLoadTasksDone) / mLoadTaskCount, 1.0);
}

// ---------------------------------------------------------------------------
// Image registry

void TalvoAppBase::AddMemoryImage(MemoryImage* image)
{
    // The display's lock guards the set: images need the display to exist.
    TALVO_ASSERT(mDDInterface != nullptr);
    AutoCrit lock(mDDInterface->mCritSect);
    mMemoryImageSet.insert(image);
}

void TalvoAppBase::RemoveMemoryImage(MemoryImage* image)
{
    TALVO_ASSERT(mDDInterface != nullptr);
    AutoCrit lock(mDDInterface->mCritSect);
    mMemoryImageSet.erase(image);
    Remove3DData(image);
}

void TalvoAppBase::Remove3DData(MemoryImage* image)
{
    if (mDDInterface != nullptr)
        mDDInterface->Remove3DData(image);
}

void TalvoAppBase::ReInitImages()
{
    if (mDDInterface == nullptr)
        return;  // no display yet, so no images
    // Under the lock: the loading thread may add images meanwhile.
    AutoCrit lock(mDDInterface->mCritSect);
    for (MemoryImage* image : mMemoryImageSet)
        image->ReInit();
}

void TalvoAppBase::DeleteNativeImageData()
{
    if (mDDInterface == nullptr)
        return;  // no display yet, so no images
    AutoCrit lock(mDDInterface->mCritSect);
    for (MemoryImage* image : mMemoryImageSet)
        image->DeleteNativeData();
}

void TalvoAppBase::DeleteExtraImageData()
{
    if (mDDInterface == nullptr)
        return;  // no display yet, so no images
    AutoCrit lock(mDDInterface->mCritSect);
    for (MemoryImage* image : mMemoryImageSet)
        image->DeleteExtraBuffers();
}

DDImage* TalvoAppBase::GetImage(const std::string& fileName, bool commitBits)
{
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::GetImage(fileName, true));
    if (decoded == nullptr)
        return nullptr;
    DDImage* image = new DDImage(mDDInterface);
    image->mFilePath = fileName;
    image->SetBits(decoded->GetBits(), decoded->GetWidth(), decoded->GetHeight(), commitBits);
    return image;
}

SharedImageRef TalvoAppBase::GetSharedImage(const std::string& fileName, const std::string& variant, bool* isNew)
{
    const SharedImageKey key(StringToUpper(fileName), StringToUpper(variant));
    SharedImageRef ref;
    SharedImage* record = nullptr;
    bool created = false;
    {
        AutoCrit lock(mDDInterface->mCritSect);
        auto [it, inserted] = mSharedImageMap.try_emplace(key);
        record = &it->second;
        created = inserted;
        if (created) {
            std::lock_guard<std::mutex> loadLock(mSharedImageLoadMutex);
            record->mLoading = true;
        }
        ref = record;
    }
    if (isNew != nullptr)
        *isNew = created;

    if (created) {
        // Loaded outside the display's lock: the main thread keeps drawing.
        DDImage* image = !fileName.empty() && fileName[0] == '!' ? new DDImage(mDDInterface)
                                                                : GetImage(fileName, false);
        {
            AutoCrit lock(mDDInterface->mCritSect);
            std::lock_guard<std::mutex> loadLock(mSharedImageLoadMutex);
            record->mImage = image;
            record->mLoading = false;
        }
        mSharedImageLoaded.notify_all();
    } else {
        // Our reference keeps the record alive while we wait.
        std::unique_lock<std::mutex> loadLock(mSharedImageLoadMutex);
        mSharedImageLoaded.wait(loadLock, [record] { return !record->mLoading; });
    }
    return ref;
}

void TalvoAppBase::CleanSharedImages()
{
    if (mDDInterface == nullptr)
        return;  // no display yet, so no images
    AutoCrit lock(mDDInterface->mCritSect);
    if (!mSharedImagesReleased)
        return;
    std::vector<DDImage*> unused;
    for (auto it = mSharedImageMap.begin(); it != mSharedImageMap.end();) {
        if (it->second.mRefCount == 0 && !it->second.mLoading) {
            unused.push_back(it->second.mImage);
            it = mSharedImageMap.erase(it);
        } else {
            ++it;
        }
    }
    mSharedImagesReleased = false;
    for (DDImage* image : unused)
        delete image;
}

DDImage* TalvoAppBase::CopyImage(Image* image, const TRect<int>& rect)
{
    DDImage* copy = new DDImage(mDDInterface);
    copy->Create(rect.mWidth, rect.mHeight);
    {
        Graphics g(copy);
        g.DrawImage(image, -rect.mX, -rect.mY);
    }
    copy->CopyAttributes(image);
    return copy;
}

DDImage* TalvoAppBase::CopyImage(Image* image)
{
    return CopyImage(image, TRect<int>(0, 0, image->GetWidth(), image->GetHeight()));
}

} // namespace Talvo
