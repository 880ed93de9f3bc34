/*
 * Paints the stones and the pictures drawn with them, sized by the ImageSpec passed in with the
 * canvas. The stone painters hand a lambda to RollingStrip, which walks the cels side by side,
 * clips to each one and calls the lambda with that cel's centre, radius and roll phase. The lambda
 * lays the ball down from back to front: body, surface detail, highlight and rim last. The arrow
 * and wheel painters run a similar cel loop of their own, and the rest draw one still picture. A
 * colour from 0 up indexes kStoneColours directly, so callers must keep to its range.
 */
#include "tools/datagen/Stones.h"

#include "tools/datagen/Canvas.h"
#include "tools/datagen/ImageCatalogue.h"
#include "tools/datagen/Palette.h"

#include <cmath>

namespace DataGen {

namespace {

// Two full turns over the 101 cels, so the strip wraps without a jump.
constexpr double kTurns = 2.0;

// Roll angle of a cel in radians. With 101 cels a step is 720 / 101, about 7.1 degrees, and the
// last cel stops one step short of 4 pi, so returning to cel 0 is a step like any other. Dividing
// by cels - 1 instead would show the same pose twice.
double RollPhase(int cel, int cels)
{
    return 2 * M_PI * kTurns * cel / cels;
}

// Leaves the outline as the current path, centred on the origin with y pointing down, and paints
// nothing: the caller transforms, colours and fills. It does not clear an older path, so the path
// has to be empty on entry, as it is after a cairo_fill.
void MarkPath(cairo_t* cr, Mark mark, double s)
{
    switch (mark) {
    case Mark::Ring:
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, s, 0, 2 * M_PI);
        // Without a new sub-path the second arc would be joined to the first by a straight line.
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, 0, 0, s * 0.5, 2 * M_PI, 0);
        break;
    case Mark::Triangle:
        cairo_move_to(cr, 0, -s);
        cairo_line_to(cr, s * 0.95, s * 0.7);
        cairo_line_to(cr, -s * 0.95, s * 0.7);
        cairo_close_path(cr);
        break;
    case Mark::Diamond:
        cairo_move_to(cr, 0, -s * 1.1);
        cairo_line_to(cr, s * 0.75, 0);
        cairo_line_to(cr, 0, s * 1.1);
        cairo_line_to(cr, -s * 0.75, 0);
        cairo_close_path(cr);
        break;
    case Mark::Star:
        StarPath(cr, 0, 0, s * 1.1, s * 0.48, 5, 0);
        break;
    case Mark::Square:
        // Half a side is 0.78 s, which puts the corners 0.78 * 1.414 = 1.10 s from the centre, the
        // same reach as the diamond's upper and lower tips.
        cairo_rectangle(cr, -s * 0.78, -s * 0.78, s * 1.56, s * 1.56);
        break;
    case Mark::Cross:
        cairo_rectangle(cr, -s, -s * 0.32, 2 * s, s * 0.64);
        cairo_rectangle(cr, -s * 0.32, -s, s * 0.64, 2 * s);
        break;
    }
}

/// A mark carved into the stone's surface at longitude phase: it slides
/// along the cel's vertical axis and flattens towards the rim.
void CarvedMark(cairo_t* cr, double cx, double cy, double r, double phase, Mark mark, const Rgb& body)
{
    // The cosine is both the squash of the mark and a factor of its opacity: 1 facing the viewer,
    // 0 at the rim. Values up to 0.05 are dropped, which hides the whole back half and keeps the
    // scale below away from zero; a zero scale is a singular matrix and would put the cairo
    // context into an error state.
    const double depth = std::cos(phase);
    if (depth <= 0.05)
        return;
    // The sine gives the offset from the ball's centre, at most 0.78 r. At phase pi / 6 the mark
    // sits 0.39 r below the centre at 0.87 of its full height.
    const double y = cy + r * 0.78 * std::sin(phase);
    cairo_save(cr);
    cairo_translate(cr, cx, y);
    cairo_scale(cr, 1.0, depth);
    // Winding fill: the ring's inner circle runs backwards and cuts the hole,
    // the cross's two bars overlap without one.
    // Light catches the lower-right lip of the groove, the upper-left lies in shade.
    cairo_save(cr);
    // The shift belongs to the light copy alone. The inner restore undoes it, so the dark copy
    // painted next covers all but a thin light edge.
    cairo_translate(cr, 0.7, 0.7);
    MarkPath(cr, mark, r * 0.42);
    SetColor(cr, Shade(body, 0.55), 0.8 * depth);
    cairo_fill(cr);
    cairo_restore(cr);
    MarkPath(cr, mark, r * 0.42);
    SetColor(cr, Shade(body, -0.6), 0.85 * depth);
    cairo_fill(cr);
    cairo_restore(cr);
}

/// The stone's grain: specks fixed on the sphere that turn with it about
/// the cel's horizontal axis, so the surface visibly rolls.
void RollingGrain(cairo_t* cr, double cx, double cy, double r, double phase, const Rgb& body, uint32_t seed)
{
    // Seeded again for every cel, so that each cel starts from the same specks and the phase alone
    // moves them.
    Random rnd(seed);
    const double c = std::cos(phase), s = std::sin(phase);
    for (int i = 0; i < 70; ++i) {
        // A uniform point on the unit sphere.
        const double z0 = rnd.Range(-1, 1), a = rnd.Range(0, 2 * M_PI);
        // An even height in -1..1 together with an even angle spreads points evenly over a sphere.
        // ring is the radius of the circle at that height: for z0 = 0.6 it is 0.8.
        const double ring = std::sqrt(1 - z0 * z0);
        const double x = ring * std::cos(a), y0 = ring * std::sin(a);
        // Drawn before the visibility test, so that a speck uses up its three random numbers
        // whether it shows or not. Which specks are hidden changes with the phase; skipping a draw
        // for them would shift the sequence and scatter the later specks anew in each cel.
        const double light = rnd.Unit();
        // A turn about the x axis by the phase. x takes no part, so a speck keeps its column; z
        // says how far it faces the viewer, and those at 0.1 or less are on the back or too near
        // the edge to draw.
        const double y = y0 * c - z0 * s, z = y0 * s + z0 * c;
        if (z <= 0.1)
            continue;
        // Radius and opacity both grow with z, from about 0.6 pixel near the rim to 0.9 in the
        // middle, so specks fade in and out instead of popping.
        cairo_arc(cr, cx + x * r * 0.95, cy + y * r * 0.95, 0.55 + 0.35 * z, 0, 2 * M_PI);
        SetColor(cr, light < 0.5 ? Shade(body, 0.45) : Shade(body, -0.5), 0.35 * z);
        cairo_fill(cr);
    }
}

// A white spot up and left of the centre that does not depend on the phase, so it stays put while
// the stone rolls. Its centre lies 0.57 r out and its radius is 0.45 r, together 1.02 r, so
// filling the ball's disc rather than the spot's own circle trims the sliver that would cross the
// edge.
void Highlight(cairo_t* cr, double cx, double cy, double r)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.38, cy - r * 0.42, 0, cx - r * 0.38, cy - r * 0.42, r * 0.45);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    // The context holds its own reference to the pattern since cairo_set_source; this gives up the
    // one from the create call, without which the pattern would leak.
    cairo_pattern_destroy(p);
}

void Rim(cairo_t* cr, double cx, double cy, double r, const Rgb& body)
{
    cairo_set_line_width(cr, 1.0);
    SetColor(cr, Shade(body, -0.7), 0.9);
    cairo_arc(cr, cx, cy, r - 0.5, 0, 2 * M_PI);
    cairo_stroke(cr);
}

/// One cel of a rolling stone: body, two marks on opposite sides, light.
template <typename BodyFn>
void RollingStrip(Canvas& canvas, const ImageSpec& spec, BodyFn body)
{
    // A cel 32 pixels wide gives the body a radius of 15, one pixel short of the cel's edge on
    // either side. Width comes from the cel and height from the image, so the ball is centred even
    // if the two differ.
    cairo_t* cr = canvas.Cr();
    const int cel = spec.CelWidth();
    for (int k = 0; k < spec.mCols; ++k) {
        cairo_save(cr);
        // The clip keeps a cel's drawing out of its neighbours, and the restore lifts it again;
        // without the restore the clips would intersect and the second cel would already come out
        // empty.
        cairo_rectangle(cr, k * cel, 0, cel, spec.mHeight);
        cairo_clip(cr);
        body(cr, k * cel + cel / 2.0, spec.mHeight / 2.0, cel / 2.0 - 1.0, RollPhase(k, spec.mCols));
        cairo_restore(cr);
    }
}

} // namespace

void PaintBallColour(Canvas& canvas, const ImageSpec& spec, int colour)
{
    const StoneColour& sc = kStoneColours[colour];
    RollingStrip(canvas, spec, [&](cairo_t* cr, double cx, double cy, double r, double phase) {
        ShadedSphere(cr, cx, cy, r, sc.mBody);
        // Each colour gets a seed of its own, 58 to 63 for colours 0 to 5, apart from the 55 and
        // 56 of PaintBallCrush, so the grain patterns are not shared.
        RollingGrain(cr, cx, cy, r, phase, sc.mBody, 58u + static_cast<uint32_t>(colour));
        CarvedMark(cr, cx, cy, r, phase, sc.mMark, sc.mBody);
        // Half a turn from the first mark its cosine has the opposite sign, so at most one of the
        // two is visible in any cel.
        CarvedMark(cr, cx, cy, r, phase + M_PI, sc.mMark, sc.mBody);
        Highlight(cr, cx, cy, r);
        Rim(cr, cx, cy, r, sc.mBody);
    });
}

void PaintBallMcolor(Canvas& canvas, const ImageSpec& spec)
{
    RollingStrip(canvas, spec, [&](cairo_t* cr, double cx, double cy, double r, double phase) {
        // Six bands of the stone colours that roll round with the stone.
        for (int i = 0; i < 6; ++i) {
            // The phase covers two turns over the strip, so half of it brings the bands round
            // exactly once and the colours meet again at the wrap. A quarter of it would end on
            // half a turn, three bands off.
            const double a0 = phase / 2 + i * M_PI / 3;
            cairo_move_to(cr, cx, cy);
            cairo_arc(cr, cx, cy, r, a0, a0 + M_PI / 3);
            cairo_close_path(cr);
            SetColor(cr, kStoneColours[i].mBody);
            cairo_fill(cr);
        }
        // A shading laid over the flat bands: white near the upper left, gone at the halfway stop,
        // then darkening to the rim so that the disc reads as a ball.
        cairo_pattern_t* p = cairo_pattern_create_radial(cx - 0.35 * r, cy - 0.4 * r, 0.05 * r, cx, cy, r);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.55);
        cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.0);
        cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.55);
        cairo_set_source(cr, p);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // A quarter of the phase is half a turn over the strip, a pose that a four-pointed star
        // repeats, so it wraps cleanly at a slower pace than the bands.
        StarPath(cr, cx, cy, r * 0.45, r * 0.2, 4, phase / 4);
        SetColor(cr, Rgb{1, 1, 1}, 0.9);
        cairo_fill(cr);
        Highlight(cr, cx, cy, r);
        Rim(cr, cx, cy, r, FromBytes(90, 90, 90));
    });
}

void PaintBallCrush(Canvas& canvas, const ImageSpec& spec, bool cracked)
{
    const Rgb granite = FromBytes(130, 120, 108);
    RollingStrip(canvas, spec, [&](cairo_t* cr, double cx, double cy, double r, double phase) {
        ShadedSphere(cr, cx, cy, r, granite);
        RollingGrain(cr, cx, cy, r, phase, granite, cracked ? 56u : 55u);
        // Rivets of a stone shell, rolling with the stone.
        for (int i = 0; i < 4; ++i) {
            // Four rows a quarter turn apart, each a pair at 0.45 r on either side. At phase 0 the
            // row i = 0 faces the viewer at full size, the rows i = 1 and 3 stand at the rim with
            // a cosine of about zero, and i = 2 is behind; those three are skipped.
            const double p = phase + i * M_PI / 2;
            const double depth = std::cos(p);
            if (depth <= 0.1)
                continue;
            const double y = cy + r * 0.7 * std::sin(p);
            for (int side = -1; side <= 1; side += 2) {
                cairo_arc(cr, cx + side * r * 0.45, y, 2.2 * depth, 0, 2 * M_PI);
                SetColor(cr, Shade(granite, -0.55), depth);
                cairo_fill(cr);
            }
        }
        cairo_set_line_width(cr, 1.6);
        SetColor(cr, Shade(granite, -0.5), 0.8);
        // The seam, like the crack below, takes no phase and so stays in place from cel to cel.
        cairo_move_to(cr, cx - r * 0.9, cy);
        cairo_line_to(cr, cx + r * 0.9, cy);
        cairo_stroke(cr);
        if (cracked) {
            cairo_set_line_width(cr, 1.4);
            SetColor(cr, FromBytes(30, 24, 20), 0.95);
            cairo_move_to(cr, cx - r * 0.2, cy - r * 0.95);
            cairo_line_to(cr, cx + r * 0.1, cy - r * 0.35);
            cairo_line_to(cr, cx - r * 0.25, cy + r * 0.1);
            cairo_line_to(cr, cx + r * 0.3, cy + r * 0.6);
            cairo_line_to(cr, cx + r * 0.1, cy + r * 0.95);
            // Starts a second stroke at the crack's second point, making a side branch. The
            // move_to keeps it from being joined to the crack's lower end.
            cairo_move_to(cr, cx + r * 0.1, cy - r * 0.35);
            cairo_line_to(cr, cx + r * 0.7, cy - r * 0.5);
            cairo_stroke(cr);
        }
        Highlight(cr, cx, cy, r);
        Rim(cr, cx, cy, r, granite);
    });
}

void PaintBallBomb(Canvas& canvas, const ImageSpec& spec)
{
    const Rgb iron = FromBytes(58, 56, 62);
    RollingStrip(canvas, spec, [&](cairo_t* cr, double cx, double cy, double r, double phase) {
        ShadedSphere(cr, cx, cy, r, iron);
        // A red band with a skull-white flash mark, rolling.
        const double depth = std::cos(phase);
        const double y = cy + r * 0.6 * std::sin(phase);
        // There is one flash and no twin on the far side, so it shows for a little under half of
        // each turn. The threshold also keeps the vertical scale above zero, as in CarvedMark.
        if (depth > 0.05) {
            cairo_save(cr);
            cairo_translate(cr, cx, y);
            cairo_scale(cr, 1.0, depth);
            StarPath(cr, 0, 0, r * 0.5, r * 0.22, 8, 0);
            SetColor(cr, FromBytes(250, 80, 30), depth);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_set_line_width(cr, 3);
        SetColor(cr, FromBytes(200, 30, 20), 0.9);
        // With y pointing down, 0.15 pi to 0.85 pi is the lower side of the ball, from 27 to 153
        // degrees. The arc ignores the phase.
        cairo_arc(cr, cx, cy, r * 0.8, M_PI * 0.15, M_PI * 0.85);
        cairo_stroke(cr);
        Highlight(cr, cx, cy, r);
        Rim(cr, cx, cy, r, iron);
    });
}

void PaintBallBlack(Canvas& canvas, const ImageSpec& spec)
{
    SoftShadow(canvas.Cr(), spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, spec.mHeight / 2.0, 0.55);
}

void PaintBallGlow(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    // Half the width serves both axes, so the glow is centred only in a square image, and it has
    // to exceed the inner radius of 10. The last stop has zero alpha, which leaves the corners
    // clear although the whole canvas is painted.
    const double c = spec.mWidth / 2.0;
    cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 10, c, c, c);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.7, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.85, 0.4, 0.5);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.8, 0.3, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

void PaintBlik(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    // The same radius rule as in RollingStrip, half the width less one, so for an image as wide as
    // a cel the highlight falls where the strips have theirs. The arc adds a faint line along the
    // upper left.
    const double r = spec.mWidth / 2.0 - 1;
    Highlight(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, r);
    cairo_set_line_width(cr, 1.2);
    SetColor(cr, Rgb{1, 1, 1}, 0.35);
    cairo_arc(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, r - 1.5, M_PI * 1.05, M_PI * 1.45);
    cairo_stroke(cr);
}

void PaintHaloBall(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0;
    // The gradient starts at 0.45 c with zero alpha, which keeps the middle open. The brightest
    // stop, 0.2 of the way out, lies at 0.45 c + 0.2 * 0.55 c = 0.56 c.
    cairo_pattern_t* p = cairo_pattern_create_radial(c, c, c * 0.45, c, c, c);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.2, 1, 1, 0.9, 0.8);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 0.8, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

void PaintArrowUp(Canvas& canvas, const ImageSpec& spec, int colour, bool glow)
{
    cairo_t* cr = canvas.Cr();
    const Rgb base = kStoneColours[colour].mBody;
    const int cel = spec.CelWidth();
    for (int k = 0; k < spec.mCols; ++k) {
        // The chevron breathes over the 12 cels.
        const double pulse = 0.5 + 0.5 * std::sin(2 * M_PI * k / spec.mCols);
        const double x0 = k * cel;
        cairo_save(cr);
        cairo_rectangle(cr, x0, 0, cel, spec.mHeight);
        cairo_clip(cr);
        cairo_translate(cr, x0 + cel / 2.0, spec.mHeight / 2.0);
        // The outline is laid out for a 32-pixel cel and scales with the cel's width; the line
        // widths do not scale.
        const double s = cel / 32.0;
        cairo_move_to(cr, 0, -12 * s);
        cairo_line_to(cr, 12 * s, 2 * s);
        cairo_line_to(cr, 6 * s, 2 * s);
        cairo_line_to(cr, 0, -5 * s);
        cairo_line_to(cr, -6 * s, 2 * s);
        cairo_line_to(cr, -12 * s, 2 * s);
        cairo_close_path(cr);
        cairo_move_to(cr, 0, 1 * s);
        cairo_line_to(cr, 12 * s, 14 * s);
        cairo_line_to(cr, 6 * s, 14 * s);
        cairo_line_to(cr, 0, 8 * s);
        cairo_line_to(cr, -6 * s, 14 * s);
        cairo_line_to(cr, -12 * s, 14 * s);
        cairo_close_path(cr);
        if (glow) {
            cairo_set_line_width(cr, 4);
            SetColor(cr, Shade(base, 0.6), 0.25 + 0.35 * pulse);
            // Stroking with preserve keeps the path for the fill that follows; a plain stroke
            // would clear it.
            cairo_stroke_preserve(cr);
            SetColor(cr, Shade(base, 0.7), 0.3 + 0.4 * pulse);
            cairo_fill(cr);
        } else {
            // The path is copied before the fill and appended again after it, so the outline can
            // be stroked whether or not the fill leaves the path behind. The copy is owned here
            // and must be destroyed.
            cairo_path_t* chevrons = cairo_copy_path(cr);
            FillVertical(cr, -12 * s, 14 * s, Shade(base, 0.4), Shade(base, -0.3));
            cairo_append_path(cr, chevrons);
            cairo_path_destroy(chevrons);
            cairo_set_line_width(cr, 1);
            SetColor(cr, Shade(base, -0.6), 0.8);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
}

void PaintAim(Canvas& canvas, const ImageSpec& spec, int colour, bool rec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth;
    const double h = spec.mHeight;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    const double core = rec ? 0.8 : 0.95;
    const double edge = rec ? 0.35 : 0.0;
    // Opacity across the beam's width is symmetric about the middle. The plain beam runs 0, 0.25,
    // 0.95, 0.25, 0; with rec it runs 0.105, 0.5, 0.8, 0.5, 0.105 and its shoulders lie further
    // out, so it looks broader and keeps some colour at the edges.
    auto stops = [&](const Rgb& c) {
        cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, edge * 0.3);
        cairo_pattern_add_color_stop_rgba(p, rec ? 0.2 : 0.3, c.r, c.g, c.b, rec ? 0.5 : 0.25);
        cairo_pattern_add_color_stop_rgba(p, 0.5, c.r, c.g, c.b, core);
        cairo_pattern_add_color_stop_rgba(p, rec ? 0.8 : 0.7, c.r, c.g, c.b, rec ? 0.5 : 0.25);
        cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, edge * 0.3);
    };
    // Every negative colour starts as a white beam; -2 is then tinted further down.
    if (colour >= 0)
        stops(Shade(kStoneColours[colour].mBody, 0.25));
    else
        stops(Rgb{1, 1, 1});
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    if (colour == -2) {
        // The rainbow beam: the six colours in bands down its length.
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        for (int i = 0; i < 6; ++i) {
            // The extra pixel of height makes neighbouring bands overlap, so no gap shows when h /
            // 6 is not whole.
            cairo_rectangle(cr, 0, h * i / 6, w, h / 6 + 1);
            SetColor(cr, kStoneColours[i].mBody, 0.9);
            cairo_fill(cr);
        }
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
}

void PaintDiamond(Canvas& canvas, const ImageSpec& spec, int kind)
{
    // Gem colours follow the star tints their sparkle gets: blue, coral, amber, ruby.
    const Rgb gems[4] = {FromBytes(60, 120, 255), FromBytes(255, 110, 90), FromBytes(220, 130, 40), FromBytes(220, 20, 40)};
    // kind picks the gem and must be 0 to 3.
    const Rgb g = gems[kind];
    cairo_t* cr = canvas.Cr();
    {
        const double c = spec.mWidth / 2.0;
        cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 4, c, c, c);
        cairo_pattern_add_color_stop_rgba(glow, 0, g.r, g.g, g.b, 0.5);
        cairo_pattern_add_color_stop_rgba(glow, 1, g.r, g.g, g.b, 0);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
    }
    // The gem itself in the middle 36 pixels.
    const double w = 36, h = 36;
    cairo_translate(cr, (spec.mWidth - w) / 2, (spec.mHeight - h) / 2);
    SoftShadow(cr, w / 2 + 2, h * 0.62 + 2, w * 0.42, h * 0.36, 0.35);
    const double top = h * 0.2, mid = h * 0.42, bottom = h * 0.92;
    // Crown facets and pavilion, each lit from the top left.
    const double xs[5] = {w * 0.08, w * 0.3, w * 0.5, w * 0.7, w * 0.92};
    for (int i = 0; i < 4; ++i) {
        cairo_move_to(cr, xs[i], mid);
        cairo_line_to(cr, xs[i + 1], mid);
        cairo_line_to(cr, w / 2, bottom);
        cairo_close_path(cr);
        // The four facets darken from left to right: 0.3, 0.08, -0.14 and -0.36.
        SetColor(cr, Shade(g, 0.3 - i * 0.22));
        cairo_fill(cr);
    }
    cairo_move_to(cr, xs[0], mid);
    cairo_line_to(cr, w * 0.25, top);
    cairo_line_to(cr, w * 0.75, top);
    cairo_line_to(cr, xs[4], mid);
    cairo_close_path(cr);
    FillVertical(cr, top, mid, Shade(g, 0.6), Shade(g, 0.1));
    cairo_set_line_width(cr, 0.8);
    SetColor(cr, Shade(g, -0.6), 0.9);
    cairo_move_to(cr, xs[0], mid);
    cairo_line_to(cr, w * 0.25, top);
    cairo_line_to(cr, w * 0.75, top);
    cairo_line_to(cr, xs[4], mid);
    cairo_line_to(cr, w / 2, bottom);
    cairo_close_path(cr);
    cairo_stroke(cr);
    StarPath(cr, w * 0.34, h * 0.28, 4, 1, 4, 0);
    SetColor(cr, Rgb{1, 1, 1}, 0.9);
    cairo_fill(cr);
}

void PaintSpychacz(Canvas& canvas, const ImageSpec& spec)
{
    // The pusher: a carved stone wheel with a spiked rim turning over 16 cels.
    cairo_t* cr = canvas.Cr();
    const Rgb stone = FromBytes(160, 128, 92);
    const int cel = spec.CelWidth();
    for (int k = 0; k < spec.mCols; ++k) {
        const double cx = k * cel + cel / 2.0, cy = spec.mHeight / 2.0;
        // The spikes reach r + 1.5, which is half a pixel inside the cel, so the clip does not cut
        // them.
        const double r = cel / 2.0 - 2;
        const double turn = 2 * M_PI * k / spec.mCols / 4;  // four-fold: a quarter turn over the strip
        cairo_save(cr);
        cairo_rectangle(cr, k * cel, 0, cel, spec.mHeight);
        cairo_clip(cr);
        StarPath(cr, cx, cy, r + 1.5, r * 0.82, 8, turn);
        SetColor(cr, Shade(stone, -0.45));
        cairo_fill(cr);
        // Painted over the star. Its radius of 0.84 r just covers the star's inner radius of 0.82
        // r, so only the tips stand out.
        ShadedSphere(cr, cx, cy, r * 0.84, stone);
        cairo_set_line_width(cr, 2.2);
        for (int i = 0; i < 4; ++i) {
            const double a = turn + i * M_PI / 2;
            // The spokes run from 0.2 r to 0.7 r, and the gold hub of 0.22 r painted afterwards
            // hides their inner ends.
            cairo_move_to(cr, cx + std::cos(a) * r * 0.2, cy + std::sin(a) * r * 0.2);
            cairo_line_to(cr, cx + std::cos(a) * r * 0.7, cy + std::sin(a) * r * 0.7);
        }
        SetColor(cr, Shade(stone, -0.6), 0.9);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, r * 0.22, 0, 2 * M_PI);
        SetColor(cr, kUiGold);
        cairo_fill(cr);
        Highlight(cr, cx, cy, r * 0.84);
        cairo_restore(cr);
    }
}

void PaintSpychaczShadow(Canvas& canvas, const ImageSpec& spec)
{
    SoftShadow(canvas.Cr(), spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, spec.mHeight / 2.0, 0.5);
}

} // namespace DataGen
