// Random draws through Graphics into a destination with a guard band: the
// clip rectangle lies inside the image, and every pixel outside it, and
// the check word after the last pixel, must survive whatever is drawn.
// Every input is drawn through the plain reference loops and then through the
// fast blit loops once per vector set the processor runs, and every result
// must agree with the reference pixel for pixel.
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/graphics/PixelRows.h"
#include "talvoappframework/graphics/VectorSets.h"
#include "talvoappframework/core/Transform.h"
#include "talvoappframework/core/TriVertex.h"
#include "tests/support/DrawTestApp.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::Graphics;
using Talvo::MemoryImage;
using Talvo::TRect;

// Fills the whole destination before the first draw. Outside the clip this exact value must still
// be there after every operation; inside it is simply the background that draws blend with.
constexpr uint32_t kGuard = 0x5A3C1E0F;

// Built on the first call and kept for all later inputs. The entry point calls it before any image
// is made.
TalvoTest::DrawTestApp& App()
{
    static TalvoTest::DrawTestApp app;
    return app;
}

// The range reaches well past the largest destination, 96 pixels a side, so shapes land inside,
// across and wholly beyond its edges. When the input has run out, the provider returns the low end
// of a range, here -300.
int Coord(FuzzedDataProvider& in) { return in.ConsumeIntegralInRange<int>(-300, 300); }
float CoordF(FuzzedDataProvider& in) { return in.ConsumeFloatingPointInRange<float>(-300.0f, 300.0f); }

TRect<int> Rect(FuzzedDataProvider& in)
{
    // Sizes start at -20, so empty and negative rectangles occur too. C++ leaves the order in
    // which arguments are evaluated open, so a saved input may give other draws under another
    // compiler.
    return TRect<int>(Coord(in), Coord(in), in.ConsumeIntegralInRange<int>(-20, 120),
                      in.ConsumeIntegralInRange<int>(-20, 120));
}

Color AnyColor(FuzzedDataProvider& in)
{
    // White gets a branch of its own because four random channel bytes would give it only once in
    // about four billion tries.
    if (in.ConsumeBool())
        return Color::White;
    return Color(in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
                 in.ConsumeIntegral<uint8_t>());
}

std::unique_ptr<MemoryImage> Source(FuzzedDataProvider& in)
{
    const int w = in.ConsumeIntegralInRange<int>(1, 40);
    const int h = in.ConsumeIntegralInRange<int>(1, 40);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    // A source holds at most four distinct values, with clear, opaque and half-covered pixels side
    // by side. Each pixel takes one input byte, so a 40 by 40 source uses 1600; pixels left when
    // the input runs out get index 0, the clear one.
    const uint32_t palette[] = {0x00000000, 0xFFFFFFFF, 0x80FF0000, in.ConsumeIntegral<uint32_t>()};
    for (uint32_t& p : pixels)
        p = palette[in.ConsumeIntegralInRange<int>(0, 3)];
    auto image = std::make_unique<MemoryImage>();
    image->SetBits(pixels.data(), w, h, true);
    // The grid is chosen without regard to the size, so cels need not divide evenly: 3 columns may
    // cut a width of 40, and 4 columns a width of 1.
    image->mNumCols = in.ConsumeIntegralInRange<int>(1, 4);
    image->mNumRows = in.ConsumeIntegralInRange<int>(1, 4);
    if (in.ConsumeBool())
        image->Palletize();
    return image;
}

void Fail(const char* what, int op, int kind)
{
    // The kind is the case number in the switch of Draw, with 22 for the default branch. The
    // message must go out before the abort, which ends the run.
    std::fprintf(stderr, "raster fuzzer: %s after operation %d (kind %d)\n", what, op, kind);
    std::abort();
}

// Checked after every operation, so a failure names the draw that caused it.
void CheckGuard(MemoryImage& dest, const TRect<int>& clip, int op, int kind)
{
    const uint32_t* bits = dest.mBits != nullptr ? dest.mBits : dest.GetBits();
    const int w = dest.mWidth;
    const int h = dest.mHeight;
    // The index is one past the last pixel: 9216 for a 96 by 96 image. This catches a run that
    // leaves the bottom right corner, which the pixel loop below can't see.
    if (bits[static_cast<size_t>(w) * h] != Talvo::MEMORYCHECK_ID)
        Fail("check word overwritten", op, kind);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!clip.Contains(x, y) && bits[static_cast<size_t>(y) * w + x] != kGuard)
                Fail("pixel written outside the clip", op, kind);
}

// The destination's pixels after the input's draws.
std::vector<uint32_t> Draw(const uint8_t* data, size_t size)
{
    // Each call decodes the same bytes from the start and builds its own images and graphics
    // state. Passes therefore differ only in the blit loops chosen, even though operations alter
    // the sources.
    FuzzedDataProvider in(data, size);

    const int dw = in.ConsumeIntegralInRange<int>(1, 96);
    const int dh = in.ConsumeIntegralInRange<int>(1, 96);
    MemoryImage dest;
    std::vector<uint32_t> guard(static_cast<size_t>(dw) * dh, kGuard);
    dest.SetBits(guard.data(), dw, dh, true);
    if (in.ConsumeBool())
        dest.SetImageMode(in.ConsumeBool(), in.ConsumeBool());

    // A braced list is evaluated left to right, so the first source takes its bytes before the
    // second.
    std::unique_ptr<MemoryImage> sources[2] = {Source(in), Source(in)};

    Graphics g(&dest);
    g.ClipRect(Rect(in));
    // Later clips only narrow this one, and popped states hold narrower ones.
    const TRect<int> clip = g.mClipRect;

    int saved = 0;  // PopState on an empty stack is a caller's bug and stops the program
    // An operation begun with too few bytes still runs to its end, on the low ends of its ranges.
    for (int op = 0; op < 24 && in.remaining_bytes() > 0; ++op) {
        MemoryImage* src = sources[in.ConsumeIntegralInRange<int>(0, 1)].get();
        const int kind = in.ConsumeIntegralInRange<int>(0, 22);
        switch (kind) {
        case 0: g.SetColor(AnyColor(in)); break;
        case 1: g.SetDrawMode(in.ConsumeIntegralInRange<int>(0, 2)); break;
        case 2: g.SetColorizeImages(in.ConsumeBool()); g.SetFastStretch(in.ConsumeBool()); break;
        case 3: g.Translate(in.ConsumeIntegralInRange<int>(-50, 50), in.ConsumeIntegralInRange<int>(-50, 50)); break;
        // Factors may be negative or zero, so mirrored and collapsed draws are covered.
        case 4:
            g.SetScale(in.ConsumeFloatingPointInRange<float>(-3.0f, 3.0f), in.ConsumeFloatingPointInRange<float>(-3.0f, 3.0f),
                       CoordF(in), CoordF(in));
            break;
        case 5: g.ClipRect(Rect(in)); break;
        case 6: g.PushState(); ++saved; break;
        case 7: g.FillRect(Rect(in)); break;
        case 8: { const TRect<int> r = Rect(in); g.DrawRect(r.mX, r.mY, r.mWidth, r.mHeight); } break;
        case 9: g.ClearRect(Rect(in)); break;
        case 10: g.DrawLine(Coord(in), Coord(in), Coord(in), Coord(in)); break;
        // Nothing here puts the offset back, so later operations run with it as well.
        case 11: g.mImageOffsetX = in.ConsumeIntegralInRange<int>(-5, 5); g.DrawImage(src, Coord(in), Coord(in)); break;
        case 12: g.DrawImage(src, Coord(in), Coord(in), Rect(in)); break;
        case 13: g.DrawImage(src, Coord(in), Coord(in), in.ConsumeIntegralInRange<int>(-10, 150),
                             in.ConsumeIntegralInRange<int>(-10, 150)); break;
        case 14: g.DrawImage(src, Rect(in), Rect(in)); break;
        case 15: g.DrawImageF(src, CoordF(in), CoordF(in), Rect(in)); break;
        case 16: {
            const TRect<int> r = Rect(in);
            g.DrawImageRotatedF(src, CoordF(in), CoordF(in), in.ConsumeFloatingPointInRange<double>(-10.0, 10.0),
                                CoordF(in), CoordF(in), in.ConsumeBool() ? &r : nullptr);
        } break;
        // A grid has at most 4 by 4, or 16, cels, so this range asks for cels before the first and
        // after the last.
        case 17: g.DrawImageCel(src, Coord(in), Coord(in), in.ConsumeIntegralInRange<int>(-2, 20)); break;
        case 18: {
            Talvo::Transform t;
            // Zero steps leave the transform as constructed; up to three are combined in the order
            // drawn. Angles go beyond a full turn of about 6.28 either way, and a scale of 0
            // flattens the image.
            for (int k = in.ConsumeIntegralInRange<int>(0, 3); k > 0; --k) {
                switch (in.ConsumeIntegralInRange<int>(0, 2)) {
                case 0: t.Translate(CoordF(in), CoordF(in)); break;
                case 1: t.RotateRad(in.ConsumeFloatingPointInRange<float>(-7.0f, 7.0f)); break;
                default: t.Scale(in.ConsumeFloatingPointInRange<float>(-2.0f, 2.0f),
                                 in.ConsumeFloatingPointInRange<float>(-2.0f, 2.0f)); break;
                }
            }
            if (in.ConsumeBool())
                g.DrawImageTransformF(src, t, CoordF(in), CoordF(in));
            else
                g.DrawImageTransform(src, t, CoordF(in), CoordF(in));
        } break;
        case 19: {
            // The source changes between its draws: copies the fast loops
            // derived from it must not be drawn stale.
            switch (in.ConsumeIntegralInRange<int>(0, 3)) {
            case 0: src->Palletize(); break;
            case 1: {
                // A source's own draws take clipped rectangles.
                const TRect<int> r = Rect(in);
                // Cuts the rectangle to the source. For x -10, y 5, width 30, height 20 on a 16 by
                // 16 source, x runs from 0 to 16 and y from 5 to 16, so 16 by 11 pixels are
                // filled. An empty or negative rectangle fails the test below and fills nothing.
                const int x0 = std::max(r.mX, 0), y0 = std::max(r.mY, 0);
                const int x1 = std::min(r.mX + r.mWidth, src->mWidth), y1 = std::min(r.mY + r.mHeight, src->mHeight);
                if (x0 < x1 && y0 < y1)
                    src->FillRect(TRect<int>(x0, y0, x1 - x0, y1 - y0), AnyColor(in), 0);
            } break;
            // Pixel 0 exists because a source is at least 1 by 1. A write through the raw pointer
            // has to be announced with BitsChanged.
            case 2: src->GetBits()[0] = in.ConsumeIntegral<uint32_t>(); src->BitsChanged(); break;
            // The flag is set whatever the pixels hold, so a source with clear pixels may be
            // marked as having no alpha.
            default: src->mHasAlpha = in.ConsumeBool(); break;
            }
        } break;
        case 20: g.DrawImage(&dest, Coord(in), Coord(in)); break;  // onto itself
        case 21: {
            // Textured triangles, filtered or not; the filter stays on for
            // later transformed draws too.
            g.SetLinearBlend(in.ConsumeBool());
            // Texture coordinates run half a texture past either edge. One value in four gives the
            // corner its own colour; otherwise it keeps the one from the constructor.
            const auto corner = [&] {
                Talvo::TriVertex v(CoordF(in), CoordF(in), in.ConsumeFloatingPointInRange<float>(-0.5f, 1.5f),
                                   in.ConsumeFloatingPointInRange<float>(-0.5f, 1.5f));
                if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
                    v.color = in.ConsumeIntegral<uint32_t>();
                return v;
            };
            const Talvo::TriVertex triangle[1][3] = {{corner(), corner(), corner()}};
            g.DrawTrianglesTex(src, triangle, 1);
        } break;
        default:
            // With nothing saved the operation does nothing, and the guard is still checked.
            // States left at the end go away with the graphics object.
            if (saved > 0) {
                g.PopState();
                --saved;
            }
            break;
        }
        CheckGuard(dest, clip, op, kind);
    }
    // Copied out because the destination dies on return; the check word is left behind.
    const uint32_t* bits = dest.GetBits();
    return std::vector<uint32_t>(bits, bits + static_cast<size_t>(dw) * dh);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    App();
    // A global switch, so it must be cleared before the passes below, or the reference would be
    // compared with itself.
    Talvo::gReferenceBlitters = true;
    const std::vector<uint32_t> reference = Draw(data, size);
    Talvo::gReferenceBlitters = false;
    using namespace Talvo::PixelRows;
    for (const VectorSet set : kVectorSets) {
        // Running a set the processor lacks would stop the program on an illegal instruction.
        if (!CanRun(set))
            continue;
        LimitVectorSet(set);
        const std::vector<uint32_t> fast = Draw(data, size);
        // Both results have the same length, since the same bytes give the same width and height,
        // so one index serves both.
        for (size_t i = 0; i < reference.size(); ++i) {
            if (reference[i] != fast[i]) {
                // The index counts row by row: in a destination 96 wide, pixel 200 is row 2,
                // column 8.
                std::fprintf(stderr,
                             "raster fuzzer: pixel %zu is %08x by the reference loops, %08x by the %s ones\n", i,
                             reference[i], fast[i], GetVectorSetName(set));
                std::abort();
            }
        }
    }
    // The limit outlasts this call, so it is not left at the last set tried.
    LimitVectorSet(VectorSet::Avx512);
    return 0;
}
