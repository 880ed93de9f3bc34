/*
 * Draws the dinosaur launcher, the flying pteranodon, the skull and the bones and eggs of the
 * scenery as cairo vector shapes. Each painter takes the canvas's context and lays shapes back to
 * front, so later shapes cover earlier ones and the order of the blocks matters. The three machine
 * painters only choose a pose and pass it to DinoBody, while the head is a separate picture that
 * sinks by the same amount. Some painters use fixed coordinates made for one image size, others
 * scale from the ImageSpec. Nothing is kept between calls and nothing is returned; drawing errors
 * stay in the cairo context for the caller to check.
 */
#include "tools/datagen/Creatures.h"

#include "tools/datagen/Canvas.h"
#include "tools/datagen/ImageCatalogue.h"
#include "tools/datagen/Palette.h"

#include <cmath>

namespace DataGen {

namespace {

// Shared by the body and the head, which are separate pictures, so a change here keeps both in the
// same skin colour.
constexpr Rgb kDinoSkin = FromBytes(92, 150, 70);
constexpr Rgb kDinoBelly = FromBytes(214, 196, 120);
// Used for the toes and teeth of the dinosaur as well as for the skull and the skeleton.
constexpr Rgb kBone = FromBytes(232, 222, 196);

/// The launcher's body: a squat dinosaur seen from behind, its back under
/// the head, legs set by the walk phase (radians) and crouch (0..1).
void DinoBody(cairo_t* cr, double crouch, double walk)
{
    // Full crouch lowers the body by 8 units. PaintDinoHead uses the same factor, so change both
    // together or the head parts from the body.
    const double drop = crouch * 8;
    // Legs first, under the body.
    for (int side = -1; side <= 1; side += 2) {
        // The right leg runs half a cycle (pi) behind the left, so they swing in opposite
        // directions. The clamp on the cosine keeps a foot on the ground for half of the cycle: at
        // walk 0 the left foot is lifted by 4 and the right by 0.
        const double swing = std::sin(walk + (side > 0 ? M_PI : 0)) * 6;
        const double lift = std::max(0.0, std::cos(walk + (side > 0 ? M_PI : 0))) * 4;
        const double x = 56.5 + side * 30 + swing;
        // An ellipse is a unit circle drawn under a scaled matrix. The path survives
        // cairo_restore, so the fill that follows works in unscaled coordinates and the gradient's
        // y values mean what they say. The same pattern recurs below.
        cairo_save(cr);
        cairo_translate(cr, x, 66 - lift);
        cairo_scale(cr, 11, 9);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        FillVertical(cr, 56, 76, Shade(kDinoSkin, 0.1), Shade(kDinoSkin, -0.5));
        for (int toe = -1; toe <= 1; ++toe) {
            cairo_arc(cr, x + toe * 5, 74 - lift, 2, 0, 2 * M_PI);
            SetColor(cr, kBone);
            cairo_fill(cr);
        }
    }
    // Tail to the left, body.
    cairo_move_to(cr, 20, 50 + drop);
    cairo_curve_to(cr, 8, 52 + drop, 2, 62, 6, 70);
    cairo_curve_to(cr, 14, 64, 22, 62 + drop, 30, 60 + drop);
    cairo_close_path(cr);
    FillVertical(cr, 48, 72, kDinoSkin, Shade(kDinoSkin, -0.45));
    cairo_save(cr);
    cairo_translate(cr, 56.5, 46 + drop);
    // Crouching also flattens the body: its half height goes from 22 to 19 while its centre drops
    // from 46 to 54, so the top moves from 24 to 35 but the bottom only from 68 to 73.
    cairo_scale(cr, 40, 22 - crouch * 3);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    // The inner circle sits up and to the left of the body's centre, which puts the highlight on
    // the side the light comes from. Both circles move with the crouch.
    cairo_pattern_t* p = cairo_pattern_create_radial(42, 34 + drop, 4, 56.5, 46 + drop, 44);
    const Rgb hi = Shade(kDinoSkin, 0.35), lo = Shade(kDinoSkin, -0.5);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.6, kDinoSkin.r, kDinoSkin.g, kDinoSkin.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Back plates.
    for (int i = 0; i < 5; ++i) {
        const double x = 30 + i * 13;
        // The distance from the middle plate lowers the outer ones: the offsets are 4, 2, 0, 2, 4,
        // so the row follows the curve of the back.
        StarPath(cr, x, 28 + drop + std::abs(i - 2) * 2, 6, 3, 3, 0);
        SetColor(cr, FromBytes(220, 120, 40));
        cairo_fill(cr);
    }
    // The harness the rope is tied to, at y 46.
    cairo_rectangle(cr, 0, 44 + drop * 0.3, 113, 5);
    FillVertical(cr, 44, 49, Shade(kUiWood, 0.3), kUiWoodDark);
}

} // namespace

// The rest pose, the same picture as crouch 0 or walk step 0.
void PaintMachine(Canvas& canvas, const ImageSpec&)
{
    DinoBody(canvas.Cr(), 0, 0);
}

// Everything is placed around the stone's centre and the jaw radius, so opening the mouth or
// crouching moves the jaws, teeth, eyes and nostrils together. The teeth come after both jaws
// because they overlap their inner edges.
void PaintDinoHead(Canvas& canvas, const ImageSpec&, double crouch, bool open)
{
    // The head holds the stone between its jaws: the stone's centre lies at
    // (58, 26) and stays free, the upper jaw arches over it with the eyes,
    // the lower jaw cups it from below.
    cairo_t* cr = canvas.Cr();
    const double drop = crouch * 8;
    const double cx = 58, cy = 26 + drop;
    const double gap = open ? 9 : 2;  // how far the jaws stand off the stone
    // The inner radius of both jaws: 18 when closed, 25 when open.
    const double r = 16 + gap;
    // Lower jaw: a crescent under the stone.
    cairo_new_path(cr);
    // With y pointing down, angles from 0 to pi lie below the centre. The outer arc runs one way
    // and the inner one back, and cairo joins them with a straight line. The inner arc is shorter,
    // which gives the crescent slanted ends.
    cairo_arc(cr, cx, cy, r + 9, M_PI * 0.08, M_PI * 0.92);
    cairo_arc_negative(cr, cx, cy, r, M_PI * 0.85, M_PI * 0.15);
    cairo_close_path(cr);
    FillVertical(cr, cy, cy + r + 9, Shade(kDinoBelly, 0.1), Shade(kDinoSkin, -0.4));
    // Upper jaw: a heavier crescent over it, with the brow and the eyes.
    cairo_new_path(cr);
    // The same construction with angles from pi to 2 pi, above the centre. The centre is raised by
    // 2, and the teeth of this jaw must use the same raised centre.
    cairo_arc(cr, cx, cy - 2, r + 14, M_PI * 1.02, M_PI * 1.98);
    cairo_arc_negative(cr, cx, cy - 2, r, M_PI * 1.9, M_PI * 1.1);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 14, cy - r - 8, 2, cx, cy - 2, r + 16);
    const Rgb hi = Shade(kDinoSkin, 0.4), lo = Shade(kDinoSkin, -0.45);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.6, kDinoSkin.r, kDinoSkin.g, kDinoSkin.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Teeth along both jaws, pointing at the stone.
    for (int i = 0; i < 5; ++i) {
        // Upper teeth stand at 1.2 pi to 1.8 pi, evenly about straight up (1.5 pi); the lower ones
        // at 0.2 pi to 0.8 pi, evenly about straight down.
        const double a = M_PI * (1.2 + 0.15 * i);
        const double tx = cx + std::cos(a) * r, ty = cy - 2 + std::sin(a) * r;
        // (-sin, cos) is the direction along the jaw's edge, so the base is 5 wide and centred on
        // the edge; the tip lies 4 further in, towards the stone.
        cairo_move_to(cr, tx - 2.5 * std::sin(a), ty + 2.5 * std::cos(a));
        cairo_line_to(cr, tx - std::cos(a) * 4, ty - std::sin(a) * 4);
        cairo_line_to(cr, tx + 2.5 * std::sin(a), ty - 2.5 * std::cos(a));
        cairo_close_path(cr);
        const double b = M_PI * (0.2 + 0.15 * i);
        const double bx = cx + std::cos(b) * r, by = cy + std::sin(b) * r;
        cairo_move_to(cr, bx - 2 * std::sin(b), by + 2 * std::cos(b));
        cairo_line_to(cr, bx - std::cos(b) * 3.5, by - std::sin(b) * 3.5);
        cairo_line_to(cr, bx + 2 * std::sin(b), by - 2 * std::cos(b));
        cairo_close_path(cr);
    }
    SetColor(cr, kBone);
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        // The eyes move out and up as the mouth opens: without crouch they are at x 38 and 78, y
        // 12 when closed, and at x 31 and 85, y 5 when open.
        const double ex = cx + side * (r + 2), ey = cy - r + 4;
        cairo_arc(cr, ex, ey, 6, 0, 2 * M_PI);
        SetColor(cr, Shade(kDinoSkin, -0.5));
        cairo_fill(cr);
        cairo_arc(cr, ex, ey, 4.5, 0, 2 * M_PI);
        SetColor(cr, Rgb{1, 0.97, 0.8});
        cairo_fill(cr);
        cairo_arc(cr, ex + side * 0.8, ey + 0.8, 2.2, 0, 2 * M_PI);
        SetColor(cr, Rgb{0.05, 0.05, 0.05});
        cairo_fill(cr);
        // The glint is up and to the left in both eyes, following the light, whereas the pupils
        // above are mirrored by side.
        cairo_arc(cr, ex - 1.2, ey - 1.5, 0.9, 0, 2 * M_PI);
        SetColor(cr, Rgb{1, 1, 1});
        cairo_fill(cr);
    }
    // Nostrils on the snout's ridge.
    for (int side = -1; side <= 1; side += 2) {
        Ellipse(cr, cx + side * 5, cy - r - 7, 1.8, 1.2);
        SetColor(cr, Shade(kDinoSkin, -0.6));
        cairo_fill(cr);
    }
}

void PaintDinoMachineCrouch(Canvas& canvas, const ImageSpec&, double crouch)
{
    DinoBody(canvas.Cr(), crouch, 0);
}

void PaintDinoMachineMove(Canvas& canvas, const ImageSpec&, int step)
{
    // Fourteen steps make one full turn, so step 14 would equal step 0 and the walk loops without
    // a jump. Step 7 is the pose with the legs' roles swapped.
    DinoBody(canvas.Cr(), 0, 2 * M_PI * step / 14);
}

void PaintDinoSun(Canvas& canvas, const ImageSpec& spec, int frame)
{
    // A warm glow behind the head, breathing over the cycle.
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    // Ranges from 0.5 to 1 and repeats after 9 frames; it drives the glow's opacity and also the
    // length and opacity of the rays.
    const double pulse = 0.75 + 0.25 * std::sin(2 * M_PI * frame / 9);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    // Scaling to half the image size turns the unit-radius gradient into an ellipse that touches
    // the edges. Its last stop has alpha 0, so painting the whole surface leaves the corners
    // clear.
    cairo_scale(cr, w / 2, h / 2);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.6, 0.55 * pulse);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.75, 0.3, 0.25 * pulse);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.6, 0.2, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
    cairo_set_line_width(cr, 1.5);
    for (int i = 0; i < 12; ++i) {
        // Rays are pi / 6 (0.524) apart and turn by 0.06 a frame. From frame 8 (0.48) back to
        // frame 0 each ray lands near its neighbour's place, a step of about 0.044, so the loop
        // looks almost even.
        const double a = i * M_PI / 6 + frame * 0.06;
        cairo_move_to(cr, w / 2 + std::cos(a) * 16, h / 2 + std::sin(a) * 8);
        cairo_line_to(cr, w / 2 + std::cos(a) * (40 + 10 * pulse), h / 2 + std::sin(a) * (20 + 5 * pulse));
    }
    SetColor(cr, Rgb{1, 0.9, 0.5}, 0.25 * pulse);
    cairo_stroke(cr);
}

void PaintDinoShadow(Canvas& canvas, const ImageSpec& spec)
{
    // The ellipse reaches from 25% to 95% of the height and across the full width, so it stays
    // inside the image.
    SoftShadow(canvas.Cr(), spec.mWidth / 2.0, spec.mHeight * 0.6, spec.mWidth / 2.0, spec.mHeight * 0.35, 0.45);
}

void PaintDinoRope(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    cairo_rectangle(cr, 0, 2, w, h - 4);
    FillVertical(cr, 2, h - 2, FromBytes(200, 170, 110), FromBytes(110, 80, 40));
    // Twist marks at a pitch that divides the tile, so tiles join.
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, FromBytes(90, 60, 30), 0.8);
    // The tile's width must stay a multiple of 10 for the seam to vanish. At width 40 the marks
    // start at 0, 10, 20 and 30, and the next tile's first mark continues the row.
    for (double x = 0; x < w; x += 10) {
        cairo_move_to(cr, x, 2);
        cairo_line_to(cr, x + 6, h - 2);
    }
    cairo_stroke(cr);
}

// Bird and shadow share one set of outlines, so the shadow's wing beat matches the bird's cel by
// cel. Only the colours and the wing outline differ.
void PaintPteronodon(Canvas& canvas, const ImageSpec& spec, bool shadow)
{
    // Seen from above, flying up the cel; the wings beat over 17 cels.
    cairo_t* cr = canvas.Cr();
    const int cel = spec.CelWidth();
    const Rgb skin = FromBytes(170, 110, 80);
    for (int k = 0; k < spec.mCols; ++k) {
        // Runs from 1 through -1 and back over the columns, so the last cel leads into the first.
        const double beat = std::cos(2 * M_PI * k / spec.mCols);
        const double cx = k * cel + cel / 2.0, cy = spec.mHeight / 2.0;
        // Half the wingspan goes from 0.3 to 0.48 of a cel. In a cel 100 wide that is 30 to 48,
        // just short of the 50 at its edge.
        const double span = cel * (0.3 + 0.18 * (beat + 1) / 2);
        cairo_save(cr);
        cairo_rectangle(cr, k * cel, 0, cel, spec.mHeight);
        // Keeps each cel's drawing out of its neighbours. The matching restore at the end of the
        // loop must stay, because clips intersect and the next cel's clip would otherwise be
        // empty.
        cairo_clip(cr);
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, cx + side * 4, cy - 6);
            cairo_curve_to(cr, cx + side * span * 0.6, cy - 20 - 10 * beat, cx + side * span, cy - 10 * beat, cx + side * span,
                           cy + 4 - 6 * beat);
            cairo_curve_to(cr, cx + side * span * 0.6, cy + 6, cx + side * span * 0.3, cy + 14, cx + side * 4, cy + 10);
            cairo_close_path(cr);
        }
        // Filling consumes the path, so a copy is kept for drawing the outline afterwards. It is
        // owned here and must be destroyed on both branches.
        cairo_path_t* wings = cairo_copy_path(cr);
        if (shadow) {
            SetColor(cr, Rgb{0, 0, 0}, 0.35);
            cairo_fill(cr);
        } else {
            FillVertical(cr, cy - 30, cy + 14, Shade(skin, 0.3), Shade(skin, -0.45));
            cairo_append_path(cr, wings);
            cairo_set_line_width(cr, 1.2);
            SetColor(cr, Shade(skin, -0.6));
            cairo_stroke(cr);
        }
        cairo_path_destroy(wings);
        // Body, head with crest pointing up the cel, tail.
        cairo_save(cr);
        cairo_translate(cr, cx, cy + 2);
        cairo_scale(cr, 6, 18);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_move_to(cr, cx - 4, cy - 14);
        cairo_line_to(cr, cx, cy - 34);
        cairo_line_to(cr, cx + 4, cy - 14);
        cairo_close_path(cr);
        cairo_move_to(cr, cx - 3, cy - 16);
        cairo_line_to(cr, cx, cy - 4);
        cairo_line_to(cr, cx + 10, cy - 22);
        cairo_close_path(cr);
        if (shadow)
            SetColor(cr, Rgb{0, 0, 0}, 0.35);
        else
            SetColor(cr, Shade(skin, -0.1));
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

namespace {

// The skull is seen from the side, snout to the right (levels mirror it).
// Its eye follows the level controller's glare offsets for the six mouth
// frames, drawn at (7 + x, 26 + y).
constexpr double kSkullEyes[6][2] = {{50, 44}, {48, 44}, {44, 41}, {37, 39}, {31, 38}, {29, 38}};

} // namespace

void PaintDoomskullBottom(Canvas& canvas, const ImageSpec&)
{
    cairo_t* cr = canvas.Cr();
    SoftShadow(cr, 70, 102, 48, 9, 0.45);
    // The throat, seen only while the upper skull lifts.
    Ellipse(cr, 74, 80, 30, 16);
    SetColor(cr, FromBytes(40, 8, 6));
    cairo_fill(cr);
    SoftShadow(cr, 74, 80, 20, 10, 0.6);
    // Lower jaw: from the hinge at the back to the chin, teeth pointing up.
    cairo_move_to(cr, 22, 78);
    cairo_curve_to(cr, 30, 100, 70, 104, 108, 96);
    cairo_line_to(cr, 110, 88);
    cairo_curve_to(cr, 80, 94, 50, 92, 36, 76);
    cairo_close_path(cr);
    FillVertical(cr, 76, 104, kBone, Shade(kBone, -0.45));
    for (int t = 0; t < 6; ++t) {
        // The row of teeth rises slightly towards the chin: the base goes from y 92 at the first
        // tooth to y 90 at the sixth.
        const double x = 58 + t * 8.5, y = 92 - t * 0.4;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 3, y - 9);
        cairo_line_to(cr, x + 6, y);
        cairo_close_path(cr);
    }
    FillVertical(cr, 82, 92, Rgb{1, 1, 0.95}, Shade(kBone, -0.2));
}

void PaintDoomskullUp(Canvas& canvas, const ImageSpec&, int frame)
{
    cairo_t* cr = canvas.Cr();
    // The frame indexes the table unchecked and must be 0 to 5. The eye moves from (57, 70) in
    // frame 0 to (36, 64) in frame 5.
    const double ex = 7 + kSkullEyes[frame][0], ey = 26 + kSkullEyes[frame][1];
    cairo_save(cr);
    cairo_translate(cr, ex, ey);
    // The origin is now the eye, so the tilt turns the skull about it and the socket drawn at (0,
    // 0) stays exactly on the table's position. A negative angle lifts the snout on the right, by
    // 0.35 radians in frame 5.
    cairo_rotate(cr, -0.07 * frame);  // the skull tilts back as the mouth opens
    // Cranium and snout as one outline, lit from the top left.
    cairo_move_to(cr, -44, 4);
    cairo_curve_to(cr, -52, -30, -20, -46, 4, -40);
    cairo_curve_to(cr, 24, -36, 40, -20, 50, -6);
    cairo_curve_to(cr, 56, 4, 54, 16, 46, 22);
    cairo_line_to(cr, -4, 24);
    cairo_curve_to(cr, -20, 26, -36, 22, -44, 4);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(-18, -30, 4, -4, -6, 60);
    const Rgb hi = Shade(kBone, 0.35), lo = Shade(kBone, -0.55);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, kBone.r, kBone.g, kBone.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Cheek ridge, eye socket, nostril.
    cairo_move_to(cr, -30, 10);
    cairo_curve_to(cr, -10, 16, 10, 14, 30, 8);
    cairo_set_line_width(cr, 2);
    SetColor(cr, Shade(kBone, -0.5), 0.7);
    cairo_stroke(cr);
    Ellipse(cr, 0, 0, 11, 9);
    SetColor(cr, FromBytes(24, 10, 10));
    cairo_fill(cr);
    Ellipse(cr, 2, 2, 7, 5);
    SetColor(cr, FromBytes(60, 12, 8), 0.8);
    cairo_fill(cr);
    cairo_move_to(cr, 36, -4);
    cairo_line_to(cr, 42, 2);
    cairo_line_to(cr, 34, 4);
    cairo_close_path(cr);
    SetColor(cr, FromBytes(30, 14, 12));
    cairo_fill(cr);
    // Upper teeth along the snout's lower edge.
    for (int t = 0; t < 6; ++t) {
        // The last tooth starts at 39.5 and ends at 45.5, just inside the snout's lower corner at
        // 46.
        const double x = 2 + t * 7.5;
        cairo_move_to(cr, x, 22);
        cairo_line_to(cr, x + 3, 32);
        cairo_line_to(cr, x + 6, 22);
        cairo_close_path(cr);
    }
    FillVertical(cr, 22, 32, Shade(kBone, 0.2), Shade(kBone, -0.3));
    cairo_restore(cr);
}

void PaintDinoEggs(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 4, h * 0.8, w * 0.45, h * 0.16, 0.45);
    const double xs[3] = {w * 0.3, w * 0.7, w * 0.5};
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        cairo_translate(cr, xs[i], h * (i == 2 ? 0.55 : 0.6));
        // Narrows the sphere to 0.8 of its width to make an egg. The third egg is drawn last, so
        // it lies in front of the other two.
        cairo_scale(cr, 0.8, 1.0);
        ShadedSphere(cr, 0, 0, h * 0.28, FromBytes(230, 220, 190));
        cairo_restore(cr);
        // A generator of its own for each egg, with seeds 240 to 242, gives each one different
        // speckles that are the same on every run.
        Random rnd(240 + i);
        Speckle(cr, rnd, xs[i] - 10, h * 0.4, 20, 20, 8, 1.4, FromBytes(150, 120, 80), FromBytes(120, 150, 90), 0.6);
    }
}

void PaintDinoFoot(Canvas& canvas, const ImageSpec& spec)
{
    // A footprint pressed into the ground.
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    for (int toe = -1; toe <= 1; ++toe) {
        cairo_save(cr);
        cairo_translate(cr, w / 2 + toe * w * 0.22, h * 0.38 - (toe == 0 ? 8 : 0));
        // Turns the outer toes away from the middle one, which itself stands 8 higher.
        cairo_rotate(cr, toe * 0.4);
        cairo_scale(cr, 6, 16);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, w / 2, h * 0.7);
    cairo_scale(cr, 18, 13);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, Rgb{0, 0, 0}, 0.35);
    // Toes and heel are filled as one path, so the translucent black does not double where they
    // overlap.
    cairo_fill(cr);
}

void PaintDinoSkeleton(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 5, h * 0.65, w * 0.45, h * 0.2, 0.35);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 5);
    SetColor(cr, kBone);
    cairo_move_to(cr, 20, h * 0.55);
    cairo_curve_to(cr, 60, h * 0.3, 130, h * 0.3, w - 30, h * 0.5);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 3);
    for (int i = 0; i < 8; ++i) {
        const double x = 50 + i * 14;
        cairo_move_to(cr, x, h * 0.4);
        cairo_curve_to(cr, x - 8, h * 0.55, x - 4, h * 0.7, x + 2, h * 0.75);
    }
    cairo_stroke(cr);
    cairo_save(cr);
    // Drawn last to cover the end of the spine: the spine stops at w - 30 and the skull spans w -
    // 44 to w - 8.
    cairo_translate(cr, w - 26, h * 0.5);
    cairo_scale(cr, 18, 12);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    FillVertical(cr, h * 0.4, h * 0.6, kBone, Shade(kBone, -0.35));
}

void PaintPlatformJungle(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 6, h * 0.7, w / 2 - 4, h * 0.3, 0.4);
    for (int i = 0; i < 8; ++i) {
        // Eight planks share the width less a margin of 4 on each side. At width 168 the pitch is
        // 20 and each plank is 18 wide, leaving gaps of 2.
        const double x = 4 + i * (w - 8) / 8;
        RoundedRect(cr, x, h * 0.25, (w - 8) / 8 - 2, h * 0.5, 4);
        // The top shade cycles through 0.25, 0.15 and 0.05 so that neighbouring planks can be told
        // apart.
        FillVertical(cr, h * 0.25, h * 0.75, Shade(kUiWood, 0.25 - (i % 3) * 0.1), kUiWoodDark);
    }
    cairo_set_line_width(cr, 3);
    SetColor(cr, kLands[0].mAccentDark);
    cairo_move_to(cr, 2, h * 0.4);
    cairo_line_to(cr, w - 2, h * 0.4);
    cairo_stroke(cr);
}

} // namespace DataGen
