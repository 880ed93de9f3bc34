/*
 * Drives an audio render callback from its own thread, paced by the steady clock rather than by
 * sound hardware: each pass works out how many frames should exist by now and renders the
 * shortfall in blocks, discarding the samples.
 */
#include "talvoappframework/platform/TimerAudioDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace Talvo {

namespace {
constexpr int kBlockFrames = 512;
}

TimerAudioDevice::TimerAudioDevice(int rate, AudioRenderProc render, void* user)
    : mRender(render)
    , mUser(user)
    , mRate(rate)
    , mThread(&TimerAudioDevice::Run, this)
{
}

TimerAudioDevice::~TimerAudioDevice()
{
    mStopping = true;
    mThread.join();
}

void TimerAudioDevice::Run()
{
    using Clock = std::chrono::steady_clock;
    std::vector<int16_t> scratch(kBlockFrames * 2);
    const Clock::time_point start = Clock::now();
    int64_t rendered = 0;
    while (!mStopping) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        // Counting from the start keeps late wake-ups and rounding from adding up: at rate 44100,
        // 10000 µs make 441 frames due.
        const int64_t due = elapsed.count() * mRate / 1000000;
        while (rendered < due && !mStopping) {
            const int frames = static_cast<int>(std::min<int64_t>(kBlockFrames, due - rendered));
            mRender(mUser, scratch.data(), frames);
            rendered += frames;
        }
    }
}

} // namespace Talvo
