#pragma once

namespace Talvo {

/// Callbacks of check boxes; nothing happens unless overridden.
class CheckboxListener {
public:
    virtual ~CheckboxListener() = default;

    virtual void CheckboxChecked(int /*id*/, bool /*checked*/) {}
};

} // namespace Talvo
