#pragma once
#include "talvoappframework/core/TRect.h"  // clip rectangles are passed by reference to value

#include <string>

namespace Talvo {

class Color;
class Graphics;

/// The abstract font behind every text operation: four metrics and virtual
/// operations that measure 0 and draw nothing unless a kind overrides them.
/// Drawing positions are baselines: y is the baseline, x the left end.
class Font {
public:
    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font();

    virtual int GetAscent() { return mAscent; }
    virtual int GetAscentPadding() { return mAscentPadding; }
    virtual int GetDescent() { return mHeight - mAscent; }
    virtual int GetHeight() { return mHeight; }
    virtual int GetLineSpacingOffset() { return mLineSpacingOffset; }
    /// mHeight + mLineSpacingOffset, held to the int range: both may come
    /// from a descriptor.
    virtual int GetLineSpacing();
    virtual int StringWidth(const std::string& text);
    virtual int StringWidth(const std::wstring& text);
    virtual int CharWidth(wchar_t ch);
    virtual void DrawStringWide(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                                const TRect<int>& clipRect);
    /// CharWidth of ch sign-extended, so bytes above 0x7F are negative codes;
    /// previous is not used.
    virtual int CharWidthKern(char ch, char previous);
    virtual void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                            const TRect<int>& clipRect);
    /// A new font equal to this one, owned by the caller.
    virtual Font* Duplicate() = 0;

    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
};

} // namespace Talvo
