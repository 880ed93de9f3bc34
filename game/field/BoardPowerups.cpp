// The play field's falling powerups and gems: drops, the catch, its effects
// and the saved records.
#include "game/field/Board.h"

#include "game/app/GameApp.h"
#include "game/app/TaggedSound.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CManager.h"
#include "game/engine/CPowerup.h"
#include "game/engine/SavedRecord.h"
#include "game/field/CUpperGuiBar.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Talvo {

namespace {

// A kind is also an image id, since LaunchPowerUp hands it to SetImageID, and it is the number
// LoadPowerUps reads first for each object. Changing a value therefore affects both pictures and
// saved games.
constexpr int kFireball = 164;
constexpr int kStop = 165;
constexpr int kMultiColor = 166;
constexpr int kMeteorShower = 167;
constexpr int kSpear = 168;
constexpr int kColorCloud = 170;
constexpr int kLightning = 171;
constexpr int kProgressBoost = 172;
constexpr int kPteranodon = 176;
// The four gem kinds must stay consecutive: the random colour is added to the first, and both the
// score and the index into mGems come from the distance to it.
constexpr int kFirstGem = 222;
constexpr int kLastGem = 225;
constexpr int kStrategy = 1;

bool IsGem(int kind)
{
    return kind >= kFirstGem && kind <= kLastGem;
}

/// Each kind's class; kinds without one of their own are plain powerups.
CPowerup* NewFallingObject(int kind, float x, float y, float vx, float vy)
{
    // Used for new drops and for loading, so a saved kind comes back as the same class. The caller
    // owns the object.
    switch (kind) {
    case kFireball: return new CPowerFireBall(x, y, vx, vy, kind);
    case kStop: return new CPowerStop(x, y, vx, vy, kind);
    case kMultiColor: return new CPowerMultiColor(x, y, vx, vy, kind);
    case kMeteorShower: return new CPowerCrushBall(x, y, vx, vy, kind);
    case kSpear: return new CPowerSpear(x, y, vx, vy, kind);
    case kColorCloud: return new CPowerCloud(x, y, vx, vy, kind);
    case kLightning: return new CPowerStrike(x, y, vx, vy, kind);
    case kPteranodon: return new CPowerPtero(x, y, vx, vy, kind);
    default: break;
    }
    if (IsGem(kind))
        return new CDiamond(x, y, vx, vy, kind);
    return new CPowerup(x, y, vx, vy, kind);
}

/// A random launch direction, 45° to 134° in whole degrees.
double LaunchAngle()
{
    // The sine is at least about 0.7 over this range, so callers that negate it get a launch that
    // goes upward.
    return (rand() % 90 + 45) * 3.1415 / 180;
}

// A kind with a row here is loaded on the launcher when caught; a kind without one takes effect in
// another way in CatchPowerUp.
struct ShotLook {
    int   mKind;
    // LoadShot also uses this as the ball colour, except for the colour cloud.
    int   mImage;
    float mRotateSpeed;
    float mScale;
    float mDrawOffsetX;
    float mDrawOffsetY;
    float mAnimSpeed;
};

// What a caught powerup looks like as the shot on the launcher.
constexpr ShotLook kShotLooks[] = {
    {kFireball, 164, 0, 1.5f, -12, -23, 4},
    {kMultiColor, 53, 0, 1.0f, 0, 0, 5},
    {kSpear, 169, 7, 1.0f, -5, -6, 5},
    {kColorCloud, 175, 7, 2.0f, -16, -12, 5},
    {kLightning, 180, 7, 0.5f, 0, 6, 1},
};

// Null means that the kind is no shot, and CatchPowerUp relies on that to go on to the other
// effects.
const ShotLook* ShotLookOf(int kind)
{
    for (const ShotLook& look : kShotLooks)
        if (look.mKind == kind)
            return &look;
    return nullptr;
}

struct CatchFeedback {
    int         mKind;
    const char* mCaption;
    // A pointer, so the handle is read at the moment of the catch and may be assigned after this
    // table is built.
    int*        mSound;  // the sound's handle
};

// The gem captions repeat the points that CatchPowerUp works out by itself, so the two must be
// changed together.
const CatchFeedback kCatchFeedback[] = {
    {kFireball, "Fireball", &SOUND_COLLECT_BULLET},
    {kStop, "Stop", &SOUND_COLLECT_STOP},
    {kMultiColor, "MultiColor", &SOUND_COLLECT_GEM},
    {kMeteorShower, "Meteor Shower", &SOUND_COLLECT_ARMAGEDON},
    {kSpear, "Spear", &SOUND_COLLECT_SPEAR},
    {kColorCloud, "Color Cloud", &SOUND_COLLECT_PAINT},
    {kLightning, "Lightning", &SOUND_COLLECT_BOMB},
    {kProgressBoost, "Progress boost", &SOUND_COLLECT_ADD_PROGRESS},
    {kPteranodon, "Pteranodon", &SOUND_COLLECT_GEM},
    {222, "750", &SOUND_COLLECT_GEM},
    {223, "1000", &SOUND_COLLECT_GEM},
    {224, "1250", &SOUND_COLLECT_GEM},
    {225, "1500", &SOUND_COLLECT_GEM},
};

const CatchFeedback* FeedbackOf(int kind)
{
    for (const CatchFeedback& feedback : kCatchFeedback)
        if (feedback.mKind == kind)
            return &feedback;
    return nullptr;
}

/// Puts a caught shot on the launcher; a held stone goes to the queue's end.
void LoadShot(CManager* manager, const ShotLook& look)
{
    CMachine* launcher = manager->mMachine;
    CBall* putBack = manager->mBallOnMachine;
    // The held ball is moved, not deleted: the queue keeps its pointer while the new shot takes
    // its place.
    if (putBack != nullptr)
        manager->mMachineQueue.push_back(putBack);
    CBall* shot = new CBall();
    manager->mBallOnMachine = shot;
    shot->mPowerUp = true;
    shot->SetImageID(look.mImage);
    shot->mImage = GetImageById(look.mImage);
    if (look.mKind == kColorCloud) {
        // The cloud takes the colour of the ball it replaces. Without one it picks a random
        // template among the level's active balls, and with no active balls it falls back to 58.
        // Testing the count first also avoids a remainder by zero.
        int colour = putBack != nullptr ? putBack->mBallColor : -1;
        if (colour == -1) {
            CLevel* level = manager->mLevel;
            const int count = level != nullptr ? level->GetActiveBalls() : 0;
            colour = count > 0 ? level->mBallTemplates[rand() % count].GetImageID() : 58;
        }
        shot->mBallColor = static_cast<int16_t>(colour);
    } else {
        // The image id serves as the colour, so a lightning shot has colour 180.
        shot->mBallColor = static_cast<int16_t>(look.mImage);
    }
    shot->SetRotateSpeed(look.mRotateSpeed);
    if (launcher != nullptr) {
        // The shot appears in place at once, so the launcher is marked as holding a seated ball
        // with none on its way.
        launcher->mHolding = true;
        shot->SetPosXY(launcher->mPosX + 33.5f, launcher->mPosY - 10);
        launcher->mBallArriving = false;
        launcher->mBallSeated = true;
    }
    shot->SetScale(look.mScale);
    shot->mDrawOffsetX = look.mDrawOffsetX;
    shot->mDrawOffsetY = look.mDrawOffsetY;
    shot->SetAnimspeed(look.mAnimSpeed);
    if (look.mKind == kSpear) {
        // All four spear fields are set again, so nothing remains from an earlier spear.
        manager->mSpearShots = 7;
        manager->mSpearThrows = 0;
        manager->mSpearTime = 4.2f;
        manager->mSpearTimerOn = false;
    } else if (look.mKind == kLightning) {
        shot->mFrameCount = 10;
        // Lightning shares the spear's shot counter and gets a single shot.
        manager->mSpearShots = 1;
    }
}

} // namespace

// May drop a powerup chosen by the level. One is allowed at a time, and none while a special shot
// is loaded, a pteranodon is out or meteors are active.
void Board::EmitPowerUp(int x, int y)
{
    if (mPaused || !mPowerUps.empty())
        return;
    CManager* manager = mLevelManager;
    if (manager == nullptr || manager->mLevel == nullptr)
        return;
    if (manager->mBallOnMachine != nullptr && manager->mBallOnMachine->mPowerUp)
        return;
    if (manager->mPteranodon != nullptr || mMeteorsActive)
        return;
    // Combo and chain add one hundredth per step, up to 0.2: a combo of 5 with a chain of 3 gives
    // 0.08, and a combo of 30 gives 0.2.
    const float chance = std::min(0.2f, 0.01f * manager->mCombo + 0.01f * manager->mChain);
    CLevel* level = manager->mLevel;
    const int index = level->GetPowerup(manager->mGameMode, static_cast<float>(manager->mProgress), chance);
    // An index outside the list means no drop this time.
    if (index < 0 || index >= static_cast<int>(level->mPowerups.size()))
        return;
    const int kind = level->mPowerups[static_cast<std::size_t>(index)].mKind;
    // Stop is not given in strategy mode. The drop is lost, with no second draw.
    if (manager->mGameMode == kStrategy && kind == kStop)
        return;
    LaunchPowerUp(x, y, kind);
}

// Drops a given kind under the same conditions, without the random chance. It also works without a
// level manager, and kind -1 means nothing to drop.
void Board::EmitPowerUp(int x, int y, int kind)
{
    if (mPaused || !mPowerUps.empty())
        return;
    CManager* manager = mLevelManager;
    if (manager != nullptr) {
        if (manager->mBallOnMachine != nullptr && manager->mBallOnMachine->mPowerUp)
            return;
        if (manager->mPteranodon != nullptr)
            return;
        if (manager->mGameMode == kStrategy && kind == kStop)
            return;
    }
    if (mMeteorsActive || kind == -1)
        return;
    LaunchPowerUp(x, y, kind);
}

// Makes no checks of its own; both EmitPowerUp versions do that first. The object starts 16 steps
// along its flight, so a launch straight up begins 40 above the given point.
void Board::LaunchPowerUp(int x, int y, int kind)
{
    const double theta = LaunchAngle();
    const float vx = static_cast<float>(2.5 * std::cos(theta));
    const float vy = static_cast<float>(-2.5 * std::sin(theta));
    CPowerup* object = NewFallingObject(kind, x + 16 * vx, y + 16 * vy, vx, vy);
    object->SetImageID(kind);
    mPowerUps.push_back(object);
    if (SoundInstance* sound = CentredSound(SOUND_POWERUP_SHOW, 357))
        sound->Play(false, true);
    // Gems from EmitBonuses are not counted here, just as caught gems are not counted in
    // mPowerUpsCaught.
    ++mPowerUpsDropped;
}

// Unlike EmitPowerUp it does not require an empty list, so several gems can be falling at once
// during the bonus run.
void Board::EmitBonuses(int x, int y)
{
    if (mPaused)
        return;
    const int colour = rand() % 4;
    const double theta = LaunchAngle();
    // The horizontal factor is larger than the vertical one, which spreads the gems out sideways.
    const float vx = static_cast<float>(5 * std::cos(theta));
    const float vy = static_cast<float>(-3.5 * std::sin(theta));
    // Keeps a gem launched to the right inside the field.
    const int height = IMAGE_DIAMOND != nullptr ? IMAGE_DIAMOND->GetHeight() : 0;
    float fx = static_cast<float>(x);
    if (fx + 16 * vx > 800 - height)
        fx -= static_cast<float>(height);
    // A colour of 0 to 3 gives kinds 222 to 225.
    CPowerup* gem = new CDiamond(fx + 16 * vx, y + 16 * vy, vx, vy, kFirstGem + colour);
    gem->SetAnimspeed(3);
    mPowerUps.push_back(gem);
    if (SoundInstance* sound = CentredSound(SOUND_POWERUP_SHOW, 357))
        sound->Play(false, true);
}

// Takes each object through sparkle, movement, the lower edge and the catch. Every path either
// advances the iterator or takes the one that erase returns.
void Board::UpdatePowerUps(float dt)
{
    CMachine* launcher = mLevelManager != nullptr ? mLevelManager->mMachine : nullptr;
    for (auto it = mPowerUps.begin(); it != mPowerUps.end();) {
        CPowerup* object = *it;
        // True when this step takes the animation timer past 1. The counter lets every fourth such
        // step give off dust.
        if (object->mAnimTimer + dt > 1) {
            ++object->mSparkleCounter;
            if (object->mSparkleCounter > 3) {
                object->mSparkleCounter = 0;
                const int sx = static_cast<int>(object->mPosX + 16);
                const int sy = static_cast<int>(object->mPosY + 16);
                if (IsGem(object->mKind))
                    EmitStarDust(sx, sy, 4, 0, 1.0f, true, object->mKind);
                else
                    EmitStarDust(sx, sy, 4, 0, 1.0f, true);
            }
        }
        if (launcher != nullptr)
            object->UpdateFxD(dt, launcher->mPosX);
        else
            object->UpdateF(dt);
        // Missed objects are removed a little below the field: with a height of 600, at y 610.
        if (object->mPosY >= static_cast<float>(mHeight + 10)) {
            delete object;
            it = mPowerUps.erase(it);
            continue;
        }
        if (!Collides(object, launcher)) {
            ++it;
            continue;
        }
        // The catch still reads the object through the iterator, so deleting and erasing must come
        // after it.
        CatchPowerUp(it);
        delete object;
        it = mPowerUps.erase(it);
    }
}

// Treats the object as a square around its centre. With the launcher at 300, 522 and a radius of
// 16, the centre must be at y 526 or lower on the screen and between x 289 and 431. There is no
// lower limit, so an object beside the launcher can still be caught when it moves in.
bool Board::Collides(CPowerup* object, CMachine* launcher)
{
    if (object == nullptr || launcher == nullptr)
        return false;
    const float r = object->mCatchRadius;
    const float cx = object->mPosX + object->mFrameOffsetX;
    const float cy = object->mPosY + object->mFrameOffsetY;
    const float lx = launcher->mPosX;
    const float ly = launcher->mPosY;
    return cy + r >= ly + 20 && cx + r >= lx + 5 && cx - r <= lx + 115;
}

// Applies the effect only; UpdatePowerUps removes the object afterwards. Without a level manager
// nothing happens.
void Board::CatchPowerUp(std::list<CPowerup*>::iterator it)
{
    CManager* manager = mLevelManager;
    CPowerup* object = *it;
    const int kind = object->mKind;
    const bool gem = IsGem(kind);
    if (manager == nullptr)
        return;
    // Gems are kept out of this case so that they still score during the bonus run.
    if (!manager->HasWaves() && !gem && !(manager->mProgress < 1)) {
        // The level is won: the catch is shown and changes nothing.
        PowerUpCatched(" ", it, SOUND_COLLECT_GEM);
        return;
    }
    const CatchFeedback* feedback = FeedbackOf(kind);
    // Each gem kind is worth 250 more than the one before: 222 gives 750, 224 gives 1250 and 225
    // gives 1500.
    if (gem)
        manager->mStats.mScore += 750 + 250 * (kind - kFirstGem);
    // A kind without a row shows no caption here, but its effect below still applies.
    if (feedback != nullptr)
        PowerUpCatched(feedback->mCaption, it, *feedback->mSound);

    if (const ShotLook* look = ShotLookOf(kind))
        LoadShot(manager, *look);
    else if (kind == kStop)
        manager->Stop(3.6f);
    else if (kind == kMeteorShower)
        ActivateMeteors();
    else if (kind == kProgressBoost)
        FlyProgressBoost(object->mPosX, object->mPosY);
    else if (kind == kPteranodon)
        manager->AddPteranodon(10);
    else if (gem) {
        // The caught count feeds the 70% test in DrawBonusPath. The sound has already been played,
        // so the higher pitch is heard with the next gem.
        if (mLevelEnd) {
            ++mBonusRunGemsCaught;
            mGemCatchPitch += 0.5f;
        }
        ++manager->mStats.mGems[kind - kFirstGem];
    }
    if (!gem)
        ++mPowerUpsCaught;
}

// The caption is passed by value, so shortening it does not touch the caller's text.
void Board::PowerUpCatched(std::string caption, std::list<CPowerup*>::iterator object, int soundId)
{
    const CPowerup* caught = *object;
    // The caption buffer holds 100 characters with its end.
    if (caption.size() > 99)
        caption.resize(99);
    ScoreCaption text(1, caught->mPosX, caught->mPosY, caption.c_str(), 100);
    text.mColor = Color(241, 184, 120);
    mCaptions.push_back(text);
    if (SoundInstance* sound = CentredSound(soundId, soundId)) {
        // Only this sound at the level's end is shifted. The limit is written back to the member,
        // so the pitch stops climbing at 12.
        if (mLevelEnd && soundId == SOUND_COLLECT_GEM) {
            mGemCatchPitch = std::min(mGemCatchPitch, 12.0f);
            sound->AdjustPitch(mGemCatchPitch);
        }
        sound->Play(false, true);
    }
    // Reads the object once more, so it must still exist when this method is called.
    EmitBonusCatchEffect(static_cast<int>(caught->mPosX + 20), static_cast<int>(caught->mPosY + 20), 3, 0, 1.0f,
                         false);
}

void Board::DrawPowerUps(Graphics* g)
{
    for (CPowerup* object : mPowerUps)
        object->DrawPowerUp(g);
}

// The list owns its objects, so they are deleted before the pointers are dropped.
void Board::DeletePowerUps()
{
    for (CPowerup* object : mPowerUps)
        delete object;
    mPowerUps.clear();
}

// Writes the count first and then one record per object, so an empty list still takes 4 bytes.
// LoadPowerUps depends on this order.
int64_t Board::SavePowerUps(std::ofstream* out)
{
    RecordWriter count;
    count.I32(static_cast<int32_t>(mPowerUps.size()));
    int64_t written = count.Flush(out);
    for (CPowerup* object : mPowerUps)
        written += object->SavePowerToFile(out);
    return written;
}

// Returns the number of bytes read, also when it stops early. Objects completed before a short
// record stay in the list, and existing ones are not cleared first.
int64_t Board::LoadPowerUps(std::ifstream* in)
{
    std::string bytes = RecordReader::Take(in, 4);
    int64_t read = static_cast<int64_t>(bytes.size());
    if (bytes.size() != 4)
        return read;
    const int32_t count = RecordReader(bytes).I32();
    // A count past the bytes that follow ends at the first short record.
    for (int32_t i = 0; i < count; ++i) {
        bytes = RecordReader::Take(in, 4);
        read += static_cast<int64_t>(bytes.size());
        if (bytes.size() != 4)
            return read;
        // Read before the rest of the record because it decides which class to create.
        const int32_t kind = RecordReader(bytes).I32();
        CPowerup* object = NewFallingObject(kind, 0, 0, 0, 0);
        const int body = object->LoadPowerFromFile(in);
        read += body;
        // The kind has already taken 4 bytes of the record, so the body must supply the remainder.
        // An incomplete object is deleted instead of being added.
        if (body != CPowerup::kRecordSize - 4) {
            delete object;
            return read;
        }
        mPowerUps.push_back(object);
    }
    return read;
}

// Starts a flight from the catch point to the end of the filled part of the bar. With a bar 200
// wide and progress 0.5 the target is 400, 15; without an image or a bar it is 300, 15. The
// progress itself is not changed here.
void Board::FlyProgressBoost(float x, float y)
{
    const double width = IMAGE_GUI_PROGRESS_BAR != nullptr ? IMAGE_GUI_PROGRESS_BAR->GetWidth() : 0;
    const double fill = mUpperGuiBar != nullptr ? width * mUpperGuiBar->GetCurrnetProgress() : 0;
    mFlyingAddBonuses.emplace_back(TPoint<double>(x, y), TPoint<double>(300 + fill, 15));
}

} // namespace Talvo
