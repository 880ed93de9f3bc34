/*
 * Hands out a level's paths from DesignLevel and paints them as a track on a cairo context.
 * LevelPaths runs the whole design and keeps just its paths. DrawLevelTrack has TracePath rebuild
 * the outline before each stroke and lays the strokes from widest to narrowest, so each leaves a
 * rim of the one beneath.
 */
#include "tools/datagen/LevelPaths.h"

#include "tools/datagen/Canvas.h"
#include "tools/datagen/LevelDesign.h"
#include "tools/datagen/Palette.h"

namespace DataGen {

std::vector<LevelPath> LevelPaths(int level)
{
    return DesignLevel(level).mPaths;
}

namespace {

void TracePath(cairo_t* cr, const LevelPath& path)
{
    const std::vector<PathPoint>& p = path.mControlPoints;
    if (p.empty())
        return;
    cairo_move_to(cr, p[0].x, p[0].y);
    // Each segment adds three points, so seven points make two curves; leftover points that do not
    // fill a segment are skipped.
    for (size_t i = 1; i + 2 < p.size(); i += 3)
        cairo_curve_to(cr, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y);
}

} // namespace

void DrawLevelTrack(cairo_t* cr, const std::vector<LevelPath>& paths, const LandPalette& land)
{
    cairo_save(cr);
    // Paths are in play-field pixels; the background lies 33 pixels down.
    cairo_translate(cr, 0, -33);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const LevelPath& path : paths) {
        // Shadow down-right, then the bed, its worn centre and the lit rim.
        cairo_save(cr);
        cairo_translate(cr, 3, 4);
        TracePath(cr, path);
        cairo_set_line_width(cr, 44);
        SetColor(cr, Rgb{0, 0, 0}, 0.3);
        cairo_stroke(cr);
        cairo_restore(cr);
        // cairo_stroke clears the current path, so it is traced again for each layer.
        TracePath(cr, path);
        cairo_set_line_width(cr, 42);
        SetColor(cr, Shade(land.mTrack, -0.35));
        cairo_stroke(cr);
        TracePath(cr, path);
        cairo_set_line_width(cr, 36);
        SetColor(cr, land.mTrack);
        cairo_stroke(cr);
        TracePath(cr, path);
        cairo_set_line_width(cr, 18);
        SetColor(cr, Shade(land.mTrack, 0.12), 0.7);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

} // namespace DataGen
