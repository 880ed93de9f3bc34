#pragma once
#include <cstdint>

namespace Talvo {

/// Virtual-key number of an SDL scancode; 0 for every key without an entry
/// (0 is a real key number: the framework's debug keys use it). Modifier
/// keys give 16 Shift, 17 Control, 18 Alt (both Alt keys and Super), 20 Caps Lock.
uint32_t VirtualKeyForScancode(int32_t scancode);

/// The character byte a key press carries (SDL keycode plus modifier state):
/// letters follow Shift and Caps Lock, digits and punctuation follow Shift on
/// the US layout; 0 for keys that type nothing (arrows, function keys).
uint8_t CharacterForKey(int32_t keycode, bool shift, bool capsLock);

} // namespace Talvo
