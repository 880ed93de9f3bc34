/*
 * Checks that binding a resource group copies the right values from a resource manager into the
 * global handles and touches no others. The fixture fills the handles with markers and loads a
 * test manager; a test then calls an Extract function and reads the handles back. A handle must
 * hold either the manager's value or its old marker, while the manager's mCalls log shows which
 * names were asked for and in what order. Further tests cover missing members, foreign exceptions,
 * unknown names, reloading and shared image counts.
 */
#include "game/res/Res.h"

#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/graphics/SharedImage.h"
#include "talvoappframework/graphics/SharedImageRef.h"
#include "tests/game/res/TestResourceManager.h"
#include "tests/support/DrawTestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TalvoTest::ReadHandle;
using TalvoTest::WriteHandle;

// Adding the id makes each marker different, so a handle that received its neighbour's value is
// noticed as well: id 534 starts as 0xB216.
constexpr std::uintptr_t kBefore = 0xB000;  // + id: a handle's value before a binding

// Both ends are inclusive, so a run holds last - first + 1 ids, and last = first - 1 stands for an
// empty group.
struct GroupRun {
    std::string name;
    int         first;
    int         last;
};

// The groups and their id runs as the table is laid out, written down here
// independently of the generated code.
std::vector<GroupRun> ExpectedGroups()
{
    // These twelve runs cover ids 0 to 483 without a gap, which is why the levels start at 484.
    std::vector<GroupRun> groups = {
        {"Init", 0, 25},           {"TitleScreen", 26, 27},      {"EndScreen", 28, 30},
        {"Game", 31, 380},         {"JungleHouse", 381, 422},    {"DesertHouse", 423, 437},
        {"IceHouse", 438, 445},    {"SwampHouse", 446, 455},     {"VolcanoHouse", 456, 464},
        {"BonusRound", 465, 465},  {"HiScoreScreen", 466, 474},  {"HowToPlayScreen", 475, 483},
    };
    // Levels with further images after their level picture; the rest hold one.
    const std::map<int, int> extra = {{3, 1},  {11, 3}, {24, 2}, {28, 1}, {30, 2}, {39, 5}, {40, 1}, {44, 2},
                                      {48, 1}, {51, 3}, {52, 1}, {53, 6}, {54, 4}, {55, 3}, {56, 4}, {60, 3},
                                      {63, 3}, {65, 2}, {66, 1}, {68, 6}, {69, 3}, {71, 1}, {75, 1}};
    // Level runs follow one another, so a level's first id depends on the sizes before it. The 38
    // levels before Level39 hold 9 extra images, so it starts at 484 + 38 + 9 = 531 and, with 5
    // extras of its own, ends at 536.
    int id = 484;
    for (int level = 1; level <= 75; ++level) {
        const auto it = extra.find(level);
        const int size = 1 + (it == extra.end() ? 0 : it->second);
        groups.push_back({"Level" + std::to_string(level), id, id + size - 1});
        id += size;
    }
    // 75 level pictures and 59 extras: 484 + 134 = 618, the first bonus id.
    EXPECT_EQ(id, 618);
    for (int bonus = 1; bonus <= 5; ++bonus)
        groups.push_back({"Bonus" + std::to_string(bonus), 617 + bonus, 617 + bonus});
    // The empty run makes loops from first to last do nothing and adds 0 to the member count.
    groups.push_back({"SurvivalScreen", 0, -1});
    return groups;
}

class ResBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before any binding in the test body; gtest calls SetUp for each test, and the test
        // over all groups calls it again between groups.
        for (int id = 0; id < Talvo::kResourceCount; ++id)
            WriteHandle(id, kBefore + static_cast<std::uintptr_t>(id));
        mManager.LoadAll();
    }

    /// What the manager hands out for id, as a handle value.
    std::uintptr_t ManagerValue(int id)
    {
        const std::string name = Talvo::GetStringIdById(id);
        switch (Talvo::GetResourceKind(id)) {
        case Talvo::ResourceKind::Image: return reinterpret_cast<std::uintptr_t>(mManager.ImageOf(name));
        case Talvo::ResourceKind::Font:  return reinterpret_cast<std::uintptr_t>(mManager.FontOf(name));
        // Sound handles are plain integers while the other two kinds are pointers, hence the
        // different casts to one comparable type.
        case Talvo::ResourceKind::Sound: return static_cast<std::uintptr_t>(mManager.SoundOf(name));
        case Talvo::ResourceKind::None:  break;
        }
        return 0;
    }

    /// Expects exactly the ids in [first, last] to hold the manager's values.
    void ExpectBoundExactly(int first, int last)
    {
        // Walks the whole table rather than the range, so a stray write outside the group fails
        // too. An empty range such as (0, -1) expects every marker to be intact.
        for (int id = 0; id < Talvo::kResourceCount; ++id) {
            const bool inGroup = id >= first && id <= last;
            EXPECT_EQ(ReadHandle(id), inGroup ? ManagerValue(id) : kBefore + static_cast<std::uintptr_t>(id))
                << Talvo::GetStringIdById(id);
        }
    }

    TalvoTest::DrawTestApp         mApp;  // images register with it, so it goes last
    // Constructed before SetUp writes the markers. The test for zeroed handles in ResTest.cpp
    // relies on binding tests putting the old values back.
    TalvoTest::HandleSnapshot      mRestore;
    // Declared last, so it is destroyed first, while the app its images register with still
    // exists.
    TalvoTest::TestResourceManager mManager;
};

TEST_F(ResBindingTest, EveryGroupNameBindsExactlyItsOwnHandlesInByteOrder)
{
    const std::vector<GroupRun> groups = ExpectedGroups();
    // 12 fixed groups, 75 levels, 5 bonus maps and SurvivalScreen.
    ASSERT_EQ(groups.size(), 93u);
    int members = 0;
    for (const GroupRun& group : groups) {
        SCOPED_TRACE(group.name);
        // Puts the markers back; otherwise the previous group's bindings would count as stray
        // writes in ExpectBoundExactly.
        SetUp();
        mManager.mCalls.clear();
        EXPECT_TRUE(Talvo::ExtractResourcesByName(&mManager, group.name.c_str()));

        std::vector<std::string> expected;
        for (int id = group.first; id <= group.last; ++id)
            expected.push_back(Talvo::GetStringIdById(id));
        // std::string compares byte by byte, so the expected order differs from id order:
        // IMAGE_ATOM10 comes before IMAGE_ATOM2.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(mManager.mCalls, expected);
        ExpectBoundExactly(group.first, group.last);
        members += group.last - group.first + 1;
    }
    // 484 ids in the fixed groups, 134 in the levels and 5 bonus maps add up to the full table.
    EXPECT_EQ(members, 623);
}

TEST_F(ResBindingTest, InitBindsInTheListedOrder)
{
    // Spelled out by hand instead of sorted, so it also pins the order itself. FONT_BONUS_POINTS
    // has the group's highest id, 25, yet comes first, and digits sort before letters, which puts
    // IMAGE_FRAME_3_3 ahead of IMAGE_FRAME_BCG.
    const std::vector<std::string> order = {
        "FONT_BONUS_POINTS",         "FONT_DEFAULT",          "FONT_START_LEVEL",      "FONT_STAT_CHAR",
        "FONT_STAT_NUM",             "IMAGE_CURSOR_IDLE",     "IMAGE_FRAME_1_1",       "IMAGE_FRAME_1_2",
        "IMAGE_FRAME_1_3",           "IMAGE_FRAME_2_1",       "IMAGE_FRAME_2_2",       "IMAGE_FRAME_3_1",
        "IMAGE_FRAME_3_2",           "IMAGE_FRAME_3_3",       "IMAGE_FRAME_BCG",       "IMAGE_FRAME_BUTTON_LEFT",
        "IMAGE_FRAME_BUTTON_MIDDLE", "IMAGE_FRAME_BUTTON_RIGHT", "IMAGE_FRAME_TITLE",  "IMAGE_SMALL_FRAME_1_1",
        "IMAGE_SMALL_FRAME_1_2",     "IMAGE_SMALL_FRAME_1_3", "IMAGE_SMALL_FRAME_2_1", "IMAGE_SMALL_FRAME_3_1",
        "IMAGE_SMALL_FRAME_3_3",     "SOUND_HALDEBORN_LOGO",
    };
    EXPECT_TRUE(Talvo::ExtractInitResources(&mManager));
    EXPECT_EQ(mManager.mCalls, order);
    EXPECT_EQ(Talvo::GetFontById(1), Talvo::FONT_DEFAULT);
    EXPECT_EQ(Talvo::FONT_DEFAULT, mManager.FontOf("FONT_DEFAULT"));
    EXPECT_EQ(Talvo::IMAGE_CURSOR_IDLE, mManager.ImageOf("IMAGE_CURSOR_IDLE"));
    // The handle keeps the sound manager's id, not the resource id 0.
    EXPECT_EQ(Talvo::SOUND_HALDEBORN_LOGO, 1000);
    EXPECT_EQ(Talvo::GetSoundById(0), 1000);
}

TEST_F(ResBindingTest, GameAndLevel39BindInByteOrderOfTheirStringIds)
{
    EXPECT_TRUE(Talvo::ExtractGameResources(&mManager));
    const std::vector<std::string>& calls = mManager.mCalls;
    // Ids 31 to 380.
    ASSERT_EQ(calls.size(), 350u);
    EXPECT_EQ(calls.front(), "IMAGE_AIM_BLUE");
    EXPECT_EQ(calls.back(), "SOUND_USE_SPEAR");
    // Gives a name's position in the log; a name that was not asked for gives calls.size().
    const auto at = [&](const char* name) { return std::find(calls.begin(), calls.end(), name) - calls.begin(); };
    EXPECT_EQ(at("IMAGE_AIM_BLUE") + 1, at("IMAGE_AIM_BLUE_REC"));
    // The byte for '3' is lower than the one for '_', so LEAF3 goes first. A comparison that
    // ignored or reordered punctuation could swap them.
    EXPECT_LT(at("IMAGE_BIG_LEAF3"), at("IMAGE_BIG_LEAF_SHADOW"));
    // A name sorts directly before longer names that begin with it, so ATOM1 is followed by ATOM10
    // to ATOM14 and only then by ATOM2.
    EXPECT_EQ(at("IMAGE_ATOM1") + 1, at("IMAGE_ATOM10"));
    EXPECT_EQ(at("IMAGE_ATOM14") + 1, at("IMAGE_ATOM2"));
    EXPECT_EQ(Talvo::SOUND_CURS_PRESS_BUTTON, 1000 + 352);

    // calls is a reference to this same vector, so it now shows just the Level39 lookups.
    mManager.mCalls.clear();
    EXPECT_TRUE(Talvo::ExtractLevel39Resources(&mManager));
    EXPECT_EQ(calls, (std::vector<std::string>{"IMAGE_COV10", "IMAGE_COV6", "IMAGE_COV7", "IMAGE_COV8",
                                               "IMAGE_COV9", "IMAGE_LEVEL39"}));
}

struct MissingCase {
    // Becomes part of the gtest test name, so it may hold only letters, digits and underscores and
    // must be unique in the list.
    const char* name;
    const char* group;
    const char* missing;
    const char* error;
};
// Lets gtest print a failing case in words; without it the parameter would be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const MissingCase& c)
{
    return out << c.group << " without " << c.missing;
}

// Covers images, fonts and sounds, since the error text starts with the kind of the missing
// resource.
const MissingCase kMissing[] = {
    {"Level39LacksCov8", "Level39", "IMAGE_COV8", "Image resource not found: IMAGE_COV8"},
    {"InitLacksDefaultFont", "Init", "FONT_DEFAULT", "Font resource not found: FONT_DEFAULT"},
    {"InitLacksItsSound", "Init", "SOUND_HALDEBORN_LOGO", "Sound resource not found: SOUND_HALDEBORN_LOGO"},
    {"GameLacksASound", "Game", "SOUND_BALL_HIT", "Sound resource not found: SOUND_BALL_HIT"},
    {"JungleHouseLacksItsHouse", "JungleHouse", "IMAGE_HOUSE_0", "Image resource not found: IMAGE_HOUSE_0"},
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class ResBindingMissingTest : public ResBindingTest, public ::testing::WithParamInterface<MissingCase> {};

// A missing member stops the binding there: members before it hold their
// new values, it and the members after it keep their old ones.
TEST_P(ResBindingMissingTest, StopsAtTheMissingMemberWithTheManagersError)
{
    const MissingCase& c = GetParam();
    mManager.Remove(c.missing);
    mManager.mCalls.clear();
    EXPECT_FALSE(Talvo::ExtractResourcesByName(&mManager, c.group));
    EXPECT_EQ(mManager.GetErrorText(), c.error);
    ASSERT_FALSE(mManager.mCalls.empty());
    // The failed lookup is logged too, and nothing may be asked for after it.
    EXPECT_EQ(mManager.mCalls.back(), c.missing);

    // Dropping the last entry leaves the members that were bound. The ASSERT above keeps end() - 1
    // valid.
    const std::set<std::string> tried(mManager.mCalls.begin(), mManager.mCalls.end() - 1);
    for (int id = 0; id < Talvo::kResourceCount; ++id) {
        // Membership goes by lookup order, not by id. For Init without FONT_DEFAULT the set holds
        // FONT_BONUS_POINTS alone, so id 25 has a new value and ids 0 to 24 keep their markers.
        const bool bound = tried.count(Talvo::GetStringIdById(id)) != 0;
        EXPECT_EQ(ReadHandle(id), bound ? ManagerValue(id) : kBefore + static_cast<std::uintptr_t>(id))
            << Talvo::GetStringIdById(id);
    }
}

INSTANTIATE_TEST_SUITE_P(Res, ResBindingMissingTest, ::testing::ValuesIn(kMissing),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ResBindingTest, Level39WithoutCov8KeepsCov8Cov9AndTheLevelPicture)
{
    mManager.Remove("IMAGE_COV8");
    EXPECT_FALSE(Talvo::ExtractLevel39Resources(&mManager));
    // COV10 has the group's highest id, 536, but sorts before COV6, so it is already bound when
    // the lookup of COV8 fails.
    EXPECT_EQ(Talvo::IMAGE_COV10, mManager.ImageOf("IMAGE_COV10"));
    EXPECT_EQ(Talvo::IMAGE_COV6, mManager.ImageOf("IMAGE_COV6"));
    EXPECT_EQ(Talvo::IMAGE_COV7, mManager.ImageOf("IMAGE_COV7"));
    EXPECT_EQ(ReadHandle(Talvo::GetIdByStringId("IMAGE_COV8")), kBefore + 534);
    EXPECT_EQ(ReadHandle(Talvo::GetIdByStringId("IMAGE_COV9")), kBefore + 535);
    // The level picture has the group's lowest id but sorts last, so binding never reaches it.
    EXPECT_EQ(ReadHandle(Talvo::GetIdByStringId("IMAGE_LEVEL39")), kBefore + 531);
}

TEST_F(ResBindingTest, InitWithoutTheDefaultFontBindsOnlyTheFirstFont)
{
    mManager.Remove("FONT_DEFAULT");
    EXPECT_FALSE(Talvo::ExtractInitResources(&mManager));
    EXPECT_EQ(mManager.mCalls, (std::vector<std::string>{"FONT_BONUS_POINTS", "FONT_DEFAULT"}));
    ExpectBoundExactly(25, 25);  // FONT_BONUS_POINTS
}

TEST_F(ResBindingTest, OtherExceptionsPassToTheCaller)
{
    // A missing resource is reported as false, whereas a std::runtime_error raised during a lookup
    // must leave the Extract function unchanged.
    mManager.mThrowOtherFor = "IMAGE_COV7";
    EXPECT_THROW(Talvo::ExtractLevel39Resources(&mManager), std::runtime_error);
    EXPECT_EQ(Talvo::IMAGE_COV6, mManager.ImageOf("IMAGE_COV6"));
    // A handle is written only once its lookup has succeeded, so the throwing member keeps its
    // marker while COV6 before it stays bound.
    EXPECT_EQ(ReadHandle(Talvo::GetIdByStringId("IMAGE_COV7")), kBefore + 533);
}

TEST_F(ResBindingTest, NamesThatAreNotGroupsBindNothing)
{
    // Near misses: wrong case, stray whitespace, a leading zero, numbers just outside 1 to 75 and
    // 1 to 5, cut-off or extended names, and a string id in place of a group name.
    const char* names[] = {"init",     "INIT",   "Init ",   " Init",   "",        "Level01",        "Level0",
                           "Level76",  "Level",  "Lev",     "Level1x", "Bonus0",  "Bonus6",         "Bonus",
                           "bonus1",   "Game\n", "GameX",   "Gam",     "survivalscreen", "SurvivalScreen ",
                           "IMAGE_BALL_RED"};
    for (const char* name : names) {
        EXPECT_FALSE(Talvo::ExtractResourcesByName(&mManager, name)) << '"' << name << '"';
    }
    EXPECT_TRUE(mManager.mCalls.empty());
    // Returning false does not imply an error text: an unknown group sets none, unlike a missing
    // member.
    EXPECT_FALSE(mManager.HadError());
    EXPECT_EQ(mManager.GetErrorText(), "");
    ExpectBoundExactly(0, -1);
}

TEST_F(ResBindingTest, SurvivalScreenBindsWithoutAskingTheManager)
{
    TalvoTest::TestResourceManager empty;
    EXPECT_TRUE(Talvo::ExtractResourcesByName(&empty, "SurvivalScreen"));
    // With no members there is nothing to look up, so even a null manager is accepted here.
    EXPECT_TRUE(Talvo::ExtractSurvivalScreenResources(nullptr));
    EXPECT_TRUE(empty.mCalls.empty());
    EXPECT_FALSE(empty.HadError());
}

TEST_F(ResBindingTest, HandlesGoStaleAfterDeletionAndRebindToNewObjects)
{
    ASSERT_TRUE(Talvo::ExtractTitleScreenResources(&mManager));
    Talvo::Image* const oldBar = Talvo::IMAGE_LOADER_BAR;
    Talvo::Image* const oldWelcome = Talvo::IMAGE_WELCOME;

    // The group is deleted (its images gone) and loaded again as new objects.
    mManager.Remove("IMAGE_LOADER_BAR");
    mManager.Remove("IMAGE_WELCOME");
    // The handles are bare pointers that Remove does not reset. Only their addresses are compared
    // here, as the images behind them are gone.
    EXPECT_EQ(Talvo::IMAGE_LOADER_BAR, oldBar);
    EXPECT_EQ(Talvo::IMAGE_WELCOME, oldWelcome);
    EXPECT_EQ(Talvo::GetImageById(26), oldBar);

    mManager.AddImage("IMAGE_LOADER_BAR");
    mManager.AddImage("IMAGE_WELCOME");
    // Binding again is what refreshes the handles after a reload; adding the images does not.
    ASSERT_TRUE(Talvo::ExtractResourcesByName(&mManager, "TitleScreen"));
    EXPECT_EQ(Talvo::IMAGE_LOADER_BAR, mManager.ImageOf("IMAGE_LOADER_BAR"));
    EXPECT_EQ(Talvo::IMAGE_WELCOME, mManager.ImageOf("IMAGE_WELCOME"));
}

TEST_F(ResBindingTest, BindingAnImageLeavesItsSharedCountAlone)
{
    Talvo::DDImage image;
    Talvo::SharedImage record;
    record.mImage = &image;
    // Holds the one reference counted below. It is declared after record and image, so it is
    // destroyed before them.
    Talvo::SharedImageRef managerRef(&record);
    mManager.mSharedRef = &managerRef;
    ASSERT_EQ(record.mRefCount, 1);

    EXPECT_TRUE(Talvo::ExtractBonus3Resources(&mManager));
    // The handle takes no reference of its own, so it does not keep the image alive; the manager's
    // reference does that.
    EXPECT_EQ(record.mRefCount, 1);
    EXPECT_EQ(Talvo::IMAGE_BONUS_MAP3, static_cast<Talvo::Image*>(managerRef));
    EXPECT_EQ(Talvo::IMAGE_BONUS_MAP3, &image);
    // managerRef ends with this test body, before the fixture's manager does, so the pointer to it
    // must not stay behind.
    mManager.mSharedRef = nullptr;
}

} // namespace
