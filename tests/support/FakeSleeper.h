#pragma once
#include "talvoappframework/platform/Sleeper.h"

#include <vector>

namespace TalvoTest {

class FakeClock;

/// Sleeps by advancing a fake clock at once, and records every sleep.
class FakeSleeper : public Talvo::Sleeper {
public:
    explicit FakeSleeper(FakeClock* clock) : mClock(clock) {}
    void Sleep(uint32_t milliseconds) override;

    const std::vector<uint32_t>& GetSleeps() const { return mSleeps; }
    uint32_t GetTotalSlept() const;

private:
    FakeClock*            mClock;  // borrowed
    std::vector<uint32_t> mSleeps;
};

} // namespace TalvoTest
