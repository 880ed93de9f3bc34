#pragma once
#include "talvoappframework/fonts/Font.h"  // base class

namespace TalvoTest {

/// A font whose every character is mCharWidth pixels wide, so widget text
/// layouts can be checked by arithmetic. It draws nothing.
class TestFont : public Talvo::Font {
public:
    explicit TestFont(int charWidth = 8, int ascent = 10, int height = 14);

    int          StringWidth(const std::string& text) override;
    int          CharWidth(wchar_t ch) override;
    Talvo::Font* Duplicate() override;

    int mCharWidth;
};

} // namespace TalvoTest
