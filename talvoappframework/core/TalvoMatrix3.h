#pragma once
#include "talvoappframework/core/TalvoVector2.h"  // returned by value
#include "talvoappframework/core/TalvoVector3.h"  // returned by value

namespace Talvo {

/// 3 × 3 float matrix, row by row. Points are column vectors (x, y, 1), the
/// translation sits in the third column, and in A × B applied to a point B
/// acts first.
class TalvoMatrix3 {
public:
    /// Leaves the elements undefined: the renderer builds one per blit and
    /// always loads it before use.
    TalvoMatrix3() {}

    TalvoMatrix3& LoadIdentity();

    TalvoMatrix3 operator*(const TalvoMatrix3& n) const;
    /// Affine: the bottom row is ignored and nothing is divided.
    TalvoVector2 operator*(const TalvoVector2& p) const;
    TalvoVector3 operator*(const TalvoVector3& p) const;

    float m[3][3];
};

} // namespace Talvo
