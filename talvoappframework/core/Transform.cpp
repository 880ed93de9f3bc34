#include "talvoappframework/core/Transform.h"

namespace Talvo {

Transform::Transform() : mMatrix(false)
{
    Reset();
}

void Transform::Reset()
{
    mMatrixStale = true;
    mIsComplex = false;
    mHasRotation = false;
    mHasScale = false;
    mPreTransX = 0.0f;
    mPreTransY = 0.0f;
    mPostTransX = 0.0f;
    mPostTransY = 0.0f;
    mScaleX = 1.0f;
    mScaleY = 1.0f;
    mRotation = 0.0f;
}

void Transform::Translate(float tx, float ty)
{
    if (mIsComplex) {
        mMatrix.Translate(tx, ty);
        return;
    }
    mMatrixStale = true;
    if (mHasRotation || mHasScale) {
        mPostTransX += tx;
        mPostTransY += ty;
    } else {
        mPreTransX += tx;
        mPreTransY += ty;
    }
}

void Transform::Scale(float sx, float sy)
{
    if (mIsComplex) {
        mMatrix.Scale(sx, sy);
        return;
    }
    // A later scale would have to scale the post-translation too, which the
    // simple form cannot hold; so it needs the post-translation at (0, 0).
    // Negative factors stay simple only as a plain horizontal mirror.
    const bool staysSimple = !mHasRotation && mPreTransX == 0.0f && mPreTransY == 0.0f &&
                             mPostTransX == 0.0f && mPostTransY == 0.0f &&
                             (sx >= 0.0f || mScaleX * sx == -1.0f) && sy >= 0.0f;
    if (staysSimple) {
        mMatrixStale = true;
        mHasScale = true;
        mScaleX *= sx;
        mScaleY *= sy;
        return;
    }
    MakeComplex();
    mMatrix.Scale(sx, sy);
}

void Transform::RotateRad(float angle)
{
    if (mIsComplex) {
        mMatrix.RotateRad(angle);
        return;
    }
    // As with Scale: a further rotation would have to turn the
    // post-translation, which the simple form cannot hold.
    if (!mHasScale && mPostTransX == 0.0f && mPostTransY == 0.0f) {
        mMatrixStale = true;
        mHasRotation = true;
        mRotation += angle;
        return;
    }
    MakeComplex();
    mMatrix.RotateRad(angle);
}

const TalvoTransform2D& Transform::GetMatrix() const
{
    CalcMatrix();
    return mMatrix;
}

void Transform::MakeComplex()
{
    if (mIsComplex)
        return;
    mIsComplex = true;
    CalcMatrix();
}

void Transform::CalcMatrix() const
{
    if (!mMatrixStale)
        return;
    mMatrixStale = false;
    mMatrix.LoadIdentity();
    mMatrix.m[0][2] = mPreTransX;
    mMatrix.m[1][2] = mPreTransY;
    mMatrix.m[2][2] = 1.0f;
    if (mHasScale) {
        // The pre-translation is (0, 0) whenever a scale is in use.
        mMatrix.m[0][0] = mScaleX;
        mMatrix.m[1][1] = mScaleY;
    } else if (mHasRotation) {
        mMatrix.RotateRad(mRotation);
    }
    if (mPostTransX != 0.0f || mPostTransY != 0.0f)
        mMatrix.Translate(mPostTransX, mPostTransY);
}

} // namespace Talvo
