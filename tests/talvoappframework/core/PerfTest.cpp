/*
 * Checks the stopwatch and the section profiler. The timer tests read the real clock, so they
 * compare readings with one another instead of expecting fixed times. The profiler tests call
 * BeginPerf, push open and close records with made-up times straight into the global record list,
 * and let EndPerf fold them into the statistics that GetResults prints. All of that state is
 * global, so the fixture clears the records and the recording flag after a test.
 */
#include "talvoappframework/core/PerfTimer.h"
#include "talvoappframework/core/TalvoPerf.h"

#include "talvoappframework/core/Common.h"

#include <gtest/gtest.h>

#include <string>

using Talvo::PerfTimer;
using Talvo::TalvoPerf;

TEST(PerfTimer, NeverStartedReportsZero)
{
    PerfTimer timer;
    EXPECT_EQ(timer.GetDuration(), 0.0);
    timer.Stop();
    EXPECT_EQ(timer.GetDuration(), 0.0);
}

TEST(PerfTimer, RunningTimerMeasuresSoFarAndStopFreezesIt)
{
    PerfTimer timer;
    timer.Start();
    // The first reading may still be zero if the clock has not ticked. The loops are bounded, so a
    // clock that stands still fails the check instead of hanging the test.
    double first = timer.GetDuration();
    // Spin (bounded) until the clock has visibly moved; no sleeping.
    for (int i = 0; i < 100000000 && first <= 0.0; ++i)
        first = timer.GetDuration();
    ASSERT_GT(first, 0.0);
    double second = timer.GetDuration();
    for (int i = 0; i < 100000000 && second <= first; ++i)
        second = timer.GetDuration();
    EXPECT_GT(second, first);  // still running

    timer.Stop();
    const double stopped = timer.GetDuration();
    EXPECT_GE(stopped, second);
    EXPECT_EQ(timer.GetDuration(), stopped);
    timer.Stop();
    EXPECT_EQ(timer.GetDuration(), stopped);
}

TEST(PerfTimer, CounterRateIsPositiveAndStable)
{
    const int64_t rate = PerfTimer::GetCPUSpeed();
    EXPECT_EQ(rate, 1000000000);
    EXPECT_EQ(PerfTimer::GetCPUSpeed(), rate);
}

namespace {

// Follows from the rate of 1000000000 ticks a second that the timer test expects.
constexpr int64_t kMs = 1000000;  // counter ticks per millisecond

class TalvoPerfTest : public ::testing::Test {
protected:
    // Times are offsets from gStartTime, so BeginPerf has to run first. The top index is taken
    // from the vector's size, so entries left over from an earlier run would be counted again.
    void Record(const char* name, int64_t atMs, bool isStart)
    {
        Talvo::gPerfRecordVector.push_back({name, Talvo::gStartTime + atMs * kMs, isStart});
        Talvo::gPerfRecordTop = static_cast<int>(Talvo::gPerfRecordVector.size());
    }

    void TearDown() override
    {
        Talvo::gPerfRecordVector.clear();
        Talvo::gPerfRecordTop = 0;
        Talvo::gPerfOn = false;
    }
};

} // namespace

TEST_F(TalvoPerfTest, EmptyRunReportsOnlyTotalTime)
{
    TalvoPerf::BeginPerf(false);
    EXPECT_TRUE(TalvoPerf::IsPerfOn());
    TalvoPerf::EndPerf();
    EXPECT_FALSE(TalvoPerf::IsPerfOn());
    EXPECT_GE(Talvo::gDuration, 0.0);
    EXPECT_EQ(TalvoPerf::GetResults(), Talvo::StrFormat("Total Time: %.2f\n", Talvo::gDuration));
}

TEST_F(TalvoPerfTest, BeginWithTrueKeepsRecordingState)
{
    for (const bool recording : {true, false}) {
        Talvo::gPerfOn = recording;
        TalvoPerf::BeginPerf(true);
        EXPECT_EQ(TalvoPerf::IsPerfOn(), recording);
    }
}

TEST_F(TalvoPerfTest, LongCollationAtTheEndKeepsTheTotalAtLeastZero)
{
    // Records pending at the end take far longer to collate than the run
    // itself lasts; that collation is taken out of the total, so it must
    // lie inside the measured span.
    Talvo::gPerfRecordVector.assign(200000, {"Section", 0, true});
    // The records are built before the run starts, which keeps the time for filling the vector out
    // of the measured span.
    TalvoPerf::BeginPerf(false);
    // Set after BeginPerf, this makes the 200000 prepared entries count as pending when EndPerf
    // runs.
    Talvo::gPerfRecordTop = static_cast<int>(Talvo::gPerfRecordVector.size());
    TalvoPerf::EndPerf();
    EXPECT_GT(Talvo::gCollateTime, 0);
    EXPECT_GE(Talvo::gDuration, 0.0);
}

TEST_F(TalvoPerfTest, ReportFoldsRecordsPerSection)
{
    TalvoPerf::BeginPerf(false);
    // Nested opens of one name count each call but time only the outer pair.
    Record("Update", 0, true);
    // The depth goes 1, 2, 1, 0, so one span from 0 to 4 ms is timed: 2 calls, 4.00 in total, 2.00
    // on average, 4.00 longest.
    Record("Update", 1, true);
    Record("Update", 2, false);
    Record("Update", 4, false);
    // Names differing only in case are one section.
    Record("Draw", 10, true);
    // The spans are 13 - 10 = 3 ms and 21 - 20 = 1 ms, reported under the first spelling, "Draw".
    Record("Draw", 13, false);
    Record("DRAW", 20, true);
    Record("draw", 21, false);
    Record("blit", 30, true);
    Record("blit", 32, false);
    Record("Ghost", 40, false);  // never opened: ignored
    TalvoPerf::EndPerf();

    EXPECT_EQ(Talvo::gPerfRecordTop, 0);
    // The duration is real elapsed time while the records carry invented times, so the percentages
    // must be worked out from it and can be far above 100.
    const double total = Talvo::gDuration;
    // Sections come out in name order without regard to case; by character code "blit" would
    // follow "Update".
    const std::string expected =
        Talvo::StrFormat("Total Time: %.2f\n", total) +
        Talvo::StrFormat("blit (1 calls, %%%.2f time): 2.00 (2.00 avg, 2.00 longest)\n", 2 / total * 100) +
        Talvo::StrFormat("Draw (2 calls, %%%.2f time): 4.00 (2.00 avg, 3.00 longest)\n", 4 / total * 100) +
        Talvo::StrFormat("Update (2 calls, %%%.2f time): 4.00 (2.00 avg, 4.00 longest)\n", 4 / total * 100);
    EXPECT_EQ(TalvoPerf::GetResults(), expected);
    EXPECT_EQ(TalvoPerf::GetResults(), expected);  // the report can be read again
}

TEST_F(TalvoPerfTest, LongSectionNameComesBackWhole)
{
    const std::string name(600, 'n');
    TalvoPerf::BeginPerf(false);
    Record(name.c_str(), 0, true);
    Record(name.c_str(), 1, false);
    TalvoPerf::EndPerf();
    const std::string results = TalvoPerf::GetResults();
    EXPECT_NE(results.find(name + " (1 calls,"), std::string::npos);
    // The closing newline shows that the end of the line was not cut off either.
    EXPECT_EQ(results.back(), '\n');
}

TEST_F(TalvoPerfTest, BeginStartsFreshStatistics)
{
    TalvoPerf::BeginPerf(false);
    Record("Old", 0, true);
    Record("Old", 1, false);
    TalvoPerf::EndPerf();
    TalvoPerf::BeginPerf(false);
    TalvoPerf::EndPerf();
    EXPECT_TRUE(Talvo::gPerfInfoSet.empty());
    EXPECT_EQ(TalvoPerf::GetResults().find("Old"), std::string::npos);
}
