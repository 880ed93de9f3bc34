#pragma once
// The sets of vector loops the software blitters and triangle spans may run,
// and which of them they do run: the one place a set is named. Every vector
// loop asks Uses() for its set before it runs; the one-pixel loops take
// whatever the vector loops leave.

// The wide sets are compiled into every x86-64 build, whatever the build's
// own target, each region for its own instructions (TALVO_TARGET_BEGIN), and
// run only where the processor reports them.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TALVO_X86_WIDE_LOOPS 1
#define TALVO_PRAGMA_TEXT(x) #x
#if defined(__clang__)
#define TALVO_TARGET_BEGIN(features)                                                                   \
    _Pragma(TALVO_PRAGMA_TEXT(clang attribute push(__attribute__((target(features))), apply_to = function)))
#define TALVO_TARGET_END _Pragma("clang attribute pop")
#else
#define TALVO_TARGET_BEGIN(features) _Pragma("GCC push_options") _Pragma(TALVO_PRAGMA_TEXT(GCC target(features)))
#define TALVO_TARGET_END _Pragma("GCC pop_options")
#endif
// The region of the 512-bit loops (AVX-512 F, BW and DQ). GCC's own
// headers start some of its conversions from an undefined register and
// then warn that it may be used uninitialised; the region quiets that.
#if defined(__clang__)
#define TALVO_TARGET_BEGIN_AVX512 TALVO_TARGET_BEGIN("avx512f,avx512bw,avx512dq")
#define TALVO_TARGET_END_AVX512 TALVO_TARGET_END
#else
#define TALVO_TARGET_BEGIN_AVX512                                                                            \
    TALVO_TARGET_BEGIN("avx512f,avx512bw,avx512dq")                                                         \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define TALVO_TARGET_END_AVX512 _Pragma("GCC diagnostic pop") TALVO_TARGET_END
#endif
#endif

namespace Talvo::PixelRows {

/// Narrowest first. Scalar is the one-pixel loops alone.
enum class VectorSet { Scalar, Sse2, Avx2, Avx512 };

inline constexpr VectorSet kVectorSets[] = {VectorSet::Scalar, VectorSet::Sse2, VectorSet::Avx2, VectorSet::Avx512};

/// "Scalar", "Sse2", "Avx2", "Avx512".
const char* GetVectorSetName(VectorSet set);
/// Whether this build contains the set's loops.
bool IsBuilt(VectorSet set);
/// Whether the set is built and the processor runs it (read once).
bool CanRun(VectorSet set);
/// Whether the set's loops run now: the processor runs them and the limit
/// allows them.
bool Uses(VectorSet set);
/// The widest set the loops may use; all of them by default. Set by the
/// tests and the fuzz targets to run each set the build contains, so that
/// every one is compared with the reference; never in the game.
void LimitVectorSet(VectorSet widest);

} // namespace Talvo::PixelRows
