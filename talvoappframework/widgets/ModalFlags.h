#pragma once
#include "talvoappframework/widgets/FlagsMod.h"

namespace Talvo {

/// The flags of one walk: those at or above the base modal widget and those
/// below it. The walk sets mAboveModal when it reaches the base modal widget.
class ModalFlags {
public:
    int GetFlags() const { return mAboveModal ? mOverFlags : mUnderFlags; }
    void ModFlags(const FlagsMod& mod)
    {
        Talvo::ModFlags(mOverFlags, mod);
        Talvo::ModFlags(mUnderFlags, mod);
    }

    int  mOverFlags = 0;
    int  mUnderFlags = 0;
    bool mAboveModal = false;
};

} // namespace Talvo
