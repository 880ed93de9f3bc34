/*
 * Tests the application's controls for cursor, volume and sound samples, and the mapping of a
 * window point onto the picture. Recording doubles replace the host's cursor, the sound manager
 * and the music, so a test reads back exactly what the application passed on. The fixture installs
 * them before each test, and the application owns the two sound objects while the cursor stays
 * with the fixture. Cursor changes reach the host only once the application has a display, so
 * those tests call GiveDisplay first.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/sound/MusicInterface.h"
#include "talvoappframework/sound/SoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"
#include "talvoappframework/platform/HostCursor.h"
#include "talvoappframework/platform/WindowShell.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace Talvo;
using TalvoTest::TestApp;

class RecordingCursor : public HostCursor {
public:
    void SetShape(CursorShape shape) override { mShapes.push_back(shape); }
    std::vector<CursorShape> mShapes;
};

// Pan and play go into one list, so a test can check their order as well as their values. Release
// does nothing, because the instance is a member of the sound manager and is used again.
class RecordingInstance : public SoundInstance {
public:
    void   Release() override {}
    void   SetBaseVolume(double) override {}
    void   SetBasePan(int) override {}
    void   AdjustPitch(double) override {}
    void   SetVolume(double) override {}
    void   SetPan(int pan) override { mCalls.push_back("SetPan " + std::to_string(pan)); }
    bool   Play(bool looping, bool autoRelease) override
    {
        mCalls.push_back(std::string("Play looping=") + (looping ? "1" : "0") + " release=" +
                         (autoRelease ? "1" : "0"));
        return true;
    }
    void   Stop() override {}
    bool   IsPlaying() override { return false; }
    bool   IsReleased() override { return false; }
    double GetVolume() override { return 1.0; }

    std::vector<std::string> mCalls;
};

/// Sound id 7 is loaded; every volume handed over is kept in order.
class RecordingSoundManager : public SoundManager {
public:
    bool           Initialized() override { return true; }
    bool           LoadSound(unsigned int, const std::string&) override { return false; }
    int            LoadSound(const std::string&) override { return -1; }
    void           ReleaseSound(unsigned int) override {}
    void           SetVolume(double volume) override { mVolumes.push_back(volume); }
    bool           SetBaseVolume(unsigned int, double) override { return true; }
    bool           SetBasePan(unsigned int, int) override { return true; }
    // Other ids give null, which is how a sound that is not loaded looks to the application. The
    // pointer stays owned by the manager.
    SoundInstance* GetSoundInstance(unsigned int id) override { return id == 7 ? &mInstance : nullptr; }
    void           ReleaseSounds() override {}
    void           ReleaseChannels() override {}
    double         GetMasterVolume() override { return mMaster; }
    void           SetMasterVolume(double volume) override { mMaster = volume; }
    void           Flush() override {}
    void           SetCooperativeWindow(OpaqueWindowPtr*, bool) override {}
    void           StopAllSounds() override {}
    int            GetFreeSoundId() override { return 0; }
    int            GetNumSounds() override { return 1; }

    // Holds what the application sent, so it shows 0 during a mute although the user's volume is
    // unchanged.
    std::vector<double> mVolumes;
    double              mMaster = 1.0;
    RecordingInstance   mInstance;
};

class RecordingMusic : public MusicInterface {
public:
    void SetVolume(double volume) override { mVolumes.push_back(volume); }
    std::vector<double> mVolumes;
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host cursor is a global pointer to a member of this fixture, so TearDown has to
        // clear it before that member is destroyed.
        HostCursor::Set(&mCursor);
        mApp.mSoundManager = new RecordingSoundManager();  // the application deletes both
        mApp.mMusicInterface = new RecordingMusic();
    }
    void TearDown() override { HostCursor::Set(nullptr); }

    // The cast holds because SetUp stored this very type; a test that replaces the manager must
    // not use this helper.
    RecordingSoundManager& Sound() { return *static_cast<RecordingSoundManager*>(mApp.mSoundManager); }
    RecordingMusic&        Music() { return *static_cast<RecordingMusic*>(mApp.mMusicInterface); }
    /// A display that was never initialised: enough for the cursor's image.
    void GiveDisplay() { mApp.mDDInterface = new DDInterface(&mApp); }

    TalvoTest::ScopedHostFakes mFakes;
    RecordingCursor            mCursor;
    TestApp                    mApp;
};

// ---------------------------------------------------------------------------
// Cursor

struct CursorCase {
    const char* name;
    int         cursorNum;
    // False means that no shape may reach the host at all; the shape in that row is then ignored.
    bool        expectShape;
    CursorShape shape;
    bool        visible;
};

const CursorCase kCursorCases[] = {
    {"ZeroIsTheArrow", 0, true, CursorShape::Arrow, true},
    {"OneIsThePointingHand", 1, true, CursorShape::PointingHand, true},
    {"TwoIsTheClosedHand", 2, true, CursorShape::ClosedHand, true},
    {"ThreeIsTheTextBeam", 3, true, CursorShape::IBeam, true},
    {"FourIsNotAllowed", 4, true, CursorShape::NotAllowed, true},
    {"FiveIsTheArrow", 5, true, CursorShape::Arrow, true},
    {"TenIsTheArrow", 10, true, CursorShape::Arrow, true},
    {"ElevenHidesAndKeepsTheShape", 11, false, CursorShape::Arrow, false},
    {"TwelveIsTheArrow", 12, true, CursorShape::Arrow, true},
};

// Joins the fixture's doubles with one row of the table for each test.
class CursorShapeTest : public ControlsTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorShapeTest, CursorNumberSetsItsSystemShapeWhileThePointerIsIn)
{
    const CursorCase& c = GetParam();
    GiveDisplay();
    mApp.mMouseIn = true;
    // Starting from the opposite state makes sure that SetCursor did the change; otherwise a
    // leftover value could satisfy the last check.
    ShowCursor(!c.visible);  // the wish must change
    mApp.SetCursor(c.cursorNum);
    EXPECT_EQ(mApp.mCursorNum, c.cursorNum);
    if (c.expectShape) {
        ASSERT_EQ(mCursor.mShapes.size(), 1u);
        EXPECT_EQ(mCursor.mShapes[0], c.shape);
    } else {
        EXPECT_TRUE(mCursor.mShapes.empty());
    }
    EXPECT_EQ(GetCursorShouldBeVisible(), c.visible);
}

INSTANTIATE_TEST_SUITE_P(Controls, CursorShapeTest, ::testing::ValuesIn(kCursorCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ControlsTest, PointerOutsideOrCrashedShowsTheArrowWhateverTheCursor)
{
    GiveDisplay();
    mApp.mMouseIn = false;
    ShowCursor(false);
    // Cursor 11 would hide the pointer if it were inside. Outside, the arrow is set and shown
    // instead.
    mApp.SetCursor(11);
    EXPECT_TRUE(GetCursorShouldBeVisible());
    mApp.mMouseIn = true;
    mApp.mCrashed = true;
    // With the mouse inside again, the crash flag alone turns the text beam into the arrow, so the
    // list ends up holding two arrows.
    mApp.SetCursor(3);
    EXPECT_TRUE(GetCursorShouldBeVisible());
    EXPECT_EQ(mCursor.mShapes, (std::vector<CursorShape>{CursorShape::Arrow, CursorShape::Arrow}));
}

TEST_F(ControlsTest, WithoutADisplayTheCursorIsOnlyRemembered)
{
    mApp.mMouseIn = true;
    mApp.SetCursor(1);
    EXPECT_EQ(mApp.mCursorNum, 1);
    EXPECT_TRUE(mCursor.mShapes.empty());
}

TEST_F(ControlsTest, ClearingTheDisplaysCursorImageAsksForAPresent)
{
    GiveDisplay();
    mApp.mMouseIn = true;
    MemoryImage image;
    // Plants an image by hand, so that SetCursor has something to remove and must mark the change.
    mApp.mDDInterface->SetCursorImage(&image);
    mApp.SetCursor(0);
    EXPECT_EQ(mApp.mDDInterface->mCursorImage, nullptr);
    EXPECT_TRUE(mApp.mCursorImageChanged);

    // The flag is cleared by hand because SetCursor only sets it. The second call finds no image
    // to remove and must leave it false.
    mApp.mCursorImageChanged = false;
    mApp.SetCursor(1);
    EXPECT_FALSE(mApp.mCursorImageChanged) << "nothing changed the second time";
}

TEST_F(ControlsTest, CursorImagesAreStoredForNumbersUpToTwelveAndNeverEnabled)
{
    GiveDisplay();
    MemoryImage image;
    // 12 is the last valid index. 13 and -1 lie just outside and must be ignored, and the loop
    // confirms that no other slot was filled.
    mApp.SetCursorImage(12, &image);
    EXPECT_EQ(mApp.mCursorImages[12], &image);
    mApp.SetCursorImage(13, &image);
    mApp.SetCursorImage(-1, &image);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(mApp.mCursorImages[i], nullptr) << i;
    mApp.EnableCustomCursors(true);
    EXPECT_FALSE(mApp.mCustomCursorsEnabled);
    EXPECT_EQ(mApp.mDDInterface->mCursorImage, nullptr) << "the host's cursor is shown";
}

// ---------------------------------------------------------------------------
// Volume and sound

TEST_F(ControlsTest, MutesAreCountedAndPassZeroWhileTheGettersKeepTheUsersVolumes)
{
    mApp.SetMusicVolume(0.5);
    mApp.SetSfxVolume(0.25);
    // Two mutes and one unmute leave a count of one, so the sound stays off until the second
    // unmute below.
    mApp.Mute(false);
    mApp.Mute(false);
    mApp.Unmute(false);
    EXPECT_TRUE(mApp.IsMuted());
    EXPECT_EQ(Music().mVolumes.back(), 0.0);
    EXPECT_EQ(Sound().mVolumes.back(), 0.0);
    EXPECT_EQ(mApp.GetMusicVolume(), 0.5);
    EXPECT_EQ(mApp.GetSfxVolume(), 0.25);

    mApp.SetMusicVolume(0.75);  // changed while muted: stored, not heard
    // A zero still goes out while muted, and the stored 0.75 is sent by the unmute that brings the
    // count to zero.
    EXPECT_EQ(Music().mVolumes.back(), 0.0);
    EXPECT_EQ(mApp.GetMusicVolume(), 0.75);

    mApp.Unmute(false);
    EXPECT_FALSE(mApp.IsMuted());
    EXPECT_EQ(Music().mVolumes.back(), 0.75);
    EXPECT_EQ(Sound().mVolumes.back(), 0.25);
}

TEST_F(ControlsTest, AutomaticMutesAreCountedApartAndUnmuteWithNothingMutedOnlyReapplies)
{
    // An automatic mute raises both counts, a manual one only mMuteCount, which gives 2 and 1. The
    // matching unmutes take them to 1 and 0, then to 0 and 0.
    mApp.Mute(true);
    mApp.Mute(false);
    EXPECT_EQ(mApp.mMuteCount, 2);
    EXPECT_EQ(mApp.mAutoMuteCount, 1);
    mApp.Unmute(true);
    mApp.Unmute(false);
    EXPECT_EQ(mApp.mMuteCount, 0);
    EXPECT_EQ(mApp.mAutoMuteCount, 0);

    const size_t before = Sound().mVolumes.size();
    // With nothing muted the counts stay at zero, but both volumes are sent once more. They are
    // 0.85 because this test sets none and that is what the application starts with.
    mApp.Unmute(true);
    EXPECT_EQ(mApp.mMuteCount, 0);
    EXPECT_EQ(mApp.mAutoMuteCount, 0) << "never below zero";
    ASSERT_EQ(Sound().mVolumes.size(), before + 1);
    EXPECT_EQ(Sound().mVolumes.back(), 0.85);
    EXPECT_EQ(Music().mVolumes.back(), 0.85);
}

TEST_F(ControlsTest, VolumesWithoutSoundAreStoredForLater)
{
    // Unlike mApp, this application gets neither a sound manager nor music. Volumes still have to
    // be stored, and the master volume, which is read from the manager, comes back as 0.
    TestApp quiet;
    quiet.Mute(false);
    quiet.SetMusicVolume(0.3);
    quiet.SetSfxVolume(0.4);
    EXPECT_EQ(quiet.GetMusicVolume(), 0.3);
    EXPECT_EQ(quiet.GetSfxVolume(), 0.4);
    EXPECT_EQ(quiet.GetMasterVolume(), 0.0);
    quiet.PlaySample(7);  // no sound manager: nothing to play
}

TEST_F(ControlsTest, MasterVolumeGoesStraightToTheSoundManagerWithoutTheMuteTest)
{
    mApp.Mute(false);
    // The manager gets 0.6 although the application is muted. The same call also stores it as the
    // effects volume, which the last check reads.
    mApp.SetMasterVolume(0.6);
    EXPECT_EQ(Sound().mMaster, 0.6);
    EXPECT_EQ(mApp.GetMasterVolume(), 0.6);
    EXPECT_EQ(mApp.GetSfxVolume(), 0.6);
}

TEST_F(ControlsTest, PlaySamplePlaysOnceWithReleaseAndPansFirstWhenAsked)
{
    mApp.PlaySample(7);
    // The pan has to reach the instance before Play, or the sample would start at the old
    // position. Sound 8 has no instance, so its two calls leave no entry.
    mApp.PlaySample(7, -2500);
    mApp.PlaySample(8);
    mApp.PlaySample(8, 100);
    EXPECT_EQ(Sound().mInstance.mCalls,
              (std::vector<std::string>{"Play looping=0 release=1", "SetPan -2500", "Play looping=0 release=1"}));
}

// ---------------------------------------------------------------------------
// Full-screen pointer mapping

struct MapCase {
    const char* name;
    int windowWidth, windowHeight;
    int x, y;
    int expectedX, expectedY;
};

// The picture is always 800 × 600.
const MapCase kMapCases[] = {
    {"SameSizeIsUnchanged", 800, 600, 10, 20, 10, 20},
    {"LargerSameRatioScalesDown", 1024, 768, 512, 384, 400, 300},
    {"LargerSameRatioKeepsTheLastPixelOnThePicture", 1024, 768, 1023, 767, 799, 599},
    {"WideDisplayLeftEdgeOfThePicture", 1280, 720, 160, 0, 0, 0},
    {"WideDisplayBottomRight", 1280, 720, 1119, 719, 799, 599},
    {"WideDisplayLeftBarFallsOffThePicture", 1280, 720, 100, 360, -50, 300},
    {"TallDisplayTopEdgeOfThePicture", 600, 800, 300, 175, 400, 0},
    {"OddSpareRowsPutTheExtraRowAbove", 800, 605, 0, 3, 0, 0},
    {"OddSpareRowsBottomRow", 800, 605, 799, 602, 799, 599},
    {"EmptyWindowIsUnchanged", 0, 0, 5, 6, 5, 6},
};

class MapToPictureTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapToPictureTest, WindowPointLandsOnTheScaledCentredPicture)
{
    const MapCase& c = GetParam();
    int x = c.x;
    int y = c.y;
    // The point is passed by pointer and overwritten, so the row's values are copied into locals
    // first.
    HostCursor::MapWindowToPicture(c.windowWidth, c.windowHeight, 800, 600, &x, &y);
    EXPECT_EQ(x, c.expectedX);
    EXPECT_EQ(y, c.expectedY);
}

INSTANTIATE_TEST_SUITE_P(Controls, MapToPictureTest, ::testing::ValuesIn(kMapCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
