#pragma once
#include "talvoappframework/widgets/Widget.h"  // base class

namespace Talvo {

/// The end-of-game box over the hi-score table. Added as a child, it
/// removes itself from its parent when closed; the parent owns it from
/// then on. Its frame and button are not drawn yet: Close stands in for them.
class CEndGameWidget : public Widget {
public:
    void Close();
};

} // namespace Talvo
