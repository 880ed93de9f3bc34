/*
 * Checks how a Graphics context turns drawing requests into calls on its destination image, by
 * comparing text logs instead of pixels. A recording destination appends one line per call it
 * overrides, while the source images supply just a size and a cel layout. Two tables pair a small
 * drawing or transform function with the text it must produce, and a parameterised test runs each
 * row on a new destination, source and context. The remaining tests set up the context directly to
 * check state saving, copying, scaling, cels and a context without a destination. Log lines are
 * compared as exact strings in nearly every case, so changing a helper's format means changing the
 * expected text too.
 */
#include "talvoappframework/graphics/Graphics.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/core/TalvoMatrix3.h"
#include "talvoappframework/core/Transform.h"
#include "talvoappframework/core/TriVertex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::Graphics;
using Talvo::Image;
using Talvo::TRect;

// The last two numbers are width and height, not a far corner: [95,0,5,15] spans x 95 up to, but
// not including, 100.
std::string R(const TRect<int>& r)
{
    return "[" + std::to_string(r.mX) + "," + std::to_string(r.mY) + "," + std::to_string(r.mWidth) + "," +
           std::to_string(r.mHeight) + "]";
}

// Alpha comes first in the eight digits: opaque red prints as ffff0000 and red with zero alpha as
// 00ff0000.
std::string C(const Color& c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", c.ToInt());
    return text;
}

// %g keeps six significant digits and drops trailing zeros, so 5.0 prints as 5 and a clipped line
// end can print as 25.6943. Expected strings must be written in that form.
std::string F(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

/// Records every drawing operation it receives, one line per call.
class RecordingImage : public Image {
public:
    // The size given here is what the context takes as its initial clip, which is why a 100 × 80
    // destination shows up as clip[0,0,100,80] in the logs.
    RecordingImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }

    // A fill wholly outside the clip still arrives here, as [0,0,0,0], whereas a plain image draw
    // outside the clip produces no call at all.
    void FillRect(const TRect<int>& r, const Color& c, int m) override
    {
        Log("FillRect " + R(r) + " " + C(c) + " m" + std::to_string(m));
    }
    // An outline covers one pixel more than its width and height. Rectangle [10,10,4,2] reaches x
    // 14, which a clip of width 14 excludes, so the context sends four fills (top, bottom, left,
    // right) instead of this call. The right one is cut to width 0 but is still sent.
    void DrawRect(const TRect<int>& r, const Color& c, int m) override
    {
        Log("DrawRect " + R(r) + " " + C(c) + " m" + std::to_string(m));
    }
    void ClearRect(const TRect<int>& r) override { Log("ClearRect " + R(r)); }
    void DrawLine(double x1, double y1, double x2, double y2, const Color& c, int m) override
    {
        Log("DrawLine " + F(x1) + "," + F(y1) + " " + F(x2) + "," + F(y2) + " " + C(c) + " m" + std::to_string(m));
    }
    // There is no clip parameter, so the context must cut position and source beforehand. With the
    // clip starting at x 20, a 10-wide image drawn at 15 arrives at 20 with source [5,0,5,10].
    void Blt(Image*, int x, int y, const TRect<int>& s, const Color& c, int m) override
    {
        Log("Blt " + std::to_string(x) + "," + std::to_string(y) + " " + R(s) + " " + C(c) + " m" +
            std::to_string(m));
    }
    void BltF(Image*, float x, float y, const TRect<int>& s, const TRect<int>& clip, const Color& c, int m) override
    {
        Log("BltF " + F(x) + "," + F(y) + " " + R(s) + " clip" + R(clip) + " " + C(c) + " m" + std::to_string(m));
    }
    void BltRotated(Image*, float x, float y, const TRect<int>& s, const TRect<int>& clip, const Color& c, int m,
                    double rot, float cx, float cy) override
    {
        Log("BltRotated " + F(x) + "," + F(y) + " " + R(s) + " clip" + R(clip) + " " + C(c) + " m" +
            std::to_string(m) + " rot" + F(rot) + " c" + F(cx) + "," + F(cy));
    }
    // The clip is passed on for the image to apply, but a source reaching past the image is cut
    // first and the destination shrinks in proportion. Source [5,0,10,10] of a 10-wide image keeps
    // half its width, so a 40-wide destination becomes 20 wide.
    void StretchBlt(Image*, const TRect<int>& d, const TRect<int>& s, const TRect<int>& clip, const Color& c, int m,
                    bool fast) override
    {
        Log("StretchBlt " + R(d) + " " + R(s) + " clip" + R(clip) + " " + C(c) + " m" + std::to_string(m) +
            (fast ? " fast" : ""));
    }
    // The matrix is not part of the log line, so cases using it compare position, clip, colour,
    // mode, source and blend flag.
    void BltMatrix(Image*, float x, float y, const Talvo::TalvoMatrix3&, const TRect<int>& clip, const Color& c,
                   int m, const TRect<int>& s, bool blend) override
    {
        Log("BltMatrix " + F(x) + "," + F(y) + " clip" + R(clip) + " " + C(c) + " m" + std::to_string(m) + " " +
            R(s) + (blend ? " blend" : ""));
    }
    void BltTrianglesTex(Image*, const Talvo::TriVertex (*)[3], int n, const TRect<int>& clip, const Color& c,
                         int m, float tx, float ty, bool blend) override
    {
        Log("BltTrianglesTex n" + std::to_string(n) + " clip" + R(clip) + " " + C(c) + " m" + std::to_string(m) +
            " t" + F(tx) + "," + F(ty) + (blend ? " blend" : ""));
    }
    // Mirroring swaps the sides when clipping. Drawn at x 17 against a clip starting at 20, the
    // image loses three columns on its left, which are the last three of the source, leaving
    // [0,0,7,10] at x 20.
    void BltMirror(Image*, int x, int y, const TRect<int>& s, const Color& c, int m) override
    {
        Log("BltMirror " + std::to_string(x) + "," + std::to_string(y) + " " + R(s) + " " + C(c) + " m" +
            std::to_string(m));
    }
    void StretchBltMirror(Image*, const TRect<int>& d, const TRect<int>& s, const TRect<int>& clip, const Color& c,
                          int m, bool fast) override
    {
        Log("StretchBltMirror " + R(d) + " " + R(s) + " clip" + R(clip) + " " + C(c) + " m" + std::to_string(m) +
            (fast ? " fast" : ""));
    }

    // Calls are kept in the order received, and whole-list comparisons therefore also catch extra,
    // missing or reordered calls.
    std::vector<std::string> mCalls;

private:
    void Log(const std::string& line) { mCalls.push_back(line); }
};

/// A source image: only its size matters to the context.
class SizedImage : public Image {
public:
    SizedImage(int width, int height, int cols = 1, int rows = 1)
    {
        mWidth = width;
        mHeight = height;
        mNumCols = cols;
        mNumRows = rows;
    }
};

struct RoutingCase {
    // Also becomes the last part of the test's name, so it must be unique within the table and use
    // only characters GoogleTest accepts there.
    const char*                               name;
    std::function<void(Graphics&, Image&)>    draw;   // the source is 10 × 10
    // The complete log; an empty list means no call may arrive. For example, a 20 × 20 fill at
    // (90,-10) moved by (5,5) spans x 95 to 115 and y -5 to 15, and the 100 × 80 clip leaves
    // [95,0,5,15].
    std::vector<std::string>                  expected;
};

// Destination 100 × 80; red is the context's colour in every case.
const RoutingCase kRoutingCases[] = {
    {"FillRectTranslatesAndClips",
     [](Graphics& g, Image&) { g.Translate(5, 5); g.FillRect(90, -10, 20, 20); },
     {"FillRect [95,0,5,15] ffff0000 m0"}},
    {"FillRectOutsideClipPassesEmptyRect",
     [](Graphics& g, Image&) { g.FillRect(200, 200, 5, 5); },
     {"FillRect [0,0,0,0] ffff0000 m0"}},
    {"FillAndOutlineOfZeroAlphaCallNothing",
     [](Graphics& g, Image&) { g.SetColor(Color(255, 0, 0, 0)); g.FillRect(1, 1, 5, 5); g.DrawRect(1, 1, 5, 5); },
     {}},
    {"ClearLineAndImageGoAheadAtZeroAlpha",
     [](Graphics& g, Image& img) {
         g.SetColor(Color(255, 0, 0, 0));
         // Without this the image would be drawn in white and its log line would not show the zero
         // alpha.
         g.SetColorizeImages(true);
         g.ClearRect(1, 2, 3, 4);
         g.DrawLine(1, 1, 1, 5);
         g.DrawImage(&img, 0, 0);
     },
     {"ClearRect [1,2,3,4]", "DrawLine 1,1 1,5 00ff0000 m0", "Blt 0,0 [0,0,10,10] 00ff0000 m0"}},
    {"OutlineInsideClipIsOneCall",
     [](Graphics& g, Image&) { g.DrawRect(10, 10, 4, 2); g.DrawRect(3, 3, 0, 0); },
     {"DrawRect [10,10,4,2] ffff0000 m0", "DrawRect [3,3,0,0] ffff0000 m0"}},
    {"OutlineCrossingClipBecomesFourFills",
     [](Graphics& g, Image&) { g.ClipRect(0, 0, 14, 80); g.DrawRect(10, 10, 4, 2); },
     {"FillRect [10,10,4,1] ffff0000 m0", "FillRect [10,12,4,1] ffff0000 m0", "FillRect [10,11,1,1] ffff0000 m0",
      "FillRect [14,11,0,1] ffff0000 m0"}},
    {"ImageWhollyOutsideClipCallsNothing",
     [](Graphics& g, Image& img) { g.DrawImage(&img, 100, 0); g.DrawImage(&img, -10, 0); },
     {}},
    {"ImageHalfOutsideOnLeftStartsInsideSource",
     [](Graphics& g, Image& img) { g.ClipRect(20, 0, 80, 80); g.DrawImage(&img, 15, 7); },
     {"Blt 20,7 [5,0,5,10] ffffffff m0"}},
    {"ImagesUseWhiteUnlessColorized",
     [](Graphics& g, Image& img) {
         g.SetDrawMode(1);
         g.DrawImage(&img, 0, 0);
         g.SetColorizeImages(true);
         g.DrawImage(&img, 0, 0);
     },
     {"Blt 0,0 [0,0,10,10] ffffffff m1", "Blt 0,0 [0,0,10,10] ffff0000 m1"}},
    {"MirrorClippedOnLeftCutsSourceOnRight",
     [](Graphics& g, Image& img) { g.ClipRect(20, 0, 80, 80); g.DrawImageMirror(&img, 17, 0, true); },
     {"BltMirror 20,0 [0,0,7,10] ffffffff m0"}},
    {"MirrorFlagOffDrawsPlainly",
     [](Graphics& g, Image& img) { g.DrawImageMirror(&img, 3, 4, false); },
     {"Blt 3,4 [0,0,10,10] ffffffff m0"}},
    {"ScaleStretchesAboutOriginAndIgnoresOffsets",
     [](Graphics& g, Image& img) {
         // Scaling happens about (100,100): x becomes 100 + (110 - 100) × 2 = 120, y stays 100 and
         // the size doubles to 20. The offset of 7 set below must leave no trace. The result lies
         // outside the clip yet is still sent, since StretchBlt receives the clip itself.
         g.SetScale(2, 2, 100, 100);
         g.mImageOffsetX = 7;
         g.DrawImage(&img, 110, 100);
     },
     {"StretchBlt [120,100,20,20] [0,0,10,10] clip[0,0,100,80] ffffffff m0"}},
    {"ImageOffsetsMoveOnlyTheTwoWholeImageForms",
     [](Graphics& g, Image& img) {
         g.mImageOffsetX = 1;
         g.DrawImage(&img, 5, 5);
         g.DrawImageF(&img, 5, 5);
         // Passing a source rectangle, even one covering the whole image, turns the offset off: x
         // stays 5 instead of becoming 6.
         g.DrawImage(&img, 5, 5, TRect<int>(0, 0, 10, 10));
         g.DrawImageF(&img, 5, 5, TRect<int>(0, 0, 10, 10));
     },
     {"Blt 6,5 [0,0,10,10] ffffffff m0", "BltF 6,5 [0,0,10,10] clip[0,0,100,80] ffffffff m0",
      "Blt 5,5 [0,0,10,10] ffffffff m0", "BltF 5,5 [0,0,10,10] clip[0,0,100,80] ffffffff m0"}},
    {"StretchedFormsPassTranslatedDestAndFastFlag",
     [](Graphics& g, Image& img) {
         // Moves destination positions only: (3,4) becomes (4,6), while sizes and source
         // rectangles stay as given.
         g.Translate(1, 2);
         g.SetFastStretch(true);
         g.DrawImage(&img, 3, 4, 30, 40);
         g.DrawImageMirror(&img, TRect<int>(0, 0, 5, 5), TRect<int>(1, 1, 2, 2), true);
     },
     {"StretchBlt [4,6,30,40] [0,0,10,10] clip[0,0,100,80] ffffffff m0 fast",
      "StretchBltMirror [1,2,5,5] [1,1,2,2] clip[0,0,100,80] ffffffff m0 fast"}},
    {"RotatedWithoutSourceTurnsAboutHalfSize",
     [](Graphics& g, Image& img) {
         g.Translate(2, 0);
         // A null source means the whole image, turned about half its size, here 5,5. The call
         // further down passes its own centre, 2,3, which arrives unchanged.
         g.DrawImageRotatedF(&img, 10.5f, 3, 0.5, nullptr);
         const TRect<int> src(0, 0, 7, 4);
         g.DrawImageRotated(&img, 1, 1, 1.0, 2, 3, &src);
     },
     {"BltRotated 12.5,3 [0,0,10,10] clip[0,0,100,80] ffffffff m0 rot0.5 c5,5",
      "BltRotated 3,1 [0,0,7,4] clip[0,0,100,80] ffffffff m0 rot1 c2,3"}},
    {"MatrixAndTrianglesCarryTheTranslation",
     [](Graphics& g, Image& img) {
         g.Translate(3, 4);
         g.SetLinearBlend(true);
         Talvo::TalvoMatrix3 m;
         m.LoadIdentity();
         g.DrawImageMatrix(&img, m, 1.5f, 2.5f);
         Talvo::TriVertex tri[1][3] = {{{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}}};
         // The translation travels as the separate offset t3,4, while the matrix draw above has it
         // added to its position: 1.5 + 3 = 4.5 and 2.5 + 4 = 6.5.
         g.DrawTrianglesTex(&img, tri, 1);
     },
     {"BltMatrix 4.5,6.5 clip[0,0,100,80] ffffffff m0 [0,0,10,10] blend",
      "BltTrianglesTex n1 clip[0,0,100,80] ffffffff m0 t3,4 blend"}},
    {"LinesAreClippedToTheLastPixelInside",
     [](Graphics& g, Image&) {
         // Covers pixels 10 to 29 on both axes, so the line that crosses it must end at x 29, not
         // 30.
         g.ClipRect(10, 10, 20, 20);
         g.DrawLine(15, 12, 15, 18);    // vertical, inside
         g.DrawLine(30, 12, 30, 18);    // on x = cx + cw: outside
         g.DrawLine(0, 20, 50, 20);     // across the whole clip
     },
     {"DrawLine 15,12 15,18 ffff0000 m0", "DrawLine 10,20 29,20 ffff0000 m0"}},
    {"LineGrazingAClipCornerStaysInsideIt",
     [](Graphics& g, Image&) {
         // Set while the translation is still zero, so the clip covers x 16 to 33 and y 16 to 25.
         // The line then runs from (136,122) to (-21,-4). It meets x 16 at y 25.6943, still within
         // pixel row 25, and meets y 25 at x 15.13, which must be held to 16.
         g.ClipRect(16, 16, 18, 10);
         g.Translate(42, -24);
         g.DrawLine(94, 146, -63, 20);  // the bottom clip alone would end it at x 15.13
     },
     {"DrawLine 16,25.6943 16,25 ffff0000 m0"}},
    {"SourceCutOnEverySide",
     [](Graphics& g, Image& img) {
         // Cutting two columns and three rows moves the destination by the same amounts, from
         // (20,20) to (22,23), so the remaining pixels stay where they would have been.
         g.DrawImage(&img, 20, 20, TRect<int>(-2, -3, 5, 6));   // left and top cut
         g.DrawImage(&img, 20, 20, TRect<int>(8, 8, 5, 5));     // right and bottom cut
         g.DrawImage(&img, 20, 20, TRect<int>(10, 0, 5, 5));    // nothing inside
         // The source loses two columns on its right, which a mirrored draw shows on the left, so
         // x moves from 20 to 22.
         g.DrawImageMirror(&img, 20, 20, TRect<int>(7, 0, 5, 5), true);
         g.DrawImageF(&img, 20, 20, TRect<int>(-1, 0, 3, 3));
     },
     {"Blt 22,23 [0,0,3,3] ffffffff m0", "Blt 20,20 [8,8,2,2] ffffffff m0", "BltMirror 22,20 [7,0,3,5] ffffffff m0",
      "BltF 21,20 [0,0,2,3] clip[0,0,100,80] ffffffff m0"}},
    {"RotatedSourceCutKeepsTheCentreOnTheSameTexel",
     [](Graphics& g, Image& img) {
         // Four columns lie left of the image. Cutting them moves x from 0 to 4 and the centre
         // from 5 to 1, so the turning point stays at 4 + 1 = 5 in the destination.
         const TRect<int> src(-4, 0, 10, 10);
         g.DrawImageRotatedF(&img, 0, 0, 1.0, 5, 5, &src);
     },
     {"BltRotated 4,0 [0,0,6,10] clip[0,0,100,80] ffffffff m0 rot1 c1,5"}},
    {"StretchedSourceCutScalesTheDestination",
     [](Graphics& g, Image& img) { g.DrawImage(&img, TRect<int>(0, 0, 40, 40), TRect<int>(5, 0, 10, 10)); },
     {"StretchBlt [0,0,20,40] [5,0,5,10] clip[0,0,100,80] ffffffff m0"}},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages,
// so it must stay in the same namespace as the type.
void PrintTo(const RoutingCase& c, std::ostream* os) { *os << c.name; }

// TEST_P needs a fixture tied to one parameter type, hence a separate empty class for each table.
class GraphicsRoutingTest : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(GraphicsRoutingTest, SendsTheExpectedImageCalls)
{
    RecordingImage dest(100, 80);
    SizedImage source(10, 10);
    Graphics g(&dest);
    // Set before the case runs, so a case can replace it with a colour of its own.
    g.SetColor(Color(255, 0, 0));
    GetParam().draw(g, source);
    EXPECT_EQ(dest.mCalls, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Graphics, GraphicsRoutingTest, ::testing::ValuesIn(kRoutingCases),
                         [](const auto& i) { return std::string(i.param.name); });

// With a null destination the context falls back to the shared static image. The draws leave no
// log to compare; they only have to return normally.
TEST(GraphicsTest, ContextWithoutImageHasEmptyClipAndDrawsNothing)
{
    Graphics g(nullptr);
    SizedImage source(10, 10);
    EXPECT_EQ(g.mDestImage, &Graphics::mStaticImage);
    EXPECT_EQ(g.mClipRect, TRect<int>(0, 0, 0, 0));
    EXPECT_FALSE(g.Is3D());
    g.FillRect(0, 0, 10, 10);
    g.DrawImage(&source, 0, 0);
    g.DrawImageRotatedF(&source, 0, 0, 1.0, nullptr);
    EXPECT_FALSE(Graphics::mStaticImage.PolyFill3D(nullptr, 0, nullptr, Color::White, 0, 0, 0, false));
}

// The state is pushed straight after construction, so the values expected after the pop are the
// constructor's defaults, such as opaque black and the full destination as clip.
TEST(GraphicsTest, PopStateRestoresEverySavedField)
{
    RecordingImage first(100, 80);
    RecordingImage second(30, 30);
    Graphics g(&first);
    g.PushState();
    g.SetColor(Color(1, 2, 3));
    g.Translate(5, 6);
    g.ClipRect(1, 1, 10, 10);
    g.SetDrawMode(1);
    g.SetColorizeImages(true);
    g.SetFastStretch(true);
    g.mDestImage = &second;
    g.mImageOffsetX = 4;
    g.PopState();
    EXPECT_EQ(g.mDestImage, &first);
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(g.mTransX, 0.0f);
    EXPECT_EQ(g.mClipRect, TRect<int>(0, 0, 100, 80));
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_FALSE(g.mFastStretch);
    EXPECT_EQ(g.mImageOffsetX, 4);  // not part of the state
}

TEST(GraphicsDeathTest, CopyHasNoOffsetsAndNoSavedStates)
{
    RecordingImage dest(100, 80);
    Graphics g(&dest);
    g.mImageOffsetX = 3;
    g.Translate(2, 2);
    // Gives the original one saved state, so the failing pop below shows that the copy did not
    // take it over.
    g.PushState();
    // The caller owns the returned context and deletes it at the end.
    Graphics* copy = g.Create();
    EXPECT_EQ(copy->mImageOffsetX, 0);
    EXPECT_EQ(copy->mTransX, 2.0f);
    // The pop runs in a child process, so the copy here remains valid for the delete. The pattern
    // is a regular expression matched against the child's error output, hence the escaped
    // parentheses.
    EXPECT_DEATH(copy->PopState(), "mStateStack.size\\(\\) > 0");
    delete copy;
}

TEST(GraphicsTest, SetScaleOriginIsFixedInDestinationPixels)
{
    RecordingImage dest(300, 300);
    SizedImage source(10, 10);
    Graphics g(&dest);
    g.Translate(10, 0);
    g.SetScale(2, 2, 90, 100);  // origin (100, 100) in the destination
    // Undoing the translation must not move the origin. It stays at 90 + 10 = 100, so x 110 maps
    // to 100 + 10 × 2 = 120; an origin that followed back to 90 would give 130.
    g.Translate(-10, 0);
    g.DrawImage(&source, 110, 100);
    // Stops the test here if nothing was logged, since indexing an empty list below would be
    // undefined.
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0], "StretchBlt [120,100,20,20] [0,0,10,10] clip[0,0,300,300] ffffffff m0");
}

TEST(GraphicsTest, CelsDrawTheirRectangleAndSkipBadNumbers)
{
    RecordingImage dest(100, 80);
    SizedImage strip(31, 20, 3, 2);  // cels 10 × 10; a column of 1 left over
    Graphics g(&dest);
    // Cels count along the rows: with three columns, 4 is column 1 of row 1, giving source
    // [10,10,10,10]. Valid numbers run from 0 to 5, so -1 and 6 draw nothing.
    g.DrawImageCel(&strip, 0, 0, 4);
    g.DrawImageCel(&strip, 0, 0, -1);
    g.DrawImageCel(&strip, 0, 0, 6);
    // This form takes column then row; column 3 is past the last column, 2, so nothing is drawn
    // rather than wrapping to the next row.
    g.DrawImageCel(&strip, 0, 0, 3, 0);
    g.DrawImageCel(&strip, TRect<int>(0, 0, 20, 20), 2, 1);
    EXPECT_EQ(dest.mCalls, (std::vector<std::string>{
                               "Blt 0,0 [10,10,10,10] ffffffff m0",
                               "StretchBlt [0,0,20,20] [20,10,10,10] clip[0,0,100,80] ffffffff m0"}));
}

TEST(GraphicsTest, RotatedOddSizeTurnsAboutHalfPixel)
{
    RecordingImage dest(100, 80);
    SizedImage source(31, 20);
    Graphics g(&dest);
    g.DrawImageRotatedF(&source, 0, 0, 0.25, nullptr);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    // Half of 31 must stay 15.5; integer division would give 15. Only the centre is searched for,
    // so the rest of the line is not checked here.
    EXPECT_NE(dest.mCalls[0].find("c15.5,10"), std::string::npos) << dest.mCalls[0];
}

struct TransformCase {
    const char*                       name;
    std::function<void(Talvo::Transform&)> build;
    // Selects DrawImageTransformF instead of DrawImageTransform. For the same translation the
    // expected position is 47.5,38.5 through the first and 47,38 through the second.
    bool                              subPixel;
    // Exactly one call is expected. The image is centred on (50,40), so its corner is (45,35)
    // unscaled; scaled by 2 and 3 it measures 20 × 30 and starts at (50 - 10, 40 - 15) = (40,25).
    std::string                       expected;
};

// A 10 × 10 image drawn at (50, 40).
const TransformCase kTransformCases[] = {
    {"TranslationOnlyDrawsPlainly", [](Talvo::Transform& t) { t.Translate(2, 3); }, false,
     "Blt 47,38 [0,0,10,10] ffffffff m0"},
    {"TranslationOnlySubPixel", [](Talvo::Transform& t) { t.Translate(2, 3); }, true,
     "BltF 47.5,38.5 [0,0,10,10] clip[0,0,100,80] ffffffff m0"},
    {"RotationTurnsAboutTheCentre", [](Talvo::Transform& t) { t.RotateRad(1.0f); }, false,
     "BltRotated 45,35 [0,0,10,10] clip[0,0,100,80] ffffffff m0 rot1 c5,5"},
    {"MirrorScaleDrawsMirrored", [](Talvo::Transform& t) { t.Scale(-1, 1); }, false,
     "BltMirror 45,35 [0,0,10,10] ffffffff m0"},
    {"OtherScaleStretches", [](Talvo::Transform& t) { t.Scale(2, 3); }, false,
     "StretchBlt [40,25,20,30] [0,0,10,10] clip[0,0,100,80] ffffffff m0"},
};

void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }

class GraphicsTransformTest : public ::testing::TestWithParam<TransformCase> {};

// The kind of transform decides the call: translation alone gives a plain blit, rotation a rotated
// one, a scale of (-1,1) a mirrored one, and the (2,3) scale a stretch.
TEST_P(GraphicsTransformTest, PicksTheSimplestDraw)
{
    RecordingImage dest(100, 80);
    SizedImage source(10, 10);
    Graphics g(&dest);
    Talvo::Transform t;
    GetParam().build(t);
    if (GetParam().subPixel)
        g.DrawImageTransformF(&source, t, 50, 40);
    else
        g.DrawImageTransform(&source, t, 50, 40);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Graphics, GraphicsTransformTest, ::testing::ValuesIn(kTransformCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
