#pragma once
#include "game/screens/NoticeWidget.h"  // base class

namespace Talvo {

/// The end-of-game box over the hi-score table after the last level. Added
/// as a child, it takes the focus and removes itself from its parent when
/// closed with its button, Enter or Escape, handing the focus back to the
/// parent; the parent owns it from then on.
class CEndGameWidget : public NoticeWidget {
public:
    CEndGameWidget();

protected:
    void OnClose() override;
};

} // namespace Talvo
