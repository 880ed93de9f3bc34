#pragma once
#include <string>

namespace Talvo {

/// The font interface that widgets measure and draw text with. This body
/// carries only the metrics; image and system fonts derive from it.
class Font {
public:
    Font() = default;
    virtual ~Font() = default;

    virtual int GetAscent() { return mAscent; }
    virtual int GetAscentPadding() { return mAscentPadding; }
    virtual int GetDescent() { return mHeight - mAscent; }
    virtual int GetHeight() { return mHeight; }
    virtual int GetLineSpacingOffset() { return mLineSpacingOffset; }
    virtual int GetLineSpacing() { return mHeight + mLineSpacingOffset; }
    /// Width in pixels; 0 for an empty text.
    virtual int StringWidth(const std::string& text) = 0;
    /// Advance of one character; 0 means the font cannot show it.
    virtual int CharWidth(wchar_t ch) = 0;
    /// A new font of the same kind and settings, owned by the caller.
    virtual Font* Duplicate() = 0;

    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
};

} // namespace Talvo
