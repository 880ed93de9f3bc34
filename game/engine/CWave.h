#pragma once
#include "game/engine/CBall.h"  // mBallsList holds stones by value
#include "talvoappframework/core/TPoint.h"

#include <cstdint>
#include <fstream>
#include <list>

namespace Talvo {

class CLevel;
class CManager;
class Graphics;

/// One chain of stones on one path: the stones head first with the pusher
/// last, the path's sampled arrays (borrowed from the level), the state and
/// the glide of a stone being shot in. Positions and speeds are in path
/// points (per tick).
class CWave {
public:
    using BallIt = std::list<CBall>::iterator;

    static constexpr int kRecordHeaderSize = 57;

    // States of mWaveState.
    static constexpr int16_t kForward = 0;
    static constexpr int16_t kStop = 1;
    static constexpr int16_t kBackward = 2;
    static constexpr int16_t kEntering = 3;
    static constexpr int16_t kBallOut = 4;
    static constexpr int16_t kMatchCheck = 5;
    static constexpr int16_t kRollOut = 6;
    static constexpr int16_t kToMatchCheck = 7;
    static constexpr int16_t kRollIn = 8;
    static constexpr int16_t kToStart = 10;

    /// An empty chain rolling in; `pathLength` counts the points up to the
    /// skull. The arrays and the controller are borrowed.
    CWave(TPoint<double>* points, short* frames, float* angles, int pathLength, CManager* manager);
    CWave(const CWave&) = default;
    CWave& operator=(const CWave&) = default;
    ~CWave();

    /// Appends a copy; the caller keeps its stone.
    void AddBall(CBall* ball);
    void SetPointers(TPoint<double>* points, short* frames, float* angles);
    short GetWaveState() const { return mWaveState; }
    void  SetWaveState(short state);
    bool  GetActiveWave() const { return mActive; }
    void  ReleaseSounds();

    /// One logic tick: the stones left (pusher included), 0 when the chain is
    /// finished, -1 when it went into the skull.
    int UpdateWave();

    // Insertion and matching.
    void   ImputBall(BallIt theItPrevBall, BallIt out, CBall stone);
    void   EnteringBall();
    void   EnterFirstBall();
    void   EnterMiddleBall(BallIt g);
    void   NewCheckBallsHit();
    BallIt CheckIfCombo(BallIt it);
    int    CheckIfCombo();
    BallIt EraseBall(BallIt it);
    BallIt CheckCrushBall(BallIt it);
    void   CheckBombCrush();
    void   UsePowerUp(BallIt it);

    // Motion.
    void MoveBallsForward();
    void StopWave();
    void MoveWaveForward(float extra);
    void MoveWaveBackward();
    void MoveToStart();
    void BallOut();
    void EqualDistance();
    void NewCalcSpeed();
    void NewSpeedHoleHit();

    // Speeds of parts.
    void   NewSetBallsSpeed(double speed);
    BallIt NewSetBallsSpeedForward(BallIt it, double speed);
    void   NewSetBallsSpeedBack(BallIt it, double speed);
    void   SetBallsSpeed(float speed);

    // Measuring.
    int    GetLengthInWave(BallIt a, BallIt b) const;
    BallIt NewGetFirstBallInSeg(BallIt it);

    void DrawWave(Graphics* g);

    int SaveWaveToFile(std::ofstream* out);
    /// The bytes read; a short header leaves the chain as it was, a short
    /// stone record ends the list there.
    int LoadWaveFromFile(std::ifstream* in);

    TPoint<double>*  mPathPoints;  // borrowed from the level
    float*           mPathAngles;
    short*           mPathFrames;
    std::list<CBall> mBallsList;
    int16_t          mLastMatchSize = 0;
    int32_t          mPathLength;
    bool             mCleared = false;
    float            mRearProgress = 0;
    int16_t          mOnPath2 = 0;
    bool             mActive = false;
    int32_t          mEnterTicks = 21;
    float            mWaveSpeed = 12;
    CManager*        mManager;  // borrowed; owns this chain
    int16_t          mWaveState = kRollIn;
    int32_t          mSpareInt = 0;
    double           mSpareDouble = 0;
    double           mGlideX = 0;
    double           mGlideY = 0;
    bool             mRollSound = false;
    float            mSpecialsTimer = 0;

private:
    CLevel* Level() const;
    /// The path's last usable point index + 1: the skull plus the extension.
    int    PathEnd() const;
    bool   InBonusRound() const;
    bool   HasBoard() const;
    const TPoint<double>& PointAt(double pos) const;
    /// Moves a stone by d along the path, kept on the path's points.
    void   Advance(CBall& ball, double d);
    /// Sets the position only, kept on the path's points.
    void   PlaceAt(CBall& ball, double pos);
    void   PlaceOnPoint(CBall& ball, double pos);
    bool   IsPusher(BallIt it) const;
    /// Removes a stone without effects or the bomb rule, keeping the links
    /// of its neighbours consistent; returns the following stone.
    BallIt RemoveStone(BallIt it);
    /// Counts the run at `it`: back (ahead of it, a bomb counting itself)
    /// and forth (behind it).
    void   CountRun(BallIt it, int& back, int& forth);
    /// Removes the run found at `it` and reports it; returns the stone that
    /// followed the run.
    BallIt RemoveRun(BallIt it, int back, int forth, int imageId);
    void   Knock(BallIt crush);
    void   StopRollSound();
    void   CheckInvariants() const;
};

} // namespace Talvo
