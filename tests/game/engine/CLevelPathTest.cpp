/*
 * Drives CLevel's path code from control points to the finished arrays. Most tests write a small
 * binary file into a temporary resource folder, name it in mPathFile, call LoadPath1FromGimp and
 * read back the sampled points, angles and frames. A file that is refused shows up as a result of
 * -1, a message box recorded by the host and a shutdown of the application. The resource folder is
 * process-wide state, so the fixture swaps it in before each test and puts the old one back
 * afterwards. Two tests skip the file and feed ResizePath or InitBezier directly.
 */
#include "game/engine/CLevel.h"

#include "PakLib/ResourceFolder.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using TalvoTest::GameFixture;

/// A path file: the count as a float, then x, y floats per control point.
std::string PathBytes(float count, const std::vector<std::pair<float, float>>& points)
{
    // The count is a parameter of its own so that a file can disagree with its contents:
    // PathBytes(3004, kStraight) announces 3004 points but carries four. Floats are copied in the
    // machine's own byte order.
    std::string bytes(reinterpret_cast<const char*>(&count), 4);
    for (const auto& [x, y] : points) {
        bytes.append(reinterpret_cast<const char*>(&x), 4);
        bytes.append(reinterpret_cast<const char*>(&y), 4);
    }
    return bytes;
}

// Builds a consistent file, the count taken from the list: four points give 4 + 4 * 8 = 36 bytes.
std::string PathBytes(const std::vector<std::pair<float, float>>& points)
{
    return PathBytes(static_cast<float>(points.size()), points);
}

// Evenly spaced control points on one line make the cubic curve run at constant speed, x = 100 +
// 300t, so the spacing of the samples can be worked out by hand.
const std::vector<std::pair<float, float>> kStraight = {{100, 100}, {200, 100}, {300, 100}, {400, 100}};

/// Level path files under a resource folder of their own.
class CLevelPathTest : public GameFixture {
protected:
    // The old folder is saved in the initialiser list, before the body replaces it. The process id
    // in the name keeps test programs that run side by side out of each other's files.
    CLevelPathTest() : mSavedFolder(Talvo::GetResourceFolder())
    {
        mFolder = std::filesystem::temp_directory_path() / ("kravella-paths-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder / "Paths");
        Talvo::SetResourceFolder(mFolder.string() + "/");
    }
    // The setting goes back first, so the global folder name does not point at a directory that
    // has just been removed.
    ~CLevelPathTest() override
    {
        Talvo::SetResourceFolder(mSavedFolder);
        std::filesystem::remove_all(mFolder);
    }

    // Binary mode matters because a float may contain a byte that a text stream would translate.
    // The stream closes on return, so the file is complete before a load reads it, and writing the
    // same name again replaces the contents.
    void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream out(mFolder / "Paths" / name, std::ios::binary);
        out << bytes;
    }

    const std::vector<Talvo::MessageBoxRequest>& Boxes() const { return mHost.mBox.mShown; }

    std::string           mSavedFolder;
    std::filesystem::path mFolder;
    Talvo::CLevel         mLevel;
};

TEST_F(CLevelPathTest, AStraightFourPointPathSamplesEveryQuarterPixelAndRunsOn)
{
    Write("line.dat", PathBytes(kStraight));
    mLevel.mPathFile = "Paths\\line.dat";
    EXPECT_FLOAT_EQ(mLevel.LoadPath1FromGimp(), 4);
    // 300 pixels in 10 000 dense steps of 0.03: every ninth step reaches a
    // quarter pixel, so about 1111 points 0.27 apart, then 288 steps of 0.25.
    const int drawn = mLevel.GetPath1Length(false);
    // Ten thousand steps divided by nine give 1111. One point of slack is left for rounding in the
    // distance test.
    EXPECT_NEAR(drawn, 1111, 1);
    EXPECT_EQ(mLevel.GetPath1Length(true), drawn + 288);
    const Talvo::TPoint<double>* points = mLevel.mPath1Points;
    ASSERT_NE(points, nullptr);
    // The start itself is not kept: the first sample is nine steps of 0.03 past x 100.
    EXPECT_NEAR(points[0].mX, 100.27, 0.01);
    EXPECT_NEAR(points[drawn - 1].mX, 400, 0.3);
    // The extension continues in the last direction: 288 steps of 0.25 are 72 pixels, so 400
    // becomes 472.
    EXPECT_NEAR(points[mLevel.GetPath1Length(true) - 1].mX, 472, 0.3);
    for (int i = 0; i < mLevel.GetPath1Length(true); ++i) {
        ASSERT_NEAR(points[i].mY, 100, 1e-4) << i;
        // Angles are measured from straight down the screen, so a run to the right is a quarter
        // turn, pi / 2.
        ASSERT_NEAR(mLevel.mPath1Angles[i], 1.5707963f, 1e-5) << i;
        if (i > 0) {
            const double step = points[i].mX - points[i - 1].mX;
            // The step into point number drawn already belongs to the extension, hence the strict
            // comparison.
            ASSERT_NEAR(step, i < drawn ? 0.27 : 0.25, 0.001) << i;
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

// True when a round trip through float loses nothing, which shows that a stored double was rounded
// to float on its way.
bool IsFloat(double v) { return static_cast<double>(static_cast<float>(v)) == v; }

// Each dense point is rounded to a float; an optimised build must keep that
// rounding, so that Debug and Release builds sample the same paths.
TEST_F(CLevelPathTest, SampledPointsAreFloatsAndAStraightPathHasOneAngle)
{
    // A bent path gives coordinates with long fractions, where a skipped rounding would show.
    // Round numbers would pass either way.
    Write("curve.dat", PathBytes({{100, 100}, {250, 40}, {330, 300}, {500, 420}}));
    mLevel.mPathFile = "Paths\\curve.dat";
    ASSERT_FLOAT_EQ(mLevel.LoadPath1FromGimp(), 4);
    for (int i = 0; i < mLevel.GetPath1Length(false); ++i) {
        ASSERT_TRUE(IsFloat(mLevel.mPath1Points[i].mX)) << i;
        ASSERT_TRUE(IsFloat(mLevel.mPath1Points[i].mY)) << i;
    }

    Write("line.dat", PathBytes(kStraight));
    mLevel.mPathFile = "Paths\\line.dat";
    ASSERT_FLOAT_EQ(mLevel.LoadPath1FromGimp(), 4);
    // Computed in float and with x before y, as the angles are, so the loop can ask for exact
    // equality instead of a tolerance.
    const float right = std::atan2(1.0f, 0.0f);
    for (int i = 0; i < mLevel.GetPath1Length(true); ++i) {
        ASSERT_TRUE(IsFloat(mLevel.mPath1Points[i].mX)) << i;
        ASSERT_EQ(mLevel.mPath1Points[i].mY, 100.0) << i;
        ASSERT_EQ(mLevel.mPath1Angles[i], right) << i;
    }
}

TEST_F(CLevelPathTest, RollingFramesCountUpByAbout0151AndStartAgainPast100)
{
    Write("line.dat", PathBytes(kStraight));
    mLevel.mPathFile = "Paths\\line.dat";
    mLevel.LoadPath1FromGimp();
    const short* frames = mLevel.mPath1Frames;
    EXPECT_EQ(frames[0], 0);
    // The running value is cut to a whole number: 6 * 0.151 = 0.906 still shows frame 0, and 7 *
    // 0.151 = 1.057 shows frame 1.
    EXPECT_EQ(frames[6], 0);
    EXPECT_EQ(frames[7], 1);
    int wraps = 0;
    for (int i = 1; i < mLevel.GetPath1Length(true); ++i) {
        ASSERT_LE(frames[i], 100);
        if (frames[i] < frames[i - 1]) {
            ++wraps;
            EXPECT_EQ(frames[i], 0);
            EXPECT_GE(frames[i - 1], 99);
        }
    }
    // The path has about 1399 points and the frame restarts every 663 steps, at 663 and 1326. A
    // third restart would need 1989.
    EXPECT_EQ(wraps, 2);
}

// Dense points exactly a quarter pixel apart are all kept, so the sampled
// path has count - 1 + 288 points. The frame runs on by 0.151 a point,
// starting again after passing 100 (on the 663rd step), and the last point
// adds 0.05: after 205 steps past the wrap (30.955) that reaches 31, after
// 397 steps (59.947) it stays 59.
struct LastFrameCase { int count; short lastFrame; };
class CLevelLastFrameTest : public CLevelPathTest, public ::testing::WithParamInterface<LastFrameCase> {};
TEST_P(CLevelLastFrameTest, FramesStepBy0151AndTheLastPointAddsFiveHundredths)
{
    const int count = GetParam().count;
    auto* dense = new Talvo::TPoint<double>[static_cast<std::size_t>(count)];
    for (int j = 0; j < count; ++j)
        dense[j] = Talvo::TPoint<double>(100 + 0.25 * j, 100);
    // The points go in at the spacing that is just kept, so the curve sampling and its rounding
    // play no part and the length is exact.
    ASSERT_TRUE(mLevel.ResizePath(dense, nullptr, nullptr, count, true));
    const int m = mLevel.GetPath1Length(true);
    ASSERT_EQ(m, count - 1 + 288);
    const short* frames = mLevel.mPath1Frames;
    // The case of 582 points gives 869 samples and reaches the restart. The case of 111 gives 398
    // and does not, so there is nothing to check.
    if (m > 663) {
        EXPECT_EQ(frames[662], 99);
        EXPECT_EQ(frames[663], 0);
    }
    // One step earlier the values are 204 * 0.151 = 30.804 and 396 * 0.151 = 59.796. The extra
    // 0.05 on the last point then makes 31.005 in one case and 59.997 in the other, so the pair
    // would catch a larger or a missing addition.
    EXPECT_EQ(frames[m - 2], GetParam().lastFrame == 31 ? 30 : 59);
    EXPECT_EQ(frames[m - 1], GetParam().lastFrame);
}
INSTANTIATE_TEST_SUITE_P(CLevel, CLevelLastFrameTest,
                         ::testing::Values(LastFrameCase{582, 31}, LastFrameCase{111, 59}));

TEST_F(CLevelPathTest, TwoSegmentsJoinWithoutADoubledPoint)
{
    // Seven points are two cubic segments that share (250, 100), the general rule being 3n + 1.
    // The first runs right and the second down, each 150 pixels long.
    Write("bend.dat", PathBytes({{100, 100}, {150, 100}, {200, 100}, {250, 100},
                                 {250, 150}, {250, 200}, {250, 250}}));
    mLevel.mPathFile = "Paths\\bend.dat";
    EXPECT_FLOAT_EQ(mLevel.LoadPath1FromGimp(), 7);
    const int drawn = mLevel.GetPath1Length(false);
    EXPECT_NEAR(drawn, 2 * 588, 2) << "150 pixels a segment in steps of 0.015: every 17th kept";
    for (int i = 1; i < mLevel.GetPath1Length(true); ++i) {
        const double step = std::hypot(mLevel.mPath1Points[i].mX - mLevel.mPath1Points[i - 1].mX,
                                       mLevel.mPath1Points[i].mY - mLevel.mPath1Points[i - 1].mY);
        // Sampling the shared corner once for each segment would give a step of zero here. Regular
        // steps are at least a quarter pixel.
        ASSERT_GT(step, 0.2) << i;
    }
    EXPECT_NEAR(mLevel.mPath1Angles[drawn + 10], 0, 1e-4) << "the extension runs down the screen";
}

TEST_F(CLevelPathTest, TheSecondPathsFileHasAnABeforeItsExtension)
{
    // The letter goes in before the four characters of the extension. A name too short to have one
    // gets it at the front instead of failing.
    EXPECT_EQ(Talvo::CLevel::SecondPathName("Paths\\level5.dat"), "Paths\\level5a.dat");
    EXPECT_EQ(Talvo::CLevel::SecondPathName("abc"), "aabc");
    Write("level5.dat", PathBytes(kStraight));
    // The second path runs down while the first runs right, so the angles below tell which file
    // ended up in which set of arrays.
    Write("level5a.dat", PathBytes({{50, 0}, {50, 100}, {50, 200}, {50, 300}}));
    mLevel.mPathFile = "Paths\\level5.dat";
    mLevel.mSecondPath = true;
    EXPECT_FLOAT_EQ(mLevel.LoadPath1FromGimp(), 4);
    ASSERT_NE(mLevel.mPath2Points, nullptr);
    EXPECT_NEAR(mLevel.mPath1Angles[10], 1.5707963f, 1e-5);
    EXPECT_NEAR(mLevel.mPath2Angles[10], 0, 1e-5);
    EXPECT_NEAR(mLevel.GetPath2Length(false), 1111, 1);
    // Loading leaves the second file's name in mPathFile, so a caller who wants the first path
    // again has to set the name anew.
    EXPECT_EQ(mLevel.mPathFile, "Paths\\level5a.dat");
}

TEST_F(CLevelPathTest, AMissingSecondPathKeepsTheFirstAndStopsTheGame)
{
    Write("level5.dat", PathBytes(kStraight));
    mLevel.mPathFile = "Paths\\level5.dat";
    mLevel.mSecondPath = true;
    // The result is -1 although the first path is installed by then. A caller must not read -1 as
    // meaning that no path exists.
    EXPECT_FLOAT_EQ(mLevel.LoadPath1FromGimp(), -1);
    EXPECT_NE(mLevel.mPath1Points, nullptr);
    EXPECT_EQ(mLevel.mPath2Points, nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].mCaption, "Error");
    EXPECT_NE(Boxes()[0].mText.find("Paths\\level5a.dat"), std::string::npos);
    EXPECT_TRUE(mApp.mShutdown);
    EXPECT_EQ(mApp.mExitStatus, 1) << "a damaged installation, not a quit";
}

TEST_F(CLevelPathTest, AMissingFileChangesNothingNamesTheFileAndStopsTheGame)
{
    Write("line.dat", PathBytes(kStraight));
    mLevel.mPathFile = "Paths\\line.dat";
    mLevel.LoadPath1FromGimp();
    const Talvo::TPoint<double>* before = mLevel.mPath1Points;
    mLevel.mPathFile = "Paths\\nowhere.dat";
    EXPECT_FLOAT_EQ(mLevel.LoadPath1FromGimp(), -1);
    // The same pointer as before shows that a load which cannot open its file leaves the installed
    // arrays in place.
    EXPECT_EQ(mLevel.mPath1Points, before);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].mCaption, "Error");
    EXPECT_NE(Boxes()[0].mText.find("Paths\\nowhere.dat"), std::string::npos);
    EXPECT_TRUE(mApp.mShutdown);
    EXPECT_EQ(mApp.mExitStatus, 1) << "a damaged installation, not a quit";
}

// The name becomes part of the test's name, so it may hold letters and digits but no spaces.
struct HostileCase { const char* name; std::string bytes; };
// These constants and kStraight stand above the table because objects in one source file are
// initialised in the order they are declared, and the table's strings are built from them.
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// Each row fails for a reason of its own. Five points are not 3n + 1, while 3004 is, so only the
// limit can refuse it. The truncated file has 35 of its 36 bytes. Points in one place never move a
// quarter pixel, and a path of 1.25 pixels can give five samples at most. The short count needs an
// explicit length because its bytes include zeros.
const HostileCase kHostile[] = {
    {"EmptyFile", ""},
    {"ShortCount", std::string("\0\0\x80", 3)},
    {"ThreePoints", PathBytes(3, {{0, 0}, {1, 1}, {2, 2}})},
    {"FivePointsAreNotWholeSegments", PathBytes(5, {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}})},
    {"FractionalCount", PathBytes(4.5f, kStraight)},
    {"NegativeCount", PathBytes(-4, kStraight)},
    {"NotANumber", PathBytes(kNan, kStraight)},
    {"Infinite", PathBytes(kInf, kStraight)},
    {"HugeCount", PathBytes(1e9f, kStraight)},
    {"JustOverTheLimit", PathBytes(3004, kStraight)},
    {"TruncatedPoints", PathBytes(4, kStraight).substr(0, 4 + 8 * 4 - 1)},
    {"AllPointsInOnePlace", PathBytes({{10, 10}, {10, 10}, {10, 10}, {10, 10}})},
    {"TooShortToKeepSixPoints", PathBytes({{10, 10}, {10.5f, 10}, {11, 10}, {11.25f, 10}})},
};
class CLevelHostilePathTest : public CLevelPathTest, public ::testing::WithParamInterface<HostileCase> {};
// All three arrays are checked, since a refusal halfway must not leave one of them installed
// without the others.
TEST_P(CLevelHostilePathTest, IsRefusedWithNoPathInstalled)
{
    Write("bad.dat", GetParam().bytes);
    mLevel.mPathFile = "Paths\\bad.dat";
    EXPECT_FLOAT_EQ(mLevel.LoadPath1FromGimp(), -1);
    EXPECT_EQ(mLevel.mPath1Points, nullptr);
    EXPECT_EQ(mLevel.mPath1Angles, nullptr);
    EXPECT_EQ(mLevel.mPath1Frames, nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].mCaption, "Error");
    EXPECT_TRUE(mApp.mShutdown);
}
INSTANTIATE_TEST_SUITE_P(CLevel, CLevelHostilePathTest, ::testing::ValuesIn(kHostile),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CLevelPathTest, TheLargestCountIsAccepted)
{
    // 3001 is 3 * 1000 + 1, the last whole number of segments under the limit. The zigzag between
    // x 100 and 700 keeps neighbouring points apart.
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 3001; ++i)
        points.emplace_back(static_cast<float>(i % 2 == 0 ? 100 : 700), static_cast<float>(100 + i / 10));
    Write("long.dat", PathBytes(points));
    mLevel.mPathFile = "Paths\\long.dat";
    EXPECT_FLOAT_EQ(mLevel.LoadPath1FromGimp(), 3001);
    EXPECT_GT(mLevel.GetPath1Length(false), 1000);
}

TEST_F(CLevelPathTest, InitBezierIgnoresCountsThatAreNotWholeSegments)
{
    Talvo::PointF p[5];
    Talvo::PointF* pointers[5] = {&p[0], &p[1], &p[2], &p[3], &p[4]};
    // Three calls that must do nothing: five points are not 3n + 1, the second has no array, and
    // three are too few for one segment.
    mLevel.InitBezier(pointers, 5, true);
    mLevel.InitBezier(nullptr, 4, true);
    mLevel.InitBezier(pointers, 3, true);
    EXPECT_EQ(mLevel.mPath1Points, nullptr);
    EXPECT_EQ(mLevel.mPath1Length, 0);
    mLevel.InitBezier(pointers, 4, true);
    // This is the dense curve before thinning, which is why it is far longer than the 1111 points
    // a load leaves for a path of 300 pixels.
    EXPECT_EQ(mLevel.mPath1Length, 10002) << "both ends and 10000 samples between";
}

TEST_F(CLevelPathTest, ReleasePathFreesTheArraysAndKeepsTheLengths)
{
    Write("line.dat", PathBytes(kStraight));
    mLevel.mPathFile = "Paths\\line.dat";
    mLevel.LoadPath1FromGimp();
    const int length = mLevel.GetPath1Length(true);
    mLevel.ReleasePath();
    EXPECT_EQ(mLevel.mPath1Points, nullptr);
    // A length above zero is therefore no proof that the arrays exist. Code that runs after a
    // release has to test the pointers.
    EXPECT_EQ(mLevel.GetPath1Length(true), length);
}

} // namespace
