#pragma once
#include <cairo.h>

#include <vector>

namespace DataGen {

struct LandPalette;

struct PathPoint {
    double x = 0, y = 0;
};

/// One track of a level as the designers draw it: a chain of cubic Bézier
/// segments, points 0, 3, 6... on the curve and the two between each pair
/// its handles, in play-field pixels (the 800 × 530 background lies at y 33).
struct LevelPath {
    std::vector<PathPoint> mControlPoints;
};

/// The paths of a level (1..75, or 75 + k for bonus map k): the one definition that the backgrounds
/// are drawn from and the level's path files are written from. Empty for a
/// level whose paths are not defined yet; its background then has no track.
std::vector<LevelPath> LevelPaths(int level);

/// Draws the bed of every path into a level's background: a worn groove
/// in the land's track colour with a soft shadow on its lower right edge.
void DrawLevelTrack(cairo_t* cr, const std::vector<LevelPath>& paths, const LandPalette& land);

} // namespace DataGen
