/*
 * Holds a level's paths, sprite layers, chain quotas and power-up stock. A path goes from file to
 * use in one chain: LoadPathFile checks and reads the control points, InitBezier turns them into a
 * dense curve, and ResizePath thins that to near-even steps with an angle and a frame for each
 * point. The path arrays are owned raw pointers that InstallPath only swaps, so whoever installs
 * new ones must first deal with the old. The first path has to be loaded before the second,
 * because loading it releases both.
 */
#include "game/engine/CLevel.h"

#include "PakLib/PakInterface.h"
#include "game/app/GameApp.h"
#include "game/field/CSkullOfDoom.h"
#include "game/engine/TObject.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace Talvo {

namespace {

// Points evaluated per segment between its two end points.
constexpr int kSamplesPerSegment = 10000;
// The least distance between two kept path points; the real step is a little longer, since
// ResizePath keeps the first sample at or beyond it.
constexpr double kSpacing = 0.25;

/// Reads up to `size` bytes; the count actually read.
std::size_t ReadBytes(PFILE* file, void* buffer, std::size_t size)
{
    return static_cast<std::size_t>(p_fread(buffer, 1, static_cast<int>(size), file));
}

// Copied byte by byte because the buffer position need not be aligned for a float.
float FloatAt(const unsigned char* bytes)
{
    float value = 0;
    std::memcpy(&value, bytes, 4);
    CLevel::swapfloat(&value);
    return value;
}

} // namespace

// The game mode is read once, here, so a level keeps the start position of the mode in which it
// was made.
CLevel::CLevel()
{
    if (gGameApp != nullptr && gGameApp->m_UserProfile.GetGameMode() == 1)  // Strategy
        mWaveStartAccelerationPos *= 1.5f;
}

// The reset deletes the sprites of all layers but not the skulls or the path arrays, which are
// freed separately.
CLevel::~CLevel()
{
    ResetParametersForLvl();
    delete mSkull1;
    delete mSkull2;
    ReleasePath();
}

// Clears the chain quotas and layer points, which ResetParametersForLvl leaves alone; sprites,
// power-ups and covers stay.
void CLevel::ResetParameters()
{
    for (int& quota : m_tChains)
        quota = 0;
    mLayerPoints.clear();
    mPreviewScale = 1.0f;
    mProbCrushBall = 0;
    mProbBombBall = 0;
    mBonusItem = 0;
    mMaxMonolits = 0;
    mNumMonolits = 20;
    mMonoShowTime = 400;
    mMonoSpeed = 0.1f;
    mMusicID = 0;
}

// The sprites are deleted with their layers. The first path's length drops to 0, but its arrays
// stay allocated until ReleasePath.
void CLevel::ResetParametersForLvl()
{
    mPath1Length = 0;
    m_nWaveLength = 0;
    mPowerups.clear();
    mBallsRequired = 0;
    mWaveSpawn = 0;
    mActiveBalls = 0;
    mActualLevel = 0;
    mPreviewScale = 1.0f;
    for (int layer = 0; layer < kLayerCount; ++layer)
        ClearLayer(layer);
    mFlipSkull1 = false;
    mFlipSkull2 = false;
    mCollBoxes.clear();
    mProbCrushBall = 0;
    mProbBombBall = 0;
    mBonusItem = 0;
    mMaxMonolits = 0;
    mNumMonolits = 20;
    mMonoShowTime = 400;
    mMonoSpeed = 0.1f;
    mMusicID = 0;
}

void CLevel::swapfloat(float* value)
{
    // Stored little-endian; only a big-endian host has to turn the bytes.
    if constexpr (std::endian::native == std::endian::big) {
        unsigned char bytes[4];
        std::memcpy(bytes, value, 4);
        std::swap(bytes[0], bytes[3]);
        std::swap(bytes[1], bytes[2]);
        std::memcpy(value, bytes, 4);
    }
}

// Puts the letter before a four-character ending: "p1.pth" becomes "p1a.pth". A name shorter than
// four characters gets it in front.
std::string CLevel::SecondPathName(const std::string& first)
{
    std::string second = first;
    second.insert(first.size() >= 4 ? first.size() - 4 : 0, "a");
    return second;
}

void CLevel::ReportMissingFile(const std::string& name)
{
    ReportError("Can not load the file \"" + name + "\".");
}

void CLevel::ReportError(const std::string& text)
{
    // Without an application object nothing is shown, and the failure reaches the caller only
    // through the return value.
    if (gGameApp == nullptr)
        return;
    gGameApp->MsgBox(text, "Error");
    // The game cannot go on without the file: a damaged installation, not a quit.
    gGameApp->mExitStatus = 1;
    gGameApp->Shutdown();
}

// Returns the control point count of the file read last, not the number of sampled points, or -1
// on failure. With a second path, mPathFile ends up holding the second file's name, so it must be
// set again before another load.
float CLevel::LoadPath1FromGimp()
{
    float count = -1;
    if (!LoadPathFile(mPathFile, true, &count)) {
        ReportMissingFile(mPathFile);
        return -1;
    }
    if (mSecondPath) {
        mPathFile = SecondPathName(mPathFile);
        if (!LoadPathFile(mPathFile, false, &count)) {
            ReportMissingFile(mPathFile);
            return -1;
        }
    }
    return count;
}

bool CLevel::LoadPathFile(const std::string& name, bool firstPath, float* count)
{
    PFILE* file = p_fopen(name.c_str(), "rb");
    if (file == nullptr)
        return false;
    // Happens before the file is checked, so a bad first file leaves no path at all rather than
    // the previous one.
    if (firstPath)
        ReleasePath();

    // The file is checked before anything is evaluated: a whole count of
    // 3k + 1 points within bounds, and every point present.
    unsigned char header[4];
    bool valid = ReadBytes(file, header, 4) == 4;
    const float n = valid ? FloatAt(header) : 0.0f;
    // The finite and range tests stand before the cast, since converting a float outside int's
    // range is undefined. A count of 7 passes as two segments sharing a point; 8 is refused.
    valid = valid && std::isfinite(n) && n == std::floor(n) && n >= kMinControlPoints && n <= kMaxControlPoints &&
            (static_cast<int>(n) - 1) % 3 == 0;
    const int points = valid ? static_cast<int>(n) : 0;
    // Eight bytes hold one point's x and y. A bad header gives an empty buffer, so good and bad
    // files alike reach the single close below.
    std::vector<unsigned char> body(static_cast<std::size_t>(points) * 8);
    valid = valid && ReadBytes(file, body.data(), body.size()) == body.size();
    p_fclose(file);
    if (!valid)
        return false;

    std::vector<PointF> controls(static_cast<std::size_t>(points));
    std::vector<PointF*> pointers(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        controls[static_cast<std::size_t>(i)].x = FloatAt(&body[static_cast<std::size_t>(i) * 8]);
        controls[static_cast<std::size_t>(i)].y = FloatAt(&body[static_cast<std::size_t>(i) * 8 + 4]);
        pointers[static_cast<std::size_t>(i)] = &controls[static_cast<std::size_t>(i)];
    }
    if (firstPath)
        SetPath1Length(points);
    else
        SetPath2Length(points);
    // InitBezier installs the dense array and its length as the path; ResizePath then consumes
    // that array and installs the final ones, so the order is fixed.
    InitBezier(pointers.data(), points, firstPath);
    const bool sampled = firstPath ? ResizePath(mPath1Points, mPath1Angles, mPath1Frames, mPath1Length, true)
                                   : ResizePath(mPath2Points, mPath2Angles, mPath2Frames, mPath2Length, false);
    *count = n;
    return sampled;
}

// Frees nothing: the caller must already have deleted or taken over the arrays being replaced.
void CLevel::InstallPath(bool firstPath, TPoint<double>* points, float* angles, short* frames, int length)
{
    if (firstPath) {
        mPath1Points = points;
        mPath1Angles = angles;
        mPath1Frames = frames;
        mPath1Length = length;
    } else {
        mPath2Points = points;
        mPath2Angles = angles;
        mPath2Frames = frames;
        mPath2Length = length;
    }
}

void CLevel::InitBezier(PointF** controlPoints, int count, bool firstPath)
{
    if (controlPoints == nullptr || count < 4 || (count - 4) % 3 != 0)
        return;
    // Each segment after the first adds three points: 7 points give (7 - 4) / 3 + 1 = 2 segments.
    const int segments = (count - 4) / 3 + 1;
    if (firstPath)
        SetPath1Length(segments * (kSamplesPerSegment + 1));
    else
        SetPath2Length(segments * (kSamplesPerSegment + 1));
    // Exactly the points appended: each segment gives its two ends and the
    // samples between them.
    auto* dense = new TPoint<double>[static_cast<std::size_t>(segments) * (kSamplesPerSegment + 2)];
    int length = 0;
    // Steps by three, so one segment's last point is the next one's first. The joint is stored
    // twice, which adds no distance in ResizePath.
    for (int i = 0; i < count - 1; i += 3) {
        const PointF& p0 = *controlPoints[i];
        const PointF& p1 = *controlPoints[i + 1];
        const PointF& p2 = *controlPoints[i + 2];
        const PointF& p3 = *controlPoints[i + 3];
        dense[length++] = TPoint<double>(p0.x, p0.y);
        // Each point is a float. Stored through a volatile float, since the
        // vectoriser of an optimised build otherwise keeps the double and
        // the paths of Debug and Release builds differ.
        auto bezier = [](double t, float a, float b, float c, float d) -> float {
            const double u = 1 - t;
            volatile float rounded = static_cast<float>(d * t * t * t + a * u * u * u + b * 3 * t * u * u + c * 3 * t * t * u);
            return rounded;
        };
        // The summed step is still a hair below 1 at the 10000th sample, so the loop runs 10000
        // times, not 9999. The array is sized for exactly that; a change to the step must change
        // the size with it.
        for (double t = 0.0001; t < 1; t += 0.0001)
            dense[length++] = TPoint<double>(bezier(t, p0.x, p1.x, p2.x, p3.x), bezier(t, p0.y, p1.y, p2.y, p3.y));
        dense[length++] = TPoint<double>(p3.x, p3.y);
    }
    if (firstPath) {
        delete[] mPath1Points;
        InstallPath(true, dense, mPath1Angles, mPath1Frames, length);
    } else {
        delete[] mPath2Points;
        InstallPath(false, dense, mPath2Angles, mPath2Frames, length);
    }
}

// Walks the dense curve and keeps a point whenever the distance since the last kept one reaches
// kSpacing. The overshoot is dropped, not carried over: dense steps of 0.1 keep every third point,
// 0.3 apart. The very first point is never kept.
bool CLevel::ResizePath(TPoint<double>* points, float* /*angles*/, short* /*frames*/, int count, bool firstPath)
{
    std::vector<TPoint<double>> kept;
    double acc = 0;
    for (int j = 1; j < count; ++j) {
        const double dx = points[j].mX - points[j - 1].mX;
        const double dy = points[j].mY - points[j - 1].mY;
        acc += std::sqrt(dx * dx + dy * dy);
        if (acc >= kSpacing) {
            kept.push_back(points[j]);
            acc = 0;
        }
    }
    // The dense array is the path's until now; it goes either way.
    if (points == (firstPath ? mPath1Points : mPath2Points))
        InstallPath(firstPath, nullptr, nullptr, nullptr, 0);
    // From here on only the kept points are used. If there are too few, the path stays empty with
    // length 0 and the load fails.
    delete[] points;
    if (static_cast<int>(kept.size()) < kMinSampledPoints)
        return false;

    const TPoint<double> last = kept.back();
    // The direction at the end is taken over the last five steps, so kMinSampledPoints must not
    // fall below 6.
    const TPoint<double> before = kept[kept.size() - 6];
    double dx = last.mX - before.mX;
    double dy = last.mY - before.mY;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Guards the division when both points coincide; the extension then repeats the last point.
    if (length > 0) {
        dx = dx / length * kSpacing;
        dy = dy / length * kSpacing;
    }
    // Continues the path in a straight line past its end: 40 extra points add 10 pixels.
    for (int i = 0; i < mPathExtension; ++i)
        kept.push_back(TPoint<double>(kept.back().mX + dx, kept.back().mY + dy));

    const int m = static_cast<int>(kept.size());
    auto* outPoints = new TPoint<double>[static_cast<std::size_t>(m)];
    auto* outAngles = new float[static_cast<std::size_t>(m)];
    auto* outFrames = new short[static_cast<std::size_t>(m)];
    float frame = 0;
    for (int q = 0; q < m - 1; ++q) {
        outPoints[q] = kept[static_cast<std::size_t>(q)];
        const float ddx = static_cast<float>(kept[static_cast<std::size_t>(q) + 1].mX - kept[static_cast<std::size_t>(q)].mX);
        const float ddy = static_cast<float>(kept[static_cast<std::size_t>(q) + 1].mY - kept[static_cast<std::size_t>(q)].mY);
        // The arguments are x before y, so the angle is measured from straight down: a path going
        // down has 0, one going right about 1.57.
        outAngles[q] = std::atan2(ddx, ddy);
        outFrames[q] = static_cast<short>(frame);
        // The frame number rises by one about every 6.6 points, reaches 99 and starts again at 0
        // after some 663 points.
        frame += 0.151f;
        if (frame > 100)
            frame = 0;
    }
    outPoints[m - 1] = kept.back();
    // The last point has no successor to aim at, so it takes the angle of the one before.
    outAngles[m - 1] = outAngles[m - 2];
    frame += 0.05f;
    outFrames[m - 1] = static_cast<short>(frame);
    InstallPath(firstPath, outPoints, outAngles, outFrames, m);
    return true;
}

// Nulling the pointers makes a repeated call harmless, as when a load that failed is followed by
// the destructor. The lengths are not touched.
void CLevel::ReleasePath()
{
    delete[] mPath1Points;
    delete[] mPath1Angles;
    delete[] mPath1Frames;
    delete[] mPath2Points;
    delete[] mPath2Angles;
    delete[] mPath2Frames;
    mPath1Points = nullptr;
    mPath1Angles = nullptr;
    mPath1Frames = nullptr;
    mPath2Points = nullptr;
    mPath2Angles = nullptr;
    mPath2Frames = nullptr;
}

void CLevel::DrawLayer(Graphics* g, int layer)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    // Drawn in list order, so later sprites cover earlier ones.
    for (TObject* sprite : mLayers[layer])
        sprite->Draw(g);
}

void CLevel::DrawLayerMiniLevel(Graphics* g, int layer)
{
    DrawLayer(g, layer);
}

// The layer owns its sprites, so pointers to them held elsewhere are dead after this.
void CLevel::ClearLayer(int layer)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    for (TObject* sprite : mLayers[layer])
        delete sprite;
    mLayers[layer].clear();
}

void CLevel::ResizeLevel(float factor)
{
    mPreviewScale = factor;
    for (int layer = 0; layer < 16; ++layer)
        for (TObject* sprite : mLayers[layer])
            sprite->ResizeMiniLevel(factor);
    if (mSkull1 != nullptr)
        mSkull1->ResizeMiniLevel(factor);
    if (mSkull2 != nullptr)
        mSkull2->ResizeMiniLevel(factor);
}

// Takes one chain from the lowest non-empty quota: {0, 2, 1} becomes {0, 1, 1}. Does nothing when
// all are 0.
void CLevel::RemMin()
{
    for (int& quota : m_tChains)
        if (quota > 0) {
            --quota;
            return;
        }
}

// The counterpart from the top: {0, 2, 1, 0, 0, 0} becomes {0, 2, 0, 0, 0, 0}.
void CLevel::RemMax()
{
    for (int i = 5; i >= 0; --i)
        if (m_tChains[i] > 0) {
            --m_tChains[i];
            return;
        }
}

// Moves one chain from the highest non-empty quota to the next lower one, keeping the total: {0,
// 2, 1, 0, 0, 0} becomes {0, 3, 0, 0, 0, 0}. When only the first quota is left, nothing moves.
void CLevel::MovMax()
{
    for (int i = 5; i >= 0; --i)
        if (m_tChains[i] > 0) {
            // A shorter quota at the end of int already needs more stones
            // than any chain holds; nothing moves rather than overflow.
            if (i > 0 && m_tChains[i - 1] < std::numeric_limits<int>::max()) {
                ++m_tChains[i - 1];
                --m_tChains[i];
            }
            return;
        }
}

// Returns an index into mPowerups, not a kind, or -1 for none. The index holds only until the next
// call, which may remove entries and shift the rest.
int CLevel::GetPowerup(int gameMode, float progress, float extraChance)
{
    if (mPowerups.empty())
        return -1;
    // Used-up entries are removed here rather than when their stock runs out, so the index
    // returned by the previous call stayed valid for its caller.
    std::erase_if(mPowerups, [](const CPowerup& entry) { return entry.mStock <= 0; });
    const float r = static_cast<float>(rand() / 2147483648.0);
    if (!(mPowerupProb + extraChance > r))
        return -1;
    // A refused candidate costs one attempt and is drawn again; after ten the result is -1.
    for (int attempt = 0; attempt < 10; ++attempt) {
        float total = 0;
        for (const CPowerup& entry : mPowerups)
            total += entry.mWeight;
        const float x = static_cast<float>(total * (rand() / 2147483648.0));
        float s = 0;
        int candidate = -1;
        for (std::size_t i = 0; i < mPowerups.size(); ++i) {
            const CPowerup& entry = mPowerups[i];
            // Each entry covers a stretch as long as its weight. With weights 1 and 3, x = 2.5
            // falls in the second stretch, 1 to 4; exactly on a border the earlier entry wins.
            if (x >= s && x <= s + entry.mWeight && entry.mStock > 0) {
                candidate = static_cast<int>(i);
                break;
            }
            s += entry.mWeight;
        }
        if (candidate < 0)
            continue;
        CPowerup& entry = mPowerups[static_cast<std::size_t>(candidate)];
        // Outside mode 2, kind 172 is refused once progress reaches 0.9.
        if (entry.mKind == 172 && gameMode != 2 && !(progress < 0.9f))
            continue;
        // The kind given last time is refused on the first two attempts only, so a list with a
        // single entry can still supply it.
        if (entry.mKind == mLastPowerup && attempt <= 1)
            continue;
        // Mode 2 does not use up stock.
        if (gameMode != 2)
            --entry.mStock;
        mLastPowerup = entry.mKind;
        return candidate;
    }
    return -1;
}

} // namespace Talvo
