/*
 * Measures elapsed time on the steady clock and reports it in milliseconds as a double. Start
 * takes a nanosecond reading; Stop, and GetDuration on a running timer, go through CalcDuration,
 * which squeezes the span since that reading into a signed 32-bit value and expands it again.
 */
#include "talvoappframework/core/PerfTimer.h"

#include <chrono>

namespace Talvo {

namespace {

int64_t gCPUSpeed = 0;

int64_t NowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The desktop's 32-bit duration: positive milliseconds, or negative
// microseconds whenever they fit. Keeping that form keeps its resolution rule.
int32_t NanosecondsToDuration(int64_t ns)
{
    constexpr int64_t kMax = 0x7FFFFFFF;
    if (ns < 0)
        ns = 0;
    const int64_t us = ns / 1000;
    // The sign tells the two units apart: 1,500,000 ns is 1500 us and returns -1500, which
    // CalcDuration divides by -1000.0 to get 1.5 ms.
    if (us <= kMax)
        return static_cast<int32_t>(-us);
    const int64_t ms = ns / 1000000;
    return static_cast<int32_t>(ms < kMax ? ms : kMax);
}

} // namespace

bool QueryCounters(int64_t* out)
{
    *out = NowNanoseconds();
    return true;
}

int64_t CalcCPUSpeed()
{
    return 1000000000;
}

PerfTimer::PerfTimer()
    : mStart(0)
    , mDuration(0)
    , mRunning(false)
{
}

void PerfTimer::Start()
{
    mRunning = true;
    mStart = NowNanoseconds();
}

void PerfTimer::Stop()
{
    if (!mRunning)
        return;
    CalcDuration();
    mRunning = false;
}

double PerfTimer::GetDuration()
{
    if (mRunning)
        CalcDuration();
    return mDuration;
}

void PerfTimer::CalcDuration()
{
    const int32_t duration = NanosecondsToDuration(NowNanoseconds() - mStart);
    mDuration = duration;
    if (duration < 0)
        mDuration = duration / -1000.0;
}

int64_t PerfTimer::GetCPUSpeed()
{
    // Zero means the rate has not been asked for yet.
    if (gCPUSpeed <= 0) {
        gCPUSpeed = CalcCPUSpeed();
        if (gCPUSpeed <= 0)
            gCPUSpeed = 1;
    }
    return gCPUSpeed;
}

} // namespace Talvo
