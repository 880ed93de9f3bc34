#include "game/campaign/CEndGameWidget.h"

namespace Talvo {

void CEndGameWidget::Close()
{
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
}

} // namespace Talvo
