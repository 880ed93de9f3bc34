#pragma once
#include <string>

namespace Talvo {

// The host clipboard's plain text. The host speaks UTF-8; the framework's
// text is 8-bit, one byte per character (Latin-1), so both directions convert.

/// Each byte becomes the character of that code (0x80..0xFF take two bytes).
std::string Latin1ToUtf8(const std::string& text);
/// Characters above 0xFF and malformed sequences become '?', one per
/// character or per bad byte, so nothing is silently dropped.
std::string Utf8ToLatin1(const std::string& text);

/// Replaces the clipboard's text with `text` up to its first zero byte;
/// false when the host video system is not running or refuses. Main thread.
bool SetHostClipboardText(const std::string& text);
/// The clipboard's text converted to 8-bit, or false (text left empty)
/// when there is none or it cannot be read. Main thread.
bool GetHostClipboardText(std::string* text);

} // namespace Talvo
