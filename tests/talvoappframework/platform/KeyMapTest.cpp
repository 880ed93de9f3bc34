/*
 * Checks the three steps from host keyboard input to framework values: scancodes to virtual keys,
 * keycodes to the characters of keys that type no text, and host text to Latin-1 bytes. The
 * virtual keys are table driven and independent of the layout.
 */
#include "talvoappframework/platform/KeyMap.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

// The expected key is 0 where the scancode has no mapping.
struct KeyCase {
    const char*  name;
    SDL_Scancode scancode;
    uint32_t     key;
};
// Letters and the digit row use their ASCII codes, capitals for letters, while the keypad digits
// have their own run from 96 for 0 to 105 for 9. Both Alt keys and Super share 18.
const KeyCase kKeyCases[] = {
    {"LetterA", SDL_SCANCODE_A, 65},
    {"LetterZ", SDL_SCANCODE_Z, 90},
    {"Digit1", SDL_SCANCODE_1, 49},
    {"Digit0", SDL_SCANCODE_0, 48},
    {"EqualsIs61", SDL_SCANCODE_EQUALS, 61},
    {"Minus", SDL_SCANCODE_MINUS, 189},
    {"Grave", SDL_SCANCODE_GRAVE, 192},
    {"Return", SDL_SCANCODE_RETURN, 13},
    {"KeypadEnter", SDL_SCANCODE_KP_ENTER, 13},
    {"Keypad0", SDL_SCANCODE_KP_0, 96},
    {"Keypad9", SDL_SCANCODE_KP_9, 105},
    {"F1", SDL_SCANCODE_F1, 112},
    {"F12", SDL_SCANCODE_F12, 123},
    {"ForwardDelete", SDL_SCANCODE_DELETE, 46},
    {"Up", SDL_SCANCODE_UP, 38},
    {"LeftAlt", SDL_SCANCODE_LALT, 18},
    {"RightAlt", SDL_SCANCODE_RALT, 18},
    {"Super", SDL_SCANCODE_LGUI, 18},
    {"RightControl", SDL_SCANCODE_RCTRL, 17},
    {"KeypadDecimalUnmapped", SDL_SCANCODE_KP_PERIOD, 0},
    {"KeypadMultiplyUnmapped", SDL_SCANCODE_KP_MULTIPLY, 0},
    {"NumLockUnmapped", SDL_SCANCODE_NUMLOCKCLEAR, 0},
    {"InsertUnmapped", SDL_SCANCODE_INSERT, 0},
    {"F13Unmapped", SDL_SCANCODE_F13, 0},
};

class KeyMapTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyMapTest, GivesVirtualKey)
{
    EXPECT_EQ(Talvo::VirtualKeyForScancode(GetParam().scancode), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(KeyMap, KeyMapTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& i) { return std::string(i.param.name); });

// These are the nearest values outside either end of the valid range, where an unchecked table
// lookup would read out of bounds.
TEST(KeyMap, OutOfRangeScancodesGiveZero)
{
    EXPECT_EQ(Talvo::VirtualKeyForScancode(-1), 0u);
    EXPECT_EQ(Talvo::VirtualKeyForScancode(SDL_NUM_SCANCODES), 0u);
}

TEST(KeyMap, OnlyKeysThatTypeNoTextCarryTheirOwnCharacter)
{
    using Talvo::CharacterForKey;
    using Talvo::KeyTypesText;
    // Keypad digits count as typing, so their character comes from the host's text and not from
    // the key.
    const SDL_Keycode typing[] = {SDLK_a, SDLK_1, SDLK_SPACE, SDLK_SLASH, 0xF6 /* o umlaut */, SDLK_KP_7};
    for (const SDL_Keycode key : typing)
        EXPECT_TRUE(KeyTypesText(key)) << key;
    const SDL_Keycode silent[] = {SDLK_RETURN, SDLK_BACKSPACE, SDLK_TAB, SDLK_ESCAPE, SDLK_DELETE,
                                  SDLK_F1,     SDLK_LEFT,      SDLK_LSHIFT};
    for (const SDL_Keycode key : silent)
        EXPECT_FALSE(KeyTypesText(key)) << key;
    // Keys with an ASCII control code give that code, and both Enter keys agree on 13. Keys
    // without one, such as F1 and the arrows, give 0.
    EXPECT_EQ(CharacterForKey(SDLK_RETURN), 13);
    EXPECT_EQ(CharacterForKey(SDLK_KP_ENTER), 13);
    EXPECT_EQ(CharacterForKey(SDLK_BACKSPACE), 8);
    EXPECT_EQ(CharacterForKey(SDLK_TAB), 9);
    EXPECT_EQ(CharacterForKey(SDLK_ESCAPE), 27);
    EXPECT_EQ(CharacterForKey(SDLK_DELETE), 127);
    EXPECT_EQ(CharacterForKey(SDLK_F1), 0);
    EXPECT_EQ(CharacterForKey(SDLK_LEFT), 0);
}

TEST(KeyMap, HostTextBecomesLatin1Bytes)
{
    using Talvo::CharacterBytesOfText;
    // Text without a Latin-1 byte is dropped here, with no question mark in its place, and
    // decoding goes on with the next character.
    EXPECT_EQ(CharacterBytesOfText("aZ!"), "aZ!");
    EXPECT_EQ(CharacterBytesOfText("\xC3\xA4\xC3\x9F\xC2\xA0"), "\xE4\xDF\xA0");  // a umlaut, sharp s, no-break space
    EXPECT_EQ(CharacterBytesOfText("\xE2\x82\xAC" "x"), "x");         // the euro sign has no Latin-1 byte
    EXPECT_EQ(CharacterBytesOfText("\xF0\x9F\x98\x80" "y"), "y");     // nor has anything beyond the basic plane
    EXPECT_EQ(CharacterBytesOfText("\xC3" "a"), "a");                 // a lead byte without its continuation
    EXPECT_EQ(CharacterBytesOfText("\xA4" "b"), "b");                 // a continuation without its lead
    // Decoded carelessly these two bytes give 0x61, the letter a; the longer form must be
    // rejected.
    EXPECT_EQ(CharacterBytesOfText("\xC1\xA1"), "");                  // an overlong 'a'
    EXPECT_EQ(CharacterBytesOfText("\xFF"), "");
}

} // namespace
