#pragma once
#include "tools/datagen/LevelPaths.h"

#include <string>
#include <vector>

namespace DataGen {

/// Where a path crosses under the same or another path: the later pass
/// runs over a bridge, the earlier one under it.
struct PathCrossing {
    double mX = 0, mY = 0;
    int    mOverPath = 0;                    // 0 path 1, 1 path 2
    int    mOverStart = 0, mOverEnd = 0;     // sampled point indices of the pass on the bridge
    bool   mVertical = false;                // the pass over the bridge runs up or down
};

/// The skull at a path's end: its sprite position, and whether it is
/// mirrored (it then faces left and the chain arrives rolling right).
struct SkullPlace {
    double mX = 0, mY = 0;
    bool   mFlip = false;
};

/// A piece of scenery the chain rolls under, with the cover over it.
struct CoverPlace {
    std::string mImage;
    double      mX = 0, mY = 0;  // centre on the path
};

/// Everything of a level's or bonus map's layout that follows from its
/// paths: the paths themselves, their skulls, crossings and covers.
struct LevelLayout {
    std::vector<LevelPath>    mPaths;
    std::vector<SkullPlace>   mSkulls;
    std::vector<PathCrossing> mCrossings;
    std::vector<CoverPlace>   mCovers;
};

constexpr double kSkullScale = 0.8;

/// Level 1..75, or 75 + k for bonus map k (1..5).
LevelLayout DesignLevel(int level);

/// The path as the game samples it: points a quarter pixel apart along the
/// curve (the straight extension past the end left out).
std::vector<PathPoint> SamplePath(const LevelPath& path);

/// The path file's bytes: the control-point count, then x and y of each
/// point, all 32-bit little-endian floats.
std::vector<unsigned char> PathFileBytes(const LevelPath& path);

struct ResourceRow;

/// Writes "Levels/", "Paths/": every level and bonus map file with its
/// paths, and the bonus powerup sets. The covers of a level are the
/// resource table's "COV" images of its group. False with a message on failure.
bool WriteLevelFiles(const std::string& out, const std::vector<ResourceRow>& rows, std::string* error);

/// The obelisks a bonus map's round raises, and how many stand on it.
int BonusMonoliths(int map);

} // namespace DataGen
