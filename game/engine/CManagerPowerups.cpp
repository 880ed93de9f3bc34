// The level controller's powerup actions and its pteranodon.
#include "game/engine/CManager.h"

#include "game/app/GameApp.h"
#include "game/app/TaggedSound.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CPteranodon.h"
#include "game/engine/CWave.h"
#include "game/engine/StoneKinds.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/sound/SoundInstance.h"

#include <cmath>
#include <list>

namespace Talvo {

namespace {

constexpr double kStartZone = CBall::kPitch;            // bursts spare the first pitch
constexpr double kStrikeStartZone = 2 * CBall::kPitch;  // lightning spares two
constexpr int    kPusher = -1;
constexpr int    kSpearScore = 20;
// UsePowerSpear raises mSpearThrows before comparing it with this, so the 14th throw can still be
// followed by another and the 15th ends the spear.
constexpr int    kMaxSpearThrows = 14;
constexpr int    kFireballReach = 128;
constexpr int    kMeteorReach = 96;
constexpr int    kCloudReach = 112;
constexpr int    kStrikeBandY = 280;
constexpr int    kPteranodonSpeed = 30;
constexpr int    kPteranodonReach = 16;  // it eats a head stone this far ahead of it
constexpr float  kShotOffsetX = 33.5f;   // a shot's seat on the launcher
constexpr float  kShotOffsetY = -10;

// Tags the sounds are played with: their resource ids.
constexpr int kTagBallCollide = 338;
constexpr int kTagMatchGreat = 355;
constexpr int kTagPusherCrush = 360;
constexpr int kTagUseBomb = 365;
constexpr int kTagPteranodonShout = 368;
constexpr int kTagUsePaint = 374;
constexpr int kTagSpearHit = 376;

/// The controller's truncated distance from a stone to a point.
int DistanceTo(const CBall& stone, TPoint<double> at)
{
    return CManager::GetLength(stone.mPosX, stone.mPosY, static_cast<float>(at.mX), static_cast<float>(at.mY));
}

int X(const TObject& o) { return static_cast<int>(o.mPosX); }
int Y(const TObject& o) { return static_cast<int>(o.mPosY); }

/// Seats the held stone on the launcher, not moving.
void SeatHeldStone(CManager& m)
{
    // Both parts cope with a null: without a launcher the stone is stopped but not moved, and
    // without a stone the launcher's three flags are still set.
    if (m.mBallOnMachine != nullptr) {
        m.mBallOnMachine->SetSpeedX(0);
        m.mBallOnMachine->SetSpeedY(0);
        if (m.mMachine != nullptr)
            m.mBallOnMachine->SetPosXY(m.mMachine->mPosX + kShotOffsetX, m.mMachine->mPosY + kShotOffsetY);
    }
    if (m.mMachine != nullptr) {
        m.mMachine->mHolding = true;
        m.mMachine->mBallArriving = false;
        m.mMachine->mBallSeated = true;
    }
}

/// The front of the launcher queue becomes the held stone, if there is one.
void PlaceNextShot(CManager& m)
{
    // The old held stone must already be gone, because the pointer is overwritten without a
    // delete. With an empty queue the launcher simply stays as DropHeldStone left it.
    if (m.mMachineQueue.empty())
        return;
    CBall* next = m.mMachineQueue.front();
    // Ownership passes from the queue to mBallOnMachine here; the stone must leave the queue so
    // that it has one owner.
    m.mMachineQueue.pop_front();
    m.mBallOnMachine = next;
    // The stone waits on the launcher until it is shot, and then flies at
    // its own speed: one left moving, or without speed, would hang in the
    // air as a shot that never arrives.
    const float speed = next->GetSpeedY();
    // Seating sets both speeds to zero, which is why the vertical speed is read before this call
    // and put back after it.
    SeatHeldStone(m);
    next->SetSpeedY(speed);
    next->DisableMove();
}

/// Deletes the held stone and frees the launcher.
void DropHeldStone(CManager& m)
{
    delete m.mBallOnMachine;
    m.mBallOnMachine = nullptr;
    if (m.mMachine != nullptr) {
        m.mMachine->mHolding = false;
        m.mMachine->mBallSeated = false;
    }
}

/// Erases a stone, first releasing its chain when the stone was still
/// joining it; returns the following stone.
CWave::BallIt RemoveStone(CWave& chain, CWave::BallIt it)
{
    // A stone still joining leaves its chain waiting for the join to finish.
    if (it->mJoinMark || it->mEntering) {
        // This has to come before the erase, as the stone's join flags can no longer be read
        // afterwards.
        chain.SetWaveState(CWave::kForward);
        chain.mActive = true;
    }
    return chain.EraseBall(it);
}

/// Explodes and erases every stone but the pusher past `start` for which
/// `hit` holds; returns how many were erased.
template <class Hit> int Burst(CManager& m, double start, int effect, Hit hit)
{
    int count = 0;
    for (CWave& chain : m.mWaves) {
        for (auto it = chain.mBallsList.begin(); it != chain.mBallsList.end();) {
            // A stone exactly at `start` is spared too. Because the pusher never qualifies, a
            // burst cannot take the last stone of a chain that has one, and chains themselves are
            // never removed from mWaves here.
            if (it->mBallColor == kPusher || it->mPosInCurve <= start || !hit(*it)) {
                ++it;
                continue;
            }
            // The effect reads the stone's position, so it is emitted before the stone is erased.
            if (m.mBoard != nullptr)
                m.mBoard->EmitBallExlosion(X(*it), Y(*it), effect);
            it = RemoveStone(chain, it);
            ++count;
        }
    }
    return count;
}

/// Hides the pteranodon in a cloud and deletes it.
void EndPteranodon(CManager& m)
{
    // The caller must have checked that a pteranodon exists; it is dereferenced here whenever
    // there is a board. Clearing the pointer afterwards is what lets AddPteranodon start another
    // one.
    if (m.mBoard != nullptr)
        m.mBoard->EmitHidingCloud(X(*m.mPteranodon), Y(*m.mPteranodon), 3, 0.0f, 2.0f);
    delete m.mPteranodon;
    m.mPteranodon = nullptr;
}

} // namespace

// ----------------------------------------------------------------- powerups

void CManager::UsePowerSpear(CBall* stone, CWave* chain)
{
    // A spear that hits the pusher makes only a sound, and one whose stone is no longer in the
    // chain does nothing, but either way the throw is counted below.
    if (stone != nullptr && chain != nullptr) {
        if (stone->mBallColor == kPusher) {
            PlayTaggedSound(SOUND_PUSHER_CRUSH, kTagPusherCrush);
        } else {
            // The stone arrives as a pointer while erasing needs a list iterator, so the chain is
            // searched by address.
            auto it = chain->mBallsList.begin();
            while (it != chain->mBallsList.end() && &*it != stone)
                ++it;
            if (it != chain->mBallsList.end()) {
                if (mBoard != nullptr)
                    mBoard->EmitBallExlosion(X(*it), Y(*it), it->mImageID);
                RemoveStone(*chain, it);
                mStats.mScore += kSpearScore;
                mDestroyed += 1;
                PlayTaggedSound(SOUND_SPEAR_HIT, kTagSpearHit);
            }
        }
    }

    mSpearShots -= 1;
    mSpearThrows += 1;
    mSpearTimerOn = true;
    // Time or shots keep the spear going, and the throw limit overrides both. With 5 shots the
    // fifth throw leaves 0, so the spear returns to the launcher only while mSpearTime is above 0.
    // This function only reads mSpearTime.
    if ((mSpearTime > 0 || mSpearShots > 0) && mSpearThrows <= kMaxSpearThrows) {
        SeatHeldStone(*this);
        return;
    }
    mSpearTimerOn = false;
    // The spent spear is deleted before the next stone is placed; the other way round the new
    // stone would be deleted and the spear leaked.
    DropHeldStone(*this);
    PlaceNextShot(*this);
    // A spear that comes next from the queue starts afresh, its time not renewed.
    mSpearShots = 5;
    mSpearThrows = 0;
}

void CManager::UsePowerFireball()
{
    if (mBallOnMachine == nullptr)
        return;
    PlayTaggedSound(SOUND_USE_BOMB, kTagUseBomb);
    if (mBoard != nullptr)
        mBoard->EnableEarthquake(0.6f, false);
    // The centre is copied out of the held stone because it is still needed for the burst and the
    // captions, independent of the stone's own life.
    const TPoint<double> c(mBallOnMachine->mPosX + 16.0, mBallOnMachine->mPosY + 16.0);
    if (mBoard != nullptr)
        mBoard->EmitRingOfFire(static_cast<int>(c.mX), static_cast<int>(c.mY), 2, 1.0f, 30);
    // The reach is inclusive and compares whole-number distances. The fireball itself is not in a
    // chain, so it does not add to the count.
    const int count = Burst(*this, kStartZone, -2, [&](const CBall& b) { return DistanceTo(b, c) <= kFireballReach; });
    mDestroyed += count;
    if (count > 0)
        ExplosionOccured(count, -1, c);
    DropHeldStone(*this);
    PlaceNextShot(*this);
}

void CManager::UsePowerFireball(int x, int y)
{
    PlayTaggedSound(SOUND_USE_BOMB, kTagUseBomb);
    const TPoint<double> at(x, y);
    const int count = Burst(*this, kStartZone, -2, [&](const CBall& b) { return DistanceTo(b, at) <= kMeteorReach; });
    // A meteor that hits nothing still makes its sound but reports no explosion, so no caption or
    // score step is triggered for zero stones.
    if (count > 0)
        ExplosionOccured(count, -1, at);
    mDestroyed += count;
}

void CManager::UsePowerCloud()
{
    if (mBallOnMachine == nullptr)
        return;
    const TPoint<double> c(mBallOnMachine->mPosX + 16.0, mBallOnMachine->mPosY + 16.0);
    // Read now, since the stone that carries the colour is deleted further down.
    const int colour = mBallOnMachine->mBallColor;
    if (mBoard != nullptr)
        mBoard->EmitColoredCloud(static_cast<int>(c.mX), static_cast<int>(c.mY), 4, 0.0f, 2.0f, colour);
    PlayTaggedSound(SOUND_USE_PAINT, kTagUsePaint);
    for (CWave& chain : mWaves) {
        for (CBall& b : chain.mBallsList) {
            // Bombs and pushers keep their own kind: overwriting mBallColor would erase the mark
            // by which the other code recognises them.
            if (b.mPosInCurve <= kStartZone || b.mBallColor == StoneKind::kBomb || b.mBallColor == kPusher
                || DistanceTo(b, c) > kCloudReach)
                continue;
            // Colour, image id and image change together so that a stone looks like the colour it
            // is matched by. Nothing is erased, so mDestroyed stays as it is.
            b.mBallColor = static_cast<int16_t>(colour);
            b.mImageID = colour;
            b.mImage = GetImageById(colour);
            b.mCrushHits = 0;
        }
    }
    DropHeldStone(*this);
    // Recolouring counts as a scoring move even when no stone was in reach.
    mMoveScored = true;
    PlaceNextShot(*this);
}

void CManager::UsePowerStrike(int x, int width)
{
    // Both edges are exclusive and the height is ignored: with x = 100 and width = 50, stones at
    // 100 and 150 survive while one at 101 or 149 goes, wherever it lies vertically.
    const int count = Burst(*this, kStrikeStartZone, -3, [&](const CBall& b) {
        return static_cast<float>(x) < b.mPosX && b.mPosX < static_cast<float>(x + width);
    });
    mDestroyed += count;
    if (count > 0)
        ExplosionOccured(count, -1, TPoint<double>(x, kStrikeBandY));
}

void CManager::DetonateAllBals()
{
    // Without chains nothing happens at all: the held stone stays and no sound is played.
    if (mWaves.empty())
        return;
    int shown = 0;  // every second stone across all chains shows its explosion
    for (auto chain = mWaves.begin(); chain != mWaves.end();) {
        std::list<CBall>& stones = chain->mBallsList;
        // Stones are taken from the front until the pusher or the end of the list, so a chain
        // without a pusher is emptied here and skips the block below.
        while (!stones.empty() && stones.front().mBallColor != kPusher) {
            if (shown++ % 2 == 0 && mBoard != nullptr)
                mBoard->EmitBallExlosion(X(stones.front()), Y(stones.front()), stones.front().mImageID);
            chain->EraseBall(stones.begin());
        }
        if (!stones.empty()) {
            CBall& pusher = stones.front();
            if (mBoard != nullptr) {
                mBoard->EmitBonuses(X(pusher), Y(pusher));
                // The pusher's effect takes its path, position and angle from the chain and the
                // stone, so it must start before both are erased.
                mBoard->EmitPusher(X(pusher), Y(pusher), 3, chain->mPathPoints,
                                   static_cast<int>(pusher.mPosInCurve), pusher.mPathAngle);
            }
            chain->EraseBall(stones.begin());
        }
        // `stones` refers into this chain and is invalid from here on; erase supplies the next
        // chain, which is why the loop header has no increment.
        chain = mWaves.erase(chain);
    }
    if (mBallOnMachine != nullptr) {
        if (mBoard != nullptr)
            mBoard->EmitBallExlosion(X(*mBallOnMachine), Y(*mBallOnMachine), mBallOnMachine->mImageID);
        DropHeldStone(*this);
    }
    PlayTaggedSound(SOUND_MATCH_GREAT, kTagMatchGreat);
}

// --------------------------------------------------------------- pteranodon

void CManager::AddPteranodon(int stones)
{
    if (mPteranodon != nullptr)
        return;
    // The first chain in the list decides which path is flown. With no chain or no level no
    // pteranodon is made, yet the shout below is still played.
    if (!mWaves.empty() && mLevel != nullptr) {
        const bool path2 = mWaves.front().mOnPath2 != 0;
        const int  length = path2 ? mLevel->GetPath2Length(false) : mLevel->GetPath1Length(false);
        mPteranodon = new CPteranodon(path2 ? mLevel->mPath2Points : mLevel->mPath1Points,
                                      path2 ? mLevel->mPath2Angles : mLevel->mPath1Angles,
                                      kPteranodonSpeed, length - 1, length);
        mPteranodon->mOnPath2 = path2 ? 1 : 0;
        mPteranodon->mBallsLeft = stones;
    }
    PlayTaggedSound(SOUND_PTERANODON_SHOUT, kTagPteranodonShout);
}

void CManager::HidePteranodon()
{
    if (mPteranodon != nullptr)
        EndPteranodon(*this);
}

void CManager::UpdatePteranodon(bool flyOnly)
{
    if (mPteranodon == nullptr)
        return;
    // A result of 0 ends the flight. The return is essential, since mPteranodon is null after
    // EndPteranodon.
    if (mPteranodon->MoveForward() == 0) {
        EndPteranodon(*this);
        return;
    }
    mPteranodon->UpdatePteranodon();
    mPteranodon->mTicks += 1;
    if (flyOnly)
        return;
    if (mProgress == 1 && mWaves.empty()) {
        EndPteranodon(*this);
        return;
    }
    // Keeps mTicks within 0 to 19 while it hunts; in fly-only mode the function has returned by
    // now and the count runs on.
    if (mPteranodon->mTicks > 19)
        mPteranodon->mTicks = 0;

    // Only the first chain on the pteranodon's own path is considered; when its list is empty,
    // later chains on that path are not tried in this tick.
    auto chain = mWaves.begin();
    while (chain != mWaves.end() && chain->mOnPath2 != mPteranodon->mOnPath2)
        ++chain;
    if (chain == mWaves.end() || chain->mBallsList.empty())
        return;
    CBall& head = chain->mBallsList.front();
    // With the pteranodon at 500, a head at 483 is still out of reach and one at 484 is eaten. A
    // chain reduced to its pusher is left alone.
    if (head.mBallColor == kPusher || head.mPosInCurve < mPteranodon->mPosInCurve - kPteranodonReach)
        return;

    if (head.mEntering) {
        chain->SetWaveState(CWave::kForward);
        chain->mActive = true;
    }
    // The counter outlives the call, so dust rises at every second meal rather than at each one.
    if (++ptera_fix >= 2) {
        ptera_fix = 0;
        if (mBoard != nullptr)
            mBoard->EmitDust(X(*mPteranodon), Y(*mPteranodon), 1, 1.0f, true, 1);
    }
    if (mBoard != nullptr)
        mBoard->EmitBallExlosion(X(head), Y(head), head.mImageID);
    mDestroyed += 1;
    // Kept in a variable because `head` refers to a stone that is erased below, while the choice
    // is needed both for the board's marker and for the erasing.
    const bool nearStart = head.mPosInCurve <= kStartZone;
    if (mBoard != nullptr) {
        const int32_t marker = nearStart ? 116 : static_cast<int32_t>(head.mPosInCurve);
        const int32_t run = chain->mPathLength - 10;
        if (chain->mOnPath2 != 0) {
            mBoard->mBonusPosInPath2 = marker;
            mBoard->mBonusRunPos2 = run;
        } else {
            mBoard->mBonusPosInPath1 = marker;
            mBoard->mBonusRunPos1 = run;
        }
    }
    PlayTaggedSound(SOUND_BALL_COLLIDE, kTagBallCollide);
    if (nearStart) {
        // Near the start the whole chain up to its pusher goes at once.
        std::list<CBall>& stones = chain->mBallsList;
        // Each erased stone is reported to the pteranodon separately, so a whole chain uses up as
        // many of its stones as it held before the pusher.
        while (!stones.empty() && stones.front().mBallColor != kPusher) {
            chain->EraseBall(stones.begin());
            mPteranodon->DestroyedBall();
        }
    } else {
        chain->EraseBall(chain->mBallsList.begin());
        mPteranodon->DestroyedBall();
    }
    // Checked last, after the meal has been booked, because ending the flight deletes the object
    // the lines above still use.
    if (mPteranodon->GetBallDestroyed() == 0)
        EndPteranodon(*this);
}

void CManager::DrawPteranodon(Graphics* g)
{
    if (mPteranodon != nullptr)
        mPteranodon->DrawPteranodon(g);
}

} // namespace Talvo
