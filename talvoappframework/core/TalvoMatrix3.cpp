/*
 * Implements the identity, the matrix product and the products with 2-D and 3-D vectors for a 3 x
 * 3 float matrix.
 */
#include "talvoappframework/core/TalvoMatrix3.h"

namespace Talvo {

TalvoMatrix3& TalvoMatrix3::LoadIdentity()
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
    return *this;
}

TalvoMatrix3 TalvoMatrix3::operator*(const TalvoMatrix3& n) const
{
    // Each sum starts at 0 and adds the terms in order, so results are
    // bit-for-bit repeatable across callers.
    TalvoMatrix3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += m[i][k] * n.m[k][j];
            // The constructor leaves r undefined, so the two outer loops must write all nine
            // elements.
            r.m[i][j] = sum;
        }
    }
    return r;
}

TalvoVector2 TalvoMatrix3::operator*(const TalvoVector2& p) const
{
    // The constant 1 of (x, y, 1) adds the third column unscaled: an identity with m[0][2] = 5
    // takes x = 2 to 7.
    return TalvoVector2(m[0][0] * p.x + m[0][1] * p.y + m[0][2],
                        m[1][0] * p.x + m[1][1] * p.y + m[1][2]);
}

TalvoVector3 TalvoMatrix3::operator*(const TalvoVector3& p) const
{
    return TalvoVector3(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
                        m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                        m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z);
}

} // namespace Talvo
