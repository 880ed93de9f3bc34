#pragma once
#include "talvoappframework/widgets/ModalFlags.h"

namespace Talvo {

/// Applies a modifier to a walk's flags for one scope. mAboveModal is left
/// alone on purpose: once a walk has passed the base modal widget it stays
/// above it, also after leaving the container where it passed it.
class AutoModalFlags {
public:
    AutoModalFlags(ModalFlags* modalFlags, const FlagsMod& mod)
        : mModalFlags(modalFlags), mOrigOverFlags(modalFlags->mOverFlags), mOrigUnderFlags(modalFlags->mUnderFlags)
    {
        modalFlags->ModFlags(mod);
    }
    ~AutoModalFlags()
    {
        mModalFlags->mOverFlags = mOrigOverFlags;
        mModalFlags->mUnderFlags = mOrigUnderFlags;
    }
    AutoModalFlags(const AutoModalFlags&) = delete;
    AutoModalFlags& operator=(const AutoModalFlags&) = delete;

    ModalFlags* mModalFlags;  // borrowed: the walk's
    int         mOrigOverFlags;
    int         mOrigUnderFlags;
};

} // namespace Talvo
