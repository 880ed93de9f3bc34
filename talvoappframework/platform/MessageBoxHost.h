#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Talvo {

enum class AlertKind { Plain, Note, Caution, Stop };

/// A modal box as the host shows it. Button 1 is the default button,
/// button 2 (when present) the cancel button.
struct MessageBoxRequest {
    AlertKind                mKind = AlertKind::Note;
    std::string              mCaption;
    std::string              mText;
    std::vector<std::string> mButtons;
    /// The host window the box belongs to (0: none). A box tied to the
    /// game's window is raised over it and given the keyboard, so Return
    /// and Escape reach it even over a full-screen window.
    uint32_t                 mOwnerWindowId = 0;
};

/// Shows modal boxes; tests install a recording one that never blocks.
class MessageBoxHost {
public:
    virtual ~MessageBoxHost() = default;
    /// Blocks until answered; returns the button number hit (1 or 2),
    /// or 0 when no box could be shown.
    virtual int Show(const MessageBoxRequest& request) = 0;
};

} // namespace Talvo
