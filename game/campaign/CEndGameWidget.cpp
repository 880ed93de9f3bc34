#include "game/campaign/CEndGameWidget.h"

#include "talvoappframework/widgets/WidgetManager.h"

namespace Talvo {

CEndGameWidget::CEndGameWidget()
    : NoticeWidget("Congratulations!",
                   {"You have played every level of the campaign.", "See how your score compares",
                    "in the hi-score tables."})
{
}

void CEndGameWidget::OnClose()
{
    // The table's own keys (Escape leaves it) work again once the box is gone.
    if (mWidgetManager != nullptr && mParent != nullptr)
        if (auto* parent = dynamic_cast<Widget*>(mParent))
            mWidgetManager->SetFocus(parent);
}

} // namespace Talvo
