/*
 * Decides which vector loops may run, from three conditions: the build contains them, the
 * processor reports their instructions, and a process-wide limit admits them. The first two are
 * settled once in the table of CanRun, while Uses reads the limit again at each call. A changed
 * limit therefore takes effect at the next Uses, without probing the processor again.
 */
#include "talvoappframework/graphics/VectorSets.h"

#include <atomic>

namespace Talvo::PixelRows {

namespace {

std::atomic<VectorSet> gWidest{VectorSet::Avx512};

bool ProcessorRuns(VectorSet set)
{
#if defined(TALVO_X86_WIDE_LOOPS)
    // The first draw may come before the run-time library's own set-up has
    // read the processor's features.
    __builtin_cpu_init();
    switch (set) {
    case VectorSet::Scalar: return true;
    case VectorSet::Sse2: return __builtin_cpu_supports("sse2") != 0;
    case VectorSet::Avx2: return __builtin_cpu_supports("avx2") != 0;
    case VectorSet::Avx512:
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
               __builtin_cpu_supports("avx512dq") != 0;
    }
    return false;
#else
    return IsBuilt(set);
#endif
}

} // namespace

const char* GetVectorSetName(VectorSet set)
{
    switch (set) {
    case VectorSet::Scalar: return "Scalar";
    case VectorSet::Sse2: return "Sse2";
    case VectorSet::Avx2: return "Avx2";
    case VectorSet::Avx512: return "Avx512";
    }
    return "?";
}

bool IsBuilt(VectorSet set)
{
    switch (set) {
    case VectorSet::Scalar: return true;
#if defined(__SSE2__)
    case VectorSet::Sse2: return true;
#endif
#if defined(TALVO_X86_WIDE_LOOPS)
    case VectorSet::Avx2:
    case VectorSet::Avx512: return true;
#endif
    default: return false;
    }
}

bool CanRun(VectorSet set)
{
    // Indexed by the enumerator's value, so the entries must keep the order of VectorSet.
    static const bool runs[] = {ProcessorRuns(VectorSet::Scalar), IsBuilt(VectorSet::Sse2) && ProcessorRuns(VectorSet::Sse2),
                                IsBuilt(VectorSet::Avx2) && ProcessorRuns(VectorSet::Avx2),
                                IsBuilt(VectorSet::Avx512) && ProcessorRuns(VectorSet::Avx512)};
    return runs[static_cast<int>(set)];
}

bool Uses(VectorSet set)
{
    // The enumerators' order does the work: a limit of Avx2 admits Scalar, Sse2 and Avx2. Relaxed
    // order suffices, as the limit publishes no other data.
    return set <= gWidest.load(std::memory_order_relaxed) && CanRun(set);
}

void LimitVectorSet(VectorSet widest)
{
    gWidest = widest;
}

} // namespace Talvo::PixelRows
