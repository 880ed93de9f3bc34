#include "tools/datagen/Creatures.h"

#include "tools/datagen/Canvas.h"
#include "tools/datagen/ImageCatalogue.h"
#include "tools/datagen/Palette.h"

#include <cmath>

namespace DataGen {

namespace {

constexpr Rgb kDinoSkin = FromBytes(92, 150, 70);
constexpr Rgb kDinoBelly = FromBytes(214, 196, 120);
constexpr Rgb kBone = FromBytes(232, 222, 196);

/// The launcher's body: a squat dinosaur seen from behind, its back under
/// the head, legs set by the walk phase (radians) and crouch (0..1).
void DinoBody(cairo_t* cr, double crouch, double walk)
{
    const double drop = crouch * 8;
    // Legs first, under the body.
    for (int side = -1; side <= 1; side += 2) {
        const double swing = std::sin(walk + (side > 0 ? M_PI : 0)) * 6;
        const double lift = std::max(0.0, std::cos(walk + (side > 0 ? M_PI : 0))) * 4;
        const double x = 56.5 + side * 30 + swing;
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
    cairo_scale(cr, 40, 22 - crouch * 3);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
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
        StarPath(cr, x, 28 + drop + std::abs(i - 2) * 2, 6, 3, 3, 0);
        SetColor(cr, FromBytes(220, 120, 40));
        cairo_fill(cr);
    }
    // The harness the rope is tied to, at y 46.
    cairo_rectangle(cr, 0, 44 + drop * 0.3, 113, 5);
    FillVertical(cr, 44, 49, Shade(kUiWood, 0.3), kUiWoodDark);
}

} // namespace

void PaintMachine(Canvas& canvas, const ImageSpec&)
{
    DinoBody(canvas.Cr(), 0, 0);
}

void PaintDinoHead(Canvas& canvas, const ImageSpec&, double crouch, bool open)
{
    cairo_t* cr = canvas.Cr();
    const double drop = crouch * 8;
    const double cx = 58, cy = 26 + drop;
    // Head around the held stone: the stone sits in the jaws at (58, 26).
    cairo_save(cr);
    cairo_translate(cr, cx, cy + 4);
    cairo_scale(cr, 26, 18);
    cairo_arc(cr, 0, 0, 1, M_PI * 0.05, M_PI * 0.95);
    cairo_restore(cr);
    FillVertical(cr, cy, cy + 24, kDinoSkin, Shade(kDinoSkin, -0.5));
    const double jaw = open ? 0.5 : 0.05;
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, cx + side * 18, cy + 2);
        cairo_rotate(cr, side * jaw);
        cairo_move_to(cr, 0, 10);
        cairo_curve_to(cr, side * -4, -6, side * -12, -14, side * -16, -12);
        cairo_curve_to(cr, side * -6, -4, side * 2, 2, side * 8, 10);
        cairo_close_path(cr);
        cairo_restore(cr);
        FillVertical(cr, cy - 14, cy + 12, Shade(kDinoSkin, 0.3), Shade(kDinoSkin, -0.3));
        // Eyes on the outside of each jaw.
        cairo_arc(cr, cx + side * 24, cy + 8, 3.5, 0, 2 * M_PI);
        SetColor(cr, Rgb{1, 1, 0.85});
        cairo_fill(cr);
        cairo_arc(cr, cx + side * 24.5, cy + 8.5, 1.6, 0, 2 * M_PI);
        SetColor(cr, Rgb{0, 0, 0});
        cairo_fill(cr);
    }
}

void PaintDinoMachineCrouch(Canvas& canvas, const ImageSpec&, double crouch)
{
    DinoBody(canvas.Cr(), crouch, 0);
}

void PaintDinoMachineMove(Canvas& canvas, const ImageSpec&, int step)
{
    DinoBody(canvas.Cr(), 0, 2 * M_PI * step / 14);
}

void PaintDinoSun(Canvas& canvas, const ImageSpec& spec, int frame)
{
    // A warm glow behind the head, breathing over the cycle.
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    const double pulse = 0.75 + 0.25 * std::sin(2 * M_PI * frame / 9);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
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
        const double a = i * M_PI / 6 + frame * 0.06;
        cairo_move_to(cr, w / 2 + std::cos(a) * 16, h / 2 + std::sin(a) * 8);
        cairo_line_to(cr, w / 2 + std::cos(a) * (40 + 10 * pulse), h / 2 + std::sin(a) * (20 + 5 * pulse));
    }
    SetColor(cr, Rgb{1, 0.9, 0.5}, 0.25 * pulse);
    cairo_stroke(cr);
}

void PaintDinoShadow(Canvas& canvas, const ImageSpec& spec)
{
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
    for (double x = 0; x < w; x += 10) {
        cairo_move_to(cr, x, 2);
        cairo_line_to(cr, x + 6, h - 2);
    }
    cairo_stroke(cr);
}

void PaintPteronodon(Canvas& canvas, const ImageSpec& spec, bool shadow)
{
    // Seen from above, flying up the cel; the wings beat over 17 cels.
    cairo_t* cr = canvas.Cr();
    const int cel = spec.CelWidth();
    const Rgb skin = FromBytes(170, 110, 80);
    for (int k = 0; k < spec.mCols; ++k) {
        const double beat = std::cos(2 * M_PI * k / spec.mCols);
        const double cx = k * cel + cel / 2.0, cy = spec.mHeight / 2.0;
        const double span = cel * (0.3 + 0.18 * (beat + 1) / 2);
        cairo_save(cr);
        cairo_rectangle(cr, k * cel, 0, cel, spec.mHeight);
        cairo_clip(cr);
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, cx + side * 4, cy - 6);
            cairo_curve_to(cr, cx + side * span * 0.6, cy - 20 - 10 * beat, cx + side * span, cy - 10 * beat, cx + side * span,
                           cy + 4 - 6 * beat);
            cairo_curve_to(cr, cx + side * span * 0.6, cy + 6, cx + side * span * 0.3, cy + 14, cx + side * 4, cy + 10);
            cairo_close_path(cr);
        }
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

void PaintDoomskullBottom(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth;
    SoftShadow(cr, w / 2 + 6, 92, 50, 16, 0.45);
    // The lower jaw with its teeth, the dark throat the stones fall into.
    cairo_move_to(cr, 14, 62);
    cairo_curve_to(cr, 16, 96, 40, 104, w / 2, 104);
    cairo_curve_to(cr, w - 40, 104, w - 16, 96, w - 14, 62);
    cairo_close_path(cr);
    FillVertical(cr, 62, 104, kBone, Shade(kBone, -0.45));
    cairo_save(cr);
    cairo_translate(cr, w / 2, 68);
    cairo_scale(cr, 34, 16);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, FromBytes(20, 8, 8));
    cairo_fill(cr);
    for (int i = 0; i < 6; ++i) {
        const double x = 30 + i * 12;
        cairo_move_to(cr, x, 66);
        cairo_line_to(cr, x + 5, 54);
        cairo_line_to(cr, x + 10, 66);
        cairo_close_path(cr);
    }
    FillVertical(cr, 54, 66, Rgb{1, 1, 0.95}, Shade(kBone, -0.2));
}

void PaintDoomskullUp(Canvas& canvas, const ImageSpec& spec, int frame)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth;
    const double lift = frame * 3.0;  // the mouth opens over the six frames
    cairo_save(cr);
    cairo_translate(cr, 0, -lift);
    cairo_move_to(cr, 10, 64);
    cairo_curve_to(cr, 0, 20, 30, 0, w / 2, 0 + 2);
    cairo_curve_to(cr, w - 30, 0, w, 20, w - 10, 64);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(40, 20, 5, w / 2, 40, 70);
    const Rgb hi = Shade(kBone, 0.3), lo = Shade(kBone, -0.5);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.6, kBone.r, kBone.g, kBone.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Eye sockets where the glare sits (about 7 + 29..50, 26 + 38..44).
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, w / 2 + side * 24, 34);
        cairo_scale(cr, 14, 11);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, FromBytes(24, 10, 10));
        cairo_fill(cr);
    }
    cairo_move_to(cr, w / 2 - 5, 52);
    cairo_line_to(cr, w / 2, 44);
    cairo_line_to(cr, w / 2 + 5, 52);
    cairo_close_path(cr);
    SetColor(cr, FromBytes(40, 20, 20));
    cairo_fill(cr);
    for (int i = 0; i < 6; ++i) {
        const double x = 30 + i * 12;
        cairo_move_to(cr, x, 60);
        cairo_line_to(cr, x + 5, 72);
        cairo_line_to(cr, x + 10, 60);
        cairo_close_path(cr);
    }
    FillVertical(cr, 60, 72, Shade(kBone, 0.2), Shade(kBone, -0.3));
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
        cairo_scale(cr, 0.8, 1.0);
        ShadedSphere(cr, 0, 0, h * 0.28, FromBytes(230, 220, 190));
        cairo_restore(cr);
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
        const double x = 4 + i * (w - 8) / 8;
        RoundedRect(cr, x, h * 0.25, (w - 8) / 8 - 2, h * 0.5, 4);
        FillVertical(cr, h * 0.25, h * 0.75, Shade(kUiWood, 0.25 - (i % 3) * 0.1), kUiWoodDark);
    }
    cairo_set_line_width(cr, 3);
    SetColor(cr, kLands[0].mAccentDark);
    cairo_move_to(cr, 2, h * 0.4);
    cairo_line_to(cr, w - 2, h * 0.4);
    cairo_stroke(cr);
}

} // namespace DataGen
