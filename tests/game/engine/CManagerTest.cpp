/*
 * Tests the controller's chain building, emergency check, end-of-level clean-up, bonus rewards,
 * map set-up and save records by calling its methods one at a time rather than playing a whole
 * game. The fixture puts a controller on a straight four-point path kept in a temporary folder and
 * swaps the app's resource manager for one that records requests. A test places stones by hand or
 * lets AddWave build them, calls a method, then reads the controller's fields, the calls the board
 * recorded and the error boxes shown. Make runs last in the set-up, because it needs the path file
 * and the recorder in place.
 */
#include "game/engine/CManager.h"
#include "game/engine/CPteranodon.h"

#include "PakLib/ResourceFolder.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CMagnet.h"
#include "game/res/Res.h"
#include "talvoappframework/resources/ResourceManager.h"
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

using Talvo::CBall;
using Talvo::CManager;
using Talvo::CWave;
using TalvoTest::GameFixture;

// These numbers serve both as a stone's colour and as its image id, which lets the fixture write
// kBlue + i into a template's mImageID. The four ordinary colours run on from kBlue, 58 to 61, so
// a range check is enough to recognise one.
constexpr int kBlue = 58;
constexpr int kRed = 59;
constexpr int kCrush = 55;
constexpr int kBomb = 57;

/// A resource manager that loads every group at once, binds every member
/// to no picture and records the groups asked for and deleted.
class RecordingResources : public Talvo::ResourceManager {
public:
    explicit RecordingResources(Talvo::TalvoAppBase* app) : ResourceManager(app) {}
    bool LoadResources(const std::string& group) override
    {
        // The group is noted before the answer is given, so a refused load still shows up in
        // mLoaded.
        mLoaded.push_back(group);
        return mLoads;
    }
    void DeleteResources(const std::string& group) override { mDeleted.push_back(group); }
    Talvo::SharedImageRef GetImageThrow(const std::string& /*id*/) override { return {}; }
    int GetSoundThrow(const std::string& /*id*/) override { return 0; }
    std::vector<std::string> mLoaded;
    std::vector<std::string> mDeleted;
    // A test sets this to false to make LoadResources report failure, which reaches the resource
    // error without damaging a file.
    bool mLoads = true;
};

/// A controller with a launcher and an aim on the straight fixture path
/// (1111 points to the skull), four colour templates and a resource
/// folder of its own.
class CManagerTest : public GameFixture {
protected:
    // The old folder is read in the initialiser list because the body replaces that global
    // setting, and the destructor needs the earlier value to put back.
    CManagerTest() : mSavedFolder(Talvo::GetResourceFolder())
    {
        mImages.SetAll(16, 16);
        // The process id keeps two test programs that run at the same time out of each other's
        // folder.
        mFolder = std::filesystem::temp_directory_path() / ("kravella-controller-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder / "Paths");
        std::filesystem::create_directories(mFolder / "Levels");
        Talvo::SetResourceFolder(mFolder.string() + "/");
        // A path file is one float with the number of points, then an x and a y float for each, in
        // the machine's own byte order: 4 + 4 × 8 = 36 bytes. The count has to match the number of
        // pairs appended below.
        float count = 4;
        std::string bytes(reinterpret_cast<const char*>(&count), 4);
        for (float x : {100.0f, 200.0f, 300.0f, 400.0f}) {
            const float y = 100;
            bytes.append(reinterpret_cast<const char*>(&x), 4);
            bytes.append(reinterpret_cast<const char*>(&y), 4);
        }
        std::ofstream(mFolder / "Paths" / "line.dat", std::ios::binary) << bytes;
        std::ofstream(mFolder / "Paths" / "linea.dat", std::ios::binary) << bytes;
        // The recorder must be installed before Make, so that the group requests of the new
        // controller reach it.
        mSavedResources = mApp.mResourceManager;
        mResources = new RecordingResources(&mApp);
        mApp.mResourceManager = mResources;
        Make();
    }
    ~CManagerTest() override
    {
        // Deleting the controller makes it release the groups it loaded, and those calls go to the
        // recorder. The recorder therefore has to outlive the controller and still be installed at
        // this point.
        delete mManager;
        delete mResources;
        mApp.mResourceManager = mSavedResources;
        Talvo::SetResourceFolder(mSavedFolder);
        std::filesystem::remove_all(mFolder);
    }

    // Replaces the controller with a fresh one and prepares its level. Pointers and references
    // into the old controller, its level or its chains are invalid afterwards, while the app, the
    // board's recorded calls and the resource folder carry over. On the first call mManager is
    // null, which delete accepts.
    void Make()
    {
        delete mManager;
        mManager = new CManager(&mApp);
        mManager->mBoard = &mBoard;
        mManager->LoadMachine();
        mManager->mMagnet = new Talvo::CMagnet();
        Talvo::CLevel& level = *mManager->mLevel;
        // The path has to be loaded before a chain is made, because Chain constructs its wave from
        // the level's point, frame and angle arrays.
        level.mPathFile = "Paths\\line.dat";
        level.LoadPath1FromGimp();
        for (int i = 0; i < 4; ++i) {
            level.mBallTemplates[i].mImageID = kBlue + i;
            level.mBallTemplates[i].mImage = Talvo::GetImageById(kBlue + i);
        }
        level.mActiveBalls = 4;
        // Entry i is the number of runs of i + 1 stones. Two runs of one and three runs of three
        // make 2 × 1 + 3 × 3 = 11 stones, and the pusher brings a built chain to 12.
        std::fill(level.m_tChains, level.m_tChains + 6, 0);
        level.m_tChains[0] = 2;
        level.m_tChains[2] = 3;
    }

    // Texts come back in the order the boxes were shown, so a test can match them to its calls by
    // position.
    std::vector<std::string> BoxesTitled(const std::string& title) const
    {
        std::vector<std::string> texts;
        for (const auto& box : mHost.mBox.mShown)
            if (box.mCaption == title)
                texts.push_back(box.mText);
        return texts;
    }

    // Lists the colours head first and includes the closing pusher as -1, so a chain with one
    // pusher gives one entry more than it has stones.
    static std::vector<int> Kinds(const CWave& wave)
    {
        std::vector<int> kinds;
        for (const CBall& ball : wave.mBallsList)
            kinds.push_back(ball.mBallColor);
        return kinds;
    }

    /// Links agree and the running index counts from the head.
    static void ExpectOneBlock(const CWave& wave)
    {
        // The checks below read both ends, so there must be a head and a separate pusher. A failed
        // ASSERT leaves only this helper; the calling test carries on.
        ASSERT_GE(wave.mBallsList.size(), 2u);
        EXPECT_FALSE(wave.mBallsList.front().mCFront);
        EXPECT_FALSE(wave.mBallsList.back().mCBack);
        EXPECT_EQ(wave.mBallsList.back().mBallColor, -1);
        int index = 0;
        for (auto it = wave.mBallsList.begin(); it != wave.mBallsList.end(); ++it, ++index) {
            EXPECT_EQ(it->mIndex, index);
            EXPECT_EQ(it->mPathLength, wave.mPathLength);
            // Both sides of a joint are checked together, since a stone's back link and the next
            // stone's front link describe the same contact.
            if (std::next(it) != wave.mBallsList.end()) {
                EXPECT_TRUE(it->mCBack) << "at " << index;
                EXPECT_TRUE(std::next(it)->mCFront) << "at " << index;
            }
        }
    }

    /// A chain of the given kinds, touching, the head at `head`, then a pusher.
    CWave& Chain(const std::vector<int>& kinds, double head, float x = 0, float y = 0)
    {
        Talvo::CLevel& level = *mManager->mLevel;
        CWave wave(level.mPath1Points, level.mPath1Frames, level.mPath1Angles, level.GetPath1Length(false), mManager);
        double pos = head;
        // The pusher is added here as kind -1, so callers list just the coloured stones.
        std::vector<int> all = kinds;
        all.push_back(-1);
        // Positions fall by one kPitch per stone from the head and are held at 0, so a chain
        // placed too near the entrance bunches up there instead of going negative.
        for (std::size_t i = 0; i < all.size(); ++i, pos -= CBall::kPitch) {
            CBall ball(x, y);
            if (all[i] == -1) {
                ball.SetBallColor(-1);
            } else {
                ball.mBallColor = static_cast<int16_t>(all[i]);
                ball.mImageID = all[i];
            }
            ball.mPosInCurve = std::max(0.0, pos);
            // The head has nothing in front and the pusher nothing behind. For two stones and a
            // pusher mCFront reads false, true, true and mCBack reads true, true, false.
            ball.mCFront = i > 0;
            ball.mCBack = i + 1 < all.size();
            wave.AddBall(&ball);
        }
        wave.mWaveState = CWave::kForward;
        mManager->mWaves.push_back(wave);
        // The reference is to the stored chain, not to the local one that was copied in, so
        // changes made through it reach the controller.
        return mManager->mWaves.back();
    }

    // Owned by the fixture: Make and the destructor delete it, and a test that deletes it early
    // must set it to null.
    CManager*                 mManager = nullptr;
    RecordingResources*       mResources = nullptr;
    // Borrowed from the base fixture and kept to be put back.
    Talvo::ResourceManager*   mSavedResources = nullptr;
    std::string               mSavedFolder;
    std::filesystem::path     mFolder;
};

// ---- Chain building ----

TEST_F(CManagerTest, AChainHoldsItsQuotasRunsInOneBlockClosedByAPusher)
{
    // The order and colours of the runs are random, so several fixed seeds are tried, and the size
    // and run checks name the seed that failed.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        srand(seed);
        mManager->mWaves.clear();
        // The requested length of 99 does not decide the result; the level's quotas do, and they
        // give 11 stones.
        mManager->AddWave(99, 4, true);
        ASSERT_EQ(mManager->mWaves.size(), 1u);
        const CWave& wave = mManager->mWaves.front();
        const std::vector<int> kinds = Kinds(wave);
        ASSERT_EQ(kinds.size(), 12u) << "seed " << seed;  // 2 × 1 + 3 × 3 stones and the pusher
        ExpectOneBlock(wave);
        // The runs: colours change only between runs, each a single or three.
        std::vector<int> runs;
        // The bound i + 1 < size leaves the pusher out of the runs.
        for (std::size_t i = 0; i + 1 < kinds.size(); ++i) {
            EXPECT_GE(kinds[i], kBlue);
            EXPECT_LE(kinds[i], kBlue + 3);
            if (i == 0 || kinds[i] != kinds[i - 1])
                runs.push_back(1);
            else
                ++runs.back();
        }
        // Sorting removes the random order. Two neighbouring runs of one colour would be counted
        // as a single longer run, so finding exactly 1, 1, 3, 3, 3 also proves that adjacent runs
        // differ in colour.
        std::sort(runs.begin(), runs.end());
        EXPECT_EQ(runs, (std::vector<int>{1, 1, 3, 3, 3})) << "seed " << seed;
        EXPECT_EQ(wave.mWaveState, CWave::kRollIn);
        EXPECT_EQ(wave.mOnPath2, 0);
    }
    // The level's own quotas never change.
    EXPECT_EQ(mManager->mLevel->m_tChains[0], 2);
    EXPECT_EQ(mManager->mLevel->m_tChains[2], 3);
}

TEST_F(CManagerTest, BombStonesComeInPairsAndCrushStonesFollowRuns)
{
    struct Case {
        // The first two numbers are chances in percent. With both at 100 the four crush stones
        // appear and no bombs do, so crush stones take precedence over bombs.
        int crush, bomb, wantCrush, wantBombs;
    };
    // Four runs follow the first stone: a crush stone after each at 100 %.
    for (const Case c : {Case{0, 100, 0, 2}, Case{0, 0, 0, 0}, Case{100, 100, 4, 0}}) {
        for (unsigned seed : {7u, 8u, 9u}) {
            srand(seed);
            mManager->mWaves.clear();
            mManager->mLevel->mProbCrushBall = c.crush;
            mManager->mLevel->mProbBombBall = c.bomb;
            mManager->AddWave(11, 4, true);
            const CWave& wave = mManager->mWaves.front();
            ExpectOneBlock(wave);
            const std::vector<int> kinds = Kinds(wave);
            EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kCrush), c.wantCrush);
            EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kBomb), c.wantBombs);
            for (const CBall& ball : wave.mBallsList)
                if (ball.mBallColor == kCrush) {
                    EXPECT_EQ(ball.mCrushHits, 2);
                    EXPECT_EQ(ball.mImageID, kCrush);
                }
        }
    }
}

TEST_F(CManagerTest, ASingleColourLevelBuildsItsChainsWithoutSearchingForever)
{
    // With one colour there is no different colour to pick for the next run, so a builder that
    // drew until the colour changed would hang here. The quotas still apply: 11 blue stones and
    // the pusher.
    mManager->AddWave(11, 1, true);
    const std::vector<int> kinds = Kinds(mManager->mWaves.front());
    ASSERT_EQ(kinds.size(), 12u);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kBlue), 11);
    CWave& wave = mManager->mWaves.front();
    mManager->AddBallsToWave(&wave, 1);
    // The size of a refill is random, so the check is relative: all but the one pusher must be
    // blue.
    EXPECT_EQ(std::count_if(wave.mBallsList.begin(), wave.mBallsList.end(),
                            [](const CBall& b) { return b.mBallColor == kBlue; }),
              static_cast<long>(wave.mBallsList.size() - 1));
}

TEST_F(CManagerTest, NoColoursAtAllStopsTheProgram)
{
    // EXPECT_DEATH runs the call in a child process and looks for the text in its error output, so
    // the stop does not take the test program with it.
    EXPECT_DEATH(mManager->AddWave(11, 0, true), "r!=0");
}

TEST_F(CManagerTest, ABonusRefillAddsAFewStonesInFrontOfThePusher)
{
    CWave& wave = Chain({kRed, kRed}, 500);
    // Taken before the refill, because the new stones go in ahead of the pusher while the pusher
    // itself must stay where it was.
    const double pusherPos = wave.mBallsList.back().mPosInCurve;
    mManager->AddBallsToWave(&wave, 4);
    // The chain began with two reds and a pusher, so whatever exceeds three is new.
    const std::size_t added = wave.mBallsList.size() - 3;
    EXPECT_GE(added, 1u);
    EXPECT_LE(added, 9u);  // at most five, then one run of up to three
    EXPECT_EQ(wave.mBallsList.back().mBallColor, -1);
    EXPECT_EQ(wave.mBallsList.back().mPosInCurve, pusherPos);
    EXPECT_EQ(Kinds(wave)[0], kRed);
    EXPECT_EQ(Kinds(wave)[1], kRed);
    EXPECT_FALSE(wave.mBallsList.front().mCFront);
    // Index 2 is the first new stone, so this walk covers the joint from old to new, the joints
    // among the new stones and the pusher's own link.
    for (auto it = std::next(wave.mBallsList.begin(), 2); it != wave.mBallsList.end(); ++it)
        EXPECT_TRUE(it->mCFront);
}

// ---- The emergency check ----

TEST_F(CManagerTest, TooFewOfEveryColourAsksForAnotherChain)
{
    // A match takes three stones of one colour, so the answer is true when no colour reaches
    // three.
    struct Case {
        std::vector<int> field;
        int              held;  // 0: none; negative: a powerup shot
        bool             want;
        std::size_t      banners;
    };
    // In the first row two reds and two blues both fall short, so a chain is wanted. In the third,
    // two reds and the held red make three and none is needed. In the fourth the held shot adds
    // nothing, which leaves two reds and the answer true.
    const Case cases[] = {
        {{kRed, kRed, kBlue, kBlue}, 0, true, 0},
        {{kRed, kRed, kRed}, 0, false, 0},
        {{kRed, kRed, kCrush, kBomb, kBomb}, kRed, false, 0},  // the held stone makes the third
        {{kRed, kRed}, -164, true, 0},                         // a powerup shot counts no colour
        {{}, 0, true, 1},                                      // the field is empty: "Clear Bonus!"
        {{kRed}, kBlue, true, 0},
        {{}, kBlue, true, 1},
    };
    for (const Case& c : cases) {
        mManager->mWaves.clear();
        mBoard.mCalls.clear();
        // A fresh controller for each case means no held stone carries over from the one before.
        Make();
        if (!c.field.empty())
            Chain(c.field, 600);
        if (c.held != 0) {
            mManager->mBallOnMachine = new CBall();
            // The sign only marks the kind of shot: -164 becomes colour 164 with mPowerUp set.
            mManager->mBallOnMachine->mBallColor = static_cast<int16_t>(std::abs(c.held));
            mManager->mBallOnMachine->mPowerUp = c.held < 0;
        }
        EXPECT_EQ(mManager->EmitWaveCauseColors(), c.want) << c.field.size() << " " << c.held;
        EXPECT_EQ(mBoard.CallsOf("AddComboInfo").size(), c.banners) << c.field.size() << " " << c.held;
        if (c.banners == 1) {
            EXPECT_EQ(mBoard.CallsOf("AddComboInfo")[0], "AddComboInfo 6");
        }
    }
}

// ---- The end-of-level clean-up ----

TEST_F(CManagerTest, TheCleanUpTakesOneStonePerChainEveryTwentyFirstTick)
{
    // A progress of 1 means the target is met, which is the condition for the clean-up.
    mManager->mProgress = 1;
    Chain({kRed, kBlue}, 900, 300, 100);
    Chain({kBlue}, 200, 200, 100);  // still at the entrance
    for (int tick = 0; tick < 20; ++tick)
        mManager->CheckBallsColorInWaves();
    EXPECT_EQ(mBoard.CallsOf("AddComboInfo"), (std::vector<std::string>{"AddComboInfo 8"}));
    EXPECT_EQ(mManager->mWaves.size(), 2u);
    EXPECT_EQ(mManager->mWaves.front().mBallsList.size(), 3u);

    // Tick 21 takes the head of both chains. The red drawn at 300,100 explodes with its image id
    // 59. The blue was the last stone of the second chain, so that whole chain goes, without an
    // explosion.
    mManager->CheckBallsColorInWaves();
    ASSERT_EQ(mManager->mWaves.size(), 1u);  // the entering chain went quietly
    EXPECT_EQ(Kinds(mManager->mWaves.front()), (std::vector<int>{kBlue, -1}));
    // The blue has moved up to be the head, so its front link must have been cleared.
    EXPECT_FALSE(mManager->mWaves.front().mBallsList.front().mCFront);
    EXPECT_EQ(mBoard.CallsOf("EmitBallExlosion").size(), 1u);
    EXPECT_EQ(mBoard.CallsOf("EmitBallExlosion")[0], "EmitBallExlosion 300,100,59");

    for (int tick = 0; tick < 21; ++tick)
        mManager->CheckBallsColorInWaves();
    EXPECT_EQ(Kinds(mManager->mWaves.front()), (std::vector<int>{-1}));
    // A lone pusher is the chain's own to crush.
    for (int tick = 0; tick < 42; ++tick)
        mManager->CheckBallsColorInWaves();
    EXPECT_EQ(Kinds(mManager->mWaves.front()), (std::vector<int>{-1}));
    EXPECT_EQ(mBoard.CallsOf("AddComboInfo").size(), 1u);  // the banner once
}

TEST_F(CManagerTest, TheCleanUpWaitsForTheTargetAndStopsAtARollOut)
{
    Chain({kRed, kBlue}, 900);
    // This is just short of the target, and the 30 ticks outlast the 21-tick period, so a clean-up
    // that ignored progress would show.
    mManager->mProgress = 0.99;
    for (int tick = 0; tick < 30; ++tick)
        mManager->CheckBallsColorInWaves();
    EXPECT_EQ(mManager->mWaves.front().mBallsList.size(), 3u);
    EXPECT_TRUE(mBoard.CallsOf("AddComboInfo").empty());

    mManager->mProgress = 1;
    // A chain already rolling out ends the clean-up: mRollOut is raised and no banner appears,
    // although the target is now met.
    mManager->mWaves.front().mWaveState = CWave::kRollOut;
    mManager->CheckBallsColorInWaves();
    EXPECT_TRUE(mManager->mRollOut);
    EXPECT_TRUE(mBoard.CallsOf("AddComboInfo").empty());
}

// ---- Bonus-round rewards ----

TEST_F(CManagerTest, BonusRewardsGoOnTheLauncherQueueOnceInClassic)
{
    // Index 0 is the Classic entry. The rewards sit in the app's profile, not in the controller,
    // so they are still there after each Make below.
    auto& rewards = mApp.m_UserProfile.m_BonusPowerups[0];
    rewards[0] = rewards[1] = rewards[2] = 1;
    mManager->mLevel->mWaveStartAccelerationPos = 0.3f;
    // With a stone already on the launcher, all three rewards have to wait in the queue.
    mManager->mBallOnMachine = new CBall();
    mManager->AddBonusPowerUps();
    EXPECT_FLOAT_EQ(mManager->mRollInFraction, 0.6f);
    EXPECT_TRUE(mManager->mOwnRollIn);
    EXPECT_TRUE(mManager->mBonusPowerupsAdded);
    ASSERT_EQ(mManager->mMachineQueue.size(), 3u);
    EXPECT_EQ(mManager->mMachineQueue.front()->mImageID, 164);
    std::vector<int> kinds;
    for (const CBall* b : mManager->mMachineQueue) {
        kinds.push_back(b->mBallColor);
        EXPECT_TRUE(b->mPowerUp);
        EXPECT_TRUE(b->mEntering);
        EXPECT_FLOAT_EQ(b->mPosX, 133.5f);
        EXPECT_FLOAT_EQ(b->mPosY, 575);
    }
    // The front of the queue is pinned above as 164; sorting leaves the order of the others open.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int>{164, 169, 180}));
    EXPECT_EQ(mManager->mSpearShots, 7);

    mManager->AddBonusPowerUps();  // a second call changes nothing
    EXPECT_EQ(mManager->mMachineQueue.size(), 3u);

    // Without a held stone the front goes onto the launcher; the cap is 0.8.
    Make();
    mManager->mLevel->mWaveStartAccelerationPos = 0.6f;
    mManager->AddBonusPowerUps();
    ASSERT_NE(mManager->mBallOnMachine, nullptr);
    EXPECT_EQ(mManager->mBallOnMachine->mImageID, 164);
    EXPECT_EQ(mManager->mMachineQueue.size(), 2u);
    EXPECT_FLOAT_EQ(mManager->mRollInFraction, 0.8f);
    // One of the three rewards has left the queue, and the launcher's flags must show it as seated
    // rather than still on its way.
    EXPECT_TRUE(mManager->mMachine->mHolding);
    EXPECT_TRUE(mManager->mMachine->mBallSeated);
    EXPECT_FALSE(mManager->mMachine->mBallArriving);

    Make();
    // In mode 1 the same profile gives nothing, and the level's own roll-in stays in force.
    mManager->mGameMode = 1;
    mManager->AddBonusPowerUps();
    EXPECT_TRUE(mManager->mMachineQueue.empty());
    EXPECT_FALSE(mManager->mOwnRollIn);
}

// ---- Set-up and life cycle ----

TEST_F(CManagerTest, LevelsAndBonusRoundsLoadTheirNumberedGroupsAndFiles)
{
    // Levels count from 0 in the code and from 1 in group and file names: 0 becomes Level1 and 74
    // becomes Level75.
    mManager->SetMap(0);
    mManager->SetMap(74);
    EXPECT_EQ(mResources->mLoaded, (std::vector<std::string>{"Level1", "Level75"}));
    const std::vector<std::string> errors = BoxesTitled("Error");
    ASSERT_EQ(errors.size(), 2u);  // neither level file exists here
    EXPECT_NE(errors[0].find("Levels\\Level1Set.txt"), std::string::npos);
    EXPECT_NE(errors[1].find("Levels\\Level75Set.txt"), std::string::npos);
    EXPECT_EQ(mManager->mLevel->GetActualLevel(), 74);

    mResources->mLoaded.clear();
    // Level 15 still belongs to Bonus1 and 16 already to Bonus2, which level 20 shares.
    for (int level : {15, 16, 20})
        mManager->SetBonusMap(level);
    EXPECT_EQ(mResources->mLoaded, (std::vector<std::string>{"Bonus1", "Bonus2", "Bonus2"}));
    EXPECT_NE(BoxesTitled("Error").back().find("Levels\\Bonus2Set.txt"), std::string::npos);
    // The level groups stay until this controller goes.
    EXPECT_TRUE(mResources->mDeleted.empty());
    EXPECT_TRUE(mApp.m_UserProfile.m_BonusLevel[mApp.m_UserProfile.GetGameMode()]);

    // Groups are released one for one in loading order, so Bonus2, loaded twice, is deleted twice.
    // The null keeps the fixture's destructor from deleting the controller again.
    delete mManager;
    mManager = nullptr;
    EXPECT_EQ(mResources->mDeleted,
              (std::vector<std::string>{"Level1", "Level75", "Bonus1", "Bonus2", "Bonus2"}));
}

TEST_F(CManagerTest, AGroupThatFailsToLoadEndsTheGameWithTheResourceError)
{
    // Each call below runs in a child process that must exit with code 1, so the second check
    // starts from a controller the first has not touched.
    mResources->mLoads = false;
    EXPECT_EXIT(mManager->SetMap(3), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(mManager->SetBonusMap(3), ::testing::ExitedWithCode(1), "");
}

TEST_F(CManagerTest, AFreshControllerUnloadsNothing)
{
    EXPECT_FLOAT_EQ(mManager->mFocusY, -100);
    EXPECT_FLOAT_EQ(mManager->mSpearTime, 4.2f);
    EXPECT_EQ(mManager->mCountTakes, 1);
    EXPECT_EQ(mManager->mSkullEyeOffsets[5].mX, 29);
    EXPECT_EQ(Sounds().mStopped.front(), 337);
    // Deletions must pair with loads: a controller that loaded no group has none to give back.
    delete mManager;
    mManager = nullptr;
    EXPECT_TRUE(mResources->mDeleted.empty());
}

TEST_F(CManagerTest, InitMapStartsTheLevelWithItsChain)
{
    mManager->mLevel->mBallsRequired = 40;
    // This stone stands for earlier play, and starting the level must drop it.
    mManager->mBallOnMachine = new CBall();
    mManager->InitMap();
    EXPECT_EQ(mManager->mBallOnMachine, nullptr);
    EXPECT_EQ(mManager->mTargetBalls, 40);
    EXPECT_TRUE(mManager->GetMissionStatus());
    ASSERT_EQ(mManager->mWaves.size(), 1u);
    EXPECT_EQ(mManager->mWaves.front().mBallsList.size(), 12u);
    // One path brings two glares; the test with a second path expects four.
    EXPECT_EQ(mBoard.CallsOf("EmitGlare").size(), 2u);
}

TEST_F(CManagerTest, ASecondPathGetsItsOwnChainAndIsReattachedOnResuming)
{
    Talvo::CLevel& level = *mManager->mLevel;
    level.mSecondPath = true;
    mManager->InitMap();
    ASSERT_EQ(mManager->mWaves.size(), 2u);
    EXPECT_EQ(mManager->mWaves.front().mOnPath2, 0);
    EXPECT_EQ(mManager->mWaves.back().mOnPath2, 1);
    // A chain points into the level's arrays rather than holding a path of its own, so comparing
    // the pointers tells which path it runs on.
    EXPECT_EQ(mManager->mWaves.back().mPathPoints, level.mPath2Points);
    EXPECT_EQ(mBoard.CallsOf("EmitGlare").size(), 4u);

    // Loading the paths again gives new arrays; resuming points the chains at them.
    mManager->mBallOnMachine = new CBall();
    mManager->SetContinueGame();
    EXPECT_EQ(mManager->mWaves.front().mPathPoints, level.mPath1Points);
    EXPECT_EQ(mManager->mWaves.back().mPathPoints, level.mPath2Points);
    EXPECT_EQ(mManager->mWaves.back().mPathAngles, level.mPath2Angles);
    EXPECT_TRUE(mManager->mMachine->mHolding);
}

TEST_F(CManagerTest, TheRecordRoundTripsAndDropsEmptyChains)
{
    Chain({kRed, kBlue, kBlue}, 700);
    // A chain without stones between two real ones must vanish on saving and leave its neighbours
    // in order.
    mManager->mWaves.emplace_back(mManager->mLevel->mPath1Points, mManager->mLevel->mPath1Frames,
                                  mManager->mLevel->mPath1Angles, 1111, mManager);  // no stones left
    Chain({kBlue}, 300);
    mManager->mLevel->SetActualLevel(12);
    mManager->mGameMode = 1;
    mManager->mDestroyed = 17;
    mManager->mTargetBalls = 90;
    mManager->mProgress = 0.25;
    mManager->mOwnRollIn = true;
    mManager->mRollInFraction = 0.7f;
    mManager->mMissionStatus = true;
    mManager->mBallOnMachine = new CBall();
    mManager->mBallOnMachine->mImageID = 164;
    mManager->mMachineQueue.push_back(new CBall());
    mManager->mMachineQueue.back()->mBallColor = kRed;

    const auto file = mFolder / "record.bin";
    int written = 0;
    {
        // The inner scope closes the file, so all its bytes are on disk before the size is
        // compared and the record is read back.
        std::ofstream out(file, std::ios::binary);
        written = mManager->SaveManager(&out);
        written += mManager->SaveUserStats(&out);
    }
    EXPECT_EQ(mManager->mWaves.size(), 2u);  // dropped from the running game too
    EXPECT_EQ(static_cast<std::uintmax_t>(written), std::filesystem::file_size(file));

    Make();
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(mManager->LoadManager(&in) + mManager->LoadUserStats(&in), written);
    EXPECT_EQ(mManager->mLevel->GetActualLevel(), 12);
    EXPECT_EQ(mManager->mGameMode, 1);
    EXPECT_EQ(mManager->mDestroyed, 17);
    EXPECT_EQ(mManager->mTargetBalls, 90);
    EXPECT_DOUBLE_EQ(mManager->mProgress, 0.25);
    EXPECT_TRUE(mManager->mOwnRollIn);
    EXPECT_FLOAT_EQ(mManager->mRollInFraction, 0.7f);
    ASSERT_EQ(mManager->mWaves.size(), 2u);
    EXPECT_EQ(Kinds(mManager->mWaves.front()), (std::vector<int>{kRed, kBlue, kBlue, -1}));
    ASSERT_NE(mManager->mBallOnMachine, nullptr);
    EXPECT_EQ(mManager->mBallOnMachine->mImageID, 164);
    // The loaded stone must carry the picture that belongs to its id, not just the number.
    EXPECT_EQ(mManager->mBallOnMachine->mImage, Talvo::GetImageById(164));
    ASSERT_EQ(mManager->mMachineQueue.size(), 1u);
    EXPECT_EQ(mManager->mMachineQueue.front()->mBallColor, kRed);
}

TEST_F(CManagerTest, AFlyingPteranodonIsSavedAndFliesOnTheResumedPath)
{
    Chain({kRed, kBlue}, 700);
    mManager->AddPteranodon(6);
    ASSERT_NE(mManager->mPteranodon, nullptr);
    mManager->mPteranodon->SetPosInCurve(500);
    const auto file = mFolder / "record.bin";
    int written = 0;
    {
        std::ofstream out(file, std::ios::binary);
        written = mManager->SaveManager(&out);
    }
    Make();
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(mManager->LoadManager(&in), written);
    ASSERT_NE(mManager->mPteranodon, nullptr);
    EXPECT_EQ(mManager->mPteranodon->GetPosInCurve(), 500);
    EXPECT_EQ(mManager->mPteranodon->GetBallDestroyed(), 6);
    // Position and count come from the record, but the path array belongs to the level in memory,
    // so the flier is attached to it on resuming, as the chains are.
    mManager->SetContinueGame();
    EXPECT_EQ(mManager->mPteranodon->mPathPoints, mManager->mLevel->mPath1Points);
}

TEST_F(CManagerTest, ATruncatedRecordReadsWhatItHoldsWithoutHanging)
{
    Chain({kRed, kBlue}, 700);
    const auto file = mFolder / "record.bin";
    {
        std::ofstream out(file, std::ios::binary);
        mManager->SaveManager(&out);
    }
    // Cutting the last 20 bytes leaves the start of the record whole, so loading still reports
    // bytes read but runs out of data before the end.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 20);
    Make();
    std::ifstream in(file, std::ios::binary);
    EXPECT_GT(mManager->LoadManager(&in), 0);
    EXPECT_TRUE(mManager->mMachineQueue.empty());
}

} // namespace
