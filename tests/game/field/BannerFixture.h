#pragma once
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TestFont.h"

#include <string>
#include <vector>

namespace TalvoTest {

/// One text the recording font was asked to draw.
struct DrawnText {
    std::string mText;
    int         mX;
    int         mY;
    int         mAlpha;
    int         mDrawMode;
};

/// A fixed-width font that records what is drawn with it.
class RecordingFont : public TestFont {
public:
    explicit RecordingFont(int charWidth = 20, int ascent = 30) : TestFont(charWidth, ascent, ascent + 10) {}

    void DrawString(Talvo::Graphics* g, int x, int y, const std::string& text, const Talvo::Color& color,
                    const Talvo::TRect<int>& /*clip*/) override
    {
        mDrawn.push_back({text, x, y, color.mAlpha, g->GetDrawMode()});
    }

    /// The texts drawn in normal mode, in order.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const DrawnText& drawn : mDrawn)
            if (drawn.mDrawMode == 0)
                texts.push_back(drawn.mText);
        return texts;
    }

    std::vector<DrawnText> mDrawn;
};

/// The game's world with recording fonts for the banners and the bar, and
/// the banner sounds bound to their own resource numbers.
class BannerFixture : public GameFixture {
protected:
    BannerFixture()
    {
        Talvo::FONT_START_LEVEL = &mLetterFont;
        Talvo::FONT_DEFAULT = &mSmallFont;
        Talvo::FONT_BONUS_POINTS = &mBarFont;
        for (int id : {325, 326, 327, 328, 329, 330, 331, 332, 336, 353, 359, 368})
            *static_cast<int*>(Talvo::gResources[id]) = static_cast<int>(SoundOf(id));
    }

    /// The loaded sound number the fixture binds to a sound resource (the
    /// sound manager takes numbers below 256).
    static unsigned SoundOf(int resourceId) { return static_cast<unsigned>(resourceId - 200); }

    RecordingFont mLetterFont{20, 30};
    RecordingFont mSmallFont{10, 12};
    RecordingFont mBarFont{10, 20};
};

} // namespace TalvoTest
