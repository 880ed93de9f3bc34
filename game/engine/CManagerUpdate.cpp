// The level's tick by game mode: feeding the paths, braking, the chains'
// own updates, Survival rounds, the danger music and the won and lost ends.
#include "game/engine/CManager.h"

#include "game/app/GameApp.h"
#include "game/app/TaggedSound.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/field/BonusInfo.h"
#include "game/field/Board.h"
#include "game/field/CUpperGuiBar.h"
#include "game/res/Res.h"
#include "talvoappframework/core/TalvoAssert.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/sound/MusicInterface.h"
#include "talvoappframework/sound/SoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace Talvo {

namespace {

// UpdateGame stops the shake sound by this tag and then stores kRollOutTag in its place, so the
// swap of sounds happens only once per roll-out.
constexpr int    kShakeTag = 363;
constexpr int    kRollOutTag = 380;
constexpr int    kNewLandTag = 353;
constexpr double kPitch = CBall::kPitch;

// CWave compares mGameMode with the bare values 1 and 2, so these numbers cannot be changed here
// alone.
enum Mode { kClassic = 0, kStrategy = 1, kSurvival = 2 };

// The head is the first element of the list. With the head at 850 on a path of 1000 this gives
// 0.85; an empty chain counts as 0, as if it stood at the start.
float HeadFraction(const CWave& wave)
{
    if (wave.mBallsList.empty() || wave.mPathLength <= 0)
        return 0;
    return static_cast<float>(wave.mBallsList.front().mPosInCurve / wave.mPathLength);
}

// The pusher is the last element, so its share of the path tells how much room the chain has left
// behind it for the next one.
float PusherFraction(const CWave& wave)
{
    if (wave.mBallsList.empty() || wave.mPathLength <= 0)
        return 0;
    return static_cast<float>(wave.mBallsList.back().mPosInCurve / wave.mPathLength);
}

} // namespace

// Returns 0 to go on and -1 when the level has ended, with mMissionStatus telling won from lost.
// The bonus game is not dispatched here and advances the pulse itself.
int CManager::Update()
{
    mPulseAngle += 0.06f;
    // Maps the sine from -1..1 to 0..1. At 0.06 a tick one full pulse takes about 105 ticks.
    g_BallPulse = static_cast<float>(0.5 * (std::sin(mPulseAngle) + 1));
    switch (mGameMode) {
    case kClassic: return UpdateClassicGame();
    case kStrategy: return UpdateStrategyGame();
    case kSurvival: return UpdateSurvivalGame();
    default: return -1;
    }
}

int CManager::UpdateClassicGame()
{
    return UpdateGame(kClassic);
}

int CManager::UpdateStrategyGame()
{
    return UpdateGame(kStrategy);
}

int CManager::UpdateSurvivalGame()
{
    return UpdateGame(kSurvival);
}

// The order of the steps matters. Brakes act before the chains move, and the Survival round change
// resets mDestroyed before the decision, which would otherwise take a reached target for a win.
int CManager::UpdateGame(int mode)
{
    const int colours = mLevel->mActiveBalls;
    const int length = mLevel->GetWaveLength();

    // 1. Feeding.
    if (!mWaves.empty()) {
        if (mRollOut) {
            if (mBoard != nullptr && mBoard->mShakeSoundTag == kShakeTag && mBoard->ShakeSound() != nullptr &&
                gGameApp != nullptr) {
                if (auto* sounds = dynamic_cast<DSoundManager*>(gGameApp->mSoundManager))
                    sounds->StopSound(kShakeTag);
                mBoard->mShakeSound =
                    gGameApp->mSoundManager->GetSoundInstance(static_cast<unsigned int>(SOUND_ROLL_OUT));
                mBoard->mShakeSoundTag = kRollOutTag;
                if (auto* next = dynamic_cast<DSoundInstance*>(mBoard->mShakeSound))
                    next->SetID(kRollOutTag);
            }
            // CWave::UpdateWave sets mRollOut as soon as one chain rolls out. From then on each
            // chain is forced out on every tick and the feeding below is skipped.
            for (CWave& wave : mWaves)
                wave.SetWaveState(CWave::kRollOut);
        } else if (mDestroyed < mTargetBalls) {
            if (!mLevel->mSecondPath) {
                if (PusherFraction(mWaves.back()) >= mLevel->mWaveSpawn)
                    AddWave(length, colours, true);
            } else {
                for (int path = 0; path < 2; ++path) {
                    const CWave* last = nullptr;
                    for (const CWave& wave : mWaves)
                        if (wave.mOnPath2 == path)
                            last = &wave;
                    // Each path is judged by the last chain listed for it. A path that has none
                    // gets a chain at once, whatever the other path holds.
                    if (last == nullptr || PusherFraction(*last) >= mLevel->mWaveSpawn)
                        AddWave(length, colours, path == 0);
                }
            }
        }
    }

    // 2.
    ShowCombo();

    // 3. The stop timer; Survival brakes rolling-out chains too.
    if (mStopTimer > 0) {
        mStopTimer -= 1;
        for (CWave& wave : mWaves) {
            const short state = wave.GetWaveState();
            // A chain that is rolling in is exempt, or a running stop would halt its entry.
            if (state != CWave::kRollIn && (mode == kSurvival || state != CWave::kRollOut))
                wave.StopWave();
        }
    }

    if (mode == kStrategy) {
        if (mBallOnMachine == nullptr && !BallDestroyed() && gGameApp != nullptr)
            Stop(gGameApp->m_StrategyTimers[1]);
        if (!MatchVisible(1) && mStopTimer <= 0)
            Stop(0.1f);
        // In Strategy the timer works the other way round: CWave::NewCalcSpeed drives the rear
        // part only while the timer runs, so here a spent timer is what brakes the chains.
        if (mStopTimer <= 0) {
            for (CWave& wave : mWaves) {
                const short state = wave.GetWaveState();
                if (state != CWave::kRollIn && state != CWave::kRollOut && state != CWave::kEntering)
                    wave.StopWave();
            }
        } else {
            mStopTimer -= 1;
        }
    }

    // 4. Stones on the field, pushers not counted.
    int stones = 0;
    // The cast comes before the subtraction, so an empty chain would count as -1 instead of
    // wrapping round to a huge number.
    for (const CWave& wave : mWaves)
        stones += static_cast<int>(wave.mBallsList.size()) - 1;

    // 5.
    LightUpLastMatch();

    // 6. Low stock.
    if (!mRollOut && stones <= 2 * colours + 2) {
        if (mDestroyed >= mTargetBalls)
            CheckBallsColorInWaves();
        else if (EmitWaveCauseColors())
            AddWave(length, colours, true);
    }

    // 7. Every chain once; a merge tells where to go on.
    bool lost = false;
    // An erased chain hands over the iterator to its successor. CheckWavesCollision returns the
    // same iterator when nothing merged; any other value is taken as the place to continue,
    // because the current chain may be gone.
    for (WaveIt it = mWaves.begin(); it != mWaves.end();) {
        const int result = it->UpdateWave();
        if (result == -1) {
            it = mWaves.erase(it);
            mMissionStatus = false;
            lost = true;
        } else if (result == 0) {
            it = mWaves.erase(it);
        } else {
            WaveIt next = CheckWavesCollision(it);
            it = next == it ? std::next(it) : next;
        }
    }

    // 8.
    mProgress = mTargetBalls > 0 ? static_cast<double>(mDestroyed) / mTargetBalls : 0;

    // Reaching the target in Survival starts a new round instead of ending the level. An empty
    // field gets its chain first, still with the colour count and length read at the start of this
    // tick.
    if (mode == kSurvival && mDestroyed >= mTargetBalls) {
        if (mWaves.empty())
            AddWave(length, colours, true);
        mSurvivalRound += 1;
        // Must follow the increment, since it reads mSurvivalRound, and it also sets the
        // mTargetBalls that the next round is measured against.
        SurvivalProgress();
        if (mBoard != nullptr)
            mBoard->InsertBonusInfo(new PteroBonusInfo(mSurvivalRound + 1));
        mDestroyed = 0;
        mProgress = 0;
        PlayTaggedSound(SOUND_MAP_STEP_NEW_LAND, kNewLandTag);
        if (mBoard != nullptr) {
            mBoard->EmitFullBar();
            if (mBoard->mUpperGuiBar != nullptr)
                mBoard->mUpperGuiBar->ShowGlow();
        }
    }

    // 9. Decision.
    if (mWaves.empty()) {
        // A loss goes before the target test, so a chain lost on the tick that empties the field
        // loses the level even if enough stones were destroyed.
        if (lost) {
            mMissionStatus = false;
            return -1;
        }
        if (mDestroyed >= mTargetBalls) {
            mMissionStatus = true;
            HidePteranodon();
            return -1;
        }
        // Cleared too early: a new chain, and the level goes on.
        mMissionStatus = false;
        AddWave(length, colours, true);
    }
    UpdateMusic();
    UpdatePteranodon(false);
    return 0;
}

// The bonus round has no brakes, merges or low-stock feeding, and it returns 0 on every path, so
// it does not report an end by itself.
int CManager::UpdateBonusGame()
{
    mPulseAngle += 0.06f;
    g_BallPulse = static_cast<float>(0.5 * (std::sin(mPulseAngle) + 1));
    const int colours = mLevel->mActiveBalls;

    // Refills are judged by the stone in front of a chain's pusher; a chain
    // that holds only its pusher has none and is not refilled.
    const auto frontOfPusher = [](const CWave& wave) {
        // The value -1 lies below both thresholds used below, 0 and one pitch, so a lone pusher
        // fails either test.
        return wave.mBallsList.size() < 2 ? -1.0 : std::prev(wave.mBallsList.end(), 2)->mPosInCurve;
    };
    if (!mWaves.empty()) {
        if (mRollOut) {
            for (CWave& wave : mWaves)
                wave.SetWaveState(CWave::kRollOut);
        } else if (mDestroyed < mTargetBalls) {
            if (mLevel->mSecondPath) {
                CWave& last = mWaves.back();
                if (frontOfPusher(last) > 0)
                    AddBallsToWave(last, colours);
                if (mWaves.size() >= 2) {
                    CWave& before = *std::prev(mWaves.end(), 2);
                    if (frontOfPusher(before) >= kPitch)
                        AddBallsToWave(before, colours);
                }
            } else if (frontOfPusher(mWaves.front()) >= kPitch) {
                AddBallsToWave(mWaves.front(), colours);
            }
        }
    }
    for (WaveIt it = mWaves.begin(); it != mWaves.end();) {
        const int result = it->UpdateWave();
        // Unlike in UpdateGame, a result of -1 costs nothing here: the chain is just removed.
        it = result == -1 || result == 0 ? mWaves.erase(it) : std::next(it);
    }
    UpdateMusic();
    return 0;
}

// A single match can overshoot the target, hence the clamp: 35 of 70 gives 0.5 and 72 of 70 gives
// 1. Without a target the bar is full after the first destroyed stone.
float CManager::GetProgress() const
{
    if (mTargetBalls <= 0)
        return mDestroyed > 0 ? 1.0f : 0.0f;
    return std::clamp(static_cast<float>(mDestroyed) / static_cast<float>(mTargetBalls), 0.0f, 1.0f);
}

float CManager::GetDistance()
{
    if (mWaves.empty())
        return 0;
    if (!mLevel->mSecondPath)
        return HeadFraction(mWaves.front());
    return std::max(GetDistance(0), GetDistance(1));
}

// Uses the first listed chain of the path. On a level with one path, path 1 reports 0; with two
// paths, any value other than 0 means the second.
float CManager::GetDistance(int path)
{
    if (mWaves.empty())
        return 0;
    if (!mLevel->mSecondPath)
        return path == 1 ? 0.0f : HeadFraction(mWaves.front());
    const int wanted = path == 0 ? 0 : 1;
    for (const CWave& wave : mWaves)
        if (wave.mOnPath2 == wanted)
            return HeadFraction(wave);
    return 0;
}

float CManager::GetSurvivalSpeed()
{
    const float extra = mBoard != nullptr && mBoard->mRightHeld ? 5.0f : 0.0f;
    const int r = mSurvivalRound;
    const bool twoPaths = mLevel != nullptr && mLevel->mSecondPath;
    if (r <= 0)
        return (twoPaths ? 1.2f : 2.0f) + extra;
    // Each round adds 1.2 / i, but at least 0.1. On one path rounds 0 to 3 give 2, 3.2, 3.8 and
    // 4.2, and from round 12 on the gain is 0.1. Two paths add 1 / i and scale the sum by 0.6, so
    // round 1 gives 1.8.
    float s = 2;
    for (int i = 1; i <= r; ++i)
        s += std::max((twoPaths ? 1.0f : 1.2f) / static_cast<float>(i), 0.1f);
    return (twoPaths ? 0.6f * s : s) + extra;
}

void CManager::SurvivalProgress()
{
    const int r = mSurvivalRound;
    const bool twoPaths = mLevel->mSecondPath;

    // Three colours in round 1, four from round 2, five from round 6 and six from round 12.
    const int colours = 3 + (r > 1) + (r > 5) + (r > 11);
    for (int i = 0; i < colours; ++i) {
        mLevel->mBallTemplates[i].mImageID = 58 + i;
        mLevel->mBallTemplates[i].mImage = GetImageById(58 + i);
    }
    mLevel->mActiveBalls = colours;

    // The cast cuts the fraction, so bombs get 1 in rounds 3 to 12 and 2 from round 13. Crush
    // stones follow the same steps four rounds later.
    mLevel->mProbBombBall = r <= 2 ? 0 : static_cast<int>(1 + (r - 3) / 10.0);
    mLevel->mProbCrushBall = r <= 6 ? 0 : static_cast<int>(1 + (r - 7) / 10.0);

    float chance = 0.15f;
    if (r > 13)
        chance = 0.2f;
    else if (r > 5)
        chance = 0.18f;
    mLevel->mPowerupProb = chance + (twoPaths ? 0.02f : 0.0f);

    const int target = twoPaths ? 84 : 70;
    mLevel->mBallsRequired = target;
    mTargetBalls = target;

    mLevel->mPowerups.clear();
    const struct {
        int   mKind;
        float mWeight;
    } kTable[] = {{176, 1.0f}, {167, 0.3f}, {172, 0.4f}, {170, 1.1f}, {166, 1.0f},
                  {171, 1.1f}, {164, 1.1f}, {168, 1.0f}, {165, 0.7f}};
    for (const auto& entry : kTable)
        mLevel->mPowerups.emplace_back(entry.mKind, entry.mWeight, 1);

    int* quota = mLevel->m_tChains;
    // Starts again from the loaded table each round, so that the changes below do not pile up.
    // Entry i counts runs of i + 1 stones.
    std::copy(mLevel->mLoadedChains, mLevel->mLoadedChains + 6, quota);
    const auto highest = [quota] {
        for (int i = 5; i >= 0; --i)
            if (quota[i] > 0)
                return i;
        return -1;
    };
    const auto lowest = [quota] {
        for (int i = 0; i < 6; ++i)
            if (quota[i] > 0)
                return i;
        return -1;
    };
    // Shortens one of the longest runs by a stone: {4, 3, 2, 1, 0, 0} becomes {4, 3, 3, 0, 0, 0},
    // which holds 19 stones instead of 20. Runs of one stone cannot shrink, hence l > 0.
    const auto moveMax = [&] {
        const int l = highest();
        if (l > 0) {
            quota[l - 1] += 1;
            quota[l] -= 1;
        }
    };
    const auto removeMin = [&] {
        const int f = lowest();
        if (f >= 0)
            quota[f] -= 1;
    };
    if (r > 5 && r <= 11) {
        moveMax();
    } else if (r > 11 && r <= 18) {
        removeMin();
    } else if (r > 18) {
        moveMax();
        removeMin();
    }

    int LoadedWaveLength = 0;
    for (int i = 0; i < 6; ++i)
        LoadedWaveLength += (i + 1) * quota[i];
    // The sum must not exceed the chain's length, because the difference goes into single stones:
    // a length of 30 with 29 planned adds one single, while a surplus would lower quota[0].
    TALVO_ASSERT(LoadedWaveLength <= mLevel->GetWaveLength());
    quota[0] += mLevel->GetWaveLength() - LoadedWaveLength;
}

void CManager::UpdateMusic()
{
    MusicInterface* music = gGameApp != nullptr ? gGameApp->mMusicInterface : nullptr;
    const int track = mLevel->GetMusicID();
    const bool bonus = mBoard != nullptr && mBoard->IsBonus();
    if (bonus) {
        if (music != nullptr && !music->IsPlaying(track))
            music->FadeIn(track, -1, 0.002, false);
        return;
    }

    const float d = GetDistance();
    if (WarningSound() != nullptr) {
        const auto apply = [this] {
            mWarningSound->SetVolume(mMusicVolume);
            mWarningSound->SetBaseVolume(mMusicVolume);
        };
        // The warning fades by 0.002 a tick, so a full fade takes about 500 ticks. A head that
        // comes back while the sound is fading out finds it still playing, and the volume rises
        // from where it was.
        if (d > 0.85f) {
            if (!mWarningSound->IsPlaying()) {
                mWarningSound->SetVolume(0);
                mWarningSound->SetBaseVolume(0);
                mWarningSound->Play(true, false);
            }
            if (mMusicVolume < 1) {
                mMusicVolume += 0.002;
                apply();
            }
        } else if (mWarningSound->IsPlaying()) {
            mMusicVolume -= 0.002;
            apply();
            if (mMusicVolume <= 0) {
                mMusicVolume = 0;
                mWarningSound->Stop();
            }
        }
    }

    if (music == nullptr)
        return;
    // The IsPlaying tests make each cross-fade start once, not on every tick. Between 0.8 and 0.85
    // the danger track plays without the warning sound.
    if (d > 0.8f && !music->IsPlaying(track + 1)) {
        music->FadeOut(track, true, 0.002);
        music->FadeIn(track + 1, 9, 0.002, false);
    } else if (d <= 0.8f && !music->IsPlaying(track)) {
        music->FadeOut(track + 1, true, 0.002);
        music->FadeIn(track, 9, 0.002, false);
    }
}

} // namespace Talvo
