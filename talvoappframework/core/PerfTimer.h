#pragma once

#include <cstdint>

namespace Talvo {

/// Stopwatch on the monotonic clock: millisecond results with microsecond
/// resolution for spans up to about 35 minutes, whole milliseconds beyond.
class PerfTimer {
public:
    PerfTimer();

    void Start();
    /// Keeps the last duration when the timer is not running.
    void Stop();
    /// Milliseconds; a running timer measures up to now and keeps running.
    double GetDuration();
    void CalcDuration();

    /// Counter ticks per second of QueryCounters; always positive, asked once.
    static int64_t GetCPUSpeed();

private:
    int64_t mStart;     // monotonic nanoseconds at Start
    double mDuration;   // milliseconds
    bool mRunning;
};

/// Monotonic up-time in nanoseconds; always true.
bool QueryCounters(int64_t* out);
/// The counter rate that pairs with QueryCounters: 1e9 per second.
int64_t CalcCPUSpeed();

} // namespace Talvo
