#include "game/engine/CMagnet.h"

#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CManager.h"
#include "game/engine/SCurve.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Image.h"

#include <cmath>
#include <cstdlib>

namespace Talvo {

namespace {

constexpr int kFireballShot = 164;
constexpr int kSpearCart = 169;
constexpr int kLightningShot = 180;
constexpr int kCloudCart = 175;
constexpr int kCrushStone = 55;
constexpr int kCrackedStone = 56;
constexpr int kBombStone = 57;
constexpr int kToStart = 10;

} // namespace

CMagnet::CMagnet() : TObject(0, 0) {}

float CMagnet::CloudRingLimit() const
{
    const Image* cloud = IMAGE_POWERAIM_COLORCLOUD;
    const int half = cloud != nullptr ? cloud->GetWidth() / 2 : 0;
    // Without the picture the rings keep to the cloud's own radius.
    return half > 0 ? 112.0f / static_cast<float>(half) * 1.1f : 1.1f;
}

void CMagnet::SetPower(int kind)
{
    int mode = kNoPower;
    switch (kind) {
    case kSpearCart: mode = kSpear; break;
    case kFireballShot: mode = kFireball; break;
    case kLightningShot: mode = kLightning; break;
    case kCloudCart: mode = kColourCloud; break;
    default: break;
    }
    if (mode == mPowerMode)
        return;
    mPowerMode = mode;
    switch (mode) {
    case kSpear:
        mSpearQuarters = 0;
        mSpearAngle = 0;
        break;
    case kFireball:
        mFireballAngle = 0;
        mFireballRadius = 20;
        break;
    case kLightning:
        mLightningVariant = rand() % 4;
        mLightningTimer = 3.5f;
        break;
    case kColourCloud: {
        mCloudSize = 0.2f;
        const float s = (CloudRingLimit() - 0.2f) / 3;
        mCloudRings[0] = 0.2f;
        mCloudRings[1] = 0.2f + s;
        mCloudRings[2] = 0.2f + 2 * s;
        break;
    }
    default: break;
    }
}

void CMagnet::UpdateF(float dt)
{
    const bool focus = mNrFocusBall != -1;
    switch (mPowerMode) {
    case kSpear: {
        const float target = static_cast<float>(mSpearQuarters) * 1.570795f;
        if (mSpearAngle < target)
            mSpearAngle = std::fmin(mSpearAngle + dt / 20, target);
        break;
    }
    case kFireball:
        mFireballAngle += dt / 45;
        mFireballRadius = focus ? std::fmin(mFireballRadius + 2 * dt, 128.0f) : std::fmax(mFireballRadius - 2 * dt, 20.0f);
        break;
    case kLightning:
        mLightningTimer -= dt;
        if (mLightningTimer < 0) {
            int next = rand() % 4;
            while (next == mLightningVariant)
                next = rand() % 4;
            mLightningVariant = next;
            mLightningTimer = 5.5f;
        }
        break;
    case kColourCloud: {
        mCloudSize = focus ? std::fmin(mCloudSize + dt / 30, 1.0f) : std::fmax(mCloudSize - dt / 30, 0.2f);
        const float limit = CloudRingLimit();
        for (float& ring : mCloudRings) {
            ring += dt / 140;
            if (ring > limit)
                ring = 0.2f;
        }
        break;
    }
    default: break;
    }
}

void CMagnet::Update()
{
    if (++mAnimTick < 8)
        return;
    mAnimTick = 0;
    if (++mAnimFrame >= 12) {
        mAnimFrame = 0;
        mRainbowPhase = (mRainbowPhase + 1) % 6;
    }
}

bool CManager::CheckCollisionWithCovers(float x, float y) const
{
    for (const CCollisionBox& box : mLevel->mCollBoxes)
        if (box.IsInCollBox(static_cast<int>(x), static_cast<int>(y)))
            return true;
    return false;
}

void CManager::UpdateMagnet()
{
    if (mMagnet == nullptr || mMachine == nullptr)
        return;
    CMagnet& aim = *mMagnet;
    CBall*   held = mBallOnMachine;
    const double cx = mMachine->mPosX + 56.5;

    float reach = held != nullptr ? 32.0f : 16.0f;
    if (held != nullptr && held->mPowerUp && aim.mPowerMode == CMagnet::kSpear)
        reach = 17;
    // A spear in flight keeps marking what it passes.
    const bool clearFocus = !(held != nullptr && held->mImageID == kSpearCart && held->GetCanMove());

    float  focusY = 0;
    bool   found = false;
    int    focusKind = -1;
    bool   waveActive = false;
    CBall* focus = nullptr;
    unsigned counted = 0;
    const int mode = aim.mPowerMode;
    for (CWave& wave : mWaves) {
        for (CBall& stone : wave.mBallsList) {
            ++counted;
            if (clearFocus)
                stone.mFocused = false;
            stone.mInReach = false;
            const bool candidate = std::fabs(stone.mPosX - cx) < reach && stone.mBallColor != -1 &&
                                   stone.mPosInCurve < stone.mPathLength;
            if (candidate && stone.mPosY > focusY && stone.mPosY - focusY > 1 &&
                (stone.mUpperLayer || !CheckCollisionWithCovers(stone.mPosX, stone.mPosY))) {
                focusY = stone.mPosY;
                found = true;
                focusKind = stone.mImageID;
                waveActive = wave.GetActiveWave();
                focus = &stone;
            }
            if (mode == CMagnet::kLightning) {
                if (held != nullptr && held->mPosX - 16 < stone.mPosX && stone.mPosX <= held->mPosX + 60)
                    stone.mInReach = true;
            } else if (mode == CMagnet::kFireball || mode == CMagnet::kColourCloud) {
                const double dx = stone.mPosX - aim.mBeamEnd.mX;
                const double dy = stone.mPosY - aim.mBeamEnd.mY - 16;
                if (dx * dx + dy * dy <= (mode == CMagnet::kFireball ? 16384.0 : 12544.0))
                    stone.mInReach = true;
            }
        }
    }
    if (focusKind == kCrushStone || focusKind == kCrackedStone || focusKind == kBombStone)
        focusKind = -1;

    if (found && focusY != 0) {
        if (mMachine->mHolding)
            mFocusY = focusY;
        if (waveActive)
            mMachine->EnableMachine();
        else
            mMachine->DisableMachine();
        aim.SetNrFocusBall(counted);
        const bool plain = focus->mBallColor != -1;
        if (held == nullptr && plain && focus->mCrushHits == 0 && focus->mImageID != kBombStone &&
            focus->mImageID != kCrackedStone)
            focus->mFocused = true;
        if (clearFocus && held != nullptr && held->mImageID == kSpearCart && plain)
            focus->mFocused = true;
    } else {
        if (mMachine->mHolding)
            mFocusY = -100;
        aim.mNrFocusBall = -1;
        if (!mWaves.empty() && mWaves.front().GetWaveState() != kToStart)
            mMachine->EnableMachine();
        else
            mMachine->DisableMachine();
    }

    if (held != nullptr) {
        aim.SetPower(held->mImageID);
        if (aim.mPowerMode == CMagnet::kColourCloud)
            aim.mColor = held->GetObjectColor();
    } else {
        aim.mPowerMode = CMagnet::kNoPower;
    }
    if (!found && held != nullptr)
        focusY = aim.mPowerMode == CMagnet::kSpear ? aim.mAimY : 50;

    if (aim.mShownKind == focusKind) {
        aim.mAlpha = static_cast<int16_t>(std::min(aim.mAlpha + 20, 255));
    } else {
        aim.mAlpha = static_cast<int16_t>(aim.mAlpha - 20);
        if (aim.mAlpha <= 9) {
            aim.mShownKind = focusKind;
            aim.mAlpha = 10;
        }
    }

    const float d = focusY - aim.mAimY;
    if (std::fabs(d) <= 128)
        aim.mAimSpeed = std::fmax(Smooth::SCurve(std::fabs(d) / 128), 0.01f);
    else
        aim.mAimSpeed = 1;
    if (d != 0)
        aim.mAimY += (d > 0 ? 1.0f : -1.0f) * aim.mAimSpeed * 30;

    aim.mBeamStart = TPoint<double>(cx, mMachine->mPosY + 10);
    aim.mBeamEnd = TPoint<double>(cx, aim.mAimY);
    aim.mFocusKind = focusKind;
    aim.Update();
}

} // namespace Talvo
