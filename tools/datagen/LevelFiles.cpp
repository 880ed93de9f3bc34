// The level description files, their path files and the bonus rounds'
// powerup sets, all written from the one layout of each level.

#include "tools/datagen/Canvas.h"
#include "tools/datagen/LevelDesign.h"
#include "tools/datagen/ResourceList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace DataGen {

namespace {

const char* const kLandNames[5] = {"Jungle", "Desert", "Glacier", "Swamp", "Volcano"};
// LevelText and BonusText walk this array as a ring, starting at the land or map number and
// wrapping after six, so reordering the names changes which stones the levels use.
const char* const kStones[6] = {"IMAGE_BALL_BLUE",   "IMAGE_BALL_RED",  "IMAGE_BALL_GREEN",
                                "IMAGE_BALL_YELLOW", "IMAGE_BALL_GREY", "IMAGE_BALL_VIOLET"};
// Motes drifting over each land.
const char* const kLandMotes[5] = {"IMAGE_PARTICLE_JUNGLE_DUST", "IMAGE_PARTICLE_DUST1", "IMAGE_PARTICLE_DUST3",
                                   "IMAGE_ATOM1", "IMAGE_PARTICLE_DUST2"};
// The campaign levels (0-based) whose win brings a house upgrade, six a land.
const int kUpgradeLevels[30] = {1,  3,  6,  8,  11, 13, 16, 18, 21, 23, 26, 28, 31, 33, 36,
                                38, 41, 43, 47, 48, 51, 53, 56, 58, 61, 63, 66, 68, 71, 73};

// Prints three significant digits and drops trailing zeros: 3.456 gives 3.46 and 0.50 gives 0.5. A
// value of 1000 or more would switch to exponent form, so keep this for small settings.
std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

// Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
std::string Int(double v) { return std::to_string(static_cast<long>(std::lround(v))); }

bool WriteText(const std::filesystem::path& file, const std::string& text, std::string* error)
{
    // Binary mode keeps each line end a single byte on every platform. A failed open leaves the
    // stream in a failed state, so the test below reports that too.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        *error = file.string() + ": not written";
        return false;
    }
    return true;
}

bool WriteBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes, std::string* error)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        *error = file.string() + ": not written";
        return false;
    }
    return true;
}

/// The powerups a land's levels drop: each land brings a kind or two more.
void PowerupLines(std::ostream& out, int land, int k)
{
    struct Kind {
        const char* name;
        int         fromLand;
        int         fromStep;
        double      weight;
        int         stock;
    };
    static const Kind kinds[] = {
        {"IMAGE_POWERUP_FIREBALL", 0, 0, 1.0, 4},   {"IMAGE_POWERUP_STOP", 0, 0, 1.0, 3},
        {"IMAGE_POWERUP_SPEAR", 0, 5, 0.8, 3},      {"IMAGE_POWERUP_MULTICOLOR", 1, 0, 0.7, 3},
        {"IMAGE_POWERUP_PROGRESS", 1, 4, 0.5, 2},   {"IMAGE_POWERUP_STRIKE", 2, 0, 0.8, 3},
        {"IMAGE_POWERUP_CLOUD", 3, 0, 0.7, 3},      {"IMAGE_POWERUP_PTERO", 3, 6, 0.4, 1},
        {"IMAGE_POWERUP_CRUSH_BALL", 4, 0, 0.6, 2},
    };
    // fromStep matters only in the land that introduces a kind; later lands drop it from their
    // first level. Land 0 at k 5 lists fireball, stop and spear, while land 1 at k 0 lists those
    // three and multicolor.
    for (const Kind& kind : kinds)
        if (land > kind.fromLand || (land == kind.fromLand && k >= kind.fromStep))
            out << "Powerup=" << kind.name << "," << Num(kind.weight) << "," << kind.stock << "\n";
}

void SkullLines(std::ostream& out, const LevelLayout& layout)
{
    // A flip line names its skull by its 1-based place in mSkulls, which is also the order of the
    // Skull_doom lines below.
    for (size_t i = 0; i < layout.mSkulls.size(); ++i)
        if (layout.mSkulls[i].mFlip)
            out << "FlipSkull" << i + 1 << "\n";
    for (const SkullPlace& s : layout.mSkulls)
        out << "Skull_doom=IMAGE_DOOMSKULL_UP_0," << Int(s.mX) << "," << Int(s.mY) << ",0," << Num(kSkullScale)
            << ",0,0,0,0,0\n";
}

void CrossingLines(std::ostream& out, const LevelLayout& layout)
{
    for (const PathCrossing& c : layout.mCrossings) {
        // The bridge (160 × 80) lies along the pass on top; the cover hides
        // the stones of the pass beneath it.
        out << "Sprite=IMAGE_BRIDGE1," << Int(c.mX - 80) << "," << Int(c.mY - 40) << ",3,1,0,0,0,"
            << (c.mVertical ? 90 : 0) << ",0\n";
        out << "LayerPoint=" << c.mOverStart << "," << c.mOverEnd << "," << c.mOverPath << "\n";
        // The box is centred on the crossing, with its longer side across the pass on top. A
        // vertical crossing at (400, 300) gives the sprite corner 320,260 and the box
        // 376,278,48,44.
        if (c.mVertical)
            out << "CollBox=" << Int(c.mX - 24) << "," << Int(c.mY - 22) << ",48,44\n";
        else
            out << "CollBox=" << Int(c.mX - 22) << "," << Int(c.mY - 24) << ",44,48\n";
    }
}

/// Covers over the first path, spread along its middle and kept off its
/// crossings; a cover takes its level's own picture.
void CoverLines(std::ostream& out, const LevelLayout& layout, const std::vector<std::string>& covers)
{
    if (covers.empty())
        return;
    const std::vector<PathPoint> s = SamplePath(layout.mPaths[0]);
    const size_t n = covers.size();
    for (size_t i = 0; i < n; ++i) {
        // Splits the stretch from 22% to 78% of the samples into n equal parts and takes the
        // middle of each: one cover lands at 50%, two at 36% and 64%.
        size_t at = static_cast<size_t>(static_cast<double>(s.size()) * (0.22 + 0.56 * (static_cast<double>(i) + 0.5) / n));
        auto nearCrossing = [&](size_t j) {
            for (const PathCrossing& c : layout.mCrossings)
                if (std::hypot(s[j].x - c.mX, s[j].y - c.mY) < 130)
                    return true;
            return false;
        };
        // Steps on 200 samples at a time while a crossing lies within 130 pixels. The bound keeps
        // the index inside the samples, and it also ends the search near the path's end, where a
        // cover stays put even if a crossing is close.
        while (at + 400 < s.size() && nearCrossing(at))
            at += 200;
        const PathPoint p = s[at];
        out << "Sprite=" << covers[i] << "," << Int(p.x - 64) << "," << Int(p.y - 64) << ",6,1,0,0,0,0,0\n";
        out << "CollBox=" << Int(p.x - 36) << "," << Int(p.y - 36) << ",72,72\n";
    }
}

// Builds the settings text of one campaign level, 1 to 75. The difficulty comes from two ramps, t
// over the whole campaign and kf within the land, so a new land opens easier than the last one
// closed: the wave is 46 at level 15 but 36 at level 16.
std::string LevelText(int level, const LevelLayout& layout, const std::vector<std::string>& covers)
{
    // Fifteen levels make a land: level 15 gives land 0 with k 14, level 16 gives land 1 with k 0.
    const int land = std::clamp((level - 1) / 15, 0, 4);
    const int k = (level - 1) % 15;
    const double t = (level - 1) / 74.0;   // across the campaign
    const double kf = k / 14.0;            // within the land
    const bool twoPaths = layout.mPaths.size() > 1;
    const int colours = level <= 4 ? 3 : level <= 22 ? 4 : level <= 48 ? 5 : 6;
    const int wave = static_cast<int>(std::lround(30 + 30 * t + 10 * kf));
    // The share of the wave's stones that goes into triples falls from 30% to 10%, and into pairs
    // from 25% to 15%; dividing by the group size turns stones into groups. Level 1, with a wave
    // of 30, gets 3 triples and 4 pairs.
    const int threes = static_cast<int>(std::lround(wave * (0.3 - 0.2 * t) / 3));
    const int twos = static_cast<int>(std::lround(wave * (0.25 - 0.1 * t) / 2));

    std::ostringstream out;
    out << "// " << kLandNames[land] << " " << k + 1 << " of 15\n";
    out << "Background=IMAGE_LEVEL" << level << "\n";
    out << "Path=level" << level << ".dat\n";
    if (twoPaths)
        out << "SecondPath\n";
    // Matches the order of kFiles in Music.cpp, where each land's calm tune has an even number and
    // its danger tune follows.
    out << "Music=" << 2 * land << "\n";
    for (int c = 0; c < colours; ++c)
        out << "Ball=" << kStones[(c + land) % 6] << "\n";
    out << "LevelSpeed=" << Num(3.0 + 1.2 * t + 0.4 * kf) << "\n";
    out << "WaveLength=" << wave << "\n";
    out << "Chain=2," << twos << "\n";
    out << "Chain=3," << threes << "\n";
    // Runs from 90 at level 1 to 300 at level 75, with a fifth more when two paths have to be fed.
    out << "BallsRequiredClassic=" << Int((90 + 160 * t + 50 * kf) * (twoPaths ? 1.2 : 1.0)) << "\n";
    out << "WaveSpawn=" << Num(0.5 - 0.15 * t) << "\n";
    out << "WaveStartAccelerationPos=0.2\n";
    out << "PowerupProb=" << Num(0.16 - 0.04 * t) << "\n";
    // Rises from 2 at level 31 to 6 at level 75; the bomb value below rises from 1 at level 46 to
    // 4.
    if (level >= 31)
        out << "ProbCrushBall=" << Int(2 + 4 * (level - 31) / 44.0) << "\n";
    if (level >= 46)
        out << "ProbBombBall=" << Int(1 + 3 * (level - 46) / 29.0) << "\n";
    // The table is 0-based and the level 1-based. Level 2 matches entry 0 and gives item 1, level
    // 14 gives item 6, and level 17 starts again at item 1, so the table must keep six entries to
    // a land.
    for (int u = 0; u < 30; ++u)
        if (kUpgradeLevels[u] == level - 1)
            out << "BonusItem=" << u % 6 + 1 << "\n";
    PowerupLines(out, land, k);
    SkullLines(out, layout);
    CrossingLines(out, layout);
    CoverLines(out, layout, covers);
    out << "Atoms=" << kLandMotes[land] << ",0,60,800,460," << 10 + 2 * (k % 4) << ",0.1,-0.04,1,1,0.4,0.9,0\n";
    return out.str();
}

std::string BonusText(int map, const LevelLayout& layout)
{
    std::ostringstream out;
    out << "// Bonus round " << map << ": obelisks rise below the chain\n";
    out << "Background=IMAGE_BONUS_MAP" << map << "\n";
    out << "Path=bonus" << map << ".dat\n";
    out << "Music=10\n";
    const int colours = map <= 2 ? 4 : 5;
    for (int c = 0; c < colours; ++c)
        out << "Ball=" << kStones[(c + map) % 6] << "\n";
    out << "LevelSpeed=" << Num(2.6 + 0.2 * map) << "\n";
    out << "WaveLength=40\n";
    out << "Chain=2,4\n";
    out << "Chain=3,4\n";
    out << "BallsRequiredClassic=100\n";
    out << "WaveSpawn=0.45\n";
    out << "MaxMonolits=" << (map <= 2 ? 2 : 3) << "\n";
    out << "NumMonolits=" << BonusMonoliths(map) << "\n";
    out << "MonoShowTime=" << 420 - 30 * map << "\n";
    out << "MonoSpeed=" << Num(0.1 + 0.01 * map) << "\n";
    SkullLines(out, layout);
    // The obelisks stand below the skull at the lower row's end (its jaw
    // reaches y 352), their tops 94 pixels above their feet.
    for (int i = 0; i < 6; ++i)
        out << "Sprite=IMAGE_MONOLIT," << 60 + 120 * i << "," << 452 + 14 * ((i + map) % 2) << ",10,1,0,0,0,0,0\n";
    return out.str();
}

/// The powers the obelisks carry, in rising order: fireballs, spears and
/// lightning in turn, with a gem now and then.
std::string PowerSetText(int n)
{
    // The seed depends only on the set number, so each run writes the same sets. Adding or
    // reordering draws below changes the entries that follow.
    Random rnd(7000u + static_cast<uint32_t>(n));
    std::ostringstream out;
    out << "// Bonus powerup set " << n << "\nFIFO=";
    // Map 5 has the most obelisks, 24, so a set of this length has an entry for each obelisk on
    // any map.
    const int count = BonusMonoliths(5);
    for (int i = 0; i < count; ++i) {
        // The random 0 or 1 shifts the steady 0, 1, 2 rotation by at most one place: for n 2 and i
        // 4 the sum is 6 or 7, giving power 0 or 1.
        const int power = (rnd.Below(6) == 0) ? 3 : (i + n + rnd.Below(2)) % 3;
        out << power << (i + 1 < count ? "," : "\n");
    }
    return out.str();
}

} // namespace

// Shared by the NumMonolits line and the length of the power sets, so the two change together.
int BonusMonoliths(int map) { return 9 + 3 * map; }

// Stops at the first file that fails, with its message in error; files already written stay on
// disk.
bool WriteLevelFiles(const std::string& out, const std::vector<ResourceRow>& rows, std::string* error)
{
    const std::filesystem::path levels = std::filesystem::path(out) / "Levels";
    const std::filesystem::path paths = std::filesystem::path(out) / "Paths";
    std::error_code ec;
    // Errors here are not reported directly; a folder that could not be made shows up as the first
    // file that fails to open in it.
    std::filesystem::create_directories(levels, ec);
    std::filesystem::create_directories(paths, ec);
    // Levels 76 to 80 are the bonus maps 1 to 5 and take their own file names.
    for (int level = 1; level <= 80; ++level) {
        const LevelLayout layout = DesignLevel(level);
        const bool bonus = level > 75;
        const std::string stem = bonus ? "bonus" + std::to_string(level - 75) : "level" + std::to_string(level);
        // The second path gets the suffix "a", as in level7a.dat. The naming has room for two
        // paths only, since a third would overwrite the second.
        for (size_t p = 0; p < layout.mPaths.size(); ++p)
            if (!WriteBytes(paths / (stem + (p == 0 ? "" : "a") + ".dat"), PathFileBytes(layout.mPaths[p]), error))
                return false;
        std::vector<std::string> covers;
        // The group is compared whole, so Level1 does not pick up Level12. The order of the rows
        // becomes the order of the covers along the path.
        for (const ResourceRow& row : rows)
            if (row.mGroup == "Level" + std::to_string(level) && row.mStringId.find("COV") != std::string::npos)
                covers.push_back(row.mStringId);
        const std::string text = bonus ? BonusText(level - 75, layout) : LevelText(level, layout, covers);
        const std::string name = bonus ? "Bonus" + std::to_string(level - 75) + "Set.txt"
                                       : "Level" + std::to_string(level) + "Set.txt";
        if (!WriteText(levels / name, text, error))
            return false;
    }
    // One set per fifth level: the round after level 5n reads set n.
    for (int n = 0; n <= 15; ++n)
        if (!WriteText(levels / ("BonusSetPower" + std::to_string(n) + ".txt"), PowerSetText(n), error))
            return false;
    return true;
}

} // namespace DataGen
