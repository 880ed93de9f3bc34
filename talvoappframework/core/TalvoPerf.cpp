/*
 * Times named sections and reports them as text. Start and end records wait in gPerfRecordVector
 * until EndPerf folds them into gPerfInfoSet and converts ticks to milliseconds, which GetResults
 * then formats. The state lives in globals, so BeginPerf, recording, EndPerf and GetResults have
 * to follow in that order.
 */
#include "talvoappframework/core/TalvoPerf.h"

#include "talvoappframework/core/Common.h"
#include "talvoappframework/core/PerfTimer.h"

#include <strings.h>

#include <algorithm>

namespace Talvo {

std::set<PerfInfo> gPerfInfoSet;
std::vector<PerfRecord> gPerfRecordVector;
int gPerfRecordTop = 0;
bool gPerfOn = false;
int64_t gStartTime = 0;
int64_t gCollateTime = 0;
int gStartCount = 0;
double gDuration = 0;

bool PerfInfo::operator<(const PerfInfo& other) const
{
    // Ignoring case makes "Draw" and "draw" one set key; the entry keeps the name pointer that was
    // inserted first.
    return strcasecmp(mName, other.mName) < 0;
}

namespace {

void InsertPerfRecord(const PerfRecord& record)
{
    PerfInfo key;
    key.mName = record.mName;
    if (record.mIsStart) {
        auto it = gPerfInfoSet.insert(key).first;
        ++it->mCallCount;
        // Only the outermost start stamps the time: starts at 10 and 20 with ends at 30 and 50 add
        // one span of 40, while the call count rises by 2.
        if (++it->mOpenCount == 1)
            it->mOpenTime = record.mTime;
        return;
    }
    auto it = gPerfInfoSet.find(key);
    // An end record whose name has no entry has nothing to close and is dropped.
    if (it == gPerfInfoSet.end())
        return;
    if (--it->mOpenCount == 0) {
        const int64_t d = record.mTime - it->mOpenTime;
        it->mTotalTicks += d;
        if (static_cast<double>(d) > it->mLongest)
            it->mLongest = static_cast<double>(d);
    }
}

void CollatePerfRecords()
{
    int64_t t1 = 0;
    int64_t t2 = 0;
    QueryCounters(&t1);
    // The fill index is kept apart from the vector's size, so the smaller of the two bounds the
    // loop.
    const int top = std::min<int>(gPerfRecordTop, static_cast<int>(gPerfRecordVector.size()));
    for (int i = 0; i < top; ++i) {
        if (gPerfRecordVector[i].mName != nullptr)
            InsertPerfRecord(gPerfRecordVector[i]);
    }
    gPerfRecordTop = 0;
    QueryCounters(&t2);
    gCollateTime += t2 - t1;
}

} // namespace

bool TalvoPerf::IsPerfOn()
{
    return gPerfOn;
}

void TalvoPerf::BeginPerf(bool keepState)
{
    gPerfInfoSet.clear();
    gPerfRecordTop = 0;
    gStartCount = 0;
    gCollateTime = 0;
    if (!keepState)
        gPerfOn = true;
    QueryCounters(&gStartTime);
}

void TalvoPerf::EndPerf()
{
    // The end is read after the last collation, so that the collation time
    // taken out below lies inside the measured span: an empty run is never negative.
    CollatePerfRecords();
    int64_t end = 0;
    QueryCounters(&end);
    gPerfOn = false;
    // Ticks per second: at 1e9, 2,500,000 ticks become 2.5 ms.
    const double rate = static_cast<double>(PerfTimer::GetCPUSpeed());
    gDuration = static_cast<double>(end - gStartTime - gCollateTime) * 1000.0 / rate;
    for (const PerfInfo& info : gPerfInfoSet) {
        info.mTotalMs = static_cast<double>(info.mTotalTicks) * 1000.0 / rate;
        info.mLongest = info.mLongest * 1000.0 / rate;
    }
}

std::string TalvoPerf::GetResults()
{
    std::string result = StrFormat("Total Time: %.2f\n", gDuration);
    // Formatted without a fixed line buffer, so a long name cannot overrun it.
    for (const PerfInfo& info : gPerfInfoSet) {
        result += StrFormat("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n",
                            info.mName, info.mCallCount, info.mTotalMs / gDuration * 100.0,
                            info.mTotalMs, info.mTotalMs / info.mCallCount, info.mLongest);
    }
    return result;
}

} // namespace Talvo
