#pragma once
#include "PakLib/ResourceFolder.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CManager.h"
#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace TalvoTest {

constexpr double kRulesPitch = Talvo::CBall::kPitch;
constexpr int    kBlue = 58;
constexpr int    kRed = 59;
constexpr int    kGreen = 60;
constexpr int    kYellow = 61;

/// A controller whose set-up seams are scripted: chains added by AddWave
/// are only counted (with the path asked for), so a test builds its chains
/// by hand.
class ScriptedManager : public Talvo::CManager {
public:
    void AddWave(int length, int colours, bool firstPath) override
    {
        mAddedWaves.push_back({length, colours, firstPath});
    }
    void AddBallsToWave(Talvo::CWave& chain, int /*colours*/) override { mRefilled.push_back(&chain); }
    // The tests script the chains: the colour census and its clean-up stay out.
    bool EmitWaveCauseColors() override { return false; }
    void CheckBallsColorInWaves() override {}
    std::vector<Talvo::CWave*> mRefilled;
    struct Added {
        int  mLength;
        int  mColours;
        bool mFirstPath;
    };
    std::vector<Added> mAddedWaves;
};

/// One stone of a scripted chain: its kind (image id) and path position.
struct RulesStone {
    int    mKind;
    double mPos;
};

/// The level controller on the straight four-point fixture path (from
/// (100, 100) to (400, 100): 1111 points to the skull, 288 past it), with
/// the recording play field, a launcher at (400, 500) and the game's sound
/// handles given distinct numbers.
class RulesFixture : public GameFixture {
protected:
    RulesFixture() : mSavedFolder(Talvo::GetResourceFolder())
    {
        mFolder = std::filesystem::temp_directory_path() / ("kravella-rules-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder / "Paths");
        Talvo::SetResourceFolder(mFolder.string() + "/");
        mManager.mLevel->mPathFile = WriteStraightPath(mFolder);
        mManager.mLevel->LoadPath1FromGimp();
        mManager.mLevel->mActiveBalls = 4;
        mManager.mLevel->m_nWaveLength = 20;
        mManager.mLevel->mWaveSpawn = 2;  // no feeding unless a test asks
        mManager.mBoard = &mBoard;
        mManager.mMachine = new Talvo::CMachine(400, 500);
        mManager.mMachine->mBallArriving = false;
        int handle = 130;
        for (int* sound : {&Talvo::SOUND_MATCH_NORMAL, &Talvo::SOUND_MATCH_BIG, &Talvo::SOUND_MATCH_GREAT,
                           &Talvo::SOUND_BALLS_ROLL, &Talvo::SOUND_BALL_COLLIDE, &Talvo::SOUND_PUSHER_CRUSH,
                           &Talvo::SOUND_CHAIN_PROGRESS, &Talvo::SOUND_BALL_OFF_SCREEN, &Talvo::SOUND_ROLL_OUT,
                           &Talvo::SOUND_MAP_STEP_NEW_LAND})
            *sound = handle++;
        mApp.m_UserProfile.SetDifficult(1);
    }
    ~RulesFixture() override
    {
        mManager.mWaves.clear();
        Talvo::SetResourceFolder(mSavedFolder);
        std::filesystem::remove_all(mFolder);
    }

    int Len() const { return mManager.mLevel->GetPath1Length(false); }

    /// A chain of the given stones, head first, then a pusher one pitch
    /// behind the last; neighbours a pitch apart or closer are linked.
    Talvo::CWave& Chain(const std::vector<RulesStone>& stones, short state = Talvo::CWave::kForward,
                        double speed = 0)
    {
        Talvo::CLevel* level = mManager.mLevel;
        Talvo::CWave wave(level->mPath1Points, level->mPath1Frames, level->mPath1Angles, Len(), &mManager);
        std::vector<RulesStone> all = stones;
        all.push_back({-1, std::max(0.0, all.back().mPos - kRulesPitch)});
        for (std::size_t i = 0; i < all.size(); ++i) {
            Talvo::CBall ball(0, 0);
            if (all[i].mKind == -1) {
                ball.SetBallColor(-1);
                ball.mAnimSpeed = 5;
            } else {
                ball.mBallColor = static_cast<int16_t>(all[i].mKind);
                ball.mImageID = all[i].mKind;
            }
            if (all[i].mKind == 55)
                ball.mCrushHits = 2;
            ball.mPosInCurve = all[i].mPos;
            ball.mBallSpeed = speed;
            ball.mPathLength = Len();
            const auto& p = level->mPath1Points[static_cast<int>(all[i].mPos)];
            ball.SetPosXY(static_cast<float>(p.mX), static_cast<float>(p.mY));
            ball.mCFront = i > 0 && all[i - 1].mPos - all[i].mPos <= kRulesPitch + 0.5;
            ball.mCBack = i + 1 < all.size() && all[i].mPos - all[i + 1].mPos <= kRulesPitch + 0.5;
            wave.AddBall(&ball);
        }
        wave.mWaveState = state;
        mManager.mWaves.push_back(wave);
        return mManager.mWaves.back();
    }

    static std::vector<RulesStone> Touching(const std::vector<int>& kinds, double head)
    {
        std::vector<RulesStone> stones;
        for (std::size_t i = 0; i < kinds.size(); ++i)
            stones.push_back({kinds[i], head - kRulesPitch * static_cast<double>(i)});
        return stones;
    }

    static std::vector<int> Kinds(const Talvo::CWave& wave)
    {
        std::vector<int> kinds;
        for (const Talvo::CBall& ball : wave.mBallsList)
            kinds.push_back(ball.mBallColor);
        return kinds;
    }

    static Talvo::CWave::BallIt At(Talvo::CWave& wave, int index)
    {
        return std::next(wave.mBallsList.begin(), index);
    }

    /// A stone of kind `kind` seated on the launcher.
    Talvo::CBall* Hold(int kind)
    {
        auto* ball = new Talvo::CBall(442.5f, 505);
        ball->mBallColor = static_cast<int16_t>(kind);
        ball->mImageID = kind;
        ball->DisableMove();
        delete mManager.mBallOnMachine;
        mManager.mBallOnMachine = ball;
        mManager.mMachine->mHolding = true;
        mManager.mMachine->mBallSeated = true;
        return ball;
    }

    /// The held stone sent up from below the point (x, y) of a chain stone:
    /// its centre starts `below` pixels under it.
    void ShootAt(float x, float y, float below, float speed = 10)
    {
        Talvo::CBall* ball = mManager.mBallOnMachine;
        ball->SetPosXY(x - 16, y + below - 16);
        ball->SetSpeedY(speed);
        ball->EnableMove();
        mManager.mMachine->mHolding = false;
    }

    /// Frames of flight until the shot hits (at most `frames`): its result.
    int Fly(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            mManager.UpdateBallOnMachine(1);
            if (mManager.CheckCollisions() == 1)
                return 1;
        }
        return -1;
    }

    std::vector<std::string> CaptionTexts() const
    {
        std::vector<std::string> texts;
        for (const Talvo::ScoreCaption& caption : mBoard.mCaptions)
            texts.push_back(caption.mText);
        return texts;
    }

    std::size_t SoundsOf(int id) const { return mApp.Sounds()->InstancesOf(static_cast<unsigned>(id)).size(); }

    ScriptedManager       mManager;
    std::string           mSavedFolder;
    std::filesystem::path mFolder;
};

} // namespace TalvoTest
