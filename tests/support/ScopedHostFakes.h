#pragma once
#include "tests/support/FakeClock.h"
#include "tests/support/FakeEventSource.h"
#include "tests/support/FakeSleeper.h"
#include "tests/support/RecordingMessageBox.h"

namespace TalvoTest {

/// Puts a fake clock, sleeper, event source and message box in place of the
/// SDL ones, with a freshly reset event shell; undoes both when it goes.
class ScopedHostFakes {
public:
    ScopedHostFakes();
    ~ScopedHostFakes();
    ScopedHostFakes(const ScopedHostFakes&) = delete;
    ScopedHostFakes& operator=(const ScopedHostFakes&) = delete;

    FakeClock           mClock;
    FakeSleeper         mSleeper{&mClock};
    FakeEventSource     mEvents;
    RecordingMessageBox mBox;
};

} // namespace TalvoTest
