#pragma once
#include "talvoappframework/widgets/KeyCodes.h"

#include <string>

namespace Talvo {

/// Callbacks of edit fields; by default every key, character and text passes.
class EditListener {
public:
    virtual ~EditListener() = default;

    /// Return was pressed.
    virtual void EditWidgetText(int /*id*/, const std::string& /*text*/) {}
    /// False drops the key before it is processed.
    virtual bool AllowKey(int /*id*/, KeyCode /*key*/) { return true; }
    /// False drops the character before it is inserted.
    virtual bool AllowChar(int /*id*/, char /*ch*/) { return true; }
    /// False restores the text, caret and selection of before the key.
    virtual bool AllowText(int /*id*/, const std::string& /*text*/) { return true; }
};

} // namespace Talvo
