#pragma once
#include "talvoappframework/core/CritSect.h"  // mCritSect is held by value

#include <cstdint>
#include <map>
#include <string>

namespace Talvo {

struct TALVO_ALLOC_INFO {
    size_t      mSize = 0;
    std::string mFile;
    int         mLine = 0;
};

/// The allocation map behind the leak report. Nothing records allocations
/// into it in this system, and the report stays off (gShowLeaks).
class TalvoAllocMap {
public:
    TalvoAllocMap();
    /// Writes the report to "mem_leaks.txt" when gShowLeaks is set.
    ~TalvoAllocMap();
    TalvoAllocMap(const TalvoAllocMap&) = delete;
    TalvoAllocMap& operator=(const TalvoAllocMap&) = delete;

    void Add(const void* block, size_t size, const std::string& file, int line);
    void Remove(const void* block);
    /// The report as it goes to the file; `stamp` is the asctime-form date
    /// with its line end.
    std::string BuildReport(const std::string& stamp) const;

    CritSect mCritSect;
    std::map<uintptr_t, TALVO_ALLOC_INFO> mBlocks;  // guarded by mCritSect, address order
};

extern TalvoAllocMap gTalvoAllocMap;
extern bool gTalvoAllocMapValid;
extern bool gShowLeaks;

/// Writes the leak report of gTalvoAllocMap to `path` ("mem_leaks.txt" at
/// program end); nothing when the map is gone or the file cannot be made.
void TalvoDumpUnfreed(const std::string& path = "mem_leaks.txt");

} // namespace Talvo
