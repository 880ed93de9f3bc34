// Two screens drawn from the generated data through the real application,
// display and main loop under the offscreen driver: the title screen and a
// level's play field with a chain of stones. Each frame is kept as a PNG in
// the build folder, for a person to look at.
#include "game/res/Res.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "tests/support/ScreenshotFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Talvo;

// The level picture lies at (0, 33), under the top bar's lower lip.
constexpr int kFieldTop = 33;

struct Stone {
    double x, y, angle;
    int    colour;
};

/// A demonstration chain along a curve across the field, as the level's
/// paths will run once they exist.
std::vector<Stone> DemoChain()
{
    std::vector<Stone> stones;
    double x = 60, y = kFieldTop + 140;
    const int pattern[] = {0, 0, 1, 1, 1, 2, 3, 3, 4, 5, 5, 2, 2, 0, 1, 4, 4, 4, 3, 5};
    for (int i = 0; i < 20; ++i) {
        const double t = i * 0.16;
        const double dx = 30 * std::cos(std::sin(t) * 0.9), dy = 30 * std::sin(std::sin(t) * 0.9);
        stones.push_back({x, y, std::atan2(dx, dy), pattern[i]});
        x += dx;
        y += dy;
    }
    return stones;
}

void DrawStone(Graphics* g, Image* image, double x, double y, double angle, int frame)
{
    const int cel = image->GetCelWidth();
    const TRect<int> src(frame * cel, 0, cel, image->mHeight);
    g->DrawImageRotatedF(image, static_cast<float>(x - 16), static_cast<float>(y - 16), angle + 1.57075, 16.0f, 16.0f, &src);
}

void DrawLevel(Graphics* g)
{
    g->DrawImage(IMAGE_LEVEL1, 0, kFieldTop);
    const std::vector<Stone> chain = DemoChain();
    // Shadows first, then the stones, then the pusher behind the last.
    for (const Stone& s : chain)
        g->DrawImage(IMAGE_BALL_BLACK, static_cast<int>(s.x - 16 + 1), static_cast<int>(s.y - 16 + 1));
    for (size_t i = 0; i < chain.size(); ++i) {
        const Stone& s = chain[i];
        Image* image = GetImageById(58 + s.colour);
        DrawStone(g, image, s.x, s.y, s.angle, static_cast<int>(i * 7 % 101));
        g->SetDrawMode(1);
        g->DrawImage(IMAGE_BLIK, static_cast<int>(s.x - 16), static_cast<int>(s.y - 16));
        g->SetDrawMode(0);
    }
    const Stone& first = chain.front();
    const int h = IMAGE_SPYCHACZ->mHeight;
    g->DrawImage(IMAGE_SPYCHACZ_SHADOW, static_cast<int>(first.x - 30 - h / 2 + 8), static_cast<int>(first.y - h / 2 + 8));
    const TRect<int> pusherCel(0, 0, IMAGE_SPYCHACZ->GetCelWidth(), h);
    g->DrawImageRotatedF(IMAGE_SPYCHACZ, static_cast<float>(first.x - 34 - h / 2.0), static_cast<float>(first.y - h / 2.0),
                         first.angle + 1.57075, h / 2.0f, h / 2.0f, &pusherCel);
    const Stone& last = chain.back();
    g->DrawImage(IMAGE_DOOMSKULL_BOTTOM, static_cast<int>(last.x) + 10, static_cast<int>(last.y) - 60);
    g->DrawImage(IMAGE_DOOMSKULL_UP_3, static_cast<int>(last.x) + 10, static_cast<int>(last.y) - 60);
    // The launcher under a focused stone, the aim band between them.
    const int mx = 300, my = 480;
    Image* aim = IMAGE_AIM_GREEN_REC;
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, 160));
    g->DrawImage(aim, TRect<int>(mx + 58 - 12, kFieldTop + 200, 24, my - kFieldTop - 190), TRect<int>(0, 0, aim->mWidth, aim->mHeight));
    g->SetColor(Color(255, 255, 255));
    g->SetColorizeImages(false);
    g->DrawImage(IMAGE_DINO_SHADOW, mx + 15, my + 15);
    g->DrawImage(IMAGE_DINO_MACHINE_MOVE0, mx, my);
    for (int i = 0; i < 1 + (800 - mx - 113) / IMAGE_DINO_ROPE->mWidth; ++i)
        g->DrawImage(IMAGE_DINO_ROPE, mx + 113 + i * IMAGE_DINO_ROPE->mWidth, my + 46);
    for (int i = 1; i < 2 + mx / IMAGE_DINO_ROPE->mWidth; ++i)
        g->DrawImage(IMAGE_DINO_ROPE, mx - i * IMAGE_DINO_ROPE->mWidth, my + 46);
    DrawStone(g, IMAGE_BALL_GREEN, mx + 42.5 + 16, my + 10 + 16, -1.57075, 0);
    g->DrawImage(IMAGE_DINO_HEAD_CLOSE, mx, my);
    g->DrawImage(IMAGE_POWERUP_FRAME, 600, kFieldTop + 300);
    g->DrawImageCel(IMAGE_POWERUP_FIREBALL, 604, kFieldTop + 304, 2);
    g->DrawImage(IMAGE_DIAMOND, 650, kFieldTop + 260);
    g->SetFont(FONT_BONUS_POINTS);
    g->SetColor(Color(241, 184, 120));
    g->DrawString("+150", 520, kFieldTop + 120);
    // The top bar as the play field lays it out.
    g->DrawImage(IMAGE_GUI_INFOBAR_BASE, 0, 0);
    g->DrawImage(IMAGE_GUI_INFOBAR_LEFT, 0, 33);
    g->DrawImage(IMAGE_GUI_INFOBAR_MIDDLE, 24, 33);
    g->DrawImage(IMAGE_GUI_INFOBAR_RIGHT, 755, 33);
    g->DrawImage(IMAGE_GUI_PROGRESS_BAR, 300, 12, TRect<int>(0, 0, IMAGE_GUI_PROGRESS_BAR->mWidth * 2 / 3, IMAGE_GUI_PROGRESS_BAR->mHeight));
    g->SetColor(Color(255, 255, 255));
    const std::string score = "SCORE: ";
    g->DrawString(score, 50, 29);
    g->DrawString("12450", 50 + FONT_BONUS_POINTS->StringWidth(score), 29);
    const std::string caption = "Jungle 1 of 15";
    g->DrawString(caption, 610 - FONT_BONUS_POINTS->StringWidth(caption) / 2, 29);
}

void DrawTitle(Graphics* g)
{
    g->DrawImage(IMAGE_WELCOME, 0, 0);
    g->DrawImage(IMAGE_LOADER_BAR, 200, 540, TRect<int>(0, 0, IMAGE_LOADER_BAR->mWidth * 3 / 5, IMAGE_LOADER_BAR->mHeight));
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color(255, 255, 255));
    const std::string text = "Loading the lands...";
    g->DrawString(text, 400 - FONT_DEFAULT->StringWidth(text) / 2, 530);
    // A framed box with a button, as the dialogs build it: one edge tile
    // across and one down between the corners.
    const int x0 = 540, y0 = 300;
    const int w11 = IMAGE_FRAME_1_1->mWidth, w12 = IMAGE_FRAME_1_2->mWidth, h11 = IMAGE_FRAME_1_1->mHeight;
    const int h21 = IMAGE_FRAME_2_1->mHeight;
    const int innerW = w11 * 2 + w12 - 40, innerH = h11 * 2 + h21 - 40;
    for (int y = 0; y < innerH; y += IMAGE_FRAME_BCG->mHeight)
        for (int x = 0; x < innerW; x += IMAGE_FRAME_BCG->mWidth)
            g->DrawImage(IMAGE_FRAME_BCG, x0 + 20 + x, y0 + 20 + y,
                         TRect<int>(0, 0, std::min(IMAGE_FRAME_BCG->mWidth, innerW - x), std::min(IMAGE_FRAME_BCG->mHeight, innerH - y)));
    g->DrawImage(IMAGE_FRAME_1_1, x0, y0);
    g->DrawImage(IMAGE_FRAME_1_2, x0 + w11, y0);
    g->DrawImage(IMAGE_FRAME_1_3, x0 + w11 + w12, y0);
    g->DrawImage(IMAGE_FRAME_2_1, x0, y0 + h11);
    g->DrawImage(IMAGE_FRAME_2_2, x0 + w11 + w12, y0 + h11);
    g->DrawImage(IMAGE_FRAME_3_1, x0, y0 + h11 + h21);
    g->DrawImage(IMAGE_FRAME_3_2, x0 + w11, y0 + h11 + h21);
    g->DrawImage(IMAGE_FRAME_3_3, x0 + w11 + w12, y0 + h11 + h21);
    g->DrawImage(IMAGE_FRAME_TITLE, x0 + (w11 * 2 + w12) / 2 - IMAGE_FRAME_TITLE->mWidth / 2 + 0, y0 - 30);
    g->SetColor(Color(255, 255, 255));
    g->DrawString("Welcome", x0 + (w11 * 2 + w12) / 2 - FONT_DEFAULT->StringWidth("Welcome") / 2, y0 - 3);
    int bx = x0 + 30;
    const int by = y0 + 100;
    g->DrawImage(IMAGE_FRAME_BUTTON_LEFT, bx, by);
    bx += IMAGE_FRAME_BUTTON_LEFT->mWidth;
    for (int i = 0; i < 7; ++i, bx += IMAGE_FRAME_BUTTON_MIDDLE->mWidth)
        g->DrawImage(IMAGE_FRAME_BUTTON_MIDDLE, bx, by);
    g->DrawImage(IMAGE_FRAME_BUTTON_RIGHT, bx, by);
    g->SetColor(Color(255, 255, 255));
    g->DrawString("Play", (x0 + 30 + bx + IMAGE_FRAME_BUTTON_RIGHT->mWidth) / 2 - FONT_DEFAULT->StringWidth("Play") / 2, by + 25);
}

class DataScreenshotTest : public TalvoTest::ScreenshotFixture {
protected:
    DataScreenshotTest() : ScreenshotFixture(KRAVELLA_DATA_DIR) {}
};

TEST_F(DataScreenshotTest, TitleScreen)
{
    ASSERT_NO_FATAL_FAILURE(Capture({"Init", "TitleScreen"}, DrawTitle));
    Keep(std::string(SCREENSHOT_DIR) + "/title_screen.png");
    EXPECT_TRUE(mBox.mShown.empty());
    EXPECT_GT(ColoursIn(0, 0, 800, 600), 2000u) << "a picture, not a fill";
    // The title text is gold on the sky: bright warm pixels around (400, 150).
    int gold = 0;
    for (int x = 200; x < 600; ++x) {
        const uint32_t c = At(x, 150);
        gold += ((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) > 120 && (c & 0xFF) < 140;
    }
    EXPECT_GT(gold, 20);
}

TEST_F(DataScreenshotTest, LevelBackgroundWithStones)
{
    ASSERT_NO_FATAL_FAILURE(Capture({"Init", "Game", "Level1"}, DrawLevel));
    Keep(std::string(SCREENSHOT_DIR) + "/level_with_stones.png");
    EXPECT_TRUE(mBox.mShown.empty());
    EXPECT_GT(ColoursIn(0, kFieldTop, 800, 530), 3000u);
    // The held green stone on the launcher shows green at its lit side.
    const uint32_t held = At(300 + 42 + 12, 480 + 10 + 12);
    EXPECT_GT((held >> 8) & 0xFF, (held >> 16) & 0xFF);
    EXPECT_GT((held >> 8) & 0xFF, held & 0xFF);
}

} // namespace
