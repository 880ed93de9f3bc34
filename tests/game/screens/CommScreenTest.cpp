// The logo screen's list: one image path a line, only paths of the data folder.
#include "game/screens/CommScreen.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LogoListCase {
    const char*              name;
    std::string              text;
    std::vector<std::string> expected;
};

// The zero-byte text needs its explicit length of 30, since a plain C string would end at the
// zero, after 13 characters. "splash/d..png" is the counterpart to the refused paths: two dots
// inside a name are no step upwards. The long line has 304 characters and must come back as one
// path, not as pieces.
const LogoListCase kCases[] = {
    {"OnePathALine", "splash/a.png\nsplash/b.png\n", {"splash/a.png", "splash/b.png"}},
    {"BlanksAndCarriageReturnsAreDropped", "  splash/a.png \r\n\tsplash/b.png\r\n", {"splash/a.png", "splash/b.png"}},
    {"EmptyLinesAreSkipped", "\n\nsplash/a.png\n \n", {"splash/a.png"}},
    {"LastLineWithoutNewline", "splash/a.png\nsplash/b.png", {"splash/a.png", "splash/b.png"}},
    {"BackslashesAreKept", "splash\\a.png\n", {"splash\\a.png"}},
    {"AbsolutePathsAreRefused", "/etc/passwd\n\\x.png\nsplash/a.png\n", {"splash/a.png"}},
    {"StepsOutOfTheFolderAreRefused", "../a.png\nsplash/../../b.png\nsplash\\..\\c.png\nsplash/d..png\n",
     {"splash/d..png"}},
    {"LineLongerThanOneRead", std::string(300, 'x') + ".png\n", {std::string(300, 'x') + ".png"}},
    {"ZeroByteDropsItsLineOnly", std::string("splash/a.png\r\0 x\nsplash/b.png\n", 30), {"splash/b.png"}},
    {"EmptyList", "", {}},
};

class LogoListTest : public ::testing::TestWithParam<LogoListCase> {};

TEST_P(LogoListTest, ReadsThePathsOfTheDataFolder)
{
    const LogoListCase& c = GetParam();
    const std::string file = TalvoTest::MakeTempDir("logos") + "/splash.txt";
    // Fatal, because a failed write could otherwise pass for an empty list in the "EmptyList"
    // case.
    ASSERT_TRUE(TalvoTest::WriteFile(file, c.text));
    EXPECT_EQ(Talvo::CommScreen::ReadLogoList(file.c_str()), c.expected);
}

// The case name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(CommScreen, LogoListTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommScreenTest, AMissingListGivesNoLogos)
{
    // The folder is made but the file is not.
    const std::string file = TalvoTest::MakeTempDir("nologos") + "/splash.txt";
    EXPECT_TRUE(Talvo::CommScreen::ReadLogoList(file.c_str()).empty());
}

} // namespace
