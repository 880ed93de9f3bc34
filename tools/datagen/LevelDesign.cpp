#include "tools/datagen/LevelDesign.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace DataGen {

namespace {

// The play field's free band: below the top bar, above the launcher's row
// (the launcher rides at y 522; a stone is 32 pixels).
constexpr double kTop = 105;
constexpr double kBottom = 440;
constexpr double kBonusTop = 218;  // a bonus map's upper row

using Points = std::vector<PathPoint>;

/// Catmull-Rom through the waypoints, as Bézier control points: the curve
/// passes every waypoint, and a waypoint's tangent points from its previous
/// neighbour to its next, so two waypoints at one height end the path level.
LevelPath Smooth(const Points& w)
{
    LevelPath path;
    const size_t n = w.size();
    auto at = [&](long i) -> PathPoint {
        if (i < 0)
            return {2 * w[0].x - w[1].x, 2 * w[0].y - w[1].y};
        if (i >= static_cast<long>(n))
            return {2 * w[n - 1].x - w[n - 2].x, 2 * w[n - 1].y - w[n - 2].y};
        return w[static_cast<size_t>(i)];
    };
    path.mControlPoints.push_back(w[0]);
    for (long i = 0; i + 1 < static_cast<long>(n); ++i) {
        const PathPoint p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        path.mControlPoints.push_back({p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6});
        path.mControlPoints.push_back({p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6});
        path.mControlPoints.push_back(p2);
    }
    return path;
}

Points MirrorX(Points w)
{
    for (PathPoint& p : w)
        p.x = 800 - p.x;
    return w;
}

/// A serpentine of rows from y0 to y1, entering at the left edge (or the
/// right one when fromRight), its rows waved by `wave` pixels; it ends
/// level on its last row, far enough from the edge it rolls towards to
/// leave the skull room (`shift` moves the end back along the row).
Points Serpentine(int rows, double y0, double y1, bool fromRight, double wave, int seed, double shift = 0)
{
    Points w;
    const double endX = (rows % 2 == 1) ? 560 - shift : 240 + shift;  // before mirroring
    const double step = rows > 1 ? (y1 - y0) / (rows - 1) : 0;
    const double left = 105, right = 695;
    const double amp = std::clamp(std::min(wave, step / 2 - 46), 0.0, wave);
    w.push_back({-30, y0});
    for (int r = 0; r < rows; ++r) {
        const double y = y0 + step * r;
        const bool toRight = (r % 2 == 0);
        const bool last = (r == rows - 1);
        // Mid-row waypoints carry the wave; none on the last stretch into the skull.
        const double a = toRight ? left : right, b = toRight ? right : left;
        const double endAt = last ? endX : b;
        const int mids = last ? 1 : 3;
        for (int m = 1; m <= mids; ++m) {
            const double x = a + (endAt - a) * m / (mids + 1);
            const double dy = last ? 0 : amp * std::sin(m * 1.9 + seed * 0.7);
            w.push_back({x, std::clamp(y + dy, kTop - 6, kBottom)});
        }
        if (last) {
            w.push_back({endAt + (toRight ? -40 : 40), y});
            w.push_back({endAt, y});
        } else {
            w.push_back({b, y});
            const double turn = step / 2;
            w.push_back({b + (toRight ? turn : -turn), y + step / 2});
            w.push_back({b, y + step});
        }
    }
    // A serpentine entered from the right is the mirror of one from the left.
    if (fromRight)
        w = MirrorX(w);
    // The first waypoint enters from off the edge; the rows begin inside.
    return w;
}

/// A spiral winding inwards from its leftmost point (angle π) to a bottom
/// point (angle π/2 + 2πk), where the chain rolls left into the skull.
Points Spiral(double cx, double cy, double ry0, double kx, double dr, double endAngle, double entryY)
{
    Points w;
    w.push_back({-30, entryY});
    for (double a = M_PI; a <= endAngle + 1e-9; a += M_PI / 6) {
        const double r = ry0 - dr * (a - M_PI) / (2 * M_PI);
        w.push_back({cx + kx * r * std::cos(a), cy + r * std::sin(a)});
    }
    // The last point lies on the bottom of a turn: end level, rolling left.
    const PathPoint e = w.back();
    w.back() = {e.x + 20, e.y};
    w.push_back({e.x, e.y});
    return w;
}

/// A track that circles the field and crosses its own entry once at cx:
/// the first pass runs level, the second straight down over a bridge.
Points CrossingLoop(double cx, double entryY, double rightX, int seed, PathPoint* crossing)
{
    const double c = cx, y = entryY;
    *crossing = {c, y};
    Points w = {
        {-30, y},
        {c, y},
        {c + 230, y + 6 + 6 * std::sin(seed)},
        {rightX - 40, y - 18},
        {rightX, y - 105},
        {rightX - 80, kTop + 6},
        {(c + rightX) / 2, kTop - 8},
        {c + 40, kTop + 4},
        {c, y - 95},
        {c, y},
        {c, y + 62},
        {c + 100, kBottom},
        {c + 230, kBottom},
        {c + 270, kBottom},
    };
    return w;
}

SkullPlace SkullAtEnd(const LevelPath& path)
{
    const std::vector<PathPoint>& p = path.mControlPoints;
    const PathPoint e = p.back(), h = p[p.size() - 2];
    SkullPlace s;
    s.mFlip = e.x > h.x;  // rolling right: the skull faces left
    // The jaws open around the end point; the extension runs into the mouth.
    s.mX = s.mFlip ? e.x + 13 * kSkullScale : e.x - 130 * kSkullScale;
    s.mY = e.y - 70 * kSkullScale;
    return s;
}

void AddPath(LevelLayout* layout, const Points& waypoints)
{
    layout->mPaths.push_back(Smooth(waypoints));
    layout->mSkulls.push_back(SkullAtEnd(layout->mPaths.back()));
}

double Dist(const PathPoint& a, const PathPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

/// Records the crossing at c of path `path`: the later pass is the one on the bridge.
void AddCrossing(LevelLayout* layout, int path, PathPoint c)
{
    const std::vector<PathPoint> s = SamplePath(layout->mPaths[static_cast<size_t>(path)]);
    size_t first = 0;
    while (first < s.size() && Dist(s[first], c) > 3)
        ++first;
    // The second pass: the nearest point at least 150 pixels further on.
    size_t second = first + 600;
    double best = 1e9;
    for (size_t i = first + 600; i + 4 < s.size(); ++i)
        if (Dist(s[i], c) < best) {
            best = Dist(s[i], c);
            second = i;
        }
    PathCrossing x;
    x.mX = c.x;
    x.mY = c.y;
    x.mOverPath = path;
    // The bridge is 160 long; the stretch on top runs a little past its ends.
    x.mOverStart = static_cast<int>(second) - 340;
    x.mOverEnd = static_cast<int>(second) + 340;
    const PathPoint a = s[second - 4], b = s[second + 4];
    x.mVertical = std::fabs(b.y - a.y) > std::fabs(b.x - a.x);
    layout->mCrossings.push_back(x);
}

void DesignJungle(LevelLayout* layout, int k)
{
    if (k >= 10 && k % 2 == 0) {
        AddPath(layout, Serpentine(2, kTop, 235, false, 18, k));
        AddPath(layout, Serpentine(2, 325, kBottom, true, 18, k + 1));
        return;
    }
    const int rows = k < 4 ? 3 : (k < 9 ? 4 : 5);
    AddPath(layout, Serpentine(rows, kTop, kBottom, k % 2 == 1, 28 + 2 * k, k, 20 * (k % 3)));
}

void DesignDesert(LevelLayout* layout, int k)
{
    if (k >= 9 && k % 3 == 0) {
        // Two hooks winding in from either side.
        Points a = Spiral(230, 265, 170, 0.95, 80, 2.5 * M_PI, 330);
        AddPath(layout, a);
        AddPath(layout, MirrorX(a));
        return;
    }
    const double cx = 400 + ((k % 3) - 1) * 18;
    const double kx = 1.5 + 0.03 * (k % 4);
    const double endAngle = k < 3 ? 2.5 * M_PI : 4.5 * M_PI;
    const double dr = k < 3 ? 100 : 78;
    Points w = Spiral(cx, 272, 175, kx, dr, endAngle, 360);
    AddPath(layout, k % 2 == 1 ? MirrorX(w) : w);
}

void DesignGlacier(LevelLayout* layout, int k)
{
    PathPoint c;
    const double cx = 150 + 12 * (k % 6);
    const double entryY = 285 + 8 * (k % 3);
    Points w = CrossingLoop(cx, entryY, 735 - 6 * (k % 4), k, &c);
    if (k % 2 == 1) {
        w = MirrorX(w);
        c.x = 800 - c.x;
    }
    AddPath(layout, w);
    AddCrossing(layout, 0, c);
}

void DesignSwamp(LevelLayout* layout, int k)
{
    if (k < 2) {
        AddPath(layout, Serpentine(4, kTop, kBottom, k == 1, 22, k + 40));
        return;
    }
    // Two paths, one above the other, entering from opposite sides.
    const bool swap = k % 2 == 1;
    AddPath(layout, Serpentine(2, kTop, 235, swap, 20 + k, k + 50));
    AddPath(layout, Serpentine(2, 325, kBottom, !swap, 20 + k, k + 60));
}

void DesignVolcano(LevelLayout* layout, int k)
{
    switch (k % 3) {
    case 0: {
        Points w = Spiral(400, 272, 178, 1.62, 76, 4.5 * M_PI, 340);
        AddPath(layout, k % 2 == 1 ? MirrorX(w) : w);
        break;
    }
    case 1:
        DesignGlacier(layout, k + 3);
        break;
    default: {
        const bool swap = k % 2 == 0;
        AddPath(layout, Serpentine(2, kTop, 235, swap, 30, k + 70));
        AddPath(layout, Serpentine(2, 325, kBottom, !swap, 30, k + 80));
        break;
    }
    }
}

void DesignBonus(LevelLayout* layout, int k)
{
    // The chain runs in two rows below the top bar's two panels (their
    // frames reach down to y 201); the obelisks stand below it.
    const bool fromRight = k % 2 == 0;
    AddPath(layout, Serpentine(2, kBonusTop, kBonusTop + 72, fromRight, 14 + 4 * k, k + 90));
}

void PutFloat(std::vector<unsigned char>* out, float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

} // namespace

LevelLayout DesignLevel(int level)
{
    LevelLayout layout;
    if (level > 75) {
        DesignBonus(&layout, level - 75);
        return layout;
    }
    const int land = std::clamp((level - 1) / 15, 0, 4);
    const int k = (level - 1) % 15;
    switch (land) {
    case 0: DesignJungle(&layout, k); break;
    case 1: DesignDesert(&layout, k); break;
    case 2: DesignGlacier(&layout, k); break;
    case 3: DesignSwamp(&layout, k); break;
    default: DesignVolcano(&layout, k); break;
    }
    return layout;
}

std::vector<PathPoint> SamplePath(const LevelPath& path)
{
    // As the game samples it: 10 000 steps per segment in single-precision
    // points, a point kept each time a quarter pixel has been covered.
    const std::vector<PathPoint>& c = path.mControlPoints;
    std::vector<PathPoint> kept;
    bool have = false;
    float px = 0, py = 0;
    double acc = 0;
    auto visit = [&](float x, float y) {
        if (have) {
            acc += std::hypot(static_cast<double>(x) - px, static_cast<double>(y) - py);
            if (acc >= 0.25) {
                kept.push_back({x, y});
                acc = 0;
            }
        }
        have = true;
        px = x;
        py = y;
    };
    for (size_t i = 0; i + 3 < c.size(); i += 3) {
        const PathPoint p0 = c[i], p1 = c[i + 1], p2 = c[i + 2], p3 = c[i + 3];
        visit(static_cast<float>(p0.x), static_cast<float>(p0.y));
        for (double t = 0.0001; t < 1; t += 0.0001) {
            const double u = 1 - t;
            const double x = p3.x * t * t * t + p0.x * u * u * u + p1.x * 3 * t * u * u + p2.x * 3 * t * t * u;
            const double y = p3.y * t * t * t + p0.y * u * u * u + p1.y * 3 * t * u * u + p2.y * 3 * t * t * u;
            visit(static_cast<float>(x), static_cast<float>(y));
        }
        visit(static_cast<float>(p3.x), static_cast<float>(p3.y));
    }
    return kept;
}

std::vector<unsigned char> PathFileBytes(const LevelPath& path)
{
    std::vector<unsigned char> out;
    PutFloat(&out, static_cast<float>(path.mControlPoints.size()));
    for (const PathPoint& p : path.mControlPoints) {
        PutFloat(&out, static_cast<float>(p.x));
        PutFloat(&out, static_cast<float>(p.y));
    }
    return out;
}

} // namespace DataGen
