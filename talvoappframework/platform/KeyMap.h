#pragma once
#include <cstdint>
#include <string>

namespace Talvo {

/// Virtual-key number of an SDL scancode; 0 for every key without an entry
/// (0 is a real key number: the framework's debug keys use it). Modifier
/// keys give 16 Shift, 17 Control, 18 Alt (both Alt keys and Super), 20 Caps Lock.
uint32_t VirtualKeyForScancode(int32_t scancode);

/// Whether a key types text. Its characters then come from the host's text
/// input, which knows the keyboard layout, not from the key itself.
bool KeyTypesText(int32_t keycode);

/// The character byte of a key that types no text: 13 Return and keypad
/// Enter, 8 Backspace, 9 Tab, 27 Escape, 127 Delete; 0 for every other key
/// (arrows, function keys).
uint8_t CharacterForKey(int32_t keycode);

/// The character bytes of typed host text (UTF-8): each character is its
/// Latin-1 byte; characters beyond Latin-1 and malformed sequences have no
/// byte and are left out.
std::string CharacterBytesOfText(const char* utf8);

} // namespace Talvo
