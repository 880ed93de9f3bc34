/*
 * Runs the game application under test control and holds back its loading thread on demand.
 * GatedResourceManager counts allowances under a lock: the main thread hands them out, and the
 * loading thread waits until it can take one or the gate is open. GameTestApp puts this manager in
 * place of the base's own and opens it on shutdown and destruction, so that the loading thread
 * cannot stay blocked while the application waits for it.
 */
#include "tests/game/app/GameAppTestApp.h"

#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/sound/MACDIRECTSOUND.h"
#include "talvoappframework/sound/SoundMixer.h"
#include "tests/game/app/RecordFiles.h"
#include "tests/support/FakeClock.h"

namespace TalvoTest {

bool GatedResourceManager::LoadNextResource()
{
    // Groups loaded whole on the main thread pass; only the loading thread waits.
    if (std::this_thread::get_id() == mMainThread)
        return ResourceManager::LoadNextResource();
    {
        std::unique_lock<std::mutex> lock(mLock);
        mChanged.wait(lock, [this] { return mOpen || mAllowance > 0; });
        // An open gate uses up no allowance, so those handed out earlier still count after Close.
        if (!mOpen)
            --mAllowance;
    }
    // The lock is released by now, so the main thread can call Allow, Pending or Close while the
    // load runs.
    return ResourceManager::LoadNextResource();
}

void GatedResourceManager::Allow(int count)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mAllowance += count;
    }
    mChanged.notify_all();
}

// False does not mean that the load is finished: the allowance is taken before the resource is
// loaded.
bool GatedResourceManager::Pending()
{
    std::lock_guard<std::mutex> lock(mLock);
    return !mOpen && mAllowance > 0;
}

void GatedResourceManager::Open()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mOpen = true;
    }
    mChanged.notify_all();
}

void GatedResourceManager::Close()
{
    std::lock_guard<std::mutex> lock(mLock);
    mOpen = false;
}

GameTestApp::GameTestApp()
    : mMixer(std::make_shared<Talvo::SoundMixer>())
{
    mNoSound = true;
    // The base's own manager is deleted before its pointer is replaced, or it would leak. The gate
    // takes the constructing thread as the main thread, so the application must be built there.
    delete mResourceManager;
    mGate = new GatedResourceManager(this);
    mResourceManager = mGate;
    mGate->Open();
}

GameTestApp::~GameTestApp()
{
    // The application's destructor waits for the loading thread.
    mGate->Open();
}

Talvo::SoundManager* GameTestApp::CreateSoundManager(Talvo::HWND /*window*/, bool altLoader)
{
    return new Talvo::DSoundManager(altLoader, new MACDIRECTSOUND(mMixer));
}

Talvo::MusicInterface* GameTestApp::CreateMusicInterface(Talvo::HWND /*window*/)
{
    mMusic = new RecordingMusic();
    return mMusic;
}

void GameTestApp::MakeWindow()
{
    GameApp::MakeWindow();
    if (mWithout3D)
        Set3DAcclerated(false, true);
}

std::string GameTestApp::QueryGLRenderer()
{
    return mRendererName.empty() ? GameApp::QueryGLRenderer() : mRendererName;
}

bool GameTestApp::UpdateAppStep(bool* updated)
{
    const bool result = GameApp::UpdateAppStep(updated);
    // The clock moves after the step, so the step itself still sees the old time.
    if (mStepClock != nullptr)
        mStepClock->Advance(1);
    return result;
}

void GameTestApp::UpdateFrames()
{
    GameApp::UpdateFrames();
    if (mOnUpdate)
        mOnUpdate();
}

void GameTestApp::ShutdownHook()
{
    GameApp::ShutdownHook();
    mGate->Open();
}

std::string SettingsBytes(int music, int sfx, int muted, int fullScreen, int x, int y, int cursors, int vsync)
{
    return Int32Bytes(music) + Int32Bytes(sfx) + Int32Bytes(muted) + Int32Bytes(fullScreen) + Int32Bytes(x) +
           Int32Bytes(y) + Int32Bytes(cursors) + std::string(1, static_cast<char>(vsync));
}

void GameTestApp::Redraw(Talvo::TRect<int>* rect)
{
    // A present that cannot be captured leaves the request standing for a later one.
    const bool capture = mCaptureRequested && mDDInterface != nullptr && !mInDrawScreen && !mShutdown;
    if (capture)
        mDDInterface->RequestCapture();  // 3-D reads the back buffer before the swap
    GameApp::Redraw(rect);
    if (!capture)
        return;
    // The request ends here even if the capture below fails; mFrame then keeps its earlier
    // picture.
    mCaptureRequested = false;
    Talvo::MemoryImage frame;
    if (mDDInterface->CaptureScreen(&frame) && frame.GetBits() != nullptr) {
        mFrame.assign(frame.GetBits(), frame.GetBits() + static_cast<size_t>(frame.mWidth) * frame.mHeight);
        mFrameWidth = frame.mWidth;
        mFrameHeight = frame.mHeight;
    }
}

} // namespace TalvoTest
