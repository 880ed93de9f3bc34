#pragma once

namespace Talvo {

/// Callbacks of buttons; every one does nothing unless overridden.
class ButtonListener {
public:
    virtual ~ButtonListener() = default;

    virtual void ButtonPress(int /*id*/) {}
    /// Forwards to the one-argument form.
    virtual void ButtonPress(int id, int /*clickCount*/) { ButtonPress(id); }
    virtual void ButtonDepress(int /*id*/) {}
    virtual void ButtonDownTick(int /*id*/) {}
    virtual void ButtonMouseEnter(int /*id*/) {}
    virtual void ButtonMouseLeave(int /*id*/) {}
    virtual void ButtonMouseMove(int /*id*/, int /*x*/, int /*y*/) {}
};

} // namespace Talvo
