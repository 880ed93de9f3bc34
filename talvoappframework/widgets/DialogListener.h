#pragma once

namespace Talvo {

/// Button results of a message dialog; nothing happens unless overridden.
class DialogListener {
public:
    virtual ~DialogListener() = default;

    virtual void DialogButtonPress(int /*dialogId*/, int /*buttonId*/) {}
    virtual void DialogButtonDepress(int /*dialogId*/, int /*buttonId*/) {}
};

} // namespace Talvo
