/*
 * Keeps each sleep in a list from which the total is summed; the borrowed clock must outlive the
 * sleeper.
 */
#include "tests/support/FakeSleeper.h"

#include "tests/support/FakeClock.h"

#include <numeric>

namespace TalvoTest {

void FakeSleeper::Sleep(uint32_t milliseconds)
{
    mSleeps.push_back(milliseconds);
    mClock->Advance(milliseconds);
}

uint32_t FakeSleeper::GetTotalSlept() const
{
    return std::accumulate(mSleeps.begin(), mSleeps.end(), 0u);
}

} // namespace TalvoTest
