/*
 * Moves one chain of stones along its path and settles contacts, shots, matches, its end and its
 * saved record. The list runs from the head to the pusher, the last element with colour -1. A
 * stone's mCBack and the next one's mCFront mark a touching pair, and linked stones form a part
 * that is given one speed. UpdateWave acts on mWaveState: in the forward state speeds are set,
 * stones moved, then contacts tested. A shot enters through ImputBall, glides in over up to 21
 * ticks and is then tested for a match, which RemoveRun carries out.
 */
#include "game/engine/CWave.h"

#include "game/app/GameApp.h"
#include "game/app/TaggedSound.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CManager.h"
#include "game/engine/SCurve.h"
#include "game/engine/SavedRecord.h"
#include "game/engine/StoneKinds.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "talvoappframework/core/TalvoAssert.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/sound/SoundInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Talvo {

namespace {

constexpr double kPitch = CBall::kPitch;
// One tag serves the rolling sound of all chains, since StopRollSound stops by tag and not by
// instance.
constexpr int    kRollTag = 342;
constexpr int    kCollideTag = 338;
constexpr int    kMatchTag = 356;
constexpr int    kPusherCrushTag = 360;
constexpr int    kCrushBallPowerup = 167;  // IMAGE_POWERUP_CRUSH_BALL
// A glide step shorter than this ends the glide in the same tick.
constexpr double kGlideEnd = 16.0 / 21.0;

// Colour -1 belongs to the pusher and matches nothing, so a run of equal stones ends in front of
// it.
bool Match(const CBall& a, const CBall& b)
{
    return a.mBallColor != -1 && a.mBallColor == b.mBallColor;
}

// Both flags must be set as a pair: walks towards the head read only mCFront, and walks towards
// the pusher read only mCBack.
void Link(CBall& ahead, CBall& behind)
{
    ahead.mCBack = true;
    behind.mCFront = true;
}

int X(const CBall& b) { return static_cast<int>(b.mPosX); }
int Y(const CBall& b) { return static_cast<int>(b.mPosY); }

/// The knock of two parts meeting while the rear one pushes: louder than
/// the sound's own volume, with a small puff midway between the stones.
void ForwardKnock(Board* board, int x1, int y1, int x2, int y2)
{
    PlayTaggedSound(SOUND_BALL_COLLIDE, kCollideTag, 0, 1.5 * (gGameApp != nullptr ? gGameApp->GetSfxVolume() : 1.0));
    if (board != nullptr)
        board->EmitDust((x1 + x2) / 2, (y1 + y2) / 2, 1, 1.0f, false, 2);
}

} // namespace

CWave::CWave(TPoint<double>* points, short* frames, float* angles, int pathLength, CManager* manager)
    : mPathPoints(points), mPathAngles(angles), mPathFrames(frames), mPathLength(pathLength), mManager(manager)
{
}

// A chain can be erased while it rolls in, which would leave its rolling sound on.
CWave::~CWave()
{
    ReleaseSounds();
}

// The list keeps a copy, so later changes to the caller's object do not reach the chain. Stones
// are added at the rear, so the pusher has to come last.
void CWave::AddBall(CBall* ball)
{
    ball->mPathLength = mPathLength;
    mBallsList.push_back(*ball);
}

void CWave::SetPointers(TPoint<double>* points, short* frames, float* angles)
{
    mPathPoints = points;
    mPathFrames = frames;
    mPathAngles = angles;
}

// Leaving the roll-in by this route also ends the rolling sound. A direct assignment to mWaveState
// skips that step.
void CWave::SetWaveState(short state)
{
    if (mWaveState == kRollIn && state != kRollIn && mRollSound)
        StopRollSound();
    mWaveState = state;
    CheckInvariants();
}

void CWave::ReleaseSounds()
{
    if (mRollSound)
        StopRollSound();
}

void CWave::StopRollSound()
{
    if (gGameApp != nullptr) {
        if (auto* sounds = dynamic_cast<DSoundManager*>(gGameApp->mSoundManager))
            sounds->StopSound(kRollTag);
    }
    mRollSound = false;
}

CLevel* CWave::Level() const
{
    return mManager->mLevel;
}

// The path arrays must hold this many points. With a length of 1000 and an extension of 50,
// indices run to 1049, so stones can still be placed beyond mPathLength.
int CWave::PathEnd() const
{
    return mPathLength + Level()->mPathExtension;
}

bool CWave::HasBoard() const
{
    return mManager->mBoard != nullptr;
}

bool CWave::InBonusRound() const
{
    return mManager->mBoard != nullptr && mManager->mBoard->IsBonus();
}

const TPoint<double>& CWave::PointAt(double pos) const
{
    const int last = PathEnd() - 1;
    // The fraction of the position is cut off and the index kept on the path. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp does not allow.
    const int i = std::clamp(static_cast<int>(pos), 0, std::max(0, last));
    return mPathPoints[i];
}

// Sets only the position on the path. The screen point stays where it was, which the glide of an
// entering stone relies on; PlaceOnPoint updates both.
void CWave::PlaceAt(CBall& ball, double pos)
{
    ball.mPosInCurve = std::clamp(pos, 0.0, static_cast<double>(std::max(0, PathEnd() - 1)));
}

void CWave::PlaceOnPoint(CBall& ball, double pos)
{
    PlaceAt(ball, pos);
    const TPoint<double>& p = PointAt(ball.mPosInCurve);
    ball.mPosX = static_cast<float>(p.mX);
    ball.mPosY = static_cast<float>(p.mY);
}

void CWave::Advance(CBall& ball, double d)
{
    PlaceOnPoint(ball, ball.mPosInCurve + d);
}

bool CWave::IsPusher(BallIt it) const
{
    // Decided by the place in the list, not by the colour, so a stone added behind the pusher
    // would take over its role.
    return std::next(it) == mBallsList.end();
}

void CWave::CheckInvariants() const
{
#ifndef NDEBUG
    TALVO_ASSERT(mWaveState >= 0 && mWaveState <= kToStart);
    TALVO_ASSERT(mOnPath2 == 0 || mOnPath2 == 1);
    TALVO_ASSERT(mOnPath2 == 0 || mManager == nullptr || mManager->mLevel == nullptr || mManager->mLevel->mSecondPath);
    TALVO_ASSERT(mEnterTicks >= 1 && mEnterTicks <= 21);
    if (mBallsList.empty())
        return;
    TALVO_ASSERT(!mBallsList.front().mCFront);
    TALVO_ASSERT(mBallsList.back().mBallColor == -1);
    // Without a level there is no known end, and 0 switches off the upper bound in the loop below.
    const int end = mManager != nullptr && mManager->mLevel != nullptr ? PathEnd() : 0;
    for (const CBall& ball : mBallsList)
        TALVO_ASSERT(ball.mPosInCurve >= 0 && (end == 0 || ball.mPosInCurve < end));
#endif
}

// ---------------------------------------------------------------- the tick

int CWave::UpdateWave()
{
    // The result steers the manager's loop: 0 means the chain is gone, -1 that it was lost, and
    // any other value is the number of stones left, the pusher included.
    if (mBallsList.empty())
        return 0;
    // A lone pusher bursts and the chain ends without a loss. The roll-out state is left out
    // because there a lone pusher means that the stones ran over the end, which is judged in that
    // case below.
    if (mBallsList.size() == 1 && mWaveState != kRollOut) {
        CBall& pusher = mBallsList.back();
        const int i = static_cast<int>(pusher.mPosInCurve);
        if (Board* board = mManager->mBoard) {
            board->EmitPusher(X(pusher), Y(pusher), 3, mPathPoints, i, mPathAngles[i]);
            board->EmitBonuses(X(pusher), Y(pusher));
            board->EmitBonusCatchEffect(X(pusher) + 16, Y(pusher), 3, 0.0f, 1.0f, false);
        }
        PlayTaggedSound(SOUND_PUSHER_CRUSH, kPusherCrushTag);
        mBallsList.clear();
        return 0;
    }

    CBall& pusher = mBallsList.back();
    pusher.mFrameTimer += 1;
    if (pusher.mFrameTimer >= pusher.mAnimSpeed) {
        pusher.mFrameTimer = 0;
        // The column count is held at 1 or more, or the modulo would divide by zero.
        const int columns = IMAGE_SPYCHACZ != nullptr ? std::max(1, IMAGE_SPYCHACZ->mNumCols) : 1;
        pusher.mFrame = (pusher.mFrame + 1) % columns;
    }

    switch (mWaveState) {
    case kForward:
        MoveBallsForward();
        CheckBombCrush();
        break;
    case kStop:
        mActive = true;
        StopWave();
        CheckBombCrush();
        break;
    case kBackward:
        mActive = true;
        MoveWaveBackward();
        CheckBombCrush();
        break;
    case kEntering:
        mActive = false;
        EnteringBall();
        break;
    case kBallOut:
        BallOut();
        break;
    case kMatchCheck:
        mActive = false;
        CheckIfCombo();
        break;
    case kRollOut: {
        const bool bonus = InBonusRound();
        if (!bonus) {
            // All of this is repeated on each tick of the roll-out, so every step must bear
            // repetition: the held stone is deleted and its pointer cleared at once, and the
            // machine's flags are dropped so that it no longer counts as loaded. Setting mRollOut
            // makes the manager send the other chains out too.
            mActive = false;
            delete mManager->mBallOnMachine;
            mManager->mBallOnMachine = nullptr;
            if (mManager->mMachine != nullptr) {
                mManager->mMachine->mHolding = false;
                mManager->mMachine->mBallSeated = false;
            }
            if (mManager->mMagnet != nullptr)
                mManager->mMagnet->DisableMagnet();
            if (Board* board = mManager->mBoard)
                board->EnableEarthquake(0.1f, false);
            // Has to be set before MoveWaveForward, because a negative speed would turn that call
            // into a backward move.
            mWaveSpeed = 20;
            mManager->mRollOut = true;
        }
        // Only the pusher is left: normally that is a loss. With mCleared, set when a match check
        // found no other stone in the chain, the chain just vanishes.
        if (mBallsList.size() == 1) {
            mActive = false;
            mManager->mMissionStatus = false;
            mBallsList.clear();
            return mCleared ? 0 : -1;
        }
        if (!bonus && mBallsList.front().mBallSpeed < 12)
            SetBallsSpeed(12);
        MoveWaveForward(0);
        break;
    }
    case kToMatchCheck:
        mActive = false;
        // Puts the match test off by one tick.
        SetWaveState(kMatchCheck);
        break;
    case kRollIn: {
        mActive = true;
        const double progress = mBallsList.front().mPosInCurve / mPathLength;
        if (!mRollSound) {
            // Only one chain at a time plays the rolling sound, so each chain asks the others
            // before it starts one.
            bool anyRolling = false;
            for (const CWave& wave : mManager->mWaves)
                anyRolling = anyRolling || wave.mRollSound;
            if (!anyRolling && gGameApp != nullptr && gGameApp->mSoundManager != nullptr) {
                SoundInstance* roll = gGameApp->mSoundManager->GetSoundInstance(static_cast<unsigned int>(SOUND_BALLS_ROLL));
                if (roll != nullptr) {
                    if (auto* tagged = dynamic_cast<DSoundInstance*>(roll))
                        tagged->SetID(kRollTag);
                    roll->Play(true, false);
                    mRollSound = true;
                }
            }
        }
        const float fraction =
            mManager->mOwnRollIn ? mManager->mRollInFraction : Level()->mWaveStartAccelerationPos;
        // The progress was taken before this tick's move. On a path of 2000 with a fraction of
        // 0.25, the roll-in ends on the tick that begins with the head beyond 500.
        if (progress > fraction) {
            // Later chains of the level roll in to the level's own fraction.
            mManager->mRollInFraction = Level()->mWaveStartAccelerationPos;
            MoveBallsForward();
            StopRollSound();
            if (mWaveState == kRollIn)  // not when the head reached the skull
                mWaveState = kForward;
        } else {
            MoveBallsForward();
        }
        break;
    }
    case kToStart:
        mActive = false;
        MoveToStart();
        break;
    default:
        break;
    }
    CheckInvariants();
    return static_cast<int>(mBallsList.size());
}

// ------------------------------------------------------------------ motion

int CWave::GetLengthInWave(BallIt a, BallIt b) const
{
    // Scales a distance along the path to the units of the limits 32, 34 and 36 used by the walks
    // below, and cuts the fraction: 100 path units give 27.5, hence 27.
    return static_cast<int>(0.275 * std::fabs(b->mPosInCurve - a->mPosInCurve));
}

// Follows the links towards the head and returns the foremost stone of the part that holds it.
CWave::BallIt CWave::NewGetFirstBallInSeg(BallIt it)
{
    while (it != mBallsList.begin() && it->mCFront)
        --it;
    return it;
}

// Reaches only the rear part, from the pusher up to the first stone without a link ahead. Parts in
// front of a gap keep their own speeds.
void CWave::NewSetBallsSpeed(double speed)
{
    if (mBallsList.empty())
        return;
    BallIt it = std::prev(mBallsList.end());
    for (;;) {
        it->mBallSpeed = speed;
        if (!it->mCFront || it == mBallsList.begin())
            break;
        --it;
    }
}

// Sets the speed from the given stone towards the head and returns the last stone reached, the
// front of its part.
CWave::BallIt CWave::NewSetBallsSpeedForward(BallIt it, double speed)
{
    for (;;) {
        it->mBallSpeed = speed;
        if (!it->mCFront || it == mBallsList.begin())
            return it;
        --it;
    }
}

void CWave::NewSetBallsSpeedBack(BallIt it, double speed)
{
    for (;;) {
        it->mBallSpeed = speed;
        if (!it->mCBack || std::next(it) == mBallsList.end())
            return;
        ++it;
    }
}

// Unlike NewSetBallsSpeed this goes by distance and not by links: it stops at the first gap of
// more than 36.
void CWave::SetBallsSpeed(float speed)
{
    if (mBallsList.empty())
        return;
    BallIt it = std::prev(mBallsList.end());
    it->mBallSpeed = speed;
    while (it != mBallsList.begin()) {
        BallIt ahead = std::prev(it);
        if (GetLengthInWave(ahead, it) > 36)
            break;
        ahead->mBallSpeed = speed;
        it = ahead;
    }
}

void CWave::MoveBallsForward()
{
    if (mBallsList.empty())
        return;
    BallIt itCurrBall = mBallsList.begin();
    TALVO_ASSERT(!itCurrBall->mCFront);
    int index = 0;
    for (CBall& ball : mBallsList)
        ball.mIndex = index++;

    // The rear part gets its speed first. NewSpeedHoleHit then sets the parts in front of a gap
    // and leaves the pusher's part alone.
    NewCalcSpeed();
    NewSpeedHoleHit();

    CBall& head = mBallsList.front();
    const double next = head.mPosInCurve + head.mBallSpeed;
    // The head is lost when its step crosses mPathLength, or PathEnd if it already stands beyond
    // that. With a length of 1000, an extension of 50 and a speed of 5, a head at 998 goes now,
    // while one at 1010 goes on until its step reaches 1050.
    if (next >= PathEnd() || (head.mPosInCurve < mPathLength && next >= mPathLength)) {
        EraseBall(mBallsList.begin());
        if (!InBonusRound() && HasBoard()) {
            mWaveSpeed = Level()->GetLevelSpeed();
            mWaveState = kRollOut;
        }
        if (mBallsList.empty())
            return;
    }

    BallIt it = mBallsList.begin();
    Advance(*it, it->mBallSpeed);
    for (BallIt ahead = it++; it != mBallsList.end(); ahead = it++) {
        // The stone ahead has already moved in this tick. Until it is more than one pitch along,
        // this one waits at 0, and a negative speed is dropped so that it is not pulled back
        // before the start.
        if (ahead->mPosInCurve > kPitch) {
            Advance(*it, it->mBallSpeed);
        } else {
            // Stones enter the path one pitch apart.
            it->mPosInCurve = 0;
            if (!IsPusher(it) && it->mBallSpeed < 0)
                it->mBallSpeed = 0;
        }
    }

    // The contact test must come first, as it reacts to gaps of a pitch or less. EqualDistance
    // closes up such gaps without looking for a match.
    NewCheckBallsHit();
    EqualDistance();
}

void CWave::NewCalcSpeed()
{
    if (mBallsList.empty())
        return;
    // The speed comes from the front stone of the pusher's part, and so does the progress used for
    // the slowdown.
    BallIt front = NewGetFirstBallInSeg(std::prev(mBallsList.end()));
    const double v = front->mBallSpeed;
    mRearProgress = static_cast<float>(front->mPosInCurve / mPathLength);

    double target = Level()->GetLevelSpeed();
    if (mManager->mGameMode == 2)
        target = mManager->GetSurvivalSpeed();
    // During a stop outside Strategy the speed is left to StopWave, which the manager calls
    // earlier in the tick. A chain that is rolling in is still driven.
    if (mManager->mStopTimer > 0 && mManager->mGameMode != 1 && mWaveState != kRollIn)
        return;

    const float fraction = mManager->mOwnRollIn ? mManager->mRollInFraction : Level()->mWaveStartAccelerationPos;
    double speed;
    if (mRearProgress < fraction && mWaveState == kRollIn) {
        speed = 20;
    } else {
        if (InBonusRound())
            target *= 0.85;
        else if (mRearProgress >= 0.6f)
            target *= 0.25 + 0.75 * (1 - Smooth::SCurve((mRearProgress - 0.6f) / 0.4f));
        // The speed nears the target by at most 0.4 a tick: with a target of 2, a speed of 1
        // becomes 1.4 and one of 3 becomes 2.6. If the step down would pass below 0, the target is
        // taken at once.
        if (v < target)
            speed = std::min(v + 0.4, target);
        else if (v - 0.4 < 0)
            speed = target;
        else
            speed = std::max(v - 0.4, target);
    }

    if (mManager->mGameMode == 1 && !InBonusRound()) {
        if (mWaveState == kRollIn || mWaveState == kRollOut)
            NewSetBallsSpeed(12);
        else if (mManager->mStopTimer > 0)
            NewSetBallsSpeed(speed);
        // Otherwise Strategy pauses: the rear part keeps its speed.
    } else {
        NewSetBallsSpeed(speed);
    }
}

void CWave::NewSpeedHoleHit()
{
    BallIt it = mBallsList.begin();
    while (it != mBallsList.end()) {
        BallIt a = it;
        while (a->mCBack && !IsPusher(a))
            ++a;
        // The pusher's own part ends the walk, because NewCalcSpeed and StopWave look after it.
        if (IsPusher(a))
            return;
        BallIt b = std::next(a);
        // Equal colours on both sides of a gap draw the front part back: its speed falls by 0.6 a
        // tick and is fixed at -16 once it is at -15 or below. The pusher draws back any colour.
        // With different colours the front part stands still until the rear reaches it.
        if (IsPusher(b) || b->mBallColor == a->mBallColor)
            NewSetBallsSpeedForward(a, a->mBallSpeed > -15 ? a->mBallSpeed - 0.6 : -16);
        else
            NewSetBallsSpeedForward(a, 0);
        it = b;
    }
}

void CWave::StopWave()
{
    if (mBallsList.empty())
        return;
    const double v = mBallsList.back().mBallSpeed;
    if (v == 0)
        return;
    // Brakes the rear part only, by 0.1 a tick going forward and 0.4 going back. The limits at 0
    // keep a braked part from changing direction: 0.05 becomes 0, not -0.05.
    NewSetBallsSpeed(v < 0 ? std::min(v + 0.4, 0.0) : std::max(v - 0.1, 0.0));
}

void CWave::EqualDistance()
{
    if (mBallsList.size() < 2)
        return;
    // Once the pusher is more than a pitch along, the rear is taken as fixed and stones that
    // overlap are pushed towards the head. Apart from the head pair they get no link here; new
    // contacts are left to NewCheckBallsHit, which also looks for matches.
    if (mBallsList.back().mPosInCurve > kPitch) {
        for (BallIt b = std::prev(mBallsList.end()); b != mBallsList.begin(); --b) {
            BallIt a = std::prev(b);
            const bool close = a->mPosInCurve - b->mPosInCurve < kPitch;
            if (a == mBallsList.begin()) {
                if (close) {
                    if (b->mPosInCurve > kPitch)
                        PlaceAt(*a, b->mPosInCurve + kPitch);
                    Link(*a, *b);
                }
            } else if (close) {
                if (b->mPosInCurve > kPitch)
                    PlaceAt(*a, b->mPosInCurve + kPitch);
                else
                    Link(*a, *b);
            }
        }
        return;
    }
    // The tail is still entering: the stones behind follow at one pitch.
    for (BallIt a = mBallsList.begin(); std::next(a) != mBallsList.end(); ++a) {
        BallIt b = std::next(a);
        if (a->mPosInCurve - b->mPosInCurve < kPitch) {
            Link(*a, *b);
            const double pos = a->mPosInCurve - kPitch;
            PlaceOnPoint(*b, pos <= 0 ? 0 : pos);
        }
    }
}

void CWave::MoveWaveForward(float extra)
{
    // MoveWaveBackward hands over speeds of 0 and more in the same way. The two tests exclude each
    // other, so the calls cannot go round in circles.
    if (mWaveSpeed < 0) {
        MoveWaveBackward();
        return;
    }
    if (mBallsList.empty())
        return;
    const double d = mWaveSpeed + extra;
    CBall& head = mBallsList.front();
    const double next = head.mPosInCurve + d;
    if (next >= PathEnd() || (head.mPosInCurve < mPathLength && next >= mPathLength)) {
        RemoveStone(mBallsList.begin());
        if (mBallsList.empty())
            return;
        mBallsList.front().mCFront = false;
        if (InBonusRound()) {
            mWaveState = kRollOut;
            mWaveSpeed = 20;
        } else {
            mWaveSpeed = Level()->GetLevelSpeed();
        }
        // The gap is measured after the stone ahead has moved. A stone follows only if it has been
        // left far enough behind, and the first smaller gap ends the walk for this tick.
        for (BallIt it = std::next(mBallsList.begin()); it != mBallsList.end(); ++it) {
            if (GetLengthInWave(std::prev(it), it) < 34)
                break;
            Advance(*it, d);
        }
        return;
    }
    Advance(head, d);
    for (BallIt it = std::next(mBallsList.begin()); it != mBallsList.end(); ++it) {
        if (GetLengthInWave(std::prev(it), it) < 32)
            break;
        Advance(*it, d);
    }
}

void CWave::MoveWaveBackward()
{
    if (mWaveSpeed >= 0) {
        MoveWaveForward(0);
        return;
    }
    if (mBallsList.empty())
        return;
    const double d = mWaveSpeed;
    // A head at the start means that the whole chain is back there, so the backward move ends and
    // normal travel resumes from speed 0.
    if (mBallsList.front().mPosInCurve == 0) {
        mWaveState = kForward;
        mActive = true;
        mWaveSpeed = 0;
        return;
    }
    // Stones waiting at 0 are passed over, so the backward move starts at the rearmost stone that
    // is really on the path.
    BallIt r = std::prev(mBallsList.end());
    while (r != mBallsList.begin() && r->mPosInCurve == 0)
        --r;
    // A step past the start is cut short at 0. The stones ahead get their turn on the next tick.
    if (r->mPosInCurve + d < 0) {
        PlaceOnPoint(*r, 0);
        return;
    }
    Advance(*r, d);
    while (r != mBallsList.begin()) {
        BallIt ahead = std::prev(r);
        if (GetLengthInWave(ahead, r) <= 32)
            break;
        Advance(*ahead, d);
        r = ahead;
    }
}

void CWave::MoveToStart()
{
    if (mBallsList.empty() || mBallsList.front().mPosInCurve == 0)
        return;
    for (CBall& ball : mBallsList) {
        if (ball.mPosInCurve - 22 > 0) {
            Advance(ball, -22);
        } else {
            ball.mPosInCurve = 0;
            return;
        }
    }
}

void CWave::BallOut()
{
    // Follows a match that took the shot stone. The launcher is woken here, after which the chain
    // goes back to the forward state.
    if (mLastMatchSize > 2 && mWaveSpeed > 0)
        mWaveSpeed = 0;
    if (mManager->mMachine != nullptr)
        mManager->mMachine->EnableMachine();
    mWaveState = kForward;
    mActive = true;
}

// ------------------------------------------------- insertion and matching

CWave::BallIt CWave::RemoveStone(BallIt it)
{
    // Cuts the links on both sides of the removed stone. Otherwise its neighbours would count as
    // touching across the hole, and speeds and matches would run through it.
    if (it != mBallsList.begin() && it->mCFront)
        std::prev(it)->mCBack = false;
    BallIt next = mBallsList.erase(it);
    if (next != mBallsList.end())
        next->mCFront = false;
    return next;
}

// The stone is inserted in front of theItPrevBall in the list, so that one ends up directly behind
// it. The iterator must not be the end, as the stone would then lie behind the pusher.
void CWave::ImputBall(BallIt theItPrevBall, BallIt /*out*/, CBall stone)
{
    mLastMatchSize = 0;
    if (theItPrevBall == mBallsList.end())
        AssertFailed(__FILE__, __LINE__, "theItPrevBall!=mBallsList.end()");
    stone.mEntering = true;
    stone.mPathLength = mPathLength;
    // A stone going in at the head touches nothing ahead; a shot taken from
    // the middle of a chain still carries the links it had there.
    if (theItPrevBall == mBallsList.begin())
        stone.mCFront = false;
    mBallsList.insert(theItPrevBall, stone);
    SetWaveState(kEntering);
}

void CWave::EnteringBall()
{
    if (mBallsList.empty())
        return;
    // The glide divides by the ticks left; a count from outside the glide's
    // range ends it in this tick instead.
    if (mEnterTicks < 1 || mEnterTicks > 21)
        mEnterTicks = 1;
    CBall& head = mBallsList.front();
    // The margin of 15 ends the glide shortly before the head would leave the path. With PathEnd
    // at 1050, a head at 1030 and a speed of 6, the sum is 1051 and the chain rolls out.
    if (head.mPosInCurve + head.mBallSpeed + 15 >= PathEnd()) {
        RemoveStone(mBallsList.begin());
        if (mBallsList.empty())
            return;
        mWaveState = kRollOut;
        mWaveSpeed = 20;
        for (BallIt it = std::next(mBallsList.begin()); it != mBallsList.end(); ++it) {
            if (GetLengthInWave(std::prev(it), it) < 34)
                break;
            Advance(*it, mWaveSpeed + 15);
        }
        return;
    }
    if (head.mEntering) {
        EnterFirstBall();
        return;
    }
    // Only the first entering stone is served, since mEnterTicks and the glide step belong to the
    // chain and not to a stone.
    for (BallIt it = mBallsList.begin(); it != mBallsList.end(); ++it) {
        if (it->mEntering) {
            EnterMiddleBall(it);
            return;
        }
    }
    mActive = true;
    mWaveState = kForward;
}

void CWave::EnterMiddleBall(BallIt g)
{
    TALVO_ASSERT(g != mBallsList.begin() && std::next(g) != mBallsList.end());
    BallIt a = std::prev(g);
    BallIt b = std::next(g);

    // A value of 21 marks the first tick of the glide. The stones at either side are linked as
    // well when there is hardly more room than the shot needs, so that they keep travelling as one
    // part.
    if (mEnterTicks == 21) {
        if (a->mPosInCurve - g->mPosInCurve <= kPitch)
            Link(*a, *g);
        if (g->mPosInCurve - b->mPosInCurve <= kPitch)
            Link(*g, *b);
        if (a->mPosInCurve - b->mPosInCurve <= 2.1 * kPitch)
            Link(*a, *b);
    }

    // The rear moves first, because the slot and the push further down are measured from its new
    // place.
    for (BallIt it = b; it != mBallsList.end(); ++it) {
        if (it->mPosInCurve + it->mBallSpeed < 0)
            break;
        Advance(*it, it->mBallSpeed);
    }

    const bool aBack = a->mBallSpeed < 0;
    if ((aBack && a->mPosInCurve - g->mBallSpeed >= kPitch && a->mPosInCurve - b->mPosInCurve >= 2 * kPitch) ||
        a->mBallSpeed > 0) {
        for (BallIt it = a; it != mBallsList.begin(); --it)
            Advance(*it, it->mBallSpeed);
        CBall& head = mBallsList.front();
        if (head.mPosInCurve + head.mBallSpeed >= PathEnd()) {
            mWaveState = kRollOut;
            return;
        }
        Advance(head, head.mBallSpeed);
    } else {
        // When the part ahead rolls back onto the rear, the rear takes over its speed. Otherwise a
        // part ahead within two pitches takes the speed of the rear, so that the room for the shot
        // stays constant.
        if (aBack && b->mBallSpeed >= 0)
            NewSetBallsSpeedBack(b, a->mBallSpeed);
        else if (a->mBallSpeed != b->mBallSpeed && a->mPosInCurve - b->mPosInCurve <= 2 * kPitch)
            NewSetBallsSpeedForward(a, b->mBallSpeed);
    }

    // The slot and the glide towards it.
    const bool toFront = g->mFitToFront;
    // The position on the path jumps to the slot at once, while the screen point lags behind and
    // glides there.
    const double slot = toFront ? a->mPosInCurve - kPitch : b->mPosInCurve + kPitch;
    const double d = a->mPosInCurve - b->mPosInCurve;
    TPoint<double> aim;
    double follow;
    if (d <= 2 * kPitch) {
        // Opens the missing room in equal steps. If both neighbours touch and move alike, a whole
        // pitch is missing: the first tick pushes 1/21 of it, the next 1/20 of the remaining
        // 20/21, which is the same amount.
        const double push = (2 * kPitch - d) / mEnterTicks;
        BallIt front = NewGetFirstBallInSeg(a);
        for (BallIt it = a;; --it) {
            PlaceOnPoint(*it, it->mPosInCurve + push);
            if (it == front)
                break;
        }
        follow = g->mBallSpeed;
        aim = PointAt(b->mPosInCurve + kPitch);
    } else {
        follow = toFront ? a->mBallSpeed : b->mBallSpeed;
        aim = PointAt(slot);
    }
    PlaceAt(*g, slot);
    const TPoint<double>& from = PointAt(slot);
    const TPoint<double>& to = PointAt(slot + follow);
    // The stone first shares the travel of the neighbour it follows, then covers its part of the
    // remaining way. With 4 ticks left that is a quarter, then a third, a half and all of it.
    double gx = g->mPosX + (to.mX - from.mX);
    double gy = g->mPosY + (to.mY - from.mY);
    mGlideX = (aim.mX - gx) / mEnterTicks;
    mGlideY = (aim.mY - gy) / mEnterTicks;
    g->mPosX = static_cast<float>(gx + mGlideX);
    g->mPosY = static_cast<float>(gy + mGlideY);
    if (std::hypot(mGlideX, mGlideY) < kGlideEnd)
        mEnterTicks = 1;

    bool stepEnded = false;
    // Joins ahead. A run that goes may take y with it: the walk ends there,
    // before its step back.
    for (BallIt y = a; y != mBallsList.begin(); --y) {
        BallIt x = std::prev(y);
        if (x->mPosInCurve - y->mPosInCurve < kPitch) {
            PlaceAt(*x, y->mPosInCurve + kPitch);
            // A missing link means that the contact is new. Only then are speeds matched and
            // colours compared; stones that were already linked are just kept a pitch apart.
            if (!y->mCFront) {
                Link(*x, *y);
                NewSetBallsSpeedForward(x, y->mBallSpeed);
                if (Match(*x, *y)) {
                    CheckIfCombo(x);
                    stepEnded = true;
                    break;
                }
            }
        }
    }
    // Joins behind.
    if (!stepEnded && mWaveState != kBallOut && !IsPusher(b)) {
        for (BallIt x = b; std::next(x) != mBallsList.end(); ++x) {
            BallIt y = std::next(x);
            if (x->mPosInCurve - y->mPosInCurve >= kPitch)
                continue;
            if (x->mPosInCurve > kPitch)
                PlaceAt(*y, x->mPosInCurve - kPitch);
            if (!x->mCBack) {
                Link(*x, *y);
                NewSetBallsSpeedForward(x, y->mBallSpeed);
                if (Match(*x, *y)) {
                    CheckIfCombo(y);
                    stepEnded = true;
                    break;
                }
            }
            PlaceOnPoint(*y, y->mPosInCurve);
        }
    }

    bool glideEnded = false;
    if (!stepEnded && mWaveState != kBallOut) {
        if (--mEnterTicks != 0)
            return;
        glideEnded = true;
        CBall& neighbour = toFront ? *a : *b;
        PlaceOnPoint(*g, toFront ? a->mPosInCurve - kPitch : b->mPosInCurve + kPitch);
        g->mBallSpeed = neighbour.mBallSpeed;
        // The tolerance of 4 path units takes a near miss as a touch. Both flags of each pair are
        // rewritten, so a link set on the first tick is dropped again if a neighbour has moved
        // off.
        const bool touchBehind = g->mPosInCurve - b->mPosInCurve <= kPitch + 4;
        g->mCBack = touchBehind;
        b->mCFront = touchBehind;
        const bool touchAhead = a->mPosInCurve - g->mPosInCurve <= kPitch + 4;
        a->mCBack = touchAhead;
        g->mCFront = touchAhead;
        if (g->mPowerUp) {
            UsePowerUp(g);
            mActive = true;
            mWaveState = kForward;
        } else {
            // An ordinary stone is tested on the next tick, when UpdateWave calls CheckIfCombo for
            // the stone that is still marked as entering.
            mWaveState = kMatchCheck;
        }
    }
    // Restores the full count for the next shot, whether the glide ran out or the stone went with
    // a run.
    if (glideEnded || mWaveState == kBallOut) {
        mEnterTicks = 21;
        mSpareDouble = 0;
    }
}

void CWave::EnterFirstBall()
{
    BallIt h = mBallsList.begin();
    TALVO_ASSERT(std::next(h) != mBallsList.end());
    BallIt s = std::next(h);

    if (mEnterTicks == 21) {
        h->mCFront = false;
        Link(*h, *s);
    }
    // There is no room left for a stone ahead of the present first one, so the chain goes over the
    // end.
    if (s->mPosInCurve + kPitch >= PathEnd()) {
        mWaveState = kRollOut;
        return;
    }
    for (BallIt it = s; it != mBallsList.end(); ++it)
        Advance(*it, it->mBallSpeed);

    PlaceAt(*h, s->mPosInCurve + kPitch);
    {
        const TPoint<double>& from = PointAt(h->mPosInCurve);
        const TPoint<double>& to = PointAt(h->mPosInCurve + s->mBallSpeed);
        const double hx = h->mPosX + (to.mX - from.mX);
        const double hy = h->mPosY + (to.mY - from.mY);
        const TPoint<double>& aim = PointAt(h->mPosInCurve);
        mGlideX = (aim.mX - hx) / mEnterTicks;
        mGlideY = (aim.mY - hy) / mEnterTicks;
        h->mPosX = static_cast<float>(hx + mGlideX);
        h->mPosY = static_cast<float>(hy + mGlideY);
        if (std::hypot(mGlideX, mGlideY) < kGlideEnd)
            mEnterTicks = 1;
    }

    // Stones still at the start wait at its first point.
    BallIt y = std::prev(mBallsList.end());
    while (y != mBallsList.begin() && y->mPosInCurve < kPitch) {
        if (std::prev(y)->mPosInCurve < kPitch)
            y->mPosInCurve = 0;
        --y;
    }

    for (; y != mBallsList.begin(); --y) {
        BallIt x = std::prev(y);
        if (static_cast<int>(x->mPosInCurve) - static_cast<int>(y->mPosInCurve) >= kPitch)
            continue;
        if (y->mCFront) {
            PlaceAt(*x, y->mPosInCurve + kPitch);
            continue;
        }
        Link(*x, *y);
        // A stone ahead that rolls back passes its speed on to the part behind it; otherwise the
        // part ahead takes the speed of the rear.
        if (x->mBallSpeed < 0)
            NewSetBallsSpeedBack(y, x->mBallSpeed);
        else
            NewSetBallsSpeedForward(x, y->mBallSpeed);
        // The mark shows whether the head survived. If the run test removed the head, the new
        // first stone carries no mark, so the glide is over.
        mBallsList.front().mJoinMark = true;
        // Taken before the test, because x and y may be erased by it while the knock still needs
        // their places.
        const int xx = X(*x), xy = Y(*x), yx = X(*y), yy = Y(*y);
        BallIt r = CheckIfCombo(x);
        if (mBallsList.empty())
            return;
        if (!mBallsList.front().mJoinMark) {
            if (r != mBallsList.end())
                r->mEntering = false;
            mWaveState = kForward;
            mActive = true;
            mEnterTicks = 21;
            mSpareDouble = 0;
            return;
        }
        // The head still glides in: the chain stays entering. The run test
        // at the contact set the forward state when it removed nothing,
        // which would leave the head entering for good and the chain
        // inactive, so that the launcher never woke again.
        mActive = false;
        if (mWaveState != kBallOut)
            mWaveState = kEntering;
        mBallsList.front().mJoinMark = false;
        if (r->mEntering && r != mBallsList.begin()) {
            r->mEntering = false;
        } else if (!r->mEntering) {
            // Whichever way the stone ahead moved, it knocks like a push.
            ForwardKnock(mManager->mBoard, xx, xy, yx, yy);
        }
        if (r != x)
            break;  // a run went; the stones ahead are looked at next tick
    }

    if (mWaveState != kBallOut) {
        if (--mEnterTicks != 0)
            return;
        if (mBallsList.size() >= 2 && mBallsList.front().mEntering) {
            BallIt head = mBallsList.begin();
            BallIt second = std::next(head);
            // The glide has arrived: the head is set exactly one pitch ahead and linked, whatever
            // rounding the small steps left. Its match is tested at once and not through the match
            // state.
            PlaceOnPoint(*head, second->mPosInCurve + kPitch);
            head->mBallSpeed = second->mBallSpeed;
            head->mCFront = false;
            Link(*head, *second);
            if (head->mPowerUp) {
                UsePowerUp(head);
            } else {
                BallIt r = CheckIfCombo(head);
                if (r != mBallsList.end())
                    r->mEntering = false;
            }
            mWaveState = kForward;
            mActive = true;
        }
    }
    mEnterTicks = 21;
    mSpareDouble = 0;
}

void CWave::NewCheckBallsHit()
{
    if (mBallsList.empty())
        return;
    BallIt current = std::prev(mBallsList.end());
    for (;;) {
        // Walks the parts from the pusher to the head. Here x is the front stone of a part and y
        // the last stone of the part before it, so each gap is looked at once.
        BallIt x = NewGetFirstBallInSeg(current);
        if (x == mBallsList.begin())
            return;
        BallIt y = std::prev(x);
        if (y->mPosInCurve - x->mPosInCurve <= kPitch && x->mPosInCurve > kPitch && !x->mEntering) {
            // If the rear is a lone pusher, both parts go on at the mean: -8 and 2 give -3. If
            // both roll back the speeds add up, -8 and -2 giving -10. A standing or advancing rear
            // halves the speed of the part ahead, -8 giving -4.
            double s;
            if (IsPusher(x))
                s = (y->mBallSpeed + x->mBallSpeed) / 2;
            else if (x->mBallSpeed < 0)
                s = y->mBallSpeed + x->mBallSpeed;
            else
                s = y->mBallSpeed / 2;
            Link(*y, *x);
            if (y->mBallSpeed == 0) {
                NewSetBallsSpeedForward(y, x->mBallSpeed);
            } else {
                NewSetBallsSpeedBack(x, s);
                NewSetBallsSpeedForward(y, s);
            }
            if (Match(*x, *y)) {
                // The returned stone takes over as x, as the old one may have been erased. It is a
                // real stone in either case, because a run cannot include the pusher.
                x = CheckIfCombo(x);
                y = x;
            } else {
                y = x;
                x->mEntering = false;
            }
            if (y != mBallsList.begin()) {
                --y;
                if (!x->mEntering) {
                    if (x->mBallSpeed >= 0) {
                        ForwardKnock(mManager->mBoard, X(*x), Y(*x), X(*y), Y(*y));
                    } else {
                        PlayTaggedSound(SOUND_BALL_COLLIDE, kCollideTag);
                        if (Board* board = mManager->mBoard)
                            board->EmitDust(static_cast<int>(y->mPosX + (y->mPosX - x->mPosX) / 2),
                                            static_cast<int>(y->mPosY + (y->mPosY - x->mPosY) / 2), 1, 2.0f, false,
                                            2);
                    }
                }
                x->mEntering = false;
            }
        }
        current = y;
    }
}

void CWave::CountRun(BallIt it, int& back, int& forth)
{
    // Here back counts towards the head and forth towards the pusher, without the stone itself. A
    // bomb starts at 1, so two linked bombs reach the limit of more than 1 that takes three
    // ordinary stones. Callers take the extra one off again before the removal.
    back = it->mBallColor == StoneKind::kBomb ? 1 : 0;
    for (BallIt cur = it; cur != mBallsList.begin() && cur->mCFront;) {
        BallIt ahead = std::prev(cur);
        if (!Match(*ahead, *it))
            break;
        ++back;
        cur = ahead;
    }
    forth = 0;
    for (BallIt cur = it; std::next(cur) != mBallsList.end() && cur->mCBack;) {
        BallIt behind = std::next(cur);
        if (!Match(*behind, *it))
            break;
        ++forth;
        cur = behind;
    }
}

CWave::BallIt CWave::RemoveRun(BallIt it, int back, int forth, int imageId)
{
    // Saved first, since the stone is erased below and the manager still needs the place for its
    // effects.
    const double x = it->mPosX;
    const double y = it->mPosY;
    Board* board = mManager->mBoard;
    BallIt front = it;
    for (int i = 0; i < back; ++i)
        --front;
    if (board != nullptr) {
        const int at = static_cast<int>(front->mPosInCurve);
        if (mOnPath2 != 0) {
            board->mBonusPosInPath2 = at;
            board->mBonusRunPos2 = mPathLength - 10;
        } else {
            board->mBonusPosInPath1 = at;
            board->mBonusRunPos1 = mPathLength - 10;
        }
    }
    const int count = back + forth + 1;
    BallIt after = front;
    for (int i = 0; i < count && after != mBallsList.end(); ++i) {
        if (board != nullptr)
            board->EmitBallExlosion(X(*after), Y(*after), imageId);
        // The state tells EnterMiddleBall and EnterFirstBall that the gliding stone itself is
        // gone.
        if (after->mEntering)
            mWaveState = kBallOut;
        after = mBallsList.erase(after);
    }
    // Has to run before the links are cut, because a crush stone is knocked only if its link to
    // the removed run is still set.
    after = CheckCrushBall(after);
    if (after != mBallsList.end()) {
        after->mCFront = false;
        if (after != mBallsList.begin())
            std::prev(after)->mCBack = false;
    } else if (!mBallsList.empty()) {
        mBallsList.back().mCBack = false;
    }
    if (after == mBallsList.begin() && after != mBallsList.end())
        after->mCFront = false;
    mLastMatchSize = static_cast<int16_t>(count);
    mManager->mDestroyed += count;
    mManager->ExplosionOccured(count, imageId, TPoint<double>(x, y));
    // Up to three stones give the normal sound, four or five the big one and six or more the great
    // one.
    PlayTaggedSound(count <= 3 ? SOUND_MATCH_NORMAL : count <= 5 ? SOUND_MATCH_BIG : SOUND_MATCH_GREAT, kMatchTag);
    return after;
}

CWave::BallIt CWave::CheckIfCombo(BallIt it)
{
    if (InBonusRound()) {
        mWaveState = kForward;
        mActive = true;
        mLastMatchSize = 0;
        it->mEntering = false;
        return it;
    }
    // Tests the run around a contact. Returns the stone behind the removed run, or the given stone
    // if fewer than three match, so the caller has a valid place to go on from.
    int back = 0;
    int forth = 0;
    CountRun(it, back, forth);
    if (back + forth > 1) {
        Board* board = mManager->mBoard;
        if (board != nullptr)
            board->EmitPowerUp(X(*it), Y(*it));
        if (it->mBallColor == StoneKind::kBomb) {
            --back;
            if (board != nullptr)
                board->EmitPowerUp(X(*it), Y(*it), kCrushBallPowerup);
        }
        return RemoveRun(it, back, forth, it->mImageID);
    }
    mWaveState = kForward;
    mActive = true;
    mLastMatchSize = 0;
    it->mEntering = false;
    return it;
}

int CWave::CheckIfCombo()
{
    if (InBonusRound())
        return 0;
    // Serves the shot stone after its glide, found by its mEntering flag. Returns 1 if a run went
    // and 0 otherwise.
    BallIt e = std::find_if(mBallsList.begin(), mBallsList.end(), [](const CBall& b) { return b.mEntering; });
    if (e == mBallsList.end()) {
        mWaveState = kForward;
        mActive = true;
        return 0;
    }
    int back = 0;
    int forth = 0;
    CountRun(e, back, forth);
    if (back + forth > 1) {
        if (Board* board = mManager->mBoard)
            board->EmitPowerUp(X(*e), Y(*e));
        if (e->mBallColor == StoneKind::kBomb)
            --back;  // the bomb counted itself
        RemoveRun(e, back, forth, e->mImageID);
        mWaveState = kBallOut;
        return 1;
    }
    // Without a match the stone joins the chain at the speed of its neighbour behind.
    if (std::next(e) != mBallsList.end())
        e->mBallSpeed = std::next(e)->mBallSpeed;
    mLastMatchSize = 0;
    e->mEntering = false;
    // Nothing but this one element is left: mCleared makes the roll-out case in UpdateWave report
    // 0 and not a loss.
    if (mBallsList.size() == 1) {
        mCleared = true;
        mWaveState = kRollOut;
        return 0;
    }
    mWaveState = kForward;
    mActive = true;
    return 0;
}

CWave::BallIt CWave::EraseBall(BallIt it)
{
    mManager->mSettled = true;
    const bool bomb = it->mBallColor == StoneKind::kBomb;
    BallIt next = RemoveStone(it);
    // Bombs go in pairs: with one erased, the first other bomb in the chain goes too. If that was
    // the stone about to be returned, its successor takes its place, so the result stays valid.
    if (bomb) {
        BallIt other = std::find_if(mBallsList.begin(), mBallsList.end(),
                                    [](const CBall& b) { return b.mBallColor == StoneKind::kBomb; });
        if (other != mBallsList.end()) {
            if (Board* board = mManager->mBoard)
                board->EmitBallExlosion(X(*other), Y(*other), StoneKind::kBomb);
            const bool wasNext = other == next;
            BallIt after = RemoveStone(other);
            if (wasNext)
                next = after;
        }
    }
    return next;
}

void CWave::Knock(BallIt crush)
{
    crush->mCrushHits -= 1;
    // While hits remain the stone shows cracks, but its colour stays kCrush, so the next match
    // beside it finds it again.
    if (crush->mCrushHits > 0) {
        crush->mImageID = StoneKind::kCracked;
        crush->mImage = GetImageById(StoneKind::kCracked);
        crush->mBallColor = StoneKind::kCrush;
    }
}

CWave::BallIt CWave::CheckCrushBall(BallIt it)
{
    if (it == mBallsList.end())
        return it;
    Board* board = mManager->mBoard;
    // Expects the first stone behind a removed run, so the run's two old neighbours are this stone
    // and the one before it. Each is knocked only if its link says that it touched the run; the
    // pusher is excluded.
    if (it != mBallsList.begin()) {
        BallIt ahead = std::prev(it);
        if (ahead->mBallColor == StoneKind::kCrush && ahead->mCrushHits > 0 && ahead->mCBack) {
            Knock(ahead);
            if (ahead->mCrushHits <= 0) {
                if (board != nullptr)
                    board->EmitBallExlosion(X(*ahead), Y(*ahead), -1);
                RemoveStone(ahead);
            }
        }
    }
    if (std::next(it) != mBallsList.end() && it->mBallColor == StoneKind::kCrush && it->mCrushHits > 0 && it->mCFront) {
        Knock(it);
        if (it->mCrushHits <= 0) {
            if (board != nullptr)
                board->EmitBallExlosion(X(*it), Y(*it), -1);
            it = RemoveStone(it);
        }
    }
    return it;
}

void CWave::CheckBombCrush()
{
    if (mBallsList.empty())
        return;
    for (BallIt it = mBallsList.begin(); it != mBallsList.end() && std::next(it) != mBallsList.end();) {
        BallIt next = std::next(it);
        if (it->mBallColor == StoneKind::kBomb && next->mBallColor == StoneKind::kBomb && next->mPosInCurve < kPitch) {
            RemoveStone(it);
            it = RemoveStone(next);
        } else {
            ++it;
        }
    }
    // With only special stones left, the head is removed about every forty ticks, as the timer
    // gains 0.01 a tick up to 0.4. This goes on until the lone pusher ends the chain in
    // UpdateWave. Stones removed here are not added to mDestroyed.
    const bool anyColour = std::any_of(mBallsList.begin(), mBallsList.end(), [](const CBall& b) {
        return b.mBallColor != StoneKind::kCrush && b.mBallColor != StoneKind::kCracked &&
               b.mBallColor != StoneKind::kBomb && b.mBallColor != -1;
    });
    if (anyColour)
        return;
    mSpecialsTimer += 0.01f;
    if (mSpecialsTimer <= 0.4f)
        return;
    mSpecialsTimer = 0;
    if (mBallsList.size() < 2)
        return;
    CBall& head = mBallsList.front();
    if (Board* board = mManager->mBoard)
        board->EmitBallExlosion(X(head), Y(head), head.mImageID);
    PlayTaggedSound(SOUND_MATCH_NORMAL, kMatchTag, 0, 0.6);
    RemoveStone(mBallsList.begin());
}

void CWave::UsePowerUp(BallIt it)
{
    if (it->mImageID != StoneKind::kMultiColour)
        return;
    Board* board = mManager->mBoard;
    int n = 0;
    // The sides are cleared one after the other, each by the colour of its own nearest stone. Two
    // reds ahead and two blues behind make five destroyed stones, the special one included.
    if (it != mBallsList.begin() && it->mCFront) {
        const int16_t colour = std::prev(it)->mBallColor;
        for (;;) {
            BallIt ahead = std::prev(it);
            if (ahead->mBallColor != colour)
                break;
            // Read before EraseBall, since the stone that holds these answers is gone afterwards.
            const bool linked = ahead->mCFront;
            const bool head = ahead == mBallsList.begin();
            if (board != nullptr)
                board->EmitBallExlosion(X(*ahead), Y(*ahead), ahead->mImageID);
            EraseBall(ahead);
            ++mLastMatchSize;
            ++n;
            if (head || !linked || it == mBallsList.begin())
                break;
        }
    }
    if (std::next(it) != mBallsList.end()) {
        const int16_t colour = std::next(it)->mBallColor;
        // The link is carried along in a variable, because erasing a neighbour clears the flag on
        // the stone itself and the loop would stop after one.
        bool linked = it->mCBack;
        while (linked && std::next(it) != mBallsList.end()) {
            BallIt behind = std::next(it);
            if (behind->mBallColor != colour || behind->mBallColor == -1)
                break;
            linked = behind->mCBack;
            if (board != nullptr)
                board->EmitBallExlosion(X(*behind), Y(*behind), behind->mImageID);
            EraseBall(behind);
            ++mLastMatchSize;
            ++n;
        }
    }
    const TPoint<double> at(it->mPosX, it->mPosY);
    EraseBall(it);
    mManager->ExplosionOccured(n + 1, -1, at);
    mManager->mDestroyed += n + 1;
    ++mLastMatchSize;
    PlayTaggedSound(SOUND_MATCH_NORMAL, kMatchTag);
}

// ----------------------------------------------------------------- drawing

void CWave::DrawWave(Graphics* g)
{
    // All shadows are drawn before the first stone, so that no shadow falls on a neighbour.
    for (BallIt it = mBallsList.begin(); it != mBallsList.end(); ++it) {
        if (it->mUpperLayer)
            continue;
        if (it->mPosInCurve > 0)
            it->DrawShadow(g, 1, 1);
        // Covered neighbours of an uncovered stone still cast shadows.
        BallIt behind = std::next(it);
        if (behind != mBallsList.end() && behind->mUpperLayer)
            behind->DrawShadow(g, 1, 1);
        if (it != mBallsList.begin() && std::prev(it)->mUpperLayer)
            std::prev(it)->DrawShadow(g, 1, 1);
    }

    const Board* board = mManager->mBoard;
    const bool still = board != nullptr && (board->mPaused || board->mFocusLost);
    std::vector<CBall*> aside;
    for (CBall& ball : mBallsList) {
        if (ball.mPosInCurve <= 0 || ball.mUpperLayer)
            continue;
        const int i = static_cast<int>(ball.mPosInCurve);
        ball.mPathAngle = mPathAngles[i];
        // The pusher is drawn before the frame is set, as UpdateWave steps its frame by time;
        // ordinary stones take theirs from their place on the path, which makes them roll.
        if (ball.mBallColor == -1) {
            ball.Draw(g);
            continue;
        }
        ball.mFrame = mPathFrames[i];
        if (ball.mFocused) {
            // The shake is used only if no offset is set, because it is reset to 0 afterwards and
            // would wipe out someone else's. Each axis moves by -1, 0 or 1, and not while the game
            // is paused or out of focus.
            const bool tremble = g->mImageOffsetX == 0 && g->mImageOffsetY == 0 && !still;
            if (tremble) {
                g->mImageOffsetX = rand() % 3 - 1;
                g->mImageOffsetY = rand() % 3 - 1;
            }
            if (IMAGE_BALL_GLOW != nullptr)
                g->DrawImage(IMAGE_BALL_GLOW, static_cast<int>(ball.mPosX - 20), static_cast<int>(ball.mPosY - 20));
            ball.Draw(g);
            if (tremble) {
                g->mImageOffsetX = 0;
                g->mImageOffsetY = 0;
            }
        } else if (ball.mEntering) {
            aside.push_back(&ball);
        } else {
            ball.Draw(g);
        }
    }
    // The stone being shot in lies over its neighbours.
    for (CBall* ball : aside)
        ball->Draw(g);
}

// ------------------------------------------------------------------ record

int CWave::SaveWaveToFile(std::ofstream* out)
{
    // LoadWaveFromFile reads the same fields in the same order. The path arrays are not saved, and
    // the number of stones closes the header because the stones follow it directly.
    RecordWriter w;
    w.I16(mOnPath2);
    w.I16(mLastMatchSize);
    w.I16(mWaveState);
    w.I32(mPathLength);
    w.I32(mSpareInt);
    w.I32(mEnterTicks);
    w.Bool(mCleared);
    w.Bool(mActive);
    w.Bool(mRollSound);
    w.F32(mRearProgress);
    w.F32(mWaveSpeed);
    w.F64(mSpareDouble);
    w.F64(mGlideX);
    w.F64(mGlideY);
    w.I32(static_cast<int32_t>(mBallsList.size()));
    int written = w.Flush(out);
    if (written == 0)
        return 0;
    for (CBall& ball : mBallsList)
        written += ball.SavaBallToFile(out);
    return written;
}

int CWave::LoadWaveFromFile(std::ifstream* in)
{
    const std::string bytes = RecordReader::Take(in, kRecordHeaderSize);
    // A short header leaves the chain as it was, and the caller can tell from the returned size.
    if (bytes.size() != kRecordHeaderSize)
        return static_cast<int>(bytes.size());
    RecordReader r(bytes);
    mOnPath2 = r.I16();
    mLastMatchSize = r.I16();
    mWaveState = r.I16();
    mPathLength = r.I32();
    mSpareInt = r.I32();
    mEnterTicks = r.I32();
    mCleared = r.Bool();
    mActive = r.Bool();
    mRollSound = r.Bool();
    mRearProgress = r.F32();
    mWaveSpeed = r.F32();
    mSpareDouble = r.F64();
    mGlideX = r.F64();
    mGlideY = r.F64();
    const int32_t count = r.I32();
    int read = kRecordHeaderSize;
    // A damaged count ends at the first stone the file does not hold.
    for (int32_t i = 0; i < count; ++i) {
        CBall ball(0, 0);
        const int got = ball.LoadBallFromFile(in);
        read += got;
        if (got != CBall::kRecordSize)
            break;
        ball.mPathLength = mPathLength;
        // Stones are added to whatever the list holds, so the chain should be empty before
        // loading. The stone's path length comes from the chain's own record.
        mBallsList.push_back(ball);
    }
    return read;
}

} // namespace Talvo
