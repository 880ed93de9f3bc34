/*
 * Paints the interface pictures with cairo: frames, buttons, the top bar, trophies, the map and
 * the full-screen backdrops. A painter draws into a canvas of its catalogue entry's size, works
 * from the spec's width and height or from fixed coordinates, and may take a number for the
 * variant. Small helpers for wood bands, gold bosses, stone tablets and landscapes keep the pieces
 * alike. Later strokes cover earlier ones, so the usual order is shadow, body, then outline.
 * Random details come from generators seeded with fixed numbers inside the functions; adding or
 * removing a draw changes what follows it in that sequence.
 */
#include "tools/datagen/Interface.h"

#include "tools/datagen/Canvas.h"
#include "tools/datagen/Effects.h"
#include "tools/datagen/ImageCatalogue.h"
#include "tools/datagen/Palette.h"

#include <cmath>
#include <string>

namespace DataGen {

namespace {

/// A wooden band along one side of a rectangle: grain runs along it, light
/// on its outer top-left face. horizontal: the band spans x at y0..y0+b.
void WoodBand(cairo_t* cr, double x, double y, double w, double h, bool horizontal)
{
    cairo_rectangle(cr, x, y, w, h);
    // The gradient runs across the band, not along it, so the shade depends only on the distance
    // from the outer side and tiles of different length meet without a step.
    cairo_pattern_t* p = horizontal ? cairo_pattern_create_linear(0, y, 0, y + h) : cairo_pattern_create_linear(x, 0, x + w, 0);
    const Rgb hi = Shade(kUiWood, 0.35), lo = kUiWoodDark;
    // From the outer side inwards: dark edge, highlight, plain wood, dark again, gold rim. On a
    // 28-pixel band the highlight lies 4.2 pixels in. The profile is lopsided, with gold at the
    // bottom or right, so a band for the opposite side has to be mirrored, as PaintFrameTile does.
    cairo_pattern_add_color_stop_rgb(p, 0, lo.r, lo.g, lo.b);
    cairo_pattern_add_color_stop_rgb(p, 0.15, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, kUiWood.r, kUiWood.g, kUiWood.b);
    cairo_pattern_add_color_stop_rgb(p, 0.85, lo.r, lo.g, lo.b);
    cairo_pattern_add_color_stop_rgb(p, 1, kUiGold.r, kUiGold.g, kUiGold.b);
    // The context takes its own reference to the pattern, which is why the function still has to
    // give up its own after the fill.
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Grain at fixed offsets across the band, so neighbouring tiles join.
    cairo_set_line_width(cr, 0.7);
    SetColor(cr, kUiWoodDark, 0.35);
    const double b = horizontal ? h : w;
    // Gives grain lines at 0.3, 0.42, 0.54, 0.66 and 0.78 of the band's breadth, clear of the dark
    // and gold edges. Nothing here is random: a varying offset would break the lines where two
    // tiles meet.
    for (double t = 0.3; t < 0.8; t += 0.12) {
        if (horizontal) {
            cairo_move_to(cr, x, y + b * t);
            cairo_line_to(cr, x + w, y + b * t);
        } else {
            cairo_move_to(cr, x + b * t, y);
            cairo_line_to(cr, x + b * t, y + h);
        }
    }
    cairo_stroke(cr);
}

// A gold stud: a shadow shifted right and down, as light falls from the top left, then the sphere,
// then a dark ring at 0.55 of the radius. The ring's arc would be joined by a line to any current
// point, so call this with no path pending.
void Boss(cairo_t* cr, double cx, double cy, double r)
{
    SoftShadow(cr, cx + r * 0.25, cy + r * 0.3, r * 1.15, r * 1.15, 0.45);
    ShadedSphere(cr, cx, cy, r, kUiGold);
    cairo_set_line_width(cr, 1);
    SetColor(cr, Shade(kUiGold, -0.6));
    cairo_arc(cr, cx, cy, r * 0.55, 0, 2 * M_PI);
    cairo_stroke(cr);
}

/// A carved stone slab button face filling (x, y, w, h).
void TabletFace(cairo_t* cr, double x, double y, double w, double h, const Rgb& face, uint32_t seed)
{
    SoftShadow(cr, x + w / 2 + 3, y + h / 2 + 4, w / 2, h / 2, 0.4);
    // The slab starts 2 pixels in but is 6 shorter than the box, which leaves 4 pixels free at the
    // right and bottom where the shadow can show.
    BevelPanel(cr, x + 2, y + 2, w - 6, h - 6, h * 0.25, face, 3);
    // The seed sets the speckle pattern, so tablets that lie side by side should get different
    // ones.
    Random rnd(seed);
    cairo_save(cr);
    // The speckles are strewn over the whole box; this clip, slightly inside the slab, keeps them
    // off the bevel and the shadow. A clip can only shrink, so the save and restore around it are
    // what lift it again.
    RoundedRect(cr, x + 5, y + 5, w - 12, h - 12, h * 0.2);
    cairo_clip(cr);
    // One speckle to 40 square pixels keeps the density equal at any size: a 180 × 48 button gets
    // 216, a 256 × 64 tablet 409.
    Speckle(cr, rnd, x, y, w, h, static_cast<int>(w * h / 40), 1.0, Shade(face, 0.25), Shade(face, -0.3), 0.3);
    cairo_restore(cr);
}

/// A framed scene backdrop: land-coloured sky and ground, used by the big
/// screens so that each reads as a place and not a flat fill.
void Landscape(cairo_t* cr, double w, double h, int land, uint32_t seed)
{
    // land indexes the five palettes and is not checked, so it must be 0 to 4.
    const LandPalette& p = kLands[land];
    cairo_rectangle(cr, 0, 0, w, h);
    // The sky stops changing at 55% of the height, since the hills cover what lies lower.
    FillVertical(cr, 0, h * 0.55, Shade(p.mSky, 0.2), p.mSky);
    Random rnd(seed);
    // Three ranges of hills, farther ones paler.
    for (int layer = 0; layer < 3; ++layer) {
        // The ranges start at 45%, 57% and 69% of the height: 270, 342 and 414 on a 600-pixel
        // screen. They are painted from far to near so that each nearer one hides the foot of the
        // one behind.
        const double base = h * (0.45 + 0.12 * layer);
        // The sky's share falls from 0.5 to 0.28 to 0.06, so the nearest range is almost pure
        // ground colour.
        const Rgb c = Mix(p.mGround, p.mSky, 0.5 - layer * 0.22);
        cairo_move_to(cr, 0, h);
        cairo_line_to(cr, 0, base);
        // Runs one step past the right edge, so the ridge still reaches the border when the width
        // is not a multiple of 40.
        for (double x = 0; x <= w + 40; x += 40)
            cairo_line_to(cr, x, base - 30 * std::sin(x / (90 + 30 * layer) + rnd.Unit()) - 20 * rnd.Unit());
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        // The ridge rises at most 30 + 20 = 50 pixels above its base, so a gradient that starts 60
        // above takes in the highest crest.
        FillVertical(cr, base - 60, h, Shade(c, 0.1), Shade(c, -0.35));
    }
}

} // namespace

void PaintCursorIdle(Canvas& canvas, const ImageSpec&)
{
    cairo_t* cr = canvas.Cr();
    // A fill or a plain stroke uses up the current path, so the outline is kept in a lambda and
    // laid down again for the shadow, the body and the rim. The coordinates are fixed for the 32 ×
    // 32 cursor, with the tip at (2, 2).
    auto arrow = [&] {
        cairo_move_to(cr, 2, 2);
        cairo_line_to(cr, 22, 14);
        cairo_line_to(cr, 13, 16);
        cairo_line_to(cr, 18, 27);
        cairo_line_to(cr, 14, 29);
        cairo_line_to(cr, 9, 18);
        cairo_line_to(cr, 3, 24);
        cairo_close_path(cr);
    };
    cairo_save(cr);
    // The shadow is the same arrow moved by (2, 2). Its lowest point then lies at 29 + 2 = 31,
    // still inside the image.
    cairo_translate(cr, 2, 2);
    arrow();
    SetColor(cr, Rgb{0, 0, 0}, 0.35);
    cairo_fill(cr);
    cairo_restore(cr);
    arrow();
    FillVertical(cr, 2, 29, Shade(kUiGold, 0.4), Shade(kUiGold, -0.3));
    arrow();
    cairo_set_line_width(cr, 1.2);
    SetColor(cr, kUiWoodDark);
    cairo_stroke(cr);
}

void PaintFrameButton(Canvas& canvas, const ImageSpec& spec, int part)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    // One long rounded plank cut in three: the ends carry the rounding.
    const double total = 400;
    // Where the piece begins on the 400-pixel plank: the left end at 0, the middle at 100, the
    // right end at 400 - 24 = 376. With a height of 40 the rounding has a radius of 17 and ends at
    // x 18, so the middle piece sees straight plank only and can be repeated.
    const double offset = part == 0 ? 0 : part == 1 ? 100 : total - w;
    cairo_save(cr);
    // Moves the plank, not the piece: the canvas edge then cuts off what belongs to the other
    // parts.
    cairo_translate(cr, -offset, 0);
    RoundedRect(cr, 1, 3, total - 3, h - 6, (h - 6) / 2);
    // A copied path keeps its numbers in user coordinates, so appending it under a moved origin
    // moves the shape. That gives the shadow below from one outline. The copy is owned here and is
    // destroyed after the last stroke.
    cairo_path_t* shape = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_translate(cr, 1.5, 2);
    cairo_append_path(cr, shape);
    SetColor(cr, Rgb{0, 0, 0}, 0.35);
    cairo_fill(cr);
    // Undoes the shadow's offset; without it the body would be painted exactly over its own
    // shadow.
    cairo_translate(cr, -1.5, -2);
    cairo_append_path(cr, shape);
    FillVertical(cr, 3, h - 3, Shade(kUiWood, 0.35), Shade(kUiWood, -0.35));
    cairo_append_path(cr, shape);
    cairo_set_line_width(cr, 2);
    SetColor(cr, kUiGold, 0.9);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.8);
    SetColor(cr, kUiWoodDark, 0.4);
    // The grain is laid along the whole plank in plank coordinates, so it runs on from one piece
    // to the next.
    for (double t = 0.35; t < 0.8; t += 0.15) {
        cairo_move_to(cr, 12, 3 + (h - 6) * t);
        cairo_line_to(cr, total - 12, 3 + (h - 6) * t);
    }
    cairo_stroke(cr);
    cairo_path_destroy(shape);
    cairo_restore(cr);
}

namespace {

/// The small frame's band, alike from either side: the layout draws the
/// top edge's tile again as the bottom edge and the left edge's as the right.
void EvenBand(cairo_t* cr, double x, double y, double w, double h, bool horizontal)
{
    cairo_rectangle(cr, x, y, w, h);
    cairo_pattern_t* p = horizontal ? cairo_pattern_create_linear(0, y, 0, y + h) : cairo_pattern_create_linear(x, 0, x + w, 0);
    const Rgb hi = Shade(kUiWood, 0.35);
    // Pairs of position and colour choice: 0 is dark wood, 1 the highlight, 3 gold. The positions
    // mirror about the middle (0.15 with 0.85, 0.42 with 0.58), which is what lets one tile serve
    // on both sides of the frame without being flipped.
    const double stops[][2] = {{0, 3}, {0.15, 0}, {0.42, 1}, {0.58, 1}, {0.85, 0}, {1, 3}};
    for (const auto& stop : stops) {
        const Rgb c = stop[1] == 0 ? kUiWoodDark : stop[1] == 1 ? hi : kUiGold;
        cairo_pattern_add_color_stop_rgb(p, stop[0], c.r, c.g, c.b);
    }
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

/// The small frame's tiles, placed for the layout that draws them (the
/// list, the name box, the map preview): the top edge's tile again one
/// pixel lower as the bottom edge, the left edge's tile at x -1 and again
/// at the right corner's x + 5. Each band is 8 wide and meets its
/// neighbours, and together they close round the widget, which starts 10
/// pixels in from the frame's corner.
void PaintSmallFrameTile(cairo_t* cr, double w, double h, int row, int col)
{
    constexpr double kBand = 8;
    // The top edge's tile is drawn again one pixel lower as the bottom edge, so its band, 2 from
    // the tile's top, lands at 3; the bottom corners therefore carry theirs at 3.
    const double across = row == 1 ? 2 : 3;               // the horizontal band's top
    // The left edge's band sits at 3 in its tile. Drawn at x -1 it comes to 2, the left corners'
    // value; drawn at 5 past the right corner's x it comes to 8, the right corners' value. Moving
    // one of these numbers opens a gap at a joint.
    const double down = row == 2 ? 3 : col == 1 ? 2 : 8;  // the vertical band's left
    if (row == 2) {
        EvenBand(cr, down, 0, kBand, h, false);
        return;
    }
    if (col == 2) {
        EvenBand(cr, 0, across, w, kBand, true);
        return;
    }
    // A left corner's horizontal band runs from the vertical band to the tile's right side; a
    // right corner's starts at the tile's left side and ends flush with the vertical band, at 8 +
    // 8 = 16.
    const double left = col == 1 ? down : 0;
    const double right = col == 1 ? w : down + kBand;
    EvenBand(cr, left, across, right - left, kBand, true);
    // The same idea upright: a top corner runs down to the tile's bottom, and a bottom corner
    // comes from the tile's top and ends at 3 + 8 = 11.
    const double top = row == 1 ? across : 0;
    const double bottom = row == 1 ? h : across + kBand;
    EvenBand(cr, down, top, kBand, bottom - top, false);
    // Painted last, over the place where the bands cross. Its radius of 4.96 is a little more than
    // half the band, so the stud stands out on both sides.
    Boss(cr, down + kBand / 2, across + kBand / 2, kBand * 0.62);
}

} // namespace

void PaintFrameTile(Canvas& canvas, const ImageSpec& spec, int row, int col, bool small)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    // The small frame has its own offsets and an even profile, so it shares nothing with the code
    // below.
    if (small) {
        PaintSmallFrameTile(cr, w, h, row, col);
        return;
    }
    // The box's layout puts the edges a few pixels in from the corners' outer
    // sides (the top edge 3 lower, the left edge 4 right of the top corner
    // and 3 right of the bottom one, the bottom and right edges 4 and 3 in
    // from the far sides): the corners carry their bands as far in, so that
    // the bands meet. Painted as for the top left corner, then mirrored.
    const double b = 28;
    // Only a corner carries the offsets that follow. An edge tile has its band at 0, as the layout
    // itself moves the tile inwards.
    const bool corner = row != 2 && col != 2;
    const double across = !corner ? 0 : row == 1 ? 3 : 4;            // from the outer top or bottom
    // For the top left corner this gives 4 and for the other three 3, measured from the outer
    // side; the mirroring below turns that into a distance from the right where needed.
    const double down = !corner ? 0 : row == 1 && col == 1 ? 4 : 3;  // from the outer left or right
    // Soft inner shadow the band casts on the panel (light from the top left).
    if (row == 1)
        SoftShadow(cr, w / 2, across + b + 2, w, 5, 0.25);
    // Just the top and left bands throw a shadow inwards, since the light comes from the top left.
    // The shadows are laid before the wood and outside the mirroring, so they keep their direction
    // and the band covers their outer part.
    if (col == 1)
        SoftShadow(cr, down + b + 2, h / 2, 5, h, 0.25);
    cairo_save(cr);
    // Maps y to h - y. A band starting at 4 then has its outer side at 64 - 4 = 60, and its gold
    // rim still points to the panel.
    if (row == 3) {
        cairo_translate(cr, 0, h);
        cairo_scale(cr, 1, -1);
    }
    // The same flip for x. The right edge needs it as well, which is why the catalogue passes it
    // as column 3.
    if (col == 3) {
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    }
    // Drawn for corners and for the top and bottom edges. In a corner it begins at the vertical
    // band's outer side, so the corner square belongs to this band.
    if (row != 2)
        WoodBand(cr, col == 2 ? 0 : down, across, col == 2 ? w : w - down, b, true);
    // In a corner it starts below the horizontal band, at 3 + 28 = 31 in the top row, so that the
    // two do not overlap.
    if (col != 2)
        WoodBand(cr, down, row == 2 ? 0 : across + b, b, row == 2 ? h : h - across - b, false);
    // Inside the mirrored space, so one formula places the stud in any corner. With a radius of
    // 17.36 on a 28-pixel band it hides the seam between the two grains.
    if (corner)
        Boss(cr, down + b / 2, across + b / 2, b * 0.62);
    cairo_restore(cr);
}

void PaintFrameBcg(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    cairo_rectangle(cr, 0, 0, w, h);
    SetColor(cr, kUiPanel);
    cairo_fill(cr);
    // Speckles drawn with wrap-around so the tile repeats without seams.
    Random rnd(64);
    // Position, size, colour and strength are drawn before the inner loops, because the nine
    // copies of one speck must be identical.
    for (int i = 0; i < 220; ++i) {
        const double x = rnd.Unit() * w, y = rnd.Unit() * h, r = 0.6 + rnd.Unit() * 1.6;
        const Rgb c = rnd.Unit() < 0.5 ? Shade(kUiPanel, 0.18) : Shade(kUiPanel, -0.35);
        const double a = 0.3 + rnd.Unit() * 0.4;
        // Repeats the speck one tile away in each direction. One at x 63.5 with radius 2 is cut by
        // the right side; its copy at x -0.5 paints the missing part on the left, and the seam
        // closes.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                SetColor(cr, c, a);
                cairo_arc(cr, x + dx * w, y + dy * h, r, 0, 2 * M_PI);
                cairo_fill(cr);
            }
    }
}

void PaintFrameTitle(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 3, h / 2 + 4, w / 2, h / 2, 0.4);
    RoundedRect(cr, 4, 4, w - 8, h - 8, (h - 8) / 2);
    FillVertical(cr, 4, h - 4, Shade(kUiWood, 0.3), kUiWoodDark);
    // The fill used up the outline, so it is laid again for the gold rim.
    RoundedRect(cr, 4, 4, w - 8, h - 8, (h - 8) / 2);
    cairo_set_line_width(cr, 2.5);
    SetColor(cr, kUiGold);
    cairo_stroke(cr);
    Boss(cr, 16, h / 2, 6);
    Boss(cr, w - 16, h / 2, 6);
}

void PaintLoaderBar(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    // The radius is half of the inset height, so both ends are full half circles. The rim below
    // repeats the same shape.
    RoundedRect(cr, 1, 1, w - 2, h - 2, h / 2 - 1);
    FillVertical(cr, 1, h - 1, Shade(kUiGold, 0.5), Shade(kUiGold, -0.35));
    RoundedRect(cr, 1, 1, w - 2, h - 2, h / 2 - 1);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, kUiWoodDark);
    cairo_stroke(cr);
}

void PaintWelcome(Canvas& canvas, const ImageSpec& spec)
{
    // The five lands on one horizon under a dawn sky, left to right as the
    // campaign runs, and a chain of stones rolling across the foreground.
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    cairo_rectangle(cr, 0, 0, w, h);
    // The gradient ends at 0.6 of the height, 360 on this screen. Past its end cairo goes on with
    // the last colour, and from 370 down the ground covers it.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h * 0.6);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.25, 0.35, 0.6);
    cairo_pattern_add_color_stop_rgb(sky, 0.6, 0.85, 0.65, 0.5);
    cairo_pattern_add_color_stop_rgb(sky, 1, 1.0, 0.85, 0.55);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    // The sun low behind the middle.
    cairo_pattern_t* sun = cairo_pattern_create_radial(400, 330, 10, 400, 330, 260);
    cairo_pattern_add_color_stop_rgba(sun, 0, 1, 0.95, 0.75, 1);
    cairo_pattern_add_color_stop_rgba(sun, 0.15, 1, 0.85, 0.5, 0.7);
    cairo_pattern_add_color_stop_rgba(sun, 1, 1, 0.7, 0.4, 0);
    cairo_set_source(cr, sun);
    // Paints the whole canvas, yet just the disc changes: the last stop has no opacity, and that
    // also holds outside the outer circle.
    cairo_paint(cr);
    cairo_pattern_destroy(sun);
    Random rnd(27);
    // Far ranges, one stretch per land, paler with distance.
    const double span = w / 5;
    for (int land = 0; land < 5; ++land) {
        const LandPalette& p = kLands[land];
        // A stretch is 160 pixels wide and reaches 20 past either side, so the desert spans 140 to
        // 340. The overlap hides the borders between neighbours.
        const double x0 = land * span - 20, x1 = x0 + span + 40;
        // The glacier takes a near-white in place of its rock colour. The haze mixed into every
        // land's colour sets the ranges back from the foreground.
        const Rgb far = Mix(land == 2 ? Rgb{0.92, 0.96, 1} : p.mRock, FromBytes(230, 190, 150), 0.45);
        cairo_move_to(cr, x0, 380);
        for (double x = x0; x <= x1; x += 10) {
            double y;
            switch (land) {
            case 1:  // desert mesas: flat tops
                // Over a period of 70 pixels, 45 stay at the plateau height and 25 drop by 30,
                // which cuts the line into separate tables; the small sine roughens both.
                y = 300 + (std::fmod(x, 70) < 45 ? 0 : 30) + 5 * std::sin(x / 9);
                break;
            case 2:  // glacier peaks
                y = 250 + 60 * std::abs(std::sin(x / 38)) + 10 * rnd.Unit();
                break;
            case 4:  // the volcano's cone
                // A straight cone about the middle of the stretch, x 720, falling 1.2 pixels for
                // each pixel sideways.
                y = 200 + std::abs(x - (x0 + x1) / 2) * 1.2;
                // Within 14 pixels of the middle the tip is replaced by a flat 216. The slope
                // reaches 200 + 14 * 1.2 = 216.8 there, so the crater joins it with hardly a step.
                if (std::abs(x - (x0 + x1) / 2) < 14)
                    y = 216;
                break;
            default:  // rounded hills
                y = 300 + 25 * std::sin(x / 30 + land) + 8 * rnd.Unit();
                break;
            }
            // Holds the ridge at or above the base line at 380, so the closed shape cannot turn
            // over itself.
            cairo_line_to(cr, x, std::min(y, 380.0));
        }
        cairo_line_to(cr, x1, 380);
        cairo_close_path(cr);
        FillVertical(cr, 200, 380, Shade(far, 0.15), Shade(far, -0.15));
    }
    // Smoke from the volcano.
    for (int i = 0; i < 8; ++i) {
        // Starts at 4.5 * 160 = 720, right over the crater, and drifts right as it climbs from y
        // 200 to 46. The puffs grow from radius 16 to 44 and thin out from 0.5 to 0.15.
        const double x = 4.5 * span + i * 9, y = 200 - i * 22;
        cairo_pattern_t* puff = cairo_pattern_create_radial(x, y, 2, x, y, 16 + i * 4);
        cairo_pattern_add_color_stop_rgba(puff, 0, 0.35, 0.3, 0.3, 0.5 - i * 0.05);
        cairo_pattern_add_color_stop_rgba(puff, 1, 0.35, 0.3, 0.3, 0);
        cairo_set_source(cr, puff);
        cairo_arc(cr, x, y, 16 + i * 4, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(puff);
    }
    // Near ground: each land's floor colour blending into the next.
    cairo_rectangle(cr, 0, 370, w, h - 370);
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, w, 0);
    for (int land = 0; land < 5; ++land) {
        const Rgb g = kLands[land].mGround;
        // The stops lie in the middle of each land's stretch, at 0.1, 0.3 and so on, so a land
        // shows its own colour at its centre and blends towards its borders.
        cairo_pattern_add_color_stop_rgb(ground, (land + 0.5) / 5, g.r, g.g, g.b);
    }
    cairo_set_source(cr, ground);
    cairo_fill(cr);
    cairo_pattern_destroy(ground);
    // Warm light near the horizon turning to dark in front, laid over the land colours to give the
    // flat ground depth.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 370, 0, h);
    cairo_pattern_add_color_stop_rgba(shade, 0, 1, 0.9, 0.7, 0.25);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.45);
    cairo_set_source(cr, shade);
    cairo_rectangle(cr, 0, 370, w, h - 370);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    Speckle(cr, rnd, 0, 370, w, h - 370, 2500, 1.2, Rgb{1, 1, 0.9}, Rgb{0, 0, 0}, 0.15);
    // The track and its chain of stones.
    cairo_move_to(cr, -20, 470);
    cairo_curve_to(cr, 200, 400, 560, 520, 820, 430);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Stroked three times from wide to narrow: shadow 40, bed 34, worn middle 16. A stroke clears
    // the path, hence the copy. The ends lie 20 pixels off the canvas, so the widest round cap
    // just stays out of view.
    cairo_path_t* track = cairo_copy_path(cr);
    cairo_set_line_width(cr, 40);
    SetColor(cr, Rgb{0, 0, 0}, 0.3);
    cairo_stroke(cr);
    cairo_append_path(cr, track);
    cairo_set_line_width(cr, 34);
    SetColor(cr, FromBytes(120, 96, 70));
    cairo_stroke(cr);
    cairo_append_path(cr, track);
    cairo_set_line_width(cr, 16);
    SetColor(cr, FromBytes(150, 124, 92), 0.7);
    cairo_stroke(cr);
    cairo_path_destroy(track);
    for (int i = 0; i < 14; ++i) {
        const double t = 0.12 + i * 0.045;
        const double u = 1 - t;
        // The cubic Bézier formula with the control points given to cairo_curve_to above, so the
        // stones sit on the track. If the curve is moved, the numbers here have to change with it.
        const double x = u * u * u * -20 + 3 * u * u * t * 200 + 3 * u * t * t * 560 + t * t * t * 820;
        const double y = u * u * u * 470 + 3 * u * u * t * 400 + 3 * u * t * t * 520 + t * t * t * 430;
        SoftShadow(cr, x + 4, y + 6, 17, 10, 0.45);
        // Steps through the six colours backwards, and the i / 3 holds one back now and then: 0,
        // 5, 4, 4, 3, 2, 2, 1, 0, 0. The chain thus has the pairs a real one would show.
        ShadedSphere(cr, x, y, 15, kStoneColours[(i * 5 + i / 3) % 6].mBody);
    }
    EngravedText(cr, "Kravella!", 104, w / 2, 130, kUiGold, true);
}

void PaintEndScreen(Canvas& canvas, const ImageSpec& spec, bool strategy)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    // The strategy ending is set in land 2, the glacier, the other in land 4, the volcano; the two
    // seeds give them different hills.
    Landscape(cr, w, h, strategy ? 2 : 4, strategy ? 21 : 22);
    for (int i = 0; i < 40; ++i) {
        // A generator per star makes its place depend on its number alone, so both endings share
        // one sky and a change in the count leaves the existing stars where they are.
        Random rnd(300 + i);
        const double x = rnd.Unit() * w, y = rnd.Unit() * h * 0.5;
        StarPath(cr, x, y, 3 + rnd.Unit() * 3, 1.2, 4, 0);
        SetColor(cr, Rgb{1, 1, 0.8}, 0.7);
        cairo_fill(cr);
    }
    EngravedText(cr, strategy ? "Master of Strategy" : "Master of the Lands", 54, w / 2, 120, kUiGold, true);
}

void PaintEndScreenBtn(Canvas& canvas, const ImageSpec& spec)
{
    TabletFace(canvas.Cr(), 0, 0, spec.mWidth, spec.mHeight, kUiWood, 5);
}

void PaintSliderTrack(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    // The groove is 8 pixels high and centred, whatever the image height: 6 to 14 of 20. Dark
    // above and lighter below makes it look sunk in.
    RoundedRect(cr, 2, h / 2 - 4, w - 4, 8, 4);
    FillVertical(cr, h / 2 - 4, h / 2 + 4, kUiWoodDark, Shade(kUiWood, 0.2));
    RoundedRect(cr, 2, h / 2 - 4, w - 4, 8, 4);
    cairo_set_line_width(cr, 1.2);
    SetColor(cr, kUiGold, 0.8);
    cairo_stroke(cr);
}

void PaintSliderThumb(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 2, h / 2 + 2, w / 2 - 1, h / 2 - 1, 0.4);
    // The smaller side decides, so the knob stays round in a 24 × 28 image: 12 - 3 = 9 pixels of
    // radius.
    ShadedSphere(cr, w / 2, h / 2, std::min(w, h) / 2 - 3, kUiGold);
}

void PaintCheckbox(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 2, h / 2 + 2, w / 2 - 2, h / 2 - 2, 0.4);
    BevelPanel(cr, 2, 2, w - 6, h - 6, 4, kUiStone, 2);
    // The dark well inside the stone rim, lying 5 pixels inside it on all four sides.
    RoundedRect(cr, 7, 7, w - 16, h - 16, 2);
    SetColor(cr, kUiPanel);
    cairo_fill(cr);
}

void PaintCheckboxChecked(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    // This is the tick alone, without the box. The points are fractions of the size, so
    // PaintMapCheck can use the function for a smaller image; the line widths are fixed pixels and
    // look bolder there.
    cairo_move_to(cr, w * 0.12, h * 0.52);
    cairo_line_to(cr, w * 0.4, h * 0.82);
    cairo_line_to(cr, w * 0.9, h * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 6);
    SetColor(cr, kUiWoodDark);
    // Keeps the path for the second, narrower stroke. What remains of the first is a dark rim of
    // (6 - 3.5) / 2 = 1.25 pixels on either side.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 3.5);
    SetColor(cr, FromBytes(120, 230, 80));
    cairo_stroke(cr);
}

void PaintButtonNormal(Canvas& canvas, const ImageSpec& spec)
{
    // An atlas of stone tablets; the menus cut their buttons out of it.
    cairo_t* cr = canvas.Cr();
    // Sixteen tablets in two columns and eight rows, 256 × 64 each in the 512-pixel atlas. Even
    // rows are stone and odd ones wood, and the seeds 1 to 16 give them different speckles. Code
    // that cuts buttons out relies on this grid.
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 2; ++col)
            TabletFace(cr, col * spec.mWidth / 2.0, row * spec.mHeight / 8.0, spec.mWidth / 2.0, spec.mHeight / 8.0,
                       row % 2 == 0 ? kUiStone : kUiWood, static_cast<uint32_t>(row * 2 + col + 1));
}

void PaintSmallButtonNormal(Canvas& canvas, const ImageSpec& spec)
{
    // The tablet ends 8 pixels above the bottom of the image, so those rows stay outside its box.
    TabletFace(canvas.Cr(), 0, 0, spec.mWidth, spec.mHeight - 8, kUiStone, 9);
}

void PaintSmallButtonDim(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    RoundedRect(cr, 0, 0, spec.mWidth, spec.mHeight, spec.mHeight / 2.0);
    SetColor(cr, Rgb{0, 0, 0}, 0.45);
    cairo_fill(cr);
}

void PaintZefish(Canvas& canvas, const ImageSpec& spec)
{
    // The light sweep over a hovered button: a slanted bright streak.
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    // The gradient's line drops by 0.3 of the height across the width, which slants the streak. It
    // is brightest between 0.45 and 0.55 and has no opacity at either end, so no edge shows as it
    // passes.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h * 0.3);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.45, 1, 1, 0.85, 0.7);
    cairo_pattern_add_color_stop_rgba(p, 0.55, 1, 1, 0.85, 0.7);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    RoundedRect(cr, 0, 0, w, h, h / 2);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void PaintInfobarBase(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    WoodBand(cr, 0, 0, w, h, true);
    // Sockets: the score, the progress bar (300, 12, 200 × 16), the caption.
    const double sockets[3][4] = {{40, 8, 220, 26}, {294, 8, 212, 24}, {530, 8, 180, 26}};
    for (const auto& r : sockets) {
        RoundedRect(cr, r[0], r[1], r[2], r[3], 8);
        FillVertical(cr, r[1], r[1] + r[3], Shade(kUiPanel, -0.4), kUiPanel);
        // Set in by half a pixel so that the one-pixel line fills whole pixels and does not smear
        // over two.
        RoundedRect(cr, r[0] + 0.5, r[1] + 0.5, r[2] - 1, r[3] - 1, 8);
        cairo_set_line_width(cr, 1);
        SetColor(cr, kUiGold, 0.6);
        cairo_stroke(cr);
    }
    Boss(cr, 20, h / 2, 8);
    Boss(cr, w - 20, h / 2, 8);
}

namespace {

/// The top bar's lower lip: a gold-edged wooden strip, and below it the
/// shadow it casts on the play field.
void InfobarLip(cairo_t* cr, double w, double h)
{
    // The shade starts right under the 10-pixel strip and fades out at the bottom of the image. It
    // varies with y alone, so the three pieces of the lip join whatever their widths.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 10, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 10, w, h - 10);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_rectangle(cr, 0, 0, w, 10);
    FillVertical(cr, 0, 10, Shade(kUiWood, 0.1), kUiWoodDark);
    cairo_rectangle(cr, 0, 8, w, 2);
    SetColor(cr, kUiGold);
    cairo_fill(cr);
}

} // namespace

void PaintInfobarMiddle(Canvas& canvas, const ImageSpec& spec)
{
    InfobarLip(canvas.Cr(), spec.mWidth, spec.mHeight);
}

void PaintInfobarLeft(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    InfobarLip(cr, spec.mWidth, spec.mHeight);
    // With radius 7 around y 8 the stud reaches 15, past the strip and into the shadow, and so
    // covers the gold line. The right piece mirrors its place.
    Boss(cr, 10, 8, 7);
}

void PaintInfobarRight(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    InfobarLip(cr, spec.mWidth, spec.mHeight);
    Boss(cr, spec.mWidth - 10, 8, 7);
}

void PaintProgressBar(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    RoundedRect(cr, 0, 0, w, h, h / 2);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.9, 0.35, 0.05);
    cairo_pattern_add_color_stop_rgb(p, 0.6, 1.0, 0.7, 0.1);
    cairo_pattern_add_color_stop_rgb(p, 1, 1.0, 0.95, 0.4);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // A pale gloss on the upper half, inset by 2 so that the coloured rim stays visible around it.
    RoundedRect(cr, 2, 2, w - 4, h / 2 - 2, h / 4);
    SetColor(cr, Rgb{1, 1, 1}, 0.35);
    cairo_fill(cr);
}

void PaintProgressBarGlow(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    // Scaling a unit circle gives an ellipse that fits the image. The gradient is set while the
    // scale is on, so it is stretched along with the shape and fades evenly to its rim.
    cairo_scale(cr, w / 2, h / 2);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0.3, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.9, 0.5, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.6, 0.1, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void PaintLoadingHandle(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 3, h / 2 + 3, w / 2 - 2, h / 2 - 2, 0.4);
    BevelPanel(cr, 4, 4, w - 10, h - 10, 8, kUiWood, 3);
    Boss(cr, w / 2, h / 2, 7);
}

void PaintLoadingBall(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    // The radius, half the width less 2, is worked out the same way in the highlight below, so
    // that the two can be laid over each other.
    ShadedSphere(cr, spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0 - 2, kStoneColours[1].mBody);
}

void PaintLoadingBallBlik(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0, r = c - 2;
    // A glint to the upper left of the centre: for 96 pixels it lies near (32, 30) with a radius
    // of about 25. The arc that follows limits it to the ball's disc.
    cairo_pattern_t* p = cairo_pattern_create_radial(c - r * 0.35, c - r * 0.4, 0, c - r * 0.35, c - r * 0.4, r * 0.55);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void PaintLoadingBallText(Canvas& canvas, const ImageSpec& spec)
{
    EngravedText(canvas.Cr(), "K", spec.mHeight * 0.55, spec.mWidth / 2.0, spec.mHeight / 2.0, kUiGold, true);
}

void PaintLoadingBallShadow(Canvas& canvas, const ImageSpec& spec)
{
    SoftShadow(canvas.Cr(), spec.mWidth / 2.0, spec.mHeight / 2.0, spec.mWidth / 2.0, spec.mHeight / 2.0, 0.5);
}

void PaintBonusArrow(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    cairo_move_to(cr, w / 2, 2);
    cairo_line_to(cr, w - 3, h / 2);
    cairo_line_to(cr, w * 0.65, h / 2);
    cairo_line_to(cr, w * 0.65, h - 3);
    cairo_line_to(cr, w * 0.35, h - 3);
    cairo_line_to(cr, w * 0.35, h / 2);
    cairo_line_to(cr, 3, h / 2);
    cairo_close_path(cr);
    // The fill consumes the outline, so a copy is kept for the rim and freed at the end.
    cairo_path_t* path = cairo_copy_path(cr);
    FillVertical(cr, 2, h - 3, Shade(kUiGold, 0.5), Shade(kUiGold, -0.3));
    cairo_append_path(cr, path);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, kUiWoodDark);
    cairo_stroke(cr);
    cairo_path_destroy(path);
}

void PaintTrophy(Canvas& canvas, const ImageSpec& spec, int kind, int grade)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    // Bronze, silver, gold.
    const Rgb metals[3] = {FromBytes(190, 120, 60), FromBytes(200, 205, 215), FromBytes(245, 200, 60)};
    // grade indexes the three metals without a check: 0 bronze, 1 silver, 2 gold.
    const Rgb m = metals[grade];
    SoftShadow(cr, w / 2 + 4, h * 0.88, w * 0.36, h * 0.08, 0.45);
    // Plinth shared by all.
    cairo_rectangle(cr, w * 0.28, h * 0.78, w * 0.44, h * 0.12);
    FillVertical(cr, h * 0.78, h * 0.9, Shade(kUiWood, 0.3), kUiWoodDark);
    const double cx = w / 2, cy = h * 0.45;
    // The cases just build a path; the metal fill and the outline after the switch are common to
    // them. A new shape must therefore leave its path unpainted and must not lower the current
    // point into the plinth's fill above.
    switch (kind) {
    case 0:  // cup
        cairo_move_to(cr, w * 0.25, h * 0.15);
        cairo_line_to(cr, w * 0.75, h * 0.15);
        cairo_curve_to(cr, w * 0.75, h * 0.55, w * 0.6, h * 0.6, w * 0.55, h * 0.62);
        cairo_line_to(cr, w * 0.58, h * 0.78);
        cairo_line_to(cr, w * 0.42, h * 0.78);
        cairo_line_to(cr, w * 0.45, h * 0.62);
        cairo_curve_to(cr, w * 0.4, h * 0.6, w * 0.25, h * 0.55, w * 0.25, h * 0.15);
        cairo_close_path(cr);
        break;
    case 1:  // bag of jewels
        cairo_move_to(cr, w * 0.42, h * 0.2);
        cairo_curve_to(cr, w * 0.1, h * 0.45, w * 0.15, h * 0.78, cx, h * 0.78);
        cairo_curve_to(cr, w * 0.85, h * 0.78, w * 0.9, h * 0.45, w * 0.58, h * 0.2);
        cairo_close_path(cr);
        break;
    case 2:  // goddess figure
        cairo_arc(cr, cx, h * 0.22, w * 0.1, 0, 2 * M_PI);
        // Starts a new piece of the path, so no line is drawn from the head's circle to the body.
        cairo_move_to(cr, cx, h * 0.3);
        cairo_curve_to(cr, w * 0.25, h * 0.4, w * 0.28, h * 0.78, w * 0.3, h * 0.78);
        cairo_line_to(cr, w * 0.7, h * 0.78);
        cairo_curve_to(cr, w * 0.72, h * 0.78, w * 0.75, h * 0.4, cx, h * 0.3);
        cairo_close_path(cr);
        break;
    case 3:  // weapon: a stone axe
        cairo_rectangle(cr, w * 0.46, h * 0.12, w * 0.08, h * 0.66);
        cairo_move_to(cr, w * 0.5, h * 0.15);
        cairo_curve_to(cr, w * 0.85, h * 0.12, w * 0.85, h * 0.45, w * 0.5, h * 0.42);
        cairo_close_path(cr);
        break;
    case 4:  // magical stone
        StarPath(cr, cx, cy, w * 0.3, w * 0.22, 6, 0);
        break;
    case 5:  // pride: a crown
        cairo_move_to(cr, w * 0.22, h * 0.7);
        cairo_line_to(cr, w * 0.2, h * 0.25);
        cairo_line_to(cr, w * 0.36, h * 0.45);
        cairo_line_to(cr, cx, h * 0.18);
        cairo_line_to(cr, w * 0.64, h * 0.45);
        cairo_line_to(cr, w * 0.8, h * 0.25);
        cairo_line_to(cr, w * 0.78, h * 0.7);
        cairo_close_path(cr);
        break;
    case 6:  // invention: a wheel
        cairo_arc(cr, cx, cy, w * 0.3, 0, 2 * M_PI);
        // Without this the second arc would be joined to the first by a line from rim to hub.
        cairo_new_sub_path(cr);
        // Runs the opposite way from the outer circle. Under cairo's default winding rule the two
        // cancel inside the small circle, and that leaves the hole.
        cairo_arc_negative(cr, cx, cy, w * 0.12, 2 * M_PI, 0);
        break;
    default:  // doodad: a shaman's rattle
        cairo_arc(cr, cx, h * 0.32, w * 0.2, 0, 2 * M_PI);
        cairo_rectangle(cr, w * 0.46, h * 0.45, w * 0.08, h * 0.33);
        break;
    }
    // Taken before the fill, because the dark outline needs the same shape once more.
    cairo_path_t* shape = cairo_copy_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(w * 0.2, h * 0.1, w * 0.8, h * 0.8);
    const Rgb hi = Shade(m, 0.55), lo = Shade(m, -0.45);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.5, m.r, m.g, m.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_append_path(cr, shape);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, Shade(m, -0.7));
    cairo_stroke(cr);
    cairo_path_destroy(shape);
    // Grade studs: one, two or three gems on the plinth.
    for (int g = 0; g <= grade; ++g) {
        // Centres the row for any count: gold puts its three gems at -1, 0 and 1 steps, silver its
        // two at -0.5 and 0.5, bronze its one in the middle. The 2.0 matters, as an integer half
        // would shift silver's pair.
        const double x = cx + (g - grade / 2.0) * w * 0.1;
        ShadedSphere(cr, x, h * 0.84, w * 0.035, kStoneColours[g * 2 % 6].mBody);
    }
}

void PaintLevelLock(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 2, h * 0.7 + 2, w / 2 - 2, h * 0.3, 0.4);
    cairo_set_line_width(cr, 5);
    SetColor(cr, Shade(kUiStone, 0.3));
    // With y pointing down, the angles from pi to 2 pi are the upper half of the circle, which
    // makes the bow of the lock. Its ends meet the top of the body at 0.4 of the height.
    cairo_arc(cr, w / 2, h * 0.4, w * 0.25, M_PI, 2 * M_PI);
    cairo_stroke(cr);
    BevelPanel(cr, w * 0.12, h * 0.4, w * 0.76, h * 0.52, 4, kUiGold, 2);
    cairo_arc(cr, w / 2, h * 0.6, 3.5, 0, 2 * M_PI);
    cairo_rectangle(cr, w / 2 - 1.5, h * 0.6, 3, h * 0.16);
    SetColor(cr, kUiWoodDark);
    cairo_fill(cr);
}

void PaintGrad(Canvas& canvas, const ImageSpec& spec, bool up)
{
    // The fade above and below the play field's edges.
    cairo_t* cr = canvas.Cr();
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, spec.mHeight);
    // The up version is clear at the top and dark at the bottom, the other the reverse. Nothing
    // varies across the width, so the image can be repeated or stretched sideways.
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, up ? 0 : 0.7);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, up ? 0.7 : 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

void PaintTrophyStand(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    SoftShadow(cr, spec.mWidth / 2.0 + 3, spec.mHeight - 10, spec.mWidth / 2.0, 10, 0.4);
    BevelPanel(cr, 4, 8, spec.mWidth - 10, spec.mHeight - 20, 6, kUiStone, 3);
}

void PaintStatsWindow(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 6, h / 2 + 8, w / 2 - 4, h / 2 - 4, 0.5);
    BevelPanel(cr, 6, 6, w - 16, h - 16, 20, kUiPanel, 4);
    cairo_set_line_width(cr, 6);
    // The wood line lies 4 pixels inside the panel and the gold one 9, equal on all sides. Their
    // radii shrink from 20 to 16 to 12 along with them, which keeps the corners concentric.
    RoundedRect(cr, 10, 10, w - 24, h - 24, 16);
    SetColor(cr, kUiWood);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.5);
    RoundedRect(cr, 15, 15, w - 34, h - 34, 12);
    SetColor(cr, kUiGold);
    cairo_stroke(cr);
}

void PaintMainMenu(Canvas& canvas, const ImageSpec& spec)
{
    // The old temple in the jungle the stones roll out of: stepped stone
    // facade with pillars and a carved face, foliage framing both sides.
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    const LandPalette& jungle = kLands[0];
    cairo_rectangle(cr, 0, 0, w, h);
    FillVertical(cr, 0, h, FromBytes(120, 170, 120), FromBytes(40, 70, 40));
    // One generator feeds the canopy, the speckles, the vines and the leaves in turn, so changing
    // an early count rearranges the later parts as well.
    Random rnd(306);
    // Distant canopy.
    for (int i = 0; i < 60; ++i)
        SoftShadow(cr, rnd.Unit() * w, rnd.Range(80, 260), rnd.Range(30, 80), rnd.Range(20, 50), 0.15);
    const Rgb rock = jungle.mRock;
    // Steps, widest at the bottom.
    for (int step = 0; step < 5; ++step) {
        // The steps go down by 26 and widen by 60: from 500 across at y 470 to 740 at y 574, where
        // the last one ends exactly at the bottom, 600.
        const double y = 470 + step * 26, inset = 150 - step * 30;
        SoftShadow(cr, w / 2 + 6, y + 26, (w - 2 * inset) / 2, 8, 0.35);
        BevelPanel(cr, inset, y, w - 2 * inset, 26, 3, Shade(rock, -0.05 * step), 2);
    }
    // The facade and its pillars.
    BevelPanel(cr, 180, 170, 440, 300, 6, Shade(rock, -0.1), 4);
    cairo_save(cr);
    // Holds the speckles inside the facade's bevel; the restore lets the pillars be drawn without
    // that limit.
    cairo_rectangle(cr, 184, 174, 432, 292);
    cairo_clip(cr);
    Speckle(cr, rnd, 180, 170, 440, 300, 2500, 1.3, Shade(rock, 0.3), Shade(rock, -0.45), 0.35);
    cairo_restore(cr);
    for (int i = 0; i < 4; ++i) {
        // Pillars stand at 200, 320, 440 and 560, even about the middle at 400. The doorway is
        // painted afterwards and cuts into the inner two, so the order of the two blocks matters.
        const double x = 200 + i * 120;
        SoftShadow(cr, x + 30, 330, 22, 140, 0.3);
        cairo_rectangle(cr, x, 200, 40, 270);
        cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + 40, 0);
        const Rgb hi = Shade(rock, 0.35), lo = Shade(rock, -0.5);
        cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
        cairo_pattern_add_color_stop_rgb(p, 0.4, rock.r, rock.g, rock.b);
        cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    // The dark doorway the chains come from.
    cairo_move_to(cr, 340, 470);
    cairo_line_to(cr, 340, 330);
    // The upper half circle from (340, 330) to (460, 330), which joins the two door posts; its top
    // at y 270 is where the gradient below begins.
    cairo_arc(cr, 400, 330, 60, M_PI, 2 * M_PI);
    cairo_line_to(cr, 460, 470);
    cairo_close_path(cr);
    FillVertical(cr, 270, 470, FromBytes(20, 14, 10), FromBytes(50, 36, 24));
    // Lintel with a stone face over the door.
    BevelPanel(cr, 160, 140, 480, 44, 6, Shade(rock, 0.1), 3);
    // side takes -1 and 1, which puts the eyes at 30 pixels either side of the middle.
    for (int side = -1; side <= 1; side += 2) {
        cairo_rectangle(cr, w / 2 + side * 30 - 10, 150, 20, 8);
        SetColor(cr, Shade(rock, -0.6));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, w / 2 - 20, 168, 40, 6);
    SetColor(cr, Shade(rock, -0.6));
    cairo_fill(cr);
    // Vines over the stone and leaves framing the picture.
    for (int v = 0; v < 7; ++v) {
        double x = 170 + v * 75 + rnd.Range(-10, 10);
        cairo_move_to(cr, x, 140);
        const double len = rnd.Range(60, 200);
        for (double y = 140; y < 140 + len; y += 12) {
            // Adds a small step to the last x, so the vine wanders as it falls and does not jitter
            // about a straight line.
            x += rnd.Range(-4, 4);
            cairo_line_to(cr, x, y);
        }
        cairo_set_line_width(cr, 2.5);
        SetColor(cr, jungle.mAccentDark);
        cairo_stroke(cr);
    }
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 40; ++i) {
            // The leaves keep to the outer strips, with origins up to 140 on the left and from 660
            // on the right, and start beyond the border so that the frame has no gaps at the edge.
            const double x = side == 0 ? rnd.Range(-30, 140) : rnd.Range(660, 830);
            const double y = rnd.Range(-20, h + 20);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, rnd.Range(0, 2 * M_PI));
            cairo_move_to(cr, 0, 0);
            const double len = rnd.Range(50, 110);
            cairo_curve_to(cr, len * 0.3, -len * 0.3, len * 0.75, -len * 0.25, len, 0);
            cairo_curve_to(cr, len * 0.75, len * 0.25, len * 0.3, len * 0.3, 0, 0);
            cairo_close_path(cr);
            // Restored before the fill on purpose: the path already placed keeps its turned shape,
            // while the gradient runs from top to bottom of the picture, so the leaves share one
            // light.
            cairo_restore(cr);
            FillVertical(cr, y - 60, y + 60, Shade(jungle.mAccent, rnd.Range(0, 0.3)), Shade(jungle.mAccentDark, rnd.Range(-0.3, 0)));
        }
    EngravedText(cr, "Kravella!", 72, w / 2, 80, kUiGold, true);
}

void PaintStatEye(Canvas& canvas, const ImageSpec& spec, bool right)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / 2 - 1, h / 2 - 1);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Undoes the scale before more is drawn. The ellipse remains in the path, and what follows is
    // measured in pixels again.
    cairo_restore(cr);
    SetColor(cr, FromBytes(250, 240, 210));
    cairo_fill(cr);
    // The iris and the pupil share the same shift of 3 pixels, so the eye looks to its own side.
    ShadedSphere(cr, w / 2 + (right ? 3 : -3), h / 2, h * 0.3, FromBytes(60, 120, 40));
    cairo_arc(cr, w / 2 + (right ? 3 : -3), h / 2, h * 0.12, 0, 2 * M_PI);
    SetColor(cr, Rgb{0, 0, 0});
    cairo_fill(cr);
}

// One row per land in the palettes' order: the centre, then the half width and half height. The
// jungle at (150, 460) with 120 and 90 covers x 30 to 270 and y 370 to 550. PaintMap takes the
// patches, the landmarks and the route from here, so moving a row moves them together.
const MapLand kMapLands[5] = {
    {150, 460, 120, 90}, {300, 300, 110, 80}, {430, 150, 120, 80}, {560, 380, 120, 85}, {680, 170, 100, 90},
};

void PaintMap(Canvas& canvas, const ImageSpec& spec)
{
    // The campaign map: five lands from the jungle (bottom left) to the
    // volcano (top right) on old parchment, each with its own landmarks.
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    cairo_rectangle(cr, 0, 0, w, h);
    FillVertical(cr, 0, h, FromBytes(226, 206, 160), FromBytes(196, 170, 120));
    Random rnd(308);
    Speckle(cr, rnd, 0, 0, w, h, 3000, 1.5, FromBytes(240, 226, 190), FromBytes(170, 140, 96), 0.25);
    for (int land = 0; land < 5; ++land) {
        const LandPalette& p = kLands[land];
        const MapLand& m = kMapLands[land];
        cairo_save(cr);
        cairo_translate(cr, m.mX, m.mY);
        // Lets a unit circle and its gradient be drawn as the land's ellipse; both have to be set
        // up before the restore.
        cairo_scale(cr, m.mRx, m.mRy);
        cairo_pattern_t* g = cairo_pattern_create_radial(-0.2, -0.2, 0.1, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(g, 0, p.mGround.r, p.mGround.g, p.mGround.b, 0.95);
        // The ground stays strong out to 0.75 of the radius and then fades away, so the patch has
        // no hard rim on the parchment.
        cairo_pattern_add_color_stop_rgba(g, 0.75, p.mGround.r, p.mGround.g, p.mGround.b, 0.7);
        cairo_pattern_add_color_stop_rgba(g, 1, p.mGround.r, p.mGround.g, p.mGround.b, 0.0);
        cairo_set_source(cr, g);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
        // Landmarks, small and inked, spread over the land.
        for (int k = 0; k < 9; ++k) {
            // The square root spreads the landmarks evenly over the area; a plain random distance
            // would crowd them in the middle. A draw of 0.25 gives 0.5 * 0.7 = 0.35. The factor
            // 0.7 keeps their centres on the part where the ground is still strong.
            const double a = rnd.Range(0, 2 * M_PI), d = std::sqrt(rnd.Unit()) * 0.7;
            const double x = m.mX + std::cos(a) * m.mRx * d, y = m.mY + std::sin(a) * m.mRy * d;
            switch (land) {
            case 0:  // trees
                cairo_rectangle(cr, x - 1.5, y, 3, 10);
                SetColor(cr, kUiWoodDark);
                cairo_fill(cr);
                cairo_arc(cr, x, y - 2, 8, 0, 2 * M_PI);
                SetColor(cr, Shade(p.mAccent, -0.2));
                cairo_fill(cr);
                break;
            case 1:  // dunes
                // A shallow arc from the top of a circle whose centre lies 8 below, so the dune's
                // crest comes 6 pixels above y.
                cairo_arc(cr, x, y + 8, 14, M_PI * 1.15, M_PI * 1.85);
                cairo_set_line_width(cr, 2.5);
                SetColor(cr, p.mGroundDark);
                cairo_stroke(cr);
                break;
            case 2:  // snowy peaks
                cairo_move_to(cr, x - 12, y + 8);
                cairo_line_to(cr, x, y - 12);
                cairo_line_to(cr, x + 12, y + 8);
                cairo_close_path(cr);
                FillVertical(cr, y - 12, y + 8, Rgb{1, 1, 1}, p.mAccentDark);
                break;
            case 3:  // pools and reeds
                Ellipse(cr, x, y, 10, 5);
                SetColor(cr, FromBytes(40, 70, 64), 0.8);
                cairo_fill(cr);
                break;
            default:  // smoking cones
                cairo_move_to(cr, x - 13, y + 9);
                cairo_line_to(cr, x - 3, y - 9);
                cairo_line_to(cr, x + 3, y - 9);
                cairo_line_to(cr, x + 13, y + 9);
                cairo_close_path(cr);
                SetColor(cr, p.mRock);
                cairo_fill(cr);
                cairo_arc(cr, x, y - 10, 3, 0, 2 * M_PI);
                SetColor(cr, p.mAccent);
                cairo_fill(cr);
                break;
            }
        }
    }
    // The route from land to land, inked and dashed.
    cairo_set_line_width(cr, 3);
    const double dash[2] = {8, 6};
    cairo_set_dash(cr, dash, 2, 0);
    SetColor(cr, FromBytes(120, 70, 40), 0.7);
    cairo_move_to(cr, kMapLands[0].mX, kMapLands[0].mY);
    for (int land = 1; land < 5; ++land) {
        const MapLand& a = kMapLands[land - 1];
        const MapLand& b = kMapLands[land];
        // Both control points take the middle x, one at the start's height and one at the end's,
        // so a leg leaves and arrives level and the legs join without a kink. The first goes from
        // (150, 460) by way of (225, 460) and (225, 300) to (300, 300).
        cairo_curve_to(cr, (a.mX + b.mX) / 2, a.mY, (a.mX + b.mX) / 2, b.mY, b.mX, b.mY);
    }
    cairo_stroke(cr);
    // Dashes stay set on the context; without this the border stroked at the end would be broken
    // too.
    cairo_set_dash(cr, nullptr, 0, 0);
    // A compass rose between the jungle and the swamp, south of the
    // desert; the hub keeps the top-left corner for the house.
    StarPath(cr, 360, 470, 40, 9, 4, 0);
    SetColor(cr, FromBytes(120, 70, 40), 0.8);
    cairo_fill(cr);
    // A smaller star turned by an eighth of a circle puts the minor points between the main ones.
    StarPath(cr, 360, 470, 24, 6, 4, M_PI / 4);
    SetColor(cr, FromBytes(160, 110, 60), 0.8);
    cairo_fill(cr);
    // A 10-pixel line centred 5 in from the edge covers exactly the outermost 10 pixels of the
    // straight sides.
    cairo_set_line_width(cr, 10);
    RoundedRect(cr, 5, 5, w - 10, h - 10, 12);
    SetColor(cr, kUiWoodDark, 0.8);
    cairo_stroke(cr);
}

void PaintMapDot(Canvas& canvas, const ImageSpec& spec, int land, bool bonus)
{
    cairo_t* cr = canvas.Cr();
    const double c = spec.mWidth / 2.0;
    SoftShadow(cr, c + 1.5, c + 1.5, c - 1, c - 1, 0.45);
    // land picks one of the five accent colours, unchecked. In a 20-pixel image the sphere has a
    // radius of 7, which leaves room for the shadow.
    ShadedSphere(cr, c, c, c - 3, kLands[land].mAccent);
    if (bonus) {
        StarPath(cr, c, c, c - 5, (c - 5) * 0.45, 5, 0);
        SetColor(cr, kUiGold);
        cairo_fill(cr);
    }
}

void PaintMapHouseIcon(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2 + 2, h * 0.85, w * 0.4, h * 0.1, 0.4);
    cairo_rectangle(cr, w * 0.2, h * 0.45, w * 0.6, h * 0.4);
    FillVertical(cr, h * 0.45, h * 0.85, Shade(kUiWood, 0.3), kUiWoodDark);
    // The roof comes after the walls and reaches down to 0.5 of the height, past their top at
    // 0.45, so no gap shows under the eaves.
    cairo_move_to(cr, w * 0.1, h * 0.5);
    cairo_line_to(cr, w / 2, h * 0.12);
    cairo_line_to(cr, w * 0.9, h * 0.5);
    cairo_close_path(cr);
    FillVertical(cr, h * 0.12, h * 0.5, FromBytes(220, 190, 90), FromBytes(150, 110, 40));
    cairo_rectangle(cr, w * 0.43, h * 0.62, w * 0.14, h * 0.23);
    SetColor(cr, kUiPanel);
    cairo_fill(cr);
}

void PaintMapCheck(Canvas& canvas, const ImageSpec& spec)
{
    PaintCheckboxChecked(canvas, spec);
}

void PaintMapBar(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    SoftShadow(cr, spec.mWidth / 2.0, spec.mHeight - 4, spec.mWidth / 2.0, 8, 0.4);
    // The plank stops 8 pixels short of the bottom. The shadow, centred 4 above it, was drawn
    // first, so just its lower part shows.
    WoodBand(cr, 0, 0, spec.mWidth, spec.mHeight - 8, true);
}

void PaintBar(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    RoundedRect(cr, 1, 1, spec.mWidth - 2, spec.mHeight - 2, 3);
    FillVertical(cr, 1, spec.mHeight - 1, Shade(kUiGold, 0.4), Shade(kUiGold, -0.5));
}

void PaintStoneBack(Canvas& canvas, const ImageSpec& spec)
{
    // The hi-score hall: a wall of fitted stone blocks.
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    cairo_rectangle(cr, 0, 0, w, h);
    // This dark coat is the mortar: blocks of 96 × 56 on a grid of 100 × 60 leave 4 pixels of it
    // between them.
    SetColor(cr, Shade(kUiStone, -0.5));
    cairo_fill(cr);
    Random rnd(466);
    for (int row = 0; row * 60 < h; ++row) {
        // Every other row is moved by half a block and begins at -50, so the upright joints are
        // staggered and the left side is still covered.
        const double shift = (row % 2) * 50;
        for (double x = -shift; x < w; x += 100) {
            const Rgb face = Shade(kUiStone, rnd.Range(-0.15, 0.1));
            BevelPanel(cr, x + 2, row * 60 + 2, 96, 56, 6, face, 3);
        }
    }
    // Darkens the picture towards its corners: clear up to 180 pixels from the middle, 0.6 strong
    // at 520. The corners of an 800 × 600 image lie 500 away, near the full strength.
    cairo_pattern_t* v = cairo_pattern_create_radial(w / 2, h / 2, h * 0.3, w / 2, h / 2, w * 0.65);
    cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.6);
    cairo_set_source(cr, v);
    cairo_paint(cr);
    cairo_pattern_destroy(v);
}

void PaintUpperFrame(Canvas& canvas, const ImageSpec& spec, int part)
{
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    SoftShadow(cr, w / 2, h - 8, w, 6, 0.35);
    WoodBand(cr, 0, 8, w, h - 20, true);
    // The end pieces carry a stud 20 pixels from the side that meets the middle piece: at 44 in
    // the left one and 20 in the right one, both 64 wide.
    if (part != 1)
        Boss(cr, part == 0 ? w - 20 : 20, h / 2 - 2, 14);
}

void PaintPnacze(Canvas& canvas, const ImageSpec& spec, int k)
{
    // Hanging creepers over the hi-score hall, each a little different.
    // The screen hangs them at x 0, 195, 550 and 725; over the table
    // (x 58 to 702) they end above its header row (y 90), beside it they
    // may hang the whole height.
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    Random rnd(470 + k);
    const LandPalette& p = kLands[0];
    // Indexed by k from 1 to 4, with a filler in front. The values repeat the screen's layout, so
    // they have to follow if the creepers are hung elsewhere.
    constexpr double kHangX[5] = {0, 0, 195, 550, 725};
    for (int vine = 0; vine < 3; ++vine) {
        double x = w * (0.25 + 0.25 * vine) + rnd.Range(-6, 6);
        const double screenX = kHangX[k] + x;
        // Allows 8 pixels on either side of the table, since a vine sways as it grows. For k 1 the
        // first two vines stay below x 50 and hang long, while the third starts at 54 or more and
        // is kept short.
        const bool overTable = screenX > 50 && screenX < 710;
        // Over the table the length is 55 to 80 pixels, ending above y 90; beside it 88 to 160 in
        // the 160-pixel image.
        const double len = overTable ? rnd.Range(55, 80) : h * rnd.Range(0.55, 1.0);
        cairo_set_line_width(cr, 2.5);
        SetColor(cr, p.mAccentDark);
        cairo_move_to(cr, x, 0);
        for (double y = 0; y < len; y += 10) {
            x += rnd.Range(-3, 3);
            cairo_line_to(cr, x, y);
        }
        cairo_stroke(cr);
        // The leaves have a generator of their own, so their number, which depends on the vine's
        // length, does not disturb the vines that come next.
        Random leaves(500 + k * 10 + vine);
        for (double y = 12; y < len; y += 16) {
            const double side = leaves.Unit() < 0.5 ? -1 : 1;
            cairo_save(cr);
            cairo_translate(cr, x + side * 2, y);
            cairo_rotate(cr, side * 0.7);
            // Flattens the circle to a leaf. The fill comes after the restore, as the path keeps
            // its shape.
            cairo_scale(cr, 1, 0.5);
            cairo_arc(cr, side * 7, 0, 7, 0, 2 * M_PI);
            cairo_restore(cr);
            SetColor(cr, Shade(p.mAccent, leaves.Range(-0.2, 0.2)));
            cairo_fill(cr);
        }
    }
}

void PaintFrameBar(Canvas& canvas, const ImageSpec& spec)
{
    cairo_t* cr = canvas.Cr();
    cairo_rectangle(cr, 0, 0, spec.mWidth, spec.mHeight);
    FillVertical(cr, 0, spec.mHeight, kUiGold, Shade(kUiGold, -0.5));
}

void PaintTutorial(Canvas& canvas, const ImageSpec& spec, int k)
{
    // A small scene per powerup: the land behind, a chain of stones, and
    // the powerup's own falling icon large over them, so that the nine
    // pictures tell their powerups apart at a glance. The screen writes
    // the names; the picture carries none.
    cairo_t* cr = canvas.Cr();
    const double w = spec.mWidth, h = spec.mHeight;
    // Nine tutorials share five lands, so 5 to 8 return to lands 0 to 3, but with a different seed
    // and so with other hills.
    Landscape(cr, w, h, k % 5, 475 + k);
    cairo_set_line_width(cr, 26);
    SetColor(cr, kLands[k % 5].mTrack, 0.8);
    cairo_move_to(cr, -10, h * 0.8);
    cairo_curve_to(cr, w * 0.3, h * 0.65, w * 0.6, h * 1.0, w + 10, h * 0.75);
    cairo_stroke(cr);
    for (int i = 0; i < 7; ++i) {
        const double t = (i + 0.5) / 7;
        const double x = w * t, y = h * (0.82 - 0.1 * std::sin(t * M_PI * 1.4)) + 4;
        SoftShadow(cr, x + 3, y + 4, 12, 8, 0.4);
        // Adding k starts the colours at another stone in each picture.
        ShadedSphere(cr, x, y, 11, kStoneColours[(i + k) % 6].mBody);
    }

    // The icon, in the tutorials' order BOOST .. STOP, painted as the game
    // paints it, only larger.
    constexpr int kIconKinds[9] = {-1, 5, 0, 6, 3, 2, 7, 4, 1};  // -1: the progress boost
    constexpr int kIcon = 104;
    // The powerup painters draw an image of their own from its corner, so the icon is painted on a
    // separate canvas and then copied to its place.
    Canvas icon(kIcon, kIcon);
    ImageSpec iconSpec;
    // Columns and rows keep their default of 1, so the painter gets one large cel instead of the
    // game's strip, even for the fireball with its 8 cels.
    iconSpec.mWidth = iconSpec.mHeight = kIcon;
    // The table turns this picture's place into the catalogue's icon number: k 2, FIREBALL, gives
    // 0 and k 8, STOP, gives 1. BOOST has no number there, so -1 sends it to the progress painter
    // and must not reach PaintPowerupIcon.
    if (kIconKinds[k] < 0)
        PaintPowerupProgress(icon, iconSpec);
    else
        PaintPowerupIcon(icon, iconSpec, kIconKinds[k]);
    const double cx = w / 2, cy = h * 0.4;
    // Its fall: a fading streak above it.
    cairo_rectangle(cr, cx - 14, 8, 28, cy - 8);
    // Invisible at the top and strongest at the icon's centre, where the icon, painted later,
    // covers its end.
    cairo_pattern_t* streak = cairo_pattern_create_linear(0, 8, 0, cy);
    cairo_pattern_add_color_stop_rgba(streak, 0, 1, 1, 0.9, 0);
    cairo_pattern_add_color_stop_rgba(streak, 1, 1, 1, 0.9, 0.45);
    cairo_set_source(cr, streak);
    cairo_fill(cr);
    cairo_pattern_destroy(streak);
    SoftShadow(cr, cx + 8, cy + 12, kIcon * 0.45, kIcon * 0.3, 0.35);
    // Centres the icon: in a 320 × 200 picture its corner goes to (160 - 52, 80 - 52), that is
    // (108, 28).
    cairo_set_source_surface(cr, icon.Surface(), cx - kIcon / 2.0, cy - kIcon / 2.0);
    cairo_paint(cr);

    // The gold frame comes last, over the ends of the track and whatever else reaches the border.
    RoundedRect(cr, 4, 4, w - 8, h - 8, 10);
    cairo_set_line_width(cr, 6);
    SetColor(cr, kUiGold);
    cairo_stroke(cr);
}

} // namespace DataGen
