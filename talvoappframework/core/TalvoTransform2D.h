#pragma once
#include "talvoappframework/core/TalvoMatrix3.h"  // base class

namespace Talvo {

/// A matrix with building steps. Each step is multiplied on the left, so it
/// acts after everything already in the transform.
class TalvoTransform2D : public TalvoMatrix3 {
public:
    TalvoTransform2D();
    /// With false the elements stay undefined, for a matrix about to be filled.
    explicit TalvoTransform2D(bool loadIdentity);
    TalvoTransform2D(const TalvoMatrix3& matrix);
    TalvoTransform2D& operator=(const TalvoMatrix3& matrix);

    TalvoTransform2D& Translate(float tx, float ty);
    /// Screen y grows downwards, so a positive angle turns counter-clockwise
    /// on screen: (1, 0) goes to (cos a, −sin a).
    TalvoTransform2D& RotateRad(float angle);
    TalvoTransform2D& Scale(float sx, float sy);
};

} // namespace Talvo
