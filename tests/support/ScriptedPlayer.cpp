#include "tests/support/ScriptedPlayer.h"

#include "game/engine/CBall.h"
#include "game/engine/CMachine.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CManager.h"
#include "game/engine/CWave.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace TalvoTest {

namespace {

using Talvo::CBall;
using Talvo::CManager;
using Talvo::CWave;

constexpr int    kFirstColour = 58;  // the six stone colours, by image id
constexpr int    kLastColour = 63;
constexpr double kHitRadius = 30;    // the controller's hit test
constexpr float  kLauncherY = 522;
constexpr float  kLauncherHalf = 56.5f;  // mouse x to launcher x
constexpr int    kRunScore = 100;        // a hit next to a pair: three or more go
constexpr int    kPairScore = 20;        // a hit next to a lone stone of the colour

/// What the player sees of one chain stone this tick.
struct Stone {
    const CBall* mBall;
    const CWave* mChain;
    double       mX, mY;    // centre on screen
    double       mVx, mVy;  // pixels per tick, from the last tick
    int          mKind;     // image id; -1 for the pusher
    bool         mHittable; // the flying shot's hit test may pick it
    bool         mAimable;  // the aim may focus it
    bool         mReachable; // hittable where the launcher can stand under it
    int          mRun;      // touching stones of its kind, itself counted
    int          mRunId;    // stones of one run share it
    double       mDanger;   // its chain's head position over the path length
};

bool IsColour(int kind) { return kind >= kFirstColour && kind <= kLastColour; }

std::vector<Stone> Look(const CManager& manager, std::map<const CBall*, std::pair<double, double>>& last)
{
    std::vector<Stone> stones;
    std::map<const CBall*, std::pair<double, double>> now;
    int runId = 0;
    for (const CWave& chain : manager.mWaves) {
        const std::size_t first = stones.size();
        for (const CBall& ball : chain.mBallsList) {
            Stone s{};
            s.mBall = &ball;
            s.mChain = &chain;
            s.mX = ball.GetPosX();
            s.mY = ball.GetPosY();
            const auto before = last.find(&ball);
            if (before != last.end()) {
                s.mVx = s.mX - before->second.first;
                s.mVy = s.mY - before->second.second;
                // A stone made where an old one was is not a jump of the old one.
                if (std::hypot(s.mVx, s.mVy) > 8)
                    s.mVx = s.mVy = 0;
            }
            now[&ball] = {s.mX, s.mY};
            s.mKind = ball.mBallColor == -1 ? -1 : ball.mImageID;
            const bool onPath = ball.mPosInCurve < ball.mPathLength;
            const bool seen = ball.mUpperLayer || !manager.CheckCollisionWithCovers(s.mX, s.mY);
            s.mHittable = onPath && seen;
            // Where a shot can get: above the launcher's reach on the screen.
            s.mReachable = s.mHittable && s.mX >= 18 && s.mX <= 786 && s.mY > 16;
            s.mAimable = onPath && seen && s.mKind != -1;
            s.mDanger = chain.mPathLength > 0 ? chain.mBallsList.front().mPosInCurve / chain.mPathLength : 0;
            stones.push_back(s);
        }
        // Runs: neighbours of one kind that touch.
        for (std::size_t i = first; i < stones.size(); ++i) {
            const bool joins = i > first && stones[i].mKind == stones[i - 1].mKind && stones[i].mKind != -1 &&
                               (stones[i].mBall->mCFront || stones[i - 1].mBall->mCBack);
            stones[i].mRunId = joins ? stones[i - 1].mRunId : ++runId;
        }
        for (std::size_t i = first; i < stones.size(); ++i)
            stones[i].mRun = static_cast<int>(std::count_if(
                stones.begin() + static_cast<std::ptrdiff_t>(first), stones.end(),
                [&](const Stone& o) { return o.mRunId == stones[i].mRunId; }));
    }
    last = std::move(now);
    return stones;
}

/// The stone a shot from centre (cx, cy) rising vy pixels a frame meets,
/// the stones moving on at their speeds (they move once before the first
/// test); -1 when it leaves the top.
int PredictHit(const std::vector<Stone>& stones, double cx, double cy, double vy)
{
    for (int k = 0; cy - vy * k > -kHitRadius; ++k) {
        const double y = cy - vy * k;
        int best = -1;
        double bestDistance = 1000;
        for (std::size_t i = 0; i < stones.size(); ++i) {
            const Stone& s = stones[i];
            if (!s.mHittable)
                continue;
            const double d = std::hypot(s.mX + s.mVx * (k + 1) - cx, s.mY + s.mVy * (k + 1) - y);
            if (d <= kHitRadius && d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        if (best >= 0)
            return best;
    }
    return -1;
}

/// How good a hit on stone `hit` is for a shot of `kind`: a run of its
/// kind best, in the chain nearest its skull (a removal there holds its
/// head back); -1 for a shot that leaves the top.
double ShotScore(const std::vector<Stone>& stones, int hit, int kind)
{
    if (hit < 0)
        return -1;
    const Stone& s = stones[static_cast<std::size_t>(hit)];
    if (s.mKind != kind)
        return 5 * s.mDanger;
    const double urgency = 1 + 2 * s.mDanger * s.mDanger * s.mDanger;
    return s.mRun >= 2 ? (kRunScore + 10 * std::min(s.mRun, 3)) * urgency : kPairScore * urgency;
}

/// The stone the aim focuses with its column at cx and nothing held: the
/// lowest candidate, a later one only when more than a pixel lower.
int Focus(const std::vector<Stone>& stones, double cx)
{
    int focus = -1;
    double focusY = 0;
    for (std::size_t i = 0; i < stones.size(); ++i) {
        const Stone& s = stones[i];
        if (!s.mAimable || std::fabs(s.mX - cx) >= 16)
            continue;
        if (s.mY > focusY && s.mY - focusY > 1) {
            focusY = s.mY;
            focus = static_cast<int>(i);
        }
    }
    return focus;
}

} // namespace

ScriptedPlayer::ScriptedPlayer(CManager& manager) : mManager(manager)
{
    // The play field's entry slide and path preview are not played.
    mManager.mIntroRunning = false;
    mManager.mIntroCountdown = 0;
    mManager.mIntroFade = 0;
}

int ScriptedPlayer::Tick()
{
    // The play field's order: the level update, then the launcher under
    // the mouse and the aim, then the click; the frame follows.
    Decide();
    const int result = mManager.Update();
    if (result == -1)
        return result;
    UpdateMachine();
    Click();
    Frame(1);
    return result;
}

ScriptedPlayer::Outcome ScriptedPlayer::Play(int maxTicks)
{
    Outcome outcome;
    while (outcome.mTicks < maxTicks) {
        ++outcome.mTicks;
        if (Tick() == -1) {
            outcome.mEnded = true;
            outcome.mWon = mManager.GetMissionStatus();
            break;
        }
    }
    return outcome;
}

std::string ScriptedPlayer::Summary() const
{
    std::ostringstream text;
    int stones = 0;
    for (const CWave& chain : mManager.mWaves)
        stones += static_cast<int>(chain.mBallsList.size());
    text << mTakes << " takes, " << mShots << " shots, " << mHits << " hits; " << mManager.mDestroyed << " of "
         << mManager.mTargetBalls << " stones destroyed, " << mManager.mWaves.size() << " chains with " << stones
         << " stones left";
    return text.str();
}

void ScriptedPlayer::Decide()
{
    const std::vector<Stone> stones = Look(mManager, mLast);
    CBall* held = mManager.mBallOnMachine;
    Talvo::CMachine* launcher = mManager.mMachine;
    if (launcher == nullptr)
        return;
    if (held == nullptr) {
        mAimX = -1;
        if (launcher->mHolding)
            return;
        // The take: a lone stone the aim can reach whose colour has a pair,
        // or at least another stone, that a shot can reach.
        // Any take beats none: a stall loses the level.
        int best = -1;
        double bestScore = -1e9;
        for (std::size_t i = 0; i < stones.size(); ++i) {
            const Stone& t = stones[i];
            if (!t.mAimable || !IsColour(t.mKind) || t.mBall->mCrushHits != 0 || t.mY <= 0)
                continue;
            const double cx = std::clamp(t.mX, 16.0, 784.0);
            if (Focus(stones, cx) != static_cast<int>(i))
                continue;
            // What the taken stone can join once shot: a run left of two
            // or more (its own run too, without it) makes three.
            double value = 0;
            for (const Stone& s : stones) {
                if (!s.mReachable || s.mKind != t.mKind || s.mBall == t.mBall)
                    continue;
                const int left = s.mRunId == t.mRunId ? s.mRun - 1 : s.mRun;
                value = std::max(value, left >= 2 ? double(kRunScore) : double(kPairScore));
            }
            if (value == 0)
                value = 1;  // nothing to match: still a take, not a stall
            if (t.mRun == 2)
                value -= kRunScore / 2;  // breaking up a pair
            // A stone between two runs of another colour that make three:
            // taken out, the gap closes and they go.
            if (i > 0 && i + 1 < stones.size() && stones[i - 1].mChain == t.mChain &&
                stones[i + 1].mChain == t.mChain && IsColour(stones[i - 1].mKind) &&
                stones[i - 1].mKind == stones[i + 1].mKind && stones[i - 1].mKind != t.mKind &&
                stones[i - 1].mRun + stones[i + 1].mRun >= 3)
                value += 3 * kRunScore;
            if (value > bestScore) {
                bestScore = value;
                best = static_cast<int>(i);
            }
        }
        if (best >= 0) {
            mMouseX = static_cast<float>(std::clamp(stones[static_cast<std::size_t>(best)].mX, 16.0, 784.0));
            mLeftClick = true;
        }
        return;
    }
    if (launcher->mBallArriving || held->GetCanMove())
        return;  // still sliding down, or flying

    // The shot: its centre rises from the held stone's centre, which sits
    // at the mouse x + 2 once the launcher has stood there for a frame.
    const int kind = held->mPowerUp ? -2 : held->mImageID;
    const double vy = std::max(1.0f, held->GetSpeedY());
    const double heldX = held->GetPosX() + 16;
    const double heldY = held->GetPosY() + 16;
    double bestX = heldX;
    double bestScore = ShotScore(stones, PredictHit(stones, heldX, heldY, vy), kind);
    const double here = bestScore;
    for (const Stone& s : stones) {
        if (!s.mReachable || s.mKind != kind)
            continue;
        const double ticks = std::max(0.0, (heldY - s.mY) / vy) + 1;
        const double ahead = s.mX + s.mVx * ticks;
        for (double offset : {-12.0, -6.0, 0.0, 6.0, 12.0}) {
            const double x = std::clamp(ahead + offset, 18.0, 786.0);
            const double score = ShotScore(stones, PredictHit(stones, x, heldY, vy), kind);
            if (score > bestScore + 1e-9) {
                bestScore = score;
                bestX = x;
            }
        }
    }
    const bool standing = mAimX >= 0 && std::fabs(heldX - mAimX) < 0.5;
    if (here >= bestScore - 1 || (standing && here >= kPairScore) || kind == -2) {
        mLeftClick = true;
        mAimX = -1;
        return;
    }
    mAimX = bestX;
    mMouseX = static_cast<float>(bestX - 2);
}

void ScriptedPlayer::UpdateMachine()
{
    Talvo::CMachine* launcher = mManager.mMachine;
    if (launcher == nullptr)
        return;
    const float x = std::clamp(mMouseX, 16.0f, 784.0f);
    if (launcher->mLastX == launcher->GetPosX()) {
        launcher->mMoving = false;
    } else {
        launcher->mMoving = true;
        launcher->mMovingLeft = launcher->mLastX > launcher->GetPosX();
        launcher->mMovingRight = !launcher->mMovingLeft;
    }
    launcher->mLastX = launcher->GetPosX();
    launcher->UpdateF(1);
    launcher->SetPosXY(x - kLauncherHalf, kLauncherY);
    if (mManager.mMagnet != nullptr)
        mManager.UpdateMagnet();
}

void ScriptedPlayer::Click()
{
    Talvo::CMachine* launcher = mManager.mMachine;
    if (!mLeftClick || launcher == nullptr || !launcher->GetStatus())
        return;
    CBall* held = mManager.mBallOnMachine;
    if (held != nullptr) {
        if (launcher->mBallArriving)
            return;
        mLeftClick = false;
        if (held->GetCanMove())
            return;
        mManager.UserMove(true);
        mManager.mSettled = false;
        held->EnableMove();
        launcher->mBallArriving = false;
        launcher->mBallSeated = false;
        ++mShots;
        return;
    }
    if (mManager.SetBallOnMachine()) {
        mManager.UserMove(false);
        mManager.mBallOnMachine->mIndex = -1;
        mLeftClick = false;
        ++mTakes;
    }
}

void ScriptedPlayer::Frame(float dt)
{
    if (mManager.mMagnet != nullptr)
        mManager.mMagnet->UpdateF(dt);
    if (mManager.mSpearTimerOn)
        mManager.mSpearTime = std::max(0.0f, mManager.mSpearTime - 0.01f * dt);
    CBall* held = mManager.mBallOnMachine;
    Talvo::CMachine* launcher = mManager.mMachine;
    if (held == nullptr || launcher == nullptr)
        return;
    if (mManager.CheckCollisions() == 1) {
        ++mHits;
        return;
    }
    held->UpdateOnMachine();
    if (held->GetCanMove()) {
        mManager.UpdateBallOnMachine(dt);
    } else {
        const float crouch = launcher->mFiring ? static_cast<float>(launcher->mCrouchFrame / 2) : 0.0f;
        held->SetPosXY(launcher->GetPosX() + 42.5f, launcher->GetPosY() + 10 + crouch);
    }
}

} // namespace TalvoTest
