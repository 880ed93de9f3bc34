#pragma once
#include "talvoappframework/app/TalvoAppBase.h"  // base class

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Talvo {
class SoundMixer;
}

namespace TalvoTest {

/// The game's part over the application base, as far as the scene needs it:
/// the game's window values, sound mixed into memory (there is no sound card)
/// and no music library, and hooks for whoever drives the real main loop.
class SceneApp : public Talvo::TalvoAppBase {
public:
    SceneApp();

    bool ChangeDirHook(const char* /*dir*/) override { return true; }
    Talvo::SoundManager*   CreateSoundManager(Talvo::HWND window, bool altLoader) override;
    Talvo::MusicInterface* CreateMusicInterface(Talvo::HWND window) override;
    bool UpdateAppStep(bool* updated) override;
    void UpdateFrames() override;
    /// Reads the frame the present shows when a capture was asked for.
    void Redraw(Talvo::TRect<int>* rect) override;

    /// Asks the next present to keep its frame in mFrame (logical size,
    /// 0xAARRGGBB, top row first), read through the display's capture.
    void CaptureNextPresent();

    std::shared_ptr<Talvo::SoundMixer> mMixer;  // the sound manager's device mixes here
    std::function<void()> mAfterStep;    // after each main-loop step
    std::function<void()> mOnUpdate;     // inside each fixed tick
    std::function<void()> mAfterPresent; // right after each present, the frame still on the window
    std::vector<uint32_t> mFrame;
    int                   mCaptures = 0;

private:
    bool mCaptureRequested = false;
};

} // namespace TalvoTest
