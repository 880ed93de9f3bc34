/*
 * Turns SDL keyboard input into the numbers and character bytes the framework works with. A
 * scancode, which names a key's position, is looked up in a table built at compile time. A
 * keycode, which follows the layout, is sorted by range and by switch: either the key types text,
 * or it may have a fixed control character. Typed text arrives separately as UTF-8 and is decoded
 * to one byte a character. No function keeps state, so call order doesn't matter.
 */
#include "talvoappframework/platform/KeyMap.h"

#include <SDL2/SDL.h>
#include <array>

namespace Talvo {

namespace {

using KeyTable = std::array<uint8_t, SDL_NUM_SCANCODES>;

constexpr KeyTable MakeKeyTable()
{
    KeyTable t{};
    for (int i = 0; i < 26; ++i)
        t[SDL_SCANCODE_A + i] = static_cast<uint8_t>('A' + i);
    // SDL numbers the digit scancodes 1 to 9 and then 0, so 0 can't join this run and is set on
    // its own; the keypad digits follow the same order.
    for (int i = 0; i < 9; ++i)
        t[SDL_SCANCODE_1 + i] = static_cast<uint8_t>('1' + i);
    t[SDL_SCANCODE_0] = '0';
    t[SDL_SCANCODE_EQUALS] = 61;  // 61, not the desktop's 187: callers rely on it
    t[SDL_SCANCODE_MINUS] = 189;
    t[SDL_SCANCODE_RIGHTBRACKET] = 221;
    t[SDL_SCANCODE_LEFTBRACKET] = 219;
    t[SDL_SCANCODE_RETURN] = 13;
    t[SDL_SCANCODE_APOSTROPHE] = 222;
    t[SDL_SCANCODE_SEMICOLON] = 186;
    t[SDL_SCANCODE_BACKSLASH] = 220;
    t[SDL_SCANCODE_COMMA] = 188;
    t[SDL_SCANCODE_SLASH] = 191;
    t[SDL_SCANCODE_PERIOD] = 190;
    t[SDL_SCANCODE_TAB] = 9;
    t[SDL_SCANCODE_SPACE] = 32;
    t[SDL_SCANCODE_GRAVE] = 192;
    t[SDL_SCANCODE_BACKSPACE] = 8;
    t[SDL_SCANCODE_ESCAPE] = 27;
    t[SDL_SCANCODE_LSHIFT] = 16;
    t[SDL_SCANCODE_RSHIFT] = 16;
    t[SDL_SCANCODE_LCTRL] = 17;
    t[SDL_SCANCODE_RCTRL] = 17;
    t[SDL_SCANCODE_LALT] = 18;
    t[SDL_SCANCODE_RALT] = 18;
    t[SDL_SCANCODE_LGUI] = 18;
    t[SDL_SCANCODE_RGUI] = 18;
    t[SDL_SCANCODE_CAPSLOCK] = 20;
    t[SDL_SCANCODE_KP_PLUS] = 107;
    t[SDL_SCANCODE_KP_DIVIDE] = 111;
    t[SDL_SCANCODE_KP_ENTER] = 13;
    t[SDL_SCANCODE_KP_MINUS] = 109;
    t[SDL_SCANCODE_KP_0] = 96;
    for (int i = 0; i < 9; ++i)
        t[SDL_SCANCODE_KP_1 + i] = static_cast<uint8_t>(97 + i);
    for (int i = 0; i < 12; ++i)
        t[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(112 + i);
    t[SDL_SCANCODE_HOME] = 36;
    t[SDL_SCANCODE_PAGEUP] = 33;
    t[SDL_SCANCODE_DELETE] = 46;
    t[SDL_SCANCODE_END] = 35;
    t[SDL_SCANCODE_PAGEDOWN] = 34;
    t[SDL_SCANCODE_LEFT] = 37;
    t[SDL_SCANCODE_RIGHT] = 39;
    t[SDL_SCANCODE_DOWN] = 40;
    t[SDL_SCANCODE_UP] = 38;
    // Keypad decimal, multiply and equals, Num Lock, Insert, F13 and up and
    // everything else stay 0.
    return t;
}

constexpr KeyTable kKeyTable = MakeKeyTable();

} // namespace

uint32_t VirtualKeyForScancode(int32_t scancode)
{
    // Must come before the cast: a negative scancode would become a huge index.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return kKeyTable[static_cast<size_t>(scancode)];
}

bool KeyTypesText(int32_t keycode)
{
    if (keycode >= 32 && keycode < 127)
        return true;
    // SDL sets this mask bit in keycodes made from a scancode, such as the arrows. Keypad keys
    // carry it too, so those that type are listed below.
    if (keycode >= 128 && (keycode & SDLK_SCANCODE_MASK) == 0)
        return true;  // a layout's own letters carry their character as keycode
    switch (keycode) {
    case SDLK_KP_0: case SDLK_KP_1: case SDLK_KP_2: case SDLK_KP_3: case SDLK_KP_4:
    case SDLK_KP_5: case SDLK_KP_6: case SDLK_KP_7: case SDLK_KP_8: case SDLK_KP_9:
    case SDLK_KP_PERIOD: case SDLK_KP_DIVIDE: case SDLK_KP_MULTIPLY: case SDLK_KP_MINUS:
    case SDLK_KP_PLUS: case SDLK_KP_EQUALS:
        return true;  // they type only with Num Lock on: the host decides
    default:
        return false;
    }
}

uint8_t CharacterForKey(int32_t keycode)
{
    switch (keycode) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_ESCAPE: return 27;
    case SDLK_DELETE: return 127;
    default: return 0;
    }
}

std::string CharacterBytesOfText(const char* utf8)
{
    std::string bytes;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        const unsigned char lead = *p++;
        int follow = 0;
        uint32_t c = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            follow = 3;
            c = lead & 0x07;
        } else if (lead >= 0xE0) {
            // Leads of 0xF8 and up fail the first test and land here, where −1 marks them
            // malformed.
            follow = lead < 0xF0 ? 2 : -1;
            c = lead & 0x0F;
        } else if (lead >= 0xC0) {
            follow = 1;
            c = lead & 0x1F;
        } else if (lead >= 0x80) {
            follow = -1;  // a continuation byte without its lead
        }
        bool whole = follow >= 0;
        for (int i = 0; i < follow; ++i) {
            // The terminating zero fails this test too, so a cut-off sequence can't run past the
            // end. The failing byte isn't consumed and starts the next character: C3 41 gives just
            // 'A'.
            if ((*p & 0xC0) != 0x80) {
                whole = false;
                break;
            }
            // Each following byte adds six bits: C3 A9 starts as 3 and becomes 0xE9, one byte out;
            // E2 82 AC becomes 0x20AC and is dropped below.
            c = (c << 6) | (*p++ & 0x3F);
        }
        if (whole && c <= 0xFF && (follow == 0 || c >= 0x80))  // overlong forms are malformed
            bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

} // namespace Talvo
