#pragma once

#include <mutex>

namespace Talvo {

/// Re-entrant lock: the holder may enter again and must leave as often.
/// Entering waits without limit; there is no try-lock. Taken through AutoCrit.
class CritSect {
public:
    CritSect();
    ~CritSect();
    CritSect(const CritSect&) = delete;
    CritSect& operator=(const CritSect&) = delete;

private:
    friend class AutoCrit;

    // Locked through const references: the guarded object may be const.
    mutable std::recursive_mutex mRegion;
};

} // namespace Talvo
