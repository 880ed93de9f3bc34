/*
 * Checks the matrix classes first and then Transform, which holds a chain of steps in one of two
 * forms. The simple form is a translation, then a scale or a rotation, then a second translation;
 * a chain that does not fit goes into a matrix, marked by mIsComplex. The table test sends the
 * same steps to a Transform and to a plain TalvoTransform2D, checks which form was picked, and
 * compares where points end up. The later tests look at single fields of the simple form and at
 * Reset.
 */
#include "talvoappframework/core/Transform.h"

#include "talvoappframework/core/TalvoMatrix3.h"
#include "talvoappframework/core/TalvoTransform2D.h"
#include "talvoappframework/core/TalvoVector2.h"
#include "talvoappframework/core/TalvoVector3.h"

#include <gtest/gtest.h>

#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Talvo::TalvoMatrix3;
using Talvo::TalvoTransform2D;
using Talvo::TalvoVector2;
using Talvo::TalvoVector3;
using Talvo::Transform;

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr float kEps = 1e-4f;

// Goes through GetMatrix, so simple and complex transforms are measured in the same way.
TalvoVector2 Apply(const Transform& t, float x, float y)
{
    return t.GetMatrix() * TalvoVector2(x, y);
}

void ExpectPoint(const TalvoVector2& p, float x, float y)
{
    EXPECT_NEAR(p.x, x, kEps);
    EXPECT_NEAR(p.y, y, kEps);
}

// --- Matrix and 2-D transform -------------------------------------------

TEST(TalvoMatrix3, ProductAppliesRightFactorFirst)
{
    TalvoTransform2D translate;
    translate.Translate(1.0f, 0.0f);
    TalvoTransform2D scale;
    scale.Scale(2.0f, 2.0f);
    // The origin moves to (1, 0) and is then doubled to (2, 0). With the factors swapped it would
    // end at (1, 0).
    const TalvoMatrix3 scaleAfterTranslate = scale * translate;
    ExpectPoint(scaleAfterTranslate * TalvoVector2(0.0f, 0.0f), 2.0f, 0.0f);
}

TEST(TalvoMatrix3, VectorTwoIgnoresBottomRow)
{
    TalvoMatrix3 m;
    m.LoadIdentity();
    m.m[0][2] = 3.0f;
    // The bottom row shows up in the three-part product alone: z is 5 * 1 + 0 * 2 + 9 * 1 = 14,
    // while x is 1 + 3 = 4 in both products.
    m.m[2][0] = 5.0f;
    m.m[2][2] = 9.0f;
    ExpectPoint(m * TalvoVector2(1.0f, 2.0f), 4.0f, 2.0f);
    const TalvoVector3 full = m * TalvoVector3(1.0f, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(full.x, 4.0f);
    EXPECT_FLOAT_EQ(full.y, 2.0f);
    EXPECT_FLOAT_EQ(full.z, 14.0f);
}

TEST(TalvoTransform2D, EachStepActsAfterTheEarlierOnes)
{
    TalvoTransform2D a;
    a.Translate(1.0f, 0.0f).Scale(2.0f, 2.0f);
    ExpectPoint(a * TalvoVector2(0.0f, 0.0f), 2.0f, 0.0f);
    TalvoTransform2D b;
    // The same two steps in the other order: 0 * 2 + 1 = 1, against (0 + 1) * 2 = 2 above.
    b.Scale(2.0f, 2.0f).Translate(1.0f, 0.0f);
    ExpectPoint(b * TalvoVector2(0.0f, 0.0f), 1.0f, 0.0f);
}

TEST(TalvoTransform2D, PositiveAngleTurnsCounterClockwiseOnScreen)
{
    TalvoTransform2D r;
    r.RotateRad(kHalfPi);
    // Screen y grows downwards, so a counter-clockwise quarter turn takes the point on the right
    // to the top, at y = -1.
    ExpectPoint(r * TalvoVector2(1.0f, 0.0f), 0.0f, -1.0f);
}

TEST(TalvoTransform2D, CopiesFromMatrix)
{
    TalvoMatrix3 m;
    m.LoadIdentity();
    m.m[1][2] = 7.0f;
    TalvoTransform2D t(m);
    ExpectPoint(t * TalvoVector2(0.0f, 0.0f), 0.0f, 7.0f);
    TalvoTransform2D u;
    // Assignment from a matrix is a separate path from the constructor above; here y is 1 + 7 = 8.
    u = m;
    ExpectPoint(u * TalvoVector2(1.0f, 1.0f), 1.0f, 8.0f);
}

// --- Transform: simple or complex ----------------------------------------

// One operation, applied alike to a Transform and to the plain matrix that
// serves as the reference.
struct Step {
    enum Kind { kTranslate, kScale, kRotate } kind;
    float a, b;
};

Step Tr(float x, float y) { return {Step::kTranslate, x, y}; }
Step Sc(float x, float y) { return {Step::kScale, x, y}; }
Step Ro(float angle) { return {Step::kRotate, angle, 0.0f}; }

// Works for both classes because they share the method names, so one list of steps can drive the
// two side by side. A rotation uses the first number alone.
template <typename T>
void ApplyStep(T& t, const Step& s)
{
    switch (s.kind) {
    case Step::kTranslate: t.Translate(s.a, s.b); break;
    case Step::kScale: t.Scale(s.a, s.b); break;
    case Step::kRotate: t.RotateRad(s.a); break;
    }
}

struct FormCase {
    const char* name;
    std::vector<Step> steps;
    bool complex;
};

// A negative factor stays simple where the combined scale comes out as the plain mirror of -1 by
// 1, as in 2 * -0.5 = -1; a factor of -2, a negative y factor or a second mirror goes to the
// matrix. A translation before a scale also forces the matrix, but before a rotation it fits,
// which keeps turning about a pivot simple.
const std::vector<FormCase> kFormCases = {
    {"TranslateOnlyStaysSimple", {Tr(1, 2), Tr(3, 4)}, false},
    {"MirrorStaysSimple", {Sc(-1, 1)}, false},
    {"SecondMirrorTurnsComplex", {Sc(-1, 1), Sc(-1, 1)}, true},
    {"MirrorAfterHalvingStaysSimple", {Sc(2, 1), Sc(-0.5f, 1)}, false},
    {"NegativeNonMirrorTurnsComplex", {Sc(-2, 1)}, true},
    {"NegativeYTurnsComplex", {Sc(2, -1)}, true},
    {"ZeroScaleStaysSimple", {Sc(0, 0)}, false},
    {"ScaleAfterPreTranslateTurnsComplex", {Tr(5, 5), Sc(2, 2)}, true},
    {"TranslateAfterScaleStaysSimple", {Sc(2, 2), Tr(5, 5)}, false},
    {"TwoScalesMultiply", {Sc(2, 3), Sc(2, 0.5f)}, false},
    {"RotateAfterScaleTurnsComplex", {Sc(2, 2), Ro(0.5f)}, true},
    {"ScaleAfterRotateTurnsComplex", {Ro(0.5f), Sc(2, 2)}, true},
    {"PivotRotationStaysSimple", {Tr(-10, -10), Ro(kHalfPi), Tr(10, 10)}, false},
    {"TwoRotationsAccumulate", {Tr(-1, 0), Ro(0.25f), Ro(0.5f)}, false},
    {"StepsAfterComplexGoToMatrix", {Sc(-2, 1), Tr(3, 4), Ro(0.5f), Sc(2, 2)}, true},
    // A later scale or rotation would have to act on the post-translation too.
    {"ScaleAfterPostTranslateTurnsComplex", {Sc(2, 2), Tr(5, 5), Sc(2, 2)}, true},
    {"RotateAfterPostTranslateTurnsComplex", {Tr(-1, -1), Ro(0.5f), Tr(5, 5), Ro(0.5f)}, true},
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class TransformFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(TransformFormTest, PicksFormAndMapsLikeMatrixProduct)
{
    const FormCase& c = GetParam();
    Transform t;
    TalvoTransform2D reference;
    for (const Step& step : c.steps) {
        ApplyStep(t, step);
        ApplyStep(reference, step);
    }
    EXPECT_EQ(t.mIsComplex, c.complex);
    if (!t.mIsComplex) {
        // The simple form has room for one of the two; with both set, their order would be lost.
        EXPECT_FALSE(t.mHasRotation && t.mHasScale);
    }
    // The three points do not lie on one line, so agreement on them fixes the whole mapping,
    // including its translation.
    for (const TalvoVector2& p : {TalvoVector2(0, 0), TalvoVector2(1, 1), TalvoVector2(-7, 3)}) {
        const TalvoVector2 expected = reference * p;
        ExpectPoint(Apply(t, p.x, p.y), expected.x, expected.y);
    }
}

INSTANTIATE_TEST_SUITE_P(Transform, TransformFormTest, ::testing::ValuesIn(kFormCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Transform, FreshTransformIsIdentity)
{
    const Transform t;
    const TalvoMatrix3& m = t.GetMatrix();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(m.m[i][j], i == j ? 1.0f : 0.0f) << i << "," << j;
}

TEST(Transform, MirrorTwiceEndsAtUnitScale)
{
    Transform t;
    t.Scale(-1, 1);
    EXPECT_FALSE(t.mIsComplex);
    EXPECT_EQ(t.mScaleX, -1.0f);
    EXPECT_EQ(t.mScaleY, 1.0f);
    // The scale is back at 1 by 1, but the negative factor has moved the result into the matrix,
    // so it is read from there.
    t.Scale(-1, 1);
    ASSERT_TRUE(t.mIsComplex);
    EXPECT_FLOAT_EQ(t.GetMatrix().m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(t.GetMatrix().m[1][1], 1.0f);
}

TEST(Transform, TranslateAfterScaleIsPostTranslation)
{
    Transform t;
    t.Scale(2, 2);
    t.Translate(5, 5);
    EXPECT_EQ(t.mPostTransX, 5.0f);
    EXPECT_EQ(t.mPostTransY, 5.0f);
    EXPECT_EQ(t.mPreTransX, 0.0f);
    // 1 * 2 + 5 = 7; as a pre-translation the step would give (1 + 5) * 2 = 12.
    ExpectPoint(Apply(t, 1, 1), 7, 7);
}

TEST(Transform, QuarterTurnAboutPivot)
{
    Transform t;
    t.Translate(-10, -10);
    t.RotateRad(kHalfPi);
    t.Translate(10, 10);
    EXPECT_EQ(t.mPreTransX, -10.0f);
    EXPECT_EQ(t.mPostTransX, 10.0f);
    EXPECT_TRUE(t.mHasRotation);
    // (20, 10) becomes (10, 0) relative to the pivot, turns to (0, -10), and moves back to (10,
    // 0).
    ExpectPoint(Apply(t, 20, 10), 10, 0);
}

TEST(Transform, RotationsAddUp)
{
    Transform t;
    t.RotateRad(0.25f);
    t.RotateRad(0.5f);
    EXPECT_FLOAT_EQ(t.mRotation, 0.75f);
}

TEST(Transform, MatrixFollowsLaterSimpleChanges)
{
    Transform t;
    t.Translate(1, 0);
    // Reading the matrix between the two changes would show up a stored result that is not
    // refreshed by the second one.
    ExpectPoint(Apply(t, 0, 0), 1, 0);
    t.Translate(0, 2);
    ExpectPoint(Apply(t, 0, 0), 1, 2);
}

TEST(Transform, ResetReturnsToSimpleIdentity)
{
    Transform t;
    // The factor -2 forces the complex form, so Reset has to leave that form as well as clear the
    // values.
    t.Scale(-2, 1);
    t.Translate(3, 3);
    ASSERT_TRUE(t.mIsComplex);
    t.Reset();
    EXPECT_FALSE(t.mIsComplex);
    EXPECT_FALSE(t.mHasScale);
    EXPECT_FALSE(t.mHasRotation);
    ExpectPoint(Apply(t, 4, 5), 4, 5);
}

} // namespace
