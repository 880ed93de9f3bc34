/*
 * Checks how the list of player profiles is written to Profiles.dat, read back, changed and
 * deleted, using real files in a temporary folder. Most cases build file bytes from Header and
 * Record, let a manager load them, and compare the resulting names, fields and files. A second
 * manager on the same folder shows what really reached the disk rather than what stayed in memory.
 * The later groups cover which names may become folders, what deleting a player may remove, and
 * the reserved name that opens the whole game.
 */
#include "game/app/CProfileManager.h"

#include "talvoappframework/platform/PreferencesStore.h"
#include "tests/game/app/RecordFiles.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Talvo::CProfileManager;
using Talvo::CUserProfile;
using TalvoTest::Int16At;
using TalvoTest::Int32At;
using TalvoTest::Int32Bytes;
using TalvoTest::ReadFile;
using TalvoTest::WriteFile;

// Two profiles are compared through these bytes, so the comparison covers what SaveProfile writes
// and nothing else.
std::string Record(const CUserProfile& profile)
{
    std::ostringstream out;
    profile.SaveProfile(out);
    return out.str();
}

// The file starts with the version and then the record count, four bytes each. The count is free
// to disagree with the records that follow, which is how the damaged files are made.
std::string Header(int32_t version, int32_t count)
{
    return Int32Bytes(version) + Int32Bytes(count);
}

// Joins the names in list order, so a test checks both content and order at once, as in "Ann,Bob".
// An empty list and a list holding one unnamed profile both give an empty string; check
// GetNrOfProfiles where that difference matters.
std::string Names(const CProfileManager& manager)
{
    std::string names;
    for (const CUserProfile& p : manager.m_Profiles)
        names += (names.empty() ? "" : ",") + p.m_UserName;
    return names;
}

// A value in every field that no other field has, so a field written at
// the wrong place shows.
CUserProfile DistinctProfile()
{
    CUserProfile p;
    p.SetUserName("abc");
    p.m_ClassicLevel = 11;
    p.m_LevelsAvailable = 12;
    p.m_StrategyLevel = 13;
    p.m_SurvivalLevel = 14;
    p.m_GameMode = 2;  // the mode, difficulties and levels stay in range: the reader clamps them
    p.m_SavedInGame[0] = 21;
    p.m_SavedInGame[1] = 22;
    p.m_SavedInGame[2] = 23;
    p.m_IsCurrent = 24;
    p.m_Difficulty[0] = 1;
    p.m_Difficulty[1] = 3;
    p.m_Difficulty[2] = 0;
    // The two bytes of each upgrade get consecutive values, running from 1 at [0][0] to 120 at
    // [1][29], so the test of offsets can check the block with a single counter.
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 30; ++s)
            p.m_HouseUpgrades[c][s] = {static_cast<uint8_t>(c * 60 + 2 * s + 1),
                                       static_cast<uint8_t>(c * 60 + 2 * s + 2)};
    p.m_ShowHowToPlay = 41;
    for (int i = 0; i < 75; ++i)
        p.m_SurvivalRounds[i] = 1000 + i;
    p.m_LastSurvivalRounds = 42;
    for (int i = 0; i < 3; ++i) {
        p.m_GameScore[i] = 51 + i;
        p.m_BonusLevel[i] = static_cast<uint8_t>(54 + i);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3; ++i)
            p.m_BonusPowerups[c][i] = 61 + c * 3 + i;
    p.m_ShowBonusRoundHelp = 71;
    p.m_ShowStrategyHelp = 72;
    p.m_ShowAfterBonusHint = 73;
    p.m_SkillMasterUnlocked = 74;
    p.m_SkillMasterInfoShown = 75;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
            p.m_Diamonds[c][i] = 81 + c * 4 + i;
    p.m_PowerupsUsed = 91;
    p.m_BonusRoundPowerups = 92;
    p.m_DiamondsGathered = 93;
    // A negative value shows that the 16-bit field keeps its sign on the way to the file.
    p.m_ClassicTrophy = -2;
    p.m_StrategyTrophy = 95;
    // Four different bytes, so a swapped byte order would show.
    p.m_BestScore = 0x01020304;
    p.m_SessionRecord = 97;
    // Values run from 130 to 161. They are above 127 on purpose of the comparison: read back as a
    // signed char they would turn negative, hence the casts to unsigned char in the offset test.
    for (int t = 0; t < 8; ++t)
        for (int g = 0; g < 4; ++g)
            p.m_TrophyShown[t][g] = static_cast<uint8_t>(130 + t * 4 + g);
    p.m_SurvivalUnlocked = 120;
    p.m_StrategyUnlocked = 121;
    p.m_StrategyUnlockShown = 122;
    p.m_SurvivalUnlockShown = 123;
    return p;
}

// Gives each test a new temporary data folder and an empty manager pointed at it. Nothing is
// loaded or saved until the test asks for it.
class ProfileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mData = TalvoTest::MakeTempDir("profiles");
        mManager.m_DataPath = mData;
    }

    std::string ProfilesDir() const { return mData + "/Profiles"; }
    std::string ProfilesFile() const { return mData + "/Profiles/Profiles.dat"; }
    // The fatal assertion needs a function that returns void, and a failure leaves only this
    // helper; the calling test goes on.
    void WriteProfilesFile(const std::string& bytes) const
    {
        fs::create_directories(ProfilesDir());
        ASSERT_TRUE(WriteFile(ProfilesFile(), bytes));
    }

    std::string     mData;
    CProfileManager mManager;
};

TEST_F(ProfileManagerTest, EmptyListIsTheEightHeaderBytes)
{
    EXPECT_EQ(mManager.SaveProfiles(), 0);
    EXPECT_EQ(ReadFile(ProfilesFile()), Header(125, 0));
}

// The size depends on the name: 4 bytes of length, 3 of name and 597 for the remaining fields give
// 604. A name of another length changes the total by the difference.
TEST_F(ProfileManagerTest, DefaultProfileNamedAbcIsA604ByteRecord)
{
    ASSERT_TRUE(mManager.AddProfile("abc"));
    ASSERT_EQ(mManager.SaveProfiles(), 0);
    const std::string file = ReadFile(ProfilesFile());
    ASSERT_EQ(file.size(), 8u + 604u);
    EXPECT_EQ(file.substr(0, 8), Header(125, 1));
    // The literal is split so that the last hex escape does not swallow the letters "abc", which
    // are hex digits too. The explicit length of 7 is needed because the zero bytes would
    // otherwise end the string early.
    EXPECT_EQ(file.substr(8, 7), std::string("\x03\x00\x00\x00" "abc", 7));
}

TEST_F(ProfileManagerTest, EveryFieldLiesAtItsOffset)
{
    const std::string r = Record(DistinctProfile());
    ASSERT_EQ(r.size(), 604u);
    // These offsets hold only for a three-letter name: the first field after it lies at 4 + 3 = 7,
    // and each later one moves with the name's length. A field added, removed or resized in the
    // record shifts everything behind it and breaks saved files of the same version.
    const struct { size_t offset; int32_t value; } ints[] = {
        {0, 3}, {7, 11}, {11, 12}, {15, 13}, {19, 14}, {23, 2}, {31, 1}, {35, 3}, {39, 0},
        {464, 42}, {468, 51}, {472, 52}, {476, 53},
        {483, 61}, {487, 62}, {491, 63}, {495, 64}, {499, 65}, {503, 66},
        {512, 81}, {516, 82}, {520, 83}, {524, 84}, {528, 85}, {532, 86}, {536, 87}, {540, 88},
        {544, 91}, {548, 92}, {552, 93}, {560, 0x01020304}, {564, 97},
    };
    for (const auto& field : ints)
        EXPECT_EQ(Int32At(r, field.offset), field.value) << "offset " << field.offset;
    // The last of the 75 entries starts at 164 + 4 * 74 = 460 and ends right before the field at
    // 464.
    for (int i = 0; i < 75; ++i)
        EXPECT_EQ(Int32At(r, 164 + 4 * static_cast<size_t>(i)), 1000 + i) << "survival map " << i;
    EXPECT_EQ(Int16At(r, 556), -2);
    EXPECT_EQ(Int16At(r, 558), 95);
    const struct { size_t offset; int value; } bytes[] = {
        {27, 21}, {28, 22}, {29, 23}, {30, 24}, {163, 41}, {480, 54}, {481, 55}, {482, 56},
        {507, 71}, {508, 72}, {509, 73}, {510, 74}, {511, 75}, {600, 120}, {601, 121}, {602, 122}, {603, 123},
    };
    for (const auto& field : bytes)
        EXPECT_EQ(static_cast<unsigned char>(r[field.offset]), field.value) << "offset " << field.offset;
    for (size_t i = 0; i < 120; ++i)
        EXPECT_EQ(static_cast<unsigned char>(r[43 + i]), i + 1) << "house upgrade byte " << i;
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(static_cast<unsigned char>(r[568 + i]), 130 + i) << "trophy shown " << i;
}

TEST_F(ProfileManagerTest, SavedProfilesReadBackFieldForField)
{
    // Pushed straight into the list, because AddProfile takes only a name. The second record
    // proves that the reader finds the end of the first one.
    mManager.m_Profiles.push_back(DistinctProfile());
    mManager.AddProfile("Zoe");
    ASSERT_EQ(mManager.SaveProfiles(), 0);
    CProfileManager reader;
    reader.m_DataPath = mData;
    EXPECT_EQ(reader.LoadProfiles(), 0);
    ASSERT_EQ(reader.GetNrOfProfiles(), 2);
    EXPECT_EQ(Record(reader.m_Profiles.front()), Record(DistinctProfile()));
    EXPECT_EQ(reader.m_Profiles.back().m_UserName, "Zoe");
}

// Record writes the values as they are, so the limits are applied on reading. Numbers go to the
// nearest limit, 1000 to 75 and -1 to 0, but an unknown mode goes back to 0: 99 does not become
// the highest mode.
TEST_F(ProfileManagerTest, OutOfRangeModeLevelsAndDifficultiesAreClamped)
{
    CUserProfile hostile;
    hostile.SetUserName("abc");
    hostile.m_GameMode = 99;
    hostile.m_Difficulty[0] = -5;
    hostile.m_Difficulty[2] = 1 << 30;
    hostile.m_ClassicLevel = 1000;
    hostile.m_SurvivalLevel = -1;
    hostile.m_LevelsAvailable = 0;
    WriteProfilesFile(Header(125, 1) + Record(hostile));
    ASSERT_EQ(mManager.LoadProfiles(), 0);
    ASSERT_EQ(mManager.GetNrOfProfiles(), 1);
    const CUserProfile& p = mManager.m_Profiles.front();
    EXPECT_EQ(p.GetGameMode(), 0);
    EXPECT_EQ(p.GetDifficult(), 0);
    EXPECT_EQ(p.GetDifficult(2), 3);
    EXPECT_EQ(p.GetClassicGame(), 75);
    EXPECT_EQ(p.GetSurvivalGame(), 0);
    EXPECT_EQ(p.m_LevelsAvailable, 1);
}

// Files that end early or lie about their sizes: only whole records come
// in, and a damaged file is copied aside before a save keeps only those.
struct HostileFileCase {
    const char* name;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing. The bytes are built anew at each call, and the test calls it several times for
    // comparison.
    std::string (*bytes)();
    int result;
    // The expected result of Names. A null pointer stands for the name of 99 letters n, which the
    // test builds itself.
    const char* names;
    bool keptAside;
};

std::string AbcRecord()
{
    CUserProfile p;
    p.SetUserName("abc");
    return Record(p);
}

std::string NameRecord(const std::string& name)
{
    CUserProfile p;
    p.SetUserName(name);
    return Record(p);
}

// A count is an upper bound and not a promise: reading stops at the first record that is cut or
// has a bad name length, and what came before is kept. In the case of length 100 a full record
// would take 4 + 100 + 597 = 701 bytes and 704 are there, so it is the length that is refused and
// not a lack of data. Only a header that cannot be read makes the load itself fail with -1.
const HostileFileCase kHostileFiles[] = {
    {"EmptyFile", [] { return std::string(); }, -1, "", false},
    {"CutHeader", [] { return Header(125, 1).substr(0, 6); }, -1, "", true},
    {"CutSecondRecord", [] { return Header(125, 2) + AbcRecord() + AbcRecord().substr(0, 300); }, 0, "abc", true},
    {"CutInsideName", [] { return Header(125, 1) + AbcRecord().substr(0, 5); }, 0, "", true},
    {"CountFarAboveTheRecords", [] { return Header(125, 0x7FFFFFFF) + AbcRecord(); }, 0, "abc", true},
    {"NegativeCount", [] { return Header(125, -5) + AbcRecord(); }, 0, "", true},
    {"BytesPastTheLastRecord", [] { return Header(125, 1) + AbcRecord() + "xy"; }, 0, "abc", true},
    {"NameLengthAbove99", [] { return Header(125, 2) + AbcRecord() + Int32Bytes(100) + std::string(700, 'x'); },
     0, "abc", true},
    {"NegativeNameLength", [] { return Header(125, 1) + Int32Bytes(-1) + std::string(700, 'x'); }, 0, "", true},
    {"NameOf99BytesIsRead", [] { return Header(125, 1) + NameRecord(std::string(99, 'n')); }, 0, nullptr, false},
};

// The base fixture already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in Test a second time.
class HostileProfilesFileTest : public ProfileManagerTest,
                                public ::testing::WithParamInterface<HostileFileCase> {};

TEST_P(HostileProfilesFileTest, ReadsOnlyWholeRecordsAndKeepsADamagedFileAside)
{
    const HostileFileCase& c = GetParam();
    WriteProfilesFile(c.bytes());
    EXPECT_EQ(mManager.LoadProfiles(), c.result);
    EXPECT_EQ(Names(mManager), c.names != nullptr ? c.names : std::string(99, 'n'));
    EXPECT_EQ(ReadFile(ProfilesFile()), c.bytes()) << "the file stays in place until the next save";
    const std::string aside = ProfilesFile() + ".damaged";
    EXPECT_EQ(fs::exists(aside), c.keptAside);
    if (!c.keptAside)
        return;
    // The save replaces Profiles.dat with the salvaged list, and the copy must still hold the
    // original bytes afterwards.
    ASSERT_EQ(mManager.SaveProfiles(), 0);
    EXPECT_EQ(ReadFile(aside), c.bytes()) << "the salvaged list did not replace the copy";
    EXPECT_EQ(mManager.TakeSetAsideFile(), aside);
    EXPECT_EQ(mManager.TakeSetAsideFile(), "") << "told once";
}

INSTANTIATE_TEST_SUITE_P(CProfileManager, HostileProfilesFileTest, ::testing::ValuesIn(kHostileFiles),
                         [](const auto& i) { return std::string(i.param.name); });

// Copies are told apart by content. Loading the same bytes twice makes one copy, while a file with
// another count is new content and gets the next free name, leaving the first copy as it was.
TEST_F(ProfileManagerTest, EachDamagedContentIsCopiedOnce)
{
    const std::string first = Header(125, 2) + AbcRecord();
    WriteProfilesFile(first);
    mManager.LoadProfiles();
    mManager.LoadProfiles();  // read again before any save: no second copy
    EXPECT_EQ(mManager.TakeSetAsideFile(), ProfilesFile() + ".damaged");
    EXPECT_EQ(mManager.TakeSetAsideFile(), "");

    const std::string second = Header(125, 3) + AbcRecord();
    WriteProfilesFile(second);
    mManager.LoadProfiles();
    EXPECT_EQ(mManager.TakeSetAsideFile(), ProfilesFile() + ".damaged2");
    EXPECT_EQ(ReadFile(ProfilesFile() + ".damaged"), first);
    EXPECT_EQ(ReadFile(ProfilesFile() + ".damaged2"), second);
}

// Unlike a damaged file, one of another version is moved away and not copied, so Profiles.dat is
// gone after the load. The number in the new name is the version found in the header, here 124.
// Saved games and scores beside it stay untouched.
TEST_F(ProfileManagerTest, AnotherVersionIsSetAsideAndNothingIsDeleted)
{
    WriteProfilesFile(Header(124, 1) + AbcRecord());
    fs::create_directories(ProfilesDir() + "/abc");
    WriteFile(ProfilesDir() + "/abc/Classic.dat", "game");
    WriteFile(ProfilesDir() + "/HiScoreC.dat", "scores");

    EXPECT_EQ(mManager.LoadProfiles(), -1);
    EXPECT_EQ(mManager.GetNrOfProfiles(), 0);
    EXPECT_FALSE(fs::exists(ProfilesFile()));
    EXPECT_EQ(ReadFile(ProfilesFile() + ".v124"), Header(124, 1) + AbcRecord());
    EXPECT_EQ(mManager.TakeSetAsideFile(), ProfilesFile() + ".v124");
    EXPECT_EQ(ReadFile(ProfilesDir() + "/abc/Classic.dat"), "game");
    EXPECT_EQ(ReadFile(ProfilesDir() + "/HiScoreC.dat"), "scores");
}

TEST_F(ProfileManagerTest, MissingFileGivesAnEmptyList)
{
    // An entry is put in first to show that a failed load also empties the list and does not leave
    // old profiles behind.
    mManager.m_Profiles.emplace_back();
    EXPECT_EQ(mManager.LoadProfiles(), -1);
    EXPECT_EQ(mManager.GetNrOfProfiles(), 0);
}

TEST_F(ProfileManagerTest, FailedWriteReportsFailureAndKeepsTheOldFile)
{
    mManager.AddProfile("abc");
    ASSERT_EQ(mManager.SaveProfiles(), 0);
    const std::string before = ReadFile(ProfilesFile());
    // One record makes a file of 612 bytes, below the limit of 1000. The five added names of two
    // letters take 603 bytes each, so the new file would need 3627 and the write fails partway.
    for (int i = 0; i < 5; ++i)
        mManager.AddProfile("p" + std::to_string(i));
    {
        TalvoTest::ScopedFileSizeLimit limit(1000);  // the old file fits, the new one does not
        EXPECT_EQ(mManager.SaveProfiles(), -1);
    }
    EXPECT_EQ(ReadFile(ProfilesFile()), before);
    // A failed save must also remove its unfinished temporary file.
    EXPECT_EQ(TalvoTest::CountTemporaryFiles(ProfilesDir()), 0);
}

// A plain file takes the place of the Profiles folder, so the folder cannot be created and the
// save has nowhere to write.
TEST_F(ProfileManagerTest, UnwritableFolderReportsFailure)
{
    WriteFile(ProfilesDir(), "a file where the folder should be");
    mManager.AddProfile("abc");
    EXPECT_EQ(mManager.SaveProfiles(), -1);
}

// The two entries differ in content, which shows which one was touched. Names are compared with
// regard to case. After the delete, the survivor is compared byte by byte with the second profile.
TEST_F(ProfileManagerTest, SameNameTwiceActsOnTheFirst)
{
    CUserProfile first = DistinctProfile();
    CUserProfile second;
    second.SetUserName("abc");
    mManager.m_Profiles = {first, second};
    EXPECT_TRUE(mManager.UserExist("abc"));
    EXPECT_FALSE(mManager.UserExist("ABC"));

    CUserProfile update;
    update.SetUserName("abc");
    update.m_ClassicLevel = 50;
    // With both flags false the change stays in memory: the list is neither saved nor cleared.
    mManager.UpdateProfile(update, false, false);
    EXPECT_EQ(mManager.m_Profiles.front().m_ClassicLevel, 50);
    EXPECT_EQ(mManager.m_Profiles.back().m_ClassicLevel, 0);

    mManager.DeleteProfile("abc");
    ASSERT_EQ(mManager.GetNrOfProfiles(), 1);
    EXPECT_EQ(Record(mManager.m_Profiles.front()), Record(second));
}

TEST_F(ProfileManagerTest, UpdateReloadsAnEmptyListSavesAndClears)
{
    mManager.AddProfile("Ann");
    mManager.AddProfile("Bob");
    mManager.SaveProfiles();

    CProfileManager other;
    other.m_DataPath = mData;
    CUserProfile bob;
    bob.SetUserName("Bob");
    bob.m_BestScore = 777;
    // The second manager has loaded nothing, so the update must read the file before it changes
    // Bob. Without that step the save would write a list with Bob alone and Ann would be lost. The
    // last flag empties the list again after the save.
    EXPECT_EQ(other.UpdateProfile(bob, true, true), 0);
    EXPECT_EQ(other.GetNrOfProfiles(), 0);

    other.LoadProfiles();
    EXPECT_EQ(Names(other), "Ann,Bob");
    EXPECT_EQ(other.m_Profiles.back().m_BestScore, 777);
}

TEST_F(ProfileManagerTest, UpdateOfAProfileMissingFromTheListAppendsIt)
{
    CUserProfile current;
    current.SetUserName("Cid");
    current.m_ClassicLevel = 9;
    // There is no file to load here either, so the profile is in neither place. It is appended and
    // saved instead of being dropped.
    EXPECT_EQ(mManager.UpdateProfile(current, true, false), 0);
    CProfileManager reader;
    reader.m_DataPath = mData;
    reader.LoadProfiles();
    ASSERT_EQ(Names(reader), "Cid");
    EXPECT_EQ(reader.m_Profiles.front().m_ClassicLevel, 9);
}

// The save still takes place and writes a file with the header alone.
TEST_F(ProfileManagerTest, UpdateOfTheUnnamedStartProfileAppendsNothing)
{
    EXPECT_EQ(mManager.UpdateProfile(CUserProfile(), true, false), 0);
    EXPECT_EQ(ReadFile(ProfilesFile()), Header(125, 0));
}

struct NameCase {
    const char* name;
    std::string text;
    bool valid;
};
// The limit is eleven characters, not bytes: the eleven two-byte letters take 22 bytes and pass,
// while twelve plain letters fail. Separators, control characters and a leading dot are refused
// because the name becomes a folder name; a dot further in is fine.
const NameCase kNames[] = {
    {"Plain", "abc", true},
    {"WithBlank", "Joe Smith", true},
    {"ElevenCharacters", "abcdefghijk", true},
    {"ElevenTwoByteCharacters", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xA4\xC3\xB6\xC3\xBC"
                                "\xC3\x9F", true},
    {"Empty", "", false},
    {"TwelveCharacters", "abcdefghijkl", false},
    {"Slash", "a/b", false},
    {"Backslash", "a\\b", false},
    {"Nul", std::string("a\0b", 3), false},
    {"Tab", "a\tb", false},
    {"Newline", "ab\n", false},
    {"Delete", "a\x7F", false},
    {"LeadingDot", ".hidden", false},
    {"DotDot", "..", false},
    {"InnerDotIsFine", "a.b", true},
};

class ProfileNameTest : public ::testing::TestWithParam<NameCase> {};

// The same rule must hold in three places: the check itself, adding to the list, and building the
// folder path, which comes back empty for a refused name. A caller must test for that empty path
// before using it.
TEST_P(ProfileNameTest, OnlySafeNamesMakeProfilesAndFolders)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(CProfileManager::IsValidProfileName(c.text), c.valid);
    CProfileManager manager;
    manager.m_DataPath = "/data";
    EXPECT_EQ(manager.AddProfile(c.text), c.valid);
    EXPECT_EQ(manager.GetNrOfProfiles(), c.valid ? 1 : 0);
    EXPECT_EQ(CProfileManager::ProfileFolder("/data", c.text), c.valid ? "/data/Profiles/" + c.text : "");
}

INSTANTIATE_TEST_SUITE_P(CProfileManager, ProfileNameTest, ::testing::ValuesIn(kNames),
                         [](const auto& i) { return std::string(i.param.name); });

// The nested folders check that the removal goes all the way down, and Bob's file that it stops at
// Ann's own folder.
TEST_F(ProfileManagerTest, DeleteProfileRemovesOnlyThatPlayersFolder)
{
    mManager.AddProfile("Ann");
    mManager.AddProfile("Bob");
    fs::create_directories(ProfilesDir() + "/Ann/deeper/still");
    fs::create_directories(ProfilesDir() + "/Bob");
    WriteFile(ProfilesDir() + "/Ann/Classic.dat", "x");
    WriteFile(ProfilesDir() + "/Ann/deeper/still/f", "x");
    WriteFile(ProfilesDir() + "/Bob/Classic.dat", "x");

    mManager.DeleteProfile("Ann");
    EXPECT_EQ(Names(mManager), "Bob");
    EXPECT_FALSE(fs::exists(ProfilesDir() + "/Ann"));
    EXPECT_TRUE(fs::exists(ProfilesDir() + "/Bob/Classic.dat"));
}

// Being in the list is a condition for removing a folder, so a name that is not listed leaves the
// disk as it is.
TEST_F(ProfileManagerTest, DeleteProfileOfANameNotListedDeletesNoFolder)
{
    fs::create_directories(ProfilesDir() + "/Ann");
    mManager.DeleteProfile("Ann");
    EXPECT_TRUE(fs::exists(ProfilesDir() + "/Ann"));
}

// There are two shapes of link: one inside a player's real folder, which is removed as a link
// while its target stays, and one in place of the player folder itself. Both players leave the
// list in either case.
TEST_F(ProfileManagerTest, DeleteProfileNeverFollowsLinks)
{
    const std::string outside = TalvoTest::MakeTempDir("outside");
    WriteFile(outside + "/keep", "x");
    mManager.AddProfile("Ann");
    mManager.AddProfile("Bob");
    fs::create_directories(ProfilesDir() + "/Ann");
    fs::create_directory_symlink(outside, ProfilesDir() + "/Ann/link");
    fs::create_directory_symlink(outside, ProfilesDir() + "/Bob");

    mManager.DeleteProfile("Ann");
    mManager.DeleteProfile("Bob");
    EXPECT_EQ(mManager.GetNrOfProfiles(), 0);
    EXPECT_FALSE(fs::exists(ProfilesDir() + "/Ann"));
    EXPECT_TRUE(fs::exists(outside + "/keep"));
    EXPECT_TRUE(fs::is_symlink(ProfilesDir() + "/Bob")) << "a linked player folder is left alone";
}

// AddProfile would refuse these names, so they are pushed in directly and reach the reader through
// the file. The reader accepts all four, and deleting must take them off the list without touching
// a folder. A path built from ".." would name the data folder itself, which is why its existence
// and the score file are checked at the end.
TEST_F(ProfileManagerTest, HostileNamesFromTheFileNeverReachAFolder)
{
    for (const char* name : {"..", "", "../../x", "/"}) {
        CUserProfile p;
        p.SetUserName(name);
        mManager.m_Profiles.push_back(p);
    }
    ASSERT_EQ(mManager.SaveProfiles(), 0);
    WriteFile(ProfilesDir() + "/HiScoreC.dat", "scores");
    CProfileManager reader;
    reader.m_DataPath = mData;
    ASSERT_EQ(reader.LoadProfiles(), 0);
    ASSERT_EQ(reader.GetNrOfProfiles(), 4);
    for (const char* name : {"..", "", "../../x", "/"})
        reader.DeleteProfile(name);
    EXPECT_EQ(reader.GetNrOfProfiles(), 0);
    EXPECT_EQ(ReadFile(ProfilesDir() + "/HiScoreC.dat"), "scores");
    EXPECT_TRUE(fs::exists(mData));
}

// True means that a folder was there and has been removed. A missing path and a plain file both
// give false, and the file is left in place.
TEST(CProfileManagerTest, DeleteDirectoryOfNoFolderIsFalse)
{
    const std::string dir = TalvoTest::MakeTempDir("delete-dir");
    EXPECT_FALSE(CProfileManager::DeleteDirectory(dir + "/missing"));
    WriteFile(dir + "/file", "x");
    EXPECT_FALSE(CProfileManager::DeleteDirectory(dir + "/file"));
    EXPECT_TRUE(fs::exists(dir + "/file"));
    fs::create_directory(dir + "/empty");
    EXPECT_TRUE(CProfileManager::DeleteDirectory(dir + "/empty"));
    EXPECT_FALSE(fs::exists(dir + "/empty"));
}

// The setting lives in a preferences file that would outlast a test, so it is removed both before
// and after each one. A run that was broken off therefore cannot influence the next.
class ReservedNameTest : public ::testing::Test {
protected:
    void SetUp() override { fs::remove(mStore.GetFilePath()); }
    void TearDown() override { fs::remove(mStore.GetFilePath()); }

    // Adds the name to a new manager and tells whether the profile came out fully opened. A false
    // result still requires that the name was accepted and kept as typed. The tables are sampled
    // at their last entries, [1][29] and [7][3], which a fill that stops short would miss.
    bool Opened(const std::string& name)
    {
        CProfileManager manager;
        EXPECT_TRUE(manager.AddProfile(name));
        const CUserProfile& p = manager.m_Profiles.back();
        EXPECT_EQ(p.m_UserName, name);
        for (int id = 0; id < 8; ++id)
            if (p.GetTrophy(id) != 3)
                return false;
        return p.m_LevelsAvailable == 74 && p.m_ClassicLevel == 74 && p.m_SurvivalLevel == 74 &&
               p.m_StrategyLevel == 0 && p.m_SkillMasterUnlocked == 1 && p.m_StrategyUnlocked == 1 &&
               p.m_SurvivalUnlockShown == 1 && p.m_HouseUpgrades[1][29].unlocked == 1 &&
               p.m_SavedInGame[1] == 1 && p.m_SavedInGame[2] == 0 && p.m_TrophyShown[7][3] == 1;
    }

    TalvoTest::ScopedHostFakes mFakes;
    // The order of these members matters: the store and the key path are both built from the
    // application's key, so the application must be declared before them.
    TalvoTest::TestApp mApp;
    Talvo::PreferencesStore mStore{mApp.mRegKey};
    std::string mKeyPath = "SOFTWARE\\" + mApp.mRegKey;
};

// The second name differs in one character and must give an ordinary profile, so the match is
// exact.
TEST_F(ReservedNameTest, DefaultNameOpensEverything)
{
    EXPECT_TRUE(Opened("7ocean258"));
    EXPECT_FALSE(Opened("7ocean259"));
}

// A stored name takes the place of the built-in one and is not an addition to it, so the built-in
// name becomes ordinary.
TEST_F(ReservedNameTest, TheSettingReplacesTheName)
{
    ASSERT_TRUE(mStore.WriteString(mKeyPath, CProfileManager::kReservedNameSetting, "opensesame"));
    EXPECT_TRUE(Opened("opensesame"));
    EXPECT_FALSE(Opened("7ocean258"));
}

// With this value stored the built-in name has no effect, unlike the case where nothing is stored
// and it applies. Reading code has to keep those two cases apart.
TEST_F(ReservedNameTest, AnEmptySettingSwitchesItOff)
{
    ASSERT_TRUE(mStore.WriteString(mKeyPath, CProfileManager::kReservedNameSetting, ""));
    EXPECT_FALSE(Opened("7ocean258"));
}

} // namespace
