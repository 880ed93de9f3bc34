// The play field's floating captions drawn with the game's own font from the
// generated data under the offscreen driver, kept as a PNG in the build
// folder for a person to look at.
#include "game/field/Board.h"
#include "talvoappframework/graphics/Graphics.h"
#include "tests/support/ScreenshotFixture.h"

#include <algorithm>
#include <memory>

namespace {

using namespace Talvo;

class CaptionScreenshotTest : public TalvoTest::ScreenshotFixture {
protected:
    CaptionScreenshotTest() : ScreenshotFixture(KRAVELLA_DATA_DIR) {}

    /// The brightest channel sum and the leftmost lit column in a rectangle.
    struct Ink { int brightest = 0; int left = -1; };
    Ink InkIn(int x0, int y0, int width, int height) const
    {
        Ink ink;
        for (int x = x0; x < x0 + width; ++x)
            for (int y = y0; y < y0 + height; ++y) {
                const uint32_t p = At(x, y);
                const int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
                ink.brightest = std::max(ink.brightest, sum);
                if (sum > 60 && ink.left < 0)
                    ink.left = x;
            }
        return ink;
    }
};

TEST_F(CaptionScreenshotTest, CaptionsAreWrittenLeftAlignedAndFadeOverTheirLastFrames)
{
    ASSERT_NO_FATAL_FAILURE(Load({"Init", "Game"}));
    ASSERT_NE(GetFontById(25), nullptr) << "the captions' font";
    Board board;
    // Full, half faded (life 15: alpha 120) and spent (life 0: alpha 0).
    const int lives[] = {100, 15, 0};
    for (int i = 0; i < 3; ++i) {
        board.mCaptions.emplace_back(1, 200.0f, 150.0f + 100.0f * static_cast<float>(i), "+1250", lives[i]);
        board.mCaptions.back().SetColor(59);
    }
    // The field's own caption pass over a black screen.
    ASSERT_NO_FATAL_FAILURE(Show(std::make_unique<TalvoTest::PictureWidget>([&board](Graphics* g) {
        g->SetColor(Color(0, 0, 0));
        g->FillRect(TRect<int>(0, 0, 800, 600));
        board.DrawScoreCaption(g);
    })));
    Keep(std::string(SCREENSHOT_DIR) + "/captions.png");
    EXPECT_TRUE(mBox.mShown.empty());

    const Ink full = InkIn(180, 140, 200, 40);
    const Ink faded = InkIn(180, 240, 200, 40);
    const Ink spent = InkIn(180, 340, 200, 40);
    ASSERT_GE(full.left, 0) << "the full caption is written";
    EXPECT_GE(full.left, 200) << "nothing left of its place";
    EXPECT_LE(full.left, 204) << "left-aligned at its place";
    EXPECT_GT(faded.brightest, 0);
    EXPECT_LT(faded.brightest, full.brightest * 3 / 4) << "fading";
    EXPECT_EQ(spent.brightest, 0) << "a spent caption is invisible";
}

} // namespace
