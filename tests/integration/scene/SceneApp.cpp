/*
 * Runs the framework's application with hooks that let a test act after a step, an update or a
 * redraw, and copies a requested frame into memory. Sound goes to a mixer the test can render
 * itself. A capture is requested first, then served by the next redraw that is able to draw.
 */
#include "tests/integration/scene/SceneApp.h"

#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/sound/MACDIRECTSOUND.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/sound/MusicInterface.h"
#include "talvoappframework/sound/SoundMixer.h"

namespace TalvoTest {

SceneApp::SceneApp()
    : mMixer(std::make_shared<Talvo::SoundMixer>())
{
    mProductTitle = "Kravella!";
    mProductVersion = "";
    mWindowTitle = mProductTitle;
    mRegKey = "Quorrin\\TalvoAppFramework\\Kravella";
    mWidth = 800;
    mHeight = 600;
    mLoadOnStart = false;
    mDisplayPacedUpdates = true;
    mNoSound = true;  // no music library; effects get the memory mixer below
}

Talvo::SoundManager* SceneApp::CreateSoundManager(Talvo::HWND /*window*/, bool altLoader)
{
    // The mixer is shared, so what the sound manager plays can be heard through mMixer.
    return new Talvo::DSoundManager(altLoader, new MACDIRECTSOUND(mMixer));
}

Talvo::MusicInterface* SceneApp::CreateMusicInterface(Talvo::HWND /*window*/)
{
    return new Talvo::MusicInterface();
}

bool SceneApp::UpdateAppStep(bool* updated)
{
    const bool result = TalvoAppBase::UpdateAppStep(updated);
    if (mAfterStep)
        mAfterStep();
    return result;
}

void SceneApp::UpdateFrames()
{
    // The hook follows the base update, so it sees the new update count.
    TalvoAppBase::UpdateFrames();
    if (mOnUpdate)
        mOnUpdate();
}

void SceneApp::CaptureNextPresent()
{
    mCaptureRequested = true;
}

void SceneApp::Redraw(Talvo::TRect<int>* rect)
{
    // Decided before the base call; a redraw that is nested or comes during shutdown leaves the
    // request pending.
    const bool capture = mCaptureRequested && mDDInterface != nullptr && !mInDrawScreen && !mShutdown;
    if (capture)
        mDDInterface->RequestCapture();  // 3-D reads the back buffer before the swap
    TalvoAppBase::Redraw(rect);
    if (capture) {
        // Cleared even if the capture fails, so one request gets one attempt; mCaptures rises only
        // on success.
        mCaptureRequested = false;
        Talvo::MemoryImage frame;
        if (mDDInterface->CaptureScreen(&frame) && frame.GetBits() != nullptr) {
            const uint32_t* bits = frame.GetBits();
            mFrame.assign(bits, bits + static_cast<size_t>(frame.mWidth) * static_cast<size_t>(frame.mHeight));
            ++mCaptures;
        }
    }
    // Runs after every redraw, captured or not, with mFrame and mCaptures already up to date.
    if (mAfterPresent)
        mAfterPresent();
}

} // namespace TalvoTest
