/*
 * Builds the chains of stones, tells when no match is left on the field, and hands out the bonus
 * shots. AddWave and AddBallsToWave spend a private copy of the level's run quotas, choose colours
 * through OtherColour and keep the pusher as the last stone of the list. EmitWaveCauseColors and
 * CheckBallsColorInWaves tally the plain colours of the chains and the machine's stone; the second
 * also clears the field step by step once mProgress reaches 1. AddBonusPowerUps fills
 * mMachineQueue, whose front stone moves to the machine when that is empty.
 */
#include "game/engine/CManager.h"

#include "game/app/GameApp.h"
#include "game/app/TaggedSound.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/StoneKinds.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "talvoappframework/core/TalvoAssert.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

namespace Talvo {

namespace {

constexpr int kPusherColour = -1;
constexpr int kComboClearBonus = 6;
constexpr int kComboLevelComplete = 8;
/// Two stone pitches from the path's start: a head still this close is
/// cleared without a blast.
constexpr double kCleanupEntry = 232.7273;

// These kinds stay out of the colour tallies, since they make no match by colour count there.
bool IsSpecial(int colour)
{
    return colour == kPusherColour || colour == StoneKind::kCrush || colour == StoneKind::kCracked ||
           colour == StoneKind::kBomb;
}

/// One length of run still to place: how many runs, of how many stones.
struct Run {
    int mCount;
    int mLength;
};

/// The level's quotas as entries of ascending length; a fresh copy for each
/// chain, so that the level's own counts never change.
std::vector<Run> Runs(const CLevel& level)
{
    // Entry i of the level's table holds the number of runs of length i + 1. A table of 0, 4, 3,
    // 0, 0, 0 gives {4, 2} and {3, 3}: four pairs and three triples.
    std::vector<Run> runs;
    for (int i = 0; i < 6; ++i)
        if (level.m_tChains[i] != 0)
            runs.push_back({level.m_tChains[i], i + 1});
    return runs;
}

// An entry past the end is ignored, so a level without quotas needs no check by the caller.
// Used-up entries are erased with the order kept, so entry 0 stays the shortest length left.
void UseRun(std::vector<Run>& runs, std::size_t entry)
{
    if (entry < runs.size() && --runs[entry].mCount <= 0)
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(entry));
}

} // namespace

// Makes a stone for the path's start from a level template. The settings below have to follow the
// assignment, which would otherwise overwrite them. Both links are set as for a stone inside a
// chain; the callers clear them at the ends.
CBall CManager::TemplateStone(int index, const CWave& wave) const
{
    CBall stone(static_cast<float>(wave.mPathPoints[0].mX), static_cast<float>(wave.mPathPoints[0].mY));
    stone = mLevel->mBallTemplates[index];
    stone.mPosInCurve = 0;
    stone.mBallSpeed = 0;
    stone.mCFront = true;
    stone.mCBack = true;
    stone.mPathLength = wave.mPathLength;
    return stone;
}

// Compares images, not indices, so `previous` may also be a crush stone or a bomb. `colours` must
// be at least 1 because of the modulo.
int CManager::OtherColour(int colours, int previous) const
{
    // The colours that differ from the previous one, drawn from uniformly;
    // with one colour in use none differs, and the one colour is kept.
    std::vector<int> others;
    for (int i = 0; i < colours; ++i)
        if (mLevel->mBallTemplates[i].mImageID != previous)
            others.push_back(i);
    if (others.empty())
        return rand() % colours;
    int pick = rand() % colours;
    // Ends only because `others` is not empty, so at least one index in the range passes. With
    // three colours and template 1 as the previous one, it draws until it gets 0 or 2.
    while (mLevel->mBallTemplates[pick].mImageID == previous)
        pick = rand() % colours;
    return pick;
}

// Builds one chain from head to pusher and appends it to mWaves: a single first stone, then runs
// with crush stones and bombs between them, until the quotas are spent. The length argument is not
// read; the quotas alone set the size.
void CManager::AddWave(int /*length*/, int colours, bool firstPath)
{
    int r = colours;
    TALVO_ASSERT(r!=0);  // levels always define a colour
    // Keeps rand() % colours from dividing by zero and the template index inside the table.
    colours = std::clamp(colours, 1, CLevel::kTemplateCount);
    CLevel& level = *mLevel;
    CWave wave = firstPath
        ? CWave(level.mPath1Points, level.mPath1Frames, level.mPath1Angles, level.GetPath1Length(false), this)
        : CWave(level.mPath2Points, level.mPath2Frames, level.mPath2Angles, level.GetPath2Length(false), this);
    if (!firstPath)
        wave.mOnPath2 = 1;

    int index = 0;
    // `index` is the next free number, so stones are numbered from the head, starting at 0.
    auto place = [&](CBall stone) {
        stone.mIndex = index++;
        wave.mBallsList.push_back(stone);
    };
    auto special = [&](int kind) {
        CBall stone = TemplateStone(0, wave);
        stone.mImageID = kind;
        stone.mImage = GetImageById(kind);
        stone.mBallColor = static_cast<int16_t>(kind);
        // SetBallOnMachine refuses a stone while this is not zero, so a crush stone cannot be
        // picked up until its hits are gone.
        stone.mCrushHits = kind == StoneKind::kCrush ? 2 : 0;
        return stone;
    };

    CBall first = TemplateStone(rand() % colours, wave);
    first.mCFront = false;
    int previous = first.mImageID;
    place(first);

    std::vector<Run> runs = Runs(level);
    // The single first stone is charged as one run of the shortest length, whatever that length
    // is.
    UseRun(runs, 0);
    int  bombs = 0;
    bool lastWasBomb = false;
    while (!runs.empty()) {
        const int colour = OtherColour(colours, previous);
        // Six draws in ten take the shortest length left, the rest pick evenly among all that are
        // left, so short runs are favoured.
        const int e = rand() % 10;
        const std::size_t entry = e <= 5 ? 0 : static_cast<std::size_t>(rand()) % runs.size();
        for (int i = 0; i < runs[entry].mLength; ++i)
            place(TemplateStone(colour, wave));
        previous = level.mBallTemplates[colour].mImageID;
        lastWasBomb = false;
        --runs[entry].mCount;
        // A bomb is drawn for only when no crush stone was placed, so at most one special stone
        // follows a run. The probabilities are percentages: 5 means 5 draws in 100.
        if (level.mProbCrushBall > 0 && rand() % 100 < level.mProbCrushBall) {
            place(special(StoneKind::kCrush));
            previous = StoneKind::kCrush;
        } else if (level.mProbBombBall > 0 && bombs < 2 && rand() % 100 < level.mProbBombBall) {
            place(special(StoneKind::kBomb));
            previous = StoneKind::kBomb;
            lastWasBomb = true;
            ++bombs;
        }
        if (runs[entry].mCount <= 0)
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(entry));
    }

    // Bombs come in pairs.
    if (bombs == 1) {
        // A lone bomb gets its partner at the end of the chain. If the chain already ends with a
        // bomb, the partner goes to the front instead, so that the two do not lie side by side.
        CBall bomb = special(StoneKind::kBomb);
        if (!lastWasBomb) {
            place(bomb);
        } else {
            // The old head now has a neighbour in front. The new bomb takes number 0, the others
            // move up by one, and `index` follows so that the pusher still gets the next free
            // number.
            wave.mBallsList.front().mCFront = true;
            bomb.mIndex = 0;
            wave.mBallsList.push_front(bomb);
            for (CBall& stone : wave.mBallsList)
                if (&stone != &wave.mBallsList.front())
                    ++stone.mIndex;
            ++index;
        }
    }

    CBall pusher(static_cast<float>(wave.mPathPoints[0].mX), static_cast<float>(wave.mPathPoints[0].mY));
    pusher.SetBallColor(kPusherColour);
    pusher.mFrameTimer = 0;
    pusher.mAnimSpeed = 5;
    pusher.mCFront = true;
    pusher.mCBack = false;
    pusher.mIndex = index;
    pusher.mBallSpeed = 0;
    pusher.mPosInCurve = 0;
    wave.AddBall(&pusher);

    // A bomb put at the front came with its front link set; nothing lies ahead of the head, so it
    // is cleared here.
    wave.mBallsList.front().mCFront = false;
    // New chains go to the back, which gives CheckWavesCollision the order it relies on: chains
    // ahead on a path come earlier in the list.
    mWaves.push_back(std::move(wave));
}

// Adds at least one stone between the last stones of a running chain and its pusher. A null or
// empty chain is left alone, because the pusher is found as the last element.
void CManager::AddBallsToWave(CWave* wave, int colours)
{
    if (wave == nullptr || wave->mBallsList.empty())
        return;
    colours = std::clamp(colours, 1, CLevel::kTemplateCount);
    CWave::BallIt pusher = std::prev(wave->mBallsList.end());
    pusher->mCFront = true;
    pusher->mCBack = false;

    CWave::BallIt before = pusher;
    auto insert = [&](int colour) {
        CBall stone = TemplateStone(colour, *wave);
        stone.mBallSpeed = before->mBallSpeed;
        stone.mIndex = before->mIndex;
        ++before->mIndex;
        // Each new stone goes in front of the one added before it, so the added part grows from
        // the pusher towards the head.
        before = wave->mBallsList.insert(before, stone);
    };

    int colour = rand() % colours;
    insert(colour);
    int previous = mLevel->mBallTemplates[colour].mImageID;
    int added = 1;
    std::vector<Run> runs = Runs(*mLevel);
    UseRun(runs, 0);
    // The limit is checked before a run, and a run is never cut short: with runs of 3 the count
    // goes 1, 4, 7 and then stops.
    while (!runs.empty() && added < 6) {
        colour = OtherColour(colours, previous);
        const std::size_t entry = static_cast<std::size_t>(rand()) % runs.size();
        for (int i = 0; i < runs[entry].mLength; ++i)
            insert(colour);
        added += runs[entry].mLength;
        previous = mLevel->mBallTemplates[colour].mImageID;
        UseRun(runs, entry);
    }
    // If the pusher was alone, the head is now an added stone that came with its front link set.
    wave->mBallsList.front().mCFront = false;
}

void CManager::CountColour(std::vector<ColorInfo>& counts, int colour)
{
    for (ColorInfo& info : counts)
        if (info.mColor == colour) {
            ++info.mCount;
            return;
        }
    counts.emplace_back(colour, 1);
}

// Returns true when no colour has three stones left, the machine's stone included. A power-up on
// the machine never opens a new colour entry.
bool CManager::EmitWaveCauseColors()
{
    std::vector<ColorInfo> counts;
    for (const CWave& wave : mWaves)
        for (const CBall& stone : wave.mBallsList)
            if (!IsSpecial(stone.mBallColor))
                CountColour(counts, stone.mBallColor);
    if (mBallOnMachine != nullptr) {
        auto known = std::find_if(counts.begin(), counts.end(),
                                  [&](const ColorInfo& info) { return info.mColor == mBallOnMachine->mBallColor; });
        if (known != counts.end())
            ++known->mCount;
        else if (!mBallOnMachine->mPowerUp)
            counts.emplace_back(mBallOnMachine->mBallColor, 1);
    }
    const bool none = std::none_of(counts.begin(), counts.end(), [](const ColorInfo& info) { return info.mCount > 2; });
    // The clear bonus is shown when no plain stone is counted at all, or just one while the
    // machine holds a stone.
    if (none && mBoard != nullptr &&
        (counts.empty() || (counts.size() == 1 && counts.front().mCount == 1 && mBallOnMachine != nullptr)))
        mBoard->AddComboInfo(kComboClearBonus);
    return none;
}

// Looks for the end of the level. One chain in the roll-out state sets mRollOut, and from then on
// this method returns at once; SetBallOnMachine gives out no more stones either.
void CManager::CheckBallsColorInWaves()
{
    if (mRollOut)
        return;
    std::vector<ColorInfo> counts;
    for (const CWave& wave : mWaves) {
        if (wave.GetWaveState() == CWave::kRollOut) {
            mRollOut = true;
            return;
        }
        if (wave.mBallsList.size() < 2)
            return;
        for (const CBall& stone : wave.mBallsList)
            if (!IsSpecial(stone.mBallColor))
                CountColour(counts, stone.mBallColor);
    }
    if (mBallOnMachine != nullptr) {
        auto known = std::find_if(counts.begin(), counts.end(),
                                  [&](const ColorInfo& info) { return info.mColor == mBallOnMachine->mBallColor; });
        if (known != counts.end())
            ++known->mCount;
        else if (!mBallOnMachine->mPowerUp)
            counts.emplace_back(mBallOnMachine->mBallColor, 1);
    }
    const bool none = std::none_of(counts.begin(), counts.end(), [](const ColorInfo& info) { return info.mCount > 2; });
    if (!none || mProgress < 1)
        return;

    if (!mEndBannerShown) {
        if (mBoard != nullptr)
            mBoard->AddComboInfo(kComboLevelComplete);
        mEndBannerShown = true;
    }
    // Counts the calls that get this far: twenty return here, the next one does a clearing step
    // and sets the count back to 0. Heads therefore go one at a time per chain.
    if (++mCleanupTicks <= 20)
        return;
    for (auto it = mWaves.begin(); it != mWaves.end();) {
        CWave& wave = *it;
        wave.SetWaveState(CWave::kForward);
        if (wave.mBallsList.empty()) {
            ++it;
            continue;
        }
        CBall& head = wave.mBallsList.front();
        const int x = static_cast<int>(head.mPosX);
        const int y = static_cast<int>(head.mPosY);
        // ReleaseSounds must come before the erase, which destroys the chain. The iterator moves
        // on through the result of erase, so it must not be advanced here as well.
        if (head.mPosInCurve < kCleanupEntry) {
            wave.mBallsList.clear();
            wave.ReleaseSounds();
            it = mWaves.erase(it);
        } else if (wave.mBallsList.size() == 1) {
            const int at = static_cast<int>(head.mPosInCurve);
            if (mBoard != nullptr) {
                mBoard->EmitBonuses(x, y);
                mBoard->EmitPusher(x, y, 3, wave.mPathPoints, at, wave.mPathAngles[at]);
            }
            PlayTaggedSound(SOUND_PUSHER_CRUSH, 360, 0, -1);
            wave.mBallsList.clear();
            wave.ReleaseSounds();
            it = mWaves.erase(it);
        } else {
            if (mBoard != nullptr)
                mBoard->EmitBallExlosion(x, y, head.mImageID);
            PlayTaggedSound(SOUND_MATCH_NORMAL, 356, 0, 0.6);
            // More than one stone is left in this branch, so there is a new head after the pop,
            // and its link to the removed stone has to be cleared.
            wave.mBallsList.pop_front();
            wave.mBallsList.front().mCFront = false;
            ++it;
        }
    }
    mCleanupTicks = 0;
}

// Acts once, in game mode 0 only, as mOwnRollIn blocks any further call until it is cleared. The
// rewards are read as fireballs, spears and lightnings; negative counts and a missing app give
// none.
void CManager::AddBonusPowerUps()
{
    if (mOwnRollIn || mGameMode != 0)
        return;
    const int32_t* rewards = mApp != nullptr ? mApp->m_UserProfile.m_BonusPowerups[0] : nullptr;
    const int fireballs = rewards != nullptr ? std::max(0, rewards[0]) : 0;
    const int spears = rewards != nullptr ? std::max(0, rewards[1]) : 0;
    const int lightnings = rewards != nullptr ? std::max(0, rewards[2]) : 0;
    const long total = static_cast<long>(fireballs) + spears + lightnings;

    mRollInFraction = mLevel->mWaveStartAccelerationPos;
    // Each shot adds a tenth, up to 0.8: from a start of 0.4, three shots give 0.7 and five give
    // 0.8. Without shots the level's own value stands, even above 0.8.
    if (total > 0)
        mRollInFraction = std::min(mRollInFraction + 0.1f * static_cast<float>(total), 0.8f);
    mOwnRollIn = true;

    const float x = mMachine != nullptr ? mMachine->mPosX + 33.5f : 0;
    const float y = mMachine != nullptr ? mMachine->mPosY - 10 : 0;
    // The queue holds raw pointers and owns these stones until one moves to mBallOnMachine;
    // UpdateBallOnMachine deletes a shot that is used up at the top.
    auto shot = [&](int kind, float scale, float dx, float dy, float rotate, float anim) {
        auto* stone = new CBall(x, y);
        stone->mImageID = kind;
        stone->mImage = GetImageById(kind);
        stone->mBallColor = static_cast<int16_t>(kind);
        stone->mPowerUp = true;
        stone->mEntering = true;
        stone->mScale = scale;
        stone->mDrawOffsetX = dx;
        stone->mDrawOffsetY = dy;
        stone->mRotateSpeed = rotate;
        stone->mAnimSpeed = anim;
        return stone;
    };
    auto insertAnywhere = [&](CBall* stone) {
        if (mMachineQueue.empty()) {
            mMachineQueue.push_back(stone);
            return;
        }
        // After the drawn stone, so the first queued shot stays in front.
        auto at = mMachineQueue.begin();
        // With three stones queued the step is 1, 2 or 3, and 3 puts the new shot at the end. The
        // empty queue is handled above, so the modulo never sees zero.
        std::advance(at, rand() % static_cast<int>(mMachineQueue.size()) + 1);
        mMachineQueue.insert(at, stone);
    };
    for (int i = 0; i < fireballs; ++i)
        mMachineQueue.push_back(shot(StoneKind::kFireballShot, 1.5f, -12, -23, 0, 4));
    for (int i = 0; i < spears; ++i) {
        insertAnywhere(shot(StoneKind::kSpearShot, 1, -5, -6, 7, 5));
        // Assigned, not summed, so two spears still start from 7 shots. UpdateBallOnMachine takes
        // one off for each throw that leaves the top.
        mSpearShots = 7;
        mSpearThrows = 0;
    }
    for (int i = 0; i < lightnings; ++i) {
        CBall* stone = shot(StoneKind::kLightningShot, 0.5f, 0, 6, 7, 1);
        stone->mFrameCount = 10;
        insertAnywhere(stone);
    }

    if (total > 0) {
        mBonusPowerupsAdded = true;
        // If the machine already holds a stone, the queue waits until UpdateBallOnMachine has used
        // that one up. Popping the pointer leaves the stone with a single owner.
        if (mBallOnMachine == nullptr && !mMachineQueue.empty()) {
            mBallOnMachine = mMachineQueue.front();
            mMachineQueue.pop_front();
            if (mMachine != nullptr) {
                mMachine->mHolding = true;
                mMachine->mBallArriving = false;
                mMachine->mBallSeated = true;
            }
        }
    }
}

} // namespace Talvo
