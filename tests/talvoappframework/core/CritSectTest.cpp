#include "talvoappframework/core/AutoCrit.h"
#include "talvoappframework/core/CritSect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using Talvo::AutoCrit;
using Talvo::CritSect;

TEST(CritSect, HolderCanEnterAgainAndNoUpdateIsLostBetweenThreads)
{
    const CritSect cs;
    int counter = 0;
    constexpr int kRounds = 20000;
    const auto work = [&] {
        for (int i = 0; i < kRounds; ++i) {
            AutoCrit outer(cs);
            AutoCrit inner(cs);  // the holder enters again without waiting on itself
            const int seen = counter;
            std::this_thread::yield();  // lets the other thread in, were the lock not held
            counter = seen + 1;
        }
    };
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
    EXPECT_EQ(counter, 2 * kRounds);
}

TEST(CritSect, OtherThreadWaitsForOutermostScope)
{
    CritSect cs;
    std::atomic<bool> entered{false};
    std::optional<AutoCrit> outer(std::in_place, cs);
    std::thread other;
    {
        AutoCrit inner(cs);
        other = std::thread([&] {
            AutoCrit lock(cs);
            entered = true;
        });
    }
    // The inner scope has ended, yet the outer one still holds the lock. A
    // short wait can only miss a fault, never report a false one.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered);
    outer.reset();
    other.join();
    EXPECT_TRUE(entered);
}
