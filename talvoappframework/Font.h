#pragma once
#include "talvoappframework/TRect.h"  // DrawString takes a clip rectangle

#include <string>

namespace Talvo {

class Color;
class Graphics;

/// The font behind every text operation: four metrics and measuring and
/// drawing with defaults. Drawing takes the baseline: y is the baseline,
/// x the left end of the text.
class Font {
public:
    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font() = default;

    virtual int GetAscent() { return mAscent; }
    virtual int GetAscentPadding() { return mAscentPadding; }
    virtual int GetDescent() { return mHeight - mAscent; }
    virtual int GetHeight() { return mHeight; }
    virtual int GetLineSpacingOffset() { return mLineSpacingOffset; }
    virtual int GetLineSpacing() { return mHeight + mLineSpacingOffset; }
    virtual int StringWidth(const std::string&) { return 0; }
    virtual int StringWidth(const std::wstring&) { return 0; }
    virtual int CharWidth(wchar_t) { return 0; }
    virtual void DrawStringWide(Graphics*, int, int, const std::wstring&, const Color&, const TRect<int>&) {}
    /// previous is not used; a byte above 0x7F becomes a negative code.
    virtual int CharWidthKern(char ch, char /*previous*/) { return CharWidth(static_cast<wchar_t>(ch)); }
    virtual void DrawString(Graphics*, int, int, const std::string&, const Color&, const TRect<int>&) {}
    /// A new font equal to this one; the caller owns it.
    virtual Font* Duplicate() = 0;

    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
};

} // namespace Talvo
