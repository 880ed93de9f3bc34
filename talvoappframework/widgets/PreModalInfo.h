#pragma once
#include "talvoappframework/widgets/FlagsMod.h"  // held by value

namespace Talvo {

class Widget;

/// What AddBaseModal replaced, so that RemoveBaseModal can bring it back.
class PreModalInfo {
public:
    Widget*  mBaseModalWidget = nullptr;      // the widget pushed; only compared
    Widget*  mPrevBaseModalWidget = nullptr;
    Widget*  mPrevFocusWidget = nullptr;
    FlagsMod mPrevBelowModalFlagsMod;
};

} // namespace Talvo
