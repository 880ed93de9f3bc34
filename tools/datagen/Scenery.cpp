/*
 * Paints the scenery of the five lands with cairo: the floors of levels and bonus maps, covers,
 * standing props, and the houses with their upgrades. Each painter takes a canvas and the
 * picture's size and lays its parts from back to front, since later paint hides earlier paint. The
 * helpers share the context's one current path, which a stroke or fill empties, so a painter must
 * finish its own path before it calls the next helper; SoftStroke alone expects a path to be
 * waiting. Scattered detail comes from a generator seeded per picture, and an extra draw shifts
 * all the detail after it.
 */
#include "tools/datagen/Scenery.h"

#include "tools/datagen/Canvas.h"
#include "tools/datagen/ImageCatalogue.h"
#include "tools/datagen/LevelPaths.h"
#include "tools/datagen/Palette.h"

#include <algorithm>
#include <cmath>

namespace DataGen {

namespace {

// The leaf is built lying along the x axis, from its foot at the origin to its tip at (len, 0),
// and then moved and turned as a whole. So (x, y) is the foot, the angle is the way it points, and
// the lit edge turns with the leaf. The two curves bulge to about 0.2 of the length on each side
// of the midrib. The path must be empty on entry, as anything waiting in it would be filled too.
void Leaf(cairo_t* cr, double x, double y, double len, double angle, const Rgb& c)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, len * 0.3, -len * 0.3, len * 0.75, -len * 0.25, len, 0);
    cairo_curve_to(cr, len * 0.75, len * 0.25, len * 0.3, len * 0.3, 0, 0);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, -len * 0.3, 0, len * 0.3);
    const Rgb hi = Shade(c, 0.3), lo = Shade(c, -0.4);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the source, so the pattern may be released here
    // although it is still the current source.
    cairo_pattern_destroy(p);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, len * 0.95, 0);
    // The midrib has a least width so that it stays visible on small leaves: a length of 20 would
    // give 0.6 and is raised to 0.8, while 55 gives 1.65.
    cairo_set_line_width(cr, std::max(0.8, len * 0.03));
    SetColor(cr, Shade(c, -0.5), 0.6);
    cairo_stroke(cr);
    cairo_restore(cr);
}

/// An irregular lit boulder; the land's rock colour.
void Boulder(cairo_t* cr, Random& rnd, double cx, double cy, double r, const Rgb& rock)
{
    // The shadow goes down before the outline is begun, both to lie under the stone and to keep
    // its drawing out of the stone's path.
    SoftShadow(cr, cx + r * 0.3, cy + r * 0.45, r * 1.15, r * 0.7, 0.45);
    const int n = 9;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        // Each of the nine corners gets its own distance, and heights are squashed to 0.8 for a
        // view from above. With r = 10 a corner lies 8 to 10.5 from the centre sideways, but 6.4
        // to 8.4 up or down.
        const double rr = r * rnd.Range(0.8, 1.05);
        const double x = cx + std::cos(a) * rr, y = cy + std::sin(a) * rr * 0.8;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    // The small inner circle sits up and to the left, which puts the highlight there. The outer
    // radius of 1.1 r lies beyond the farthest corner at 1.05 r, so the whole stone falls inside
    // the gradient.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.4, cy - r * 0.4, r * 0.1, cx, cy, r * 1.1);
    const Rgb hi = Shade(rock, 0.35), lo = Shade(rock, -0.5);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.6, rock.r, rock.g, rock.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Darkens the picture towards its corners, over everything painted so far, so it has to come last.
// At 640 by 480 the darkening starts 168 from the centre and is full at about 397; the middle of a
// side edge, at 320, gets about two thirds of the strength, and the corners, at 400, get all of
// it.
void Vignette(cairo_t* cr, double w, double h, double strength)
{
    cairo_pattern_t* v = cairo_pattern_create_radial(w / 2, h / 2, h * 0.35, w / 2, h / 2, w * 0.62);
    cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, strength);
    cairo_set_source(cr, v);
    cairo_paint(cr);
    cairo_pattern_destroy(v);
}

/// Strokes the current path several times, wide and faint to narrow, so
/// that its edge fades: cairo has no blur.
void SoftStroke(cairo_t* cr, double width, const Rgb& c, double alpha)
{
    // The path is copied because each stroke empties it; the passes then append the copy afresh.
    // The caller's path is gone on return, so a caller that needs it again must keep a copy of its
    // own.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    // The round caps and joins stay set on the context afterwards, so later strokes of the same
    // picture have them as well.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The passes add up in the middle and thin out to one at the edge. A width of 16 is stroked at
    // 16, 12, 8 and 4, and an alpha of 0.5 gives four layers of 0.125, which together cover about
    // 0.41 in the middle.
    for (int k = 4; k >= 1; --k) {
        cairo_append_path(cr, path);
        cairo_set_line_width(cr, width * k / 4.0);
        SetColor(cr, c, alpha / 4.0);
        cairo_stroke(cr);
    }
    cairo_path_destroy(path);
}

// A round fade is drawn in a unit circle and stretched to the two radii, so the fade reaches zero
// exactly on the ellipse's edge. Neither radius may be zero: cairo rejects such a scale and the
// context then draws nothing more.
void SoftBlob(cairo_t* cr, double cx, double cy, double rx, double ry, const Rgb& c, double alpha)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
    // The outer stop keeps the colour and drops only the alpha, so that the fade does not drift
    // towards another colour on its way out.
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

/// A crack that wanders with a steady heading, as a path.
void CrackPath(cairo_t* cr, Random& rnd, double x, double y, int steps, double step)
{
    // Only the path is built here; the caller strokes it with its own width and colour, and must
    // do so before the next crack if the two are to differ.
    double heading = rnd.Range(0, 2 * M_PI);
    cairo_move_to(cr, x, y);
    for (int i = 0; i < steps; ++i) {
        // Each turn adds to the heading, by at most 0.45 radians or about 26 degrees, so the line
        // bends without doubling back at once. A step is 0.6 to 1.2 times its nominal length: five
        // steps of 9 make a crack 27 to 54 long.
        heading += rnd.Range(-0.45, 0.45);
        x += std::cos(heading) * step * rnd.Range(0.6, 1.2);
        y += std::sin(heading) * step * rnd.Range(0.6, 1.2);
        cairo_line_to(cr, x, y);
    }
}

// The point (x, y) is the foot of the clump and the blades rise from within 3 pixels of it. A
// blade's lean is a share of its length: a length of 30 with a lean of 0.5 ends 15 to the side and
// 30 up. Each blade is stroked by itself because each has its own shade.
void ReedClump(cairo_t* cr, Random& rnd, double x, double y, const Rgb& c)
{
    const int blades = 4 + rnd.Below(4);
    for (int b = 0; b < blades; ++b) {
        const double lean = rnd.Range(-0.5, 0.5);
        const double len = rnd.Range(14, 30);
        cairo_move_to(cr, x + rnd.Range(-3, 3), y);
        cairo_curve_to(cr, x + lean * len * 0.3, y - len * 0.5, x + lean * len * 0.8, y - len * 0.8, x + lean * len, y - len);
        cairo_set_line_width(cr, 1.6);
        SetColor(cr, Shade(c, rnd.Range(-0.3, 0.3)), 0.9);
        cairo_stroke(cr);
    }
}

/// A land's floor: the ground, its texture and the features of the land,
/// from one seed. Used by the level backgrounds and the bonus maps.
void LandFloor(cairo_t* cr, double w, double h, int land, uint32_t seed)
{
    // The land is used as an index unchecked and must be 0 to 4; the callers here get it from a
    // clamp.
    const LandPalette& p = kLands[land];
    // This one generator runs through the patches, the speckles and then the land's own features.
    // Changing the number of draws in an early step therefore rearranges everything after it on
    // every level, and so moves scenery relative to the track.
    Random rnd(seed);
    cairo_rectangle(cr, 0, 0, w, h);
    // The light falls from the top left, as in the props' shading: the gradient runs from that
    // corner towards the bottom, slanting right by 0.4 of the width.
    cairo_pattern_t* base = cairo_pattern_create_linear(0, 0, w * 0.4, h);
    const Rgb hi = Shade(p.mGround, 0.1), lo = Shade(p.mGround, -0.15);
    cairo_pattern_add_color_stop_rgb(base, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(base, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, base);
    cairo_fill(cr);
    cairo_pattern_destroy(base);
    // Broad soft patches of lighter and darker ground.
    for (int i = 0; i < 70; ++i)
        SoftBlob(cr, rnd.Unit() * w, rnd.Unit() * h, rnd.Range(50, 160), rnd.Range(30, 90),
                 rnd.Unit() < 0.5 ? Shade(p.mGround, 0.2) : p.mGroundDark, rnd.Range(0.15, 0.35));
    Speckle(cr, rnd, 0, 0, w, h, 6000, 1.2, Shade(p.mGround, 0.3), p.mGroundDark, 0.22);
    switch (land) {
    case 0:  // jungle: moss, leaf litter, ferns, dappled light
        for (int i = 0; i < 30; ++i)
            SoftBlob(cr, rnd.Unit() * w, rnd.Unit() * h, rnd.Range(20, 60), rnd.Range(14, 40), p.mAccent, 0.35);
        for (int i = 0; i < 260; ++i)
            Leaf(cr, rnd.Unit() * w, rnd.Unit() * h, rnd.Range(8, 22), rnd.Range(0, 2 * M_PI),
                 Shade(rnd.Unit() < 0.7 ? p.mAccent : FromBytes(150, 120, 50), rnd.Range(-0.3, 0.05)));
        for (int i = 0; i < 9; ++i) {
            // The shadow blob is offset down and to the right and painted before the nine fronds,
            // which share one foot and are spread 40 degrees apart, each off by at most 0.2
            // radians.
            const double x = rnd.Unit() * w, y = rnd.Unit() * h;
            SoftBlob(cr, x + 8, y + 10, 60, 40, Rgb{0, 0, 0}, 0.35);
            for (int f = 0; f < 9; ++f)
                Leaf(cr, x, y, rnd.Range(30, 55), f * 2 * M_PI / 9 + rnd.Range(-0.2, 0.2), Shade(p.mAccentDark, rnd.Range(-0.1, 0.2)));
        }
        for (int i = 0; i < 12; ++i)
            Boulder(cr, rnd, rnd.Unit() * w, rnd.Unit() * h, rnd.Range(6, 16), p.mRock);
        // The dappled light goes on last, so that it brightens the litter, ferns and stones as
        // well as the ground.
        for (int i = 0; i < 16; ++i)
            SoftBlob(cr, rnd.Unit() * w, rnd.Unit() * h, rnd.Range(30, 70), rnd.Range(18, 36), FromBytes(255, 250, 190), 0.12);
        break;
    case 1:  // desert: soft dune ridges, dry cracks, pebbles and tufts
        // The ridges start above the picture and run on past its bottom, because a ridge swings up
        // to 24 pixels from its line: at most 20 from the long wave and 4 from the short one.
        for (double y = -20; y < h + 40; y += rnd.Range(45, 70)) {
            const double phase = rnd.Range(0, 6.28), amp = rnd.Range(8, 20);
            // Both passes use the same phase and height, so the dark band follows the light crest
            // exactly, 10 pixels lower, and reads as its shaded side. Drawing new random values
            // inside this loop would pull the two apart.
            for (int pass = 0; pass < 2; ++pass) {
                const double dy = pass == 0 ? 0 : 10;
                cairo_move_to(cr, -10, y + dy);
                for (double x = -10; x <= w + 20; x += 20)
                    cairo_line_to(cr, x, y + dy + amp * std::sin(x / 110 + phase) + 4 * std::sin(x / 37 + phase * 2));
                SoftStroke(cr, pass == 0 ? 22 : 16, pass == 0 ? Shade(p.mGround, 0.35) : p.mGroundDark, 0.5);
            }
        }
        for (int i = 0; i < 6; ++i) {
            const double x = rnd.Unit() * w, y = rnd.Unit() * h;
            for (int c = 0; c < 5; ++c) {
                // The five cracks of a group start within 20 pixels of a common point in each
                // direction and then go their own ways.
                CrackPath(cr, rnd, x + rnd.Range(-20, 20), y + rnd.Range(-20, 20), 5, 9);
                cairo_set_line_width(cr, 1.2);
                SetColor(cr, p.mGroundDark, 0.6);
                cairo_stroke(cr);
            }
        }
        for (int i = 0; i < 40; ++i)
            Boulder(cr, rnd, rnd.Unit() * w, rnd.Unit() * h, rnd.Range(3, 10), p.mRock);
        for (int i = 0; i < 20; ++i)
            ReedClump(cr, rnd, rnd.Unit() * w, rnd.Unit() * h, FromBytes(150, 130, 60));
        break;
    case 2:  // glacier: ice plates with lit cracks, soft snow drifts
        for (int i = 0; i < 45; ++i) {
            CrackPath(cr, rnd, rnd.Unit() * w, rnd.Unit() * h, 10 + rnd.Below(10), 14);
            // The crack is kept because the dark stroke empties the path. The same line is then
            // laid again in white, one pixel down and to the right, which gives the crack a lit
            // edge.
            cairo_path_t* crack = cairo_copy_path(cr);
            cairo_set_line_width(cr, 1.4);
            SetColor(cr, p.mAccentDark, 0.55);
            cairo_stroke(cr);
            cairo_save(cr);
            // A copied path is held in user coordinates, so moving the origin before appending it
            // shifts the whole line; the restore below takes the shift back.
            cairo_translate(cr, 1, 1);
            cairo_append_path(cr, crack);
            cairo_set_line_width(cr, 1.0);
            SetColor(cr, Rgb{1, 1, 1}, 0.6);
            cairo_stroke(cr);
            cairo_restore(cr);
            cairo_path_destroy(crack);
        }
        for (int i = 0; i < 30; ++i)
            SoftBlob(cr, rnd.Unit() * w, rnd.Unit() * h, rnd.Range(40, 110), rnd.Range(14, 34), Rgb{1, 1, 1}, rnd.Range(0.4, 0.7));
        for (int i = 0; i < 14; ++i)
            Boulder(cr, rnd, rnd.Unit() * w, rnd.Unit() * h, rnd.Range(6, 14), p.mRock);
        break;
    case 3:  // swamp: dark pools with a lit rim, lily pads and reed clumps
        for (int i = 0; i < 11; ++i) {
            const double x = rnd.Unit() * w, y = rnd.Unit() * h, rx = rnd.Range(40, 110), ry = rnd.Range(20, 50);
            // A dark blob wider than the pool is laid first, so the bank fades into the ground
            // instead of ending at the water's edge.
            SoftBlob(cr, x, y, rx + 20, ry + 16, p.mGroundDark, 0.7);
            Ellipse(cr, x, y, rx, ry);
            cairo_pattern_t* water = cairo_pattern_create_linear(x - rx, y - ry, x + rx, y + ry);
            cairo_pattern_add_color_stop_rgb(water, 0, 0.1, 0.17, 0.16);
            cairo_pattern_add_color_stop_rgb(water, 0.6, 0.2, 0.3, 0.27);
            cairo_pattern_add_color_stop_rgb(water, 1, 0.14, 0.22, 0.2);
            cairo_set_source(cr, water);
            cairo_fill(cr);
            Ellipse(cr, x + rx * 0.15, y + ry * 0.2, rx * 0.95, ry * 0.9);
            cairo_set_line_width(cr, 1.5);
            SetColor(cr, Rgb{0.8, 0.9, 0.8}, 0.2);
            cairo_stroke(cr);
            for (int l = 0; l < 3; ++l) {
                // The 0.6 keeps the middle of each lily pad on the water: even with both offsets
                // at their largest it lies at about 0.85 of the way to the edge.
                const double lx = x + rnd.Range(-rx, rx) * 0.6, ly = y + rnd.Range(-ry, ry) * 0.6;
                const double a = rnd.Range(0, 2 * M_PI);
                cairo_move_to(cr, lx, ly);
                // The arc leaves out half a radian, about 29 degrees, and starts from the pad's
                // centre, so closing the path cuts the pad's notch.
                cairo_arc(cr, lx, ly, 8, a + 0.4, a + 2 * M_PI - 0.1);
                cairo_close_path(cr);
                SetColor(cr, Shade(p.mAccent, rnd.Range(-0.1, 0.25)));
                cairo_fill(cr);
            }
            for (int r = 0; r < 4; ++r) {
                const double a = rnd.Range(0, 2 * M_PI);
                // The feet of these reeds lie on the pool's edge itself, since the angle is run
                // through the same two radii as the water.
                ReedClump(cr, rnd, x + std::cos(a) * rx, y + std::sin(a) * ry, p.mAccent);
            }
        }
        for (int i = 0; i < 40; ++i)
            ReedClump(cr, rnd, rnd.Unit() * w, rnd.Unit() * h, Shade(p.mAccent, 0.1));
        break;
    default:  // volcano: basalt, ash and glowing lava cracks
        for (int i = 0; i < 20; ++i)
            SoftBlob(cr, rnd.Unit() * w, rnd.Unit() * h, rnd.Range(40, 90), rnd.Range(30, 60), FromBytes(120, 110, 104), 0.25);
        for (int i = 0; i < 22; ++i) {
            CrackPath(cr, rnd, rnd.Unit() * w, rnd.Unit() * h, 8 + rnd.Below(10), 16);
            // Three layers make the glow: a wide soft dark red, a 3 pixel lava line and a 1 pixel
            // pale core. SoftStroke and each plain stroke use up the path, so the copy is appended
            // again for every layer after the first.
            cairo_path_t* crack = cairo_copy_path(cr);
            SoftStroke(cr, 16, p.mAccentDark, 0.5);
            cairo_append_path(cr, crack);
            cairo_set_line_width(cr, 3);
            SetColor(cr, p.mAccent, 0.9);
            cairo_stroke(cr);
            cairo_append_path(cr, crack);
            cairo_set_line_width(cr, 1);
            SetColor(cr, FromBytes(255, 230, 140), 0.9);
            cairo_stroke(cr);
            cairo_path_destroy(crack);
        }
        for (int i = 0; i < 34; ++i)
            Boulder(cr, rnd, rnd.Unit() * w, rnd.Unit() * h, rnd.Range(5, 16), p.mRock);
        break;
    }
}

} // namespace

// Fifteen levels make a land, counting levels from 1: levels 1 to 15 give 0, level 16 gives 1 and
// level 75 gives 4. The clamp keeps the result a valid index into kLands for other numbers too, so
// 76 and above stay in the last land and zero or less in the first.
int LandOfLevel(int level)
{
    return std::clamp((level - 1) / 15, 0, 4);
}

// The level number picks the land and also the seed, so levels of one land share colours and
// features but not their arrangement. The track lies over the floor, and the vignette darkens
// both.
void PaintLevel(Canvas& canvas, const ImageSpec& spec, int level)
{
    cairo_t* cr = canvas.Cr();
    const int land = LandOfLevel(level);
    LandFloor(cr, spec.mWidth, spec.mHeight, land, 1000u + static_cast<uint32_t>(level));
    DrawLevelTrack(cr, LevelPaths(level), kLands[land]);
    Vignette(cr, spec.mWidth, spec.mHeight, 0.45);
}

// The bonus map k counts from 1, so k = 3 takes land 2. Its seeds start at 2000 and the levels' at
// 1000, which gives a bonus floor a different layout from the levels of its land.
void PaintBonusMap(Canvas& canvas, const ImageSpec& spec, int k)
{
    cairo_t* cr = canvas.Cr();
    const int land = std::clamp(k - 1, 0, 4);
    LandFloor(cr, spec.mWidth, spec.mHeight, land, 2000u + static_cast<uint32_t>(k));
    // The bonus round's altar ring in the middle.
    cairo_set_line_width(cr, 14);
    // The ring's size is in pixels and does not follow the picture's. It is drawn before the
    // track, so the track crosses over it.
    Ellipse(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, 220, 150);
    SetColor(cr, Shade(kLands[land].mRock, -0.2), 0.6);
    cairo_stroke(cr);
    // The bonus tracks are numbered after the 75 levels: k = 1 asks for the paths of 76.
    DrawLevelTrack(cr, LevelPaths(75 + k), kLands[land]);
    Vignette(cr, spec.mWidth, spec.mHeight, 0.5);
}

// The level decides only the land, and with it leaves or boulders; the seed decides how they lie.
// Level 20 gives land 1 and so boulders. A leaf can reach 75 pixels from the middle, 20 of offset
// and 55 of length, so a picture less than 150 across can cut it off.
void PaintCover(Canvas& canvas, const ImageSpec& spec, int level, int seed)
{
    // An overhang the track runs under: a rock arch or a leafy clump, with
    // its shadow falling down-right onto the track.
    cairo_t* cr = canvas.Cr();
    const int land = LandOfLevel(level);
    const LandPalette& p = kLands[land];
    Random rnd(5000u + static_cast<uint32_t>(seed));
    const double w = spec.mWidth, h = spec.mHeight;
    if (land == 0 || land == 3) {
        for (int i = 0; i < 26; ++i)
            Leaf(cr, w / 2 + rnd.Range(-20, 20), h / 2 + rnd.Range(-20, 20), rnd.Range(30, 55), rnd.Range(0, 2 * M_PI),
                 Shade(p.mAccent, rnd.Range(-0.35, 0.15)));
    } else {
        for (int i = 0; i < 5; ++i)
            Boulder(cr, rnd, w / 2 + rnd.Range(-25, 25), h / 2 + rnd.Range(-25, 25), rnd.Range(22, 34), p.mRock);
    }
}

// The cap is painted after the stalk and hides its top: the stalk begins at 0.45 of the height and
// the cap's flat underside, made by closing the curve, lies at 0.5. The fixed seed belongs to the
// spots alone.
void PaintMushroomOlive(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 6, h * 0.8, w * 0.4, h * 0.14, 0.45);
    cairo_rectangle(cr, w * 0.42, h * 0.45, w * 0.16, h * 0.4);
    FillVertical(cr, h * 0.45, h * 0.85, FromBytes(236, 226, 200), FromBytes(170, 150, 120));
    cairo_move_to(cr, w * 0.08, h * 0.5);
    cairo_curve_to(cr, w * 0.1, h * 0.05, w * 0.9, h * 0.05, w * 0.92, h * 0.5);
    cairo_close_path(cr);
    FillVertical(cr, h * 0.1, h * 0.5, FromBytes(150, 160, 70), FromBytes(80, 90, 30));
    Random rnd(92);
    for (int i = 0; i < 6; ++i) {
        Ellipse(cr, w * rnd.Range(0.25, 0.75), h * rnd.Range(0.2, 0.4), 3.5, 2.5);
        SetColor(cr, FromBytes(230, 230, 180), 0.9);
        cairo_fill(cr);
    }
}

// The cut end is centred on the trunk's middle line at 0.45 of the height, and its half height of
// 0.3 matches half the trunk's 0.6, so the two must be changed together. The largest ring, 0.15 by
// 0.27, still fits inside the cut face of 0.16 by 0.3.
void PaintLog(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 6, h * 0.7, w / 2 - 4, h * 0.3, 0.45);
    RoundedRect(cr, 8, h * 0.15, w - 24, h * 0.6, h * 0.3);
    FillVertical(cr, h * 0.15, h * 0.75, Shade(kUiWood, 0.3), kUiWoodDark);
    Ellipse(cr, w - 18, h * 0.45, h * 0.16, h * 0.3);
    SetColor(cr, FromBytes(200, 160, 100));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    for (int ring = 1; ring <= 3; ++ring) {
        Ellipse(cr, w - 18, h * 0.45, h * 0.05 * ring, h * 0.09 * ring);
        SetColor(cr, kUiWood, 0.8);
        cairo_stroke(cr);
    }
}

// Both axes are measured from the width, so the picture is taken to be square. With a width of 100
// the rim runs from radius 30 to 44 and the spokes end at its inner edge.
void PaintWheel(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0;
    SoftShadow(cr, c + 5, c + 6, c - 4, c - 4, 0.45);
    cairo_arc(cr, c, c, c - 6, 0, 2 * M_PI);
    // Without a new subpath cairo would join the end of the outer circle to the start of the inner
    // one with a line.
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, c, c, c - 20, 2 * M_PI, 0);
    // The even-odd rule leaves the inner circle empty. It is put back to cairo's default after the
    // fill so that later shapes on this context are not affected.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    FillVertical(cr, 6, 2 * c - 6, Shade(kLands[1].mRock, 0.3), Shade(kLands[1].mRock, -0.4));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_width(cr, 7);
    SetColor(cr, Shade(kLands[1].mRock, -0.2));
    // Each line is a full diameter, so four of them, 45 degrees apart, make eight spokes. The hub
    // is painted afterwards over the place where they cross.
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 4;
        cairo_move_to(cr, c + std::cos(a) * (c - 20), c + std::sin(a) * (c - 20));
        cairo_line_to(cr, c - std::cos(a) * (c - 20), c - std::sin(a) * (c - 20));
    }
    cairo_stroke(cr);
    cairo_arc(cr, c, c, 9, 0, 2 * M_PI);
    SetColor(cr, kUiWoodDark);
    cairo_fill(cr);
}

// The left-hand picture is the same plant mirrored: a point at x lands at w - x, so the stem's top
// at 0.2 w moves to 0.8 w. The mirroring is not undone here and stays on the canvas's context.
void PaintLiana(Canvas& canvas, const ImageSpec& spec, bool left)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    if (left) {
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    }
    cairo_set_line_width(cr, 4);
    SetColor(cr, kLands[0].mAccentDark);
    cairo_move_to(cr, w * 0.2, 0);
    cairo_curve_to(cr, w * 0.9, h * 0.3, w * 0.1, h * 0.6, w * 0.6, h);
    cairo_stroke(cr);
    Random rnd(95);
    // Twelve leaves, from 0.1 to 0.98 of the height. They take their x from a sine of their own,
    // not from the stem's curve (halfway down it gives about 0.7 w), so bending the stem does not
    // move them. About half are turned by half a circle to point the other way.
    for (double t = 0.1; t < 1.0; t += 0.08) {
        const double x = w * (0.2 + 0.5 * std::sin(t * 3)), y = h * t;
        Leaf(cr, x, y, rnd.Range(14, 24), rnd.Range(-0.5, 0.5) + (rnd.Unit() < 0.5 ? 0 : M_PI), kLands[0].mAccent);
    }
}

// The planks share the width less 4 pixels at each end, with 2 pixels between them: a width of 108
// gives a step of 10 and planks of 8. Their lightness repeats every three planks, 0.3, 0.2 and
// 0.1. The two ropes come last and lie across all the planks.
void PaintBridge1(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 6, h / 2 + 8, w / 2, h * 0.4, 0.4);
    for (int i = 0; i < 10; ++i) {
        const double x = 4 + i * (w - 8) / 10;
        RoundedRect(cr, x, h * 0.15, (w - 8) / 10 - 2, h * 0.7, 3);
        FillVertical(cr, h * 0.15, h * 0.85, Shade(kUiWood, 0.3 - (i % 3) * 0.1), kUiWoodDark);
    }
    cairo_set_line_width(cr, 3);
    SetColor(cr, FromBytes(190, 160, 100));
    for (const double y : {h * 0.25, h * 0.75}) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
    }
    cairo_stroke(cr);
}

// All nine fronds grow from one foot near the bottom. In cairo y points down, so minus a quarter
// turn is straight up; the fan opens 0.3 radians per frond, 1.2 radians to each side of the
// upright middle one.
void PaintFern(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 6, h * 0.8, w * 0.4, h * 0.15, 0.4);
    for (int f = 0; f < 9; ++f)
        Leaf(cr, w / 2, h * 0.85, h * 0.75, -M_PI / 2 + (f - 4) * 0.3, Shade(kLands[0].mAccent, (f % 3) * -0.12));
}

// The trunk's column, 0.3 to 0.7 of the width, and its two greens are repeated in PaintCactusUp.
// The pieces match when stacked at equal width only as long as both painters keep the same
// numbers.
void PaintCactusBottom(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 8, h - 8, w * 0.4, 8, 0.45);
    RoundedRect(cr, w * 0.3, 0, w * 0.4, h - 4, w * 0.2);
    cairo_pattern_t* p = cairo_pattern_create_linear(w * 0.3, 0, w * 0.7, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.65, 0.35);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.15, 0.35, 0.15);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void PaintCactusUp(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    RoundedRect(cr, w * 0.3, 4, w * 0.4, h - 4, w * 0.2);
    // The rectangle squares off the rounded lower corners, so that the piece ends in a straight
    // cut at full width. Both shapes are filled as one path, which leaves no seam between them.
    cairo_rectangle(cr, w * 0.3, h / 2, w * 0.4, h / 2);
    cairo_pattern_t* p = cairo_pattern_create_linear(w * 0.3, 0, w * 0.7, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.65, 0.35);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.15, 0.35, 0.15);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    Ellipse(cr, w / 2, 8, 6, 5);
    SetColor(cr, FromBytes(240, 120, 160));
    cairo_fill(cr);
}

// The number k moves the leaf's foot down, turns it and darkens it: k = 0 starts at 0.4 of the
// height, tilted up by 0.25 radians, and k = 2 at 0.6, tilted down by 0.05. The length leaves 6
// pixels at either end before the turn.
void PaintBigLeaf(Canvas& canvas, const ImageSpec& spec, int k)
{
    cairo_t* cr = canvas.Cr();
    Leaf(cr, 6, spec.mHeight * (0.4 + 0.1 * k), spec.mWidth - 12, -0.25 + 0.15 * k, Shade(kLands[0].mAccent, -0.1 * k));
}

void PaintBigLeafShadow(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    Ellipse(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth * 0.45, spec.mHeight * 0.25, -0.1);
    SetColor(cr, Rgb{0, 0, 0}, 0.35);
    cairo_fill(cr);
}

void PaintHeadStone(Canvas& canvas, const ImageSpec& spec)
{
    // A carved stone head of the old people of the lands.
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 8, h - 12, w * 0.45, 12, 0.45);
    RoundedRect(cr, w * 0.15, 6, w * 0.7, h - 14, 14);
    FillVertical(cr, 6, h - 8, Shade(kLands[0].mRock, 0.3), Shade(kLands[0].mRock, -0.45));
    // Two eyes, a nose and a mouth make one path with one dark fill. The eyes mirror each other
    // about the middle, at 0.28 to 0.44 and 0.56 to 0.72 of the width.
    cairo_rectangle(cr, w * 0.28, h * 0.3, w * 0.16, h * 0.08);
    cairo_rectangle(cr, w * 0.56, h * 0.3, w * 0.16, h * 0.08);
    cairo_rectangle(cr, w * 0.45, h * 0.38, w * 0.1, h * 0.25);
    cairo_rectangle(cr, w * 0.32, h * 0.7, w * 0.36, h * 0.06);
    SetColor(cr, Shade(kLands[0].mRock, -0.6));
    cairo_fill(cr);
}

// The dark opening is a little larger than the middle line of the ring in PaintHorGateFront. At
// 100 by 100 its side edge is at 45, while the ring covers 34 to 50, so a ring laid over it at the
// same size hides the edge.
void PaintHorGateBack(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    Ellipse(cr, w / 2, h / 2, w * 0.45, h * 0.4);
    SetColor(cr, FromBytes(20, 14, 10), 0.85);
    cairo_fill(cr);
}

void PaintHorGateFront(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    cairo_set_line_width(cr, 16);
    Ellipse(cr, w / 2, h / 2, w * 0.42, h * 0.38);
    // The ring is stroked twice along the same line, so it is copied before the first stroke
    // empties the path. A width of 10 over 16 leaves a darker border of 3 pixels on both sides.
    cairo_path_t* ring = cairo_copy_path(cr);
    SetColor(cr, Shade(kLands[1].mRock, -0.3));
    cairo_stroke(cr);
    cairo_append_path(cr, ring);
    cairo_set_line_width(cr, 10);
    SetColor(cr, kLands[1].mRock);
    cairo_stroke(cr);
    cairo_path_destroy(ring);
}

void PaintHorGateGlow(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / 2, h / 2);
    // In the stretched unit space the glow is even out to 0.4 of the way to the edge and gone at
    // 1, where the ellipse touches the picture's sides. Painting the whole surface is therefore
    // enough, and the corners stay clear.
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0.4, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.6, 1, 0.8, 0.7);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.3, 0.9, 0.6, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// The sides lean in from 0.2 to 0.32 of the width, and the pointed top takes a fixed 14 pixels, so
// a taller picture lengthens only the shaft. The gradient runs across, with the light on the left.
void PaintObelisk2(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 10, h - 10, w * 0.5, 10, 0.45);
    cairo_move_to(cr, w * 0.2, h - 6);
    cairo_line_to(cr, w * 0.32, 16);
    cairo_line_to(cr, w / 2, 2);
    cairo_line_to(cr, w * 0.68, 16);
    cairo_line_to(cr, w * 0.8, h - 6);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(w * 0.2, 0, w * 0.8, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.85, 0.75, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.45, 0.36, 0.24);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void PaintObelisk(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 10, h - 10, w * 0.5, 10, 0.45);
    cairo_move_to(cr, w * 0.22, h - 6);
    cairo_line_to(cr, w * 0.3, 20);
    cairo_line_to(cr, w / 2, 4);
    cairo_line_to(cr, w * 0.7, 20);
    cairo_line_to(cr, w * 0.78, h - 6);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(w * 0.2, 0, w * 0.8, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.6, 0.6, 0.62);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.25, 0.25, 0.28);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The stars sit at fixed heights of 40, 68, 96 and 124 with a radius of 6, so a picture less
    // than 130 high loses part of the last one.
    for (int i = 0; i < 4; ++i) {
        StarPath(cr, w / 2, 40 + i * 28, 6, 3, 5, 0);
        SetColor(cr, kUiGold, 0.8);
        cairo_fill(cr);
    }
}

void PaintMonolit(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    // The round tints the slab with the colour of the stones that shatter
    // it, so the stone is pale and nearly grey: the tint alone gives it its
    // colour, with the shading and the carved rings kept light.
    SoftShadow(cr, w / 2 + 10, h - 10, w * 0.5, 10, 0.45);
    RoundedRect(cr, w * 0.15, 4, w * 0.7, h - 10, 8);
    cairo_pattern_t* face = cairo_pattern_create_linear(w * 0.15, 0, w * 0.85, 0);
    cairo_pattern_add_color_stop_rgb(face, 0, 0.97, 0.97, 0.96);
    cairo_pattern_add_color_stop_rgb(face, 0.55, 0.9, 0.9, 0.89);
    cairo_pattern_add_color_stop_rgb(face, 1, 0.7, 0.7, 0.7);
    cairo_set_source(cr, face);
    // The path is kept after the fill because the outline below strokes the same shape.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    cairo_set_line_width(cr, 2);
    SetColor(cr, FromBytes(150, 150, 150));
    cairo_stroke(cr);
    cairo_set_line_width(cr, 3);
    SetColor(cr, FromBytes(175, 175, 172));
    // Every ring is stroked before the next begins; left in one path, the circles would be joined
    // by lines.
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, w / 2, 30 + i * 30, 8, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
}

// A petal is turned to lie along its own ray, and the petals are 72 degrees apart. With a width of
// 100 a petal runs from 1.5 to 43.5 from the centre, so it stays inside the picture, and the gold
// heart of radius 11 hides the inner ends.
void PaintRedFlower(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0;
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5;
        Ellipse(cr, c + std::cos(a) * c * 0.45, c + std::sin(a) * c * 0.45, c * 0.42, c * 0.26, a);
        SetColor(cr, FromBytes(220, 40, 50));
        cairo_fill(cr);
    }
    cairo_arc(cr, c, c, c * 0.22, 0, 2 * M_PI);
    SetColor(cr, kUiGold);
    cairo_fill(cr);
}

void PaintJungleShadow(Canvas& canvas, const ImageSpec& spec)
{
    // Canopy shadow swaying over four cels.
    cairo_t* cr = canvas.Cr();
    const int cel = spec.CelWidth();
    for (int k = 0; k < spec.mCols; ++k) {
        // The generator starts again with the same seed in every cel, so each blob keeps its size
        // and place and only the sine moves it. A generator shared by the cels would make the
        // shadows jump.
        Random rnd(113);
        cairo_save(cr);
        // Blobs near a border would spill into the neighbouring cel. The clip has to be undone for
        // every cel, as cairo only narrows a clip and the next one would be left empty.
        cairo_rectangle(cr, k * cel, 0, cel, spec.mHeight);
        cairo_clip(cr);
        for (int i = 0; i < 18; ++i) {
            // Each cel advances the sway by a quarter turn, so a fifth cel would equal the first
            // and four of them loop smoothly. The first blob goes 0, 4, 0, -4 pixels; the others
            // start at other phases.
            const double x = k * cel + rnd.Unit() * cel + 4 * std::sin(k * M_PI / 2 + i);
            Ellipse(cr, x, rnd.Unit() * spec.mHeight, rnd.Range(12, 30), rnd.Range(8, 16), rnd.Range(0, 3));
            SetColor(cr, Rgb{0, 0.05, 0}, 0.25);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
}

// Ten overlapping dark discs fade out to nothing at their rims. Their heights and radii fit
// exactly: the highest centre, 0.35, less the largest radius, 0.35, is 0, so no disc is cut at the
// top, and the same holds at the bottom.
void PaintCloud1(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    Random rnd(114);
    for (int i = 0; i < 10; ++i) {
        const double x = spec.mWidth * rnd.Range(0.2, 0.8), y = spec.mHeight * rnd.Range(0.35, 0.65);
        const double r = spec.mHeight * rnd.Range(0.2, 0.35);
        cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
        cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.25);
        cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
        cairo_set_source(cr, p);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

// The flag only picks the seed and thereby the outline; the size comes from the picture. The stone
// sits at 0.45 instead of the middle to leave room at the lower right for its shadow.
void PaintRock(Canvas& canvas, const ImageSpec& spec, bool big)
{
    Random rnd(big ? 237 : 238);
    Boulder(canvas.Cr(), rnd, spec.mWidth * 0.45, spec.mHeight * 0.45, std::min(spec.mWidth, spec.mHeight) * 0.38,
            kLands[0].mRock);
}

// The slab keeps 4 pixels free at the left and top and 8 at the right and bottom, where the shadow
// shows.
void PaintSlab1(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    SoftShadow(cr, spec.mWidth / 2.0 + 6, spec.mHeight / 2.0 + 6, spec.mWidth / 2.0 - 4, spec.mHeight / 2.0 - 4, 0.4);
    BevelPanel(cr, 4, 4, spec.mWidth - 12, spec.mHeight - 12, 6, kLands[1].mRock, 3);
}

namespace {

/// Wall texture per land, clipped to the wall rectangle: planks, mud
/// bricks, reed bundles or fitted stone blocks.
void WallTexture(cairo_t* cr, Random& rnd, int land, double x, double y, double w, double h, const Rgb& wall)
{
    // The patterns step in fixed sizes and may run past the wall's edges, so the clip trims them;
    // restoring drops the clip again for the roof and door.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_set_line_width(cr, 1.2);
    switch (land) {
    case 0:  // vertical planks
        // Planks are 13 wide every 14 pixels, and the dark seam is centred in the gap at 13.5.
        for (double px = x; px < x + w; px += 14) {
            cairo_rectangle(cr, px, y, 13, h);
            SetColor(cr, Shade(wall, rnd.Range(-0.15, 0.1)));
            cairo_fill(cr);
            cairo_move_to(cr, px + 13.5, y);
            cairo_line_to(cr, px + 13.5, y + h);
            SetColor(cr, Shade(wall, -0.6), 0.8);
            cairo_stroke(cr);
        }
        break;
    case 1:  // mud bricks in courses
    case 4:  // stone blocks, larger
        {
            // Odd courses start half a brick further left, 14 pixels for mud bricks and 22 for
            // stone, so that the joints do not line up. The braces around this block are needed
            // because C++ does not allow a jump to a later label past initialised variables.
            const double bw = land == 1 ? 28 : 44, bh = land == 1 ? 14 : 24;
            int row = 0;
            for (double py = y; py < y + h; py += bh, ++row)
                for (double px = x - (row % 2) * bw / 2; px < x + w; px += bw)
                    BevelPanel(cr, px + 1, py + 1, bw - 2, bh - 2, 2, Shade(wall, rnd.Range(-0.12, 0.1)), 1.5);
        }
        break;
    default:  // reed bundles, tied
        for (double px = x; px < x + w; px += 10) {
            cairo_rectangle(cr, px, y, 9, h);
            FillVertical(cr, y, y + h, Shade(wall, rnd.Range(0.0, 0.25)), Shade(wall, -0.35));
            for (double ty = y + 18; ty < y + h; ty += 36) {
                cairo_rectangle(cr, px, ty, 9, 3);
                SetColor(cr, Shade(wall, -0.55));
                cairo_fill(cr);
            }
        }
        break;
    }
    cairo_restore(cr);
}

/// A roof of thatch strokes or slabs over the triangle (x0..x1, top).
void RoofTexture(cairo_t* cr, Random& rnd, double x0, double x1, double base, double top, const Rgb& roof, bool thatch)
{
    // The corners must be the same as those of the roof PaintHouse has just filled, or the texture
    // will not cover it.
    const double mid = (x0 + x1) / 2;
    cairo_save(cr);
    cairo_move_to(cr, x0, base);
    cairo_line_to(cr, mid, top);
    cairo_line_to(cr, x1, base);
    cairo_close_path(cr);
    cairo_clip(cr);
    cairo_set_line_width(cr, 1.3);
    if (thatch) {
        // Strokes are scattered over the whole box around the triangle, and the clip drops those
        // that fall outside, about half. Each leans away from the ridge: 100 pixels right of the
        // middle, its lower end goes 8 further right.
        for (int i = 0; i < 260; ++i) {
            const double x = rnd.Range(x0, x1), y = rnd.Range(top, base);
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + (x - mid) * 0.08, y + rnd.Range(8, 18));
            SetColor(cr, Shade(roof, rnd.Range(-0.4, 0.3)), 0.8);
            cairo_stroke(cr);
        }
    } else {
        for (double y = top; y < base; y += 12) {
            cairo_move_to(cr, x0, y);
            cairo_line_to(cr, x1, y);
            SetColor(cr, Shade(roof, -0.5), 0.7);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

} // namespace

// The land must be 0 to 4. The glacier's house is a dome with its own drawing and returns early;
// the other four share one layout of wall, roof, door and windows, and the land changes its
// colours, heights and extras. New parts have to be placed by depth in this sequence.
void PaintHouse(Canvas& canvas, const ImageSpec& spec, int land)
{
    // Each land's dwelling: jungle stilt hut, desert mud house, glacier
    // igloo, swamp reed hut, volcano stone hall.
    cairo_t* cr = canvas.Cr();
    const LandPalette& p = kLands[land];
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 14, h - 24, w * 0.45, 22, 0.5);
    Ellipse(cr, w / 2, h - 30, w * 0.46, 24);
    FillVertical(cr, h - 54, h - 6, Shade(p.mGround, 0.15), Shade(p.mGround, -0.3));
    Random rnd(381 + land);
    if (land == 2) {  // igloo of snow blocks
        const double cx = w / 2, base = h - 40, r = w * 0.32;
        // With y pointing down, the arc from half a turn to a full turn passes over the top, and
        // closing it gives the flat base.
        cairo_arc(cr, cx, base, r, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        cairo_pattern_t* dome = cairo_pattern_create_radial(cx - r * 0.4, base - r * 0.8, 10, cx, base, r * 1.1);
        cairo_pattern_add_color_stop_rgb(dome, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(dome, 0.7, p.mGround.r, p.mGround.g, p.mGround.b);
        cairo_pattern_add_color_stop_rgb(dome, 1, p.mAccentDark.r, p.mAccentDark.g, p.mAccentDark.b);
        cairo_set_source(cr, dome);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.5);
        for (int row = 1; row < 6; ++row) {
            const double y = base - row * r / 6;
            // Half the length of a course at this height, from the circle's equation: with r = 96
            // the third course is 48 up and reaches about 83 to each side.
            const double half = std::sqrt(std::max(0.0, r * r - (base - y) * (base - y)));
            cairo_move_to(cr, cx - half, y);
            cairo_line_to(cr, cx + half, y);
            SetColor(cr, p.mAccentDark, 0.5);
            cairo_stroke(cr);
            // The upright joints go from a course line down to the one below, every 28 pixels, and
            // odd courses start 14 further in so that the joints are staggered.
            for (double bx = cx - half + (row % 2) * 14; bx < cx + half; bx += 28) {
                cairo_move_to(cr, bx, y);
                cairo_line_to(cr, bx, y + r / 6);
                cairo_stroke(cr);
            }
        }
        cairo_arc(cr, cx, base, w * 0.09, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        FillVertical(cr, base - w * 0.09, base, FromBytes(30, 50, 80), FromBytes(60, 90, 130));
        return;
    }
    const Rgb wall = land == 0 ? kUiWood : land == 1 ? p.mAccent : land == 3 ? FromBytes(150, 140, 80) : p.mRock;
    const Rgb roof = land == 4 ? Shade(p.mRock, -0.4) : land == 1 ? Shade(p.mAccent, 0.2) : FromBytes(200, 170, 90);
    // The jungle hut's wall ends higher, to leave room for its stilts. With a height of 200 it
    // ends at 144 and the posts go down to 166, while the other walls end at 174.
    const double top = land == 0 ? h * 0.38 : h * 0.45;
    const double wallH = h * (land == 0 ? 0.34 : 0.42);
    if (land == 0) {
        for (const double x : {w * 0.27, w * 0.5, w * 0.73}) {
            // The posts begin 4 pixels above the wall's foot and are painted before the wall,
            // which covers their tops so that no gap shows.
            cairo_rectangle(cr, x - 5, top + wallH - 4, 10, h - 34 - (top + wallH - 4));
            FillVertical(cr, top + wallH, h - 34, Shade(kUiWood, 0.2), kUiWoodDark);
        }
        // A ladder up to the door.
        cairo_set_line_width(cr, 3);
        SetColor(cr, kUiWoodDark);
        cairo_move_to(cr, w * 0.45, top + wallH);
        cairo_line_to(cr, w * 0.42, h - 36);
        cairo_move_to(cr, w * 0.55, top + wallH);
        cairo_line_to(cr, w * 0.58, h - 36);
        cairo_stroke(cr);
        for (double y = top + wallH + 12; y < h - 40; y += 14) {
            cairo_move_to(cr, w * 0.44, y);
            cairo_line_to(cr, w * 0.56, y);
        }
        cairo_stroke(cr);
    }
    SoftShadow(cr, w / 2 + 10, top + wallH / 2 + 10, w * 0.3, wallH / 2, 0.4);
    WallTexture(cr, rnd, land, w * 0.22, top, w * 0.56, wallH, wall);
    // Light from the top left: the wall darkens to the right.
    cairo_rectangle(cr, w * 0.22, top, w * 0.56, wallH);
    // The light is laid over the finished texture as a thin veil, so every plank or brick takes
    // part in the same shading. Door and windows come later and keep their own colours.
    cairo_pattern_t* light = cairo_pattern_create_linear(w * 0.22, 0, w * 0.78, 0);
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 1, 0.9, 0.12);
    cairo_pattern_add_color_stop_rgba(light, 1, 0, 0, 0, 0.3);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
    // Roof, its texture and its eave's shadow on the wall.
    cairo_rectangle(cr, w * 0.22, top + 6, w * 0.56, 10);
    // The strip reaches 16 pixels below the wall's top and the roof, painted next, covers it down
    // to 8, so 8 pixels of shadow stay in sight under the eave.
    FillVertical(cr, top + 6, top + 16, Rgb{0, 0, 0}, Rgb{0, 0, 0}, 0.3);
    cairo_move_to(cr, w * 0.12, top + 8);
    cairo_line_to(cr, w / 2, top - h * 0.3);
    cairo_line_to(cr, w * 0.88, top + 8);
    cairo_close_path(cr);
    FillVertical(cr, top - h * 0.3, top + 8, Shade(roof, 0.3), Shade(roof, -0.35));
    // Only the volcano's hall gets slab lines; the jungle, desert and swamp roofs are thatched.
    RoofTexture(cr, rnd, w * 0.12, w * 0.88, top + 8, top - h * 0.3, roof, land != 4);
    // Door and a window, lit from within.
    RoundedRect(cr, w * 0.44, top + wallH * 0.38, w * 0.12, wallH * 0.62, 6);
    FillVertical(cr, top + wallH * 0.38, top + wallH, FromBytes(30, 20, 12), FromBytes(70, 46, 24));
    for (const double x : {w * 0.28, w * 0.64}) {
        RoundedRect(cr, x, top + wallH * 0.25, w * 0.08, wallH * 0.25, 3);
        FillVertical(cr, top + wallH * 0.25, top + wallH * 0.5, FromBytes(255, 210, 120), FromBytes(200, 120, 40));
        RoundedRect(cr, x, top + wallH * 0.25, w * 0.08, wallH * 0.25, 3);
        cairo_set_line_width(cr, 2);
        SetColor(cr, kUiWoodDark);
        cairo_stroke(cr);
    }
    if (land == 4) {
        // Lava light in the stone hall's seams.
        cairo_rectangle(cr, w * 0.22, top + wallH - 6, w * 0.56, 6);
        FillVertical(cr, top + wallH - 6, top + wallH, p.mAccent, p.mAccentDark, 0.8);
    }
}

void PaintHouseUpgrade(Canvas& canvas, const ImageSpec& spec, int land, int upgrade, int piece)
{
    // The six upgrades of a house: 1 fence, 2 garden, 3 totem, 4 roof
    // ornament, 5 lanterns, 6 treasures; a numbered piece is one stage of
    // its upgrade and differs from its siblings by its seed.
    cairo_t* cr = canvas.Cr();
    const LandPalette& p = kLands[land];
    const double w = spec.mWidth, h = spec.mHeight;
    // Land, upgrade and piece give each picture its own seed, as long as pieces stay below 50:
    // land 2, upgrade 3, piece 1 gives 2151. Upgrades 3, 4 and 5 draw nothing from it.
    Random rnd(static_cast<uint32_t>(land * 1000 + upgrade * 50 + piece));
    SoftShadow(cr, w / 2 + 5, h - 12, w * 0.4, 9, 0.4);
    switch (upgrade) {
    case 1:
        for (int i = 0; i < 5; ++i) {
            // The posts stand at fixed pixels, 10 to 82, and the last ends at 90 whatever the
            // picture's width.
            const double x = 10 + i * 18;
            cairo_rectangle(cr, x, h * 0.35 + rnd.Range(-4, 4), 8, h * 0.5);
            FillVertical(cr, h * 0.3, h * 0.9, Shade(kUiWood, 0.3), kUiWoodDark);
        }
        break;
    case 2:
        // The leaves fan out from one foot, at most 1.2 radians from upright, and the blossoms are
        // painted over them.
        for (int i = 0; i < 7; ++i)
            Leaf(cr, w / 2, h * 0.85, rnd.Range(20, 40), -M_PI / 2 + rnd.Range(-1.2, 1.2), p.mAccent);
        for (int i = 0; i < 3; ++i) {
            cairo_arc(cr, w / 2 + rnd.Range(-25, 25), h * rnd.Range(0.3, 0.6), 5, 0, 2 * M_PI);
            SetColor(cr, kStoneColours[rnd.Below(6)].mBody);
            cairo_fill(cr);
        }
        break;
    case 3:
        RoundedRect(cr, w * 0.35, h * 0.1, w * 0.3, h * 0.8, 6);
        FillVertical(cr, h * 0.1, h * 0.9, Shade(p.mRock, 0.3), Shade(p.mRock, -0.4));
        for (int i = 0; i < 3; ++i) {
            cairo_rectangle(cr, w * 0.4, h * (0.2 + 0.22 * i), w * 0.2, 5);
            // The land shifts the order of the bands' colours, wrapping round after the sixth:
            // land 4 uses entries 4, 5 and 0.
            SetColor(cr, kStoneColours[(i + land) % 6].mBody);
            cairo_fill(cr);
        }
        break;
    case 4:
        cairo_move_to(cr, w * 0.1, h * 0.8);
        cairo_line_to(cr, w / 2, h * 0.15);
        cairo_line_to(cr, w * 0.9, h * 0.8);
        cairo_close_path(cr);
        FillVertical(cr, h * 0.15, h * 0.8, Shade(kUiGold, 0.3), Shade(kUiGold, -0.4));
        break;
    case 5:
        cairo_set_line_width(cr, 2);
        SetColor(cr, kUiWoodDark);
        cairo_move_to(cr, w / 2, 0);
        cairo_line_to(cr, w / 2, h * 0.35);
        cairo_stroke(cr);
        {
            // The glow comes before the lantern's body so that it shines from behind it. Its
            // radius of 0.4 of the width equals the arc filled below, where it has faded to
            // nothing.
            cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h * 0.55, 2, w / 2, h * 0.55, w * 0.4);
            cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.9, 0.5, 0.8);
            cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.7, 0.2, 0);
            cairo_set_source(cr, glow);
            cairo_arc(cr, w / 2, h * 0.55, w * 0.4, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(glow);
        }
        RoundedRect(cr, w * 0.4, h * 0.35, w * 0.2, h * 0.35, 5);
        SetColor(cr, kUiGold, 0.9);
        cairo_fill(cr);
        break;
    default:
        // Pieces 0 to 3 show three to six gems, and piece 4 starts again at three.
        for (int i = 0; i < 3 + piece % 4; ++i) {
            const double x = w * rnd.Range(0.25, 0.75), y = h * rnd.Range(0.45, 0.75);
            ShadedSphere(cr, x, y, rnd.Range(6, 11), kStoneColours[rnd.Below(6)].mBody);
        }
        break;
    }
}

} // namespace DataGen
