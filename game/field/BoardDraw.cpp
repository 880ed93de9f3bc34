/*
 * Paints the board back to front, with Draw choosing one painter from the state of the level. The
 * painters share the image offset held in Graphics: the shake is written there before the scenery
 * is drawn and set to zero for whatever must stay still. During play, SetBallsInUpperLayer first
 * marks the stones that lie on bridge stretches, and DrawBallsInLayerUpper later reads those marks
 * to paint them above layer 3.
 */
#include "game/field/Board.h"

#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CManager.h"
#include "game/field/CUpperGuiBar.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Talvo {

namespace {

constexpr int kForeground = 14;

/// The path index of a stone, kept inside its chain's arrays.
int PathIndex(const CBall& stone, const CWave& wave)
{
    // An empty path gives the range 0..0, because std::clamp needs its low bound not above the
    // high one. With a length of 500, position 612.7 becomes 499 and -3 becomes 0.
    const int last = std::max(0, wave.mPathLength - 1);
    return std::clamp(static_cast<int>(stone.GetPosInCurve()), 0, last);
}

/// Whether the focused stone at `it` has its follower drawn first (and the
/// upper pass then skips that follower).
bool FollowerFirst(std::list<CBall>::iterator it, std::list<CBall>::iterator end)
{
    // The iterator must point at a stone, not at the end. Entering followers are refused because
    // the upper pass collects them to be drawn last.
    const auto next = std::next(it);
    return it->GetBallColor() != -1 && next != end && next->GetPosInCurve() > 0 && !next->mEntering &&
           !next->mPowerUp;
}

} // namespace

// The order of the tests matters: the intro hides a pause, and so does a finished level. The bonus
// run needs both the mission status and mLevelWon; otherwise a finished level gets DrawEnd.
void Board::Draw(Graphics* g)
{
    g->SetLinearBlend(true);
    CManager* m = mLevelManager;
    if (m == nullptr)
        return;
    if (m->mIntroRunning)
        DrawEnteringMachine(g);
    else if (!mLevelEnd && (mPaused || mFocusLost))
        DrawPause(g);
    else if (mLevelEnd && m->GetMissionStatus() && mLevelWon) {
        DrawBonusPath1(g);
        DrawBonusPath2(g);
    } else if (mLevelEnd)
        DrawEnd(g);
    else
        DrawGame(g);
}

void Board::DrawGame(Graphics* g)
{
    CManager* m = mLevelManager;
    if (m == nullptr)
        return;
    CLevel* level = m->mLevel;
    // The cast drops the fraction towards zero, so a shake of 2.9 moves the picture by 2 pixels
    // and one of -0.9 not at all.
    g->mImageOffsetX = static_cast<int>(mShakeOffsetX);
    g->mImageOffsetY = static_cast<int>(mShakeOffsetY);
    m->DrawLevel(g);
    // Must come before the layer loop, as the pass after layer 3 relies on fresh marks.
    const bool upper = SetBallsInUpperLayer();
    DrawSkullOfDoomBootm(g);
    for (int layer = 0; layer <= 13; ++layer) {
        level->DrawLayer(g, layer);
        if (layer == 2) {
            m->DrawBalls(g);
            DrawPathParticles(g, false);
        } else if (layer == 3) {
            if (upper)
                DrawBallsInLayerUpper(g);
            DrawPathParticles(g, true);
        }
    }
    m->DrawPteranodon(g);
    DrawSkullOfDoom(g, 0);

    // The shake is put aside so that the first foreground object and the launcher stand still,
    // then restored for the other foreground objects, which cover the launcher.
    const int offsetX = g->mImageOffsetX;
    const int offsetY = g->mImageOffsetY;
    g->mImageOffsetX = 0;
    g->mImageOffsetY = 0;
    std::list<TObject*>& foreground = level->mLayers[kForeground];
    if (!foreground.empty())
        foreground.front()->Draw(g);

    CMachine* launcher = m->mMachine;
    CBall* held = m->mBallOnMachine;
    const bool aimOn = m->mMagnet != nullptr && m->mMagnet->GetStatus();
    auto drawLauncher = [&] {
        if (launcher != nullptr) {
            launcher->DrawMachine(g);
            launcher->DrawHead(g);
        }
    };
    if (!aimOn) {
        drawLauncher();
    } else if (held != nullptr) {
        m->DrawMagnet(g, true);
        drawLauncher();
        // A held power-up is left out here and drawn after the foreground instead, so nothing of
        // layer 14 covers it.
        if (!held->mPowerUp)
            held->DrawOnMachine(g, held->GetPosX(), held->GetPosY());
    } else {
        m->DrawMagnet(g, false);
        drawLauncher();
    }

    g->mImageOffsetX = offsetX;
    g->mImageOffsetY = offsetY;
    // Starts at the second object, the first being drawn already. An empty list advances by 0,
    // since stepping past its end would be undefined.
    for (auto it = std::next(foreground.begin(), foreground.empty() ? 0 : 1); it != foreground.end(); ++it)
        (*it)->Draw(g);

    g->mImageOffsetX = 0;
    g->mImageOffsetY = 0;
    if (aimOn && held != nullptr && held->mPowerUp) {
        if (launcher != nullptr)
            launcher->DrawHeadSun(g, m->mMagnet->mPowerMode == CMagnet::kLightning);
        held->DrawOnMachine(g, held->GetPosX(), held->GetPosY());
    }

    DrawPowerUps(g);
    DrawScoreCaption(g);
    DrawMeteors(g);
    DrawWeather(g);
    if (mUpperGuiBar != nullptr)
        mUpperGuiBar->Draw(g, true);
    DrawParticles(g);
    // Again, above the particles.
    DrawPowerUps(g);
    DrawFlingAddBonuses(g);
    DrawPterRound(g);
}

void Board::DrawPause(Graphics* g)
{
    DrawGame(g);
    // Comes before the early return, so the draw mode is reset whether or not the text is shown.
    g->SetDrawMode(0);
    if (!mShowPauseText)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color(10, 10, 10, 120));
    g->FillRect(0, 0, 800, 600);
    g->SetColor(Color(255, 255, 0));
    // Both text boxes are centred on x = 400, the middle of the 800 pixel field: 250 + 300 / 2 and
    // 200 + 400 / 2.
    WriteWordWrapped(g, TRect<int>(250, 150, 300, 50), "Pause", -1, 0);
    WriteWordWrapped(g, TRect<int>(200, 190, 400, 50), "Click to continue", -1, 0);
    g->SetColor(Color(255, 255, 255));
}

// Unlike DrawGame, this leaves out the stones, the launcher, the falling objects and the captions,
// and draws layer 14 in one go without the shake.
void Board::DrawEnd(Graphics* g)
{
    CManager* m = mLevelManager;
    if (m == nullptr)
        return;
    CLevel* level = m->mLevel;
    g->mImageOffsetX = static_cast<int>(mShakeOffsetX);
    g->mImageOffsetY = static_cast<int>(mShakeOffsetY);
    m->DrawLevel(g);
    DrawSkullOfDoomBootm(g);
    for (int layer = 0; layer <= 13; ++layer) {
        level->DrawLayer(g, layer);
        if (layer == 2)
            DrawPathParticles(g, false);
        else if (layer == 3)
            DrawPathParticles(g, true);
    }
    DrawSkullOfDoom(g, 0);
    g->mImageOffsetX = 0;
    g->mImageOffsetY = 0;
    level->DrawLayer(g, kForeground);
    DrawParticles(g);
    DrawWeather(g);
    // Starting from the current colour changes only red, green and blue and keeps its alpha.
    Color colour = g->GetColor();
    colour.mRed = 255;
    colour.mGreen = 255;
    colour.mBlue = 255;
    g->SetColor(colour);
    if (mUpperGuiBar != nullptr)
        mUpperGuiBar->Draw(g, true);
    DrawPterRound(g);
}

bool Board::SetBallsInUpperLayer()
{
    if (mLevelManager == nullptr)
        return false;
    const std::list<LayerPoint>& stretches = mLevelManager->mLevel->mLayerPoints;
    // Old marks are not cleared on this return; DrawGame skips the upper pass because of the false
    // result.
    if (stretches.empty())
        return false;
    bool found = false;
    for (CWave& wave : mLevelManager->mWaves) {
        for (CBall& stone : wave.mBallsList) {
            stone.mUpperLayer = false;
            const double pos = stone.GetPosInCurve();
            for (const LayerPoint& stretch : stretches) {
                // Both ends are exclusive: on a stretch from 100 to 200, a stone at 150 is marked,
                // but those at exactly 100 or 200 are not.
                if (stretch.mPath == wave.mOnPath2 && stretch.mStart < pos && pos < stretch.mEnd) {
                    stone.mUpperLayer = true;
                    found = true;
                    break;
                }
            }
        }
    }
    return found;
}

void Board::DrawBallsInLayerUpper(Graphics* g)
{
    if (mLevelManager == nullptr)
        return;
    // Gathered over all the chains and drawn last, so entering stones lie above the others. The
    // pointers hold because the lists are not altered meanwhile.
    std::vector<CBall*> entering;
    for (CWave& wave : mLevelManager->mWaves) {
        std::list<CBall>& stones = wave.mBallsList;
        for (auto it = stones.begin(); it != stones.end(); ++it) {
            if (!it->mUpperLayer)
                continue;
            // A stone casts a shadow here only if its neighbours are on the bridge too; a missing
            // neighbour counts as being there. In a chain marked upper, upper, lower, only the
            // first stone gets one. This separate loop puts these shadows beneath the chain's
            // stones.
            const bool aheadUpper = it == stones.begin() || std::prev(it)->mUpperLayer;
            const bool behindUpper = std::next(it) == stones.end() || std::next(it)->mUpperLayer;
            if (aheadUpper && behindUpper)
                it->DrawShadow(g, 1, 1);
        }
        for (auto it = stones.begin(); it != stones.end(); ++it) {
            if (!it->mUpperLayer)
                continue;
            const int at = PathIndex(*it, wave);
            if (wave.mPathAngles != nullptr)
                it->mPathAngle = wave.mPathAngles[at];
            if (it->GetBallColor() != -1 && wave.mPathFrames != nullptr)
                it->mFrame = wave.mPathFrames[at];
            if (it->mFocused) {
                // DrawChosenBallUpper applies the same test and draws the follower itself, so the
                // extra step avoids drawing it twice. A true result guarantees that a next stone
                // exists, which keeps that step inside the list.
                const bool skipNext = FollowerFirst(it, stones.end());
                DrawChosenBallUpper(g, it);
                if (skipNext)
                    ++it;
            } else if (it->mEntering) {
                entering.push_back(&*it);
            } else {
                it->Draw(g);
            }
        }
    }
    for (CBall* stone : entering)
        stone->Draw(g);
}

void Board::DrawChosenBallUpper(Graphics* g, std::list<CBall>::iterator it)
{
    // The follower is only known within the stone's own chain.
    std::list<CBall>::iterator end = it;
    bool inChain = false;
    if (mLevelManager != nullptr) {
        for (CWave& wave : mLevelManager->mWaves) {
            for (auto at = wave.mBallsList.begin(); at != wave.mBallsList.end(); ++at) {
                if (at == it) {
                    end = wave.mBallsList.end();
                    inChain = true;
                    break;
                }
            }
            if (inChain)
                break;
        }
    }
    if (!inChain || !FollowerFirst(it, end)) {
        it->DrawShadow(g, 1, 1);
        it->Draw(g);
        return;
    }
    // The follower goes first so that the glow and the focused stone overlap it.
    std::next(it)->Draw(g);
    const float x = it->GetPosX();
    const float y = it->GetPosY();
    // While the field shakes, the stone keeps the board's offset and gets no jitter. Returning
    // here also avoids the reset below, which would cancel the shake for the layers still to come.
    if (g->mImageOffsetX != 0 || g->mImageOffsetY != 0) {
        g->DrawImageF(IMAGE_BALL_GLOW, x - 20, y - 20);
        it->Draw(g);
        return;
    }
    if (!mPaused && !mFocusLost) {
        // Each axis jitters by -1, 0 or 1 pixel, the same for shadow, glow and stone. A pause
        // stops it. Both offsets were zero on arrival, so zeroing them afterwards restores the
        // earlier state.
        g->mImageOffsetX = rand() % 3 - 1;
        g->mImageOffsetY = rand() % 3 - 1;
    }
    it->DrawShadow(g, 1, 1);
    g->DrawImageF(IMAGE_BALL_GLOW, x - 20, y - 20);
    it->Draw(g);
    g->mImageOffsetX = 0;
    g->mImageOffsetY = 0;
}

void Board::DrawScoreCaption(Graphics* g)
{
    for (ScoreCaption& caption : mCaptions) {
        caption.Draw(g);
        // Reset after every caption, so that a mode set by one cannot affect the next or later
        // drawing.
        g->SetDrawMode(0);
    }
}

void Board::UpdateCaptions(float dt)
{
    MoveCaptions(mCaptions, dt);
}

} // namespace Talvo
