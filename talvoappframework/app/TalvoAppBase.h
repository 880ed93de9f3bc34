#pragma once
#include "talvoappframework/core/Buffer.h"  // mDemoBuffer is held by value
#include "talvoappframework/widgets/ButtonListener.h"
#include "talvoappframework/widgets/DialogListener.h"
#include "talvoappframework/graphics/SharedImageRef.h"  // GetSharedImage returns it by value
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/app/WidgetSafeDeleteInfo.h"
#include "talvoappframework/app/tagMSG.h"
#include "talvoappframework/platform/WindowTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Talvo {

class DDImage;
class DDInterface;
class Dialog;
class Image;
class MemoryImage;
class MusicInterface;
class PerfTimer;
class ResourceManager;
class SharedImage;
class SoundManager;
class SysFont;
class Widget;
class WidgetManager;

/// The one application object: owns the window, the display, the widget
/// and resource managers, sound and music, and runs the main loop. A game
/// derives from it; everything else reaches it through gTalvoAppBase.
///
/// Main thread only, except where a member says otherwise: the loading
/// thread runs LoadingThreadProc, may call Shutdown and ShowResourceError,
/// and writes the loading flags.
class TalvoAppBase : public ButtonListener, public DialogListener {
public:
    TalvoAppBase();
    ~TalvoAppBase() override;

    // Main loop and frame timing.
    virtual bool Process(bool allowSleep);
    virtual void UpdateFrames();
    virtual bool DoUpdateFrames();
    virtual void DoUpdateFramesF(float frac);

    virtual void MakeWindow();
    virtual void EnforceCursor();

    virtual void LoadingThreadCompleted() {}
    virtual MusicInterface* CreateMusicInterface(HWND window);
    /// Makes the sound manager (a window of none plays nothing); an
    /// application may supply its own. The caller owns the result.
    virtual SoundManager* CreateSoundManager(HWND window, bool altLoader);
    virtual void InitHook() {}
    virtual void ShutdownHook() {}
    virtual void PreTerminate() {}
    /// Runs on the loading thread.
    virtual void LoadingThreadProc() {}
    virtual void WriteToRegistry();
    virtual void ReadFromRegistry();

    // Dialogs, boxes and the string table.
    virtual Dialog* NewDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                              const std::string& footer, int buttonMode);
    virtual void PreDisplayHook() {}
    virtual void BeginPopup();
    virtual void EndPopup();
    virtual int  MsgBox(const std::string& text, const std::string& title = "Message", int flags = 0);
    virtual int  MsgBox(const std::wstring& text, const std::wstring& title = L"Message", int flags = 0);
    virtual void Popup(const std::string& text);
    virtual void Popup(const std::wstring& text);
    /// Writes a fatal error to standard error and marks the run as failed
    /// (mExitStatus 1); Popup does both before its box.
    void ReportFatalError(const std::string& title, const std::string& text);

    /// Queues a widget that is already out of the tree for deletion once no
    /// main-loop step deeper than the present one is running.
    virtual void SafeDeleteWidget(Widget* widget);
    virtual void URLOpenFailed(const std::string& url);
    virtual void URLOpenSucceeded(const std::string& url);
    virtual std::string GetProductVersion(const std::string& path);

    /// Any thread, any number of times. Off the main thread it only asks
    /// the main thread to shut down at its next pass.
    virtual void Shutdown();
    virtual void DoParseCmdLine();
    virtual void HandleNotifyGameMessage(int type, int param);
    virtual void Start();
    virtual void Init();
    virtual void PreDDInterfaceInitHook() {}
    virtual void PostDDInterfaceInitHook() {}
    virtual bool ChangeDirHook(const char* /*dir*/) { return false; }

    // Volume and sound.
    virtual void   PlaySample(int soundId);
    virtual void   PlaySample(int soundId, int pan);
    virtual double GetMusicVolume() { return mMusicVolume; }
    virtual double GetSfxVolume() { return mSfxVolume; }
    virtual bool   IsMuted() { return mMuteCount > 0; }
    virtual void   SetMusicVolume(double volume);
    virtual void   SetSfxVolume(double volume);
    virtual void   Mute(bool autoMute = false);
    virtual void   Unmute(bool autoMute = false);
    /// The sound manager's own master volume; nothing in this system calls these.
    virtual double GetMasterVolume();
    virtual void   SetMasterVolume(double volume);
    /// Any thread.
    virtual double GetLoadingThreadProgress();

    // Screen mode and 3-D.
    virtual void SwitchScreenMode();
    virtual void SwitchScreenMode(bool wantWindowed);
    virtual void SwitchScreenMode(bool wantWindowed, bool is3D, bool force);

    // The dialog registry.
    virtual Dialog* DoDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                             const std::string& footer, int buttonMode);
    virtual Dialog* GetDialog(int id);
    virtual void    AddDialog(int id, Dialog* dialog);
    virtual void    AddDialog(Dialog* dialog);
    virtual bool    KillDialog(int id, bool removeWidget, bool deleteWidget);
    virtual bool    KillDialog(int id);
    virtual bool    KillDialog(Dialog* dialog);
    virtual int     GetDialogCount();
    virtual void    ModalOpen() {}
    virtual void    ModalClose() {}
    void DialogButtonPress(int dialogId, int buttonId) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;

    // Focus and keys.
    virtual void GotFocus() {}
    virtual void LostFocus() {}
    virtual bool IsAltKeyUsed(uint32_t wParam);
    virtual bool DebugKeyDown(int key);
    virtual bool DebugKeyDownAsync(int /*key*/, bool /*ctrl*/, bool /*alt*/) { return false; }
    virtual void CloseRequestAsync() {}
    virtual void Done3dTesting() {}

    /// Draws the dirty widgets and presents when due; true when it presented.
    /// Random numbers are forbidden throughout.
    virtual bool DrawDirtyStuff();
    /// Presents (rect none: the whole screen); after a failed present it
    /// re-initialises the display, at most once a second while inactive.
    virtual void Redraw(TRect<int>* rect);
    virtual void InitPropertiesHook() {}
    virtual void DoMainLoop();
    virtual bool UpdateAppStep(bool* updated);
    virtual bool UpdateApp();
    virtual bool AppCanRestore() { return !mIsDisabled; }

    // Not virtual.
    int  InitDDInterface();
    /// Exits at once with a non-zero status (0 becomes 1): every caller is a
    /// fatal error. Nothing is cleaned up or written.
    [[noreturn]] void DoExit(int code);
    void LoadResourceManifest();
    /// Shows the resource manager's first error, then exits when asked. Off
    /// the main thread the text is kept for the main thread, which shows it
    /// at its next pass and then shuts down.
    void ShowResourceError(bool exit = false);

    void UpdateFTimeAcc();
    void ClearUpdateBacklog(bool relax = false);
    void ProcessSafeDeleteList();

    /// The window procedure of every window the application makes.
    static int32_t WindowProc(HWND window, uint32_t message, uint32_t wParam, int32_t lParam);
    /// The event-loop timer: sends the window the timer message.
    static void MacTimerProc(void* window);
    static void HandleQuitApplication(void* reference);
    bool ProcessDeferredMessages(bool single);
    void RehupFocus();
    void ClearKeysDown();

    void StartLoadingThread();
    void WaitForLoadingThread();

    // The frame-rate overlay in the bottom-right corner (the debug keys
    // switch it): frames per second, or the mouse position.
    void CalculateFPS();
    void FPSDrawCoords(int x, int y);
    /// While a demo plays: the time it has left, beside the overlay.
    void CalculateDemoTimeLeft();
    /// Starts a new one-second count that first shows 0.
    void RestartFPSCount();

    /// Cursor numbers 0..12; 11 wishes the pointer hidden.
    void SetCursor(int cursorNum);
    /// Stored for cursor numbers 0..12, others ignored; never shown, as
    /// image cursors stay off.
    void SetCursorImage(int cursorNum, Image* image);
    void EnableCustomCursors(bool enabled);
    void StartCursorThread();
    bool Is3DAccelerated();
    bool Is3DAccelerationRecommended();
    void Set3DAcclerated(bool want3D, bool reinit = true);
    /// True when the application asked for software drawing over a GL that
    /// itself rasterises on the processor, and the window's GL does.
    bool SoftwareDrawingPreferred() const;
    /// The renderer of the window's GL context, read when 3-D is chosen.
    virtual std::string QueryGLRenderer();
    void SetAlphaDisabled(bool disabled);
    void RestoreScreenResolution();
    /// A mouse position in window pixels onto the display's picture: in a
    /// full screen scaled over the desktop the picture is smaller or larger
    /// than the window and centred in it.
    void MapWindowPointToPicture(int* x, int* y) const;

    // The image registry: every live memory image, and images shared by
    // (file name, variant). Both are guarded by the display's lock.
    void AddMemoryImage(MemoryImage* image);
    /// Also drops the image's hardware textures.
    void RemoveMemoryImage(MemoryImage* image);
    void Remove3DData(MemoryImage* image);
    virtual void ReInitImages();
    virtual void DeleteNativeImageData();
    virtual void DeleteExtraImageData();
    /// Null when the file does not load; the caller owns the result.
    virtual DDImage* GetImage(const std::string& fileName, bool commitBits);
    /// One record per (file name, variant), letter case ignored. A name
    /// beginning with '!' gives an empty image for its user to fill. A
    /// request for a record another thread is still loading waits for it.
    virtual SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant, bool* isNew);
    /// Deletes the records nobody refers to; cheap when nothing was released.
    void CleanSharedImages();
    /// New images; the caller owns them.
    DDImage* CopyImage(Image* image, const TRect<int>& rect);
    DDImage* CopyImage(Image* image);

    // The settings store: values under "SOFTWARE\" + mRegKey.
    bool RegistryWrite(const std::string& name, uint32_t type, const unsigned char* data, uint32_t length);
    bool RegistryWriteString(const std::string& name, const std::string& value);
    bool RegistryWriteInteger(const std::string& name, int value);
    bool RegistryWriteBoolean(const std::string& name, bool value);
    /// *length is the room in data on entry, the stored count on success.
    bool RegistryRead(const std::string& name, uint32_t* type, unsigned char* data, uint32_t* length);
    bool RegistryReadKey(void* root, const std::string& name, uint32_t* type, unsigned char* data,
                         uint32_t* length);
    bool RegistryReadString(const std::string& name, std::string* value);
    bool RegistryReadInteger(const std::string& name, int* value);
    bool RegistryReadBoolean(const std::string& name, bool* value);
    void RegistryEraseValue(const std::string& name);

    std::string GetString(const std::string& key, const std::string& defaultValue);
    void        SetString(const std::string& key, const std::wstring& value);

    // Screenshots, clipboard, demos, screen-saver mode and diagnostics. The
    // demo, screen-saver and crash parts are dormant: no command line is
    // read, so nothing records, plays or filters, and no handler is installed.
    enum DemoCommand {
        DEMO_MOUSE_POSITION = 0, DEMO_ACTIVATE_APP = 1, DEMO_SIZE = 2, DEMO_KEY_DOWN = 3, DEMO_KEY_UP = 4,
        DEMO_KEY_CHAR = 5, DEMO_CLOSE = 6, DEMO_MOUSE_ENTER = 7, DEMO_MOUSE_EXIT = 8, DEMO_LOADING_COMPLETE = 9,
        DEMO_REGISTRY_READ = 11, DEMO_REGISTRY_WRITE = 12, DEMO_SYNC = 18, DEMO_MOUSE_WHEEL = 21,
        DEMO_VIDEO_DATA = 23, DEMO_IDLE = 31
    };
    enum DemoShortCommand { DEMO_SHORT_MOUSE_MOVE = 0, DEMO_SHORT_MOUSE_BUTTON = 1 };

    /// Writes the logical screen as last drawn to the next numbered PNG in
    /// "_screenshots" of the user's application-data folder.
    void TakeScreenshot();
    /// Nothing while a demo plays.
    virtual void CopyToClipboard(const std::string& text);
    virtual std::string GetClipboard();

    void WriteDemoTimingBlock();
    bool PrepareDemoCommand(bool required);
    /// Playing: whether no further command head fits in the stream.
    bool DemoStreamEnded() const;
    /// Playing: a command is due at this update, or the recording had its
    /// loader done here and this run's has not finished yet.
    bool DemoHoldsUpdates();
    void ProcessDemo();
    /// The recording side of the message dispatch: one queued message.
    void WriteDemoMessage(const tagMSG& msg);
    void WriteDemoMouseCrossing(bool entered);
    void DemoSyncBuffer(Buffer* buffer);
    void DemoSyncString(std::string* text);
    void DemoSyncRefreshRate();
    void WriteDemoLoaderDone();
    /// Settings reads and writes while a demo runs: recording writes their
    /// outcome; playing answers them from the stream, and the Replay
    /// functions return true when they answered (the store is then not used).
    bool DemoReplayRegistryRead(uint32_t* type, unsigned char* data, uint32_t* length, bool* found);
    void DemoRecordRegistryRead(bool found, uint32_t type, const unsigned char* data, uint32_t length);
    bool DemoReplayRegistryWrite(bool* success);
    void DemoRecordRegistryWrite(bool success);
    void WriteDemoBuffer();
    bool ReadDemoBuffer(std::string& error);
    int  GetMaxDemoFileNum(const std::string& prefix, int keep, bool deleteOldest);
    virtual void ParseCmdLine(const std::string& line);
    virtual void HandleCmdLineParam(const std::string& name, const std::string& value);
    void ToggleDemoSoundVolume();
    /// Start of a playback: reads the file, or shows why not and exits.
    void StartDemoPlayback();
    /// The recorded display mode and rate, the first command of a demo.
    void ReadDemoVideoData();
    /// The player's controls while a demo plays: speed, pause, step, skip, sound.
    void DemoPlaybackKeyChar(char c);
    /// The player's fast-forward, at the start of a main-loop step: runs
    /// frames back to back towards the skip target, drawing about once a
    /// second. True when it took the step.
    bool DemoFullSpeedStep(double ticksPerFrame);

    bool IsScreenSaver() const { return mScreenSaverMode; }
    bool ScreenSaverWindowProc(HWND window, uint32_t message, uint32_t wParam, int32_t lParam, int32_t& result);
    virtual void LogScreenSaverError(const std::string& text);
    void UpdateScreenSaverInfo(uint32_t /*tick*/) {}

    virtual void        SEHOccured();
    virtual std::string GetGameSEHInfo();
    virtual void        GetSEHWebParams(std::map<std::string, std::string>* /*params*/) {}
    virtual std::string NotifyCrashHook() { return std::string(); }
    /// Hands the address to the host's opener; nothing else is sent anywhere.
    virtual bool        OpenURL(const std::string& url, bool shutdownWhenOpened = false);
    /// The debug keys' reports: each breaks into an attached debugger, which
    /// shows the program's state; nothing happens without one.
    void                DumpProgramInfo();
    void                ShowMemoryUsage();
    virtual bool        CheckSignature(const Buffer& /*data*/, const std::string& /*name*/) { return false; }
    virtual void        HandleGameAlreadyRunning();

    // Data. Members the loading thread writes or reads are atomic.
    int                 mStartSeed = 0;
    std::string         mBoxTitlePrefix;
    std::string         mMakerName;
    std::string         mProductTitle = "Product";
    std::string         mWindowTitle = "TalvoApp";
    std::string         mRegKey;
    std::string         mStartDir;
    int                 mBacklogGraceMs = 0;
    int                 mPreferredX = -1;
    int                 mPreferredY = -1;
    int                 mWidth = 640;
    int                 mHeight = 480;
    int                 mFullScreenDepth = 16;
    double              mMusicVolume = 0.85;
    double              mSfxVolume = 0.85;
    double              mSavedMusicVolume = 0.0;
    double              mSavedSfxVolume = 0.0;
    bool                mNoSound = false;
    bool                mAltSoundLoader = false;
    bool                mCmdLineParsed = false;
    bool                mAllowHighChars = true;
    uint32_t            mNotifyGameMessage = 0;
    bool                mExitIfAlreadyRunning = false;
    uint8_t             mAddClampTable[512];
    WidgetManager*      mWidgetManager = nullptr;  // owned
    std::map<int, Dialog*> mDialogMap;             // borrowed while registered
    std::list<Dialog*>  mDialogList;
    int                 mPrimaryThreadId = 0;
    bool                mCrashed = false;
    std::atomic<bool>   mShutdown{false};
    bool                mLeaveNestedLoops = false;
    bool                mIsWindowed = true;
    bool                mDisplayWindowed = true;
    bool                mForceFullscreen = false;
    bool                mForceWindowed = false;
    bool                mInitialized = false;
    uint32_t            mCreatedTick = 0;
    HWND                mWindow = nullptr;         // owned
    HWND                mAuxWindow = nullptr;      // nothing makes it
    bool                mScreenSaverMode = false;
    std::list<tagMSG>   mDeferredMessages;
    bool                mNoDefer = false;
    bool                mUsePageFlip = true;
    DDInterface*        mDDInterface = nullptr;    // owned
    bool                mAlphaDisabled = false;
    MusicInterface*     mMusicInterface = nullptr; // owned
    bool                mReadFromRegistry = false;
    std::string         mProductVersion;
    Image*              mCursorImages[13] = {};
    bool                mIsOpeningURL = false;
    bool                mShutdownOnURLOpen = false;
    std::string         mOpeningURL;
    uint32_t            mOpeningURLTime = 0;
    uint32_t            mLastTimerTime = 0;
    uint32_t            mLastBigDelayTime = 0;
    int                 mMuteCount = 0;
    int                 mAutoMuteCount = 0;
    bool                mMuteOnLostFocus = true;
    int                 mUpdatesSinceDraw = 0;
    int                 mFrameTime = 10;
    bool                mInDrawScreen = false;
    bool                mNothingPresented = false;
    bool                mDrawPending = true;
    double              mTickFraction = 0.0;
    double              mTimeBank = 0.0;
    int                 mLastBankTick = 0;
    uint32_t            mLastUserInputTick = 0;
    int                 mSleepCount = 0;
    int                 mPresentCount = 0;
    int                 mUpdateCount = 0;
    int                 mStepPhase = 0;
    int                 mStepDepth = 0;
    double              mSpeedFactor = 1.0;
    bool                mHalted = false;
    uint32_t            mLastPresentTick = 0;
    uint32_t            mNextPresentTick = 0;
    int                 mSingleStepMode = 0;
    int                 mCursorNum = 0;
    SoundManager*       mSoundManager = nullptr;   // owned
    std::list<WidgetSafeDeleteInfo> mDeferredDeletes;
    bool                mMouseIn = false;
    bool                mRunning = false;
    bool                mActive = true;
    bool                mMinimized = false;
    bool                mDrawSuspended = false;
    bool                mIsDisabled = false;
    bool                mHasFocus = true;
    bool                mShowFPS = false;
    int                 mShowFPSMode = 0;
    bool                mLoadOnStart = true;
    bool                mLoaderStarted = false;
    std::atomic<bool>   mLoaderFinished{false};
    bool                mLoaderFinishHandled = false;
    bool                mLoaderRunning = false;
    std::atomic<bool>   mLoadingFailed{false};
    bool                mCursorThreadStarted = false;
    bool                mCustomCursorsEnabled = false;
    bool                mCursorImageChanged = false;
    bool                mLastSessionCompleted = true;
    int                 mLoadTaskCount = 0;
    std::atomic<int>    mLoadTasksDone{0};
    bool                mDemoRecording = false;
    bool                mDemoPlaying = false;
    bool                mManualShutdown = false;
    /// What the entry function returns: 1 once a fatal error ended the run.
    int                 mExitStatus = 0;
    std::string         mDemoFilePrefix = "talvoapp";
    std::string         mDemoFileName;
    Buffer              mDemoBuffer;
    int                 mLastDemoUpdateCnt = 0;
    bool                mDemoNeedsCommand = true;
    bool                mDemoIsShortCmd = false;
    int                 mDemoCmdNum = 0;
    int                 mDemoMouseX = 0;
    int                 mDemoMouseY = 0;
    bool                mDemoLoaderDone = false;
    int                 mDemoTotalUpdates = 0;
    std::list<std::pair<std::string, int>> mDemoNameValueList;
    int                 mDemoSkipTarget = 0;
    bool                mDemoSkipToEnd = false;
    bool                mDemoStepDraw = false;
    bool                mDemoSkipMuted = false;
    uint32_t            mDemoLastSkipDraw = 0;
    bool                mScreenSaverLogFirstTime = true;
    /// Opens addresses for OpenURL; null means the host's LaunchURL.
    void (*mURLLauncher)(const char* url) = nullptr;
    bool                mDebugKeysEnabled = false;
    bool                mCtrlDown = false;
    bool                mAltDown = false;
    int                 mSyncRefreshRate = 100;
    bool                mDisplayPacedUpdates = false;
    bool                mDisplayPacingBroken = false;
    int                 mFastWindowCount = 0;
    int                 mPacingCheckTick = 0;
    int                 mPacingCheckFrames = 0;
    bool                mWaitForVSync = false;
    bool                mSleepPacedWindow = true;
    bool                m3DSettingChanged = false;
    bool                mSoftwareOverSoftwareGL = false;  // draw in software where GL is a software rasteriser
    std::string         mGLRenderer;                      // as QueryGLRenderer last named it
    TRect<int>          mScreenBounds;
    uint32_t            mRetryTick = 0;            // last display re-initialisation after a failed present
    uint32_t            mPeriodicTick = 0;         // last once-a-second screen-saver bookkeeping
    uint32_t            mDemoTimeLeftTick = 0;     // last render of the demo's time left
    std::unique_ptr<SysFont> mFPSFont;             // the overlay's fonts, made on first use
    std::unique_ptr<SysFont> mCoordsFont;
    std::unique_ptr<SysFont> mDemoTimeLeftFont;
    std::map<std::string, std::wstring> mStringTable;
    ResourceManager*    mResourceManager = nullptr; // owned

    using SharedImageKey = std::pair<std::string, std::string>;
    std::set<MemoryImage*>                mMemoryImageSet;   // not owned
    std::map<SharedImageKey, SharedImage> mSharedImageMap;   // guarded by the display's lock
    std::atomic<bool>                     mSharedImagesReleased{false};

private:
    void RunFastRunTest(uint32_t start);
    /// Boxes asked for off the main thread wait here for its next pass.
    void ShowDeferredPopups();
    bool OnPrimaryThread() const;

    std::thread              mLoadingThread;
    std::mutex               mDeferredPopupLock;
    std::vector<std::string> mDeferredPopups;   // guarded by mDeferredPopupLock
    int                      mQuitRequests = 0;
    // Waiting for a shared image another request is still loading. The
    // display's lock is not held while the file loads, so it cannot be waited on.
    std::mutex               mSharedImageLoadMutex;
    std::condition_variable  mSharedImageLoaded;
};

/// The application object; set by its constructor, cleared by its destructor.
extern TalvoAppBase* gTalvoAppBase;

/// Set by the hardware renderer when a draw failed; read at destruction.
extern bool gD3DInterfacePreDrawError;

/// The frame-rate overlay's image: made on first use, deleted with the application.
extern DDImage*  gFPSImage;
/// The demo's time-left image, made and deleted the same way.
extern DDImage*  gDemoTimeLeftImage;
extern PerfTimer gFPSTimer;
/// Draw attempts since gFPSTimer started, and the value shown.
extern int       gFrameCount;
extern int       gFPSDisplay;
/// Renders the overlay at the next draw attempt, showing 0.
extern bool      gForceDisplay;
/// The last present failed: draw attempts only retry it.
extern bool      gIsFailing;

} // namespace Talvo
