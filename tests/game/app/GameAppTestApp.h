#pragma once
#include "game/app/GameApp.h"  // base class
#include "talvoappframework/resources/ResourceManager.h"  // base class
#include "talvoappframework/sound/MusicInterface.h"       // base class
#include "talvoappframework/widgets/Widget.h"             // base class

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Talvo {
class SoundMixer;
}

namespace TalvoTest {

class FakeClock;

/// Records each registered track; the files are not there, so every load fails.
class RecordingMusic : public Talvo::MusicInterface {
public:
    bool LoadMusic(int songId, const std::string& fileName) override
    {
        mLoaded.emplace_back(songId, fileName);
        return false;
    }
    std::vector<std::pair<int, std::string>> mLoaded;
};

/// A resource manager whose loading thread takes one resource per
/// allowance the main thread hands out, so progress can be watched step
/// by step (the main thread's loads pass). Open lets everything through, Close goes back to allowances.
class GatedResourceManager : public Talvo::ResourceManager {
public:
    explicit GatedResourceManager(Talvo::TalvoAppBase* app) : ResourceManager(app) {}
    bool LoadNextResource() override;
    void Allow(int count);
    /// True while an allowance waits for the loading thread to take it.
    bool Pending();
    void Open();
    void Close();

private:
    std::mutex              mLock;
    std::condition_variable mChanged;
    int                     mAllowance = 0;
    bool                    mOpen = false;
    std::thread::id         mMainThread = std::this_thread::get_id();
};

/// The game application as the tests run it: its working folder stays,
/// there is no sound card and no music library, and loading goes through
/// the gated manager (open unless a test closes it).
class GameTestApp : public Talvo::GameApp {
public:
    GameTestApp();
    ~GameTestApp() override;

    bool ChangeDirHook(const char* /*dir*/) override { return true; }
    Talvo::SoundManager*   CreateSoundManager(Talvo::HWND window, bool altLoader) override;
    Talvo::MusicInterface* CreateMusicInterface(Talvo::HWND window) override;
    /// Without 3-D, the display is made again on the software path, as on
    /// a machine whose renderer cannot start.
    void MakeWindow() override;
    /// Each step takes 1 ms of the step clock.
    bool UpdateAppStep(bool* updated) override;
    void UpdateFrames() override;
    void ShutdownHook() override;
    /// The renderer the window's GL names, unless a test names another.
    std::string QueryGLRenderer() override;
    /// Keeps the presented frame in mFrame when a capture was asked for.
    void Redraw(Talvo::TRect<int>* rect) override;

    /// Asks the next present to keep its frame in mFrame (0xAARRGGBB, top
    /// row first, mFrameWidth pixels a row), read through the display.
    void CaptureNextPresent() { mCaptureRequested = true; }
    bool CapturePending() const { return mCaptureRequested; }

    bool                  mWithout3D = false;
    std::string           mRendererName;         // "" for the real one
    FakeClock*            mStepClock = nullptr;  // borrowed
    std::function<void()> mOnUpdate;             // inside each fixed tick
    RecordingMusic*       mMusic = nullptr;      // owned by the base as mMusicInterface
    GatedResourceManager* mGate;                 // owned by the base as mResourceManager
    std::shared_ptr<Talvo::SoundMixer> mMixer;
    std::vector<uint32_t> mFrame;
    int                   mFrameWidth = 0;
    int                   mFrameHeight = 0;

private:
    bool mCaptureRequested = false;
};

/// A widget that tells when it is deleted.
class WitnessScreen : public Talvo::Widget {
public:
    explicit WitnessScreen(bool* deleted) : mDeleted(deleted) { Resize(0, 0, 800, 600); }
    ~WitnessScreen() override { *mDeleted = true; }

private:
    bool* mDeleted;
};

/// The 29 bytes of a settings file.
std::string SettingsBytes(int music, int sfx, int muted, int fullScreen, int x, int y, int cursors, int vsync);

} // namespace TalvoTest
