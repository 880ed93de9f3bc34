// The player's move: taking the focus stone onto the launcher, the shot's
// flight and hit, and chains on one path running into each other.
#include "game/engine/CManager.h"

#include "game/app/GameApp.h"
#include "game/app/TaggedSound.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CMagnet.h"
#include "game/engine/StoneKinds.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/SoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace Talvo {

namespace {

constexpr double kPitch = CBall::kPitch;
constexpr int    kOffScreenTag = 340;
constexpr int    kPusherCrushTag = 360;
constexpr int    kMergeDistance = 37;  // pixels between a head and a pusher that merge

} // namespace

int CManager::GetLength(float x1, float y1, float x2, float y2)
{
    // The cast cuts the fraction off, so 30.9 becomes 30 and still passes the limit of 30 in
    // CheckCollisions.
    return static_cast<int>(std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)));
}

bool CManager::CheckCollisionWithCovers(double x, double y) const
{
    if (mLevel == nullptr)
        return false;
    for (const CCollisionBox& box : mLevel->mCollBoxes)
        if (box.IsInCollBox(static_cast<int>(x), static_cast<int>(y)))
            return true;
    return false;
}

// Finds the first focused stone in chain order. On false both output iterators are left untouched
// and must not be used.
bool CManager::GetChoosenBallY(CWave::BallIt& stone, WaveIt& chain)
{
    for (WaveIt w = mWaves.begin(); w != mWaves.end(); ++w) {
        for (CWave::BallIt b = w->mBallsList.begin(); b != w->mBallsList.end(); ++b) {
            if (b->mFocused) {
                stone = b;
                chain = w;
                return true;
            }
        }
    }
    return false;
}

// Moves the focused stone from its chain to the machine and returns true only if that happened.
// UpdateBallOnMachine then carries it down to the seat, as mBallArriving tells it to.
bool CManager::SetBallOnMachine()
{
    if (mWaves.empty() || mRollOut)
        return false;
    for (WaveIt w = mWaves.begin(); w != mWaves.end(); ++w) {
        CWave::BallIt s = w->mBallsList.begin();
        while (s != w->mBallsList.end() && !s->mFocused)
            ++s;
        // A pusher, a stone with crush hits left and a bomb cannot be taken; the search goes on in
        // the next chain.
        if (s == w->mBallsList.end() || s->mBallColor == -1 || s->mCrushHits != 0 || s->mImageID == StoneKind::kBomb)
            continue;
        if (s->GetPosY() <= 0)
            return false;
        // The state is chosen before the stone is erased, while its place is still known. Taking
        // the head leaves no gap, so the chain just runs forward; any other stone leaves one.
        if (s != w->mBallsList.begin()) {
            w->SetWaveState(CWave::kBallOut);
            w->mLastMatchSize += 1;
        } else {
            w->SetWaveState(CWave::kForward);
        }
        delete mBallOnMachine;
        // The copy has to be made before EraseBall, because `s` is gone after it. The manager owns
        // the copy through mBallOnMachine.
        mBallOnMachine = new CBall(*s);
        mBallOnMachine->mFitToFront = false;
        // Off the chain it touches nothing: shot back in at a chain's head
        // it would otherwise stay linked to a stone that is not there.
        mBallOnMachine->mCFront = false;
        mBallOnMachine->mCBack = false;
        w->EraseBall(s);
        if (mMachine != nullptr) {
            mMachine->mHolding = true;
            mMachine->mBallArriving = true;
        }
        mBallOnMachine->EnableMove();
        return true;
    }
    return false;
}

// Closes the books on the previous move. If that move scored, the chain grows, so a chain of 1
// becomes 2 and the next first explosion pays as "Chain x2". If it did not, the chain falls back
// to 1, except when `shot` is set or a spear is on the machine.
void CManager::UserMove(bool shot)
{
    mComboBannerShown = false;
    mCombo = 0;
    if (mMoveScored)
        mChain += 1;
    else if (!shot && !(mBallOnMachine != nullptr && mBallOnMachine->mImageID == StoneKind::kSpearShot))
        mChain = 1;
    mMoveScored = false;
}

// Drives the machine's stone through its stages: dropping to the seat, resting there, and flying
// up after a shot. Flight ends at the top edge, in a power-up's effect, or in CheckCollisions,
// which handles hits on chains.
void CManager::UpdateBallOnMachine(float dt)
{
    CBall* ball = mBallOnMachine;
    CMachine* machine = mMachine;
    if (ball == nullptr || machine == nullptr)
        return;
    const float seatX = machine->GetPosX() + 42.5f;
    const float seatY = machine->GetPosY() + 5;

    if (machine->mBallArriving) {
        // The drop is a fixed 30 pixels a call and ignores dt. With the machine at 500 and the
        // stone at 440 it goes to 470 and 500, and the third call seats it at 505.
        if (machine->GetPosY() - ball->GetPosY() - 10 > 0) {
            ball->SetPosXY(seatX, ball->GetPosY() + 30);
        } else {
            ball->SetPosXY(seatX, seatY);
            machine->mBallArriving = false;
            ball->DisableMove();
            machine->mFiring = true;
            machine->mBallSeated = true;
        }
        return;
    }
    // A seated stone is stopped; only a shot moves.
    if (!ball->GetCanMove())
        return;

    const auto seat = [&](CBall* stone) {
        stone->SetPosXY(seatX, seatY);
        stone->DisableMove();
        machine->mHolding = true;
        machine->mBallSeated = true;
    };

    // Looks one step ahead, so the stone is dealt with before it leaves the top. A plain stone
    // goes back to the seat except on a bonus level; a power-up other than the spear is used up.
    if (ball->GetPosY() - dt * static_cast<float>(ball->mBallSpeed) <= 0) {
        PlayTaggedSound(SOUND_BALL_OFF_SCREEN, kOffScreenTag);
        bool usedUp = true;
        if (!ball->mPowerUp) {
            const bool bonus = gGameApp != nullptr && gGameApp->m_UserProfile.GetBonusLvl();
            usedUp = bonus;
        } else if (ball->mImageID == StoneKind::kSpearShot) {
            mSpearShots -= 1;
            mSpearThrows += 1;
            mSpearTimerOn = true;
            // The spear returns while it has time or shots left, but its fifteenth throw is the
            // last in any case.
            usedUp = (mSpearTime <= 0 && mSpearShots <= 0) || mSpearThrows > 14;
        }
        if (!usedUp) {
            seat(ball);
            return;
        }
        // `ball` dangles from here on, so this branch must return without touching it. The first
        // queued stone, if there is one, passes to mBallOnMachine, leaves the queue and is seated
        // at once, without the drop.
        delete ball;
        mBallOnMachine = nullptr;
        machine->mHolding = false;
        machine->mBallSeated = false;
        if (!mMachineQueue.empty()) {
            mBallOnMachine = mMachineQueue.front();
            mMachineQueue.pop_front();
            seat(mBallOnMachine);
            machine->mBallArriving = false;
        }
        return;
    }

    if (ball->mPowerUp && ball->mImageID == StoneKind::kSpearShot) {
        ball->SetPosY(ball->GetPosY() - mSpearSpeed * dt);
        CWave::BallIt stone;
        WaveIt chain;
        if (GetChoosenBallY(stone, chain)) {
            // The speed fits the height of the target and applies from the next call on: a stone
            // at 130 gives (550 - 130) / 14 = 30. Without a focused stone it is 35.
            mSpearSpeed = (550 - stone->GetPosY()) / 14;
            if (stone->GetPosY() > ball->GetPosY()) {
                mSpearSpeed = 0;
                if (mMagnet != nullptr)
                    mMagnet->mSpearQuarters += 1;  // the spear icon turns a further quarter
                UsePowerSpear(stone, chain);
            }
        } else {
            mSpearSpeed = 35;
        }
    } else {
        ball->SetPosY(ball->GetPosY() - ball->GetSpeedY() * dt);
        // The effect starts once the shot is more than 16 pixels above the focus height, even if
        // it touched no stone.
        if (ball->mPowerUp && mFocusY > ball->GetPosY() + 16) {
            if (ball->mImageID == StoneKind::kFireballShot)
                UsePowerFireball();
            else if (ball->mImageID == StoneKind::kCloudShot)
                UsePowerCloud();
        }
    }
    // CheckCollisions does nothing while mHolding is set, so clearing it here is what lets a
    // flying stone hit a chain.
    machine->mHolding = false;
}

// Sets the shot's place on the path to the index of the nearest path point, looking only 48 points
// either way from the hit stone. The limits keep the index on the path: a stone at 20 gives 0 to
// 68. Squared distances are enough for comparing, and the first of equal points wins.
void CManager::SetClosestBezierPos(CBall* shot, CWave::BallIt stone, WaveIt chain)
{
    const int p = static_cast<int>(stone->mPosInCurve);
    const int from = std::max(p - 48, 0);
    const int to = std::min(p + 48, chain->mPathLength - 1);
    double best = 1000000;
    int at = p;
    for (int i = from; i <= to; ++i) {
        const double dx = chain->mPathPoints[i].mX - shot->GetPosX();
        const double dy = chain->mPathPoints[i].mY - shot->GetPosY();
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            at = i;
        }
    }
    shot->mPosInCurve = at;
}

// Returns -1 when nothing was hit and 1 when the shot was spent on a hit. The nearest stone within
// 30 pixels wins, and the first one found on a tie. The spear is left out because
// UpdateBallOnMachine decides its hit.
int CManager::CheckCollisions()
{
    if (mBallOnMachine == nullptr || (mMachine != nullptr && mMachine->mHolding))
        return -1;
    CBall* shot = mBallOnMachine;
    const float cx = shot->GetPosX() + 16;
    const float cy = shot->GetPosY() + 16;

    int best = 1000;
    WaveIt hitChain = mWaves.end();
    CWave::BallIt hit;
    if (!(shot->mPowerUp && shot->mImageID == StoneKind::kSpearShot)) {
        for (WaveIt w = mWaves.begin(); w != mWaves.end(); ++w) {
            for (CWave::BallIt b = w->mBallsList.begin(); b != w->mBallsList.end(); ++b) {
                const int d = GetLength(b->GetPosX(), b->GetPosY(), cx, cy);
                if (d > 30 || d >= best || b->mPosInCurve >= b->mPathLength)
                    continue;
                // A stone of the lower layer under a cover cannot be hit, so the shot flies on
                // over it.
                if (!b->mUpperLayer && CheckCollisionWithCovers(b->GetPosX(), b->GetPosY()))
                    continue;
                best = d;
                hitChain = w;
                hit = b;
            }
        }
    }
    if (hitChain == mWaves.end())
        return -1;

    shot->mFitToFront = false;
    if (shot->mImageID == StoneKind::kFireballShot) {
        UsePowerFireball();
        return 1;
    }
    if (shot->mImageID == StoneKind::kCloudShot) {
        UsePowerCloud();
        return 1;
    }

    CBall& s = *hit;
    shot->SetPosXY(cx, cy);
    const float dx = shot->GetPosX() - s.GetPosX();
    // Shifts the shot vertically until the two centres are 32 apart (1024 = 32 * 32). Straight
    // below the stone by 20, it moves 32 - 20 = 12 further down and ends 32 below.
    shot->SetPosY(shot->GetPosY() + std::sqrt(std::fabs(1024 - dx * dx)) - std::fabs(s.GetPosY() - shot->GetPosY()));
    if (mBoard != nullptr)
        mBoard->EmitDust(static_cast<int>((s.GetPosX() + shot->GetPosX()) / 2),
                         static_cast<int>((s.GetPosY() + shot->GetPosY()) / 2), 1, 1.0f, false, 2);

    const bool isHead = hit == hitChain->mBallsList.begin();
    const bool isLast = std::next(hit) == hitChain->mBallsList.end();
    bool insert = true;
    bool behind = false;
    shot->mBallSpeed = s.mBallSpeed;
    // Positions grow towards the head, so a shot whose nearest path point is smaller than the
    // stone's goes in behind it. The last stone of a longer chain gets no such test: the shot goes
    // in front of it, which keeps the pusher last.
    if (!isHead && !isLast) {
        SetClosestBezierPos(shot, hit, hitChain);
        if (s.mPosInCurve > shot->mPosInCurve) {
            behind = true;
            shot->mBallSpeed = std::next(hit)->mBallSpeed;
        }
    } else if (isHead) {
        // With no room for another pitch before the extended end of the path, the chain rolls out
        // and the shot is dropped instead of inserted.
        if (s.mPosInCurve + kPitch >= hitChain->mPathLength + (mLevel != nullptr ? mLevel->mPathExtension : 0)) {
            hitChain->SetWaveState(CWave::kRollOut);
            insert = false;
        } else {
            SetClosestBezierPos(shot, hit, hitChain);
            behind = s.mPosInCurve > shot->mPosInCurve && !isLast;
        }
    }
    if (insert) {
        shot->mFitToFront = behind;
        shot->mPosInCurve = behind ? s.mPosInCurve : s.mPosInCurve + kPitch;
        const CWave::BallIt at = behind ? std::next(hit) : hit;
        hitChain->ImputBall(at, at, *shot);
    }

    delete mBallOnMachine;
    mBallOnMachine = nullptr;
    if (mMachine != nullptr) {
        mMachine->mHolding = false;
        mMachine->mBallSeated = false;
    }
    return 1;
}

// Takes the last stone for the pusher, so the chain must not be empty. Its position is read for
// the effects before it is erased. The chain may be empty afterwards, which the caller has to
// check.
void CManager::CrushPusher(CWave& chain)
{
    CWave::BallIt pusher = std::prev(chain.mBallsList.end());
    const int i = static_cast<int>(pusher->mPosInCurve);
    if (mBoard != nullptr) {
        const int x = static_cast<int>(pusher->GetPosX());
        const int y = static_cast<int>(pusher->GetPosY());
        mBoard->EmitBonuses(x, y);
        mBoard->EmitPusher(x, y, 3, chain.mPathPoints, i, chain.mPathAngles[i]);
    }
    PlayTaggedSound(SOUND_PUSHER_CRUSH, kPusherCrushTag);
    chain.EraseBall(pusher);
}

// Merges two chains of one path when a head comes within kMergeDistance of a pusher. Chains
// further along the path stand earlier in mWaves. The caller must go on from the returned
// iterator, as `a` itself may have been erased.
CManager::WaveIt CManager::CheckWavesCollision(WaveIt a)
{
    if (a->mBallsList.empty())
        return a;

    // Moves every stone of `from`, last first, to the front of `to`.
    const auto join = [this](CWave& from, CWave& to) {
        // The last stone moved is not yet in touch with the other chain's head. With the link
        // cleared, ReactionPending can see two equal colours meeting at the seam.
        from.mBallsList.back().mCBack = false;
        while (!from.mBallsList.empty()) {
            CBall stone = from.mBallsList.back();
            from.mBallsList.pop_back();
            stone.mPathLength = to.mPathLength;
            to.mBallsList.push_front(stone);
        }
        // If the chain in front was still entering, the merged chain has to finish that, so the
        // state and its tick count go along.
        if (from.mWaveState == CWave::kEntering) {
            to.SetWaveState(CWave::kEntering);
            to.mEnterTicks = from.mEnterTicks;
        }
        if (mBoard != nullptr)
            mBoard->EnableEarthquake(0.1f, true);
    };

    if (a->mBallsList.front().mBallSpeed >= 0) {
        WaveIt b = mWaves.end();
        // The last match before `a` is kept, which is the nearest chain ahead on the same path.
        for (WaveIt it = mWaves.begin(); it != a; ++it)
            if (it->mOnPath2 == a->mOnPath2)
                b = it;
        if (b == mWaves.end() || b->mBallsList.empty())
            return a;
        if (a->GetLengthInWave(a->mBallsList.begin(), std::prev(b->mBallsList.end())) > kMergeDistance)
            return a;
        CrushPusher(*b);
        if (!b->mBallsList.empty())
            join(*b, *a);
        mWaves.erase(b);
        return a;
    }

    // Only a chain whose head and pusher both move backwards can run into the one behind it. Here
    // `a` gives up its pusher and its stones join the front of `d`.
    if (a->mBallsList.back().mBallSpeed >= 0)
        return a;
    WaveIt d = std::next(a);
    while (d != mWaves.end() && d->mOnPath2 != a->mOnPath2)
        ++d;
    if (d == mWaves.end() || d->mBallsList.empty())
        return a;
    if (a->GetLengthInWave(d->mBallsList.begin(), std::prev(a->mBallsList.end())) > kMergeDistance)
        return a;
    CrushPusher(*a);
    if (!a->mBallsList.empty())
        join(*a, *d);
    // The loop goes on right after the chain's old place, so that a chain
    // of the other path in between is not skipped.
    return mWaves.erase(a);
}

} // namespace Talvo
