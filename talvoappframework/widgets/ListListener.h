#pragma once

namespace Talvo {

/// Callbacks of list boxes; nothing happens unless overridden.
class ListListener {
public:
    virtual ~ListListener() = default;

    virtual void ListClicked(int /*id*/, int /*line*/, int /*clickCount*/) {}
    /// Comes every time the list leaves the widget tree, so it can repeat.
    virtual void ListClosed(int /*id*/) {}
    virtual void ListHiliteChanged(int /*id*/, int /*oldLine*/, int /*newLine*/) {}
};

} // namespace Talvo
