/*
 * Checks how the controller carries out its powerups: fireball, meteor, colour cloud, lightning,
 * spear, detonation of all chains and the pteranodon. The fixture lays chains of stones on a
 * straight path, may put a shot on the launcher and more in the queue, then calls a controller
 * method directly. The results are read from the chains, counters and launcher state, from the
 * calls the board records as text, from the reported explosions and from the tags of the sounds
 * played. Expected numbers rest on the path's scale, x = 100 + 0.27 * point, so a stone can be set
 * just inside or just outside a limit.
 */
#include "game/engine/CManager.h"

#include "PakLib/ResourceFolder.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CPteranodon.h"
#include "game/engine/CWave.h"
#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Sounds with these two tags exist before a test acts, so SoundTags() leaves them out; otherwise
// each expected list of sounds would have to carry them.
constexpr int kBoardShakeTag = 363;
constexpr int kDangerLoopTag = 337;

using Talvo::CBall;
using Talvo::CWave;
using TalvoTest::GameFixture;

// Many literal positions below are worked out from the pitch: 116 and 117 lie on either side of
// one pitch, 232 and 240 on either side of two, and the flights from 914, 797 and 681 meet stones
// one, two and three pitches behind 1000. If the pitch changes, those numbers must be worked out
// again.
constexpr double kPitch = CBall::kPitch;
constexpr int    kBlue = 58;
constexpr int    kRed = 59;
constexpr int    kGreen = 60;
constexpr int    kYellow = 61;
constexpr int    kCrush = 55;
constexpr int    kBomb = 57;
// A pusher has no colour of its own; it is stored as ball colour -1, so this is also the value
// Kinds() returns for it.
constexpr int    kPusher = -1;
constexpr int    kFireball = 164;
constexpr int    kSpear = 169;
constexpr int    kCloud = 175;
constexpr int    kMeteor = -2;  // a test case marker: a meteor lands, no shot is held

/// One explosion reported to the controller, with the count of destroyed
/// stones it saw at that moment.
struct Explosion {
    int    mCount;
    int    mColour;
    double mX;
    double mY;
    int    mDestroyedBefore;
};

// Replaces the explosion handler with one that only takes notes. The base handler does not run, so
// nothing it would do can blur the counters under test, and a score seen in these tests was added
// by the powerup method itself.
class RecordingManager : public Talvo::CManager {
public:
    void ExplosionOccured(int count, int colour, Talvo::TPoint<double> at) override
    {
        // mDestroyed is copied at the moment of the call, which shows whether a powerup adds its
        // stones before or after it reports. A fireball that takes 4 stones from a count of 5 must
        // be seen with 9, while a meteor that takes 2 from 0 must still be seen with 0.
        mExplosions.push_back({count, colour, at.mX, at.mY, mDestroyed});
    }
    std::vector<Explosion> mExplosions;
};

struct Stone {
    int    mKind;
    double mPos;
};

/// Chains on the straight four-point fixture path from (100, 100) to
/// (400, 100): 1111 points to the skull, 0.27 pixels a point.
class PowerupsTest : public GameFixture {
protected:
    // The old resource folder is saved in the initialiser list, before the body replaces it, so
    // the destructor can put it back for the tests that follow.
    PowerupsTest() : mSavedFolder(Talvo::GetResourceFolder())
    {
        // The process id in the name keeps test programs that run at the same time out of each
        // other's folder.
        mFolder = std::filesystem::temp_directory_path() / ("kravella-powerups-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder / "Paths");
        Talvo::SetResourceFolder(mFolder.string() + "/");
        // The path file has to be written and named before the load on the next line, because
        // every chain and every expected coordinate is taken from the points it yields.
        mManager.mLevel->mPathFile = TalvoTest::WriteStraightPath(mFolder);
        mManager.mLevel->LoadPath1FromGimp();
        mManager.mBoard = &mBoard;
        mManager.mMachine = new Talvo::CMachine(400, 520);
        // Each sound's handle is its resource id less 300 (the manager has 256
        // slots), so the tests can tell them apart.
        Talvo::SOUND_BALL_COLLIDE = 38;
        Talvo::SOUND_MATCH_GREAT = 55;
        Talvo::SOUND_PUSHER_CRUSH = 60;
        Talvo::SOUND_USE_BOMB = 65;
        Talvo::SOUND_PTERANODON_SHOUT = 68;
        Talvo::SOUND_USE_PAINT = 74;
        Talvo::SOUND_SPEAR_HIT = 76;
        Talvo::ptera_fix = 0;
    }
    ~PowerupsTest() override
    {
        // The chains go first, while the level whose point, frame and angle arrays they were given
        // still exists; mManager itself is destroyed only after this body has run.
        mManager.mWaves.clear();
        Talvo::SetResourceFolder(mSavedFolder);
        std::filesystem::remove_all(mFolder);
    }

    int Len() const { return mManager.mLevel->GetPath1Length(false); }

    /// The fixture path's point at a position.
    Talvo::TPoint<double> At(double pos) const { return mManager.mLevel->mPath1Points[static_cast<int>(pos)]; }

    /// A chain of the given stones, head first, closed by a pusher one pitch
    /// behind the last (none before the start), kept in the controller's list.
    CWave& Chain(const std::vector<Stone>& stones, short state = CWave::kForward)
    {
        Talvo::CLevel* level = mManager.mLevel;
        // The wave gets the level's own arrays, not copies, so its stones and a pteranodon built
        // from the same arrays move over the same points.
        CWave wave(level->mPath1Points, level->mPath1Frames, level->mPath1Angles, Len(), &mManager);
        std::vector<Stone> all = stones;
        // Positions become array indexes in At(), so none may be negative. A second stone one
        // pitch behind a head at 100 would fall before the start and is put at 0 instead.
        for (Stone& stone : all)
            stone.mPos = std::max(0.0, stone.mPos);
        // The pusher is placed from the last stone's position after clamping, so it too may land
        // at 0: behind a stone at 116 the pitch reaches past the start. The call to back() needs
        // at least one stone in the list.
        all.push_back({kPusher, std::max(0.0, all.back().mPos - kPitch)});
        for (std::size_t i = 0; i < all.size(); ++i) {
            CBall ball(0, 0);
            if (all[i].mKind == kPusher) {
                ball.SetBallColor(-1);
            } else {
                // The colour, image id and image are set together because the cloud test later
                // checks that a recoloured stone has had all three changed.
                ball.mBallColor = static_cast<int16_t>(all[i].mKind);
                ball.mImageID = all[i].mKind;
                ball.mImage = Talvo::GetImageById(all[i].mKind);
            }
            // A crush stone starts with hits left, so a test can see the count being cleared when
            // the stone turns plain.
            if (all[i].mKind == kCrush)
                ball.mCrushHits = 2;
            ball.mPosInCurve = all[i].mPos;
            ball.mBallSpeed = 0;
            const auto p = At(all[i].mPos);
            ball.SetPosXY(static_cast<float>(p.mX), static_cast<float>(p.mY));
            // Neighbours count as touching when the gap is at most one pitch plus half a point,
            // which allows for rounding. Stones at 500 and 500 - kPitch are linked, stones at 900
            // and 700 are not, and the closing pusher is always linked to the last stone. The head
            // has nothing in front and the pusher nothing behind, hence the index checks.
            ball.mCFront = i > 0 && all[i - 1].mPos - all[i].mPos <= kPitch + 0.5;
            ball.mCBack = i + 1 < all.size() && all[i].mPos - all[i + 1].mPos <= kPitch + 0.5;
            wave.AddBall(&ball);
        }
        wave.mWaveState = state;
        mManager.mWaves.push_back(wave);
        // Hands back the wave kept in the controller's list, not the local one it was copied from,
        // so changes a test makes through the reference are seen by the powerup.
        return mManager.mWaves.back();
    }

    static std::vector<double> Positions(const CWave& wave)
    {
        std::vector<double> pos;
        for (const CBall& ball : wave.mBallsList)
            pos.push_back(ball.mPosInCurve);
        return pos;
    }

    // Reads the ball colour rather than the image, head first, with the closing pusher as -1. A
    // list without that last entry would mean the pusher had been destroyed too.
    static std::vector<int> Kinds(const CWave& wave)
    {
        std::vector<int> kinds;
        for (const CBall& ball : wave.mBallsList)
            kinds.push_back(ball.mBallColor);
        return kinds;
    }

    /// A powerup shot of `kind` whose burst centre (16 right and down of its
    /// place) is at (cx, cy).
    static CBall* Shot(int kind, float cx, float cy, int colour = -100)
    {
        // A colour of -100 means none was given, and the kind then serves as the colour as well.
        // The cloud needs the two apart: its image id says which powerup it is, and its ball
        // colour says what it paints.
        auto* shot = new CBall(cx - 16, cy - 16);
        shot->mBallColor = static_cast<int16_t>(colour == -100 ? kind : colour);
        shot->mImageID = kind;
        shot->mPowerUp = true;
        return shot;
    }

    // Puts a shot on the launcher in the state of one ready to fire. The earlier shot is deleted,
    // and the new one then belongs to the controller. Both flags start as true, so a test that
    // expects them false proves that the powerup cleared them.
    void Hold(CBall* shot)
    {
        delete mManager.mBallOnMachine;
        mManager.mBallOnMachine = shot;
        mManager.mMachine->mHolding = true;
        mManager.mMachine->mBallSeated = true;
    }

    /// The sounds played, as their tags, in order.
    std::vector<int> SoundTags() const
    {
        // Besides collecting the tags, the loop checks that each sound was played once, in the
        // middle, and under the handle that belongs to its tag: handle 65 must carry tag 365.
        // Every test that calls this checks that as well.
        std::vector<int> tags;
        for (const auto& instance : mApp.Sounds()->mInstances) {
            if (instance->mTag == kBoardShakeTag || instance->mTag == kDangerLoopTag)
                continue;  // the play field's and the controller's own, taken when they were made
            EXPECT_EQ(instance->mPan, 0);
            EXPECT_EQ(instance->mPlays, 1);
            EXPECT_EQ(static_cast<int>(instance->mSoundId) + 300, instance->mTag) << "tagged with its own id";
            tags.push_back(instance->mTag);
        }
        return tags;
    }

    // The launcher stands at (400, 520) and its seat is 33.5 right of that and 10 above, so the
    // shot must rest at (433.5, 510). The queue must be empty afterwards, so this suits tests that
    // queue a single shot.
    void ExpectNextShotSeated(CBall* next)
    {
        EXPECT_EQ(mManager.mBallOnMachine, next);
        EXPECT_FLOAT_EQ(next->mPosX, 400 + 33.5f);
        EXPECT_FLOAT_EQ(next->mPosY, 520 - 10.0f);
        EXPECT_TRUE(mManager.mMachine->mHolding);
        EXPECT_FALSE(mManager.mMachine->mBallArriving);
        EXPECT_TRUE(mManager.mMachine->mBallSeated);
        EXPECT_TRUE(mManager.mMachineQueue.empty());
    }

    RecordingManager      mManager;
    std::string           mSavedFolder;
    std::filesystem::path mFolder;
};

// ----------------------------------------------------------------- fireball

TEST_F(PowerupsTest, AFireballBurstsWithinReachButSparesTheFirstPitch)
{
    // Centre over point 300 (x 181): reach 128 px spans points up to ~774.
    const auto c = At(300);
    // The centre is at x 181, so the reach ends at x 309. The stone at 900 (x 343) is outside it.
    // Those at 700, 500, 300 and 117 burst. The one at 116 is well within reach but lies inside
    // the first pitch of the path and must stay, as must the pusher at 0.
    CWave& wave = Chain({{kRed, 900}, {kRed, 700}, {kGreen, 500}, {kBlue, 300}, {kRed, 117}, {kGreen, 116}}, CWave::kStop);
    // This is the green stone at 500, inside the reach. The chain is stopped, so the later checks
    // for kForward and an active wave show that bursting an entering stone sets the chain going
    // again.
    std::next(wave.mBallsList.begin(), 2)->mEntering = true;
    Hold(Shot(kFireball, static_cast<float>(c.mX), static_cast<float>(c.mY)));
    auto* next = new CBall(0, 0);
    mManager.mMachineQueue.push_back(next);
    // Starting from 5 rather than 0 shows that the fireball adds to the count (5 + 4 = 9) and does
    // not overwrite it.
    mManager.mDestroyed = 5;

    mManager.UsePowerFireball();

    EXPECT_EQ(Positions(wave), (std::vector<double>{900, 116, 0}));
    EXPECT_EQ(mManager.mDestroyed, 9);
    // The size is asserted, not merely expected, because the lines below index the first entry and
    // must not run on an empty list.
    ASSERT_EQ(mManager.mExplosions.size(), 1u);
    EXPECT_EQ(mManager.mExplosions[0].mCount, 4);
    EXPECT_EQ(mManager.mExplosions[0].mColour, -1);
    // The shot's place is held as float, so the expected x goes through float too; the path's
    // double value could differ in its last digits and fail the comparison.
    EXPECT_DOUBLE_EQ(mManager.mExplosions[0].mX, static_cast<float>(c.mX));
    EXPECT_EQ(mManager.mExplosions[0].mDestroyedBefore, 9) << "counted before it is reported";
    EXPECT_EQ(mBoard.CallsOf("EmitBallExlosion").size(), 4u);
    EXPECT_EQ(mBoard.CallsOf("EmitBallExlosion")[0], "EmitBallExlosion " + std::to_string(int(At(700).mX)) + ",100,-2");
    EXPECT_EQ(mBoard.CallsOf("EnableEarthquake"), (std::vector<std::string>{"EnableEarthquake 0.6,0"}));
    EXPECT_EQ(mBoard.CallsOf("EmitRingOfFire"),
              (std::vector<std::string>{"EmitRingOfFire " + std::to_string(int(c.mX)) + ",100,2,1,30"}));
    EXPECT_EQ(wave.GetWaveState(), CWave::kForward) << "an entering stone was burst";
    EXPECT_TRUE(wave.GetActiveWave());
    EXPECT_EQ(SoundTags(), (std::vector<int>{365}));
    ExpectNextShotSeated(next);
}

TEST_F(PowerupsTest, AFireballThatHitsNothingReportsNothingAndFreesTheLauncher)
{
    // The stone at 1000 is at x 370 and y 100, about 400 pixels from the burst at (100, 400). With
    // an empty queue the launcher must end up with no shot and both flags cleared.
    Chain({{kRed, 1000}});
    Hold(Shot(kFireball, 100, 400));
    mManager.UsePowerFireball();
    EXPECT_TRUE(mManager.mExplosions.empty());
    EXPECT_EQ(mManager.mDestroyed, 0);
    EXPECT_EQ(mManager.mBallOnMachine, nullptr);
    EXPECT_FALSE(mManager.mMachine->mHolding);
    EXPECT_FALSE(mManager.mMachine->mBallSeated);
}

TEST_F(PowerupsTest, AStoneSeatedFromTheQueueRestsUntilShotAndThenFliesAtItsOwnSpeed)
{
    // A stone put back in the queue while it was still coming down to the
    // launcher moves; seated again, it must rest, or it hangs as a shot.
    Chain({{kRed, 1000}});
    Hold(Shot(kFireball, 100, 400));
    auto* next = new CBall(0, 0);
    next->EnableMove();
    mManager.mMachineQueue.push_back(next);
    mManager.UsePowerFireball();
    ExpectNextShotSeated(next);
    EXPECT_FALSE(next->GetCanMove()) << "it waits on the launcher";

    next->EnableMove();
    const float y = next->GetPosY();
    // Clearing the holding flag by hand stands in for firing, so that the update moves the stone
    // instead of keeping it on the launcher.
    mManager.mMachine->mHolding = false;
    mManager.UpdateBallOnMachine(1);
    EXPECT_FLOAT_EQ(next->GetPosY(), y - 10) << "shot, it flies at a stone's speed";
}

// ------------------------------------------------------------------- meteor

TEST_F(PowerupsTest, AMeteorBurstsWithinNinetySixAndCountsAfterReporting)
{
    // Point 600 is x 262; 96 px reach spans points ~245..955.
    CWave& wave = Chain({{kRed, 1000}, {kGreen, 900}, {kBlue, 300}, {kRed, 200}});
    CBall* held = Shot(kRed, 0, 0, kRed);
    Hold(held);
    const auto at = At(600);
    mManager.UsePowerFireball(static_cast<int>(at.mX), 100);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kRed, kRed, kPusher}));
    ASSERT_EQ(mManager.mExplosions.size(), 1u);
    EXPECT_EQ(mManager.mExplosions[0].mCount, 2);
    // The order is the reverse of the fireball's: the meteor reports first and adds to the
    // destroyed count afterwards, so the handler still sees 0 and the total becomes 2.
    EXPECT_EQ(mManager.mExplosions[0].mDestroyedBefore, 0);
    EXPECT_EQ(mManager.mDestroyed, 2);
    EXPECT_EQ(mManager.mBallOnMachine, held) << "the held stone is not touched";
    EXPECT_TRUE(mBoard.CallsOf("EnableEarthquake").empty());
}

TEST_F(PowerupsTest, AMeteorThatHitsNothingOnlySounds)
{
    // At (700, 400) the meteor is far from both stones. Its sound must still play, but the board
    // must get no effect at all.
    Chain({{kRed, 1000}, {kGreen, 900}});
    mManager.UsePowerFireball(700, 400);
    EXPECT_TRUE(mManager.mExplosions.empty());
    EXPECT_TRUE(mBoard.mCalls.empty());
    EXPECT_EQ(mManager.mDestroyed, 0);
    EXPECT_EQ(SoundTags(), (std::vector<int>{365}));
}

// -------------------------------------------------------------- colour cloud

TEST_F(PowerupsTest, AColourCloudRecoloursAroundABombAndMakesCrushStonesPlain)
{
    // Centre over point 600; 112 px reach spans points ~185..1015.
    const auto c = At(600);
    // The centre is at x 262, so the reach covers x 150 to 374. The stones at 1100 (x 397) and 110
    // (x 130) keep their red. Inside it the stones at 900, 600 and 300 turn blue, and the bomb at
    // 700 stays a bomb.
    CWave& wave = Chain({{kRed, 1100}, {kRed, 900}, {kBomb, 700}, {kCrush, 600}, {kGreen, 300}, {kRed, 110}});
    Hold(Shot(kCloud, static_cast<float>(c.mX), static_cast<float>(c.mY), kBlue));
    auto* next = new CBall(0, 0);
    mManager.mMachineQueue.push_back(next);

    mManager.UsePowerCloud();

    EXPECT_EQ(Kinds(wave), (std::vector<int>{kRed, kBlue, kBomb, kBlue, kBlue, kRed, kPusher}));
    const CBall& crush = *std::next(wave.mBallsList.begin(), 3);
    EXPECT_EQ(crush.mCrushHits, 0);
    EXPECT_EQ(crush.mImageID, kBlue);
    EXPECT_EQ(crush.mImage, Talvo::GetImageById(kBlue));
    EXPECT_EQ(mBoard.CallsOf("EmitColoredCloud"),
              (std::vector<std::string>{"EmitColoredCloud " + std::to_string(int(c.mX)) + ",100,4,0,2,58"}));
    EXPECT_TRUE(mBoard.CallsOf("EmitBallExlosion").empty());
    EXPECT_TRUE(mManager.mMoveScored);
    EXPECT_EQ(mManager.mDestroyed, 0);
    EXPECT_EQ(SoundTags(), (std::vector<int>{374}));
    ExpectNextShotSeated(next);
}

// A stone exactly at a burst's reach is caught, one a pixel beyond is not.
struct ReachCase { const char* name; int kind; int reach; };
class BurstReachTest : public PowerupsTest, public ::testing::WithParamInterface<ReachCase> {};
TEST_P(BurstReachTest, CatchesAStoneExactlyAtItsReachAndNotOnePixelBeyond)
{
    const ReachCase& k = GetParam();
    CWave& wave = Chain({{kRed, 900}, {kGreen, 700}, {kYellow, 500}});
    const float cx = 300, cy = 250;
    // The stones are moved off the path by hand, so only their place on screen decides whether
    // they are caught. The first is exactly at the reach to the right, the others one pixel too
    // far above and to the left. Their path positions stay at 500 or more, so the spared stretch
    // at the path's start plays no part.
    std::next(wave.mBallsList.begin(), 0)->SetPosXY(cx + static_cast<float>(k.reach), cy);
    std::next(wave.mBallsList.begin(), 1)->SetPosXY(cx, cy - static_cast<float>(k.reach) - 1);
    std::next(wave.mBallsList.begin(), 2)->SetPosXY(cx - static_cast<float>(k.reach) - 1, cy);
    if (k.kind == kMeteor) {
        // A meteor is aimed by coordinates and needs no shot on the launcher, whereas the other
        // two take their centre from the held shot.
        mManager.UsePowerFireball(static_cast<int>(cx), static_cast<int>(cy));
    } else {
        Hold(Shot(k.kind, cx, cy, kBlue));
        if (k.kind == kCloud)
            mManager.UsePowerCloud();
        else
            mManager.UsePowerFireball();
    }
    if (k.kind == kCloud)
        EXPECT_EQ(Kinds(wave), (std::vector<int>{kBlue, kGreen, kYellow, kPusher}));
    else
        EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kYellow, kPusher}));
}
INSTANTIATE_TEST_SUITE_P(Powerups, BurstReachTest,
                         ::testing::Values(ReachCase{"Fireball", kFireball, 128}, ReachCase{"Meteor", kMeteor, 96},
                                           ReachCase{"ColourCloud", kCloud, 112}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- lightning

TEST_F(PowerupsTest, LightningDestroysTheBandButSparesTwoPitchesFromTheStart)
{
    // Band x 150..250: points ~186..555 of the path.
    CWave& wave = Chain({{kRed, 800}, {kGreen, 500}, {kBlue, 300}, {kRed, 240}, {kGreen, 232}, {kRed, 200}});
    mManager.UsePowerStrike(150, 100);
    EXPECT_EQ(Positions(wave), (std::vector<double>{800, 232, 200, 200 - kPitch}));
    EXPECT_EQ(mManager.mDestroyed, 3);
    ASSERT_EQ(mManager.mExplosions.size(), 1u);
    EXPECT_EQ(mManager.mExplosions[0].mCount, 3);
    // The explosion is reported at the left edge of the band, not at its middle (200), and at a
    // fixed height of 280 although the chain lies at y 100.
    EXPECT_DOUBLE_EQ(mManager.mExplosions[0].mX, 150);
    EXPECT_DOUBLE_EQ(mManager.mExplosions[0].mY, 280);
    EXPECT_EQ(mManager.mExplosions[0].mDestroyedBefore, 3);
    for (const std::string& call : mBoard.CallsOf("EmitBallExlosion"))
        EXPECT_EQ(call.substr(call.rfind(',')), ",-3");
}

TEST_F(PowerupsTest, LightningWithoutStonesInItsBandReportsNothing)
{
    // The stone is at x 316 and the band covers only x 300 to 310, so it is missed by a few
    // pixels.
    Chain({{kRed, 800}});
    mManager.UsePowerStrike(300, 10);
    EXPECT_TRUE(mManager.mExplosions.empty());
    EXPECT_EQ(mManager.mDestroyed, 0);
}

// -------------------------------------------------------------------- spear

struct SpearCase {
    const char* name;
    int         shots;
    int         throws;
    float       time;
    bool        returns;
};

class SpearTest : public PowerupsTest, public ::testing::WithParamInterface<SpearCase> {};

// A thrown spear comes back if shots are left after this one or time remains, and if this was not
// the fifteenth throw. With 1 shot and 0.5 time it returns; with 1 shot and no time it is used up;
// after 14 throws it is used up even with 9 shots and time left.
TEST_P(SpearTest, ReturnsWhileShotsOrTimeAreLeftAndNoMoreThanFifteenThrows)
{
    const SpearCase& k = GetParam();
    CWave& wave = Chain({{kRed, 800}, {kGreen, 700}});
    CBall* spear = Shot(kSpear, 300, 300);
    spear->SetSpeedY(-12);
    Hold(spear);
    // These two flags put the launcher in the state of a spear in flight, so a returning spear has
    // to set the one and clear the other to pass.
    mManager.mMachine->mHolding = false;
    mManager.mMachine->mBallArriving = true;
    mManager.mSpearShots = k.shots;
    mManager.mSpearThrows = k.throws;
    mManager.mSpearTime = k.time;

    mManager.UsePowerSpear(&wave.mBallsList.front(), &wave);

    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kPusher}));
    EXPECT_EQ(mManager.mStats.mScore, 20);
    EXPECT_EQ(mManager.mDestroyed, 1);
    if (k.returns) {
        EXPECT_EQ(mManager.mBallOnMachine, spear);
        EXPECT_FLOAT_EQ(spear->mPosX, 433.5f);
        EXPECT_FLOAT_EQ(spear->mPosY, 510);
        EXPECT_FLOAT_EQ(spear->GetSpeedY(), 0);
        EXPECT_TRUE(mManager.mMachine->mHolding);
        EXPECT_FALSE(mManager.mMachine->mBallArriving);
        EXPECT_TRUE(mManager.mMachine->mBallSeated);
        // The shot count may go below zero: the case with no shots but time left expects -1 here,
        // and the spear still returns.
        EXPECT_EQ(mManager.mSpearShots, k.shots - 1);
        EXPECT_EQ(mManager.mSpearThrows, k.throws + 1);
        EXPECT_TRUE(mManager.mSpearTimerOn);
    } else {
        EXPECT_EQ(mManager.mBallOnMachine, nullptr);
        EXPECT_FALSE(mManager.mMachine->mHolding);
        EXPECT_FALSE(mManager.mMachine->mBallSeated);
        // A used-up spear leaves the counters ready for the next one: 5 shots, no throws and the
        // timer off.
        EXPECT_EQ(mManager.mSpearShots, 5);
        EXPECT_EQ(mManager.mSpearThrows, 0);
        EXPECT_FALSE(mManager.mSpearTimerOn);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Throws, SpearTest,
    ::testing::Values(SpearCase{"FirstThrow", 7, 0, 4.2f, true},
                      SpearCase{"LastShotWithTimeLeft", 1, 5, 0.5f, true},
                      SpearCase{"NoShotsButTimeLeft", 0, 8, 1.0f, true},
                      SpearCase{"ShotsLeftTimeUp", 3, 6, 0, true},
                      SpearCase{"LastShotTimeUp", 1, 6, 0, false},
                      SpearCase{"FourteenthThrow", 9, 13, 4.0f, true},
                      SpearCase{"FifteenthThrowWhateverTimeIsLeft", 9, 14, 4.0f, false}),
    [](const ::testing::TestParamInfo<SpearCase>& info) { return info.param.name; });

TEST_F(PowerupsTest, ASpearHitShowsTheStonesExplosionAndSounds)
{
    CWave& wave = Chain({{kRed, 800}, {kGreen, 700}}, CWave::kStop);
    // The chain is stopped and its head carries the join mark. Destroying that stone must set the
    // chain moving again, or it would be left waiting.
    wave.mBallsList.front().mJoinMark = true;
    Hold(Shot(kSpear, 300, 300));
    mManager.mSpearShots = 7;
    mManager.UsePowerSpear(&wave.mBallsList.front(), &wave);
    const auto p = At(800);
    // The last number is the stone's own colour, 59 for red, where a fireball's burst gives -2 and
    // lightning's gives -3.
    EXPECT_EQ(mBoard.CallsOf("EmitBallExlosion"),
              (std::vector<std::string>{"EmitBallExlosion " + std::to_string(int(p.mX)) + ",100,59"}));
    EXPECT_EQ(wave.GetWaveState(), CWave::kForward);
    EXPECT_TRUE(wave.GetActiveWave());
    EXPECT_EQ(SoundTags(), (std::vector<int>{376}));
    EXPECT_TRUE(mManager.mExplosions.empty()) << "a spear's score is fixed";
}

TEST_F(PowerupsTest, ASpearThatHitsAPusherScoresNothingButCountsTheThrow)
{
    CWave& wave = Chain({{kRed, 800}});
    Hold(Shot(kSpear, 300, 300));
    mManager.mSpearShots = 7;
    // The last ball of the chain is its pusher. It survives the hit, and the sound is the pusher's
    // (360) in place of the spear's (376), yet the throw still costs a shot: 7 becomes 6.
    mManager.UsePowerSpear(&wave.mBallsList.back(), &wave);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kRed, kPusher}));
    EXPECT_EQ(mManager.mStats.mScore, 0);
    EXPECT_EQ(mManager.mDestroyed, 0);
    EXPECT_TRUE(mBoard.mCalls.empty());
    EXPECT_EQ(SoundTags(), (std::vector<int>{360}));
    EXPECT_EQ(mManager.mSpearShots, 6);
    EXPECT_EQ(mManager.mSpearThrows, 1);
    EXPECT_TRUE(mManager.mSpearTimerOn);
}

TEST_F(PowerupsTest, AQueuedSpearAfterOneUsedUpHasFiveThrowsAndNoNewTime)
{
    CWave& wave = Chain({{kRed, 800}, {kGreen, 700}});
    Hold(Shot(kSpear, 300, 300));
    CBall* queued = Shot(kSpear, 0, 0);
    mManager.mMachineQueue.push_back(queued);
    // One shot and no time means this throw uses the spear up, which makes room for the queued
    // one. That one starts with 5 shots and 0 throws, but the time stays at 0.
    mManager.mSpearShots = 1;
    mManager.mSpearThrows = 6;
    mManager.mSpearTime = 0;
    mManager.UsePowerSpear(&wave.mBallsList.front(), &wave);
    ExpectNextShotSeated(queued);
    EXPECT_EQ(mManager.mSpearShots, 5);
    EXPECT_EQ(mManager.mSpearThrows, 0);
    EXPECT_FLOAT_EQ(mManager.mSpearTime, 0);

    // It throws: with shots left and no time it comes back.
    mManager.UsePowerSpear(&wave.mBallsList.front(), &wave);
    EXPECT_EQ(mManager.mBallOnMachine, queued);
    EXPECT_EQ(mManager.mSpearShots, 4);
}

// --------------------------------------------------------------- detonation

TEST_F(PowerupsTest, DetonatingAllChainsShowsEverySecondStoneAcrossChains)
{
    // The stones are counted on from one chain to the next: 900 is shown, 800 skipped, 700 shown,
    // 400 skipped, 300 shown. A count begun anew for each chain would show 400 instead. Pushers
    // are not part of the count; each gets its own bonus and pusher effects.
    Chain({{kRed, 900}, {kGreen, 800}, {kBlue, 700}});
    Chain({{kBlue, 400}, {kRed, 300}});
    CBall* held = Shot(kRed, 300, 300, kRed);
    held->mImageID = kRed;
    Hold(held);
    mManager.mDestroyed = 3;

    mManager.DetonateAllBals();

    EXPECT_TRUE(mManager.mWaves.empty());
    // Turns a path position into the whole-pixel x that appears in the board's recorded text.
    auto x = [&](double pos) { return std::to_string(int(At(pos).mX)); };
    // The held stone is shown as well, outside the every-second rule, and at its own place (284,
    // 284), not at the centre (300, 300) that Shot() was given.
    EXPECT_EQ(mBoard.CallsOf("EmitBallExlosion"),
              (std::vector<std::string>{"EmitBallExlosion " + x(900) + ",100,59", "EmitBallExlosion " + x(700) + ",100,58",
                                        "EmitBallExlosion " + x(300) + ",100,59", "EmitBallExlosion 284,284,59"}));
    EXPECT_EQ(mBoard.CallsOf("EmitBonuses"),
              (std::vector<std::string>{"EmitBonuses " + x(700 - kPitch) + ",100", "EmitBonuses " + x(300 - kPitch) + ",100"}));
    ASSERT_EQ(mBoard.CallsOf("EmitPusher").size(), 2u);
    // Only the start of the recorded call is compared, so the arguments after the 3 are left open.
    EXPECT_EQ(mBoard.CallsOf("EmitPusher")[0].rfind("EmitPusher " + x(700 - kPitch) + ",100,3,", 0), 0u);
    EXPECT_EQ(mManager.mBallOnMachine, nullptr);
    EXPECT_FALSE(mManager.mMachine->mHolding);
    EXPECT_FALSE(mManager.mMachine->mBallSeated);
    EXPECT_EQ(SoundTags(), (std::vector<int>{355}));
    EXPECT_EQ(mManager.mDestroyed, 3) << "nothing is scored";
    EXPECT_EQ(mManager.mStats.mScore, 0);
    EXPECT_TRUE(mManager.mExplosions.empty());
}

TEST_F(PowerupsTest, DetonatingWithoutChainsDoesNothing)
{
    CBall* held = Shot(kRed, 300, 300, kRed);
    Hold(held);
    // Without chains the method must leave even the held stone alone, although with chains it
    // would take it off the launcher.
    mManager.DetonateAllBals();
    EXPECT_EQ(mManager.mBallOnMachine, held);
    EXPECT_TRUE(mBoard.mCalls.empty());
    EXPECT_TRUE(SoundTags().empty());
}

// --------------------------------------------------------------- pteranodon

TEST_F(PowerupsTest, APteranodonStartsAtTheSkullEndOfTheFirstChainsPath)
{
    Chain({{kRed, 500}});
    mManager.AddPteranodon(7);
    ASSERT_NE(mManager.mPteranodon, nullptr);
    // The path has Len() points, so the last valid index is Len() - 1; one further would read past
    // the arrays.
    EXPECT_EQ(mManager.mPteranodon->GetPosInCurve(), Len() - 1);
    EXPECT_EQ(mManager.mPteranodon->mPathLength, Len());
    EXPECT_EQ(mManager.mPteranodon->mPathPoints, mManager.mLevel->mPath1Points);
    EXPECT_FLOAT_EQ(mManager.mPteranodon->GetSpeedX(), 30);
    EXPECT_EQ(mManager.mPteranodon->GetBallDestroyed(), 7);
    EXPECT_EQ(mManager.mPteranodon->mOnPath2, 0);
    EXPECT_EQ(SoundTags(), (std::vector<int>{368}));

    Talvo::CPteranodon* first = mManager.mPteranodon;
    mManager.AddPteranodon(10);
    EXPECT_EQ(mManager.mPteranodon, first) << "one flies already";
    EXPECT_EQ(first->GetBallDestroyed(), 7);
    EXPECT_EQ(SoundTags(), (std::vector<int>{368})) << "and no second shout";
}

TEST_F(PowerupsTest, APteranodonWithoutAChainOnlyShouts)
{
    // Together with the test above this fixes the order of the checks: a second pteranodon is
    // refused before the shout, while a missing chain is noticed only after it.
    mManager.AddPteranodon(10);
    EXPECT_EQ(mManager.mPteranodon, nullptr);
    EXPECT_EQ(SoundTags(), (std::vector<int>{368}));
}

TEST_F(PowerupsTest, APteranodonHidesInACloudAtThePathsStart)
{
    Chain({{kRed, 1000}});
    // From 40 a step of 30 leads to 10, still on the path. The next step would lead to -20, so the
    // pteranodon is removed and the cloud appears at the path's first point, (100, 100).
    mManager.mPteranodon = new Talvo::CPteranodon(mManager.mLevel->mPath1Points, mManager.mLevel->mPath1Angles, 30,
                                                  40, Len());
    mManager.UpdatePteranodon(false);
    ASSERT_NE(mManager.mPteranodon, nullptr);
    EXPECT_EQ(mManager.mPteranodon->GetPosInCurve(), 10);
    mManager.UpdatePteranodon(false);
    EXPECT_EQ(mManager.mPteranodon, nullptr);
    EXPECT_EQ(mBoard.CallsOf("EmitHidingCloud"), (std::vector<std::string>{"EmitHidingCloud 100,100,3,0,2"}));
}

TEST_F(PowerupsTest, APteranodonLeavesAFinishedLevelWithoutChains)
{
    mManager.mPteranodon = new Talvo::CPteranodon(mManager.mLevel->mPath1Points, mManager.mLevel->mPath1Angles, 30,
                                                  800, Len());
    // Just short of full progress it must keep flying even with no chain on the board. At 1 it
    // leaves, but only on an update that is not restricted to flying.
    mManager.mProgress = 0.99;
    mManager.UpdatePteranodon(false);
    ASSERT_NE(mManager.mPteranodon, nullptr);
    EXPECT_EQ(mManager.mPteranodon->mTicks, 1);
    mManager.mProgress = 1;
    mManager.UpdatePteranodon(true);
    ASSERT_NE(mManager.mPteranodon, nullptr) << "only flying";
    mManager.UpdatePteranodon(false);
    EXPECT_EQ(mManager.mPteranodon, nullptr);
    EXPECT_EQ(mBoard.CallsOf("EmitHidingCloud").size(), 1u);
}

struct EatCase {
    const char*      name;
    double           head;       // the head stone's position; the second stone a pitch behind
    int              at;         // the pteranodon's point after its step
    int              quota;
    bool             flyOnly;
    std::vector<int> left;       // the chain's kinds afterwards
    int              quotaLeft;  // -1: the pteranodon is gone
    int              marker;     // the path 1 bonus marker, -1 unset
};

class PteranodonEatTest : public PowerupsTest, public ::testing::WithParamInterface<EatCase> {};

TEST_P(PteranodonEatTest, EatsTheHeadStoneOnceItIsWithinSixteenPoints)
{
    const EatCase& k = GetParam();
    CWave& wave = Chain({{kRed, k.head}, {kGreen, k.head - kPitch}});
    // The update moves it 30 points towards the start before it looks for a stone, so it begins 30
    // points beyond the position the case names.
    mManager.mPteranodon = new Talvo::CPteranodon(mManager.mLevel->mPath1Points, mManager.mLevel->mPath1Angles, 30,
                                                  k.at + 30, Len());
    mManager.mPteranodon->mBallsLeft = k.quota;
    // The chain always starts as two stones and a pusher, so fewer than three entries left means
    // that something was eaten.
    const bool eats = k.left.size() < 3;

    mManager.UpdatePteranodon(k.flyOnly);

    EXPECT_EQ(Kinds(wave), k.left);
    EXPECT_EQ(mManager.mDestroyed, eats ? 1 : 0) << "one stone counts however many are eaten";
    if (k.quotaLeft < 0) {
        EXPECT_EQ(mManager.mPteranodon, nullptr);
        EXPECT_EQ(mBoard.CallsOf("EmitHidingCloud").size(), 1u);
    } else {
        ASSERT_NE(mManager.mPteranodon, nullptr);
        EXPECT_EQ(mManager.mPteranodon->GetBallDestroyed(), k.quotaLeft);
        EXPECT_EQ(mManager.mPteranodon->GetPosInCurve(), k.at);
    }
    EXPECT_EQ(mBoard.mBonusPosInPath1, k.marker);
    EXPECT_EQ(mBoard.mBonusRunPos1, eats ? Len() - 10 : -1);
    EXPECT_EQ(mBoard.mBonusPosInPath2, -1);
    EXPECT_EQ(SoundTags(), eats ? std::vector<int>{338} : std::vector<int>{});
    if (eats) {
        const auto p = At(k.head);
        EXPECT_EQ(mBoard.CallsOf("EmitBallExlosion").front(),
                  "EmitBallExlosion " + std::to_string(int(p.mX)) + ",100,59");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PteranodonEatTest,
    ::testing::Values(EatCase{"SixteenAhead", 500, 516, 10, false, {kGreen, kPusher}, 9, 500},
                      EatCase{"SeventeenAheadWaits", 499, 516, 10, false, {kRed, kGreen, kPusher}, 10, -1},
                      EatCase{"AlreadyPassed", 700, 516, 10, false, {kGreen, kPusher}, 9, 700},
                      EatCase{"FlyOnlyEatsNothing", 500, 516, 10, true, {kRed, kGreen, kPusher}, 10, -1},
                      EatCase{"LastOfTheQuota", 500, 516, 1, false, {kGreen, kPusher}, -1, 500},
                      EatCase{"NearTheStartTheWholeChainGoes", 100, 100, 10, false, {kPusher}, 8, 116},
                      EatCase{"NearTheStartTheQuotaStaysAtZero", 100, 100, 1, false, {kPusher}, -1, 116}),
    [](const ::testing::TestParamInfo<EatCase>& info) { return info.param.name; });

TEST_F(PowerupsTest, APteranodonDoesNotEatAPusherAtTheHead)
{
    CWave& wave = Chain({{kRed, 500}});
    // With the only stone removed, the pusher one pitch behind 500 becomes the head. The step from
    // 400 to 370 takes the pteranodon past it, so only its being a pusher saves it, and the quota
    // stays at 10.
    wave.mBallsList.pop_front();
    mManager.mPteranodon = new Talvo::CPteranodon(mManager.mLevel->mPath1Points, mManager.mLevel->mPath1Angles, 30,
                                                  400, Len());
    mManager.UpdatePteranodon(false);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kPusher}));
    EXPECT_EQ(mManager.mPteranodon->GetBallDestroyed(), 10);
}

TEST_F(PowerupsTest, EatingAnEnteringStoneReleasesItsChain)
{
    CWave& wave = Chain({{kRed, 500}, {kGreen, 500 - kPitch}}, CWave::kEntering);
    wave.mBallsList.front().mEntering = true;
    mManager.mPteranodon = new Talvo::CPteranodon(mManager.mLevel->mPath1Points, mManager.mLevel->mPath1Angles, 30,
                                                  530, Len());
    mManager.UpdatePteranodon(false);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kPusher}));
    EXPECT_EQ(wave.GetWaveState(), CWave::kForward);
    EXPECT_TRUE(wave.GetActiveWave());
}

TEST_F(PowerupsTest, DustPuffsWithEverySecondStoneEatenAcrossPteranodons)
{
    Chain({{kRed, 1000}, {kGreen, 1000 - kPitch}, {kBlue, 1000 - 2 * kPitch}, {kRed, 1000 - 3 * kPitch}});
    // Each flight uses a new pteranodon for one step and returns how many dust puffs the board has
    // recorded so far, not how many this flight made. The totals 0, 1, 1, 2 show that the count of
    // eaten stones outlives the single pteranodon.
    auto fly = [&](int from) {
        delete mManager.mPteranodon;
        mManager.mPteranodon = new Talvo::CPteranodon(mManager.mLevel->mPath1Points,
                                                      mManager.mLevel->mPath1Angles, 30, from, Len());
        mManager.UpdatePteranodon(false);
        return mBoard.CallsOf("EmitDust").size();
    };
    // Each starts 30 points behind the next head and meets it on its step.
    EXPECT_EQ(fly(1030), 0u);
    // Asserted because the check below takes the last recorded puff, which must exist.
    ASSERT_EQ(fly(914), 1u);
    const auto p = At(884);
    EXPECT_EQ(mBoard.CallsOf("EmitDust").back(), "EmitDust " + std::to_string(int(p.mX)) + ",100,1,1,1,1");
    EXPECT_EQ(fly(797), 1u);
    EXPECT_EQ(fly(681), 2u);
}

} // namespace
