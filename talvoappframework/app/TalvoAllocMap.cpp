/*
 * Keeps a table of memory blocks keyed by address and turns whatever is still listed into a text
 * report. Add and Remove maintain the table under its lock, BuildReport renders it, and
 * TalvoDumpUnfreed writes the result to a file. The validity flag follows the global map's
 * lifetime, so a dump outside it does nothing.
 */
#include "talvoappframework/app/TalvoAllocMap.h"

#include "talvoappframework/core/AutoCrit.h"
#include "talvoappframework/core/Common.h"

#include <cstdio>
#include <ctime>

namespace Talvo {

bool gTalvoAllocMapValid = false;
bool gShowLeaks = false;
TalvoAllocMap gTalvoAllocMap;

TalvoAllocMap::TalvoAllocMap()
{
    if (this == &gTalvoAllocMap)
        gTalvoAllocMapValid = true;
}

TalvoAllocMap::~TalvoAllocMap()
{
    // Only the program's own map reports and ends the report's life.
    if (this != &gTalvoAllocMap)
        return;
    // The dump must precede the clearing of the flag, since TalvoDumpUnfreed returns at once when
    // the flag is false.
    if (gShowLeaks)
        TalvoDumpUnfreed();
    gTalvoAllocMapValid = false;
}

void TalvoAllocMap::Add(const void* block, size_t size, const std::string& file, int line)
{
    AutoCrit lock(mCritSect);
    // Assignment replaces an entry already under this address, so a reused address carries its
    // newest size and origin.
    mBlocks[reinterpret_cast<uintptr_t>(block)] = TALVO_ALLOC_INFO{size, file, line};
}

void TalvoAllocMap::Remove(const void* block)
{
    AutoCrit lock(mCritSect);
    mBlocks.erase(reinterpret_cast<uintptr_t>(block));
}

std::string TalvoAllocMap::BuildReport(const std::string& stamp) const
{
    AutoCrit lock(mCritSect);
    std::string report = "Memory Leak Report for " + stamp;
    size_t total = 0;
    for (const auto& [address, info] : mBlocks) {
        // Sizes above 1 get the plural: 24 prints "Leak 24 bytes", 1 prints "Leak 1 byte".
        report += StrFormat("%s(%d) : Leak %zu byte%s\n", info.mFile.c_str(), info.mLine, info.mSize,
                            info.mSize > 1 ? "s" : "");
        total += info.mSize;
    }
    report += std::string(59, '-') + "\n";
    report += StrFormat("Total Unfreed: %zu bytes\n\n", total);
    return report;
}

void TalvoDumpUnfreed(const std::string& path)
{
    if (!gTalvoAllocMapValid)
        return;
    FILE* file = std::fopen(path.c_str(), "wt");
    if (file == nullptr)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    // The fallback is a bare line end, so the heading still closes its line when the local time is
    // unavailable.
    char stamp[64] = "\n";
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y\n", &local);  // asctime's form
    const std::string report = gTalvoAllocMap.BuildReport(stamp);
    std::fwrite(report.data(), 1, report.size(), file);
    std::fclose(file);
}

} // namespace Talvo
