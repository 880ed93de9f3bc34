#pragma once

#include "talvoappframework/core/CritSect.h"

namespace Talvo {

/// Holds a CritSect for the lifetime of a scope; the lock is borrowed.
class AutoCrit {
public:
    explicit AutoCrit(const CritSect& cs)
        : mCritSect(&cs)
    {
        mCritSect->mRegion.lock();
    }
    ~AutoCrit() { mCritSect->mRegion.unlock(); }
    AutoCrit(const AutoCrit&) = delete;
    AutoCrit& operator=(const AutoCrit&) = delete;

private:
    const CritSect* mCritSect;
};

} // namespace Talvo
