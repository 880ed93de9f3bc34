/*
 * Plays the start of a level and the flight after its end. UpdateInit runs two phases held in the
 * level manager, first mIntroFade and then mIntroCountdown, and DrawEnteringMachine tests the same
 * two values in the same order to paint the matching frame. The closing run is driven from
 * drawing: DrawBonusPath creates the pteranodon, drops gems, adds score and opens CStatWidget,
 * while UpdateBonusPath only moves a particle emitter along with it. On a level with two paths,
 * mBonusPath2 hands the run from the first path to the second.
 */
#include "game/field/Board.h"

#include "game/app/GameApp.h"
#include "game/app/TaggedSound.h"
#include "game/campaign/CStatWidget.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CManager.h"
#include "game/engine/CPteranodon.h"
#include "game/engine/SCurve.h"
#include "game/field/BonusInfo.h"
#include "game/field/CUpperGuiBar.h"
#include "game/field/Emiter1.h"
#include "game/res/Res.h"
#include "game/screens/NoticeWidget.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Talvo {

namespace {

constexpr int kSurvival = 2;
constexpr int kStrategy = 1;
// Layer 14 is handled apart from layers 0 to 13 because its first object moves by itself during
// the intro.
constexpr int kForeground = 14;

// Both arguments are passed on every call, so the format must take a string and then an integer:
// "%s %d" with "Day" and 3 gives "Day 3". Longer results are cut to 127 characters.
std::string Format(const char* format, const char* text, int n)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, text, n);
    return buffer;
}

/// The first object of layer 14: the launcher's platform; null without one.
TObject* Platform(CLevel* level)
{
    return level->mLayers[kForeground].empty() ? nullptr : level->mLayers[kForeground].front();
}

} // namespace

// A call works on one phase and returns, so the slide cannot begin in the call that brings
// mIntroFade to 0. mIntroCountdown is read here but not lowered. Once both are used up, the last
// part picks a help box and ends the intro.
void Board::UpdateInit(float dt)
{
    CManager* m = mLevelManager;
    if (m == nullptr)
        return;
    CLevel* level = m->mLevel;
    CMachine* launcher = m->mMachine;
    const CUserProfile* profile = gGameApp != nullptr ? &gGameApp->m_UserProfile : nullptr;

    if (m->mIntroFade >= 1) {
        if (launcher != nullptr)
            launcher->SetPosX(static_cast<float>(m->mIntroMachineX));
        // The exact value 255 marks the first step of the fade, when the field is filled. The cast
        // below truncates, so a dt of 0.5 already stores 254 and the setup is not repeated.
        if (m->mIntroFade == 255) {
            if (mContinueGame)
                m->SetContinueGame();
            else
                m->InitMap();
            // Placed after the setup calls, so that the ball they leave on the launcher is the one
            // that gets moved.
            if (m->mBallOnMachine != nullptr && launcher != nullptr)
                m->mBallOnMachine->SetPosXY(launcher->GetPosX() + 42.5f, launcher->GetPosY() + 10);
            m->AddBonusPowerUps();
        }
        m->mIntroFade = static_cast<int>(static_cast<float>(m->mIntroFade) - dt);
        // The banner comes late in the fade, at 59 or less, and mLevelBannerShown keeps the
        // following steps from adding another. A loaded game gets none.
        if (m->mIntroFade <= 59 && !mLevelBannerShown && !mLoadedGame) {
            const int index = level->GetActualLevel();
            BonusInfo* banner = nullptr;
            // Survival rounds are shown counted from 1. A bonus level divides its index by 5, so
            // index 14 gives "Bonus 2". Other levels run in groups of fifteen days: index 16 gives
            // "Day 2", while 14 and 29 give "Final Day!".
            if (m->mGameMode == kSurvival)
                banner = new PteroBonusInfo(m->mSurvivalRound + 1);
            else if (profile != nullptr && profile->GetBonusLvl())
                banner = new PteroBonusInfo(Format("%s%d", "Bonus ", index / 5), "");
            else
                banner = new PteroBonusInfo(GameApp::GetLevelName(index),
                                            index % 15 == 14 ? std::string("Final Day!")
                                                             : Format("%s %d", "Day", index % 15 + 1));
            mBonusInfos.push_back(banner);
            mLevelBannerShown = true;
        }
        return;
    }

    if (m->mIntroCountdown > 0) {
        // Grows by 0.01 for each unit of dt, so the slide is complete after 100 units and then
        // stays at 1.
        mIntroSlide = std::min(1.0f, mIntroSlide + 0.01f * dt);
        TObject* platform = Platform(level);
        // Without a platform image the height is 0.
        const float h = platform != nullptr && platform->mImage != nullptr
                            ? static_cast<float>(platform->mImage->GetHeight())
                            : 0.0f;
        if (mUpperGuiBar == nullptr || mUpperGuiBar->GetY() <= 0) {
            // The first half moves linearly and the second follows the curve. At 0.5 the bar is at
            // -45, halfway from -90 to 0, and a platform 100 high is at 550.
            const float s = mIntroSlide <= 0.5f ? mIntroSlide : Smooth::SCurve(mIntroSlide);
            if (mUpperGuiBar != nullptr)
                mUpperGuiBar->SetY(s * 90 - 90);
            if (platform != nullptr)
                platform->SetPosY(600 - h * s);
            // The launcher does not follow the curve: it is held at y 522 while the platform rises
            // beneath it.
            if (launcher != nullptr)
                launcher->SetPosXY(static_cast<float>(m->mIntroMachineX), 522);
        } else {
            if (platform != nullptr)
                platform->SetPosY(600 - h);
            // This branch is reached only with a bar whose y is above 0, so there is no slide left
            // to play and everything goes straight to its final place.
            mUpperGuiBar->SetY(0);
            if (launcher != nullptr)
                launcher->SetPosX(static_cast<float>(m->mIntroMachineX));
        }
        return;
    }

    if (mLoadedGame)
        Pause(true, false, true);
    // At most one box opens, tried in this order: bonus round help, strategy help, then the hint
    // after a bonus. Each is skipped while its own pointer is already set.
    Widget* box = nullptr;
    const bool bonusRound = IsBonus() || (profile != nullptr && profile->GetBonusLvl());
    if (bonusRound && profile->m_ShowBonusRoundHelp == 1 && mBonusHelpBox == nullptr) {
        box = mBonusHelpBox = new HowToPlayBonusRoundWidget();
    } else if (m->mGameMode == kStrategy && profile != nullptr && profile->m_ShowStrategyHelp == 1 &&
               mStrategyHelpBox == nullptr) {
        box = mStrategyHelpBox = new HowToPlayStrategyWidget();
    } else if (m->mBonusPowerupsAdded && profile != nullptr && profile->m_ShowAfterBonusHint != 0 &&
               mAfterBonusBox == nullptr) {
        box = mAfterBonusBox = new AfterBonusWidget();
    }
    if (box != nullptr) {
        AddWidget(box);
        Pause(true, false, false);
        if (gTalvoAppBase != nullptr)
            gTalvoAppBase->SetCursor(0);
    }
    // Cleared whether or not a box was opened or the game was paused above.
    m->mIntroRunning = false;
    m->UpdateMagnet();
}

// Draws nothing once both phases are over. The order of the calls is the stacking order on the
// screen.
void Board::DrawEnteringMachine(Graphics* g)
{
    CManager* m = mLevelManager;
    if (m == nullptr)
        return;
    if (m->mIntroFade >= 1) {
        DrawInit(g);
        DrawSkullOfDoom(g, 0);
        DrawParticles(g);
        DrawFlingAddBonuses(g);
        DrawPterRound(g);
        DrawPowerUps(g);
        // Black covers the field with an alpha taken from the fade value, so it thins out as
        // mIntroFade falls. The clamp keeps the ratio within 0 to 1.
        const float f = std::clamp(static_cast<float>(m->mIntroFade) / 255.0f, 0.0f, 1.0f);
        g->SetColor(Color(0, 0, 0, static_cast<int>(255 * Smooth::SCurve(f))));
        g->FillRect(0, 0, 800, 600);
        g->SetColor(Color(255, 255, 255));
        // Drawn after the black rectangle, so the foreground and the bar are not darkened by it.
        // Index 1 leaves out the platform, which has not slid in yet.
        DrawForeground(g, 1);
        if (mUpperGuiBar != nullptr)
            mUpperGuiBar->Draw(g, true);
    } else if (m->mIntroCountdown >= 1) {
        DrawInit(g);
        // The platform is drawn here, under the launcher, and DrawForeground(g, 1) later puts the
        // rest of layer 14 over both.
        if (TObject* platform = Platform(m->mLevel))
            platform->Draw(g);
        if (m->mMachine != nullptr) {
            m->mMachine->DrawMachine(g);
            m->mMachine->DrawHead(g);
        }
        DrawSkullOfDoom(g, 0);
        DrawParticles(g);
        DrawForeground(g, 1);
        DrawFlingAddBonuses(g);
        DrawPterRound(g);
        DrawWeather(g);
        if (mUpperGuiBar != nullptr)
            mUpperGuiBar->Draw(g, true);
        DrawPowerUps(g);
    }
}

// Needs a level manager, which DrawEnteringMachine has tested. Layer 14 is left to the caller.
void Board::DrawInit(Graphics* g)
{
    CManager* m = mLevelManager;
    g->PushState();
    m->DrawLevel(g);
    const bool upper = SetBallsInUpperLayer();
    DrawSkullOfDoomBootm(g);
    for (int layer = 0; layer <= 13; ++layer) {
        m->mLevel->DrawLayer(g, layer);
        // In a continued game the balls are part of the picture from the start. They go in between
        // the layers: the lower ones after layer 2, the upper ones after layer 3, so later layers
        // can cover them.
        if (layer == 2) {
            if (mContinueGame)
                m->DrawInitBalls(g);
            DrawPathParticles(g, false);
        } else if (layer == 3) {
            if (mContinueGame) {
                if (upper)
                    DrawBallsInLayerUpper(g);
                m->DrawPteranodon(g);
            }
            DrawPathParticles(g, true);
        }
    }
    g->PopState();
}

// The second argument is the number of objects to skip: 0 draws the whole layer and 1 omits the
// platform.
void Board::DrawForeground(Graphics* g, int first)
{
    if (mLevelManager == nullptr)
        return;
    int index = 0;
    for (TObject* object : mLevelManager->mLevel->mLayers[kForeground])
        if (index++ >= first)
            object->Draw(g);
}

void Board::UpdateShowPath(float dt)
{
    if (mShowPathDone || mLoadedGame || mLevelManager == nullptr)
        return;
    CLevel* level = mLevelManager->mLevel;
    // Assumed done until a trail that is still running clears it again, so with two paths the
    // longer one decides.
    mShowPathDone = true;
    auto trail = [&](float& pos, int path, int length, TPoint<double>* points, float* angles, Emiter1* emitter) {
        // Covers 50 path points for each unit of dt, so a path of 1000 points takes 20 units. At
        // the end the position is pinned to the length and the emitter is no longer updated, which
        // also keeps the index below within the path.
        pos += 50 * dt;
        if (pos >= static_cast<float>(length)) {
            pos = static_cast<float>(length);
            return;
        }
        mShowPathDone = false;
        // Missing points or a missing emitter hide the trail but do not shorten it, since the flag
        // was cleared first.
        if (points == nullptr || emitter == nullptr)
            return;
        const int p = static_cast<int>(pos);
        // Both bounds are exclusive: on a stretch from 100 to 200, position 150 is in the upper
        // layer and position 100 is not.
        emitter->mUpperLayer = std::any_of(level->mLayerPoints.begin(), level->mLayerPoints.end(),
                                           [&](const LayerPoint& stretch) {
                                               return stretch.mPath == path && stretch.mStart < pos &&
                                                      pos < stretch.mEnd;
                                           });
        emitter->SetPos(static_cast<float>(points[p].mX), static_cast<float>(points[p].mY));
        if (angles != nullptr)
            emitter->SetAngle(angles[p]);
        emitter->UpdateF(dt);
    };
    trail(mShowPathPos1, 0, level->GetPath1Length(false), level->mPath1Points, level->mPath1Angles, mPathEmitter1);
    if (level->mSecondPath)
        trail(mShowPathPos2, 1, level->GetPath2Length(false), level->mPath2Points, level->mPath2Angles,
              mPathEmitter2);
    // Played once, because the next call returns at the top.
    if (mShowPathDone)
        PlayTaggedSound(SOUND_PROGRESS_BAR_FULL, 359);
}

bool Board::BonusesDone() const
{
    // A single banner that is already released counts as done, but two banners do not, even if
    // both are released.
    return mBonusInfos.empty() || (mBonusInfos.size() == 1 && mBonusInfos.front()->mRelease);
}

void Board::DrawBonusPath1(Graphics* g)
{
    // The flag is read on entry, and DrawBonusPath may set it before returning, so a
    // DrawBonusPath2 call that follows takes over at once.
    if (mBonusPath2)
        return;
    DrawBonusPath(g, false);
}

void Board::DrawBonusPath2(Graphics* g)
{
    if (!mBonusPath2)
        return;
    DrawBonusPath(g, true);
}

void Board::DrawRunLevel(Graphics* g, bool pathParticles)
{
    CLevel* level = mLevelManager->mLevel;
    DrawSkullOfDoomBootm(g);
    for (int layer = 1; layer <= 13; ++layer) {
        level->DrawLayer(g, layer);
        if (pathParticles && layer == 2)
            DrawPathParticles(g, false);
        else if (pathParticles && layer == 3)
            DrawPathParticles(g, true);
    }
    DrawSkullOfDoom(g, 0);
    const int offsetX = g->mImageOffsetX;
    const int offsetY = g->mImageOffsetY;
    // The foreground must not shake with the field, so the offsets are zeroed for layer 14 and put
    // back for the caller.
    g->mImageOffsetX = 0;
    g->mImageOffsetY = 0;
    level->DrawLayer(g, kForeground);
    g->mImageOffsetX = offsetX;
    g->mImageOffsetY = offsetY;
}

// Draws one frame and also advances the run. While the flight lasts it drops gems; afterwards it
// waits for whatever is still moving, then goes to the second path or opens CStatWidget.
void Board::DrawBonusPath(Graphics* g, bool second)
{
    CManager* m = mLevelManager;
    if (m == nullptr)
        return;
    CLevel* level = m->mLevel;
    // References, so that writing reached below updates the member of the path in use.
    int& target = second ? mBonusPosInPath2 : mBonusPosInPath1;
    int& reached = second ? mBonusRunPos2 : mBonusRunPos1;
    const int length = second ? level->GetPath2Length(false) : level->GetPath1Length(false);
    TPoint<double>* points = second ? level->mPath2Points : level->mPath1Points;
    float* angles = second ? level->mPath2Angles : level->mPath1Angles;

    // Left to the first path, so a level with two paths announces its completion once.
    if (!second && !m->mEndBannerShown) {
        AddComboInfo(LEVEL_COMPLETE);
        m->mEndBannerShown = true;
    }
    g->mImageOffsetX = static_cast<int>(mShakeOffsetX);
    g->mImageOffsetY = static_cast<int>(mShakeOffsetY);
    // A path with no removal (-1), or one at the very end, has nothing to
    // fly: its run counts as finished.
    const bool runnable = points != nullptr && target >= 0 && target < length - 10;
    if (second)
        g->SetColor(Color(255, 255, 255));
    m->DrawLevel(g);

    // Does nothing without a pteranodon, so it can be called every frame. The cloud appears at the
    // target point if the path was flown, otherwise where the pteranodon is.
    auto hidePteranodon = [&](bool cloud) {
        if (m->mPteranodon == nullptr)
            return;
        if (cloud) {
            const bool atTarget = runnable && target < length;
            const float x = atTarget ? static_cast<float>(points[target].mX) : m->mPteranodon->GetPosX();
            const float y = atTarget ? static_cast<float>(points[target].mY) : m->mPteranodon->GetPosY();
            EmitHidingCloud(static_cast<int>(x), static_cast<int>(y), 3, 0, 2);
        }
        delete m->mPteranodon;
        m->mPteranodon = nullptr;
    };

    // The flight goes on while reached is at or past target. With target 400, position 401 still
    // flies and 399 falls through to the else branch.
    if (runnable && reached >= target) {
        DrawSkullOfDoomBootm(g);
        for (int layer = 1; layer <= 13; ++layer)
            level->DrawLayer(g, layer);
        if (m->mPteranodon == nullptr) {
            m->mPteranodon = new CPteranodon(points, angles, 10, length - 1, length);
            m->mPteranodon->mOnPath2 = second ? 1 : 0;
            PlayTaggedSound(SOUND_PTERANODON_SHOUT, 368);
        } else {
            CPteranodon* ptero = m->mPteranodon;
            const int at = std::clamp(static_cast<int>(ptero->mPosInCurve), 0, std::max(0, length - 1));
            // A gem and 50 points come each time the tick count passes 49; resetting it starts the
            // next interval.
            if (ptero->mTicks > 49) {
                const float x = static_cast<float>(points[at].mX);
                const float y = static_cast<float>(points[at].mY);
                EmitBonuses(static_cast<int>(x), static_cast<int>(y));
                ++mBonusRunGemsDropped;
                m->mStats.mScore += 50;
                char text[16];
                std::snprintf(text, sizeof text, "+%d", 50);
                ScoreCaption caption(1, x, y + 82, text, 120);
                caption.SetColor(-1);
                mCaptions.push_back(caption);
                ptero->mTicks = 0;
            }
            // Taken from the pteranodon's own path mark, not from the argument.
            const bool onPath2 = ptero->mOnPath2 != 0;
            TPoint<double>* own = onPath2 ? level->mPath2Points : level->mPath1Points;
            const int ownLength = onPath2 ? level->GetPath2Length(false) : level->GetPath1Length(false);
            // Dust appears on one tick in three, 200 points further along the array. On a path of
            // 1000 points, position 799 uses point 999 and position 800 gives none.
            if (ptero->mTicks % 3 == 1 && own != nullptr && ptero->mPosInCurve >= 0 &&
                ptero->mPosInCurve + 200 < ownLength) {
                const TPoint<double>& dust = own[ptero->mPosInCurve + 200];
                EmitStarDust(static_cast<int>(dust.mX), static_cast<int>(dust.mY), 4, 0, 1.5f, false);
            }
            m->DrawPteranodon(g);
            reached = ptero->mPosInCurve;
        }
        DrawSkullOfDoom(g, 0);
        g->mImageOffsetX = 0;
        g->mImageOffsetY = 0;
        level->DrawLayer(g, kForeground);
        DrawScoreCaption(g);
    } else {
        const bool twoPaths = level->mSecondPath;
        const bool going = !mPowerUps.empty() || m->mBallOnMachine != nullptr || m->mPteranodon != nullptr ||
                           !BonusesDone();
        // The second path also waits for the score captions to vanish. The first path waits only
        // when it is the only one, since otherwise the second takes over while gems are still
        // falling.
        const bool busy = second ? (going || !mCaptions.empty()) : (!twoPaths && going);
        if (busy) {
            DrawRunLevel(g, true);
            g->mImageOffsetX = 0;
            g->mImageOffsetY = 0;
            DrawScoreCaption(g);
            // The pteranodon itself counts in going, so it has to be removed here for the wait to
            // end.
            hidePteranodon(true);
        } else if (!second && twoPaths) {
            // Leaves the position past any target that can be flown, ready for another run.
            reached = length - 10;
            mBonusPath2 = true;
            hidePteranodon(true);
        } else {
            hidePteranodon(false);
            // Needs at least five gems dropped and 70% of them caught: with 5 dropped, 4 is enough
            // and 3 is not. The award takes this frame, and mGemCatcherShown lets a later one
            // reach the else branch.
            if (!mGemCatcherShown && mBonusRunGemsDropped > 4 &&
                mBonusRunGemsCaught >= 0.7 * mBonusRunGemsDropped) {
                mGemCatcherShown = true;
                AddComboInfo(GEM_CATCHER);
                g->SetColor(Color(255, 255, 255));
                DrawRunLevel(g, false);
                g->mImageOffsetX = 0;
                g->mImageOffsetY = 0;
                DrawScoreCaption(g);
            } else {
                FreeSystemCursor();
                // Clearing this makes the block further down repaint the level in grey in this
                // same frame.
                mLevelWon = false;
                reached = length - 10;
                if (second)
                    mBonusPath2 = false;
                OpenChild(new CStatWidget(this));
            }
        }
    }

    g->mImageOffsetX = 0;
    g->mImageOffsetY = 0;
    g->SetColor(Color(255, 255, 255));
    if (m->mMachine != nullptr) {
        m->mMachine->DrawMachine(g);
        m->mMachine->DrawHead(g);
    }
    if (CBall* held = m->mBallOnMachine)
        held->DrawOnMachine(g, held->GetPosX(), held->GetPosY());
    // Repaints the level darkened over what is drawn so far, launcher included. The colorize
    // setting is restored to what the caller had.
    if (!mLevelWon) {
        const bool colorize = g->GetColorizeImages();
        g->SetColor(Color(150, 150, 150));
        g->SetColorizeImages(true);
        DrawRunLevel(g, false);
        g->SetColorizeImages(colorize);
        g->SetColor(Color(255, 255, 255));
    }
    DrawPterRound(g);
    DrawParticles(g);
    DrawPowerUps(g);
    DrawWeather(g);
    if (mUpperGuiBar != nullptr)
        mUpperGuiBar->Draw(g, true);
}

// Works on odd ticks only and follows the path the pteranodon is on. The emitter sits 200 points
// further along the array, the same distance as the dust in DrawBonusPath, and stops when that
// point is past the end.
void Board::UpdateBonusPath(float dt)
{
    CManager* m = mLevelManager;
    if (m == nullptr || m->mPteranodon == nullptr || m->mPteranodon->mTicks % 2 == 0)
        return;
    CLevel* level = m->mLevel;
    const bool onPath2 = m->mPteranodon->mOnPath2 != 0;
    TPoint<double>* points = onPath2 ? level->mPath2Points : level->mPath1Points;
    float* angles = onPath2 ? level->mPath2Angles : level->mPath1Angles;
    const int length = onPath2 ? level->GetPath2Length(false) : level->GetPath1Length(false);
    const int at = m->mPteranodon->mPosInCurve + 200;
    Emiter1* emitter = onPath2 ? mPathEmitter2 : mPathEmitter1;
    if (points == nullptr || emitter == nullptr || at < 0 || at >= length)
        return;
    emitter->SetPos(static_cast<float>(points[at].mX), static_cast<float>(points[at].mY));
    if (angles != nullptr)
        emitter->SetAngle(angles[at]);
    emitter->UpdateF(dt);
}

} // namespace Talvo
