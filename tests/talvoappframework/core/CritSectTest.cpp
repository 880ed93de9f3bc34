#include "talvoappframework/core/AutoCrit.h"
#include "talvoappframework/core/CritSect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using Talvo::AutoCrit;
using Talvo::CritSect;

TEST(CritSect, HolderCanEnterAgain)
{
    const CritSect cs;
    AutoCrit outer(cs);
    {
        AutoCrit inner(cs);
        AutoCrit innermost(cs);
    }
    SUCCEED();  // reaching here means no self-deadlock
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
