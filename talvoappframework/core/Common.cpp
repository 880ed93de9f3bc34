/*
 * Converts strings between cases, widths and numbers, formats printf-style text and decodes XML
 * entities. The templates hold the parsing and decoding logic once, and the exported narrow and
 * wide functions just pick the character type. Width conversion goes character by character with
 * no encoding, so narrowing loses whatever lies above the low 8 bits. The parsers store 0 before
 * they return false, so the output is set on failure as well.
 */
#include "talvoappframework/core/Common.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <vector>

namespace Talvo {

namespace {

// Shared by the narrow and wide parsers: they differ only in character type.
template <typename Str>
bool ParseInt(const Str& s, int* out)
{
    *out = 0;
    if (s.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '-') {
        negative = true;
        i = 1;
    }
    uint32_t value = 0;  // unsigned: overflow wraps instead of being undefined
    uint32_t base = 10;
    for (; i < s.size(); ++i) {
        const auto c = s[i];
        if (c >= '0' && c <= '9') {
            value = value * base + static_cast<uint32_t>(c - '0');
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            value = value * 16 + static_cast<uint32_t>(c - 'A' + 10);
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            value = value * 16 + static_cast<uint32_t>(c - 'a' + 10);
        } else if ((c == 'x' || c == 'X') && i == 1 && value == 0) {
            // The x must stand at index 1 with the value still 0: "0x1F" becomes 1 * 16 + 15 = 31,
            // while "7x1" is rejected.
            base = 16;
        } else {
            *out = 0;
            return false;
        }
    }
    // Negating as unsigned lets "-2147483648" through: 0x80000000 negated is itself, the bit
    // pattern of the smallest int.
    if (negative)
        value = 0u - value;
    *out = static_cast<int>(value);
    return true;
}

template <typename Str>
bool ParseDouble(const Str& s, double* out)
{
    *out = 0;
    if (s.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '-') {
        negative = true;
        i = 1;
    }
    double value = 0;
    for (; i < s.size(); ++i) {
        const auto c = s[i];
        if (c == '.')
            break;
        // Only digits may come before the point, so a leading plus, a blank or an exponent as in
        // "1e5" makes the parse fail.
        if (c < '0' || c > '9') {
            *out = 0;
            return false;
        }
        value = value * 10 + (c - '0');
    }
    if (i < s.size()) {
        // f is the weight of the next digit: "-12.25" gives 12, then adds 2 * 0.1 and 5 * 0.01,
        // and the sign is applied to the finished sum.
        double f = 0.1;
        for (++i; i < s.size(); ++i) {
            const auto c = s[i];
            if (c < '0' || c > '9') {
                *out = 0;
                return false;
            }
            value += (c - '0') * f;
            f /= 10;
        }
    }
    *out = negative ? -value : value;
    return true;
}

// Works in a single pass and does not scan decoded characters again, so "&amp;lt;" comes out as
// "&lt;".
template <typename Str>
Str DecodeEntities(const Str& s)
{
    using Char = typename Str::value_type;
    static const struct {
        const char* name;
        char character;
    } kEntities[] = {
        {"lt", '<'}, {"amp", '&'}, {"gt", '>'}, {"quot", '"'},
        {"apos", '\''}, {"nbsp", ' '}, {"cr", '\n'},
    };
    Str result;
    result.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const Char c = s[i];
        if (c != '&') {
            result.push_back(c);
            ++i;
            continue;
        }
        const size_t semicolon = s.find(Char(';'), i + 1);
        if (semicolon == Str::npos) {
            result.push_back(c);
            ++i;
            continue;
        }
        // The name is everything up to the next semicolon, and an unknown one is dropped along
        // with it: "a&foo;b" becomes "a&b".
        const Str name = s.substr(i + 1, semicolon - i - 1);
        Char decoded = '&';
        for (const auto& entity : kEntities) {
            if (name == Str(entity.name, entity.name + std::char_traits<char>::length(entity.name))) {
                decoded = static_cast<Char>(entity.character);
                break;
            }
        }
        result.push_back(decoded);
        i = semicolon + 1;
    }
    return result;
}

} // namespace

std::string StringToUpper(const std::string& s)
{
    std::string result(s);
    // The unsigned char cast matters where char is signed: bytes above 127 would be negative
    // there, which toupper does not accept.
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string StringToLower(const std::string& s)
{
    std::string result(s);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::wstring StringToUpperWide(const std::wstring& s)
{
    std::wstring result(s);
    for (wchar_t& c : result)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return result;
}

TalvoString StringToTalvoString(const std::string& s)
{
    return s;
}

std::string TalvoStringToString(const TalvoString& s)
{
    return s;
}

std::string WStringToString(const std::wstring& s)
{
    std::string result(s.size(), '\0');
    for (size_t i = 0; i < s.size(); ++i)
        result[i] = static_cast<char>(static_cast<uint32_t>(s[i]) & 0xFF);
    return result;
}

TalvoString WStringToTalvoString(const std::wstring& s)
{
    return WStringToString(s);
}

std::string toNarrowString(const wchar_t* s, int count)
{
    // The buffer keeps a terminating 0, so longer texts are cut at 1023.
    constexpr int kMaxChars = 1023;
    char buffer[kMaxChars + 1] = {};
    if (s == nullptr || count <= 0)
        return std::string();
    if (count > kMaxChars)
        count = kMaxChars;
    for (int i = 0; i < count; ++i)
        buffer[i] = static_cast<char>(static_cast<uint32_t>(s[i]) & 0xFF);
    return std::string(buffer);
}

std::wstring toWideString(const char* s, int count)
{
    if (s == nullptr || count <= 0)
        return std::wstring();
    // The extra zero element ends the text when s has no 0 within count characters.
    std::vector<wchar_t> buffer(static_cast<size_t>(count) + 1, 0);
    // Sign extension turns the byte 0xE9 into -23; toNarrowString keeps the low 8 bits and so gets
    // 0xE9 back.
    for (int i = 0; i < count; ++i)
        buffer[i] = static_cast<wchar_t>(static_cast<signed char>(s[i]));
    return std::wstring(buffer.data());
}

bool StringToInt(std::string s, int* out)
{
    return ParseInt(s, out);
}

bool StringToIntWide(std::wstring s, int* out)
{
    return ParseInt(s, out);
}

bool StringToDouble(std::string s, double* out)
{
    return ParseDouble(s, out);
}

bool StringToDoubleWide(std::wstring s, double* out)
{
    return ParseDouble(s, out);
}

std::string vformat(const char* format, va_list args)
{
    constexpr int kStackLimit = 160;
    constexpr int kLastGrowth = 999999;

    // A va_list may be walked only once: each attempt formats a fresh copy.
    char stackBuffer[kStackLimit + 1];
    va_list attempt;
    va_copy(attempt, args);
    int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, attempt);
    va_end(attempt);
    if (needed < 0)
        return std::string();
    // vsnprintf returns the full length without the terminating 0, so a result below the limit
    // means the stack buffer holds the complete text.
    if (needed < kStackLimit)
        return std::string(stackBuffer, static_cast<size_t>(needed));

    // Sizes run 320, 640 and so on: a text of 500 characters is too long for 320 and fits at 640.
    // Doubling ends at 1,310,720, the first size above kLastGrowth.
    int size = kStackLimit;
    std::vector<char> heapBuffer;
    do {
        size *= 2;
        heapBuffer.assign(static_cast<size_t>(size) + 1, '\0');
        va_copy(attempt, args);
        needed = std::vsnprintf(heapBuffer.data(), heapBuffer.size(), format, attempt);
        va_end(attempt);
        if (needed < 0)
            return std::string();
    } while (needed > size && size <= kLastGrowth);

    // needed still exceeds size only when doubling has ended; then the size characters actually
    // written are taken.
    return std::string(heapBuffer.data(), static_cast<size_t>(needed <= size ? needed : size));
}

std::string StrFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // vformat walks copies of args, so the list stays valid until the va_end that pairs with the
    // va_start here.
    std::string result = vformat(format, args);
    va_end(args);
    return result;
}

std::string XMLDecodeString(const std::string& s)
{
    return DecodeEntities(s);
}

std::wstring XMLDecodeString(const std::wstring& s)
{
    return DecodeEntities(s);
}

} // namespace Talvo
