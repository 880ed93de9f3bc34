/*
 * Plays the bonus round in small steps and checks its obelisks, shots, reward counters, waves and
 * start sequence. BonusBoardTest builds a round with its own manager and launcher and skips the
 * normal joining; its helpers put obelisks, a held stone and chains in place, and the tests then
 * call the round's update, draw or input methods. BonusJoinTest goes through AddedToManager
 * instead, with map and set files written to a temporary folder. Results are read from fields,
 * from the effect calls RoundBoard records, and from the recorded message boxes, sounds and
 * drawing. The resource folder is global, so it is saved before a test and put back after it.
 */
#include "game/field/BonusBoard.h"

#include "PakLib/ResourceFolder.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CManager.h"
#include "game/engine/CWave.h"
#include "game/field/CMonolit.h"
#include "game/field/CPowerBonus.h"
#include "game/field/CSkullOfDoom.h"
#include "game/field/Particle.h"
#include "game/res/Res.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Talvo::BonusBoard;
using Talvo::CMonolit;
using TalvoTest::GameFixture;

// Obelisks and effects use these kind numbers, while a stone holds its kind less 58: red 59 is
// stone colour 1, green 2, yellow 3.
constexpr int kRed = 59;
constexpr int kGreen = 60;
constexpr int kYellow = 61;

/// The round with its effects recorded instead of made.
class RoundBoard : public BonusBoard {
public:
    using BonusBoard::BonusBoard;
    // The base method is not called, so a burst leaves a line of text and no particles. That keeps
    // bursts from delaying the end of the round, which waits for particles to thin out.
    void EmitBallExlosion(int x, int y, int c) override
    {
        mCalls.push_back("EmitBallExlosion " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(c));
    }
    void EnableEarthquake(float strength, bool add) override
    {
        // A float turned into text this way has six decimals, so a strength of 0.2 is recorded as
        // 0.200000 and the expected strings must be written like that.
        mCalls.push_back("EnableEarthquake " + std::to_string(strength) + "," + std::to_string(add));
    }
    void EmitStarDust(int /*x*/, int /*y*/, int /*s*/, float /*gravity*/, float /*scale*/, bool /*scatter*/) override
    {
        // The number of dust calls depends on how long an icon flies, so they are counted and not
        // listed.
        ++mStarDust;
    }

    std::vector<std::string> mCalls;
    int                      mStarDust = 0;
};

/// Hands out every group without reading a file; bound handles stay empty.
class SilentResources : public Talvo::ResourceManager {
public:
    // Needed by the joining tests, where AddedToManager asks for resources. The other tests never
    // call it.
    SilentResources() : Talvo::ResourceManager(nullptr) {}
    bool LoadResources(const std::string& /*group*/) override { return true; }
    void DeleteResources(const std::string& /*group*/) override {}
    Talvo::SharedImageRef GetImageThrow(const std::string& /*id*/) override { return {}; }
    int                   GetSoundThrow(const std::string& /*id*/) override { return -1; }
    Talvo::Font*          GetFontThrow(const std::string& /*id*/) override { return nullptr; }
};

/// A bonus round driven operation by operation: its own controller with a
/// launcher at (400, 522), a resource folder of its own for set files and
/// maps, obelisks 80 × 200 added by the test to layer 10, and the round's
/// sounds given distinct handles.
class BonusBoardTest : public GameFixture {
protected:
    // The current folder is remembered before the body replaces it, since the destructor has to
    // restore it.
    BonusBoardTest() : mSavedFolder(Talvo::GetResourceFolder())
    {
        // The common size is set first and the obelisk's own size after it; the other way round
        // the general call would come last.
        mImages.SetAll(20, 20);
        mImages.Set(110, 80, 200);  // IMAGE_OBELISK
        // The process id in the name keeps test programs that run at the same time out of each
        // other's files.
        mFolder = std::filesystem::temp_directory_path() / ("kravella-bonus-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder / "Levels");
        Talvo::SetResourceFolder(mFolder.string() + "/");
        // The nine sounds get the handles 150 to 158. Without distinct values Played could not
        // tell one sound from another.
        int handle = 150;
        for (int* sound : {&Talvo::SOUND_BALL_HIT, &Talvo::SOUND_CHAIN_PROGRESS, &Talvo::SOUND_SYMBOL_HIT,
                           &Talvo::SOUND_MONOLIT_SHOW, &Talvo::SOUND_MONOLIT_HIDE, &Talvo::SOUND_COLLECT_GEM,
                           &Talvo::SOUND_POWERUP_SHOW_ALT, &Talvo::SOUND_BALL_SHOOT, &Talvo::SOUND_BALL_TAKE})
            *sound = handle++;
        mRound = std::make_unique<RoundBoard>(&mApp);
        mRound->mLevelManager = mManager = new Talvo::CManager();
        // The manager needs the way back to its board, and the round in turn deletes the manager,
        // so tests must not free it.
        mManager->mBoard = mRound.get();
        mManager->mMachine = new Talvo::CMachine(400, 522);
        // The intro is switched off and its countdown and fade are set to zero, so that a test
        // starts in play. Tests about the start set these fields again themselves.
        mManager->mIntroRunning = false;
        mManager->mIntroCountdown = 0;
        mManager->mIntroFade = 0;
        // Made by hand because the joining is skipped. Several tests copy these icons to build a
        // flight.
        mRound->MakeCounterIcons();
        // Sounds recorded while setting up are dropped, so a count from Played covers the test's
        // own actions.
        mApp.Sounds()->mInstances.clear();
        // A fixed seed makes the random choices, such as padding powers and picking free obelisks,
        // the same on each run.
        srand(TalvoTest::kGameTestSeed);
    }
    ~BonusBoardTest() override
    {
        // The round is destroyed first, while the app it was given still exists. The folder
        // setting is restored before the directory is deleted, so it does not end up naming a
        // removed place.
        mRound.reset();
        Talvo::SetResourceFolder(mSavedFolder);
        std::filesystem::remove_all(mFolder);
    }

    Talvo::CLevel& Level() { return *mManager->mLevel; }

    void WriteFile(const std::string& name, const std::string& text)
    {
        // Binary mode writes \r\n and \n just as given, which the set file cases about line ends
        // depend on. Writing the same name again replaces the file.
        std::ofstream(mFolder / "Levels" / name, std::ios::binary) << text;
    }

    /// `count` obelisks 120 pixels apart, standing at y 300, hidden, red.
    std::vector<CMonolit*> AddMonoliths(int count)
    {
        std::vector<CMonolit*> added;
        for (int i = 0; i < count; ++i) {
            auto* monolith = new CMonolit();
            // The obelisks stand at x 60, 180, 300 and so on. They are 80 wide, so 40 pixels stay
            // free between neighbours. The returned pointers are for looking at; the layer holds
            // the obelisks.
            monolith->SetPosXY(static_cast<float>(60 + 120 * i), 300);
            monolith->SetMonolitColor(kRed);
            Level().mLayers[10].push_back(monolith);
            added.push_back(monolith);
        }
        return added;
    }

    /// Raises an obelisk at once, with power `power`.
    static void Raise(CMonolit* monolith, int power)
    {
        // Sets the fields a finished rise would have, without running the rise or taking a power
        // from the queue. The showing time is untouched, so tests that need one set mFrameCount
        // themselves.
        monolith->mActive = true;
        monolith->mRising = true;
        monolith->mShown = CMonolit::kFullyShown;
        monolith->SetPowerID(power);
    }

    /// A stone of `kind` held at (x, y), flying.
    Talvo::CBall* Hold(int kind, float x, float y)
    {
        // The former stone is deleted, so a pointer from an earlier Hold must not be used after a
        // second one.
        delete mManager->mBallOnMachine;
        auto* stone = new Talvo::CBall(x, y);
        stone->SetBallColor(kind - 58);
        mManager->mBallOnMachine = stone;
        return stone;
    }

    /// One chain of the given stone kinds (-1 a pusher) at path position 0.
    void AddChain(const std::vector<int>& kinds)
    {
        // The wave receives the fixture's own path arrays, which are left at their starting
        // values. The tests need the stones' kinds here and not their places.
        Talvo::CWave wave(mPoints, mFrames, mAngles, 100, mManager);
        for (int kind : kinds) {
            Talvo::CBall stone(0, 0);
            stone.SetBallColor(kind < 0 ? -1 : kind - 58);
            wave.AddBall(&stone);
        }
        mManager->mWaves.push_back(wave);
    }

    std::vector<std::string> BoxesTitled(const std::string& title) const
    {
        std::vector<std::string> texts;
        // Captions must match exactly, and the texts come back in the order the boxes were shown.
        // An empty result means that no such box appeared.
        for (const auto& box : mHost.mBox.mShown)
            if (box.mCaption == title)
                texts.push_back(box.mText);
        return texts;
    }

    std::vector<TalvoTest::RecordingSoundInstance*> Played(int sound) const
    {
        return mApp.Sounds()->InstancesOf(static_cast<unsigned int>(sound));
    }

    std::string                 mSavedFolder;
    std::filesystem::path       mFolder;
    // The path arrays are declared before mRound, so they outlive the round and the waves that
    // were built on them.
    Talvo::TPoint<double>       mPoints[200];
    short                       mFrames[200] = {};
    float                       mAngles[200] = {};
    std::unique_ptr<RoundBoard> mRound;
    Talvo::CManager*            mManager;  // owned by mRound
};

// ------------------------------------------------------------ set file

struct SetFileCase {
    const char*      name;
    const char*      text;
    int              numMonolits;
    std::vector<int> queue;    // -1: any random padding 0..2
    const char*      warning;  // "" when no box is expected
};

// Ids from several FIFO lines are joined in order, empty fields drop out, and text after // is
// ignored, so the 2,2 behind it is not queued. The key has to be FIFO in capitals. A list shorter
// than the number of obelisks is filled up: one id for 4 obelisks gets three random ones. An id
// outside 0..3 is replaced where it stands, so 1,7 and -1,3 still count as four and bring no
// warning about the number.
const SetFileCase kSetFiles[] = {
    {"TrailingCommaQueuesThree", "FIFO=1,0,2,\n", 3, {1, 0, 2}, ""},
    {"NoTrailingCommaQueuesThree", "FIFO=1,0,2\r\n", 3, {1, 0, 2}, ""},
    {"EmptyFieldIsSkipped", "FIFO=1,,2\n", 2, {1, 2}, ""},
    {"SeveralFifoLinesAppendInOrder", "// set\nFIFO = 1 , 2\nOther=3,3\nFIFO=\t3,0 // 2,2\n", 4, {1, 2, 3, 0}, ""},
    {"OtherKeysAndLinesWithoutKeyIgnored", "FIFOS=1\n2,2\nfifo=1\nFIFO=0\n", 1, {0}, ""},
    {"ShortListPaddedWithWarning", "FIFO=3\n", 4, {3, -1, -1, -1}, "Num of monolits: 4-> You setuped for: 1 !"},
    {"EmptyFilePaddedWithWarning", "", 2, {-1, -1}, "Num of monolits: 2-> You setuped for: 0 !"},
    {"IdsOutsideRangeReplacedAndNamed", "FIFO=1,7\nFIFO=-1,3\n", 4, {1, -1, -1, 3},
     "Levels\\BonusSetPower1.txt: power ids outside 0..3 replaced at random:\nline 1: 7\nline 2: -1"},
};

class BonusSetFileTest : public BonusBoardTest, public ::testing::WithParamInterface<SetFileCase> {};

TEST_P(BonusSetFileTest, QueuesTheFilesPowers)
{
    const SetFileCase& c = GetParam();
    WriteFile("BonusSetPower1.txt", c.text);
    // Level 5 divided by 5 gives set file 1, the one written above.
    mRound->mGameLevel = 5;
    Level().mNumMonolits = c.numMonolits;
    // The result is 0 even for files that bring a warning. Just a missing file counts as a
    // failure.
    ASSERT_EQ(mRound->LoadPowerUps(), 0);
    ASSERT_EQ(mRound->mPowerQueue.size(), c.queue.size());
    for (size_t i = 0; i < c.queue.size(); ++i) {
        if (c.queue[i] >= 0) {
            EXPECT_EQ(mRound->mPowerQueue[i], c.queue[i]) << "entry " << i;
        } else {
            // A random power is never 3: that one, the gem, has to be asked for in the file.
            EXPECT_GE(mRound->mPowerQueue[i], 0) << "entry " << i;
            EXPECT_LE(mRound->mPowerQueue[i], 2) << "entry " << i;
        }
    }
    const std::vector<std::string> warnings = BoxesTitled("Warning For Designer");
    // The conversion to a string makes this a comparison of text; comparing the pointer itself
    // would say nothing about the content.
    if (std::string(c.warning).empty()) {
        EXPECT_TRUE(warnings.empty());
    } else {
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], c.warning);
    }
}

INSTANTIATE_TEST_SUITE_P(BonusBoard, BonusSetFileTest, ::testing::ValuesIn(kSetFiles),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(BonusBoardTest, SetFileNumberIsTheGameLevelOverFive)
{
    mApp.m_UserProfile.SetGameMode(0);
    // Levels 9 and 10 lie on the two sides of a step of the whole-number division: 9 / 5 is 1 and
    // 10 / 5 is 2. A new board is made each time so that it starts from the changed profile.
    mApp.m_UserProfile.SetGame(9);
    EXPECT_EQ(BonusBoard(&mApp).PowerSetFileName(), "Levels\\BonusSetPower1.txt");
    mApp.m_UserProfile.SetGame(10);
    EXPECT_EQ(BonusBoard(&mApp).PowerSetFileName(), "Levels\\BonusSetPower2.txt");
}

TEST_F(BonusBoardTest, MissingSetFileGivesMinusOne)
{
    // Set file 2 was never written to this test's folder. LoadPowerUps reports that just through
    // its result; the error box comes from the joining, as a later test shows.
    mRound->mGameLevel = 10;
    EXPECT_EQ(mRound->LoadPowerUps(), -1);
    EXPECT_TRUE(mRound->mPowerQueue.empty());
    EXPECT_TRUE(mHost.mBox.mShown.empty());
}

TEST_F(BonusBoardTest, HugeNumMonolitsPadsOnlyUpToALimit)
{
    WriteFile("BonusSetPower0.txt", "FIFO=1\n");
    mRound->mGameLevel = 0;
    Level().mNumMonolits = 2000000000;
    ASSERT_EQ(mRound->LoadPowerUps(), 0);
    // One id from the file and 1000 added ones. The limit is on the padding, not on the whole
    // queue, and keeps a mistyped count from using up the memory.
    EXPECT_EQ(mRound->mPowerQueue.size(), 1001u);
}

// ------------------------------------------------------ joining the manager

/// A round joining the widget manager on a map of its own, as the hub
/// hands it over: profile at Classic level `level`, bonus flag set.
class BonusJoinTest : public BonusBoardTest {
protected:
    BonusJoinTest()
    {
        delete mApp.mResourceManager;
        mApp.mResourceManager = new SilentResources();
        mApp.m_UserProfile.SetGameMode(0);
        mApp.m_UserProfile.SetGame(10);
        // The profile must be complete before the board is built on the next line. Game level 10
        // leads to BonusSetPower2.txt, while the map read is Bonus1Set.txt.
        mApp.m_UserProfile.SetBonusLvl(true);
        mJoining = std::make_unique<RoundBoard>(&mApp);
    }
    ~BonusJoinTest() override { mJoining.reset(); }

    void WriteMap(int numMonolits, int obelisks)
    {
        // The number of obelisks to raise and the number standing on the map are separate, so a
        // test can make them disagree. The sprites stand 120 apart from x 60 in layer 10, as in
        // AddMonoliths.
        std::string text = "WaveLength=20\nMaxMonolits=2\nNumMonolits=" + std::to_string(numMonolits) +
                           "\nMonoShowTime=50\nMonoSpeed=0.2\n";
        for (int i = 0; i < obelisks; ++i)
            text += "Sprite=IMAGE_MONOLIT," + std::to_string(60 + 120 * i) + ",300,10,1,0,0,0,0,0\n";
        WriteFile("Bonus1Set.txt", text);
    }

    // This is the round under test here. The base fixture's mRound and mManager exist beside it,
    // so the manager to look at is mJoining->mLevelManager.
    std::unique_ptr<RoundBoard> mJoining;
};

TEST_F(BonusJoinTest, JoiningSetsUpTheObelisksCountersAndIntro)
{
    WriteMap(4, 3);
    WriteFile("BonusSetPower2.txt", "FIFO=0,1,2,3\n");
    mJoining->AddedToManager(nullptr);
    ASSERT_NE(mJoining->mLevelManager, nullptr);
    EXPECT_TRUE(mJoining->mLevelManager->mIntroRunning);
    EXPECT_EQ(mJoining->mLevelManager->mIntroCountdown, 250);
    EXPECT_EQ(mJoining->mPowerQueue, (std::vector<int>{0, 1, 2, 3}));
    // Three obelisks stand on the map but just 1 and 2 are free. Index 0 is kept back as the first
    // obelisk, which SetUpFirstMonolith raises.
    EXPECT_EQ(mJoining->mFreeMonoliths, (std::vector<int>{1, 2}));
    const std::vector<CMonolit*> monoliths = mJoining->Monoliths(10);
    ASSERT_EQ(monoliths.size(), 3u);
    // The speed and showing time from the map have to reach the obelisks themselves. The last of
    // the three is checked.
    EXPECT_FLOAT_EQ(monoliths[2]->mRiseSpeed, 0.2f);
    EXPECT_EQ(monoliths[2]->mFrameCount, 50);
    ASSERT_NE(mJoining->mCounterIcons[2][1], nullptr);
    // The icons form rows by power and columns by count, 30 apart across and 33 down from (488,
    // 47). Row 2, column 1 is thus 488 + 30 = 518 and 47 + 66 = 113.
    EXPECT_FLOAT_EQ(mJoining->mCounterIcons[2][1]->GetPosX(), 518);
    EXPECT_FLOAT_EQ(mJoining->mCounterIcons[2][1]->GetPosY(), 113);
    EXPECT_EQ(mJoining->mCounterIcons[2][1]->mImageID, 171);
    EXPECT_NE(mJoining->mUpperGuiBar, nullptr);
    EXPECT_FALSE(mJoining->mLevelEnd);
    EXPECT_TRUE(mHost.mBox.mShown.empty());
}

TEST_F(BonusJoinTest, MissingSetFileShutsDownAndLeavesTheRoundInert)
{
    // The map is there but no set file, so the joining gets as far as loading the powers and fails
    // at that point.
    WriteMap(4, 3);
    mJoining->AddedToManager(nullptr);
    EXPECT_EQ(BoxesTitled("Error"), (std::vector<std::string>{"Missing file BonusSetPower2.txt !"}));
    EXPECT_TRUE(mApp.mShutdown);
    EXPECT_TRUE(mJoining->mSetUpFailed);
    EXPECT_EQ(mJoining->mUpperGuiBar, nullptr);

    Talvo::CManager* manager = mJoining->mLevelManager;
    // The fade is set to zero, so that it cannot be the reason why the countdown stands still or
    // something is drawn.
    manager->mIntroFade = 0;
    const int countdown = manager->mIntroCountdown;
    for (int i = 0; i < 5; ++i) {
        mJoining->Update();
        mJoining->UpdateF(1);
    }
    mJoining->Draw(&mGraphics);
    // A round that failed to set up must do nothing until the app closes: no countdown, no first
    // obelisk, no drawing.
    EXPECT_EQ(manager->mIntroCountdown, countdown);
    EXPECT_TRUE(mJoining->mFirstMonolithPending);
    EXPECT_TRUE(mCanvas.mCalls.empty());
}

TEST_F(BonusJoinTest, MapThatCannotBePlayedEndsTheRoundWithADesignerBox)
{
    struct Map {
        int numMonolits, obelisks;
    };
    // Nothing to raise, a negative count and a map without obelisks all end the round at once. It
    // ends as not won but with the mission status set, and one box tells the designer.
    for (const Map map : {Map{0, 3}, Map{-2, 3}, Map{4, 0}}) {
        mHost.mBox.mShown.clear();
        // Each map needs a new round, because joining has set up the earlier one, and the boxes
        // are cleared above so that the count of one holds for each map.
        mJoining = std::make_unique<RoundBoard>(&mApp);
        WriteMap(map.numMonolits, map.obelisks);
        WriteFile("BonusSetPower2.txt", "FIFO=0,1,2,3\n");
        mJoining->AddedToManager(nullptr);
        EXPECT_EQ(BoxesTitled("Warning For Designer").size(), 1u) << map.numMonolits << "," << map.obelisks;
        EXPECT_TRUE(mJoining->mLevelEnd);
        EXPECT_FALSE(mJoining->mLevelWon);
        EXPECT_TRUE(mJoining->mLevelManager->mMissionStatus);
        // Nothing rises and nothing divides by the empty free list.
        mJoining->UpdateMonolits(1, 10);
        mJoining->UpdateBonusLayer(1, 10);
        EXPECT_EQ(mJoining->mMonolithsRaised, 0);
    }
}

TEST_F(BonusJoinTest, ValuesThatWouldStallTheRoundAreReplacedWithAWarning)
{
    // With MaxMonolits 0 a wave would be empty, and with MonoSpeed 0 an obelisk would never come
    // up, so the round could not end. They become 1 and 0.1, and a single box names both changes.
    // The missing MonoShowTime is not mentioned in it.
    WriteFile("Bonus1Set.txt", "WaveLength=20\nMaxMonolits=0\nNumMonolits=4\nMonoSpeed=0\n"
                               "Sprite=IMAGE_MONOLIT,60,300,10,1,0,0,0,0,0\n"
                               "Sprite=IMAGE_MONOLIT,180,300,10,1,0,0,0,0,0\n");
    WriteFile("BonusSetPower2.txt", "FIFO=0,1,2,3\n");
    mJoining->AddedToManager(nullptr);
    EXPECT_EQ(BoxesTitled("Warning For Designer"),
              (std::vector<std::string>{"MaxMonolits is 0 -> 1 obelisk per wave. MonoSpeed is 0.000000 -> 0.1. "}));
    EXPECT_EQ(mJoining->mLevelManager->mLevel->mMaxMonolits, 1);
    EXPECT_FLOAT_EQ(mJoining->Monoliths(10)[1]->mRiseSpeed, 0.1f);
    EXPECT_FALSE(mJoining->mLevelEnd);
}

// ------------------------------------------------------- census, first

struct CensusCase {
    const char*      name;
    std::vector<int> stones;
    int              expected;  // -1: the obelisk keeps its own colour
};

// A colour needs at least two stones to count. In the third row the single yellow drops out
// although it comes first, and the two pushers, written -1, are no colour. Two yellow against two
// green is a tie, which 60 wins over 61. With nothing but single stones the obelisk is not
// recoloured.
const CensusCase kCensus[] = {
    {"MostStonesWins", {kGreen, kRed, kGreen, kGreen, kRed, -1}, kGreen},
    {"TieGoesToTheLowestColour", {kYellow, kGreen, kYellow, kGreen, -1}, kGreen},
    {"SingleStonesAndPushersLeftOut", {kYellow, kRed, kRed, -1, -1}, kRed},
    {"OnlySinglesKeepsTheObelisksColour", {kYellow, kGreen, -1}, -1},
};

class BonusCensusTest : public BonusBoardTest, public ::testing::WithParamInterface<CensusCase> {};

TEST_P(BonusCensusTest, FirstObeliskTakesTheCensusColourAndTheQueuesFront)
{
    const CensusCase& c = GetParam();
    CMonolit* first = AddMonoliths(2)[0];
    // No stone in the table has kind 63, so finding it afterwards shows that the colour was left
    // alone.
    first->SetMonolitColor(63);
    AddChain(c.stones);
    mRound->mPowerQueue = {2, 0};
    mRound->SetUpFirstMonolith();
    EXPECT_FALSE(mRound->mFirstMonolithPending);
    EXPECT_TRUE(first->mActive);
    EXPECT_EQ(first->mColor, c.expected < 0 ? 63 : c.expected);
    EXPECT_EQ(first->mPowerId, 2);
    // The power comes off the front of the queue and is used up, so 2 goes to the obelisk and 0
    // stays for the next one.
    EXPECT_EQ(mRound->mPowerQueue, (std::vector<int>{0}));
    // The first obelisk counts as a wave of one.
    EXPECT_EQ(mRound->mMonolithsRaised, 1);
}

INSTANTIATE_TEST_SUITE_P(BonusBoard, BonusCensusTest, ::testing::ValuesIn(kCensus),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(BonusBoardTest, FirstObeliskRisesAndStaysUpUntilHit)
{
    CMonolit* first = AddMonoliths(1)[0];
    AddChain({kRed, kRed, -1});
    mRound->SetUpFirstMonolith();
    first->mRiseSpeed = 0.1f;
    // A showing time of 20 would run out many times over in 1000 steps. Until the first hit the
    // first obelisk has no time limit, so that the player can take as long as needed to begin.
    first->mFrameCount = 20;
    for (int i = 0; i < 1000; ++i)
        mRound->UpdateBonusLayer(1, 10);
    EXPECT_TRUE(first->IsMaxShowed());
    EXPECT_TRUE(first->mRising);
    EXPECT_TRUE(first->mActive);
}

// ---------------------------------------------------------------- shots

TEST_F(BonusBoardTest, MatchScoresShattersAndSendsTheIconToTheCounter)
{
    CMonolit* target = AddMonoliths(1)[0];
    Raise(target, 1);
    target->SetMonolitColor(kGreen);
    Hold(kGreen, 70, 250);
    // Two earlier hits make this the third, the number also expected as the pitch of the progress
    // sound.
    mRound->mMonolithHits = 2;

    // CheckCollision scores and shatters but leaves the stone on the launcher; UpdateF takes it
    // away.
    EXPECT_TRUE(mRound->CheckCollision(70, 250));
    EXPECT_EQ(mManager->mStats.mScore, 1250);
    EXPECT_TRUE(target->mHit);
    EXPECT_FALSE(target->mRising);
    // A matched obelisk vanishes at once and does not sink, so the shown part is already zero
    // before any update.
    EXPECT_EQ(target->mShown, 0);
    EXPECT_EQ(mRound->mCalls, (std::vector<std::string>{"EmitBallExlosion 105,200,60", "EmitBallExlosion 105,220,60",
                                                         "EmitBallExlosion 125,220,60",
                                                         "EmitBallExlosion 110,250,60"}));
    ASSERT_EQ(mRound->mCaptions.size(), 2u);
    EXPECT_EQ(mRound->mCaptions.front().mText, "Color Match");
    EXPECT_EQ(mRound->mCaptions.front().mX, 30);
    EXPECT_EQ(mRound->mCaptions.back().mText, "1250");
    EXPECT_EQ(mRound->mCaptions.back().mLife, 100);
    ASSERT_EQ(mRound->mFlyBonuses.size(), 1u);
    EXPECT_EQ(mRound->mFlyBonuses[0].mKind, 1);
    // The icon heads for the first place in row 1 of the counters, at (488, 47 + 33).
    EXPECT_EQ(mRound->mFlyBonuses[0].mEnd.mX, 488);
    EXPECT_EQ(mRound->mFlyBonuses[0].mEnd.mY, 80);
    ASSERT_EQ(Played(Talvo::SOUND_CHAIN_PROGRESS).size(), 1u);
    EXPECT_EQ(Played(Talvo::SOUND_CHAIN_PROGRESS)[0]->mTag, 367);
    EXPECT_EQ(Played(Talvo::SOUND_CHAIN_PROGRESS)[0]->mPitch, 3);
    ASSERT_EQ(Played(Talvo::SOUND_SYMBOL_HIT).size(), 1u);
    EXPECT_EQ(Played(Talvo::SOUND_SYMBOL_HIT)[0]->mVolume, 0.6);

    // The shattered obelisk ends its cycle at its next step and is counted.
    mRound->mMonolithsRaised = 1;
    Level().mNumMonolits = 1;
    for (int i = 0; i < 3; ++i)
        mRound->UpdateMonolits(1, 10);
    EXPECT_EQ(mRound->mMonolithsDone, 1);
    // The hit is counted when the obelisk's cycle ends and not at the moment of the shot. Three
    // updates raise the counters once, not three times.
    EXPECT_EQ(mRound->mMonolithHits, 3);
    EXPECT_FALSE(target->mActive);
}

TEST_F(BonusBoardTest, MissScoresNothingAndSendsTheObeliskDown)
{
    CMonolit* target = AddMonoliths(1)[0];
    Raise(target, 0);
    target->mFrameCount = 400;
    Hold(kYellow, 70, 250);

    // A wrong colour still counts as a collision: the shot is spent, but there are no points, icon
    // or captions.
    EXPECT_TRUE(mRound->CheckCollision(70, 250));
    EXPECT_EQ(mManager->mStats.mScore, 0);
    EXPECT_TRUE(mRound->mFlyBonuses.empty());
    EXPECT_TRUE(mRound->mCaptions.empty());
    EXPECT_EQ(Played(Talvo::SOUND_BALL_HIT).size(), 1u);
    EXPECT_EQ(Played(Talvo::SOUND_BALL_HIT)[0]->mTag, 339);
    // The launcher must be empty before the obelisk can go down, since a held ordinary stone keeps
    // it up. One step is then enough despite the showing time of 400, so the miss itself cuts the
    // time short.
    delete mManager->mBallOnMachine;
    mManager->mBallOnMachine = nullptr;
    target->UpdateF(1);
    EXPECT_FALSE(target->mRising);
    EXPECT_FALSE(target->mHit);
}

TEST_F(BonusBoardTest, ShotBesideEveryObeliskIsNoHit)
{
    Raise(AddMonoliths(1)[0], 0);
    // Height 250 is where the other tests hit, so it is the distance to the side that makes this
    // shot miss.
    Hold(kRed, 300, 250);
    EXPECT_FALSE(mRound->CheckCollision(300, 250));
    EXPECT_TRUE(mRound->mCalls.empty());
}

TEST_F(BonusBoardTest, GemScoresAgainWhenItsIconArrives)
{
    CMonolit* target = AddMonoliths(1)[0];
    // Power 3 is the gem. It has no row of counters and flies to (110, 10) instead.
    Raise(target, 3);
    Hold(kRed, 70, 250);
    ASSERT_TRUE(mRound->CheckCollision(70, 250));
    ASSERT_EQ(mRound->mFlyBonuses.size(), 1u);
    EXPECT_EQ(mRound->mFlyBonuses[0].mEnd.mX, 110);
    EXPECT_EQ(mRound->mFlyBonuses[0].mEnd.mY, 10);
    for (int i = 0; i < 1000 && !mRound->mFlyBonuses.empty(); ++i)
        mRound->UpdatePowerCounter(1);
    EXPECT_TRUE(mRound->mFlyBonuses.empty());
    // 1250 for the match and the same again on arrival. The three counters stay empty.
    EXPECT_EQ(mManager->mStats.mScore, 2500);
    EXPECT_EQ(Played(Talvo::SOUND_COLLECT_GEM).size(), 1u);
    EXPECT_EQ(mRound->mPowerCounters[0] + mRound->mPowerCounters[1] + mRound->mPowerCounters[2], 0);
    EXPECT_GT(mRound->mStarDust, 0);
    EXPECT_EQ(mRound->mTopParticles.size(), 36u);
}

TEST_F(BonusBoardTest, SpearsInQuickSuccessionGoToTheNextFreeColumns)
{
    std::vector<CMonolit*> targets = AddMonoliths(2);
    // With one spear collected, the first shot aims at column 1, x 488 + 30. The second must also
    // count the icon still in the air and aims at column 2, x 488 + 60. Otherwise both would land
    // on the same place.
    mRound->mPowerCounters[1] = 1;
    for (CMonolit* target : targets) {
        Raise(target, 1);
        Hold(kRed, target->GetPosX() + 10, 250);
        ASSERT_TRUE(mRound->CheckCollision(target->GetPosX() + 10, 250));
    }
    ASSERT_EQ(mRound->mFlyBonuses.size(), 2u);
    EXPECT_EQ(mRound->mFlyBonuses[0].mEnd.mX, 518);
    EXPECT_EQ(mRound->mFlyBonuses[1].mEnd.mX, 548);
}

TEST_F(BonusBoardTest, FlightTakesDistanceOverSixTicks)
{
    Talvo::CPowerBonus icon(0, 0, 164);
    // 600 pixels divided by 6 make 100 ticks. The control point lies midway at x 300 and 300
    // pixels higher, so the icon flies in an arc and not in a line.
    Talvo::FlyBonus flight(icon, {0, 0}, {600, 0}, 0);
    EXPECT_FLOAT_EQ(flight.mSpeed, 1);
    EXPECT_EQ(flight.mControl.mX, 300);
    EXPECT_EQ(flight.mControl.mY, -300);
    mRound->mFlyBonuses.push_back(flight);
    int ticks = 0;
    // The loop stops when the progress reaches 1, with the icon still in the list at its goal. The
    // landing, which removes it and raises the counter, takes one more update.
    while (mRound->mFlyBonuses[0].mProgress < 1 && ticks < 1000) {
        mRound->UpdatePowerCounter(1);
        ++ticks;
    }
    EXPECT_NEAR(ticks, 100, 1);
    ASSERT_EQ(mRound->mFlyBonuses.size(), 1u);
    EXPECT_FLOAT_EQ(mRound->mFlyBonuses[0].GetPosX(), 600);
    EXPECT_EQ(mRound->mPowerCounters[0], 0);
    mRound->UpdatePowerCounter(1);
    EXPECT_TRUE(mRound->mFlyBonuses.empty());
    EXPECT_EQ(mRound->mPowerCounters[0], 1);
}

// ------------------------------------------------------------ counters

TEST_F(BonusBoardTest, ThirdIconCompletesTheRowOnlyAfterGrowingIn)
{
    mRound->mPowerCounters[2] = 2;
    // Start and goal are the same and the progress is set to 1, so the next update lands the icon
    // and the test need not wait for a flight.
    mRound->mFlyBonuses.emplace_back(*mRound->mCounterIcons[2][2], Talvo::TPoint<double>(548, 113),
                                     Talvo::TPoint<double>(548, 113), 2);
    mRound->mFlyBonuses[0].mProgress = 1;
    mRound->UpdatePowerCounter(1);
    // The third icon fills the row but brings no reward yet. The row stays at 3 while it grows and
    // shrinks.
    EXPECT_EQ(mRound->mPowerCounters[2], 3);

    int ticks = 0;
    while (mRound->mPowerCounters[2] == 3 && ticks < 1000) {
        // UpdateFullRows is stepped beside UpdatePowerCounter, as the animation of a full row and
        // the landing of icons are separate updates.
        mRound->UpdateFullRows(1);
        mRound->UpdatePowerCounter(1);
        ++ticks;
    }
    // 100 ticks to grow in (phase 0 to 2 at 1/50 a tick), 100 to shrink away.
    EXPECT_NEAR(ticks, 200, 2);
    EXPECT_EQ(mRound->mPowerCounters[2], 0);
    EXPECT_EQ(mRound->mPowerRewards[2], 1);
    // The icons have shrunk away, so their scale has to return to 1 for the next row to be seen.
    EXPECT_EQ(mRound->mCounterIcons[2][0]->mScale, 1);
}

TEST_F(BonusBoardTest, FourthIconArrivingEarlyClearsTheRowAtOnce)
{
    // The row is already full and its animation has not finished. The new icon forces the reward
    // at once and then counts as the first of a new row: 3 becomes 0 and then 1, so the counter
    // never reaches 4.
    mRound->mPowerCounters[0] = 3;
    mRound->mFlyBonuses.emplace_back(*mRound->mCounterIcons[0][0], Talvo::TPoint<double>(488, 47),
                                     Talvo::TPoint<double>(488, 47), 0);
    mRound->mFlyBonuses[0].mProgress = 1;
    mRound->UpdatePowerCounter(1);
    EXPECT_EQ(mRound->mPowerCounters[0], 1);
    EXPECT_EQ(mRound->mPowerRewards[0], 1);
    EXPECT_EQ(Played(Talvo::SOUND_POWERUP_SHOW_ALT).size(), 1u);
}

// --------------------------------------------------------------- waves

TEST_F(BonusBoardTest, WavesRiseOneTwoTwoThenTheChainsDetonateAndTheRoundEnds)
{
    std::vector<CMonolit*> monoliths = AddMonoliths(4);
    // Five obelisks at up to two a wave: 1 + 2 + 2. Four stand on the map, so at least one has to
    // come up twice.
    Level().mNumMonolits = 5;
    Level().mMaxMonolits = 2;
    Level().mMonoSpeed = 0.5f;
    Level().mMonoShowTime = 10;
    // Index 0 is left out because SetUpFirstMonolith raises that obelisk.
    for (size_t i = 1; i < monoliths.size(); ++i)
        mRound->mFreeMonoliths.push_back(static_cast<int>(i));
    for (CMonolit* monolith : monoliths) {
        monolith->mRiseSpeed = 0.5f;
        monolith->mFrameCount = 10;
    }
    AddChain({kRed, kRed, kGreen, -1});
    mRound->mPowerQueue = {0, 1, 2, 0, 1};
    mRound->SetUpFirstMonolith();
    // Set by hand in place of a first hit. Without it the first obelisk would stay up for good and
    // no wave would follow.
    mRound->mMonolithPhase = true;

    // Each wave plays the show sound once; the count raised is read then.
    std::vector<int> waves = {mRound->mMonolithsRaised};
    size_t shown = 0;
    for (int i = 0; i < 5000 && !mRound->mLevelEnd; ++i) {
        // Particles have to age here too, since the end of the round waits until few are left.
        mRound->UpdateParticles(1);
        mRound->UpdateMonolits(1, 10);
        if (Played(Talvo::SOUND_MONOLIT_SHOW).size() > shown) {
            shown = Played(Talvo::SOUND_MONOLIT_SHOW).size();
            // The field holds the number raised in the current wave and starts again with each
            // one, which is why 2 follows 2 and not 5 follows 3.
            waves.push_back(mRound->mMonolithsRaised);
        }
    }
    EXPECT_EQ(waves, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(mRound->mMonolithsDone, 5);
    EXPECT_EQ(Level().mMaxMonolits, 0);
    EXPECT_TRUE(mManager->mWaves.empty());  // detonated
    EXPECT_TRUE(mRound->mLevelEnd);
    // No obelisk was hit, so the round ends without a win, yet the mission status is still set.
    EXPECT_FALSE(mRound->mLevelWon);
    EXPECT_TRUE(mManager->mMissionStatus);
    EXPECT_FALSE(mManager->mRollOut);
    EXPECT_EQ(mRound->mBonusPosInPath1, 50);
    // Two sounds for three waves, as the first obelisk comes up without one. All five play a sound
    // on going down.
    EXPECT_EQ(Played(Talvo::SOUND_MONOLIT_SHOW).size(), 2u);
    EXPECT_EQ(Played(Talvo::SOUND_MONOLIT_HIDE).size(), 5u);
    EXPECT_TRUE(mRound->mPowerQueue.empty());
}

TEST_F(BonusBoardTest, WaveTakesTheCensusColoursAndHalvesTheirCounts)
{
    std::vector<CMonolit*> monoliths = AddMonoliths(4);
    Level().mNumMonolits = 10;
    Level().mMaxMonolits = 3;
    // Obelisk 0 is not in the list and must not be raised, so the three that come up use the whole
    // list.
    mRound->mFreeMonoliths = {1, 2, 3};
    // Six green, three red: green (6 -> 3), then red (3 ties 3, lower id), then green.
    AddChain({kGreen, kGreen, kGreen, kGreen, kGreen, kGreen, kRed, kRed, kRed, -1});
    for (CMonolit* monolith : monoliths)
        monolith->SetMonolitColor(63);
    mRound->mPowerQueue = {0, 1, 2};
    mRound->UpdateMonolits(1, 10);
    std::vector<int> colours;
    for (CMonolit* monolith : monoliths)
        if (monolith->mActive)
            colours.push_back(monolith->mColor);
    // Which free obelisk gets which colour may vary, so the colours are compared in sorted order.
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, (std::vector<int>{kRed, kGreen, kGreen}));
    EXPECT_EQ(mRound->mMonolithsRaised, 3);
    EXPECT_TRUE(mRound->mFreeMonoliths.empty());
}

TEST_F(BonusBoardTest, WaveRaisesFewerWhenTooFewObelisksAreFree)
{
    AddMonoliths(2);
    Level().mNumMonolits = 10;
    Level().mMaxMonolits = 4;
    // The wave asks for four, but two obelisks exist. It raises both and goes on, without waiting
    // for more.
    mRound->UpdateMonolits(1, 10);
    EXPECT_EQ(mRound->mMonolithsRaised, 2);
}

TEST_F(BonusBoardTest, RoundEndWaitsForParticlesFullRowsAndFlyingIcons)
{
    AddMonoliths(1);
    Level().mNumMonolits = 1;
    // The obelisks are done and no further wave is allowed, so only the leftovers added one after
    // another below can hold back the end.
    Level().mMaxMonolits = 0;
    mRound->mMonolithsDone = 1;
    mRound->mMonolithPhase = true;

    // Five particles are enough to wait for. After one is removed the remaining four are never
    // cleared, and the round still ends at the last step, so the limit lies between four and five.
    for (int i = 0; i < 5; ++i)
        mRound->mParticles.push_back(new Talvo::Particle(400, 300, 0, 0, 1, 134, 1, 0));
    mRound->UpdateMonolits(1, 10);
    EXPECT_FALSE(mRound->mLevelEnd);
    // The list holds plain pointers, so the particle is deleted before its entry is dropped.
    delete mRound->mParticles.back();
    mRound->mParticles.pop_back();

    // A full row must play out and give its reward before the end, and below an icon in flight
    // must land first. Each obstacle is removed again before the next is tried.
    mRound->mPowerCounters[1] = 3;
    mRound->UpdateMonolits(1, 10);
    EXPECT_FALSE(mRound->mLevelEnd);
    mRound->mPowerCounters[1] = 0;

    mRound->mFlyBonuses.emplace_back(*mRound->mCounterIcons[0][0], Talvo::TPoint<double>(0, 0),
                                     Talvo::TPoint<double>(488, 47), 0);
    mRound->UpdateMonolits(1, 10);
    EXPECT_FALSE(mRound->mLevelEnd);
    mRound->mFlyBonuses.clear();

    mRound->UpdateMonolits(1, 10);
    EXPECT_TRUE(mRound->mLevelEnd);
}

TEST_F(BonusBoardTest, ObeliskStaysUpWhileAnOrdinaryStoneIsHeldButNotForAPowerupShot)
{
    CMonolit* monolith = AddMonoliths(1)[0];
    Raise(monolith, 0);
    monolith->mFrameCount = 20;
    Level().mNumMonolits = 5;
    Level().mMaxMonolits = 1;
    mRound->mMonolithsRaised = 1;
    Hold(kRed, 400, 500);
    mManager->mMachine->mHolding = false;
    for (int i = 0; i < 100; ++i)
        mRound->UpdateMonolits(1, 10);
    EXPECT_TRUE(monolith->mRising);
    // After 100 steps the showing time of 20 is long over and the obelisk is free to sink, but it
    // waits, so the player can still use the stone in hand.
    EXPECT_TRUE(monolith->mCanSink);

    // The same stone is still on the launcher; just this flag changes, and the obelisk starts down
    // within five steps.
    mManager->mMachine->mHolding = true;
    for (int i = 0; i < 5; ++i)
        mRound->UpdateMonolits(1, 10);
    EXPECT_FALSE(monolith->mRising);
}

// ------------------------------------------------------- tick and frame

TEST_F(BonusBoardTest, FrameSetsUpTheFirstObeliskOnceChainsExistDuringTheIntro)
{
    CMonolit* first = AddMonoliths(2)[0];
    mRound->mPowerQueue = {1};
    mManager->mIntroRunning = true;
    mManager->mIntroFade = 200;  // still fading in over both frames
    mRound->UpdateF(1);
    // Without chains there is no colour to choose, so the first frame leaves the obelisk waiting.
    // The second finds two green stones and sets it up, although the intro is still running.
    EXPECT_TRUE(mRound->mFirstMonolithPending);
    AddChain({kGreen, kGreen, -1});
    mRound->UpdateF(1);
    EXPECT_FALSE(mRound->mFirstMonolithPending);
    EXPECT_TRUE(first->mActive);
    EXPECT_EQ(first->mColor, kGreen);
}

TEST_F(BonusBoardTest, HitOnTheFirstObeliskStartsTheMonolithPhaseWithAShake)
{
    CMonolit* first = AddMonoliths(2)[0];
    Raise(first, 1);
    AddChain({kRed, kRed, -1});
    Hold(kRed, 70, 250);
    mManager->mMachine->mHolding = true;
    // The whole path of a hit in one frame: UpdateF finds the collision, removes the stone, clears
    // the holding flag and opens the phase in which waves rise.
    mRound->UpdateF(1);
    EXPECT_EQ(mManager->mBallOnMachine, nullptr);
    EXPECT_FALSE(mManager->mMachine->mHolding);
    EXPECT_TRUE(mRound->mMonolithPhase);
    // The obelisk's four bursts, then the stone's own, then the shake.
    ASSERT_EQ(mRound->mCalls.size(), 6u);
    EXPECT_EQ(mRound->mCalls[4], "EmitBallExlosion 70,250,59");
    EXPECT_EQ(mRound->mCalls[5], "EnableEarthquake 0.200000,0");
}

TEST_F(BonusBoardTest, AShotLeavingWhileTheHeadClosesStillShattersTheObelisk)
{
    // Players shoot as soon as the stone lands; the head's closing takes
    // 32 ticks, in which the shot flies past the nearer obelisks.
    CMonolit* first = AddMonoliths(1)[0];
    Raise(first, 1);
    AddChain({kRed, kRed, -1});
    Talvo::CBall* resting = Hold(kRed, 70, 250);
    // The head is closing and the stone has not been let go, so it lies over the obelisk without
    // counting as a hit.
    mManager->mMachine->mFiring = true;
    mRound->UpdateF(1);
    EXPECT_EQ(mManager->mBallOnMachine, resting) << "a resting stone is not tested while the head closes";
    EXPECT_FALSE(mRound->mMonolithPhase);

    // Hold deletes the resting stone, so that pointer is not used again. EnableMove marks the new
    // one as a shot on its way, and the closing flag is set afresh so that both halves test the
    // same moment.
    Talvo::CBall* shot = Hold(kRed, 70, 250);
    shot->EnableMove();
    mManager->mMachine->mFiring = true;
    mRound->UpdateF(1);
    EXPECT_EQ(mManager->mBallOnMachine, nullptr) << "the flying stone hit";
    EXPECT_TRUE(first->mHit);
    EXPECT_TRUE(mRound->mMonolithPhase);
}

TEST_F(BonusBoardTest, ArrowBobsAboveTheFirstObeliskWithItsAlpha)
{
    mImages.Set(50, 30, 60);  // IMAGE_BONUS_ARROW
    AddMonoliths(2);
    mRound->mArrowAlpha = 0.5f;
    mRound->mArrowPhase = 0;  // half way up: (sin 0 + 1) / 2 of a third of its height
    mRound->DrawGame(&mGraphics);
    const std::vector<TalvoTest::DrawCall> arrows = mCanvas.CallsOf(50);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0].mX, 55);
    // The last two terms are the arrow's height, 60, and half of a third of it, 10, for the bob at
    // phase 0.
    EXPECT_EQ(arrows[0].mY, 300 - 100 - 60 - 10);
    // Half of 255 is 127.5, and the fraction is cut off.
    EXPECT_EQ(arrows[0].mColor.mAlpha, 127);

    // From the first hit on the arrow stays where it was and fades.
    mRound->mMonolithPhase = true;
    // The obelisk is moved far away, so an arrow that still followed it would be drawn at another
    // x.
    Level().mLayers[10].front()->SetPosXY(400, 400);
    mCanvas.mCalls.clear();
    mRound->DrawGame(&mGraphics);
    ASSERT_EQ(mCanvas.CallsOf(50).size(), 1u);
    EXPECT_EQ(mCanvas.CallsOf(50)[0].mX, 55);
}

TEST_F(BonusBoardTest, TopStarBurstAgesOutUnderTheOwnerRule)
{
    mRound->EmitBonusCatchEffectTop(400, 50, 3, 0, 1.0f, false);
    ASSERT_EQ(mRound->mTopParticles.size(), 36u);
    // The third particle leaves at pi / 9, or 20 degrees, with a speed of 2, so its sideways part
    // is about 1.88.
    EXPECT_FLOAT_EQ(mRound->mTopParticles[2]->mVelX, static_cast<float>(2 * std::cos(3.1415 / 9)));
    int ticks = 0;
    while (!mRound->mTopParticles.empty() && ticks < 1000) {
        mRound->UpdateParticles(1);
        ++ticks;
    }
    // Ten steps of a little over three ticks each.
    EXPECT_NEAR(ticks, 40, 4);

    // A paused round makes no new particles, so the burst is dropped and does not appear later.
    mRound->mPaused = true;
    mRound->EmitBonusCatchEffectTop(400, 50, 3, 0, 1.0f, false);
    EXPECT_TRUE(mRound->mTopParticles.empty());
}

TEST_F(BonusBoardTest, ClickShootsTheRestingStoneOnceItHasLanded)
{
    AddChain({kRed, kRed, -1});
    Talvo::CBall* stone = Hold(kRed, 442, 532);
    // The stone rests on the launcher, so that the change to moving can only come from the click.
    stone->DisableMove();
    mRound->mLeftClick = true;
    mManager->mMachine->mBallArriving = true;
    mRound->Update();
    // A click made too early is kept and used as soon as the stone has landed, so the player does
    // not have to click again.
    EXPECT_TRUE(mRound->mLeftClick);  // still landing: the click waits
    EXPECT_FALSE(stone->GetCanMove());

    mManager->mMachine->mBallArriving = false;
    mManager->mMachine->mBallSeated = true;
    mRound->Update();
    // The click is used up by the shot. Left set, it would also fire the next stone.
    EXPECT_FALSE(mRound->mLeftClick);
    EXPECT_TRUE(stone->GetCanMove());
    EXPECT_FALSE(mManager->mMachine->mBallSeated);
    ASSERT_EQ(Played(Talvo::SOUND_BALL_SHOOT).size(), 1u);
    EXPECT_EQ(Played(Talvo::SOUND_BALL_SHOOT)[0]->mTag, 341);
}

TEST_F(BonusBoardTest, TheChainsRollIntoAWholeSkullInPlayStartAndEnd)
{
    // Jaw (a piece of IMAGE_DOOMSKULL_BOTTOM) under the chains, the head's
    // two pieces and the mouth over them: never a jaw on its own.
    constexpr int kSkullPieces = 230;  // IMAGE_DOOMSKULL_BOTTOM
    constexpr int kMouthClosed = 231;  // IMAGE_DOOMSKULL_UP_0
    mImages.Set(kSkullPieces, 183, 155);
    auto* skull = new Talvo::CSkullOfDoom();
    skull->SetPosXY(136, 174);
    skull->mImage = Talvo::GetImageById(kMouthClosed);
    Level().mSkull1 = skull;
    auto drawnSkull = [&](const std::function<void()>& draw) {
        // The record is emptied before each drawing, so the pair returned is the number of skull
        // pieces and of mouths from that one call.
        mCanvas.mCalls.clear();
        draw();
        return std::make_pair(mCanvas.CallsOf(kSkullPieces).size(), mCanvas.CallsOf(kMouthClosed).size());
    };
    // Three pieces from the one image, the jaw and the two of the head, and one mouth. All three
    // drawing paths must give the same pair.
    const auto whole = std::make_pair(std::size_t{3}, std::size_t{1});
    EXPECT_EQ(drawnSkull([&] { mRound->DrawGame(&mGraphics); }), whole) << "in play";
    // DrawEnteringMachine draws nothing when the countdown and the fade are both zero, so it needs
    // time left here.
    mManager->mIntroCountdown = 100;
    EXPECT_EQ(drawnSkull([&] { mRound->DrawEnteringMachine(&mGraphics); }), whole) << "while the launcher slides in";
    mManager->mIntroCountdown = 0;
    EXPECT_EQ(drawnSkull([&] { mRound->DrawEnd(&mGraphics); }), whole) << "behind the level-complete screen";
}

TEST_F(BonusBoardTest, ATapBetweenTwoTicksShootsAndThePointerMovesTheLauncher)
{
    AddChain({kRed, kRed, -1});
    Talvo::CBall* stone = Hold(kRed, 442, 532);
    stone->DisableMove();
    mManager->mMachine->mBallArriving = false;
    mManager->mMachine->mBallSeated = true;
    // The button is already up again when Update runs. The press therefore has to be remembered as
    // a click and not read from the button's present state.
    mRound->MouseDown(300, 300, 1);
    mRound->MouseUp(300, 300, 1);
    mRound->Update();
    EXPECT_TRUE(stone->GetCanMove());

    mRound->MouseMove(250, 300);
    mRound->UpdateF(1);
    EXPECT_EQ(mRound->mMouseX, 250);
}

TEST_F(BonusBoardTest, StartSequenceVeilsTheFieldWhileItFadesIn)
{
    mManager->mIntroFade = 255;
    mRound->DrawEnteringMachine(&mGraphics);
    ASSERT_FALSE(mCanvas.mCalls.empty());
    // The veil must be the last thing drawn, or whatever came after it would show through. Its
    // alpha is the fade itself, 255 at the start for a fully covered field of 800 by 600.
    const TalvoTest::DrawCall& veil = mCanvas.mCalls.back();
    EXPECT_EQ(veil.mOp, "FillRect");
    EXPECT_EQ(veil.mDest, Talvo::TRect<int>(0, 0, 800, 600));
    EXPECT_EQ(veil.mColor.mAlpha, 255);

    mCanvas.mCalls.clear();
    // With neither fade nor countdown left the start is over, and the call must not draw at all,
    // since it would lie over the field in play.
    mManager->mIntroFade = 0;
    mManager->mIntroCountdown = 0;
    mRound->DrawEnteringMachine(&mGraphics);
    EXPECT_TRUE(mCanvas.mCalls.empty());
}

} // namespace
