#pragma once
#include <cstdint>

namespace Talvo {

/// Key numbers: the desktop API's virtual-key codes, as the host layer
/// translates them. Only the numbers the framework itself names are listed;
/// every other code travels as its plain number.
enum KeyCode : int32_t {
    KEYCODE_UNKNOWN = 0,
    KEYCODE_BACK = 8,
    KEYCODE_TAB = 9,
    KEYCODE_RETURN = 13,
    KEYCODE_SHIFT = 16,
    KEYCODE_CONTROL = 17,
    KEYCODE_MENU = 18,  // Alt
    KEYCODE_ESCAPE = 27,
    KEYCODE_SPACE = 32,
    KEYCODE_LEFT = 37,
    KEYCODE_UP = 38,
    KEYCODE_RIGHT = 39,
    KEYCODE_DOWN = 40,
    KEYCODE_F8 = 119,
    KEYCODE_F11 = 122,
};

} // namespace Talvo
