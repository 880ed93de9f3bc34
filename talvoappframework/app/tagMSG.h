#pragma once
#include "talvoappframework/platform/WindowTypes.h"

#include <cstdint>

namespace Talvo {

/// A window message held for later delivery by the main loop. The time and
/// point are part of the record but neither filled nor read.
struct tagMSG {
    HWND     hwnd = nullptr;
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t  lParam = 0;
    uint32_t time = 0;
    int32_t  ptX = 0;
    int32_t  ptY = 0;
};

} // namespace Talvo
