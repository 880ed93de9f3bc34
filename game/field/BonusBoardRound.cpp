// The bonus round's play: the tick and the frame, the obelisk waves, shots
// against the obelisks, the flying icons and the counter grid.
#include "game/field/BonusBoard.h"

#include "game/app/GameApp.h"
#include "game/app/TaggedSound.h"
#include "game/campaign/CStatWidget.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CManager.h"
#include "game/engine/CWave.h"
#include "game/field/CMonolit.h"
#include "game/field/CPowerBonus.h"
#include "game/field/CUpperGuiBar.h"
#include "game/field/Particle.h"
#include "game/res/Res.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/platform/WindowShell.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace Talvo {

namespace {

constexpr int kMonolithLayer = 10;
// Points for a colour match. An icon of kind 3 pays the same again on landing, so such an obelisk
// brings 2500 in total.
constexpr int kMatchAward = 1250;

int Columns(const Image* image)
{
    // At least 1, because the result is used as a divisor for the width of one cel.
    return image != nullptr && image->mNumCols > 0 ? image->mNumCols : 1;
}

/// The census entry with the most stones, ties to the lowest colour; -1 when empty.
int BestColour(const std::vector<BonusBoard::ColourCount>& census)
{
    int best = -1;
    // The strict comparison keeps the earlier entry on a tie: counts of 3, 5, 5 give index 1.
    for (size_t i = 0; i < census.size(); ++i)
        if (best < 0 || census[i].mCount > census[static_cast<size_t>(best)].mCount)
            best = static_cast<int>(i);
    return best;  // the census is in rising colour order, so ties keep the first
}

// Undoes the detaching and hiding done in AddedToManager. It runs on every paused tick, so
// visibility is tested before it is switched.
void AttachCursor()
{
    SetMouseDetached(false);
    if (!IsSystemCursorVisible())
        SetSystemCursorVisible(true);
}

} // namespace

// Counts across all waves. The map sorts by image id, which BestColour relies on for its ties.
// Counts of 1, 4 and 3 for images 2, 5 and 7 give {5, 4} and {7, 3}.
std::vector<BonusBoard::ColourCount> BonusBoard::ColourCensus() const
{
    std::map<int, int> counts;
    if (mLevelManager != nullptr)
        for (const CWave& wave : mLevelManager->mWaves)
            for (const CBall& stone : wave.mBallsList)
                if (stone.mBallColor != -1)
                    ++counts[stone.mImageID];
    std::vector<ColourCount> census;
    for (const auto& [colour, count] : counts)
        if (count > 1)
            census.push_back({colour, count});
    return census;
}

int BonusBoard::TakePower()
{
    // The random choice leaves out 3, as do the padding and the replacements in LoadPowerUps, so a
    // power of 3 comes only from an entry in the set file.
    if (mPowerQueue.empty())
        return rand() % 3;
    const int power = mPowerQueue.front();
    mPowerQueue.erase(mPowerQueue.begin());
    return power;
}

void BonusBoard::SetUpFirstMonolith()
{
    // Cleared before the list is looked at, so a map without obelisks is not tried again on each
    // frame.
    mFirstMonolithPending = false;
    const std::vector<CMonolit*> monoliths = Monoliths(kMonolithLayer);
    if (monoliths.empty())
        return;
    CMonolit* first = monoliths.front();
    first->mActive = true;
    const std::vector<ColourCount> census = ColourCensus();
    const int best = BestColour(census);
    // With no colour of two or more stones the obelisk keeps the colour it already has.
    if (best >= 0)
        first->SetMonolitColor(census[static_cast<size_t>(best)].mColor);
    first->SetPowerID(TakePower());
    first->mShowTimer = 0;
    if (mLevelManager->mLevel != nullptr) {
        first->mRiseSpeed = mLevelManager->mLevel->mMonoSpeed;
        first->mFrameCount = mLevelManager->mLevel->mMonoShowTime;
    }
    // Counts as raised from now on; UpdateMonolits moves it to mMonolithsDone once it has gone
    // down.
    mMonolithsRaised += 1;
}

// Raises the flags that stop the round. UpdateF sees mLevelEnd and opens the result screen, and
// the false mLevelWon makes it leave out everything after the bar's update.
void BonusBoard::EndRound()
{
    if (mLevelManager != nullptr) {
        mLevelManager->mMissionStatus = true;
        mLevelManager->mRollOut = false;
    }
    mBonusPosInPath1 = 50;
    mLevelEnd = true;
    mLevelWon = false;
}

// ------------------------------------------------------------------ tick

void BonusBoard::Update()
{
    // Comes before the early returns, so it also runs while the round is paused or failed.
    TakeHeldRelease();
    if (mSetUpFailed || mLevelManager == nullptr)
        return;
    MarkDirty();
    CManager* manager = mLevelManager;
    CMachine* launcher = manager->mMachine;
    // An open child widget, such as the result screen, stops play just as a pause does.
    if (mPaused || mFocusLost || !mWidgets.empty()) {
        AttachCursor();
        return;
    }
    if (manager->mIntroRunning || manager->mIntroCountdown > 0) {
        // The glide waits until the fade is over.
        if (manager->mIntroFade <= 0 && manager->mIntroCountdown > 0) {
            if (mMachineArrived) {
                manager->mIntroMachineX = mMouseX - 56.5;
            } else {
                // d is the gap between launcher and pointer, h the number of ticks left. A gap of
                // 500 with a countdown of 250 gives h = 125 and a step of 4; next tick 496 / 124
                // is 4 again, so the speed stays even for a still pointer. The lower bound of 1
                // prevents a division by zero.
                const float d = static_cast<float>(mMouseX - manager->mIntroMachineX - 56.5);
                const int h = std::max(1, manager->mIntroCountdown / 2);
                manager->mIntroMachineX += std::fabs(d / static_cast<float>(h)) * (d < 0 ? -1.0 : d > 0 ? 1.0 : 0.0);
                // True when the step did not shrink the gap, which is the case once d is zero or
                // the pointer lies to the left. From then on the launcher follows the pointer
                // directly.
                if (mMouseX - manager->mIntroMachineX - 56.5 >= d)
                    mMachineArrived = true;
            }
            manager->mIntroCountdown -= 2;
        }
        if (gTalvoAppBase != nullptr)
            gTalvoAppBase->SetCursor(11);
        UpdateMachine(1);
        return;
    }
    // Without chains or after the end there is nothing to take or shoot, so clicks are not handled
    // below.
    if (manager->mWaves.empty() || mLevelEnd) {
        if (mLevelWon)
            manager->UpdatePteranodon(true);
        return;
    }
    manager->UpdateBonusGame();
    if (gTalvoAppBase != nullptr)
        gTalvoAppBase->SetCursor(11);
    UpdateMachine(1);
    if (!mLeftClick || launcher == nullptr || !launcher->GetStatus())
        return;
    // The first click takes a stone onto the launcher and the next one shoots it. If no stone
    // could be taken, the click is left set and is tried again on the next tick.
    if (manager->mBallOnMachine == nullptr) {
        if (manager->SetBallOnMachine()) {
            manager->UserMove(false);
            if (manager->mBallOnMachine != nullptr)
                manager->mBallOnMachine->mIndex = -1;
            mLeftClick = false;
            PlayTaggedSound(SOUND_BALL_TAKE, 343);
        }
    } else if (!launcher->mBallArriving) {
        mLeftClick = false;
        if (!manager->mBallOnMachine->GetCanMove()) {
            manager->mBallOnMachine->EnableMove();
            launcher->mBallArriving = false;
            launcher->mBallSeated = false;
            PlayTaggedSound(SOUND_BALL_SHOOT, 341);
        }
    }
}

// ----------------------------------------------------------------- frame

void BonusBoard::UpdateFullRows(float dt)
{
    for (int k = 0; k < 3; ++k) {
        // Waits until the third icon has grown in. While the row shrinks its counter stays 3,
        // which also keeps UpdateMonolits from ending the round before the reward is credited.
        if (mPowerCounters[k] != 3 || mCounterIcons[k][2] == nullptr || mCounterIcons[k][2]->mPulsePhase < 2)
            continue;
        bool emptied = false;
        for (CPowerBonus* icon : mCounterIcons[k]) {
            if (icon == nullptr)
                continue;
            icon->mPulse = false;
            // At dt 1 an icon of scale 1 takes about 100 ticks to vanish.
            icon->mScale -= 0.01f * dt;
            if (icon->mScale <= 0)
                emptied = true;
        }
        // One icon at zero is enough to empty the row. Icons, counter and reward change together,
        // so the row is credited once.
        if (emptied) {
            ResetRow(k);
            mPowerCounters[k] = 0;
            mPowerRewards[k] += 1;
        }
    }
}

void BonusBoard::UpdateF(float dt)
{
    if (mSetUpFailed || mLevelManager == nullptr)
        return;
    CManager* manager = mLevelManager;
    FollowPointer();

    // Climbs from 0 to 1 in 30 ticks while the launcher has a stone and falls back as fast;
    // DrawGame turns it into the chains' alpha.
    if (manager->mBallOnMachine != nullptr)
        mChainDim = std::min(1.0f, mChainDim + dt / 30);
    else
        mChainDim = std::max(0.0f, mChainDim - dt / 30);

    // Stands before the pause test, so a full row goes on shrinking while the round is paused. The
    // entry step below does too.
    UpdateFullRows(dt);

    if (manager->mIntroRunning || manager->mIntroCountdown > 0) {
        UpdateInit(dt);
        // Waits for the chains, because the first obelisk's colour is taken from a census of their
        // stones.
        if (mFirstMonolithPending && !manager->mWaves.empty())
            SetUpFirstMonolith();
    }
    if (mPaused || mFocusLost || !mWidgets.empty())
        return;

    // Marks are wiped and set anew each frame, so a stone does not keep a stale one. When the
    // waves begin, this pass runs once more before mClearHighlights is switched off, which removes
    // the last marks.
    if (mClearHighlights)
        for (CWave& wave : manager->mWaves)
            for (CBall& stone : wave.mBallsList)
                stone.mLastMatch = false;

    mArrowPhase += 0.04f * dt;
    // The first hit is past: the arrow fades out at 0.01 per tick, from full in about 100.
    if (mMonolithPhase) {
        mClearHighlights = false;
        mArrowAlpha = std::max(0.0f, mArrowAlpha - 0.01f * dt);
    } else {
        const std::vector<CMonolit*> monoliths = Monoliths(kMonolithLayer);
        // The hint starts once the first obelisk is fully up. Chain stones of its colour are
        // marked in any case, but the arrow brightens only while a stone of that colour is on the
        // launcher.
        if (!monoliths.empty() && monoliths.front()->IsMaxShowed()) {
            const int colour = monoliths.front()->mColor;
            if (manager->mBallOnMachine != nullptr && manager->mBallOnMachine->mImageID == colour)
                mArrowAlpha = std::min(1.0f, mArrowAlpha + 0.01f * dt);
            for (CWave& wave : manager->mWaves)
                for (CBall& stone : wave.mBallsList)
                    if (stone.mImageID == colour)
                        stone.mLastMatch = true;
        }
    }

    if (mLevelEnd) {
        AttachCursor();
        // The flag lets one result screen be made, although mLevelEnd stays set on later frames.
        if (!mStatScreenShown) {
            mStatScreenShown = true;
            // The result has buttons: the pointer the round hid shows again.
            if (gTalvoAppBase != nullptr)
                gTalvoAppBase->SetCursor(0);
            AddWidget(new CStatWidget(this));
        }
    }
    UpdatePteroRound(dt);
    if (mUpperGuiBar != nullptr)
        mUpperGuiBar->UpdateF(dt);
    if (mLevelEnd) {
        // EndRound leaves mLevelWon false, so a finished round stops here with just the pteranodon
        // round and the bar still updated.
        if (!mLevelWon)
            return;
        UpdateMachine(dt);
    }

    const bool entryOver = manager->mIntroCountdown <= 0;
    // The stone goes first: if it makes the first hit, mMonolithPhase is already set when the
    // choice below is made, and the waves start in the same frame.
    if (entryOver)
        HeldStoneStep(dt);
    if (entryOver) {
        UpdateWeather(dt);
        UpdateParticles(dt);
        UpdatePowerUps(dt);
        UpdateCaptions(dt);
        if (mMonolithPhase)
            UpdateMonolits(dt, kMonolithLayer);
        else
            UpdateBonusLayer(dt, kMonolithLayer);
    }
    // Runs during the entry as well, unlike the block above.
    UpdatePowerCounter(dt);
    UpdateLayer4Rotate(dt, 4);
    UpdateLayer4Rotate(dt, 11);
    UpdateLayer4Rotate(dt, 14);
}

// Tests the stone first and moves it afterwards, so a hit is found at the position last drawn.
void BonusBoard::HeldStoneStep(float dt)
{
    CManager* manager = mLevelManager;
    CBall* stone = manager->mBallOnMachine;
    CMachine* launcher = manager->mMachine;
    if (stone == nullptr || launcher == nullptr)
        return;
    // The head closes over a stone for 32 ticks after it lands, and a shot
    // may leave during that time: a flying stone is tested all the same,
    // or it passes through every obelisk within 320 pixels of the launcher.
    const bool testable = !launcher->mFiring || stone->GetCanMove();
    // CheckCollision returns true for a wrong colour too, so the stone is used up by any hit.
    if (testable && CheckCollision(stone->GetPosX(), stone->GetPosY())) {
        EmitBallExlosion(static_cast<int>(stone->GetPosX()), static_cast<int>(stone->GetPosY()), stone->mImageID);
        // Deleted only after the test and the burst have read it, and the manager's pointer is
        // cleared at once so that nothing else uses the stone.
        delete stone;
        manager->mBallOnMachine = nullptr;
        launcher->mHolding = false;
        launcher->mBallSeated = false;
        // The first hit of either kind ends the opening stage with its lone obelisk and starts the
        // waves.
        if (!mMonolithPhase) {
            mMonolithPhase = true;
            EnableEarthquake(0.2f, false);
        }
        return;
    }
    stone->UpdateOnMachine();
    if (stone->GetCanMove()) {
        manager->UpdateBallOnMachine(dt);
    } else {
        // A stone at rest rides on the launcher and sinks with the head as it closes: crouch frame
        // 8 lowers it by 4 pixels.
        const float lowered = launcher->mFiring ? static_cast<float>(launcher->mCrouchFrame / 2) : 0.0f;
        stone->SetPosXY(launcher->GetPosX() + 42.5f, launcher->GetPosY() + 10 + lowered);
    }
}

// -------------------------------------------------------------- obelisks

void BonusBoard::UpdateBonusLayer(float dt, int layer)
{
    const std::vector<CMonolit*> monoliths = Monoliths(layer);
    if (monoliths.empty())
        return;
    // Before the first hit just this obelisk is updated; the others wait for RaiseWave.
    CMonolit* first = monoliths.front();
    if (first->IsMaxShowed())
        first->UpdateFA(dt);
    else
        first->UpdateF(dt);
}

bool BonusBoard::CheckCollision(float x, float y)
{
    CMonolit* target = nullptr;
    // The first obelisk in list order that contains the point is taken, even if another overlaps
    // it.
    for (CMonolit* monolith : Monoliths(kMonolithLayer))
        if (monolith->IsInCollision(x, y)) {
            target = monolith;
            break;
        }
    if (target == nullptr || mLevelManager == nullptr || mLevelManager->mBallOnMachine == nullptr)
        return false;
    const CBall& stone = *mLevelManager->mBallOnMachine;
    const double mx = target->GetPosX();
    const double my = target->GetPosY();
    // A wrong colour earns nothing. The show timer is put at its end, so the obelisk's time is up,
    // and true is returned so that the caller removes the stone.
    if (stone.mImageID != target->mColor) {
        target->mShowTimer = static_cast<float>(target->mFrameCount);
        PlayTaggedSound(SOUND_BALL_HIT, 339);
        return true;
    }
    target->mRising = false;
    target->mFrame = 0;
    target->mShowTimer = 0;
    // Tells UpdateMonolits later that this obelisk was shattered and did not merely time out.
    target->mHit = true;
    target->mShown = 0;
    const int image = stone.mImageID;
    EmitBallExlosion(static_cast<int>(mx + 45), static_cast<int>(my - 100), image);
    EmitBallExlosion(static_cast<int>(mx + 45), static_cast<int>(my - 80), image);
    EmitBallExlosion(static_cast<int>(mx + 65), static_cast<int>(my - 80), image);
    EmitBallExlosion(static_cast<int>(mx + 50), static_cast<int>(my - 50), image);

    const int kind = target->mPowerId;
    // This kind has no counter row, so its icon flies to a fixed spot and is turned into points
    // there.
    if (kind == 3) {
        mFlyBonuses.emplace_back(target->mBonus, TPoint<double>(mx, my), TPoint<double>(110, 10), 3);
    } else if (kind >= 0 && kind <= 2) {
        // Finds the slot the icon will fill: the count of landed icons, moved on by one for each
        // of the same kind still flying. With 1 landed and 1 in flight it is column 2; with 2
        // landed and 1 in flight it wraps to column 0, the start of the next row. A full row also
        // starts at 0.
        int column = mPowerCounters[kind] > 2 ? 0 : mPowerCounters[kind];
        for (const FlyBonus& flying : mFlyBonuses)
            if (flying.mKind == kind)
                column = (column + 1) % 3;
        const CPowerBonus* place = mCounterIcons[kind][column];
        // Without a counter icon the flight ends where it began.
        const TPoint<double> end = place != nullptr ? TPoint<double>(place->GetPosX(), place->GetPosY())
                                                    : TPoint<double>(mx, my);
        mFlyBonuses.emplace_back(target->mBonus, TPoint<double>(mx, my), end, kind);
    }

    ScoreCaption match(1, static_cast<float>(static_cast<int>(x - 40)), static_cast<float>(static_cast<int>(y - 20)),
                       "Color Match", 100);
    match.SetColor(-1);
    mCaptions.push_back(match);
    ScoreCaption points(1, x, y, std::to_string(kMatchAward).c_str(), 100);
    points.SetColor(-1);
    mCaptions.push_back(points);
    mLevelManager->mStats.mScore += kMatchAward;
    // mMonolithHits rises only after the obelisk has gone down, so 1 is added for the present hit.
    PlayTaggedSound(SOUND_CHAIN_PROGRESS, 367, mMonolithHits + 1);
    PlayTaggedSound(SOUND_SYMBOL_HIT, 373, 0, 0.6);
    return true;
}

// Runs the waves: updates each obelisk, books those that have gone down, then either raises the
// next wave or, when all are done, ends the round.
void BonusBoard::UpdateMonolits(float dt, int layer)
{
    if (mLevelEnd || mLevelManager == nullptr || mLevelManager->mLevel == nullptr)
        return;
    CManager* manager = mLevelManager;
    CLevel* map = manager->mLevel;
    const std::vector<CMonolit*> monoliths = Monoliths(layer);
    // The stone exists but the launcher no longer holds it, so it is on its way.
    const bool shotInFlight = manager->mBallOnMachine != nullptr && manager->mMachine != nullptr &&
                              !manager->mMachine->mHolding;
    for (CMonolit* monolith : monoliths) {
        if (shotInFlight && monolith->IsMaxShowed()) {
            // A fully raised obelisk may not sink while a shot is in flight, or it could drop away
            // just before the stone arrives. The permission returns right after the update, so the
            // hold is renewed tick by tick.
            monolith->mCanSink = false;
            monolith->UpdateF(dt);
            monolith->mCanSink = true;
        } else {
            monolith->UpdateF(dt);
        }
        if (monolith->mTimedOut) {
            // The flag is consumed here so that the sound plays once.
            monolith->mTimedOut = false;
            PlayTaggedSound(SOUND_MONOLIT_HIDE, 378);
        }
        // Each obelisk is booked once, from raised to done, so their sum stays the same. Timed-out
        // ones count as done, but only shattered ones count as hits.
        if (monolith->mHidden) {
            mMonolithsDone += 1;
            mMonolithsRaised -= 1;
            monolith->mHidden = false;
            if (monolith->mHit) {
                mMonolithHits += 1;
                monolith->mHit = false;
            }
        }
    }
    // Enough obelisks are done or up, so no further wave may start: with 12 wanted, 8 done and 4
    // raised already close it. The sum is widened to avoid int overflow.
    if (static_cast<long long>(mMonolithsRaised) + mMonolithsDone >= map->mNumMonolits)
        map->mMaxMonolits = 0;

    const bool anyUp = std::any_of(monoliths.begin(), monoliths.end(), [](const CMonolit* m) { return m->mActive; });
    // A new wave waits until every obelisk of the last one is down.
    if (!anyUp && map->mMaxMonolits > 0) {
        RaiseWave(layer);
        return;
    }
    if (map->mMaxMonolits == 0 && mMonolithsDone >= map->mNumMonolits && !anyUp) {
        // Called on each tick until the round ends, not once.
        manager->DetonateAllBals();
        // Icons still in flight are part of the round's earnings: wait for them too.
        const bool busy = mParticles.size() > 4 || !mFlyBonuses.empty() ||
                          std::any_of(std::begin(mPowerCounters), std::end(mPowerCounters),
                                      [](int n) { return n == 3; });
        // A full row is waited for as well, since its reward is credited only when it has shrunk
        // away. Meanwhile the launcher keeps moving.
        if (busy)
            UpdateMachine(dt);
        else
            EndRound();
    }
}

void BonusBoard::RaiseWave(int layer)
{
    CLevel* map = mLevelManager->mLevel;
    const std::vector<CMonolit*> monoliths = Monoliths(layer);
    // Too few unused positions are left for a wave, so the list is rebuilt from all inactive
    // obelisks. This time position 0 is included, which the list made in AddedToManager leaves
    // out.
    if (static_cast<int>(mFreeMonoliths.size()) < map->mMaxMonolits) {
        mFreeMonoliths.clear();
        for (size_t i = 0; i < monoliths.size(); ++i)
            if (!monoliths[i]->mActive)
                mFreeMonoliths.push_back(static_cast<int>(i));
    }
    PlayTaggedSound(SOUND_MONOLIT_SHOW, 377);
    // The last wave may be smaller: with 12 in all, 10 done and 3 per wave, 2 are raised. No
    // obelisk is up at this point, so the done count covers all earlier ones.
    const int n = std::min(map->mNumMonolits - mMonolithsDone, map->mMaxMonolits);
    // A working copy whose counts are spent below, so that one wave does not give all its obelisks
    // the most common colour.
    std::vector<ColourCount> census = ColourCensus();
    // A map with fewer free obelisks than a wave wants raises fewer.
    for (int i = 0; i < n && !mFreeMonoliths.empty(); ++i) {
        const size_t j = static_cast<size_t>(rand()) % mFreeMonoliths.size();
        const int index = mFreeMonoliths[j];
        if (index < 0 || static_cast<size_t>(index) >= monoliths.size()) {
            mFreeMonoliths.erase(mFreeMonoliths.begin() + static_cast<std::ptrdiff_t>(j));
            continue;
        }
        CMonolit* monolith = monoliths[static_cast<size_t>(index)];
        monolith->mActive = true;
        monolith->SetPowerID(TakePower());
        const int best = BestColour(census);
        // When no colour has more than one stone left in the copy, the obelisk keeps its present
        // colour.
        if (best >= 0 && census[static_cast<size_t>(best)].mCount > 1) {
            ColourCount& entry = census[static_cast<size_t>(best)];
            monolith->SetMonolitColor(entry.mColor);
            // Takes one stone off and keeps the larger half: 9 becomes 4, and 4 becomes 2. With
            // counts of 9 and 6 the first obelisk takes the first colour, leaving 4 against 6, so
            // the next takes the other.
            const int c = entry.mCount - 1;
            entry.mCount = c - c / 2;
            if (entry.mCount < 1)
                census.erase(census.begin() + best);
        }
        // Removed so that the position is not drawn again until the list is rebuilt.
        mFreeMonoliths.erase(mFreeMonoliths.begin() + static_cast<std::ptrdiff_t>(j));
        mMonolithsRaised += 1;
    }
}

// --------------------------------------------------------- icons, counters

void BonusBoard::UpdatePowerCounter(float dt)
{
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < std::clamp(mPowerCounters[k], 0, 3); ++c)
            if (mCounterIcons[k][c] != nullptr)
                mCounterIcons[k][c]->UpdateF(dt);

    for (auto it = mFlyBonuses.begin(); it != mFlyBonuses.end();) {
        FlyBonus& icon = *it;
        // The exact comparison works because min sets the progress to exactly 1. The icon is drawn
        // at its end point once and lands on the next frame.
        if (icon.mProgress != 1) {
            // With a speed of 2 and dt 1 the progress grows by 0.02, a flight of about 50 ticks.
            icon.mProgress = std::min(1.0f, icon.mProgress + icon.mSpeed * dt * 0.01f);
            const float previousY = icon.GetPosY();
            TPoint<double> at;
            SampleSplineSegment2D(&at, icon.mEnd, icon.mControl, icon.mStart, icon.mProgress);
            icon.SetPosXY(static_cast<float>(at.mX), static_cast<float>(at.mY));
            EmitStarDust(static_cast<int>(icon.GetPosX() + 10), static_cast<int>(previousY + 10), 4, 10, 0.8f, true);
            icon.UpdateF(dt);
            ++it;
            continue;
        }
        const Image* image = icon.mImage;
        // The image holds several cels side by side, so the burst is centred on the width of one.
        const int celWidth = image != nullptr ? image->mWidth / Columns(image) : 0;
        const int height = image != nullptr ? image->mHeight : 0;
        EmitBonusCatchEffectTop(static_cast<int>(icon.GetPosX()) + celWidth / 2,
                                static_cast<int>(icon.GetPosY()) + height / 2, 3, 0, 1.0f, false);
        const int kind = icon.mKind;
        if (kind == 3) {
            PlayTaggedSound(SOUND_COLLECT_GEM, 348);
            if (mLevelManager != nullptr)
                mLevelManager->mStats.mScore += kMatchAward;
        } else if (kind >= 0 && kind <= 2) {
            PlayTaggedSound(SOUND_POWERUP_SHOW_ALT, 358);
            mPowerCounters[kind] += 1;
            // A fourth icon has landed before the full row shrank away. The row is credited at
            // once and this icon becomes the first of the next: 3 goes to 4, then to 1.
            // UpdateFullRows no longer sees a 3 and so does not credit it twice.
            if (mPowerCounters[kind] > 3) {
                ResetRow(kind);
                mPowerCounters[kind] = 1;
                mPowerRewards[kind] += 1;
            }
        }
        // erase returns the next icon, so the loop does not advance itself here.
        it = mFlyBonuses.erase(it);
    }
}

// ------------------------------------------------------------- particles

void BonusBoard::UpdateParticles(float dt)
{
    Board::UpdateParticles(dt);
    // These particles live in a list of their own, apart from the board's, because they are drawn
    // above the bar.
    AgeParticles(&mTopParticles, dt);
}

void BonusBoard::EmitBonusCatchEffectTop(int x, int y, int stepInterval, float gravity, float scale, bool randomSpeed)
{
    // The burst joins mTopParticles, which owns it: UpdateParticles ages it and the destructor
    // deletes what is left.
    AppendCatchBurst(&mTopParticles, x, y, stepInterval, gravity, scale, randomSpeed);
}

} // namespace Talvo
