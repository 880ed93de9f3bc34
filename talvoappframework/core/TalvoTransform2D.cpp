/*
 * Builds 2-D transforms step by step on top of TalvoMatrix3. Translate, RotateRad and Scale each
 * put their terms into an identity matrix and multiply it onto the left of the current one, so
 * call order matters: Translate(3, 0) followed by Scale(2, 2) takes the origin to (6, 0).
 */
#include "talvoappframework/core/TalvoTransform2D.h"

#include <cmath>

namespace Talvo {

TalvoTransform2D::TalvoTransform2D()
{
    LoadIdentity();
}

TalvoTransform2D::TalvoTransform2D(bool loadIdentity)
{
    // The base constructor sets nothing, so false really leaves all elements undefined.
    if (loadIdentity)
        LoadIdentity();
}

TalvoTransform2D::TalvoTransform2D(const TalvoMatrix3& matrix) : TalvoMatrix3(matrix)
{
}

TalvoTransform2D& TalvoTransform2D::operator=(const TalvoMatrix3& matrix)
{
    TalvoMatrix3::operator=(matrix);
    return *this;
}

TalvoTransform2D& TalvoTransform2D::Translate(float tx, float ty)
{
    TalvoMatrix3 t;
    t.LoadIdentity();
    t.m[0][2] = tx;
    t.m[1][2] = ty;
    *this = t * *this;
    return *this;
}

TalvoTransform2D& TalvoTransform2D::RotateRad(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    TalvoMatrix3 r;
    r.LoadIdentity();
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    *this = r * *this;
    return *this;
}

TalvoTransform2D& TalvoTransform2D::Scale(float sx, float sy)
{
    TalvoMatrix3 s;
    s.LoadIdentity();
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    *this = s * *this;
    return *this;
}

} // namespace Talvo
