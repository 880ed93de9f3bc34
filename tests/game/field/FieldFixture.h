#pragma once
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CManager.h"
#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace TalvoTest {

/// A controller whose chains are given by the test, recording the powerup
/// operations the play field starts.
class ScriptedManager : public Talvo::CManager {
public:
    bool HasWaves() const override { return mHasWaves; }
    float GetDistance(int path) override { return mDistance[path == 0 ? 0 : 1]; }
    WaveHead GetFirstWaveHead(int path) const override { return mHeads[path == 0 ? 0 : 1]; }
    std::vector<Talvo::TPoint<double>> GetBallPositions() const override { return mStones; }
    void UsePowerFireball(int x, int y) override { mCalls.push_back("UsePowerFireball " + std::to_string(x) + "," + std::to_string(y)); }
    void AddPteranodon(int stones) override { mCalls.push_back("AddPteranodon " + std::to_string(stones)); }

    bool                               mHasWaves = true;
    float                              mDistance[2] = {0, 0};
    WaveHead                           mHeads[2];
    std::vector<Talvo::TPoint<double>> mStones;
    std::vector<std::string>           mCalls;
};

/// A recording play field whose falling objects, meteors and shake are the
/// real ones: the operations record their call and then run.
class FieldBoard : public RecordingBoard {
public:
    void EmitPowerUp(int x, int y) override
    {
        RecordingBoard::EmitPowerUp(x, y);
        Board::EmitPowerUp(x, y);
    }
    void EmitPowerUp(int x, int y, int kind) override
    {
        RecordingBoard::EmitPowerUp(x, y, kind);
        Board::EmitPowerUp(x, y, kind);
    }
    void EmitBonuses(int x, int y) override
    {
        RecordingBoard::EmitBonuses(x, y);
        Board::EmitBonuses(x, y);
    }
    void EnableEarthquake(float strength, bool add) override
    {
        RecordingBoard::EnableEarthquake(strength, add);
        Board::EnableEarthquake(strength, add);
    }
    void ActivateMeteors() override
    {
        mCalls.push_back("ActivateMeteors");
        Board::ActivateMeteors();
    }
    void FlyProgressBoost(float x, float y) override
    {
        mCalls.push_back("FlyProgressBoost " + std::to_string(static_cast<int>(x)) + "," +
                         std::to_string(static_cast<int>(y)));
    }
    void PlaceSkullGlares(int path, float x, float y) override
    {
        mCalls.push_back("PlaceSkullGlares " + std::to_string(path) + "," + std::to_string(static_cast<int>(x)) +
                         "," + std::to_string(static_cast<int>(y)));
    }
};

// Sound handles of the tests: small manager ids, one per sound.
constexpr int kShowSound = 57;
constexpr int kGemSound = 48;
constexpr int kBulletSound = 47;
constexpr int kStopSound = 49;
constexpr int kSpearSound = 50;
constexpr int kArmagedonSound = 71;
constexpr int kPaintSound = 72;
constexpr int kBombSound = 46;
constexpr int kProgressSound = 45;
constexpr int kShakeSound = 63;
constexpr int kDropSound = 70;

/// The headless world with a real play field of 800 × 600, its controller
/// (a level without paths, the launcher at (100, 500)) and the game's
/// sound handles bound to the ids above.
class FieldFixture : public GameFixture {
protected:
    FieldFixture()
    {
        Talvo::SOUND_POWERUP_SHOW = kShowSound;
        Talvo::SOUND_COLLECT_GEM = kGemSound;
        Talvo::SOUND_COLLECT_BULLET = kBulletSound;
        Talvo::SOUND_COLLECT_STOP = kStopSound;
        Talvo::SOUND_COLLECT_SPEAR = kSpearSound;
        Talvo::SOUND_COLLECT_ARMAGEDON = kArmagedonSound;
        Talvo::SOUND_COLLECT_PAINT = kPaintSound;
        Talvo::SOUND_COLLECT_BOMB = kBombSound;
        Talvo::SOUND_COLLECT_ADD_PROGRESS = kProgressSound;
        Talvo::SOUND_SCREEN_SHAKE = kShakeSound;
        Talvo::SOUND_ARMAGEDON_DROP = kDropSound;
        mField = std::make_unique<FieldBoard>();
        mField->Resize(0, 0, 800, 600);
        mManager = new ScriptedManager();  // with a level of its own
        mManager->mMachine = new Talvo::CMachine(100, 500);
        mField->mLevelManager = mManager;
        srand(kGameTestSeed);
    }

    Talvo::CLevel&   Level() { return *mManager->mLevel; }
    Talvo::CMachine& Launcher() { return *mManager->mMachine; }

    std::unique_ptr<FieldBoard> mField;
    ScriptedManager*            mManager;  // owned by mField
};

} // namespace TalvoTest
