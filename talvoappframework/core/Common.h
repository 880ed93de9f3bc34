#pragma once

#include <cstdarg>
#include <string>

namespace Talvo {

/// The framework's string type: narrow bytes, no encoding conversion.
using TalvoString = std::string;

std::string StringToUpper(const std::string& s);
std::string StringToLower(const std::string& s);
std::wstring StringToUpperWide(const std::wstring& s);

TalvoString StringToTalvoString(const std::string& s);
std::string TalvoStringToString(const TalvoString& s);
/// Each character cut to its low 8 bits; the length is kept, so a character
/// whose low byte is 0 becomes a 0 byte inside the string.
std::string WStringToString(const std::wstring& s);
TalvoString WStringToTalvoString(const std::wstring& s);
/// At most 1023 characters, each cut to 8 bits; ends at the first 0 byte.
std::string toNarrowString(const wchar_t* s, int count);
/// Bytes widened as signed 8-bit values; ends at the first 0.
std::wstring toWideString(const char* s, int count);

/// Strict: optional "-", then decimal digits or "0x"/"0X" and hex digits.
/// Anything else gives false and 0. Overflow wraps around.
bool StringToInt(std::string s, int* out);
bool StringToIntWide(std::wstring s, int* out);
/// Strict: optional "-", decimal digits, optionally "." and more digits.
bool StringToDouble(std::string s, double* out);
bool StringToDoubleWide(std::wstring s, double* out);

/// vsnprintf into a string of any length up to 1,310,720 characters (longer
/// texts are cut there); a formatting error gives the empty string.
std::string vformat(const char* format, va_list args);
std::string StrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Replaces "&name;" by its character (lt amp gt quot apos, nbsp as a space,
/// cr as a line feed); an unknown name gives a lone "&". An "&" with no later
/// ";" is kept. Numeric references are not decoded.
std::string XMLDecodeString(const std::string& s);
std::wstring XMLDecodeString(const std::wstring& s);

} // namespace Talvo
