#pragma once
#include "game/engine/TObject.h"  // base class
#include "talvoappframework/core/TPoint.h"

#include <cstdint>
#include <fstream>

namespace Talvo {

class Graphics;

/// The flying reptile of the pteranodon powerup: it flies backwards along a
/// chain's path from the skull towards the start and eats head stones. The
/// path arrays are borrowed from the level; the controller moves it.
class CPteranodon : public TObject {
public:
    /// Bytes of the saved record: the object record and six fields.
    static constexpr int kRecordSize = TObject::kRecordSize + 24;
    /// Stones one pteranodon may eat unless its maker says otherwise.
    static constexpr int kDefaultQuota = 10;

    CPteranodon(TPoint<double>* points, float* angles, float speed, int startIndex, int pathLength);

    void SetPosInCurve(int pos) { mPosInCurve = pos; }
    int  GetPosInCurve() const { return mPosInCurve; }
    /// Re-points the borrowed arrays, e.g. after a saved game was loaded.
    void SetPathPointers(TPoint<double>* points, float* angles);

    /// One step back along the path, not before its start; the new index.
    int  MoveForward();
    /// The wing animation, one call per logic tick.
    void UpdatePteranodon();
    void DestroyedBall();
    int  GetBallDestroyed() const { return mBallsLeft; }

    /// Its shadow, then itself; nothing while it is near the path's start.
    void DrawPteranodon(Graphics* g);

    int SavePteranodon(std::ofstream* out);
    /// The bytes read; on a short read it keeps its fields.
    int LoadPteranodon(std::ifstream* in);

    TPoint<double>* mPathPoints;  // borrowed from the level
    float*          mPathAngles;  // borrowed from the level
    int32_t         mTicks = 0;
    int32_t         mPathLength;
    int32_t         mPosInCurve;
    int32_t         mBallsLeft = kDefaultQuota;
    int32_t         mOnPath2 = 0;
    float           mAngle = 0;  // radians

private:
    int Columns() const;
};

/// Eaten stones counted across every pteranodon, pacing the dust puffs.
extern int ptera_fix;

} // namespace Talvo
