#include "talvoappframework/platform/KeyMap.h"

#include <SDL2/SDL.h>
#include <array>
#include <cstring>

namespace Talvo {

namespace {

using KeyTable = std::array<uint8_t, SDL_NUM_SCANCODES>;

constexpr KeyTable MakeKeyTable()
{
    KeyTable t{};
    for (int i = 0; i < 26; ++i)
        t[SDL_SCANCODE_A + i] = static_cast<uint8_t>('A' + i);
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

char ShiftedUs(char c)
{
    static const char kPlain[] = "1234567890-=[]\\;',./`";
    static const char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    const char* at = std::strchr(kPlain, c);
    return at != nullptr && c != '\0' ? kShifted[at - kPlain] : c;
}

} // namespace

uint32_t VirtualKeyForScancode(int32_t scancode)
{
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return kKeyTable[static_cast<size_t>(scancode)];
}

uint8_t CharacterForKey(int32_t keycode, bool shift, bool capsLock)
{
    if (keycode >= 'a' && keycode <= 'z')
        return static_cast<uint8_t>(shift || capsLock ? keycode - 'a' + 'A' : keycode);
    if (keycode >= 0 && keycode < 128)
        return static_cast<uint8_t>(shift ? ShiftedUs(static_cast<char>(keycode)) : keycode);
    if (keycode >= 0xE0 && keycode <= 0xFE && keycode != 0xF7)  // Latin-1 small letters
        return static_cast<uint8_t>(shift || capsLock ? keycode - 0x20 : keycode);
    if (keycode >= 128 && keycode < 256)
        return static_cast<uint8_t>(keycode);
    switch (keycode) {
    case SDLK_KP_0: return '0';
    case SDLK_KP_1: return '1';
    case SDLK_KP_2: return '2';
    case SDLK_KP_3: return '3';
    case SDLK_KP_4: return '4';
    case SDLK_KP_5: return '5';
    case SDLK_KP_6: return '6';
    case SDLK_KP_7: return '7';
    case SDLK_KP_8: return '8';
    case SDLK_KP_9: return '9';
    case SDLK_KP_PERIOD: return '.';
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_EQUALS: return '=';
    case SDLK_KP_ENTER: return 13;
    default: return 0;
    }
}

} // namespace Talvo
