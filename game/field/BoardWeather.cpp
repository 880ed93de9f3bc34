// The play field's scenery around the chains: the skulls, the weather and
// animated layers, the meteor shower and the screen shake.
#include "game/field/Board.h"

#include "game/app/GameApp.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/field/CMeteor.h"
#include "game/field/CSkullOfDoom.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/DSoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Talvo {

namespace {

constexpr int kWeatherLayer = 15;
// The wave state in which the skull's mouth opens wherever the head of the chain is.
constexpr int kRollOut = 6;
constexpr int kMeteorCount = 5;

/// Where the skull's smoke leaves it, by mouth frame.
const TPoint<int> kSmokeOffsets[6] = {{96, 44}, {95, 41}, {90, 34}, {81, 25}, {72, 21}, {68, 17}};

// Keeps the frame a valid index into the six smoke offsets, and the eye offsets are read with it
// too: 5.9 gives 5, and so does 7.
int MouthFrame(const CSkullOfDoom* skull)
{
    return std::clamp(static_cast<int>(skull->mFrame), 0, 5);
}

/// rand() % n for a designer or shake range that may come out below 1.
int RandBelow(int n)
{
    return rand() % std::max(1, n);
}

// Never reaches 1, since the divisor is one above the largest 32-bit int; a roll of 1073741824
// gives 0.5.
double RandFraction()
{
    return rand() / 2147483648.0;
}

} // namespace

void Board::InitShakeSound()
{
    if (gGameApp == nullptr || gGameApp->mSoundManager == nullptr)
        return;
    if (auto* sounds = dynamic_cast<DSoundManager*>(gGameApp->mSoundManager)) {
        // Ends channels left under these tags before a new one is asked for, so that tag 363 leads
        // to this board's sound alone.
        sounds->StopSound(363);
        sounds->StopSound(380);
    }
    if (SOUND_SCREEN_SHAKE < 0)
        return;
    mShakeSound = gGameApp->mSoundManager->GetSoundInstance(static_cast<unsigned int>(SOUND_SCREEN_SHAKE));
    // ShakeSound finds the channel again by this tag. A null instance fails the cast and simply
    // leaves the board without a shake sound.
    if (auto* tagged = dynamic_cast<DSoundInstance*>(mShakeSound))
        tagged->SetID(363);
    mShakeSoundTag = 363;
}

SoundInstance* Board::ShakeSound()
{
    // By its tag: a later board's constructor stops tag 363, which deletes
    // this board's channel, so the pointer alone may be stale.
    auto* sounds = gGameApp != nullptr ? dynamic_cast<DSoundManager*>(gGameApp->mSoundManager) : nullptr;
    // Without a DSoundManager the tag cannot be looked up, and the pointer is dropped as well. Use
    // this method's result, which may be null, and not mShakeSound itself.
    if (mShakeSound != nullptr && (sounds == nullptr || sounds->GetTaggedInstance(mShakeSoundTag) != mShakeSound))
        mShakeSound = nullptr;
    return mShakeSound;
}

void Board::DeleteFallingAndMeteors()
{
    DeletePowerUps();
    DeactivateMeteors(false);
    // Asks through ShakeSound, so a channel that has already been deleted is not released again.
    if (SoundInstance* shake = ShakeSound())
        shake->Release();
    mShakeSound = nullptr;
}

// Starts a shake or, with add, strengthens a running one. A strength of 0.6 starts at 12 pixels
// both ways; adding a strength of 1 makes that 17 across and 14 down. With add but no shake
// running, it starts like any other. Either way the 80 frames begin again.
void Board::EnableEarthquake(float strength, bool add)
{
    if (mShaking && add) {
        mShakeAmpX += 5 * strength;
        mShakeAmpY += 2 * strength;
    } else {
        mShaking = true;
        mShakeAmpX = 20 * strength;
        mShakeAmpY = 20 * strength;
    }
    mShakeFrames = 80;
    mShakePhase = 0;
}

void Board::ShakeLevel(float /*dt*/)
{
    if (!mShaking || mPaused)
        return;
    SoundInstance* shake = ShakeSound();
    // Started again whenever it has run out, so the sound lasts as long as the shake.
    if (shake != nullptr && !shake->IsPlaying()) {
        shake->SetPan(0);
        shake->Play(false, false);
    }
    // The phase grows by 0.019634375 a call and comes to about 1.5708, a quarter turn, after 80
    // calls. The cosine thus falls from 1 to nearly 0 and the shake fades out. It is counted in
    // calls, not in dt.
    const float c = std::cos(mShakePhase);
    // An amplitude below 1 would divide by zero; no caller gives one.
    mShakeOffsetX = static_cast<float>(RandBelow(static_cast<int>(mShakeAmpX))) * c;
    // A zero roll would show no movement, so a small push of -5 to -1 pixels, scaled by the same
    // cosine, replaces it.
    if (mShakeOffsetX == 0)
        mShakeOffsetX = static_cast<float>(rand() % 5 - 5) * c;
    mShakeOffsetY = static_cast<float>(RandBelow(static_cast<int>(mShakeAmpY))) * c;
    if (mShakeOffsetY == 0)
        mShakeOffsetY = static_cast<float>(rand() % 5 - 5) * c;
    --mShakeFrames;
    mShakePhase += 0.019634375f;
    if (mShakeFrames <= 0) {
        mShakeFrames = 80;
        mShakePhase = 0;
        mShaking = false;
        // Cleared so that the scenery returns exactly to its place; nothing else here resets the
        // offsets after a shake.
        mShakeOffsetX = 0;
        mShakeOffsetY = 0;
    }
}

void Board::UpdateSkullOfDoom(float dt, int path)
{
    CManager* manager = mLevelManager;
    CLevel* level = manager != nullptr ? manager->mLevel : nullptr;
    if (level == nullptr)
        return;
    CSkullOfDoom* skull = path == 0 ? level->mSkull1 : level->mSkull2;
    if (skull == nullptr)
        return;
    const bool mirror = path == 0 ? level->mFlipSkull1 : level->mFlipSkull2;
    skull->UpdateF(dt);
    const float sx = skull->mPosX + mShakeOffsetX;
    const float sy = skull->mPosY + mShakeOffsetY;
    // Well off the screen: the glares are parked here while the chain is still far from the skull.
    float ex = -200;
    float ey = -200;
    if (manager->GetDistance(path) < 0.75f) {
        // Held at 0 while the chain is far, so the first smoke comes more than 120 units of dt
        // after it has drawn near.
        skull->mFrameTimer = 0;
    } else {
        const int frame = MouthFrame(skull);
        const TPoint<int> eye = manager->mSkullEyeOffsets[frame];
        const int width = skull->mImage != nullptr ? skull->mImage->GetWidth() : 0;
        // A mirrored skull measures its eye from the right edge. With sx 100, a width of 150 and
        // an eye at 40, the glare sits at 147, or at 203 when mirrored.
        ex = mirror ? sx + static_cast<float>(width - eye.mX - 7) : sx + 7 + static_cast<float>(eye.mX);
        ey = sy + 26 + static_cast<float>(eye.mY);
        skull->mFrameTimer += dt;
        if (skull->mFrameTimer > 120) {
            // Taken from the resting position, not the shaken one. At frame 0 and x 300 the smoke
            // leaves at 396, or at 316 when mirrored.
            const TPoint<int> smoke = kSmokeOffsets[frame];
            const int x = mirror ? static_cast<int>(skull->mPosX) - smoke.mX + 112
                                 : static_cast<int>(skull->mPosX) + smoke.mX;
            const int y = static_cast<int>(skull->mPosY) + smoke.mY + 26;
            EmitSkullSmoke(x, y, mirror);
            EmitSkullSmoke(x, y - 12, mirror);
            skull->mFrameTimer = 0;
        }
        if (skull->mOpenValue >= 1)
            EmitWziew(skull, dt);
    }
    if (manager->HasWaves() && !mLevelEnd)
        PlaceSkullGlares(path, ex, ey);
}

// Settles whether the mouth is open just before drawing it. A call for path 0 goes on to path 1 by
// itself, so callers ask once with 0; asking for 1 as well would draw the second skull twice.
void Board::DrawSkullOfDoom(Graphics* g, short path)
{
    CManager* manager = mLevelManager;
    CLevel* level = manager != nullptr ? manager->mLevel : nullptr;
    if (level == nullptr)
        return;
    CSkullOfDoom* skull = path == 0 ? level->mSkull1 : level->mSkull2;
    if (skull != nullptr) {
        if (!mPaused && !mFocusLost) {
            const bool started = mShowPathDone || mLoadedGame;
            if (!manager->HasWaves()) {
                if (started)
                    skull->SetState(false);
            } else {
                const CManager::WaveHead head = manager->GetFirstWaveHead(path);
                if (!head.mFound) {
                    if (started)
                        skull->SetState(false);
                } else if (head.mState == kRollOut) {
                    // Above 0.9 the mouth opens and below 0.85 it closes. In between it stays as
                    // it is, so a head hovering at 0.88 does not make it flap.
                    skull->SetState(true);
                } else if (head.mFraction > 0.9) {
                    skull->SetState(true);
                } else if (head.mFraction < 0.85 && started) {
                    skull->SetState(false);
                }
            }
            // Before play starts the path trail opens the mouth: on a path of 5000, a trail at
            // 2500 leaves 2500, which is under 2600. The closing cases above wait for the start so
            // that they do not undo this.
            if (!started) {
                const int length = path == 0 ? level->GetPath1Length(false) : level->GetPath2Length(false);
                const float trail = path == 0 ? mShowPathPos1 : mShowPathPos2;
                if (static_cast<float>(length) - trail < 2600)
                    skull->SetState(true);
            }
        }
        skull->Draw(g, false);
    }
    if (path == 0)
        DrawSkullOfDoom(g, 1);
}

// Leaves the mouths as they are; DrawSkullOfDoom is what opens and closes them.
void Board::DrawSkullOfDoomBootm(Graphics* g)
{
    CLevel* level = mLevelManager != nullptr ? mLevelManager->mLevel : nullptr;
    if (level == nullptr)
        return;
    if (level->mSkull1 != nullptr)
        level->mSkull1->Draw(g, true);
    if (level->mSkull2 != nullptr)
        level->mSkull2->Draw(g, true);
}

void Board::UpdateWeather(float dt)
{
    CLevel* level = mLevelManager != nullptr ? mLevelManager->mLevel : nullptr;
    if (level == nullptr)
        return;
    for (TObject* sprite : level->mLayers[kWeatherLayer]) {
        const int width = sprite->mImage != nullptr ? sprite->mImage->GetWidth() : 0;
        const int height = sprite->mImage != nullptr ? sprite->mImage->GetHeight() : 0;
        // A sprite past the right or bottom edge comes back just outside the opposite one: with a
        // width of 120 it jumps from 801 to -120 and slides in again. The left and top edges do
        // not wrap.
        if (sprite->mPosX > 800)
            sprite->mPosX = static_cast<float>(-width);
        if (sprite->mPosY > 600)
            sprite->mPosY = static_cast<float>(-height);
        sprite->mPosX += sprite->mSpeedX * dt;
        sprite->mPosY += sprite->mSpeedY * dt;
    }
}

void Board::DrawWeather(Graphics* g)
{
    CLevel* level = mLevelManager != nullptr ? mLevelManager->mLevel : nullptr;
    if (level == nullptr)
        return;
    for (TObject* sprite : level->mLayers[kWeatherLayer])
        if (sprite->mImage != nullptr)
            g->DrawImageF(sprite->mImage, sprite->mPosX, sprite->mPosY);
}

void Board::UpdateLayer4Rotate(float dt, int layer)
{
    CLevel* level = mLevelManager != nullptr ? mLevelManager->mLevel : nullptr;
    // The layer is used directly as an index, so one out of range is turned away here.
    if (level == nullptr || layer < 0 || layer >= CLevel::kLayerCount)
        return;
    for (TObject* sprite : level->mLayers[layer])
        sprite->UpdateF(dt);
}

// Makes five meteors. About 70 in 100 are aimed near a stone, the others, or all of them when
// there are no stones, at a random free column. The stones' positions are taken once, so a meteor
// falls where its stone was at this moment.
void Board::ActivateMeteors()
{
    mMeteorsActive = true;
    std::vector<int> freeColumns = {0, 1, 2, 3, 4};
    const std::vector<TPoint<double>> stones =
        mLevelManager != nullptr ? mLevelManager->GetBallPositions() : std::vector<TPoint<double>>();
    const int n = static_cast<int>(stones.size());
    int last = -1;
    for (int i = 0; i < kMeteorCount; ++i) {
        if (rand() % 100 < 70 && n > 0) {
            const int b = rand() % n;
            // A pick closer to the last one than a fifth of the stones is rolled once more, and
            // the second roll stands. With 50 stones, a last pick of 20 and a new one of 25, the
            // gap of 5 is under 10 and is rolled again.
            const int k = last != -1 && std::abs(b - last) < n / 5 ? rand() % n : b;
            last = k;
            // The k-th stone counted from 1; 0 takes the first as well.
            const TPoint<double>& stone = stones[static_cast<std::size_t>(std::max(0, k - 1))];
            // Puts the target 20 to 110 pixels from the stone, in a direction spread over about a
            // full circle.
            const double d = 20 + 90 * RandFraction();
            const double a = 6.3 * RandFraction();
            const float x = static_cast<float>(stone.mX + std::sin(a) * d);
            const float y = static_cast<float>(-60 - rand() % 30);
            mMeteors.push_back(new CMeteor(x, y, static_cast<float>(stone.mY + std::cos(a) * d)));
            continue;
        }
        // Five columns last for five meteors; this matters only if kMeteorCount grows beyond them.
        if (freeColumns.empty())
            continue;
        const std::size_t pick = static_cast<std::size_t>(rand()) % freeColumns.size();
        const int column = freeColumns[pick];
        // Column 4, the last, gives 620 to 770, so a meteor starts inside the 800 pixel width.
        const int x = 150 * column + rand() % 151 + 20;
        const int y = -60 - rand() % 30;
        const int target = 100 + rand() % 321;
        // The list owns its meteors; they are deleted on impact or by DeactivateMeteors.
        mMeteors.push_back(new CMeteor(static_cast<float>(x), static_cast<float>(y), static_cast<float>(target)));
        freeColumns.erase(freeColumns.begin() + static_cast<std::ptrdiff_t>(pick));
    }
}

void Board::UpdateMeteors(float dt)
{
    if (!mMeteorsActive || mMeteors.empty())
        return;
    // Only the front meteor falls. The others wait above the screen until it is gone, so they
    // strike one after another.
    auto* meteor = static_cast<CMeteor*>(mMeteors.front());
    meteor->UpdateF(dt);
    if (meteor->mDropSound) {
        if (gGameApp != nullptr && gGameApp->mSoundManager != nullptr && SOUND_ARMAGEDON_DROP >= 0) {
            SoundInstance* sound =
                gGameApp->mSoundManager->GetSoundInstance(static_cast<unsigned int>(SOUND_ARMAGEDON_DROP));
            if (sound != nullptr) {
                if (auto* tagged = dynamic_cast<DSoundInstance*>(sound))
                    tagged->SetID(370);
                sound->SetPan(0);
                sound->Play(false, true);
            }
        }
        // Cleared even when no sound could be played, so a drop is not tried again on the next
        // call.
        meteor->mDropSound = false;
    }
    // A step count of -1 marks the impact. The fireball strikes at the meteor's place plus 20
    // pixels each way, and the next meteor then moves to the front.
    if (meteor->mSteps == -1) {
        const int x = static_cast<int>(meteor->mPosX) + 20;
        const int y = static_cast<int>(meteor->mPosY) + 20;
        EmitRingOfFire(x, y, 4, 0.2f, 15);
        EmitRingOfFire(x, y, 4, 0.2f, 15);
        if (mLevelManager != nullptr)
            mLevelManager->UsePowerFireball(x, y);
        EnableEarthquake(0.6f, false);
        delete meteor;
        mMeteors.erase(mMeteors.begin());
    } else {
        EmitSpearParticles(meteor->mPosX + 20, meteor->mPosY + 20, 3, 2);
        EmitMeteorDust(static_cast<int>(meteor->mPosX) + 20, static_cast<int>(meteor->mPosY) + 20, 3, 4);
    }
    if (mMeteors.empty())
        mMeteorsActive = false;
}

void Board::DrawMeteors(Graphics* g)
{
    if (!mMeteorsActive)
        return;
    for (TObject* meteor : mMeteors)
        meteor->Draw(g);
}

// With rings each meteor vanishes in a ring of fire, as at the end of a level; without them the
// list is just emptied, as when the board's objects are deleted.
void Board::DeactivateMeteors(bool rings)
{
    mMeteorsActive = false;
    for (TObject* meteor : mMeteors) {
        if (rings)
            EmitRingOfFire(static_cast<int>(meteor->mPosX), static_cast<int>(meteor->mPosY), 1, 0.2f, 10);
        delete meteor;
    }
    mMeteors.clear();
}

} // namespace Talvo
