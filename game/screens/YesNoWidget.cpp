#include "game/screens/YesNoWidget.h"

#include <utility>

namespace Talvo {

YesNoWidget::YesNoWidget(std::string line1, std::string line2)
    : m_Line1(std::move(line1)), m_Line2(std::move(line2))
{
}

void YesNoWidget::Answer(int result)
{
    m_Result = result;
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
}

} // namespace Talvo
