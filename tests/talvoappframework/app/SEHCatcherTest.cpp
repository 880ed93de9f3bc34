/*
 * Checks what is produced when the program crashes or shuts down: the exception text, the crash
 * file, the file chosen for upload, the game's own section and the leak report, and then how
 * opening an address is tracked. The crash tests fill an SEHExceptionInfo by hand and call the
 * catcher directly, so no real fault is raised. The catcher keeps its state in statics and reaches
 * the application through its mApp pointer. A test therefore has to set those statics first, keep
 * a TestApp alive during the call, and put the box setting and the working directory back
 * afterwards.
 */
#include "talvoappframework/app/SEHCatcher.h"

#include "talvoappframework/core/Common.h"
#include "talvoappframework/app/TalvoAllocMap.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestApp.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace Talvo;
using TalvoTest::TestApp;

TEST(SEHCatcherTest, KnownKindsAreNamedAndOthersAreUnknown)
{
    SEHExceptionInfo access;
    access.mKind = 3;
    access.mAddress = 0xBEEF;
    // The text prints the thread id in upper-case hex without padding, so the expected string is
    // built with the same format from the thread running the test.
    const std::string thread = StrFormat("%X", static_cast<uint32_t>(GetCurrentThreadId()));
    const std::string known = SEHCatcher::GetExceptionText(&access);
    EXPECT_EQ(known.rfind("Exception: Access (code 0x3) at address 0000BEEF in thread " + thread + "\r\n", 0), 0u)
        << known;
    EXPECT_NE(known.find("\r\nMacOS Version: "), std::string::npos);
    EXPECT_EQ(known.substr(known.size() - 2), "\r\n");

    // An unlisted kind still prints its code in lower-case hex, 42 as 0x2a, and the address left
    // at its default prints as eight zeros.
    SEHExceptionInfo odd;
    odd.mKind = 42;
    EXPECT_EQ(SEHCatcher::GetExceptionText(&odd).rfind(
                  "Unknown exception: (code 0x2a) at address 00000000 in thread " + thread + "\r\n", 0),
              0u);
}

TEST(SEHCatcherTest, TheTableEndsWithKindMinusOneAfterDataAlignment)
{
    // The table has no stored length; readers stop at the row whose kind is -1. Rows 0 to 17 hold
    // kinds, so the count is 18 and the marker is row 18. A new kind must go before the marker,
    // and both numbers here change with it.
    int rows = 0;
    while (gMsgTable[rows].mKind != -1)
        ++rows;
    EXPECT_EQ(rows, 18);
    EXPECT_STREQ(gMsgTable[17].mName, "Data Alignment");
}

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The crash file is written relative to the working directory, so the test moves into a
        // fresh folder and keeps the old path for TearDown.
        mOldDir = std::filesystem::current_path();
        mFolder = TalvoTest::MakeTempDir("crash");
        std::filesystem::current_path(mFolder);
        SEHCatcher::mShowUI = false;  // the box would end the process
        // These statics outlive a test, so a demo file or upload name set by one test would
        // otherwise show up in the next.
        SEHCatcher::mHasDemoFile = false;
        SEHCatcher::mUploadFileName.clear();
        mApp.mProductVersion = "1.0";
    }
    void TearDown() override
    {
        SEHCatcher::mShowUI = true;
        std::filesystem::current_path(mOldDir);
    }

    // Declared before mApp, so the fakes are built first and destroyed last, and the application
    // has them for its whole life.
    TalvoTest::ScopedHostFakes mFakes;
    TestApp mApp;  // its constructor makes it the catcher's application
    std::filesystem::path mOldDir;
    std::string mFolder;
};

TEST_F(CrashTest, TheCrashTextGoesToCrashTxtWithTheApplicationsPart)
{
    // The filter takes no application argument. If this pointer led elsewhere, the application's
    // part of the text and mCrashed would not come from mApp.
    ASSERT_EQ(SEHCatcher::mApp, &mApp);
    SEHExceptionInfo info;
    info.mKind = 13;
    SEHCatcher::UnhandledExceptionFilter(&info);
    EXPECT_TRUE(mApp.mCrashed);
    const std::string text = TalvoTest::ReadFile(mFolder + "/crash.txt");
    EXPECT_EQ(text.rfind("Exception: Floating Point (code 0xd)", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n\r\nProduct: Kravella!\r\nVersion: 1.0\r\n"), std::string::npos) << text;
    // The text itself ends with \r\n, and the file gets one more \n after it.
    EXPECT_EQ(text.substr(text.size() - 3), "\r\n\n");
    EXPECT_FALSE(SEHCatcher::mHasDemoFile) << "no demo and no file from the hook";
}

TEST_F(CrashTest, ARecordedDemoIsEndedSavedAndNamedForTheReport)
{
    mApp.mDemoRecording = true;
    mApp.mDemoFileName = mFolder + "/crash.dmo";
    // The update count becomes the delta in the closing entry of the demo, so 3 here is the 3 in
    // the bytes checked below.
    mApp.mUpdateCount = 3;
    SEHExceptionInfo info;
    SEHCatcher::DoHandleDebugEvent(&info);
    EXPECT_TRUE(SEHCatcher::mHasDemoFile);
    EXPECT_EQ(SEHCatcher::mUploadFileName, mApp.mDemoFileName);
    EXPECT_FALSE(mApp.mDemoRecording);
    const std::string bytes = TalvoTest::ReadFile(mApp.mDemoFileName);
    // The size is checked first because the substr below would throw on an empty string.
    ASSERT_FALSE(bytes.empty());
    // The stream is one head: delta 3 (4 bits), long (0), 31 (5 bits).
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\xE3\x03", 2));
}

class HookApp : public TestApp {
public:
    std::string NotifyCrashHook() override { return "extra.log"; }
};

TEST(CrashHookTest, AFileNamedByTheHookGoesWithTheReport)
{
    TalvoTest::ScopedHostFakes fakes;
    const auto oldDir = std::filesystem::current_path();
    std::filesystem::current_path(TalvoTest::MakeTempDir("crashhook"));
    SEHCatcher::mShowUI = false;
    {
        // The inner scope ends the application while the box is still off and the temporary folder
        // is still current.
        HookApp app;
        SEHExceptionInfo info;
        SEHCatcher::DoHandleDebugEvent(&info);
        EXPECT_TRUE(SEHCatcher::mHasDemoFile);
        EXPECT_EQ(SEHCatcher::mUploadFileName, "extra.log");
    }
    SEHCatcher::mShowUI = true;
    std::filesystem::current_path(oldDir);
}

TEST(GameSEHInfoTest, StatesProductVersionUptimeModeAndThread)
{
    TalvoTest::ScopedHostFakes fakes;
    TestApp app;
    app.mProductVersion = "2.1";
    app.mIsWindowed = false;
    app.mPrimaryThreadId = 0x1A2B;
    // The fake clock counts milliseconds: 3725 seconds is one hour, two minutes and five seconds,
    // printed as 01:02:05.
    fakes.mClock.Advance((3600 + 2 * 60 + 5) * 1000);
    EXPECT_EQ(app.GetGameSEHInfo(), "Product: Kravella!\r\nVersion: 2.1\r\nTime Loaded: 01:02:05\r\nFullscreen: "
                                    "Yes\r\nPrimary ThreadId: 1A2B\r\n");
}

TEST(LeakReportTest, ListsEachBlockInAddressOrderAndTheTotal)
{
    TalvoAllocMap map;
    // The map is given addresses and sizes, and the array merely supplies addresses of known
    // order. The higher one is added first, so a report in order of insertion would fail.
    static const char blocks[4] = {};
    map.Add(&blocks[2], 2, "b.cpp", 20);
    map.Add(&blocks[0], 1, "a.cpp", 10);
    EXPECT_EQ(map.BuildReport("Sat Dec 26 02:20:09 2026\n"),
              "Memory Leak Report for Sat Dec 26 02:20:09 2026\n"
              "a.cpp(10) : Leak 1 byte\n"
              "b.cpp(20) : Leak 2 bytes\n" +
                  std::string(59, '-') + "\nTotal Unfreed: 3 bytes\n\n");
    EXPECT_TRUE(gTalvoAllocMapValid) << "a map of its own leaves the program's alone";
}

// RecordLaunch is a plain function with nowhere else to keep what it receives, so the list is
// global and a test that reads it has to clear it first.
std::vector<std::string> gLaunched;
void RecordLaunch(const char* url)
{
    gLaunched.emplace_back(url);
}

TEST(OpenURLTest, APendingAddressIsNotLaunchedAgainAndKeepsItsShutdownChoice)
{
    TalvoTest::ScopedHostFakes fakes;
    TestApp app;
    gLaunched.clear();
    app.mURLLauncher = &RecordLaunch;
    EXPECT_TRUE(app.OpenURL("https://example.org/help", true));
    EXPECT_TRUE(app.mIsOpeningURL);
    EXPECT_EQ(app.mOpeningURLTime, GetTickCount());
    // The same address while still pending returns true without a second launch, and the false
    // passed here does not replace the earlier true.
    EXPECT_TRUE(app.OpenURL("https://example.org/help", false));
    EXPECT_EQ(gLaunched.size(), 1u);
    EXPECT_TRUE(app.mShutdownOnURLOpen);

    // A different address replaces the pending one: it is launched, and its own shutdown choice
    // takes over.
    EXPECT_TRUE(app.OpenURL("https://example.org/other", false));
    EXPECT_EQ(gLaunched, (std::vector<std::string>{"https://example.org/help", "https://example.org/other"}));
    EXPECT_EQ(app.mOpeningURL, "https://example.org/other");
    EXPECT_FALSE(app.mShutdownOnURLOpen);

    app.URLOpenFailed(app.mOpeningURL);
    EXPECT_FALSE(app.mIsOpeningURL);
    EXPECT_FALSE(app.mShutdown);
}

TEST(OpenURLTest, SuccessShutsDownWhenAskedTo)
{
    TalvoTest::ScopedHostFakes fakes;
    TestApp app;
    app.mURLLauncher = &RecordLaunch;
    app.OpenURL("https://example.org", true);
    app.URLOpenSucceeded("https://example.org");
    EXPECT_FALSE(app.mIsOpeningURL);
    EXPECT_TRUE(app.mShutdown);
}

} // namespace
