#pragma once
#include "talvoappframework/platform/WindowTypes.h"

#include <cstdint>

// The desktop sound-buffer vocabulary that the sound manager and the sound
// loaders are written against. The records are the published layouts.

#pragma pack(push, 1)
/// 18 bytes, little-endian, no padding.
struct WAVEFORMATEX {
    uint16_t wFormatTag = 0;  // 1 = PCM
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

/// A buffer description; only the byte count and the format are read.
struct _DSBUFFERDESC {
    uint32_t      dwSize = 0;
    uint32_t      dwFlags = 0;
    uint32_t      dwBufferBytes = 0;
    uint32_t      dwReserved = 0;
    WAVEFORMATEX* lpwfxFormat = nullptr;
};

constexpr uint16_t WAVE_FORMAT_PCM = 1;

constexpr int32_t DS_OK = 0;
constexpr int32_t DSERR_ALLOCATED = -10;
constexpr int32_t DSERR_INVALIDPARAM = -50;
constexpr int32_t DSERR_INVALIDCALL = -51;
constexpr int32_t DSERR_OUTOFMEMORY = -108;
constexpr int32_t DSERR_UNINITIALIZED = -170;

constexpr uint32_t DSBSTATUS_PLAYING = 1;
constexpr uint32_t DSBSTATUS_LOOPING = 4;

constexpr uint32_t DSBPLAY_LOOPING = 1;

constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_RIGHT = 10000;

constexpr uint32_t DSSCL_NORMAL = 1;
constexpr uint32_t DSSCL_PRIORITY = 2;

/// The window the sound interfaces are given: the host layer's window.
using OpaqueWindowPtr = Talvo::HostWindow;
