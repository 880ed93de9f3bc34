/*
 * Draws pictures with cairo in memory and writes them as PNG or JPEG. A Canvas owns the surface
 * and its context, and the free functions work on whatever context they are given: some only add a
 * path for the caller to fill or stroke, others paint at once. Colours are mixed by Shade and Mix,
 * and random texture comes from a Random passed in by the caller. Text goes through FreeType faces
 * held in one process-wide record, so SetFontFolder has to run before the first EngravedText.
 */
#include "tools/datagen/Canvas.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace DataGen {

Rgb Shade(const Rgb& c, double t)
{
    if (t >= 0)
        return Mix(c, Rgb{1, 1, 1}, t);
    return Mix(c, Rgb{0, 0, 0}, -t);
}

// Linear per channel and unclamped: t = 0 gives a, t = 1 gives b, and t outside that range
// overshoots.
Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t Random::Next()
{
    // xorshift32: small, fast and the same everywhere.
    uint32_t x = mState;
    // A zero state would stay zero through all three shifts, so the state must start non-zero.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    mState = x;
    return x;
}

double Random::Unit()
{
    // The top 24 bits over 2^24 give a value from 0 up to but not including 1; the largest is
    // 16777215 / 16777216.
    return (Next() >> 8) / 16777216.0;
}

// mCr is created from mSurface, so the class has to declare mSurface first: members initialise in
// declaration order, not in the order listed here.
Canvas::Canvas(int width, int height)
    : mWidth(width), mHeight(height),
      mSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      mCr(cairo_create(mSurface))
{
    cairo_set_antialias(mCr, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas()
{
    cairo_destroy(mCr);
    cairo_surface_destroy(mSurface);
}

bool Canvas::WritePng(const std::string& path)
{
    cairo_surface_flush(mSurface);
    return cairo_surface_write_to_png(mSurface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool Canvas::WriteJpeg(const std::string& path, int quality)
{
    // Pending drawing must reach the surface memory before its pixels are read directly below.
    cairo_surface_flush(mSurface);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(mWidth);
    cinfo.image_height = static_cast<JDIMENSION>(mHeight);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set before; they also reset the quality
    // tables, so jpeg_set_quality comes after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const unsigned char* data = cairo_image_surface_get_data(mSurface);
    const int stride = cairo_image_surface_get_stride(mSurface);
    std::vector<JSAMPLE> row(static_cast<size_t>(mWidth) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        // The stride counts bytes and may exceed 4 * mWidth, so the row offset is applied before
        // the cast to 32-bit pixels.
        const auto* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(cinfo.next_scanline) * stride);
        for (int x = 0; x < mWidth; ++x) {
            // Premultiplied over black: an opaque picture keeps its colours.
            row[x * 3] = static_cast<JSAMPLE>((src[x] >> 16) & 0xFF);
            row[x * 3 + 1] = static_cast<JSAMPLE>((src[x] >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<JSAMPLE>(src[x] & 0xFF);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Buffered bytes may be written only on closing, so a failure here also counts as a failed
    // write.
    return std::fclose(file) == 0;
}

void SetColor(cairo_t* cr, const Rgb& c, double alpha)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Limits the radius to half the shorter side: 40 x 10 with r = 8 gets r = 5, which makes the
    // ends half circles.
    r = std::min({r, w / 2, h / 2});
    // Keeps cairo from drawing a line from an earlier current point to the first arc; the arcs
    // themselves are joined by the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path keeps its shape after the restore, while a later stroke gets an even line width
    // instead of one stretched by rx and ry. Both radii must be non-zero, as cairo rejects a scale
    // that cannot be inverted.
    cairo_restore(cr);
}

void SoftShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha)
{
    // A zero radius would make the scale below invalid and put the context into an error state.
    if (rx <= 0 || ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, alpha);
    // With alpha 0.5 the shadow has 0.5 at the centre, 0.3 at 55% of the radius and nothing at the
    // rim.
    cairo_pattern_add_color_stop_rgba(p, 0.55, 0, 0, 0, alpha * 0.6);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void ShadedSphere(cairo_t* cr, double cx, double cy, double r, const Rgb& base)
{
    const Rgb light = Shade(base, 0.45);
    const Rgb dark = Shade(base, -0.55);
    // The small inner circle sits up and to the left, so the highlight does too. It lies wholly
    // inside the outer circle, which lets the gradient cover the whole disc.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 0.35 * r, cy - 0.4 * r, 0.05 * r, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(p, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 0.45, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(p, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Fills and clears the current path, which the caller must have built. Above y0 and below y1 the
// end colours carry on.
void FillVertical(cairo_t* cr, double y0, double y1, const Rgb& top, const Rgb& bottom, double alpha)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void BevelPanel(cairo_t* cr, double x, double y, double w, double h, double r, const Rgb& face, double bevel)
{
    RoundedRect(cr, x, y, w, h, r);
    FillVertical(cr, y, y + h, Shade(face, 0.15), Shade(face, -0.2));
    cairo_set_line_width(cr, bevel);
    // Light top-left rim, dark bottom-right rim: two clipped strokes.
    cairo_save(cr);
    // This triangle is the half above the diagonal from bottom left to top right; the second clip
    // takes the other half.
    cairo_move_to(cr, x, y + h);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + w, y);
    cairo_line_to(cr, x, y + h);
    cairo_clip(cr);
    // Inset by half the line width, so the stroke stays within the panel's edge.
    RoundedRect(cr, x + bevel / 2, y + bevel / 2, w - bevel, h - bevel, r);
    SetColor(cr, Shade(face, 0.5), 0.9);
    cairo_stroke(cr);
    // Clips only ever intersect, so without this restore the dark rim would be left with almost no
    // area to draw in.
    cairo_restore(cr);
    cairo_save(cr);
    cairo_move_to(cr, x + w, y);
    cairo_line_to(cr, x + w, y + h);
    cairo_line_to(cr, x, y + h);
    cairo_line_to(cr, x + w, y);
    cairo_clip(cr);
    RoundedRect(cr, x + bevel / 2, y + bevel / 2, w - bevel, h - bevel, r);
    SetColor(cr, Shade(face, -0.6), 0.9);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn)
{
    const int n = points * 2;
    for (int i = 0; i < n; ++i) {
        // Starts at the top, since y grows downwards, and alternates outer and inner corners: 5
        // points give 10 corners, 36 degrees apart.
        const double a = turn - M_PI / 2 + i * M_PI / points;
        const double r = (i % 2 == 0) ? outer : inner;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void Speckle(cairo_t* cr, Random& rnd, double x, double y, double w, double h, int count, double size,
             const Rgb& light, const Rgb& dark, double alpha)
{
    for (int i = 0; i < count; ++i) {
        const double px = x + rnd.Unit() * w;
        const double py = y + rnd.Unit() * h;
        // Radii run from 0.4 to 1.4 times size. Each speck takes five numbers from rnd, so
        // changing count shifts whatever is drawn from it later.
        const double s = size * (0.4 + rnd.Unit());
        SetColor(cr, rnd.Unit() < 0.5 ? light : dark, alpha * (0.3 + 0.7 * rnd.Unit()));
        cairo_arc(cr, px, py, s, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

} // namespace DataGen

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace DataGen {

namespace {

// Index 0 is the sans face and 1 the serif. The FreeType face is kept beside the cairo face made
// from it, which needs it to stay open.
struct TextFaces {
    std::string         mFolder;
    FT_Library          mLibrary = nullptr;
    FT_Face             mFaces[2] = {nullptr, nullptr};
    cairo_font_face_t*  mCairo[2] = {nullptr, nullptr};
};

TextFaces& Faces()
{
    static TextFaces faces;
    return faces;
}

// Loads a face on first use and then returns the cached one, so a later change of folder does not
// affect faces already loaded. A failed load returns null and caches no face, so the next call
// tries again.
cairo_font_face_t* FaceFor(bool serif)
{
    TextFaces& f = Faces();
    const int i = serif ? 1 : 0;
    if (f.mCairo[i] != nullptr)
        return f.mCairo[i];
    if (f.mLibrary == nullptr && FT_Init_FreeType(&f.mLibrary) != 0)
        return nullptr;
    const std::string path = f.mFolder + (serif ? "/DejaVuSerif-Bold.ttf" : "/DejaVuSans-Bold.ttf");
    if (FT_New_Face(f.mLibrary, path.c_str(), 0, &f.mFaces[i]) != 0)
        return nullptr;
    f.mCairo[i] = cairo_ft_font_face_create_for_ft_face(f.mFaces[i], 0);
    return f.mCairo[i];
}

} // namespace

void SetFontFolder(const std::string& folder)
{
    Faces().mFolder = folder;
}

// Draws nothing if the face cannot be loaded.
void EngravedText(cairo_t* cr, const std::string& text, double size, double cx, double cy, const Rgb& fill, bool serif)
{
    cairo_font_face_t* face = FaceFor(serif);
    if (face == nullptr)
        return;
    cairo_save(cr);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    // Hinting off: the same outlines whatever the machine's settings.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Centres the inked box rather than the advance: with cx = 400, width 100 and bearing 2, x is
    // 348 and the ink runs from 350 to 450.
    const double x = cx - ext.width / 2 - ext.x_bearing;
    const double y = cy - ext.height / 2 - ext.y_bearing;
    // Three faint copies, farthest first, build a soft shadow; where all overlap it reaches about
    // 45% black (1 - 0.82^3).
    for (int i = 3; i >= 1; --i) {
        cairo_move_to(cr, x + size * 0.04 * i, y + size * 0.05 * i);
        cairo_text_path(cr, text.c_str());
        cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
        cairo_fill(cr);
    }
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, std::max(1.5, size * 0.08));
    cairo_set_source_rgba(cr, 0.12, 0.07, 0.03, 0.95);
    // Preserves the path for the fill below, which covers the inner half of the stroke: at size 50
    // the line is 4 wide and about 2 stay visible.
    cairo_stroke_preserve(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y + ext.y_bearing, 0, y + ext.y_bearing + ext.height);
    const Rgb top = Shade(fill, 0.45);
    const Rgb bottom = Shade(fill, -0.25);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

} // namespace DataGen
