// Scoring of explosions, the chain and combo counters, and the checks that
// tell when the field has settled after a move.
#include "game/engine/CManager.h"

#include "game/app/GameApp.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/ScoreCaption.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/SoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace Talvo {

namespace {

// Passed to SetID in ScoreSound, so the chain and combo sounds share one ID.
constexpr int    kChainSoundTag = 367;
constexpr double kTwoPitches = 2 * CBall::kPitch;

/// 0.5 on Easy up to 2.0 on Skill Master.
float DifficultyFactor()
{
    // The setting moves the factor by 0.5 a step: 0 gives 0.5, 1 gives 1.0 and 3 gives 2.0.
    // Without an app the setting counts as 1, so points stay unscaled.
    const int difficulty = gGameApp != nullptr ? gGameApp->m_UserProfile.GetDifficult() : 1;
    return 1.0f + 0.5f * static_cast<float>(difficulty - 1);
}

/// Coloured stones only: no pusher, crush stone or bomb.
bool IsPlainColour(int colour)
{
    return colour != -1 && colour != 55 && colour != 56 && colour != 57;
}

} // namespace

// Without a board no text appears, but ExplosionOccured has added the points by then, so the score
// does not depend on it.
void CManager::AddCaption(TPoint<double> at, const char* text, int colour)
{
    if (mBoard == nullptr)
        return;
    ScoreCaption caption(1, static_cast<float>(at.mX), static_cast<float>(at.mY), text, 100);
    caption.SetColor(colour);
    mBoard->mCaptions.push_back(caption);
}

void CManager::ScoreSound(int semitones)
{
    if (gGameApp == nullptr || gGameApp->mSoundManager == nullptr)
        return;
    SoundInstance* sound = gGameApp->mSoundManager->GetSoundInstance(static_cast<unsigned int>(SOUND_CHAIN_PROGRESS));
    if (sound == nullptr)
        return;
    if (auto* tagged = dynamic_cast<DSoundInstance*>(sound))
        tagged->SetID(kChainSoundTag);
    sound->AdjustPitch(semitones);
    sound->SetVolume(sound->GetVolume() + 2 * gGameApp->GetSfxVolume());
    sound->SetPan(0);
    sound->Play(false, true);
}

// Pays one explosion of `count` stones by one of three rules: chain, combo or plain. UserMove
// clears mMoveScored and mCombo, so the chain rule can apply only to the first explosion of a
// move; those after it count as combos.
void CManager::ExplosionOccured(int count, int colour, TPoint<double> at)
{
    const float f = DifficultyFactor();
    char text[64];
    mSettled = true;

    bool shown = false;
    if (!mMoveScored && mChain > 1) {
        // With factor 1.0, a chain of 3 and 4 stones this is 3 * 4 * 20 = 240; the cast drops any
        // fraction.
        const int points = static_cast<int>(f * static_cast<float>(mChain * count * 20));
        mStats.mScore += points;
        std::snprintf(text, sizeof text, "%d", points);
        AddCaption(at, text, colour);
        std::snprintf(text, sizeof text, "%s x%d", "Chain", mChain);
        AddCaption(TPoint<double>(at.mX - 15, at.mY + 16), text, colour);
        if (mBoard != nullptr) {
            switch (mChain) {
            case 3: mBoard->AddComboInfo(2); break;   // "Good!"
            case 6: mBoard->AddComboInfo(3); break;   // "Solid!"
            case 9: mBoard->AddComboInfo(4); break;   // "Astonishing!"
            case 12: mBoard->AddComboInfo(5); break;  // "Smashtastic!"
            default: break;
            }
        }
        ScoreSound(mChain - 1);
        mStats.mChainCount += 1;
        mStats.mMaxChain = std::max(mStats.mMaxChain, static_cast<int32_t>(mChain));
        shown = true;
    }

    // Raised after the chain rule, so a chained explosion is also the first combo step of its move
    // and the next one shows "Combo x2".
    mCombo += 1;

    if (!shown && mCombo > 1) {
        // The chain rule multiplies by the stones, this one adds them: at factor 1.0 a second
        // explosion of 3 stones gives (2 + 3) * 20 = 100.
        const int points = static_cast<int>(f * static_cast<float>((mCombo + count) * 20));
        mStats.mScore += points;
        std::snprintf(text, sizeof text, "%d", points);
        AddCaption(at, text, colour);
        std::snprintf(text, sizeof text, "%s x%d", "Combo", mCombo);
        AddCaption(TPoint<double>(at.mX - 15, at.mY + 16), text, colour);
        ScoreSound(mCombo - 1);
        // The shake grows by 0.2 a step: 0.2 at combo 3, then the full 1.0 from combo 7 on.
        if (mCombo > 2 && mBoard != nullptr)
            mBoard->EnableEarthquake(std::min(static_cast<float>(mCombo - 2) * 0.2f, 1.0f), false);
        mStats.mComboCount += 1;
        mStats.mMaxCombo = std::max(mStats.mMaxCombo, static_cast<int32_t>(mCombo));
    } else if (!shown && mCombo == 1) {
        const int points = static_cast<int>(f * static_cast<float>(count * 20));
        mStats.mScore += points;
        std::snprintf(text, sizeof text, "%d", points);
        AddCaption(at, text, colour);
    }

    mMoveScored = true;
}

// The list runs from the head backwards, so `rear` follows `it`. Two neighbours of one colour with
// both links between them clear are still apart and may yet meet; a stone that is still entering
// counts as pending too.
bool CManager::ReactionPending() const
{
    for (const CWave& wave : mWaves) {
        for (auto it = wave.mBallsList.begin(); it != wave.mBallsList.end(); ++it) {
            if (it->mEntering)
                return true;
            auto rear = std::next(it);
            if (rear != wave.mBallsList.end() && !rear->mCFront && !it->mCBack && rear->mBallColor == it->mBallColor)
                return true;
        }
    }
    return false;
}

void CManager::ShowCombo()
{
    if (mComboBannerShown || ReactionPending())
        return;
    if (mCombo >= 3 && mBoard != nullptr) {
        mBoard->AddComboInfo(mCombo == 3 ? 0 : 1);  // "Avalanche!" or "Rumble!"
        mComboBannerShown = true;
    }
}

// Returns false once, when nothing is pending and mSettled is still clear, and sets mSettled in
// that same call. Further calls return true until the flag is cleared again.
bool CManager::BallDestroyed()
{
    if (mSettled || ReactionPending())
        return true;
    mSettled = true;
    return false;
}

// True means either that no check is due yet or that some colour has three usable stones. Only
// false says that a due check found no such colour.
bool CManager::MatchVisible(float step)
{
    mMatchCheckTime += step;
    if (mMatchCheckTime <= 9)
        return true;
    mMatchCheckTime = 0;

    std::map<int, int> counts;
    // The stone on the machine seeds its colour with 1, so two more of that colour in the chains
    // are enough.
    if (mBallOnMachine != nullptr && !mBallOnMachine->mPowerUp && IsPlainColour(mBallOnMachine->mBallColor)
        && ++counts[mBallOnMachine->mBallColor] >= 3)
        return true;
    for (const CWave& wave : mWaves) {
        for (const CBall& ball : wave.mBallsList) {
            if (ball.mPosInCurve <= kTwoPitches || ball.mPowerUp || !IsPlainColour(ball.mBallColor))
                continue;
            if (!ball.mUpperLayer && CheckCollisionWithCovers(ball.GetPosX(), ball.GetPosY()))
                continue;
            if (++counts[ball.mBallColor] >= 3)
                return true;
        }
    }
    return false;
}

void CManager::LightUpLastMatch()
{
    if (g_BallPulse > 0.3f)
        return;
    std::map<int, int> counts;
    for (CWave& wave : mWaves) {
        for (CBall& ball : wave.mBallsList) {
            ball.mLastMatch = false;
            counts[ball.mBallColor] += 1;
        }
    }
    if (mBallOnMachine != nullptr)
        counts[mBallOnMachine->mBallColor] += 1;

    int last = 0;
    int many = 0;
    for (const auto& [colour, count] : counts) {
        if (IsPlainColour(colour) && count > 2) {
            last = colour;
            many += 1;
        }
    }
    // Exactly one colour may qualify: 3 red and 2 blue stones light the red ones, 3 of each light
    // none. The marks were cleared during the count, so leaving here keeps them off.
    if (many != 1)
        return;
    for (CWave& wave : mWaves)
        for (CBall& ball : wave.mBallsList)
            if (ball.mBallColor == last)
                ball.mLastMatch = true;
}

} // namespace Talvo
