/*
 * Paints particles, powerup icons, aim looks and small glints with cairo, one function for each
 * picture. A painter takes the drawing context from the canvas and its measures from the spec,
 * then layers shapes back to front, so the order of calls decides what covers what. Much of the
 * work goes through a few local helpers: a fading radial light, a seeded shard, a jagged bolt and
 * a shaded disc. Animated pictures walk spec.mCols cels laid side by side in one image, while a k
 * argument picks one numbered variant of a picture.
 */
#include "tools/datagen/Effects.h"

#include "tools/datagen/Canvas.h"
#include "tools/datagen/ImageCatalogue.h"
#include "tools/datagen/Palette.h"

#include <cmath>

namespace DataGen {

namespace {

/// A round soft light of colour c over a cel: the base of most particles.
void Blob(cairo_t* cr, double cx, double cy, double r, const Rgb& c, double alpha, double core = 0.0)
{
    // The gradient runs from the centre out to r, so the light has no hard edge. Without a core
    // the alpha falls evenly from alpha to 0.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
    // A core holds 80% of the alpha out to that fraction of the radius, which gives a fuller
    // middle. With alpha 0.75 and core 0.3 the light still has 0.6 at 30% of r, then drops to 0 at
    // the rim.
    if (core > 0)
        cairo_pattern_add_color_stop_rgba(p, core, c.r, c.g, c.b, alpha * 0.8);
    // The rim keeps the colour and lowers just the alpha, so the fade does not drift towards
    // another hue.
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    // The path must be empty on entry: cairo_arc draws a line from a current point if there is
    // one, and the fill would take in the leftover shape too.
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    // The context holds its own reference to the source, so this one has to be released here.
    cairo_pattern_destroy(p);
}

/// A jagged rock shard, seeded so each numbered piece has its own outline.
void Shard(cairo_t* cr, double cx, double cy, double r, uint32_t seed, const Rgb& c)
{
    // The corners go round the centre in order of angle, each pushed a little off its even place,
    // and the outline is then filled with a gradient and edged.
    Random rnd(seed);
    const int n = 6 + rnd.Below(3);
    for (int i = 0; i < n; ++i) {
        // The push is at most 0.2 rad each way. Even eight corners stand 0.785 rad apart, so
        // neighbours keep at least 0.385 rad between them and the outline cannot cross itself.
        const double a = 2 * M_PI * i / n + rnd.Range(-0.2, 0.2);
        // No corner lies beyond r, so r bounds the whole shard apart from its edge line.
        const double rr = r * rnd.Range(0.6, 1.0);
        if (i == 0)
            cairo_move_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
        else
            cairo_line_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
    }
    cairo_close_path(cr);
    // cairo_fill clears the path, so a copy is kept for stroking the same outline afterwards.
    cairo_path_t* path = cairo_copy_path(cr);
    // The gradient runs corner to corner, light at the upper left and dark at the lower right.
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    const Rgb hi = Shade(c, 0.4), lo = Shade(c, -0.5);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_append_path(cr, path);
    cairo_set_line_width(cr, 0.8);
    SetColor(cr, Shade(c, -0.7), 0.8);
    cairo_stroke(cr);
    // A copied path belongs to the caller and must be freed here.
    cairo_path_destroy(path);
}

// Draws a zigzag from the first point to the second as one path stroked twice: a see-through blue
// line three times the width, then a near white line on top. The jitter moves points in x alone,
// so it suits bolts that run mostly downwards. Each call takes 13 numbers from rnd, so a second
// bolt from the same generator gets another shape.
void Bolt(cairo_t* cr, Random& rnd, double x0, double y0, double x1, double y1, double spread, double width)
{
    cairo_move_to(cr, x0, y0);
    const int steps = 14;
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // The last point gets no jitter, so the bolt ends exactly at x1, y1.
        const double jitter = i == steps ? 0 : rnd.Range(-spread, spread);
        cairo_line_to(cr, x0 + (x1 - x0) * t + jitter, y0 + (y1 - y0) * t);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The first stroke clears the path, and the core must follow the very same zigzag as its halo.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_set_line_width(cr, width * 3);
    SetColor(cr, FromBytes(120, 160, 255), 0.35);
    cairo_stroke(cr);
    cairo_append_path(cr, path);
    cairo_set_line_width(cr, width);
    SetColor(cr, Rgb{0.95, 0.97, 1});
    cairo_stroke(cr);
    cairo_path_destroy(path);
}

// The shadow is painted first and set off down and to the right, so the sphere covers all but its
// lower right edge.
void IconDisc(cairo_t* cr, double cx, double cy, double r, const Rgb& c)
{
    SoftShadow(cr, cx + 1.5, cy + 2, r, r, 0.4);
    ShadedSphere(cr, cx, cy, r, c);
}

} // namespace

// The shard grows with k: its radius is 0.22 of the width at k = 0 and 0.34 at k = 3, and it
// reaches the half width at k = 7. Strike pieces add 10 to the seed, so for k below 10 the two
// sets do not share an outline seed.
void PaintParticleRock(Canvas& canvas, const ImageSpec& spec, int k, bool strike)
{
    const Rgb c = strike ? FromBytes(120, 100, 90) : FromBytes(140, 126, 110);
    Shard(canvas.Cr(), spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth * (0.22 + 0.04 * k), 115 + k + (strike ? 10 : 0),
          c);
    // The glow comes after the shard so that it lights the rock itself and not just the space
    // round it.
    if (strike)
        Blob(canvas.Cr(), spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, FromBytes(255, 160, 60), 0.35);
}

// Three layers make the ember: an orange glow, a dark shard that grows with k, and a yellow hot
// spot set 2 pixels up and left. The half width serves as the centre on both axes, so the image is
// taken to be square.
void PaintParticleFire(Canvas& canvas, const ImageSpec& spec, int k)
{
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0;
    Blob(cr, c, c, c, FromBytes(255, 110, 20), 0.75, 0.3);
    Shard(cr, c, c, c * (0.3 + 0.05 * k), 126 + k, FromBytes(90, 50, 30));
    Blob(cr, c - 2, c - 2, c * 0.45, FromBytes(255, 230, 120), 0.8);
}

// There is one picture here, so the seed is fixed, unlike the numbered rock and fire pieces.
void PaintParticleHouse(Canvas& canvas, const ImageSpec& spec)
{
    Shard(canvas.Cr(), spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth * 0.35, 120, kUiWood);
}

// The star goes over the glow at 0.6 alpha, so the warm light still shows through it.
void PaintParticleFlash1(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0;
    Blob(cr, c, c, c, FromBytes(255, 220, 140), 0.8, 0.2);
    StarPath(cr, c, c, c * 0.95, c * 0.12, 6, 0.2);
    SetColor(cr, Rgb{1, 1, 0.9}, 0.6);
    cairo_fill(cr);
}

// Full alpha with a core of 0.35 keeps the light at 0.8 out to about a third of the radius, which
// makes a dense white heart.
void PaintParticleFlash1Core(Canvas& canvas, const ImageSpec& spec)
{
    Blob(canvas.Cr(), spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, Rgb{1, 1, 0.95}, 1.0, 0.35);
}

// The ring is stroked before the glow, which then tints it. The line reaches c * 0.75 + 2 from the
// centre, so it stays inside the image once c is at least 8.
void PaintParticleFlash2(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0;
    cairo_set_line_width(cr, 4);
    cairo_arc(cr, c, c, c * 0.75, 0, 2 * M_PI);
    SetColor(cr, FromBytes(255, 240, 200), 0.7);
    cairo_stroke(cr);
    Blob(cr, c, c, c, FromBytes(255, 200, 120), 0.4);
}

void PaintParticleStardust(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const int cel = spec.CelWidth();
    for (int k = 0; k < spec.mCols; ++k) {
        const double cx = k * cel + cel / 2.0, cy = spec.mHeight / 2.0;
        Blob(cr, cx, cy, cel * 0.35, Rgb{1, 1, 0.9}, 0.6);
        // The size swings with sin(k), k being taken as radians: 0.3 of the cel at k = 0, about
        // 0.43 at k = 1 and about 0.16 at k = 5. It stays between 0.15 and 0.45, under half a cel.
        // The angle grows by pi / 16 for each cel, a quarter turn in eight.
        StarPath(cr, cx, cy, cel * (0.3 + 0.15 * std::sin(k)), cel * 0.05, 4, k * M_PI / 16);
        SetColor(cr, Rgb{1, 1, 1}, 0.95);
        cairo_fill(cr);
    }
}

// The small core of 0.15 keeps the brightness near the centre and leaves a long faint skirt.
void PaintParticleStardustCore(Canvas& canvas, const ImageSpec& spec)
{
    Blob(canvas.Cr(), spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, Rgb{1, 1, 1}, 0.9, 0.15);
}

void PaintParticleGlare(Canvas& canvas, const ImageSpec& spec)
{
    // The red eye glare of the skull, flickering over four cels.
    cairo_t* cr = canvas.Cr();
    const int cel = spec.CelWidth();
    for (int k = 0; k < spec.mCols; ++k) {
        const double cx = k * cel + cel / 2.0, cy = spec.mHeight / 2.0;
        // The flicker comes from the parity of the cel: even cels use alpha 0.6 and odd ones 0.7.
        // The yellow centre painted next stays the same throughout.
        Blob(cr, cx, cy, cel / 2.0, FromBytes(255, 60, 30), 0.6 + 0.1 * (k % 2), 0.2);
        Blob(cr, cx, cy, cel * 0.2, FromBytes(255, 230, 150), 0.95);
    }
}

void PaintParticleNewSmoke(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    Random rnd(137);
    for (int i = 0; i < 6; ++i)
        Blob(cr, spec.mWidth * rnd.Range(0.35, 0.65), spec.mHeight * rnd.Range(0.35, 0.65), spec.mWidth * rnd.Range(0.2, 0.35),
             FromBytes(200, 194, 186), 0.35);
}

// The same build as the lighter smoke with fewer, darker and denser puffs. The farthest reach is
// 0.65 + 0.32 = 0.97 of a square image, so no puff is cut off.
void PaintParticleSmoke2(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    Random rnd(138);
    for (int i = 0; i < 5; ++i)
        Blob(cr, spec.mWidth * rnd.Range(0.35, 0.65), spec.mHeight * rnd.Range(0.35, 0.65), spec.mWidth * rnd.Range(0.2, 0.32),
             FromBytes(90, 84, 80), 0.4);
}

// The tint is the sky colour of the first land in the palette, so a change there changes this dust
// as well.
void PaintParticleJungleDust(Canvas& canvas, const ImageSpec& spec)
{
    Blob(canvas.Cr(), spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, kLands[0].mSky, 0.5);
}

// The pale centre has a radius of a fifth of the width, which is 40% of the orange glow below it,
// and it must come second to stay visible.
void PaintParticleFireballSpark(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    Blob(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, FromBytes(255, 150, 40), 0.8);
    Blob(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 5.0, Rgb{1, 1, 0.8}, 1.0);
}

void PaintParticleRingFire(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0;
    // The gradient starts at an inner circle of 0.4 c, so its middle stop falls at 0.7 c. With c =
    // 32 the ring is brightest 22.4 pixels from the centre.
    cairo_pattern_t* p = cairo_pattern_create_radial(c, c, c * 0.4, c, c, c);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.5, 0.1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.75, 0.2, 0.85);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.3, 0.05, 0);
    cairo_set_source(cr, p);
    // Painting the whole surface works because both end stops have alpha 0 and cairo extends them,
    // which leaves the hole and the corners untouched.
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

void PaintParticleSpearTail(Canvas& canvas, const ImageSpec& spec)
{
    Blob(canvas.Cr(), spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, Rgb{1, 1, 1}, 0.85, 0.25);
}

// Eight rays are gathered in one path and filled once. Filling them one by one would add up their
// alpha where they overlap near the centre.
void PaintMapFlare(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0;
    for (int i = 0; i < 8; ++i) {
        cairo_save(cr);
        cairo_translate(cr, c, c);
        cairo_rotate(cr, i * M_PI / 4);
        cairo_move_to(cr, 0, 0);
        // Odd rays are wider: 6 pixels either side of the axis at the outer end, against 3 for
        // even ones.
        cairo_line_to(cr, c, -3 - (i % 2) * 3);
        cairo_line_to(cr, c, 3 + (i % 2) * 3);
        cairo_close_path(cr);
        // Restoring undoes the turn but keeps the path, as cairo's saved state does not include
        // it. The gradient below is therefore placed in plain canvas coordinates.
        cairo_restore(cr);
    }
    cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 0, c, c, c);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.9, 0.8);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.9, 0.6, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The star has full alpha, so the gold glow shows just around it.
void PaintEndScreenSpark(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0;
    Blob(cr, c, c, c, kUiGold, 0.6);
    StarPath(cr, c, c, c * 0.9, c * 0.15, 4, 0);
    SetColor(cr, Rgb{1, 1, 0.9});
    cairo_fill(cr);
}

// The beam is the product of two gradients: one across that is clear at both sides, and one along
// that fades from top to bottom.
void PaintParticleSunBeam(Canvas& canvas, const ImageSpec& spec, int k)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    cairo_pattern_t* across = cairo_pattern_create_linear(0, 0, w, 0);
    // The alpha at the middle line goes up with k, from 0.25 at k = 0 to 0.41 at k = 2.
    const double a = 0.25 + 0.08 * k;
    cairo_pattern_add_color_stop_rgba(across, 0, 1, 0.95, 0.75, 0);
    cairo_pattern_add_color_stop_rgba(across, 0.5, 1, 0.95, 0.75, a);
    cairo_pattern_add_color_stop_rgba(across, 1, 1, 0.95, 0.75, 0);
    cairo_set_source(cr, across);
    cairo_pattern_t* along = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(along, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(along, 1, 0, 0, 0, 0);
    // The mask uses the alpha of the second pattern alone, so its black does not darken the beam.
    // For k = 0 the middle line has 0.25 at the top and 0.125 halfway down.
    cairo_mask(cr, along);
    cairo_pattern_destroy(along);
    cairo_pattern_destroy(across);
}

// Each k has its own seed, so the numbered puffs differ in layout while sharing colour and alpha.
void PaintParticleDust(Canvas& canvas, const ImageSpec& spec, int k)
{
    cairo_t* cr = canvas.Cr();
    Random rnd(160 + k);
    for (int i = 0; i < 4; ++i)
        Blob(cr, spec.mWidth * rnd.Range(0.3, 0.7), spec.mHeight * rnd.Range(0.3, 0.7), spec.mWidth * rnd.Range(0.2, 0.4),
             FromBytes(210, 190, 150), 0.35);
}

// Draws the symbol for kind into each cel. Kind 0 alone changes its drawing from cel to cel; the
// others repeat one picture. Values outside 0 to 6 end in the default case.
void PaintPowerupIcon(Canvas& canvas, const ImageSpec& spec, int kind)
{
    cairo_t* cr = canvas.Cr();
    const int cel = spec.CelWidth();
    for (int k = 0; k < spec.mCols; ++k) {
        // The radius leaves 3 pixels between the disc and the cel edge, which gives the shadow
        // some room.
        const double cx = k * cel + cel / 2.0, cy = spec.mHeight / 2.0, r = cel / 2.0 - 3;
        cairo_save(cr);
        cairo_rectangle(cr, k * cel, 0, cel, spec.mHeight);
        // The clip keeps glows and shadows out of the neighbouring cels. It must be undone by the
        // restore at the end of the loop, since clips intersect and the next cel would otherwise
        // have nothing left to draw in.
        cairo_clip(cr);
        switch (kind) {
        case 0: {  // fireball, flames licking round over its cels
            // Adding back the 3 pixel margin makes the glow end exactly at the cel edge.
            Blob(cr, cx, cy, r + 3, FromBytes(255, 120, 20), 0.7);
            for (int f = 0; f < 5; ++f) {
                // Five flames stand 72 degrees apart, and the full run of cels turns them by just
                // 72 degrees. With 8 cels that is 9 degrees a step, and after the last cel the
                // ring matches the first again, so the loop has no jump.
                const double a = f * 2 * M_PI / 5 + k * 2 * M_PI / spec.mCols / 5;
                Blob(cr, cx + std::cos(a) * r * 0.5, cy + std::sin(a) * r * 0.5, r * 0.5, FromBytes(255, 200, 60), 0.8);
            }
            ShadedSphere(cr, cx, cy, r * 0.55, FromBytes(255, 150, 30));
            break;
        }
        case 1:  // stop: a red octagon sign with a bar
            IconDisc(cr, cx, cy, r, FromBytes(210, 40, 30));
            // The bar is centred on the disc: it starts 0.55 r left of the middle and is 1.1 r
            // wide, with 0.18 r above and below.
            cairo_rectangle(cr, cx - r * 0.55, cy - r * 0.18, r * 1.1, r * 0.36);
            SetColor(cr, Rgb{1, 1, 1});
            cairo_fill(cr);
            break;
        case 2:  // multicolour: a rainbow disc
            // Each colour fills a 60 degree wedge. Starting at the centre matters, because an arc
            // closed on its own would give a thin segment instead. The stone colour table needs at
            // least six entries.
            for (int i = 0; i < 6; ++i) {
                cairo_move_to(cr, cx, cy);
                cairo_arc(cr, cx, cy, r, i * M_PI / 3, (i + 1) * M_PI / 3);
                cairo_close_path(cr);
                SetColor(cr, kStoneColours[i].mBody);
                cairo_fill(cr);
            }
            // A white light up and to the left makes the flat wedges look glossy.
            Blob(cr, cx - r * 0.3, cy - r * 0.3, r * 0.6, Rgb{1, 1, 1}, 0.6);
            break;
        case 3:  // crush ball: a stone with a hammer mark
            IconDisc(cr, cx, cy, r, FromBytes(130, 120, 108));
            // The head ends at 0.1 r above the centre, just where the handle starts, so the two
            // rectangles join without a gap and are filled together.
            cairo_rectangle(cr, cx - r * 0.5, cy - r * 0.45, r, r * 0.35);
            cairo_rectangle(cr, cx - r * 0.1, cy - r * 0.1, r * 0.2, r * 0.7);
            SetColor(cr, kUiWoodDark);
            cairo_fill(cr);
            break;
        case 4:  // spear
            IconDisc(cr, cx, cy, r, FromBytes(70, 130, 60));
            // The outline starts at the tip and goes round the right side first. The head is 0.5 r
            // wide and the shaft 0.14 r, and both ends lie 0.8 r from the centre, inside the disc.
            cairo_move_to(cr, cx, cy - r * 0.8);
            cairo_line_to(cr, cx + r * 0.25, cy - r * 0.3);
            cairo_line_to(cr, cx + r * 0.07, cy - r * 0.3);
            cairo_line_to(cr, cx + r * 0.07, cy + r * 0.8);
            cairo_line_to(cr, cx - r * 0.07, cy + r * 0.8);
            cairo_line_to(cr, cx - r * 0.07, cy - r * 0.3);
            cairo_line_to(cr, cx - r * 0.25, cy - r * 0.3);
            cairo_close_path(cr);
            SetColor(cr, FromBytes(232, 222, 196));
            cairo_fill(cr);
            break;
        case 5:  // colour cloud
            IconDisc(cr, cx, cy, r, FromBytes(80, 140, 200));
            // The puffs sit at -0.4, 0 and 0.4 r. The middle one is raised by 0.15 r and the outer
            // two lowered by 0.1 r, which gives the cloud its hump.
            for (int i = 0; i < 3; ++i)
                Blob(cr, cx + (i - 1) * r * 0.4, cy + (i == 1 ? -r * 0.15 : r * 0.1), r * 0.45, Rgb{1, 1, 1}, 0.9, 0.6);
            break;
        case 6: {  // strike: lightning
            IconDisc(cr, cx, cy, r, FromBytes(60, 60, 120));
            // Six corners trace the bolt down its left side and back up the right. The two level
            // edges, at 0.1 r below and 0.15 r above the centre, make the kink.
            cairo_move_to(cr, cx + r * 0.2, cy - r * 0.8);
            cairo_line_to(cr, cx - r * 0.35, cy + r * 0.1);
            cairo_line_to(cr, cx, cy + r * 0.1);
            cairo_line_to(cr, cx - r * 0.2, cy + r * 0.8);
            cairo_line_to(cr, cx + r * 0.4, cy - r * 0.15);
            cairo_line_to(cr, cx + r * 0.05, cy - r * 0.15);
            cairo_close_path(cr);
            SetColor(cr, FromBytes(255, 240, 120));
            cairo_fill(cr);
            break;
        }
        default:  // pteranodon: a winged silhouette
            IconDisc(cr, cx, cy, r, FromBytes(200, 140, 60));
            // Two curves form the upper edge from the left wing tip to the right one, and two
            // mirrored ones return along the lower edge. The last curve ends at the starting
            // point, so the path needs no closing line.
            cairo_move_to(cr, cx - r * 0.85, cy);
            cairo_curve_to(cr, cx - r * 0.4, cy - r * 0.5, cx - r * 0.1, cy - r * 0.2, cx, cy + r * 0.1);
            cairo_curve_to(cr, cx + r * 0.1, cy - r * 0.2, cx + r * 0.4, cy - r * 0.5, cx + r * 0.85, cy);
            cairo_curve_to(cr, cx + r * 0.4, cy - r * 0.1, cx + r * 0.1, cy + r * 0.2, cx, cy + r * 0.5);
            cairo_curve_to(cr, cx - r * 0.1, cy + r * 0.2, cx - r * 0.4, cy - r * 0.1, cx - r * 0.85, cy);
            SetColor(cr, kUiWoodDark);
            cairo_fill(cr);
            break;
        }
        cairo_restore(cr);
    }
}

void PaintPowerupSpearCart(Canvas& canvas, const ImageSpec& spec)
{
    // The spear as it lies on the launcher: point up.
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    // The shaft begins at 0.3 of the height and the head ends at 0.36, so the head, drawn second,
    // hides the joint.
    cairo_rectangle(cr, w / 2 - 2, h * 0.3, 4, h * 0.68);
    FillVertical(cr, h * 0.3, h, Shade(kUiWood, 0.3), kUiWoodDark);
    cairo_move_to(cr, w / 2, 1);
    cairo_line_to(cr, w / 2 + 7, h * 0.36);
    cairo_line_to(cr, w / 2 - 7, h * 0.36);
    cairo_close_path(cr);
    FillVertical(cr, 1, h * 0.36, FromBytes(220, 220, 210), FromBytes(110, 110, 100));
}

void PaintPowerupProgress(Canvas& canvas, const ImageSpec& spec)
{
    // The progress bonus: a gold hourglass turning over ten cels.
    cairo_t* cr = canvas.Cr();
    const int cel = spec.CelWidth();
    for (int k = 0; k < spec.mCols; ++k) {
        const double cx = k * cel + cel / 2.0, cy = spec.mHeight / 2.0, r = cel / 2.0 - 3;
        // The cosine narrows the glass as if it turned on its upright axis. With ten cels the
        // factor is 1 at k = 0, 0 at k = 5 and about -0.95 at k = 9. A negative factor mirrors the
        // shape, which looks the same, so the last cel leads back into the first.
        const double squeeze = std::cos(M_PI * k / spec.mCols);
        IconDisc(cr, cx, cy, r, FromBytes(90, 170, 90));
        // The corner order makes the hourglass: top left, top right, bottom left, bottom right.
        // The sides cross at the centre and leave two triangles, while swapping the last two
        // corners would give a rectangle.
        cairo_move_to(cr, cx - r * 0.5 * squeeze, cy - r * 0.6);
        cairo_line_to(cr, cx + r * 0.5 * squeeze, cy - r * 0.6);
        cairo_line_to(cr, cx - r * 0.5 * squeeze, cy + r * 0.6);
        cairo_line_to(cr, cx + r * 0.5 * squeeze, cy + r * 0.6);
        cairo_close_path(cr);
        SetColor(cr, kUiGold);
        cairo_fill(cr);
    }
}

void PaintPowerupLightning(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const int cel = spec.CelWidth();
    for (int k = 0; k < spec.mCols; ++k) {
        // Each cel gets its own seed, so the bolt jumps between frames. Both bolts draw from this
        // one generator, so a change to the first also alters the second.
        Random rnd(173 + k);
        cairo_save(cr);
        // Jitter and the wide halo can carry a bolt sideways, so each cel is clipped to itself.
        cairo_rectangle(cr, k * cel, 0, cel, spec.mHeight);
        cairo_clip(cr);
        const double cx = k * cel + cel / 2.0;
        Bolt(cr, rnd, cx, 0, cx + rnd.Range(-6, 6), spec.mHeight, cel * 0.3, 3);
        // A shorter, thinner branch covers the middle 40% of the height and may lean up to 20
        // pixels to either side.
        Bolt(cr, rnd, cx, spec.mHeight * 0.3, cx + rnd.Range(-20, 20), spec.mHeight * 0.7, cel * 0.2, 1.5);
        cairo_restore(cr);
    }
}

// The flash grows over the cels, from 0.6 of the half cel at k = 0 to the full half cel at k = 4.
void PaintPowerupLightningFlash(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const int cel = spec.CelWidth();
    for (int k = 0; k < spec.mCols; ++k)
        Blob(cr, k * cel + cel / 2.0, spec.mHeight / 2.0, cel / 2.0 * (0.6 + 0.1 * k), FromBytes(200, 220, 255), 0.9, 0.2);
}

void PaintPowerupPaintCloudCart(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0;
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3;
        // The centres lie 0.35 c out and the radius is 0.55 c, so the cloud ends at 0.9 c. The
        // lights overlap in the middle, where later colours lie over earlier ones.
        Blob(cr, c + std::cos(a) * c * 0.35, c + std::sin(a) * c * 0.35, c * 0.55, kStoneColours[i].mBody, 0.85, 0.5);
    }
}

// The gradient changes along x alone, so the strip looks the same at any height and fades to
// nothing at both sides.
void PaintPowerupLightningGrad(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, spec.mWidth, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.5, 0.6, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0.8, 0.85, 1, 0.8);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.5, 0.6, 1, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

void PaintPowerupFrame(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0;
    // The gold band covers c - 4.5 to c - 1.5, and the dark line after it c - 1.5 to c - 0.5. They
    // meet exactly and leave half a pixel free at the image edge, so changing one width means
    // moving the other radius.
    cairo_set_line_width(cr, 3);
    cairo_arc(cr, c, c, c - 3, 0, 2 * M_PI);
    SetColor(cr, kUiGold);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1);
    cairo_arc(cr, c, c, c - 1, 0, 2 * M_PI);
    SetColor(cr, kUiWoodDark, 0.8);
    cairo_stroke(cr);
}

// With no core the light falls off evenly, which keeps it softer than the flashes.
void PaintPowerupGlare(Canvas& canvas, const ImageSpec& spec)
{
    Blob(canvas.Cr(), spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, Rgb{1, 1, 0.85}, 0.7);
}

void PaintPowerupGlow(Canvas& canvas, const ImageSpec& spec)
{
    // The lightning shot resting on the launcher: a ball of blue light.
    cairo_t* cr = canvas.Cr();
    Blob(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, FromBytes(140, 180, 255), 0.9, 0.3);
    // The white heart goes on last and covers the inner 40% of the blue light.
    Blob(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 5.0, Rgb{1, 1, 1}, 1.0);
}

void PaintPowerupStrikeFlash(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0;
    StarPath(cr, c, c, c, c * 0.1, 4, 0);
    SetColor(cr, FromBytes(200, 220, 255), 0.9);
    cairo_fill(cr);
    // The white light comes after the star to hide the point where its arms meet.
    Blob(cr, c, c, c * 0.4, Rgb{1, 1, 1}, 0.9);
}

// Centres spread over 0.2 to 0.8 of the width while the radii follow the height, so a wide image
// gives a long bank of cloud and not a few huge puffs.
void PaintPowerupStrikeCloud(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    Random rnd(182);
    for (int i = 0; i < 9; ++i)
        Blob(cr, spec.mWidth * rnd.Range(0.2, 0.8), spec.mHeight * rnd.Range(0.35, 0.65), spec.mHeight * rnd.Range(0.3, 0.45),
             FromBytes(80, 80, 100), 0.6);
}

// White puffs at 0.55 alpha build up quickly: two centres on top of each other already give about
// 0.8.
void PaintPowerupPaintCloud(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    Random rnd(183);
    for (int i = 0; i < 6; ++i)
        Blob(cr, spec.mWidth * rnd.Range(0.3, 0.7), spec.mHeight * rnd.Range(0.3, 0.7), spec.mWidth * rnd.Range(0.25, 0.4),
             Rgb{1, 1, 1}, 0.55);
}

void PaintPowerupShowerBullet(Canvas& canvas, const ImageSpec& spec)
{
    // A meteor falling: a hot rock with its trail above it.
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    // The trail narrows upwards to a point at the top edge. Its flat base at 0.65 of the height is
    // covered by the rock drawn afterwards.
    cairo_move_to(cr, w / 2 - 6, h * 0.65);
    cairo_line_to(cr, w / 2, 0);
    cairo_line_to(cr, w / 2 + 6, h * 0.65);
    cairo_close_path(cr);
    FillVertical(cr, 0, h * 0.65, FromBytes(255, 200, 80), FromBytes(255, 90, 20), 0.7);
    Shard(cr, w / 2, h * 0.75, w * 0.35, 184, FromBytes(100, 60, 40));
    Blob(cr, w / 2, h * 0.72, w * 0.25, FromBytes(255, 200, 100), 0.7);
}

// The head fills the width but for 2 pixels on each side. It ends at 0.32 of the height, just past
// the top of the shaft at 0.3, so no gap shows between them.
void PaintPoweraimSpear(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    cairo_rectangle(cr, w / 2 - 2, h * 0.3, 4, h * 0.7);
    FillVertical(cr, h * 0.3, h, Shade(kUiWood, 0.3), kUiWoodDark);
    cairo_move_to(cr, w / 2, 0);
    cairo_line_to(cr, w - 2, h * 0.32);
    cairo_line_to(cr, 2, h * 0.32);
    cairo_close_path(cr);
    FillVertical(cr, 0, h * 0.32, FromBytes(230, 230, 220), FromBytes(110, 110, 100));
}

void PaintPoweraimFireball(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    Blob(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, FromBytes(255, 130, 30), 0.9, 0.3);
    // The pale centre has half the radius of the glow and covers its fullest part.
    Blob(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 4.0, FromBytes(255, 240, 160), 1.0);
}

void PaintPoweraimColorcloud(Canvas& canvas, const ImageSpec& spec)
{
    // Tinted by the drawing colour: a white ring-cloud.
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0;
    // The gradient starts at 0.3 c, so the stop at 0.7 lies at 0.79 c, where the ring is densest.
    // Inside the inner circle cairo extends the first stop, which leaves a faint 0.2 veil in the
    // middle.
    cairo_pattern_t* p = cairo_pattern_create_radial(c, c, c * 0.3, c, c, c);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.2);
    cairo_pattern_add_color_stop_rgba(p, 0.7, 1, 1, 1, 0.8);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

// Tint, star shape and angle all come from k. For k = 7 it uses stone colour 1, a shape count of 5
// and an angle of 2.1. k must not be negative, as the remainder would then index before the table.
void PaintAtom(Canvas& canvas, const ImageSpec& spec, int k)
{
    // Small glints the screens animate, each numbered one a different tint.
    const Rgb tint = Mix(kUiGold, kStoneColours[k % 6].mBody, 0.5);
    cairo_t* cr = canvas.Cr();
    Blob(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, tint, 0.7);
    StarPath(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth * 0.4, 2, 4 + k % 3, k * 0.3);
    SetColor(cr, Rgb{1, 1, 1}, 0.9);
    cairo_fill(cr);
}

void PaintBeam(Canvas& canvas, const ImageSpec& spec, int k)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    const double a = 0.3 + 0.08 * k;
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.8, 0);
    // The cap takes effect from k = 9, where the sum would be 1.02; k = 8 still gives 0.94.
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.95, 0.8, std::min(1.0, a));
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.95, 0.8, 0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The colour repeats after five values of k, and k must not be negative because the remainder is
// used as an index.
void PaintSprite(Canvas& canvas, const ImageSpec& spec, int k)
{
    // Fireflies and leaves of the screens: a glowing mote of a land's colour.
    cairo_t* cr = canvas.Cr();
    const LandPalette& land = kLands[k % 5];
    Blob(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, land.mAccent, 0.5);
    Blob(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 6.0, Rgb{1, 1, 0.9}, 0.95);
}

// A single pale green light filling the image, with a small core to hold its middle.
void PaintWziew(Canvas& canvas, const ImageSpec& spec)
{
    Blob(canvas.Cr(), spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, FromBytes(180, 255, 200), 0.6, 0.2);
}

} // namespace DataGen
