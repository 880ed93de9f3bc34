/*
 * Tests saving and resuming a game through real files in a temporary folder. Dress fills a loaded
 * field with a fixed game, SaveGame writes it, and Golden builds the same bytes independently from
 * the layout, so a change in field order, width or padding shows up. The resume tests then load
 * this file under other profiles and levels, and the table of damaged files edits single fields at
 * known offsets. A refused file must leave a freshly started level and stay unchanged on disk.
 * NewField must be followed by LoadGame before a field is dressed or saved.
 */
#include "game/field/Board.h"

#include "PakLib/ResourceFolder.h"
#include "game/app/GameApp.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CManager.h"
#include "game/engine/CPteranodon.h"
#include "game/engine/CWave.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using Talvo::Board;
using Talvo::CBall;
using Talvo::CManager;
using Talvo::CWave;

/// Loads every group at once and binds every member to no picture.
class AllGroups : public Talvo::ResourceManager {
public:
    // Tests load levels whose groups have no real pictures or sounds, so every request must
    // succeed with an empty result.
    explicit AllGroups(Talvo::TalvoAppBase* app) : ResourceManager(app) {}
    bool LoadResources(const std::string& /*group*/) override { return true; }
    void DeleteResources(const std::string& /*group*/) override {}
    Talvo::SharedImageRef GetImageThrow(const std::string& /*id*/) override { return {}; }
    int GetSoundThrow(const std::string& /*id*/) override { return 0; }
};

/// The saved game's fields in file order, built apart from the game's
/// writers: little-endian, floats raw, bools one byte.
class Bytes {
public:
    void B(bool v) { mBytes.push_back(v ? 1 : 0); }
    void I16(int16_t v) { Le(static_cast<uint16_t>(v), 2); }
    void I32(int32_t v) { Le(static_cast<uint32_t>(v), 4); }
    void F32(float v)
    {
        // The bits are copied with memcpy, which is the defined way to see a float as an integer;
        // Le then fixes the byte order whatever the machine.
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Le(bits, 4);
    }
    void F64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        Le(bits, 8);
    }
    void Zeros(int n) { mBytes.append(static_cast<size_t>(n), '\0'); }
    std::string mBytes;

private:
    // Writes the n low bytes, lowest first: 1111 is 0x457, so as an I32 it becomes 57 04 00 00.
    void Le(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            mBytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
};

// Every saved field of stone i of chain c, set on the stone and written as
// the file holds it.
void Dress(CBall& b, int c, int i, bool last)
{
    b.mPingPong = i % 2 == 0;
    b.mCanMove = i % 3 == 0;
    b.mFrame = i;
    // The last stone is the pusher, with image 51 and colour -1, while the others take the images
    // and colours 58, 59 and 60 in turn.
    b.mImageID = last ? 51 : 58 + i % 3;
    b.mFrameCount = 80;
    b.mPosX = 100.0f + static_cast<float>(i);
    b.mPosY = 200.0f + static_cast<float>(c);
    b.mScale = 1.0f;
    b.mSpeedX = 0.5f * static_cast<float>(i);
    b.mSpeedY = -0.25f;
    b.mAnimSpeed = 2.5f;
    b.mRotate = 10.0f * static_cast<float>(i);
    b.mRotateSpeed = 0.125f;
    b.mFrameTimer = 0.75f;
    b.mBallSpeed = 1.5;
    // Stone 0 is furthest along at 1050 and stone 19 lies at 100, so all of them are inside the
    // path of 1111.
    b.mPosInCurve = 1050.0 - 50.0 * i;
    b.mPathAngle = 0.5f;
    b.mPowerUp = i == 3;
    b.mEntering = false;
    b.mFitToFront = i == 5;
    b.mJoinMark = i == 7;
    // The contact flags are false at the two ends of the chain, where there is no neighbour.
    b.mCFront = i > 0;
    b.mCBack = !last;
    b.mUpperLayer = i == 2;
    b.mFuse = 150 - i;
    b.mBallColor = static_cast<int16_t>(last ? -1 : 58 + i % 3);
    b.mDrawOffsetX = 0.25f;
    b.mDrawOffsetY = -0.5f;
    b.mCrushHits = i % 2;
}

// Writes one stone record of 103 bytes. Offsets used by the damaged files: image id at 6, speed at
// 58, position on the path at 66, colour at 89. A field added or widened here moves all of them.
void PutStone(Bytes& e, int c, int i, bool last)
{
    e.B(i % 2 == 0);
    e.B(i % 3 == 0);
    e.I32(i);
    e.I32(last ? 51 : 58 + i % 3);
    e.I32(80);
    e.F32(100.0f + static_cast<float>(i));
    e.F32(200.0f + static_cast<float>(c));
    // The y position appears twice in the record, and the mCanMove value comes again after it,
    // followed by three zero bytes.
    e.F32(200.0f + static_cast<float>(c));
    e.B(i % 3 == 0);
    e.Zeros(3);
    for (float v : {1.0f, 0.5f * static_cast<float>(i), -0.25f, 2.5f, 10.0f * static_cast<float>(i), 0.125f, 0.75f})
        e.F32(v);
    e.F64(1.5);
    e.F64(1050.0 - 50.0 * i);
    e.F32(0.5f);
    for (bool v : {i == 3, false, i == 5, i == 7, i > 0, !last, i == 2})
        e.B(v);
    e.I32(150 - i);
    e.I16(static_cast<int16_t>(last ? -1 : 58 + i % 3));
    e.F32(0.25f);
    e.F32(-0.5f);
    e.I32(i % 2);
}

// The size adds up as 131 bytes of board block, 4 for the chain count, 2 × (57 + 20 × 103) for the
// chains, 1 + 103 for the held stone, 4 for the queue, 1 for the pteranodon flag, 40 for the
// statistics and 4 for the falling objects: 4522.
constexpr int kStones = 20;
constexpr int kGoldenSize = 4522;
// Offsets into the golden file.
constexpr size_t kChainsAt = 131;
// 4 is the chain count and 57 the chain's own header, whose last four bytes, at 53, are the stone
// count.
constexpr size_t kFirstStoneAt = kChainsAt + 4 + 57;
constexpr size_t kSecondChainAt = kChainsAt + 4 + 57 + 103 * kStones;
constexpr size_t kHeldAt = kChainsAt + 4 + 2 * (57 + 103 * kStones);
// One byte before the held stone tells whether there is one.
constexpr size_t kQueueAt = kHeldAt + 1 + 103;
// Skips the queue count and the pteranodon flag; this holds because the golden game has neither
// queued stones nor a pteranodon.
constexpr size_t kStatsAt = kQueueAt + 4 + 1;

/// A resource folder with a straight level of two paths (Level1, the golden
/// game's) and one of one path (Level2), a bonus round, and the data
/// folder with the player "Ann" playing Classic level index 0.
class SavedGameTest : public TalvoTest::GameFixture {
protected:
    SavedGameTest() : mSavedFolder(Talvo::GetResourceFolder())
    {
        // The process id keeps test processes that run side by side apart, and the removal clears
        // what an earlier run with the same id left behind.
        mFolder = fs::temp_directory_path() / ("kravella-savedgame-" + std::to_string(::getpid()));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "Levels");
        fs::create_directories(mFolder / "Profiles");
        TalvoTest::WriteStraightPath(mFolder);
        // The second path is a copy of the first under the name that ends in a, so both have the
        // same length.
        fs::copy_file(mFolder / "Paths" / "line.dat", mFolder / "Paths" / "linea.dat");
        WriteLevel(1, true);
        WriteLevel(2, false);
        std::ofstream(mFolder / "Levels" / "Bonus1Set.txt") << "Path=line.dat\nWaveLength=10\nBall=IMAGE_BALL_BLUE\n";
        Talvo::SetResourceFolder(mFolder.string() + "/");
        mApp.m_DataPath = mFolder.string();
        mApp.m_ProfileManager.m_DataPath = mFolder.string();
        // The fixture's manager is put aside and not deleted, because the destructor has to give
        // it back.
        mSavedResources = mApp.mResourceManager;
        mApp.mResourceManager = new AllGroups(&mApp);
        Profile().SetUserName("Ann");
        Profile().SetGameMode(0);
        Profile().SetGame(0);

        // The length is measured from the path file itself, since saved chains carry it and a load
        // compares it with the level's path.
        Talvo::CLevel paths;
        paths.mPathFile = "Paths\\line.dat";
        paths.LoadPath1FromGimp();
        mPathLength = paths.GetPath1Length(false);
    }
    ~SavedGameTest() override
    {
        delete mApp.mResourceManager;
        mApp.mResourceManager = mSavedResources;
        Talvo::SetResourceFolder(mSavedFolder);
        fs::remove_all(mFolder);
    }

    Talvo::CUserProfile& Profile() { return mApp.m_UserProfile; }
    fs::path SaveFile(const char* name = "Classic.dat") const { return mFolder / "Profiles" / "Ann" / name; }

    // Level files count from 1 and level indexes from 0, so number 1 is index 0. Calling this
    // again replaces the file, which lets a test drop the second path after a game was saved.
    void WriteLevel(int number, bool twoPaths)
    {
        std::ofstream(mFolder / "Levels" / ("Level" + std::to_string(number) + "Set.txt"))
            << "Path=line.dat\n"
            << (twoPaths ? "SecondPath=1\n" : "")
            << "WaveLength=20\nBall=IMAGE_BALL_BLUE\nBall=IMAGE_BALL_RED\nBall=IMAGE_BALL_GREEN\n"
               "BallsRequiredClassic=50\n";
    }

    /// A play field as it joins the widget manager: controller, launcher,
    /// aim, the profile's mode and level; LoadGame is the caller's.
    std::unique_ptr<Board> NewField(int level = 0)
    {
        auto field = std::make_unique<Board>(&mApp);
        auto* manager = new CManager(&mApp);
        field->mLevelManager = manager;
        manager->LoadMachine();
        manager->mMagnet = new Talvo::CMagnet();
        // The mode is taken from the profile, so a test has to change the profile before it calls
        // this.
        manager->mGameMode = Profile().GetGameMode();
        manager->mBoard = field.get();
        manager->mLevel->SetActualLevel(level);
        return field;
    }

    /// The golden game on a field that has loaded level index 0: two chains
    /// of 20 (one per path), a held stone, an empty queue, no pteranodon,
    /// no falling objects.
    void Dress(Board& field)
    {
        CManager& m = *field.mLevelManager;
        field.mBonusPosInPath1 = 800;
        for (int c = 0; c < 2; ++c) {
            // The manager's list holds the chains by value, so each one is built in place and then
            // filled through the reference.
            m.mWaves.emplace_back(nullptr, nullptr, nullptr, mPathLength, &m);
            CWave& wave = m.mWaves.back();
            wave.mOnPath2 = static_cast<int16_t>(c);
            wave.mLastMatchSize = 3;
            wave.mWaveState = 2;
            wave.mSpareInt = 0;
            wave.mEnterTicks = 21;
            wave.mCleared = false;
            wave.mActive = true;
            wave.mRearProgress = 0.125f;
            wave.mWaveSpeed = 12;
            wave.mSpareDouble = 0;
            wave.mGlideX = 1.5;
            wave.mGlideY = -2.5;
            for (int i = 0; i < kStones; ++i) {
                // The global Dress needs its leading colons here, as the member of the same name
                // hides it.
                wave.mBallsList.emplace_back(0.0f, 0.0f);
                ::Dress(wave.mBallsList.back(), c, i, i == kStones - 1);
            }
        }
        // The held stone uses chain number 5 and index 4, values that give it a y of 205 unlike
        // any stone in the chains.
        m.mBallOnMachine = new CBall();
        ::Dress(*m.mBallOnMachine, 5, 4, false);
        m.mCombo = 2;
        m.mChain = 3;
        m.mDestroyed = 17;
        // Loading has just armed the intro, so its fields are set to their finished state;
        // otherwise the saved bytes would hold 255, 250 and -80.
        m.mIntroFade = 0;
        m.mStopTimer = 5;
        m.mIntroCountdown = 0;
        m.mTargetBalls = 50;
        m.mCountTakes = 4;
        m.mMissionStatus = true;
        m.mRollOut = false;
        m.mIntroRunning = false;
        m.mIntroMachineX = 412.5;
        // This agrees with the counts above: 17 of 50.
        m.mProgress = 0.34;
        m.mSurvivalRound = 0;
        m.mOwnRollIn = false;
        m.mRollInFraction = 0.6f;
        m.mStats.mComboCount = 1;
        m.mStats.mChainCount = 2;
        m.mStats.mMaxChain = 3;
        m.mStats.mMaxCombo = 4;
        m.mStats.mScore = 12345;
        m.mStats.mMoves = 6;
        for (int g = 0; g < 4; ++g)
            m.mStats.mGems[g] = 7 + g;
    }

    /// The golden file, field by field from the layout.
    std::string Golden() const
    {
        // The order of these calls is the file format. The three flags, the bonus position at byte
        // 3 and the mode at byte 63 are what the damaged files below aim at.
        Bytes e;
        e.B(false);
        e.B(true);
        e.B(false);
        for (int32_t v : {800, -1, -1, -1})
            e.I32(v);
        e.Zeros(4 * 10);
        for (int32_t v : {0, 0, 2, 3, 17, 0, 5, 0, 50, 0, 4})
            e.I32(v);
        e.B(true);
        e.B(false);
        e.B(false);
        e.F64(412.5);
        e.F64(0.34);
        e.I32(0);
        e.B(false);
        e.F32(0.6f);
        e.I32(2);
        for (int c = 0; c < 2; ++c) {
            e.I16(static_cast<int16_t>(c));
            e.I16(3);
            e.I16(2);
            // The chain's path length sits at offset 6 of its header, after three 16-bit values.
            e.I32(mPathLength);
            e.I32(0);
            e.I32(21);
            e.B(false);
            e.B(true);
            e.B(false);
            e.F32(0.125f);
            e.F32(12);
            e.F64(0);
            e.F64(1.5);
            e.F64(-2.5);
            e.I32(kStones);
            for (int i = 0; i < kStones; ++i)
                PutStone(e, c, i, i == kStones - 1);
        }
        e.B(true);
        PutStone(e, 5, 4, false);
        // An empty queue is just its count, and a missing pteranodon just its flag, so nothing
        // follows either of them.
        e.I32(0);
        e.B(false);
        for (int32_t v : {1, 2, 3, 4, 12345, 6, 7, 8, 9, 10})
            e.I32(v);
        e.I32(0);
        return e.mBytes;
    }

    std::string Read(const fs::path& file) const
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const fs::path& file, const std::string& bytes) const
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    /// Writes the golden game as the player's Classic saved game.
    void SaveGolden()
    {
        auto field = NewField();
        field->LoadGame("Ann");
        Dress(*field);
        ASSERT_TRUE(field->SaveGame("Ann"));
    }

    // The intro has to run after every load, resumed or fresh, whatever intro values the file
    // holds.
    static void ExpectIntroArmed(const CManager& m)
    {
        EXPECT_EQ(m.mIntroFade, 255);
        EXPECT_EQ(m.mIntroCountdown, 250);
        EXPECT_TRUE(m.mIntroRunning);
        EXPECT_DOUBLE_EQ(m.mIntroMachineX, -80.0);
    }

    /// The field started the level afresh and left the file as it was.
    void ExpectFresh(const Board& field, const std::string& fileBefore) const
    {
        const CManager& m = *field.GetLevelManager();
        EXPECT_FALSE(field.mLoadedGame);
        EXPECT_FALSE(field.mContinueGame);
        EXPECT_TRUE(m.mWaves.empty());
        EXPECT_EQ(m.mBallOnMachine, nullptr);
        EXPECT_TRUE(m.mMachineQueue.empty());
        EXPECT_EQ(m.mPteranodon, nullptr);
        EXPECT_TRUE(field.mPowerUps.empty());
        EXPECT_EQ(field.mBonusPosInPath1, -1);
        EXPECT_EQ(m.mStats.mScore, 0);
        EXPECT_EQ(m.mLevel->mPathFile, "Paths\\line.dat");  // the level itself was loaded
        ExpectIntroArmed(m);
        EXPECT_EQ(Read(SaveFile()), fileBefore);
    }

    fs::path                mFolder;
    std::string             mSavedFolder;
    Talvo::ResourceManager* mSavedResources = nullptr;
    int                     mPathLength = 0;
};

TEST_F(SavedGameTest, TheGoldenGameIsWrittenByteForByteAndReadBackIdentically)
{
    // The offsets and position limits in this file assume this length, so a changed path stops the
    // test here.
    ASSERT_EQ(mPathLength, 1111);
    SaveGolden();
    const std::string golden = Golden();
    ASSERT_EQ(golden.size(), static_cast<size_t>(kGoldenSize));
    const std::string written = Read(SaveFile());
    EXPECT_EQ(written.size(), static_cast<size_t>(kGoldenSize));
    EXPECT_TRUE(written == golden) << "first difference at byte "
                                   << std::distance(written.begin(),
                                                    std::mismatch(written.begin(), written.end(), golden.begin(),
                                                                  golden.end())
                                                        .first);
    EXPECT_TRUE(Profile().IsSavedInGame(0));
    // The temporary file must be gone after a successful save.
    EXPECT_FALSE(fs::exists(SaveFile("Classic.dat.tmp")));

    auto field = NewField();
    field->LoadGame("Ann");
    CManager& m = *field->mLevelManager;
    EXPECT_TRUE(field->mLoadedGame);
    EXPECT_TRUE(field->mContinueGame);
    ASSERT_EQ(m.mWaves.size(), 2u);
    EXPECT_EQ(m.mWaves.back().mOnPath2, 1);
    EXPECT_EQ(m.mWaves.front().mBallsList.size(), static_cast<size_t>(kStones));
    // The stone record has no path length of its own, so the load must set it on the stones.
    EXPECT_EQ(m.mWaves.front().mBallsList.front().mPathLength, mPathLength);
    ASSERT_NE(m.mBallOnMachine, nullptr);
    EXPECT_EQ(m.mStats.mScore, 12345);
    EXPECT_EQ(field->mBonusPosInPath1, 800);
    ExpectIntroArmed(m);

    // As the intro leaves them once it has run, then written again.
    m.mIntroFade = 0;
    m.mIntroCountdown = 0;
    m.mIntroRunning = false;
    m.mIntroMachineX = 412.5;
    ASSERT_TRUE(field->SaveGame("Ann"));
    EXPECT_TRUE(Read(SaveFile()) == golden);

    // The resumed chains roll on the paths loaded when the intro starts.
    m.SetContinueGame();
    // The loaded chains need their points bound to the level's paths; the second chain must get
    // path 2 and not path 1.
    EXPECT_EQ(m.mWaves.back().mPathPoints, m.mLevel->mPath2Points);
}

// ---------------------------------------------------------- resume rules

struct ResumeCase {
    const char* name;
    std::function<void(Talvo::CUserProfile&)> profile;
    int  level;   // the field's level index
    bool resumed;
};

class SavedGameResumeTest : public SavedGameTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(SavedGameResumeTest, ResumesOnlyAValidGameOfTheCurrentLevel)
{
    const ResumeCase& c = GetParam();
    SaveGolden();
    const std::string before = Read(SaveFile());
    c.profile(Profile());
    auto field = NewField(c.level);
    field->LoadGame("Ann");
    EXPECT_EQ(field->mLoadedGame, c.resumed);
    EXPECT_EQ(field->mContinueGame, c.resumed);
    EXPECT_EQ(field->mLevelManager->mWaves.size(), c.resumed ? 2u : 0u);
    ExpectIntroArmed(*field->mLevelManager);
    // The file is compared even where it was ignored, because a load must not rewrite or remove
    // it.
    EXPECT_EQ(Read(SaveFile()), before);
}

// Each refused case differs from the valid one in a single point: the saved flag, the level index
// or the bonus round.
const ResumeCase kResumeCases[] = {
    {"AValidGameIsResumed", [](Talvo::CUserProfile&) {}, 0, true},
    {"AClearFlagNeverResumes", [](Talvo::CUserProfile& p) { p.SavedInGame(0, false); }, 0, false},
    {"AnotherLevelIsIgnored", [](Talvo::CUserProfile&) {}, 1, false},
    {"APendingBonusRoundNeverReadsTheFile", [](Talvo::CUserProfile& p) { p.SetBonusLvl(true); }, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Rules, SavedGameResumeTest, ::testing::ValuesIn(kResumeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavedGameTest, APendingBonusRoundLoadsTheBonusMap)
{
    SaveGolden();
    Profile().SetBonusLvl(true);
    auto field = NewField();
    field->LoadGame("Ann");
    EXPECT_TRUE(Profile().GetBonusLvl());
    // The bonus file asks for 10 stones and the ordinary levels for 20, so this tells which one
    // was loaded.
    EXPECT_EQ(field->mLevelManager->mLevel->GetWaveLength(), 10);  // Bonus1Set.txt
    EXPECT_FALSE(field->mContinueGame);
}

TEST_F(SavedGameTest, ASurvivalGameResumesWithTheSettingsOfItsRound)
{
    Profile().SetGameMode(2);
    Profile().SetGame(0);
    {
        // The first field lives in its own scope, so the resumed game can take nothing from it but
        // the file.
        auto field = NewField();
        field->LoadGame("Ann");
        Dress(*field);
        field->mLevelManager->mGameMode = 2;
        field->mLevelManager->mSurvivalRound = 7;
        ASSERT_TRUE(field->SaveGame("Ann"));
    }
    auto field = NewField();
    field->LoadGame("Ann");
    ASSERT_TRUE(field->mLoadedGame);
    EXPECT_EQ(field->mLevelManager->mSurvivalRound, 7);
    EXPECT_EQ(field->mLevelManager->mLevel->mActiveBalls, 5);  // round 7: five colours
    // Dress stored a target of 50 and the level file lists three colours, so 84 and five show that
    // the settings were worked out again from round 7.
    EXPECT_EQ(field->mLevelManager->GetTargetBalls(), 84);     // two paths
}

// ---------------------------------------------------------- hostile files

void PutI32(std::string& bytes, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
}
void PutI16(std::string& bytes, size_t at, int16_t v)
{
    bytes[at] = static_cast<char>(static_cast<uint16_t>(v) & 0xff);
    bytes[at + 1] = static_cast<char>(static_cast<uint16_t>(v) >> 8);
}
void PutF64(std::string& bytes, size_t at, double v)
{
    // Copies the machine's own byte order, which matches the file on a little-endian machine.
    std::memcpy(&bytes[at], &v, 8);
}

// One change to a valid file. With onePathLevel the bytes may stay valid and the level file
// changes instead.
struct HostileCase {
    const char* name;
    std::function<void(std::string&)> edit;
    bool onePathLevel = false;  // the level file lost its second path since
};

// Each edit breaks one rule, so a refusal can be traced to it: the size must fit exactly, counts
// must be possible for the bytes left, image ids must be in the table, numbers must be in range.
// Positions may run past the path's end, but 1111 + 288 is already too far. The last case gives
// the final stone of the first chain, 103 bytes before the second chain, a colour of 58 in place
// of the pusher's -1.
const HostileCase kHostileCases[] = {
    {"Empty", [](std::string& b) { b.clear(); }},
    {"CutInsideTheBoardBlock", [](std::string& b) { b.resize(40); }},
    {"CutInsideAStone", [](std::string& b) { b.resize(kFirstStoneAt + 50); }},
    {"CutByOneByte", [](std::string& b) { b.pop_back(); }},
    {"TrailingByte", [](std::string& b) { b.push_back('\0'); }},
    {"NegativeChainCount", [](std::string& b) { PutI32(b, kChainsAt, -1); }},
    {"ChainCountPastTheEnd", [](std::string& b) { PutI32(b, kChainsAt, 0x7fffffff); }},
    {"NegativeStoneCount", [](std::string& b) { PutI32(b, kChainsAt + 4 + 53, -5); }},
    {"StoneCountPastTheEnd", [](std::string& b) { PutI32(b, kChainsAt + 4 + 53, 1000000); }},
    {"ChainWithoutStones",
     [](std::string& b) {
         // The count is set to 0 and the stone records are cut out too, so the sizes agree and the
         // empty chain is the only thing wrong.
         PutI32(b, kChainsAt + 4 + 53, 0);
         b.erase(kFirstStoneAt, 103 * kStones);
     }},
    {"NegativeQueueCount", [](std::string& b) { PutI32(b, kQueueAt, -1); }},
    {"FallingObjectsPastTheEnd", [](std::string& b) { PutI32(b, b.size() - 4, 3); }},
    {"StoneImageIdPastTheTable", [](std::string& b) { PutI32(b, kFirstStoneAt + 6, 623); }},
    {"StoneImageIdNegative", [](std::string& b) { PutI32(b, kFirstStoneAt + 6, -1); }},
    {"HeldStoneImageIdPastTheTable", [](std::string& b) { PutI32(b, kHeldAt + 1 + 6, 5000); }},
    {"AnotherMode", [](std::string& b) { PutI32(b, 63, 1); }},
    {"SecondPathOnAOnePathLevel", [](std::string&) {}, true},
    {"BonusRunOnPath2OfAOnePathLevel",
     [](std::string& b) {
         // With both chains moved to path 1, the flag in byte 2 is the one remaining use of the
         // missing second path.
         PutI16(b, kSecondChainAt, 0);  // both chains on path 1
         b[2] = 1;
     },
     true},
    {"StonePastTheSkullExtension", [](std::string& b) { PutF64(b, kFirstStoneAt + 66, 1111 + 288); }},
    {"StoneBeforeThePath", [](std::string& b) { PutF64(b, kFirstStoneAt + 66, -1); }},
    {"StoneAtNoNumber", [](std::string& b) { PutF64(b, kFirstStoneAt + 66, std::nan("")); }},
    {"ChainLongerThanItsPath", [](std::string& b) { PutI32(b, kChainsAt + 4 + 6, 5000); }},
    {"BonusPositionPastThePath", [](std::string& b) { PutI32(b, 3, 100000); }},
    {"PathFlagNeitherPath", [](std::string& b) { PutI16(b, kSecondChainAt, 2); }},
    {"ScoreNearTheEndOfInt", [](std::string& b) { PutI32(b, kStatsAt + 16, 0x7fffffff); }},
    {"StoneSpeedFarBeyondAnyUse", [](std::string& b) { PutF64(b, kFirstStoneAt + 58, 1e30); }},
    {"ChainNotEndingInItsPusher", [](std::string& b) { PutI16(b, kSecondChainAt - 103 + 89, 58); }},
};

class SavedGameHostileTest : public SavedGameTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(SavedGameHostileTest, IsRefusedAndTheLevelStartsFresh)
{
    const HostileCase& c = GetParam();
    SaveGolden();
    std::string bytes = Read(SaveFile());
    // The offsets hold only for a file of this size, so the edit must not start on any other.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kGoldenSize));
    c.edit(bytes);
    Write(SaveFile(), bytes);
    // The level file changes after the save and before the load, as if the level had been altered
    // between two sessions.
    if (c.onePathLevel)
        WriteLevel(1, false);
    auto field = NewField();
    field->LoadGame("Ann");
    // The edited bytes are passed on, so the refused file must remain exactly as it was damaged.
    ExpectFresh(*field, bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, SavedGameHostileTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavedGameTest, AFlyingPteranodonOutsideItsPathIsRefused)
{
    auto field = NewField();
    field->LoadGame("Ann");
    Dress(*field);
    CManager& m = *field->mLevelManager;
    m.mPteranodon = new Talvo::CPteranodon(nullptr, nullptr, 30, 500, mPathLength);
    ASSERT_TRUE(field->SaveGame("Ann"));
    // A pteranodon adds 82 bytes after its flag, and position 500 is a valid one.
    EXPECT_EQ(Read(SaveFile()).size(), static_cast<size_t>(kGoldenSize + 82));
    {
        auto resumed = NewField();
        resumed->LoadGame("Ann");
        ASSERT_TRUE(resumed->mLoadedGame);
        ASSERT_NE(resumed->mLevelManager->mPteranodon, nullptr);
        EXPECT_EQ(resumed->mLevelManager->mPteranodon->GetPosInCurve(), 500);
    }
    // The length itself, 1111, is the first position outside the path, so it tests the exact
    // limit.
    m.mPteranodon->SetPosInCurve(mPathLength);
    ASSERT_TRUE(field->SaveGame("Ann"));
    const std::string bytes = Read(SaveFile());
    auto refused = NewField();
    refused->LoadGame("Ann");
    ExpectFresh(*refused, bytes);
}

TEST_F(SavedGameTest, AMissingPathRefusesTheFileAndLeavesTheReportToTheIntro)
{
    SaveGolden();
    const std::string bytes = Read(SaveFile());
    // The saved game needs the second path, and its file is removed only after the save.
    fs::remove(mFolder / "Paths" / "linea.dat");
    const size_t boxes = mHost.mBox.mShown.size();
    auto field = NewField();
    field->LoadGame("Ann");
    ExpectFresh(*field, bytes);
    // No message box may appear during the load, so the player is not told twice.
    EXPECT_EQ(mHost.mBox.mShown.size(), boxes);
}

// ---------------------------------------------------------- writing

TEST_F(SavedGameTest, AFailedWriteKeepsTheOlderGameWhichAnotherLevelRefuses)
{
    SaveGolden();
    const std::string older = Read(SaveFile());
    ASSERT_FALSE(older.empty());
    // A folder where the temporary file must go: the write cannot start.
    fs::create_directories(SaveFile("Classic.dat.tmp") / "in-the-way");
    auto field = NewField(1);
    field->LoadGame("Ann");
    EXPECT_FALSE(field->SaveGame("Ann"));
    EXPECT_TRUE(Read(SaveFile()) == older) << "the older game is kept as it was";
    EXPECT_TRUE(fs::exists(SaveFile("Classic.dat.tmp") / "in-the-way")) << "nothing but our own file is removed";
    // The saved flag stays set because the older file is still there; the next load therefore
    // reads it and must refuse it by its level.
    EXPECT_TRUE(Profile().IsSavedInGame(0));

    auto next = NewField(1);
    next->LoadGame("Ann");
    EXPECT_FALSE(next->mLoadedGame) << "the older game is of level 0";
}

TEST_F(SavedGameTest, APlayerNameCannotLeadOutsideThePlayersFolder)
{
    // The name becomes part of the file path. Joined as it is, an empty name would put the file
    // straight into Profiles, two dots would put it into the folder above, and the first one into
    // a folder beside Profiles; the three checks after the loop look at these places.
    for (const char* name : {"../Ann", "..", "a/b", "", ".hidden"}) {
        auto field = NewField();
        field->LoadGame(name);
        EXPECT_FALSE(field->SaveGame(name)) << name;
        EXPECT_FALSE(field->mLoadedGame) << name;
    }
    EXPECT_FALSE(fs::exists(mFolder / "Ann"));
    EXPECT_FALSE(fs::exists(mFolder / "Classic.dat"));
    EXPECT_FALSE(fs::exists(mFolder / "Profiles" / "Classic.dat"));
}

} // namespace
