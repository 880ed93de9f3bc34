#pragma once
#include "talvoappframework/core/TalvoTransform2D.h"  // mMatrix is held by value

namespace Talvo {

/// A 2-D transform that stays in a cheap "simple" form (translations around
/// one rotation or one scale) while the operations allow it, so the drawing
/// context can draw plainly, rotated or mirrored without the matrix path.
/// Once an operation cannot be expressed simply it turns complex: the matrix
/// is then authoritative until the next Reset.
///
/// Simple forms: translation only, p → p + pre; rotation, p → R(p + pre) +
/// post; scale, p → S·p + post.
class Transform {
public:
    Transform();

    void Reset();
    void Translate(float tx, float ty);
    void Scale(float sx, float sy);
    void RotateRad(float angle);

    /// Builds the matrix from the simple parts when they changed. Always the
    /// one to use for a complex transform.
    const TalvoTransform2D& GetMatrix() const;

private:
    void MakeComplex();
    void CalcMatrix() const;

public:
    // Public because the drawing context reads them to pick its drawing form.
    mutable TalvoTransform2D mMatrix;  // a cache while simple
    mutable bool mMatrixStale;
    bool mIsComplex;
    bool mHasRotation;  // at most one of these two while simple
    bool mHasScale;
    float mPreTransX;   // applied before the rotation or scale
    float mPreTransY;
    float mPostTransX;  // applied after it
    float mPostTransY;
    float mScaleX;
    float mScaleY;
    float mRotation;    // radians
};

} // namespace Talvo
