#pragma once
#include "game/engine/TObject.h"  // base class
#include "talvoappframework/core/Color.h"
#include "talvoappframework/core/TPoint.h"
#include "talvoappframework/core/TRect.h"

#include <cstdint>

namespace Talvo {

/// One stone: of a chain, the pusher closing it, the stone on the launcher
/// or in flight, or a colour template of a level. Its kind is the image id
/// of its look (58..63 colours, 53 multicolour, 55/56 crush, 57 bomb, -1 the
/// pusher).
class CBall : public TObject {
public:
    static constexpr int kRecordSize = 103;
    /// Pitch of two touching stones in path points: 32 pixels at 0.275 each.
    static constexpr double kPitch = 32.0 / 0.275;

    CBall();
    CBall(float x, float y);
    CBall(const CBall&) = default;
    /// Takes the look and stored state of a template; the stone keeps its
    /// place, frame, scale and per-frame flags.
    CBall& operator=(const CBall& tmpl);

    void Draw(Graphics* g) override;
    void DrawShadow(Graphics* g, float dx, float dy);
    void DrawGlow(Graphics* g, float x, float y);
    void DrawOnMachine(Graphics* g, float x, float y);
    void UpdateOnMachine();

    int    GetBallColor() const { return mBallColor; }
    /// Kind c; the image becomes 51 (pusher) for c < 0, else c + 58.
    void   SetBallColor(int c);
    double GetPosInCurve() const { return mPosInCurve; }
    void   SetPosInCurve(double pos) { mPosInCurve = pos; }
    double GetBallSpeed() const { return mBallSpeed; }
    void   SetBallSpeed(double speed) { mBallSpeed = speed; }
    /// Moves d points along the path, not before its start.
    void   MoveForward(TPoint<double>* points, float d);
    Color  GetObjectColor() const;

    int SavaBallToFile(std::ofstream* out);
    /// Returns the bytes read; on a short read the stone keeps its fields.
    int LoadBallFromFile(std::ifstream* in);

    int32_t mPathLength = 0;
    int32_t mIndex = -1;
    double  mBallSpeed = 12;
    float   mPathAngle = 1.57075f;
    int16_t mBallColor = 0;
    bool    mPowerUp = false;
    bool    mEntering = false;
    bool    mFocused = false;
    bool    mFitToFront = false;
    bool    mJoinMark = false;
    int32_t mFuse = 150;
    bool    mCFront = false;
    bool    mCBack = false;
    bool    mUpperLayer = false;
    float   mDrawOffsetX = 0;
    float   mDrawOffsetY = 0;
    int32_t mCrushHits = 0;
    bool    mInReach = false;
    bool    mLastMatch = false;
    double  mPosInCurve = 0;
    float   mJitterX = 0;
    float   mJitterY = 0;

private:
    /// The current cel of the strip, cut to the image.
    TRect<int> CelRect() const;
    /// A square of side s at (left, top) as two textured triangles.
    void DrawQuad(Graphics* g, Image* image, float left, float top, float side, float u0, float u1, bool upright);
};

} // namespace Talvo
