/*
 * Exercises the desktop calls of the framework: ticks and sleep, thread ids, message boxes, launch
 * arguments and the resource folder. The clock, sleeper and box are replaced by fakes for the
 * length of a test, so no test waits or needs a person to answer. Message box behaviour is driven
 * by a table, while the resource tests steer the folder through an environment variable that their
 * fixture removes afterwards.
 */
#include "talvoappframework/platform/DesktopApi.h"

#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace Talvo;

TEST(DesktopApi, TickCountComesFromTheClockAndSleepAdvancesIt)
{
    TalvoTest::ScopedHostFakes fakes;
    fakes.mClock.Set(5000);
    EXPECT_EQ(GetTickCount(), 5000u);
    EXPECT_EQ(timeGetTime(), 5000u);
    // A zero sleep must not reach the sleeper at all, whereas 25 moves the fake clock from 5000 to
    // 5025.
    Sleep(0);
    EXPECT_TRUE(fakes.mSleeper.GetSleeps().empty());
    Sleep(25);
    EXPECT_EQ(timeGetTime(), 5025u);
}

TEST(DesktopApi, ThreadIdsDifferAndAreNeverZero)
{
    const int32_t main = GetCurrentThreadId();
    int32_t other = 0;
    // Joining before the read means the thread has finished writing, so a plain integer is enough.
    std::thread([&other] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(main, 0);
    EXPECT_NE(other, 0);
    EXPECT_NE(main, other);
}

// The type packs two choices into one number: 36 is 32 + 4, where 4 asks for Yes and No and 32 for
// the Caution kind.
struct BoxCase {
    const char* name;
    int         type;
    AlertKind   kind;
    std::vector<std::string> buttons;
    // Counted from 1 in the order of buttons; with 0 no button is hit, and the Yes/No box returns
    // 6 as if its first had been.
    int         answer;  // button the fake hits
    int         result;
};
// The result depends on the type as well as the button: the first button gives 1 for types 0 and
// 1, but 6 for types 2 and 4.
const BoxCase kBoxCases[] = {
    {"OkOnlyNote", 0, AlertKind::Note, {"OK"}, 1, 1},
    {"OkCancelCancelled", 1, AlertKind::Note, {"OK", "Cancel"}, 2, 2},
    {"StopOk", 16, AlertKind::Stop, {"OK"}, 1, 1},
    {"QuestionYes", 36, AlertKind::Caution, {"Yes", "No"}, 1, 6},
    {"QuestionNo", 36, AlertKind::Caution, {"Yes", "No"}, 2, 7},
    {"BothIconBitsAreNote", 0x30, AlertKind::Note, {"OK"}, 1, 1},
    {"PlainWins", 0x70, AlertKind::Plain, {"OK"}, 1, 1},
    {"Type2ShowsOkCancelReturns6", 2, AlertKind::Note, {"OK", "Cancel"}, 1, 6},
    {"Type5CancelReturns7", 5, AlertKind::Note, {"OK", "Cancel"}, 2, 7},
    {"NoBoxAnswersDefault", 4, AlertKind::Note, {"Yes", "No"}, 0, 6},
};

class MessageBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxTest, ShowsKindAndButtonsAndMapsTheAnswer)
{
    const BoxCase& c = GetParam();
    TalvoTest::ScopedHostFakes fakes;
    fakes.mBox.mAnswer = c.answer;
    EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.type), c.result);
    // Must stop the test on failure, since the lines below index the first entry.
    ASSERT_EQ(fakes.mBox.mShown.size(), 1u);
    EXPECT_EQ(fakes.mBox.mShown[0].mKind, c.kind);
    EXPECT_EQ(fakes.mBox.mShown[0].mButtons, c.buttons);
    EXPECT_EQ(fakes.mBox.mShown[0].mCaption, "caption");
    EXPECT_EQ(fakes.mBox.mShown[0].mText, "text");
}

INSTANTIATE_TEST_SUITE_P(DesktopApi, MessageBoxTest, ::testing::ValuesIn(kBoxCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(DesktopApi, LongTextIsShownWholeAndCaptionCutAt255)
{
    TalvoTest::ScopedHostFakes fakes;
    const std::string text(5000, 't');
    const std::string caption(300, 'c');
    EXPECT_EQ(MessageBox(nullptr, text.c_str(), caption.c_str(), 0), 1);
    ASSERT_EQ(fakes.mBox.mShown.size(), 1u);
    EXPECT_EQ(fakes.mBox.mShown[0].mText, text);
    EXPECT_EQ(fakes.mBox.mShown[0].mCaption, std::string(255, 'c'));
}

TEST(DesktopApi, LaunchArgumentsNeedNoShell)
{
    using Args = std::vector<std::string>;
    EXPECT_EQ(BuildLaunchURLArguments("http://example.com/a?b=1&c=2"),
              (Args{"xdg-open", "http://example.com/a?b=1&c=2"}));
    // Shell syntax stays inside the one argument.
    EXPECT_EQ(BuildLaunchURLArguments("/tmp/a b; rm -rf $(x) `y`"),
              (Args{"xdg-open", "/tmp/a b; rm -rf $(x) `y`"}));
    // A leading dash cannot become an option of xdg-open.
    EXPECT_EQ(BuildLaunchURLArguments("--help"), (Args{"xdg-open", "./--help"}));
    // With nothing to open the list is empty, without even the program's name.
    EXPECT_TRUE(BuildLaunchURLArguments("").empty());
    EXPECT_TRUE(BuildLaunchURLArguments(nullptr).empty());
}

class ResourceFolderTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so a folder set here would leak into later
    // tests.
    void TearDown() override { unsetenv("TALVO_RESOURCE_DIR"); }
};

TEST_F(ResourceFolderTest, DefaultIsResourcesBesideTheExecutable)
{
    unsetenv("TALVO_RESOURCE_DIR");
    const std::string folder = GetDefaultResourceFolder();
    // Compares only the last path component, because the test does not know where its own
    // executable lies.
    EXPECT_EQ(folder.substr(folder.rfind('/')), "/Resources");
    EXPECT_EQ(folder.front(), '/');
}

TEST_F(ResourceFolderTest, EnvironmentNamesAnotherWithoutTrailingSeparator)
{
    const std::string dir = TalvoTest::MakeTempDir("res");
    setenv("TALVO_RESOURCE_DIR", (dir + "//").c_str(), 1);
    EXPECT_EQ(GetDefaultResourceFolder(), dir);
}

TEST_F(ResourceFolderTest, ResourcePathFindsOnlyExistingFilesThatFit)
{
    const std::string dir = TalvoTest::MakeTempDir("res");
    ASSERT_TRUE(TalvoTest::WriteFile(dir + "/main.pak", "x"));
    setenv("TALVO_RESOURCE_DIR", dir.c_str(), 1);

    char buffer[512];
    ASSERT_TRUE(GetResourcePath("main.pak", buffer, sizeof(buffer)));
    EXPECT_EQ(std::string(buffer), dir + "/main.pak");
    // A null name asks for the folder itself.
    ASSERT_TRUE(GetResourcePath(nullptr, buffer, sizeof(buffer)));
    EXPECT_EQ(std::string(buffer), dir);

    // A known fill makes any write by the failing calls below visible.
    std::memset(buffer, 'u', sizeof(buffer));
    EXPECT_FALSE(GetResourcePath("missing.txt", buffer, sizeof(buffer)));
    EXPECT_FALSE(GetResourcePath("../res-1", buffer, sizeof(buffer)));  // no subfolder, no way out
    // The path must be refused whole, not cut to fit.
    const int exact = static_cast<int>(dir.size() + std::strlen("/main.pak"));  // no room for the terminator
    EXPECT_FALSE(GetResourcePath("main.pak", buffer, exact));
    EXPECT_EQ(buffer[0], 'u');
    EXPECT_EQ(buffer[sizeof(buffer) - 1], 'u');
}

} // namespace
