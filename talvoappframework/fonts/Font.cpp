#include "talvoappframework/fonts/Font.h"

namespace Talvo {

Font::~Font() = default;

int Font::StringWidth(const std::string&)
{
    return 0;
}

int Font::StringWidth(const std::wstring&)
{
    return 0;
}

int Font::CharWidth(wchar_t)
{
    return 0;
}

void Font::DrawStringWide(Graphics*, int, int, const std::wstring&, const Color&, const TRect<int>&) {}

int Font::CharWidthKern(char ch, char)
{
    return CharWidth(static_cast<wchar_t>(static_cast<signed char>(ch)));
}

void Font::DrawString(Graphics*, int, int, const std::string&, const Color&, const TRect<int>&) {}

} // namespace Talvo
