#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Talvo {

/// One entry into (mIsStart) or exit from a named section.
struct PerfRecord {
    const char* mName;  // borrowed, normally a literal
    int64_t mTime;      // QueryCounters value
    bool mIsStart;
};

/// Statistics of one named section. Names that differ only in case are one
/// section; the counters are mutable so that set members can be updated.
struct PerfInfo {
    const char* mName = nullptr;
    mutable int64_t mOpenTime = 0;    // start of the outermost open section
    mutable int64_t mTotalTicks = 0;  // sum of completed outermost sections
    mutable double mTotalMs = 0;      // set by EndPerf
    mutable double mLongest = 0;      // ticks until EndPerf, then milliseconds
    mutable int mOpenCount = 0;       // nesting depth
    mutable int mCallCount = 0;       // opening records

    bool operator<(const PerfInfo& other) const;
};

/// Named-section profiler. Main thread only. Instrumented code appends
/// records to gPerfRecordVector (entries 0 .. gPerfRecordTop - 1) while
/// gPerfOn is set; EndPerf folds them into gPerfInfoSet.
class TalvoPerf {
public:
    static bool IsPerfOn();
    /// Starts a run with fresh statistics; false switches recording on,
    /// true leaves gPerfOn as it is.
    static void BeginPerf(bool keepState);
    static void EndPerf();
    /// Reflects the last run until the next BeginPerf.
    static std::string GetResults();
};

extern std::set<PerfInfo> gPerfInfoSet;
extern std::vector<PerfRecord> gPerfRecordVector;
extern int gPerfRecordTop;
extern bool gPerfOn;
extern int64_t gStartTime;
extern int64_t gCollateTime;
extern int gStartCount;
extern double gDuration;

} // namespace Talvo
