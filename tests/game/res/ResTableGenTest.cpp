// The generator is the only guard of the table's shape: these feed it small
// tables and check that bad edits stop the build with the offending line.

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

// Result of one generator run: status is what std::system returned, errors is the captured stderr,
// and the other two are the generated files' contents.
struct GenResult {
    int         status;
    std::string errors;
    std::string header;
    std::string source;
};

GenResult RunGenerator(const std::string& name, const std::string& table)
{
    // The case name goes into the directory name, which keeps the files of different cases apart.
    const std::string dir = TalvoTest::MakeTempDir("restablegen_" + name);
    EXPECT_TRUE(TalvoTest::WriteFile(dir + "/table.tsv", table));
    // The command goes through a shell, so the paths are quoted to survive spaces, and stderr is
    // redirected to a file because std::system does not return output.
    const std::string command = std::string("'") + RESTABLEGEN_PATH + "' '" + dir + "/table.tsv' '" + dir +
                                "/Res.h' '" + dir + "/Res.cpp' 2>'" + dir + "/errors.txt'";
    // The value's encoding depends on the platform, so the tests only compare it with zero.
    const int status = std::system(command.c_str());
    return {status, TalvoTest::ReadFile(dir + "/errors.txt"), TalvoTest::ReadFile(dir + "/Res.h"),
            TalvoTest::ReadFile(dir + "/Res.cpp")};
}

TEST(ResTableGen, WritesHandlesAndBindsMembersInByteOrder)
{
    // The ids of First run exactly against byte order: sorted by name, its members are ids 3, 2,
    // 1, 0. Code that bound in table order would therefore fail the checks below.
    const GenResult r = RunGenerator("good", "# comment\n"
                                             "0\tSOUND_B\tFirst\tsound\n"
                                             "1\tIMAGE_ATOM2\tFirst\timage\n"
                                             "2\tIMAGE_ATOM10\tFirst\timage\n"
                                             "3\tFONT_A\tFirst\tfont\n"
                                             "4\tIMAGE_C\tSecond\timage\n"
                                             "!empty-group\tNothing\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.header.find("extern int SOUND_B;"), std::string::npos);
    EXPECT_NE(r.header.find("extern Font* FONT_A;"), std::string::npos);
    // The !empty-group line still has to yield a function, though the group has no members.
    EXPECT_NE(r.header.find("bool ExtractNothingResources(ResourceManager* manager);"), std::string::npos);
    const std::size_t font = r.source.find("{\"FONT_A\"");
    const std::size_t atom10 = r.source.find("{\"IMAGE_ATOM10\"");
    const std::size_t atom2 = r.source.find("{\"IMAGE_ATOM2\"");
    const std::size_t sound = r.source.find("{\"SOUND_B\"");
    // npos is the largest size_t, so once sound is known to be found, the chain of less-than
    // checks proves the other three were found as well.
    ASSERT_NE(sound, std::string::npos);
    EXPECT_LT(font, atom10);
    EXPECT_LT(atom10, atom2);
    EXPECT_LT(atom2, sound);
    // Sorting applies to binding only; the lookup by id keeps the table's number 2.
    EXPECT_NE(r.source.find("case 2: return \"IMAGE_ATOM10\";"), std::string::npos);
}

struct BadTableCase {
    const char* name;
    const char* table;
    const char* error;  // expected in the message, with its line number
};

std::ostream& operator<<(std::ostream& out, const BadTableCase& c)
{
    return out << c.name;
}

const BadTableCase kBadTables[] = {
    {"GapInIds", "0\tIMAGE_A\tG\timage\n2\tIMAGE_B\tG\timage\n", ":2: expected id 1"},
    {"RepeatedStringId", "0\tIMAGE_A\tG\timage\n1\tIMAGE_A\tG\timage\n", ":2: string id IMAGE_A is used twice"},
    {"KindAgainstPrefix", "0\tIMAGE_A\tG\tsound\n", ":1: kind sound disagrees"},
    {"UnknownPrefix", "0\tPICTURE_A\tG\timage\n", ":1: string id must start with"},
    {"LowerCaseStringId", "0\tIMAGE_a\tG\timage\n", ":1: string id must be upper-case"},
    {"SplitGroup", "0\tIMAGE_A\tG\timage\n1\tIMAGE_B\tH\timage\n2\tIMAGE_C\tG\timage\n",
     ":3: group G must be one contiguous run"},
    {"MissingField", "0\tIMAGE_A\tG\n", ":1: expected 4 tab-separated fields"},
    {"EmptyGroupWithMembers", "!empty-group\tG\n0\tIMAGE_A\tG\timage\n", ":2: group G must be one contiguous run"},
    {"EmptyGroupTwice", "0\tIMAGE_A\tG\timage\n!empty-group\tG\n", ":2: group G is declared twice"},
    {"NoResources", "# nothing\n", "the table has no resources"},
};

class ResTableGenBadTest : public ::testing::TestWithParam<BadTableCase> {};

TEST_P(ResTableGenBadTest, FailsWithTheLineAndReason)
{
    const GenResult r = RunGenerator(GetParam().name, GetParam().table);
    EXPECT_NE(r.status, 0);
    // A substring search, so whatever the generator prints around the message does not matter.
    EXPECT_NE(r.errors.find(GetParam().error), std::string::npos) << r.errors;
    // A rejected table must not leave generated source that a build could pick up.
    EXPECT_EQ(r.source, "");
}

INSTANTIATE_TEST_SUITE_P(Res, ResTableGenBadTest, ::testing::ValuesIn(kBadTables),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
