/*
 * Checks the fixed side of the resource table: how ids, string ids, kinds and handle variables map
 * to one another, and what the lookups return for input that does not fit. Most tests walk all ids
 * or a list of known pairs and compare both directions. The tests that write handles hold a
 * HandleSnapshot, since handles are global state shared with the other tests in the process. No
 * resource manager is involved in these checks.
 */
#include "game/res/Res.h"

#include "tests/game/res/TestResourceManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

using Talvo::GetIdByStringId;
using Talvo::GetStringIdById;
using Talvo::ResourceKind;

// Runs first in a fresh process would not be guaranteed, so every binding
// test restores the handles; this then holds whatever the test order.
TEST(ResourceHandles, EveryHandleStartsZero)
{
    for (int id = 0; id < Talvo::kResourceCount; ++id)
        EXPECT_EQ(TalvoTest::ReadHandle(id), 0u) << GetStringIdById(id);
    // Id 4 is an image and id 0 a sound, so these results are the unbound values, not refusals; a
    // refused sound lookup would give -1.
    EXPECT_EQ(Talvo::GetImageById(4), nullptr);
    EXPECT_EQ(Talvo::GetSoundById(0), 0);
}

TEST(ResourceIds, EveryIdsStringIdLeadsBack)
{
    for (int id = 0; id < Talvo::kResourceCount; ++id) {
        const std::string name = GetStringIdById(id);
        ASSERT_FALSE(name.empty()) << id;
        // Leading back to the same id also proves that no two ids share a string id, as one name
        // can give only one id.
        EXPECT_EQ(GetIdByStringId(name.c_str()), id) << name;
    }
}

TEST(ResourceIds, EachHandleIsTheOneNamedByItsStringId)
{
    // gResources holds the addresses of the handle variables, not their values, so an entry out of
    // place would make a binding write to the wrong variable. The samples include the first and
    // last ids.
    EXPECT_EQ(Talvo::gResources[0], static_cast<void*>(&Talvo::SOUND_HALDEBORN_LOGO));
    EXPECT_EQ(Talvo::gResources[1], static_cast<void*>(&Talvo::FONT_DEFAULT));
    EXPECT_EQ(Talvo::gResources[59], static_cast<void*>(&Talvo::IMAGE_BALL_RED));
    EXPECT_EQ(Talvo::gResources[352], static_cast<void*>(&Talvo::SOUND_CURS_PRESS_BUTTON));
    EXPECT_EQ(Talvo::gResources[622], static_cast<void*>(&Talvo::IMAGE_BONUS_MAP5));
}

struct SpotCase {
    int         id;
    const char* name;
};
// Used by gtest to show the parameter when a case fails.
std::ostream& operator<<(std::ostream& out, const SpotCase& c)
{
    return out << c.id << " " << c.name;
}

// Ids that code elsewhere writes as numbers or computes.
const SpotCase kSpots[] = {
    {0, "SOUND_HALDEBORN_LOGO"},   {1, "FONT_DEFAULT"},           {3, "FONT_STAT_NUM"},
    {4, "IMAGE_CURSOR_IDLE"},      {25, "FONT_BONUS_POINTS"},     {26, "IMAGE_LOADER_BAR"},
    {58, "IMAGE_BALL_BLUE"},       {59, "IMAGE_BALL_RED"},        {64, "IMAGE_BALL_BLACK"},
    {65, "IMAGE_ARROW_UP_BLUE"},   {70, "IMAGE_ARROW_UP_VIOLET"}, {71, "IMAGE_ARROW_UP_BLUE_GLOW"},
    {76, "IMAGE_ARROW_UP_VIOLET_GLOW"}, {77, "IMAGE_AIM_BLUE"},   {82, "IMAGE_AIM_VIOLET"},
    {84, "IMAGE_AIM_BLUE_REC"},    {89, "IMAGE_AIM_VIOLET_REC"},  {147, "IMAGE_DINO_SUN0"},
    {156, "IMAGE_DINO_SUN9"},      {191, "IMAGE_DINO_HEAD_CROUCH0"}, {199, "IMAGE_DINO_MACHINE_CROUCH0"},
    {207, "IMAGE_DINO_MACHINE_MOVE0"}, {220, "IMAGE_DINO_MACHINE_MOVE13"}, {222, "IMAGE_DIAMOND"},
    {225, "IMAGE_DIAMOND3"},       {231, "IMAGE_DOOMSKULL_UP_0"}, {236, "IMAGE_DOOMSKULL_UP_5"},
    {243, "IMAGE_ATOM1"},          {245, "IMAGE_ATOM4"},          {255, "IMAGE_ATOM14"},
    {323, "IMAGE_MAP_BAR"},        {324, "SOUND_ADD_UPGRADE"},    {337, "SOUND_GAME_WARNING_BIT"},
    {342, "SOUND_BALLS_ROLL"},     {352, "SOUND_CURS_PRESS_BUTTON"}, {363, "SOUND_SCREEN_SHAKE"},
    {380, "SOUND_ROLL_OUT"},       {381, "IMAGE_HOUSE_0"},        {420, "IMAGE_JUNGLE_HOUSE_UPG6_15"},
    {421, "IMAGE_JUNGLE_HOUSE_UPG6_17"}, {422, "IMAGE_JUNGLE_HOUSE_UPG6_18"}, {423, "IMAGE_HOUSE_1"},
    {438, "IMAGE_HOUSE_2"},        {446, "IMAGE_HOUSE_3"},        {456, "IMAGE_HOUSE_4"},
    {465, "IMAGE_BAR"},            {484, "IMAGE_LEVEL1"},         {487, "IMAGE_JUN14COV1"},
    {531, "IMAGE_LEVEL39"},        {536, "IMAGE_COV10"},          {616, "IMAGE_LEVEL75"},
    {617, "IMAGE_COV55"},          {618, "IMAGE_BONUS_MAP1"},     {622, "IMAGE_BONUS_MAP5"},
};

class ResourceIdSpotTest : public ::testing::TestWithParam<SpotCase> {};

TEST_P(ResourceIdSpotTest, NameAndIdAgree)
{
    // Compares the text; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(GetStringIdById(GetParam().id), GetParam().name);
    EXPECT_EQ(GetIdByStringId(GetParam().name), GetParam().id);
}

// The string ids serve as test names, which works because they hold only letters, digits and
// underscores and appear once each in the list.
INSTANTIATE_TEST_SUITE_P(Res, ResourceIdSpotTest, ::testing::ValuesIn(kSpots),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ResourceIds, ColourRunsLieAtFixedDistancesFromTheStones)
{
    // The order matters: a colour's index here is its offset in each run. For GREEN, c is 2, so
    // the ball is 60, the arrow 67, its glow 73, the aim 79 and its REC image 86.
    const char* colours[] = {"BLUE", "RED", "GREEN", "YELLOW", "GREY", "VIOLET"};
    for (int c = 0; c < 6; ++c) {
        const std::string colour = colours[c];
        const int stone = 58 + c;
        EXPECT_EQ(GetIdByStringId(("IMAGE_BALL_" + colour).c_str()), stone);
        // The distance is 7 and not 6 because IMAGE_BALL_BLACK, id 64, follows the six colours.
        EXPECT_EQ(GetIdByStringId(("IMAGE_ARROW_UP_" + colour).c_str()), stone + 7);
        EXPECT_EQ(GetIdByStringId(("IMAGE_ARROW_UP_" + colour + "_GLOW").c_str()), stone + 13);
        EXPECT_EQ(GetIdByStringId(("IMAGE_AIM_" + colour).c_str()), stone + 19);
        EXPECT_EQ(GetIdByStringId(("IMAGE_AIM_" + colour + "_REC").c_str()), stone + 26);
    }
    // Id 222 is IMAGE_DIAMOND without a number, so the numbered ones take 223 to 225.
    for (int gem = 1; gem < 4; ++gem)
        EXPECT_EQ(GetIdByStringId(("IMAGE_DIAMOND" + std::to_string(gem)).c_str()), 222 + gem);
}

TEST(ResourceIds, KindsFollowThePrefixesAndCount560Images58Sounds5Fonts)
{
    int images = 0, sounds = 0, fonts = 0;
    for (int id = 0; id < Talvo::kResourceCount; ++id) {
        const std::string name = GetStringIdById(id);
        const ResourceKind kind = Talvo::GetResourceKind(id);
        // Written as id ranges instead of being read from the name, so that kind, prefix and
        // position are checked against each other. Id 0 plus 324 to 380 makes 58 sounds, and 1 to
        // 3 plus 24 and 25 makes 5 fonts; the other 560 ids are images.
        const bool isSound = id == 0 || (id >= 324 && id <= 380);
        const bool isFont = (id >= 1 && id <= 3) || id == 24 || id == 25;
        if (isSound) {
            EXPECT_EQ(kind, ResourceKind::Sound) << name;
            // rfind with position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(name.rfind("SOUND_", 0), 0u) << name;
            ++sounds;
        } else if (isFont) {
            EXPECT_EQ(kind, ResourceKind::Font) << name;
            EXPECT_EQ(name.rfind("FONT_", 0), 0u) << name;
            ++fonts;
        } else {
            EXPECT_EQ(kind, ResourceKind::Image) << name;
            EXPECT_EQ(name.rfind("IMAGE_", 0), 0u) << name;
            ++images;
        }
    }
    EXPECT_EQ(images, 560);
    EXPECT_EQ(sounds, 58);
    EXPECT_EQ(fonts, 5);
}

TEST(ResourceIds, IdsOutsideTheTableHaveNoStringId)
{
    // 623 is the first id past the end; the negative and extreme values check both bounds.
    for (const int id : {623, 624, -1, -623, INT_MIN, INT_MAX}) {
        // The result is an empty string and not null, so callers can build a std::string from it.
        EXPECT_STREQ(GetStringIdById(id), "") << id;
        EXPECT_EQ(Talvo::GetResourceKind(id), ResourceKind::None) << id;
    }
}

TEST(ResourceIds, NamesThatAreNotStringIdsGiveNoResource)
{
    // Matching is exact in case, whitespace and length. Some names fall into real gaps:
    // IMAGE_JUNGLE_HOUSE_UPG6_16 does not exist, although 15 and 17 are ids 420 and 421.
    const char* names[] = {
        "image_ball_red",  "Image_Ball_Red", "IMAGE_BALL_RED ", " IMAGE_BALL_RED", "IMAGE_BALL_RED\t",
        "",                "IMAGE_BALL",     "IMAGE_BALL_RED_", "IMAGE_BAL_RED",   "IMAGE_ATOM3",
        "IMAGE_JUNGLE_HOUSE_UPG6_16",        "IMAGE_LEVEL0",    "IMAGE_LEVEL76",   "IMAGE_BONUS_MAP6",
        "IMAGE_HOUSE_5",   "IMAGE_MAP_DOT_5", "IMAGE_COV56",    "font_default",    "FONT_DEFAULT ",
    };
    for (const char* name : names)
        EXPECT_EQ(GetIdByStringId(name), Talvo::kNoResource) << '"' << name << '"';
    // The value lies one past the last id, so passing it on to an id lookup gives a refusal rather
    // than some other resource.
    EXPECT_EQ(Talvo::kNoResource, 623);
}

TEST(ResourceIds, NamesBuiltFromTheHouseAndMapDotFormatsAreFound)
{
    // These are the first ids of the five house groups, which differ in size, so they cannot be
    // computed from i as the map dots' 311 + i can.
    const int houses[] = {381, 423, 438, 446, 456};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GetIdByStringId(("IMAGE_HOUSE_" + std::to_string(i)).c_str()), houses[i]);
        EXPECT_EQ(GetIdByStringId(("IMAGE_MAP_DOT_" + std::to_string(i)).c_str()), 311 + i);
    }
}

// Designer files and saved games can hand the handle lookups any number.
TEST(ResourceHandles, LookupsRefuseIdsOutsideTheTableOrOfAnotherKind)
{
    // Puts the handles back when the test ends, which EveryHandleStartsZero needs whatever the
    // test order.
    TalvoTest::HandleSnapshot restore;
    // With every handle nonzero, a nullptr below can only come from the lookup refusing the id,
    // not from an unbound handle.
    for (int id = 0; id < Talvo::kResourceCount; ++id)
        TalvoTest::WriteHandle(id, 0x1000u + static_cast<unsigned>(id));

    for (const int id : {623, 624, -1, INT_MIN, INT_MAX}) {
        EXPECT_EQ(Talvo::GetImageById(id), nullptr) << id;
        EXPECT_EQ(Talvo::GetFontById(id), nullptr) << id;
        // Sounds use -1 for a refusal because 0 is the value of an unbound sound handle.
        EXPECT_EQ(Talvo::GetSoundById(id), -1) << id;
    }
    // From here on the ids are inside the table but of another kind; returning the handle would
    // treat an integer as a pointer, or one object type as another.
    EXPECT_EQ(Talvo::GetImageById(0), nullptr);   // a sound
    EXPECT_EQ(Talvo::GetImageById(1), nullptr);   // a font
    EXPECT_EQ(Talvo::GetFontById(4), nullptr);    // an image
    EXPECT_EQ(Talvo::GetFontById(324), nullptr);  // a sound
    EXPECT_EQ(Talvo::GetSoundById(1), -1);        // a font
    EXPECT_EQ(Talvo::GetSoundById(59), -1);       // an image
}

TEST(ResourceHandles, LookupsReadTheCurrentHandle)
{
    TalvoTest::HandleSnapshot restore;
    for (int id = 0; id < Talvo::kResourceCount; ++id)
        TalvoTest::WriteHandle(id, 0x1000u + static_cast<unsigned>(id));

    // Goes through the id lookup that fits each kind, so a lookup reading a neighbouring entry
    // would be off by its distance in ids.
    for (int id = 0; id < Talvo::kResourceCount; ++id) {
        const auto expected = static_cast<std::uintptr_t>(0x1000u + static_cast<unsigned>(id));
        switch (Talvo::GetResourceKind(id)) {
        case ResourceKind::Image:
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Talvo::GetImageById(id)), expected) << id;
            break;
        case ResourceKind::Font:
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Talvo::GetFontById(id)), expected) << id;
            break;
        case ResourceKind::Sound:
            EXPECT_EQ(static_cast<std::uintptr_t>(Talvo::GetSoundById(id)), expected) << id;
            break;
        case ResourceKind::None:
            // No id inside the table may have the kind None.
            ADD_FAILURE() << id;
        }
    }
    // The named variable and the lookup by id share one storage: writing through id 59 shows up
    // here as 0x103B.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Talvo::IMAGE_BALL_RED), 0x1000u + 59);
    EXPECT_EQ(Talvo::SOUND_CURS_PRESS_BUTTON, 0x1000 + 352);
}

} // namespace
