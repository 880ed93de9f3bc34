/*
 * Keeps the displayed score and progress trailing behind the level manager's real values and draws
 * them. UpdateF pulls the manager's figures each tick and moves the shown values and glow
 * strengths towards them; Draw only reads that state, in a background and a foreground pass. Each
 * constructor fills one of two board pointers, and Owner and Manager hide which one it was. The
 * manager is looked up anew on each use and may be null, in which case zeros stand in.
 */
#include "game/field/CUpperGuiBar.h"

#include "game/app/GameApp.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/engine/SCurve.h"
#include "game/field/Board.h"
#include "game/field/BonusBoard.h"
#include "game/field/CPowerBonus.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"

#include <algorithm>
#include <cstdio>

using Smooth::SCurve;

namespace Talvo {

namespace {

const char* const kBonusGroup = "BonusRound";
const Color kWhite(255, 255, 255);

int W(Image* image)
{
    return image != nullptr ? image->GetWidth() : 0;
}

int H(Image* image)
{
    return image != nullptr ? image->GetHeight() : 0;
}

void Put(Graphics* g, Image* image, int x, int y)
{
    if (image != nullptr)
        g->DrawImage(image, x, y);
}

// The format must consume exactly one int. Text beyond 63 characters is cut off.
std::string Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void DrawCentred(Graphics* g, const std::string& text, int centreX, int y)
{
    g->DrawString(text, centreX - g->StringWidth(text) / 2, y);
}

struct PanelTints {
    int   mUpTo;
    Color mColor1;
    Color mColor2;
};

// Panel tints by level number, alpha 120 for all.
const PanelTints kPanelTints[] = {
    {15, Color(128, 90, 23, 120), Color(20, 180, 40, 120)},
    {30, Color(158, 90, 23, 120), Color(140, 110, 40, 120)},
    {45, Color(20, 180, 40, 120), Color(20, 40, 180, 120)},
    {60, Color(128, 90, 23, 120), Color(20, 180, 40, 120)},
};

} // namespace

CUpperGuiBar::CUpperGuiBar(Board* board) : mBoard(board)
{
    // mProgress starts at 0 here, so the first UpdateF lifts it to the stored value. Without the
    // flag set below, a resumed full bar would play its sound and effect again.
    SetUpFrom(board);
    CManager* manager = Manager();
    if (board != nullptr && board->mLoadedGame && manager != nullptr && manager->mProgress >= 1)
        mFullSignalled = true;  // a resumed full bar was signalled before the save
}

CUpperGuiBar::CUpperGuiBar(BonusBoard* board) : mHeight(200), mBonusBoard(board)
{
    SetUpFrom(board);
    mPanelColor1 = Color(140, 110, 40, 120);
    mPanelColor2 = Color(158, 90, 23, 120);
    // The first row whose limit is not below the level wins, so the rows must stay in ascending
    // order. Level 16 fails the 15 row and takes the 30 row; a level above 60 keeps the two
    // colours set just before the loop.
    for (const PanelTints& tints : kPanelTints) {
        if (mLevelNumber <= tints.mUpTo) {
            mPanelColor1 = tints.mColor1;
            mPanelColor2 = tints.mColor2;
            break;
        }
    }
    // Only a bonus round loads the resource group. The destructor tests mKind again to release it,
    // so mKind must not change during the bar's life.
    if (mKind != 3 || gGameApp == nullptr)
        return;
    ResourceManager* resources = gGameApp->mResourceManager;
    if (resources == nullptr || !resources->LoadResources(kBonusGroup) ||
        !ExtractResourcesByName(resources, kBonusGroup)) {
        gGameApp->mLoadingFailed = true;
        gGameApp->ShowResourceError(false);
    }
}

CUpperGuiBar::~CUpperGuiBar()
{
    if (mBonusBoard != nullptr && mKind == 3 && gGameApp != nullptr && gGameApp->mResourceManager != nullptr)
        gGameApp->mResourceManager->DeleteResources(kBonusGroup);
}

// Shared by both constructors, and the source of mKind and mLevelNumber, which they read straight
// afterwards. It has to run first.
void CUpperGuiBar::SetUpFrom(Board* owner)
{
    CManager* manager = owner != nullptr ? owner->GetLevelManager() : nullptr;
    if (manager != nullptr && manager->mLevel != nullptr)
        mLevelNumber = manager->mLevel->GetActualLevel();
    mLevelName = TuningTables::GetLevelName(mLevelNumber);
    const bool bonus = gGameApp != nullptr && gGameApp->m_UserProfile.GetBonusLvl();
    // The profile's bonus flag outranks the manager's game mode.
    mKind = bonus ? 3 : (manager != nullptr ? manager->mGameMode : 0);
    mStartScore = gGameApp != nullptr ? gGameApp->m_UserProfile.GetGameScore() : 0;
    // Starting at the current score keeps a resumed level from counting up from zero.
    mShownScore = manager != nullptr ? manager->mStats.mScore : 0;
}

Board* CUpperGuiBar::Owner() const
{
    return mBonusBoard != nullptr ? static_cast<Board*>(mBonusBoard) : mBoard;
}

CManager* CUpperGuiBar::Manager() const
{
    Board* owner = Owner();
    return owner != nullptr ? owner->GetLevelManager() : nullptr;
}

void CUpperGuiBar::UpdateF(float dt)
{
    CManager* manager = Manager();
    const float target = manager != nullptr ? static_cast<float>(manager->GetTargetBalls()) : 0;
    const float stored = manager != nullptr ? static_cast<float>(manager->mProgress) : 0;
    // Records a rise and adds to mGain, which feeds the glow over the fill. With a target of 100
    // the weight is 8, so going from 0.10 to 0.15 adds 0.4. The cap of 2 limits how long a burst
    // of gains can keep the glow alive.
    auto rise = [&](float value, float weight) {
        mPrevProgress = mProgress;
        mProgress = value;
        mGain = std::min(2.0f, mGain + (mProgress - mPrevProgress) * weight);
    };
    // In these two kinds the bar never falls: a stored value below mProgress is ignored.
    if (mKind == 0 || mKind == 1) {
        if (stored > mProgress)
            rise(stored, target * 0.08f);
        if (mProgress >= 1 && !mFullSignalled) {
            // Set before the sound is tried, so a missing sound manager or instance does not lead
            // to another attempt on the next update.
            mFullSignalled = true;
            if (gGameApp != nullptr && gGameApp->mSoundManager != nullptr && SOUND_MAP_STEP_NEW_LAND >= 0) {
                SoundInstance* sound =
                    gGameApp->mSoundManager->GetSoundInstance(static_cast<unsigned int>(SOUND_MAP_STEP_NEW_LAND));
                if (sound != nullptr) {
                    if (auto* tagged = dynamic_cast<DSoundInstance*>(sound))
                        tagged->SetID(353);
                    sound->SetPan(0);
                    sound->Play(false, true);
                }
            }
            if (mBoard != nullptr)
                mBoard->EmitFullBar();
        }
    } else if (mKind == 2) {
        if (stored > mProgress)
            rise(stored, target * 0.08f);
        else if (stored < mProgress)
            mProgress = stored;  // a new round empties the bar at once
    } else if (mKind == 3 && mBonusBoard != nullptr && manager != nullptr && manager->mLevel != nullptr) {
        const int monoliths = manager->mLevel->mNumMonolits;
        // Progress is the share of monoliths done, 3 of 12 giving 0.25. The weight grows with the
        // total, so each monolith adds the same 0.4 to mGain however many the level has.
        const float value = monoliths > 0 ? static_cast<float>(mBonusBoard->mMonolithsDone) / monoliths : 0;
        if (value > mProgress)
            rise(value, static_cast<float>(monoliths) * 0.4f);
    }

    if (mShownProgress != mProgress) {
        const float gap = mProgress - mShownProgress;
        mShownProgress += 0.01f * dt * (gap > 0 ? 1.0f : -1.0f);
        // A rise moves 0.01 per tick and snaps once a step leaves it further from the goal than it
        // was. When the bar falls, gap is negative and this test always holds, so the shown value
        // lands at once.
        if (std::abs(mProgress - mShownProgress) > gap)
            mShownProgress = mProgress;
    }

    // mGain works as a timer: while any is left the glow strengthens, afterwards it fades at the
    // same rate. A gain of 0.4 lasts about 40 ticks and lifts the glow from 0 to about 0.36.
    mGain = std::max(0.0f, mGain - 0.01f * dt);
    if (mGain > 0)
        mGainGlow = std::min(1.0f, mGainGlow + 0.009f * dt);
    else
        mGainGlow = std::max(0.0f, mGainGlow - 0.009f * dt);
    mGlow = std::max(0.0f, mGlow - 0.01f * dt);

    const int score = manager != nullptr ? manager->mStats.mScore : 0;
    if (mShownScore < score) {
        mScoreGlow = std::min(1.0f, mScoreGlow + 0.03f * dt);
        // The counter runs faster the further it lags. Capping the shortfall at 2000 keeps the
        // curve's argument within 0..1.
        const float speed = 8 + 30 * SCurve(static_cast<float>(std::min(2000, score - mShownScore)) / 2000);
        mScoreStep += dt * speed;
        // mScoreStep carries the fraction between updates: 2.5 adds two points and leaves 0.5.
        // Counting by single points means the shown score cannot pass the real one, and reaching
        // it drops the remainder.
        while (mScoreStep > 1) {
            mScoreStep -= 1;
            if (++mShownScore >= score) {
                mScoreStep = 0;
                break;
            }
        }
    } else {
        mScoreGlow = std::max(0.0f, mScoreGlow - 0.03f * dt);
    }
}

// Both passes draw relative to the bar's own corner, so the translation has to be undone at the
// end for whatever is drawn next.
void CUpperGuiBar::Draw(Graphics* g, bool foreground)
{
    g->SetDrawMode(0);
    g->SetColor(kWhite);
    g->Translate(mX, mY);
    if (foreground)
        DrawBar(g);
    else if (mKind == 3 && mBonusBoard != nullptr)
        DrawPanels(g);  // a level bar never has panels, whatever its kind
    g->Translate(-mX, -mY);
}

void CUpperGuiBar::DrawPanels(Graphics* g)
{
    BonusBoard* round = mBonusBoard;
    CManager* manager = Manager();
    const int monoliths = manager != nullptr && manager->mLevel != nullptr ? manager->mLevel->mNumMonolits : 0;
    // The argument runs from 0 with the bar at mY -90 to 1 at mY 0, so the panels slide in along
    // with the bar. They use different factors: from u 0 to 1 the first travels from -193 to 7,
    // the second from -193 to 27.
    const float u = SCurve(static_cast<float>(mY + 90) / 90);
    const int h21 = H(IMAGE_FRAME_2_1);
    const int h22 = H(IMAGE_FRAME_2_2);
    const int w31 = W(IMAGE_FRAME_3_1);
    const int w32 = W(IMAGE_FRAME_3_2);
    const int w33 = W(IMAGE_FRAME_3_3);
    const int height = h21 + H(IMAGE_FRAME_3_1);

    // Draws the border around a panel. The width passed in must equal the left and right pieces
    // plus the given number of middle pieces, or the top right corner will not line up with the
    // side below it.
    auto frame = [&](int x, int y, int width, int middles) {
        Put(g, IMAGE_FRAME_2_1, x + 3, y);
        Put(g, IMAGE_FRAME_2_2, x + width - W(IMAGE_FRAME_2_2) - 3, y);
        Put(g, IMAGE_FRAME_3_1, x, y + h21);
        Put(g, IMAGE_FRAME_3_3, x + w31 + middles * w32, y + h22);
        for (int i = 0; i < middles; ++i)
            Put(g, IMAGE_FRAME_3_2, x + w31 + i * w32, y + height - H(IMAGE_FRAME_3_2) - 4);
    };
    auto fill = [&](const Color& tint, int x, int y, int width) {
        g->SetColor(tint);
        g->SetColorizeImages(true);
        g->FillRect(x, y, width, height);
    };

    // Panel 1: the monolith counts.
    {
        const int x = -10;
        const int y = static_cast<int>(200 * u - 193);
        const int width = w31 + w32 + w33;
        // The clip holds background, tint and text inside the border. It must be popped before
        // frame() runs, because the border lies partly outside it.
        g->PushState();
        g->ClipRect(x + 20, y, width - 40, height - 30);
        g->SetColor(mPanelColor1);
        g->SetColorizeImages(true);
        Put(g, IMAGE_FRAME_BCG, x, y + 20);
        fill(mPanelColor1, x, y, width);
        g->SetColorizeImages(false);
        g->SetColor(kWhite);
        g->SetFont(FONT_DEFAULT);
        g->DrawString(Format("Hits: %d", round->mMonolithHits), x + 55, y + 75);
        g->DrawString(Format("Left: %d", monoliths - round->mMonolithsDone), x + 55, y + 110);
        g->PopState();
        g->SetColor(kWhite);
        frame(x, y, width, 1);
    }
    // Panel 2: the powerup counters.
    {
        const int x = 450;
        const int y = static_cast<int>(220 * u - 193);
        const int width = w31 + 2 * w32 + w33;
        g->PushState();
        g->ClipRect(x + 20, y - 20, width - 40, height - 10);
        g->SetColor(mPanelColor2);
        g->SetColorizeImages(true);
        Put(g, IMAGE_FRAME_BCG, x, y - 10);
        Put(g, IMAGE_FRAME_BCG, x + w32, y - 10);
        fill(mPanelColor2, x, y, width);
        g->SetColorizeImages(false);
        g->SetColor(kWhite);
        if (IMAGE_BAR != nullptr)
            for (int i = 0; i < 3; ++i)
                g->DrawImageRotatedF(IMAGE_BAR, static_cast<float>(x + 100),
                                     static_cast<float>(y + i * W(IMAGE_BAR)), -1.5707, nullptr);
        static const char* const kLabels[3] = {"xFireball", "xSpear", "xLightning"};
        static const int kRows[3] = {52, 87, 122};
        g->SetFont(FONT_DEFAULT);
        for (int i = 0; i < 3; ++i) {
            // A count of two digits or more grows leftwards, clear of its label.
            const std::string count = Format("%d", round->mPowerRewards[i]);
            // A count 10 pixels wide starts at x + 150. One 30 wide starts at x + 138 and so ends
            // at x + 168, 4 pixels before the label.
            g->DrawString(count, std::min(x + 150, x + 168 - g->StringWidth(count)), y + kRows[i]);
            g->DrawString(kLabels[i], x + 172, y + kRows[i]);
        }
        g->PopState();
        g->SetColor(kWhite);
        frame(x, y, width, 2);
    }
    for (int k = 0; k < 3; ++k) {
        // The clamp keeps the icon index within 0..2 even if a counter runs past three.
        const int lit = std::clamp(round->mPowerCounters[k], 0, 3);
        for (int c = 0; c < lit; ++c)
            if (round->mCounterIcons[k][c] != nullptr)
                round->mCounterIcons[k][c]->Draw(g);
    }
}

void CUpperGuiBar::DrawBar(Graphics* g)
{
    Put(g, IMAGE_GUI_INFOBAR_BASE, 0, 0);
    Put(g, IMAGE_GUI_INFOBAR_LEFT, 0, 33);
    Put(g, IMAGE_GUI_INFOBAR_MIDDLE, 24, 33);
    Put(g, IMAGE_GUI_INFOBAR_RIGHT, 755, 33);

    const float p = mShownProgress;
    // Three cases: nothing at 0, a cut of the image in between, and the glow image in place of the
    // fill from 1 on. At 0.25 a 200 pixel image shows its left 50 pixels.
    if (p > 0 && p < 1 && IMAGE_GUI_PROGRESS_BAR != nullptr) {
        const TRect<int> part(0, 0, static_cast<int>(W(IMAGE_GUI_PROGRESS_BAR) * p), H(IMAGE_GUI_PROGRESS_BAR));
        g->DrawImage(IMAGE_GUI_PROGRESS_BAR, 300, 12, part);
        // The same part is drawn a second time in draw mode 1, its alpha following the recent
        // gain. The state is put back for the drawing that follows.
        if (mGainGlow > 0) {
            g->SetDrawMode(1);
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, static_cast<int>(160 * SCurve(mGainGlow))));
            g->DrawImage(IMAGE_GUI_PROGRESS_BAR, 300, 12, part);
            g->SetColorizeImages(false);
            g->SetColor(kWhite);
            g->SetDrawMode(0);
        }
    } else if (p >= 1) {
        Put(g, IMAGE_GUI_PROGRESS_BAR_GLOW, 290, 3);
    }
    if (mKind <= 2 && mGlow > 0) {
        g->SetColorizeImages(true);
        // ShowGlow sets mGlow to 1.5, so dividing by 1.5 starts the curve at 1. It drains by 0.01
        // per tick and is gone after about 150 ticks.
        g->SetColor(Color(255, 255, 255, std::clamp(static_cast<int>(255 * SCurve(mGlow / 1.5f)), 0, 255)));
        Put(g, IMAGE_GUI_PROGRESS_BAR_GLOW, 290, 3);
        g->SetColorizeImages(false);
        g->SetColor(kWhite);
    }

    g->SetFont(FONT_BONUS_POINTS);
    g->SetColor(kWhite);
    const std::string label = "SCORE: ";
    // The profile's score was read once at construction; only the level's part counts up.
    const std::string number = Format("%d", mStartScore + mShownScore);
    g->DrawString(label, 50, 29);
    const int numberX = 50 + g->StringWidth(label);
    g->DrawString(number, numberX, 29);
    if (mScoreGlow > 0) {
        g->SetDrawMode(1);
        g->SetColor(Color(255, 255, 255, static_cast<int>(160 * SCurve(mScoreGlow))));
        g->DrawString(number, numberX, 29);
        g->SetColor(kWhite);
        g->SetDrawMode(0);
    }

    CManager* manager = Manager();
    if (mKind == 2) {
        // mSurvivalRound counts from 0, the caption from 1.
        DrawCentred(g, Format("Round: %d", (manager != nullptr ? manager->mSurvivalRound : 0) + 1), 620, 29);
    } else if (mKind == 3) {
        DrawCentred(g, "Bonus", 620, 29);
    } else {
        char caption[96];
        // Levels count from 0 in groups of 15: level 14 reads "15 of 15" and level 15 starts again
        // at "1 of 15".
        std::snprintf(caption, sizeof caption, "%s %d of 15", mLevelName.c_str(), mLevelNumber % 15 + 1);
        DrawCentred(g, caption, 610, 29);
    }

    // Drawn last, so it lies over the bar, and still under the translation set in Draw.
    if (Board* owner = Owner())
        owner->DrawFullBarFx(g);
}

} // namespace Talvo
