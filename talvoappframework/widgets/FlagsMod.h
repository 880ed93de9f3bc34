#pragma once

namespace Talvo {

/// Capabilities a widget has during one walk of the tree.
enum WidgetFlags : int {
    WIDGETFLAG_UPDATE = 1,
    WIDGETFLAG_MARK_DIRTY = 2,
    WIDGETFLAG_DRAW = 4,
    WIDGETFLAG_CLIP = 8,
    WIDGETFLAG_ALLOW_MOUSE = 16,
    WIDGETFLAG_ALLOW_FOCUS = 32,
};

/// Adds, then removes, widget flags: a bit named in both ends up removed.
class FlagsMod {
public:
    FlagsMod() = default;

    int mAddFlags = 0;
    int mRemoveFlags = 0;
};

inline int GetModFlags(int flags, const FlagsMod& mod)
{
    return (flags | mod.mAddFlags) & ~mod.mRemoveFlags;
}

inline void ModFlags(int& flags, const FlagsMod& mod)
{
    flags = GetModFlags(flags, mod);
}

} // namespace Talvo
