#pragma once
#include "talvoappframework/platform/Clock.h"

#include <atomic>

namespace TalvoTest {

/// Time that moves only when a test says so. Starts at 1000 ms because the
/// framework reads a tick of 0 as "never".
class FakeClock : public Talvo::Clock {
public:
    explicit FakeClock(uint32_t startMs = 1000) : mNow(startMs) {}
    uint32_t GetMilliseconds() const override { return mNow.load(); }
    void Advance(uint32_t ms) { mNow.fetch_add(ms); }
    void Set(uint32_t ms) { mNow.store(ms); }

private:
    std::atomic<uint32_t> mNow;
};

} // namespace TalvoTest
