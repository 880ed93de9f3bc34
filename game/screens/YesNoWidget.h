#pragma once
#include "talvoappframework/widgets/Widget.h"  // base class

#include <string>

namespace Talvo {

/// A two-line question answered "Continue" (1) or "Cancel" (0). Added as a
/// child, it removes itself from its parent when answered; the parent reads
/// GetResult in its RemoveWidget and owns the box from then on. The box's
/// frame and buttons are not drawn yet: Answer stands in for them.
class YesNoWidget : public Widget {
public:
    YesNoWidget(std::string line1, std::string line2);

    int  GetResult() const { return m_Result; }
    /// Records the answer and leaves the parent.
    void Answer(int result);

    std::string m_Line1;
    std::string m_Line2;
    int         m_Result = 0;
};

} // namespace Talvo
