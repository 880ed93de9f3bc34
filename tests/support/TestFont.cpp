/*
 * Measures text by multiplication alone: at the default width of 8, a string of five bytes is 40
 * pixels wide.
 */
#include "tests/support/TestFont.h"

namespace TalvoTest {

TestFont::TestFont(int charWidth, int ascent, int height) : mCharWidth(charWidth)
{
    mAscent = ascent;
    mHeight = height;
}

int TestFont::StringWidth(const std::string& text)
{
    return static_cast<int>(text.size()) * mCharWidth;
}

int TestFont::CharWidth(wchar_t /*ch*/)
{
    return mCharWidth;
}

Talvo::Font* TestFont::Duplicate()
{
    auto* copy = new TestFont(mCharWidth, mAscent, mHeight);
    // The constructor does not take these two values, so the copy would lose them without this.
    copy->mAscentPadding = mAscentPadding;
    copy->mLineSpacingOffset = mLineSpacingOffset;
    return copy;
}

} // namespace TalvoTest
