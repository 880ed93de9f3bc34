// The bonus round's drawing: play, the start sequence, and the field
// behind the level-complete screen.
#include "game/field/BonusBoard.h"

#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CManager.h"
#include "game/engine/SCurve.h"
#include "game/field/CMonolit.h"
#include "game/field/CUpperGuiBar.h"
#include "game/field/Particle.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace Talvo {

namespace {

constexpr int kMonolithLayer = 10;
// Drawn apart from layers 0 to 13, after the stones and without the shake offset.
constexpr int kForeground = 14;

void DrawFirstForeground(Graphics* g, CLevel* level)
{
    // Draws just the layer's front object, whereas DrawEnd draws the whole layer.
    if (level != nullptr && !level->mLayers[kForeground].empty())
        level->mLayers[kForeground].front()->Draw(g);
}

void DrawLauncher(Graphics* g, CMachine* launcher)
{
    if (launcher == nullptr)
        return;
    launcher->DrawMachine(g);
    launcher->DrawHead(g);
}

void DrawTopParticles(Graphics* g, const std::vector<Particle*>& particles)
{
    for (Particle* p : particles) {
        g->SetDrawMode(p->mAdditive ? 1 : 0);
        p->DrawParticle(g);
    }
    // Back to mode 0, or whatever is drawn next would inherit the last particle's mode.
    g->SetDrawMode(0);
}

} // namespace

// Paints back to front, so the order of calls decides what covers what. The shake offset is on for
// the level, stones and arrow, and off for the foreground, the launcher and the effects and bar
// passes at the end.
void BonusBoard::DrawGame(Graphics* g)
{
    CManager* manager = mLevelManager;
    if (manager == nullptr || manager->mLevel == nullptr)
        return;
    CLevel* level = manager->mLevel;
    g->mImageOffsetX = static_cast<int>(mShakeOffsetX);
    g->mImageOffsetY = static_cast<int>(mShakeOffsetY);
    manager->DrawLevel(g);
    // When this is true a second pass of stones is drawn right after layer 3, above the scenery
    // that covers the first pass.
    const bool upper = SetBallsInUpperLayer();
    // The chains roll into the skull at the end of the path as in a level:
    // its jaw under the stones, its head over them.
    DrawSkullOfDoomBootm(g);
    for (int layer = 0; layer <= 13; ++layer) {
        // The bar's first pass goes under the obelisk layer, so a rising obelisk covers it; the
        // second pass comes near the end, over the particles.
        if (layer == 10 && mUpperGuiBar != nullptr)
            mUpperGuiBar->Draw(g, false);
        level->DrawLayer(g, layer);
        if (layer == 2) {
            const bool colorize = g->GetColorizeImages();
            g->SetColorizeImages(true);
            // Dims the chains while a stone is on the launcher, as mChainDim climbs in UpdateF.
            // Where the curve gives 0 the alpha is 255, and where it gives 1 it is 127.
            g->SetColor(Color(255, 255, 255, static_cast<int>(255 - 128 * Smooth::SCurve(mChainDim))));
            manager->DrawBalls(g);
            // Full white and the saved colorize flag are put back before the next layer, which
            // would otherwise be dimmed as well.
            g->SetColor(Color(255, 255, 255, 255));
            g->SetColorizeImages(colorize);
        } else if (layer == 3 && upper) {
            DrawBallsInLayerUpper(g);
        }
    }
    DrawSkullOfDoom(g, 0);

    // The offset is set aside so that the foreground and launcher hold still during an earthquake,
    // then restored for the arrow.
    const int offsetX = g->mImageOffsetX;
    const int offsetY = g->mImageOffsetY;
    g->mImageOffsetX = 0;
    g->mImageOffsetY = 0;
    DrawFirstForeground(g, level);
    const bool aim = manager->mMagnet != nullptr && manager->mMagnet->GetStatus();
    CBall* held = manager->mBallOnMachine;
    // Order matters here: the magnet goes under the launcher, and the held stone over it.
    if (aim)
        manager->DrawMagnet(g, held != nullptr);
    DrawLauncher(g, manager->mMachine);
    if (aim && held != nullptr)
        held->DrawOnMachine(g, held->GetPosX(), held->GetPosY());
    g->mImageOffsetX = offsetX;
    g->mImageOffsetY = offsetY;

    Image* arrow = IMAGE_BONUS_ARROW;
    const std::vector<CMonolit*> monoliths = Monoliths(kMonolithLayer);
    // The arrow follows the first obelisk until the waves begin. After that mArrowPos keeps its
    // last value, so the arrow fades out in place. An obelisk at (300, 400) with an arrow 60 high
    // gives (295, 240).
    if (!mMonolithPhase && !monoliths.empty()) {
        const double arrowHeight = arrow != nullptr ? arrow->mHeight : 0;
        mArrowPos = TPoint<double>(static_cast<int>(monoliths.front()->GetPosX()) - 5,
                                   monoliths.front()->GetPosY() - 100 - arrowHeight);
    }
    if (arrow != nullptr) {
        const bool colorize = g->GetColorizeImages();
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, static_cast<int>(255 * mArrowAlpha)));
        // Turns the sine into 0..1 and lifts the arrow by up to a third of its height: 60 pixels
        // high, it moves between 0 and 20 pixels up.
        const double bob = (std::sin(mArrowPhase) + 1) * 0.5 * arrow->mHeight / 3;
        g->DrawImage(arrow, static_cast<int>(mArrowPos.mX), static_cast<int>(mArrowPos.mY - bob));
        g->SetColor(Color(255, 255, 255, 255));
        g->SetColorizeImages(colorize);
    }

    g->mImageOffsetX = 0;
    g->mImageOffsetY = 0;
    DrawPterRound(g);
    DrawParticles(g);
    DrawPowerUps(g);
    DrawScoreCaption(g);
    DrawWeather(g);
    if (mUpperGuiBar != nullptr)
        mUpperGuiBar->Draw(g, true);
    // Flying icons come after the bar's second pass so that they stay visible over it, and the top
    // particles cover both.
    for (FlyBonus& icon : mFlyBonuses)
        icon.Draw(g);
    DrawTopParticles(g, mTopParticles);
}

// The entry has two stages, told apart by counters that AddedToManager arms: first the fade from
// black, then the launcher's glide while mIntroCountdown runs. Once both are used up nothing is
// drawn here.
void BonusBoard::DrawEnteringMachine(Graphics* g)
{
    CManager* manager = mLevelManager;
    if (manager == nullptr)
        return;
    if (manager->mIntroFade >= 1) {
        DrawInit(g);
        DrawSkullOfDoom(g, 0);
        DrawPterRound(g);
        // With no layers drawn between them, both bar passes follow one another.
        if (mUpperGuiBar != nullptr) {
            mUpperGuiBar->Draw(g, false);
            mUpperGuiBar->Draw(g, true);
        }
        // mIntroFade falls from 255, so f falls from 1 to 0 and the black cover thins out. The
        // clamp keeps f within the range the curve is given, even if the counter starts higher.
        const float f = std::clamp(static_cast<float>(manager->mIntroFade) / 255.0f, 0.0f, 1.0f);
        g->SetColor(Color(0, 0, 0, static_cast<int>(255 * Smooth::SCurve(f))));
        g->FillRect(0, 0, 800, 600);
        // Resets the colour, which is still black with partial alpha after the cover.
        g->SetColor(Color(255, 255, 255, 255));
    } else if (manager->mIntroCountdown >= 1) {
        DrawInit(g);
        DrawSkullOfDoom(g, 0);
        DrawFirstForeground(g, manager->mLevel);
        DrawLauncher(g, manager->mMachine);
        if (mUpperGuiBar != nullptr) {
            mUpperGuiBar->Draw(g, false);
            mUpperGuiBar->Draw(g, true);
        }
        DrawPterRound(g);
        DrawWeather(g);
    }
}

// Repeats the field's layers without stones, launcher, arrow or flying icons, since the round is
// over when this is shown behind the result.
void BonusBoard::DrawEnd(Graphics* g)
{
    CManager* manager = mLevelManager;
    if (manager == nullptr || manager->mLevel == nullptr)
        return;
    CLevel* level = manager->mLevel;
    g->PushState();
    g->mImageOffsetX = static_cast<int>(mShakeOffsetX);
    g->mImageOffsetY = static_cast<int>(mShakeOffsetY);
    manager->DrawLevel(g);
    DrawSkullOfDoomBootm(g);
    for (int layer = 0; layer <= 13; ++layer)
        level->DrawLayer(g, layer);
    DrawSkullOfDoom(g, 0);
    // As in play, the foreground layer and all that follows ignore the shake.
    g->mImageOffsetX = 0;
    g->mImageOffsetY = 0;
    level->DrawLayer(g, kForeground);
    DrawWeather(g);
    g->SetColor(Color(255, 255, 255, 255));
    g->PopState();
    if (mUpperGuiBar != nullptr)
        mUpperGuiBar->Draw(g, false);
    // Particles sit between the two bar passes, and the top particles stay above both, the same
    // order as in DrawGame.
    DrawParticles(g);
    if (mUpperGuiBar != nullptr)
        mUpperGuiBar->Draw(g, true);
    DrawTopParticles(g, mTopParticles);
}

} // namespace Talvo
