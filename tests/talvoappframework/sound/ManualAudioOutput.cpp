/*
 * Replaces the opening of audio outputs with devices that produce sound only on request. Each
 * device keeps the render callback it was opened with and enters itself in a shared list, and Pull
 * runs the callback of the newest entry on the calling thread. The same opener can also be given
 * to the music library, through a setter looked up by name in the loaded library.
 */
#include "tests/talvoappframework/sound/ManualAudioOutput.h"

#include "talvoappframework/platform/AudioDevice.h"
#include "talvoappframework/sound/BassLoader.h"
#include "talvoappframework/sound/bass/BassOutputSeam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <memory>

namespace TalvoTest {

namespace {

class ManualDevice;
std::vector<ManualDevice*> gOpen;  // oldest first; the test's thread only

class ManualDevice : public Talvo::AudioDevice {
public:
    ManualDevice(int rate, Talvo::AudioRenderProc render, void* user)
        : mRate(rate)
        , mRender(render)
        , mUser(user)
    {
        gOpen.push_back(this);
    }
    // The search must succeed, because erasing the end position is undefined; the constructor
    // registers each device and copying is disabled.
    ~ManualDevice() override { gOpen.erase(std::find(gOpen.begin(), gOpen.end(), this)); }
    ManualDevice(const ManualDevice&) = delete;
    ManualDevice& operator=(const ManualDevice&) = delete;

    int  GetRate() const override { return mRate; }
    bool IsHardware() const override { return true; }
    void Render(int16_t* stereo, int frames) { mRender(mUser, stereo, frames); }

private:
    int                    mRate;
    Talvo::AudioRenderProc mRender;
    void*                  mUser;
};

std::unique_ptr<Talvo::AudioDevice> OpenManual(int rate, Talvo::AudioRenderProc render, void* user)
{
    return std::make_unique<ManualDevice>(rate, render, user);
}

// Null when no library is loaded or it does not export the setter, so callers check before use.
TalvoBass_SetOutputOpener_t* LibraryOpenerSetter()
{
    if (Talvo::gBass == nullptr || Talvo::gBass->mLibrary == nullptr)
        return nullptr;
    return reinterpret_cast<TalvoBass_SetOutputOpener_t*>(dlsym(Talvo::gBass->mLibrary, Talvo::kBassSetOutputOpener));
}

} // namespace

ManualAudioOutput::ManualAudioOutput()
{
    Talvo::SetAudioOutputOpener(&OpenManual);
}

ManualAudioOutput::~ManualAudioOutput()
{
    Talvo::SetAudioOutputOpener(nullptr);
    // Looks the setter up again, because the library may have been unloaded since it was
    // installed.
    if (TalvoBass_SetOutputOpener_t* set = LibraryOpenerSetter())
        set(nullptr);
}

void ManualAudioOutput::InstallInMusicLibrary()
{
    TalvoBass_SetOutputOpener_t* set = LibraryOpenerSetter();
    // On failure this returns from the function, so the null pointer is never called.
    ASSERT_NE(set, nullptr) << "the music library has no output seam";
    set(&OpenManual);
}

size_t ManualAudioOutput::OpenCount() const
{
    return gOpen.size();
}

std::vector<int16_t> ManualAudioOutput::Pull(int frames)
{
    if (gOpen.empty())
        return {};
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    gOpen.back()->Render(out.data(), frames);
    return out;
}

std::vector<int16_t> ManualAudioOutput::PullBuffers(int frames)
{
    std::vector<int16_t> out;
    // Rounds up to whole buffers: 1500 frames take two pulls and return 2048.
    for (int done = 0; done < frames; done += kBufferFrames) {
        const std::vector<int16_t> block = Pull(kBufferFrames);
        if (block.empty()) {
            ADD_FAILURE() << "no output is open";
            break;
        }
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

} // namespace TalvoTest
