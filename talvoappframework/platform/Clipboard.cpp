/*
 * Moves text between the 8-bit framework and SDL's UTF-8 clipboard. Setting cuts the text at a
 * zero byte, widens it and hands it to SDL; getting fetches SDL's copy, narrows it and frees it.
 * Both stop early when SDL's video system is not initialised.
 */
#include "talvoappframework/platform/Clipboard.h"

#include <SDL2/SDL.h>

namespace Talvo {

std::string Latin1ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // The top two bits go in the lead byte and the low six in the continuation: 0xE9
            // becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Utf8ToLatin1(const std::string& text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            out.push_back('?');  // a stray continuation or an invalid lead byte
            ++i;
            continue;
        }
        // Checked before the loop below reads ahead: a lone C3 at the end has i + 1 equal to the
        // size.
        if (i + static_cast<size_t>(extra) >= text.size()) {
            out.push_back('?');  // the sequence is cut short by the end
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back('?');
            // Only the lead byte is skipped, so the byte that broke the sequence is read afresh:
            // C3 41 gives "?A".
            ++i;
            continue;
        }
        // An overlong form (C0 80 for a zero) is malformed, not a character.
        const bool overlong = (extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) ||
                              (extra == 3 && code < 0x10000);
        // C3 A9 gives 0xE9 and is kept; E2 82 AC gives 0x20AC, too large for a byte, so the three
        // bytes become a single '?'.
        out.push_back(!overlong && code <= 0xFF ? static_cast<char>(code) : '?');
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

bool SetHostClipboardText(const std::string& text)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    // c_str(): the host takes a terminated string, so a zero byte ends the text.
    const std::string utf8 = Latin1ToUtf8(std::string(text.c_str()));
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

bool GetHostClipboardText(std::string* text)
{
    // Cleared before the checks, so every false return leaves the text empty.
    text->clear();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_HasClipboardText() != SDL_TRUE)
        return false;
    char* utf8 = SDL_GetClipboardText();
    if (utf8 == nullptr)
        return false;
    *text = Utf8ToLatin1(utf8);
    // The string is SDL's allocation and the caller's to release, once the conversion has copied
    // it.
    SDL_free(utf8);
    return true;
}

} // namespace Talvo
