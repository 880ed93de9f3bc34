#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>

namespace DataGen {

/// An RGB colour in 0..1, the unit cairo works in.
struct Rgb {
    double r = 0, g = 0, b = 0;
};

constexpr Rgb FromBytes(int r, int g, int b)
{
    return Rgb{r / 255.0, g / 255.0, b / 255.0};
}
/// Towards white (t > 0) or black (t < 0) by |t|.
Rgb Shade(const Rgb& c, double t);
Rgb Mix(const Rgb& a, const Rgb& b, double t);

/// The generator's own random numbers, so that every run and machine makes
/// the same bytes (rand() differs between C libraries).
class Random {
public:
    explicit Random(uint32_t seed) : mState(seed * 2654435761u + 0x9E3779B9u) {}
    uint32_t Next();
    /// Uniform in [0, 1).
    double Unit();
    double Range(double low, double high) { return low + (high - low) * Unit(); }
    int    Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

private:
    uint32_t mState;
};

/// One image being drawn: an ARGB surface of the whole image (every cel).
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t*         Cr() const { return mCr; }
    cairo_surface_t* Surface() const { return mSurface; }
    int              Width() const { return mWidth; }
    int              Height() const { return mHeight; }

    /// Writes PNG with alpha; false on a write error.
    bool WritePng(const std::string& path);
    /// Writes an opaque JPEG (alpha dropped); false on a write error.
    bool WriteJpeg(const std::string& path, int quality);

private:
    int              mWidth;
    int              mHeight;
    cairo_surface_t* mSurface;
    cairo_t*         mCr;
};

// Drawing helpers shared by every picture; all take user-space coordinates.
void SetColor(cairo_t* cr, const Rgb& c, double alpha = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
/// Adds an ellipse centred on (cx, cy), turned by `angle`, as a new sub-path.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0);
/// A soft dark ellipse, the shadow every object casts down and to the right
/// (the light comes from the top left).
void SoftShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha);
/// A radial-lit sphere: light from the top left, dark rim, specular spot.
void ShadedSphere(cairo_t* cr, double cx, double cy, double r, const Rgb& base);
/// A vertical gradient fill of the current path from top to bottom colour.
void FillVertical(cairo_t* cr, double y0, double y1, const Rgb& top, const Rgb& bottom, double alpha = 1.0);
/// A bevelled panel: light top-left edge, dark bottom-right edge.
void BevelPanel(cairo_t* cr, double x, double y, double w, double h, double r, const Rgb& face, double bevel);
/// A regular star or polygon path centred at (cx, cy).
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn);
/// Speckled noise over a rectangle, for stone, sand and bark textures.
void Speckle(cairo_t* cr, Random& rnd, double x, double y, double w, double h, int count, double size,
             const Rgb& light, const Rgb& dark, double alpha);

} // namespace DataGen

namespace DataGen {

/// Where the DejaVu faces lie; set once before any text is drawn. The faces
/// stay open until the process ends (cairo may hold them to the last).
void SetFontFolder(const std::string& folder);
/// Text in DejaVu Sans Bold (serif: DejaVu Serif Bold) centred on (cx, cy),
/// with a dark outline and a soft drop shadow down-right.
void EngravedText(cairo_t* cr, const std::string& text, double size, double cx, double cy, const Rgb& fill,
                  bool serif = false);

} // namespace DataGen
