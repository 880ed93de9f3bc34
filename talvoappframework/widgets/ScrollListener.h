#pragma once

namespace Talvo {

/// Callbacks of scroll bars; nothing happens unless overridden.
class ScrollListener {
public:
    virtual ~ScrollListener() = default;

    virtual void ScrollPosition(int /*id*/, double /*position*/) {}
};

} // namespace Talvo
