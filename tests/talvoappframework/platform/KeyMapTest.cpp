#include "talvoappframework/platform/KeyMap.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char*  name;
    SDL_Scancode scancode;
    uint32_t     key;
};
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

TEST(KeyMap, OutOfRangeScancodesGiveZero)
{
    EXPECT_EQ(Talvo::VirtualKeyForScancode(-1), 0u);
    EXPECT_EQ(Talvo::VirtualKeyForScancode(SDL_NUM_SCANCODES), 0u);
}

TEST(KeyMap, CharacterFollowsShiftAndCapsLock)
{
    using Talvo::CharacterForKey;
    EXPECT_EQ(CharacterForKey(SDLK_a, false, false), 'a');
    EXPECT_EQ(CharacterForKey(SDLK_a, true, false), 'A');
    EXPECT_EQ(CharacterForKey(SDLK_a, false, true), 'A');
    EXPECT_EQ(CharacterForKey(SDLK_1, false, true), '1');
    EXPECT_EQ(CharacterForKey(SDLK_1, true, false), '!');
    EXPECT_EQ(CharacterForKey(SDLK_SLASH, true, false), '?');
    EXPECT_EQ(CharacterForKey(SDLK_RETURN, false, false), 13);
    EXPECT_EQ(CharacterForKey(SDLK_BACKSPACE, false, false), 8);
    EXPECT_EQ(CharacterForKey(SDLK_KP_7, false, false), '7');
    EXPECT_EQ(CharacterForKey(0xE4, true, false), 0xC4);  // Latin-1 a umlaut
    EXPECT_EQ(CharacterForKey(SDLK_F1, false, false), 0);
    EXPECT_EQ(CharacterForKey(SDLK_LEFT, false, false), 0);
}

} // namespace
