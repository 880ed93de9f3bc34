/*
 * Tests how input is recorded into a bit stream, saved, loaded and played back at the same update
 * counts. Most tests write commands while mDemoRecording is set, call Replay to rewind the same
 * application, and then step mUpdateCount with ProcessDemo or DoUpdateFrames while a
 * RecordingWidget lists what arrives. The file tests add a temporary folder and a product version,
 * and the command line tests cover the switches that choose the mode. The order of calls matters
 * throughout, since a read moves the stream's position.
 */
#include "talvoappframework/app/DemoFile.h"

#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestApp.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace Talvo;
using TalvoTest::RecordingWidget;
using TalvoTest::TestApp;

tagMSG Message(uint32_t message, uint32_t wParam = 0, int32_t lParam = 0)
{
    tagMSG msg;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return msg;  // hwnd null: the fixture's application has no window either
}

// Packs a mouse position as the messages carry it, y in the upper 16 bits and x in the lower. The
// mask keeps a negative x from overwriting y. Position(131, 69) gives 0x00450083.
int32_t Position(int x, int y)
{
    return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF));
}

// One command head as the stream holds it.
struct Head {
    int  delta;
    bool isShort;
    int  number;
    bool operator==(const Head&) const = default;
};

// Reads four bits of delta, one flag bit, and then a number of one bit for a short command or five
// for a long one, so a head takes 6 or 10 bits. The position ends at the command's own data, which
// must be read before the next head.
Head ReadHead(const Buffer& stream)
{
    Head head;
    head.delta = stream.ReadNumBits(4, false);
    head.isShort = stream.ReadNumBits(1, false) == 1;
    head.number = stream.ReadNumBits(head.isShort ? 1 : 5, false);
    return head;
}

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const TRect<int> screen(0, 0, 800, 600);
        // Both rectangles are the same, so positions in the messages equal widget coordinates.
        mApp.mWidgetManager->Resize(screen, screen);
        mWidget.Resize(0, 0, 800, 600);
        mApp.mWidgetManager->AddWidget(&mWidget);
        // Without the focus the key events would not reach mWidget.
        mApp.mWidgetManager->SetFocus(&mWidget);
        mApp.mDemoRecording = true;
    }
    // mWidget is a member and is destroyed before mApp, so the manager has to let go of it here.
    void TearDown() override { mApp.mWidgetManager->RemoveWidget(&mWidget); }

    // Turns the recording into a playback of itself from update 0.
    void Replay()
    {
        mApp.mDemoRecording = false;
        mApp.mDemoPlaying = true;
        mApp.mDemoBuffer.SeekFront();
        // Deltas count from the previous command and short moves from the previous mouse position,
        // so both start again from zero along with the update count.
        mApp.mLastDemoUpdateCnt = 0;
        mApp.mUpdateCount = 0;
        mApp.mDemoMouseX = 0;
        mApp.mDemoMouseY = 0;
        mApp.mDemoNeedsCommand = true;
    }

    // Declared first, so the fakes exist before the application is built and outlast it.
    TalvoTest::ScopedHostFakes mFakes;
    TestApp mApp;
    RecordingWidget mWidget;
};

// A delta has four bits and reaches 15 at most, so a gap of 40 is split as 15 + 15 + 10, with idle
// commands carrying the first two parts.
TEST_F(DemoTest, AGapOfFortyUpdatesIsTwoFillersAndADeltaOfTen)
{
    mApp.mUpdateCount = 40;
    mApp.WriteDemoMessage(Message(WM_KEYDOWN, 'A'));
    const Buffer& stream = mApp.mDemoBuffer;
    stream.SeekFront();
    EXPECT_EQ(ReadHead(stream), (Head{15, false, TalvoAppBase::DEMO_IDLE}));
    EXPECT_EQ(ReadHead(stream), (Head{15, false, TalvoAppBase::DEMO_IDLE}));
    EXPECT_EQ(ReadHead(stream), (Head{10, false, TalvoAppBase::DEMO_KEY_DOWN}));
    EXPECT_EQ(stream.ReadNumBits(8, false), 'A');
    EXPECT_EQ(mApp.mLastDemoUpdateCnt, 40);
}

// A short move holds two signed six-bit numbers, which end at 31. From (100, 100) to (131, 69) is
// (31, -31) and fits; the next step of 32 does not, so the position itself is written in twice
// twelve bits.
TEST_F(DemoTest, SmallMovesAreRelativeShortCommandsAndLargeOnesAbsolute)
{
    mApp.mDemoMouseX = 100;
    mApp.mDemoMouseY = 100;
    mApp.WriteDemoMessage(Message(WM_MOUSEMOVE, 0, Position(131, 69)));   // (31, -31)
    mApp.WriteDemoMessage(Message(WM_MOUSEMOVE, 0, Position(163, 69)));   // (32, 0)
    mApp.WriteDemoMessage(Message(WM_MOUSEMOVE, 0, Position(163, 69)));   // no movement, nothing
    const Buffer& stream = mApp.mDemoBuffer;
    stream.SeekFront();
    EXPECT_EQ(ReadHead(stream), (Head{0, true, TalvoAppBase::DEMO_SHORT_MOUSE_MOVE}));
    EXPECT_EQ(stream.ReadNumBits(6, true), 31);
    EXPECT_EQ(stream.ReadNumBits(6, true), -31);
    EXPECT_EQ(ReadHead(stream), (Head{0, false, TalvoAppBase::DEMO_MOUSE_POSITION}));
    EXPECT_EQ(stream.ReadNumBits(12, false), 163);
    EXPECT_EQ(stream.ReadNumBits(12, false), 69);
    // Reaching the end here shows that the third message, which did not move the mouse, wrote
    // nothing.
    EXPECT_TRUE(stream.AtEnd());
}

// Records input at updates 0, 3 and 20 and checks that each group comes out at its own update.
// Right button events show negative click counts: -2 for the double click, -1 for the release.
TEST_F(DemoTest, PlaybackFeedsTheRecordedInputAtTheRecordedUpdates)
{
    mApp.WriteDemoMessage(Message(WM_MOUSEMOVE, 0, Position(10, 20)));
    mApp.WriteDemoMessage(Message(WM_RBUTTONDBLCLK, 0, Position(12, 20)));
    mApp.mUpdateCount = 3;
    mApp.WriteDemoMessage(Message(WM_RBUTTONUP, 0, Position(500, 400)));
    mApp.WriteDemoMessage(Message(WM_CHAR, 'x'));
    mApp.mUpdateCount = 20;
    // The wheel distance sits in the upper 16 bits, and 120 makes one step, so -240 arrives as -2.
    mApp.WriteDemoMessage(Message(WM_MOUSEWHEEL, static_cast<uint32_t>(-240) << 16));
    mApp.WriteDemoMessage(Message(WM_KEYUP, 'X'));

    Replay();
    mApp.ProcessDemo();
    EXPECT_EQ(mWidget.mEvents,
              (std::vector<std::string>{"MouseMove 10,20", "MouseMove 12,20", "MouseDown 12,20 -2"}));
    mWidget.mEvents.clear();

    mApp.mUpdateCount = 2;
    mApp.ProcessDemo();
    EXPECT_TRUE(mWidget.mEvents.empty()) << "nothing is due before update 3";
    mApp.mUpdateCount = 3;
    mApp.ProcessDemo();
    // With the right button held the move is a drag, which the widget keeps to itself.
    EXPECT_EQ(mWidget.mEvents, (std::vector<std::string>{"MouseUp 500,400 -1", "KeyChar 120"}));
    // The manager still follows the pointer to the release position, although the widget listed no
    // move.
    EXPECT_EQ(mApp.mWidgetManager->mLastMouseX, 500);
    EXPECT_EQ(mApp.mWidgetManager->mLastMouseY, 400);
    mWidget.mEvents.clear();

    // The main loop consumes the filler of the long gap on its way.
    for (mApp.mUpdateCount = 4; mApp.mUpdateCount < 20; ++mApp.mUpdateCount)
        mApp.ProcessDemo();
    // The gap from 3 to 20 is 17: a filler of 15 falls due at update 18 and the wheel 2 later, so
    // the widget hears nothing before 20.
    EXPECT_TRUE(mWidget.mEvents.empty());
    mApp.ProcessDemo();
    EXPECT_EQ(mWidget.mEvents, (std::vector<std::string>{"MouseWheel -2", "KeyUp 88"}));
    EXPECT_TRUE(mApp.mDemoBuffer.AtEnd());
}

TEST_F(DemoTest, ReplayedActivationAndSizeChangeTheFocusAndMute)
{
    mApp.WriteDemoMessage(Message(WM_ACTIVATEAPP, 0));
    // A wParam of 0 above means the application lost activation; 1 here means the window was
    // minimized.
    mApp.WriteDemoMessage(Message(WM_SIZE, 1));
    mApp.DemoSyncRefreshRate();  // windowed at the display's rate

    // The live state is set to differ from the recording, so the checks can only pass if playback
    // changes it. The final rate of 100 comes from the stream, not from the 1 set here.
    mApp.mActive = true;
    mApp.mSyncRefreshRate = 1;
    Replay();
    mApp.mIsWindowed = false;
    mApp.ProcessDemo();
    EXPECT_FALSE(mApp.mActive);
    EXPECT_TRUE(mApp.mMinimized);
    EXPECT_TRUE(mApp.IsMuted());
    EXPECT_TRUE(mApp.mIsWindowed);
    EXPECT_EQ(mApp.mSyncRefreshRate, 100);
}

// While recording, DemoSyncString leaves the text alone and stores it. In playback GetClipboard
// takes that same entry, so the two calls are interchangeable as far as the stream is concerned.
TEST_F(DemoTest, SyncedTextIsRecordedAndPlayedBackInsteadOfTheLiveOne)
{
    std::string text = "recorded";
    mApp.DemoSyncString(&text);
    EXPECT_EQ(text, "recorded");

    Replay();
    EXPECT_EQ(mApp.GetClipboard(), "recorded") << "the clipboard is not read while playing";
    EXPECT_TRUE(mApp.mDemoPlaying);
}

// The stream holds a key command where the call expects text. Reading on would take the bits of
// one command for another, so playback ends.
TEST_F(DemoTest, ASyncTheStreamDoesNotHoldStopsThePlayback)
{
    mApp.WriteDemoMessage(Message(WM_KEYDOWN, 'A'));
    Replay();
    std::string text = "live";
    mApp.DemoSyncString(&text);
    EXPECT_FALSE(mApp.mDemoPlaying) << "a stream out of step cannot be read on";
}

class DemoFileTest : public DemoTest {
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        mFolder = TalvoTest::MakeTempDir("demo");
        mApp.mDemoFileName = mFolder + "/talvoapp.dmo";
        // The version goes into the file and is compared on loading, so the player must carry the
        // same one.
        mApp.mProductVersion = "1.0.2";
    }

    std::string mFolder;
};

TEST_F(DemoFileTest, ARecordingReadsBackWithItsSeedCountAndStream)
{
    mApp.mStartSeed = 1234;
    mApp.mDemoNameValueList = {{"level", 7}};
    mApp.DemoSyncRefreshRate();
    mApp.mUpdateCount = 5;
    mApp.WriteDemoMessage(Message(WM_KEYDOWN, 'Q'));
    // The count moves past the last command at update 5, and the saved total has to be this 9.
    mApp.mUpdateCount = 9;
    // Copied before saving, so the loaded stream is compared with the bits as they were recorded.
    const Buffer written = mApp.mDemoBuffer;
    mApp.WriteDemoBuffer();

    TestApp player;
    player.mDemoFileName = mApp.mDemoFileName;
    player.mProductVersion = "1.0.2";
    std::string error;
    ASSERT_TRUE(player.ReadDemoBuffer(error)) << error;
    EXPECT_EQ(player.mStartSeed, 1234);
    EXPECT_EQ(player.mDemoTotalUpdates, 9);
    EXPECT_EQ(player.mDemoNameValueList, (std::list<std::pair<std::string, int>>{{"level", 7}}));
    EXPECT_EQ(player.mDemoBuffer.mData, written.mData);
    EXPECT_EQ(player.mDemoBuffer.mReadBit, 0);
}

// Adds up the layout for a recording without input: the parts come to 35 bytes, with the version
// text's length at offset 12, the header block at 19 and its entry count at 23. The damaged files
// of the next test rely on these offsets.
TEST_F(DemoFileTest, AnEmptyRecordingIsAValidFileWithTheVideoDataCommand)
{
    mApp.DemoSyncRefreshRate();
    mApp.WriteDemoBuffer();
    const std::string bytes = TalvoTest::ReadFile(mApp.mDemoFileName);
    // Id, version 2, seed, version text, header block (a zero count), update count, stream.
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 + 2 + 5 + 4 + 4 + 4 + 4);
    // The explicit lengths are needed because the literals contain zero bytes, at which a plain
    // conversion would stop.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x78\xEF\xBE\x42\x02\x00\x00\x00", 8));
    EXPECT_EQ(bytes.substr(12, 7), std::string("\x05\x00" "1.0.2", 7));

    DemoFile file;
    std::string error;
    ASSERT_TRUE(file.Parse(std::vector<uint8_t>(bytes.begin(), bytes.end()), "1.0.2", &error)) << error;
    file.mStream.SeekFront();
    EXPECT_EQ(ReadHead(file.mStream), (Head{0, false, TalvoAppBase::DEMO_VIDEO_DATA}));
}

// Checks the three kinds of refusal: a missing file, a file for another product version, and
// damaged content. Each damaged case changes one thing in the same good file, so a refusal comes
// from that change.
TEST_F(DemoFileTest, BadFilesAreRefusedWithTheirReason)
{
    std::string error;
    EXPECT_FALSE(mApp.ReadDemoBuffer(error));
    EXPECT_EQ(error, "Demo file not found: " + mApp.mDemoFileName);

    mApp.DemoSyncRefreshRate();
    mApp.WriteDemoBuffer();
    const std::string good = TalvoTest::ReadFile(mApp.mDemoFileName);

    TestApp other;
    other.mDemoFileName = mApp.mDemoFileName;
    other.mProductVersion = "2.0";
    EXPECT_FALSE(other.ReadDemoBuffer(error));
    EXPECT_EQ(error, "This demo file appears to be for '1.0.2'");

    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string hugeCount = good;
    // Numbers are stored lowest byte first, so this turns a count of 0 into 127.
    hugeCount[23] = '\x7F';  // the header block's entry count: no entries follow
    // Cutting at 10 bytes ends inside the seed, which spans offsets 8 to 11. Dropping the last 4
    // leaves no stream, and a block length of 0xFFFF is far beyond the 35 bytes present.
    const Case cases[] = {
        {"wrong id", "\x79" + good.substr(1)},
        {"cut in the head", good.substr(0, 10)},
        {"no stream", good.substr(0, good.size() - 4)},
        {"header block longer than the file", good.substr(0, 19) + std::string("\xFF\xFF\x00\x00", 4) + good.substr(23)},
        {"more entries than the block holds", hugeCount},
    };
    for (const Case& c : cases) {
        DemoFile file;
        std::string reason;
        EXPECT_FALSE(file.Parse(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()), "1.0.2", &reason)) << c.name;
        EXPECT_EQ(reason, "Invalid demo file.") << c.name;
    }
}

TEST_F(DemoFileTest, MaxDemoFileNumDeletesTheOldestBeyondTheKeptCount)
{
    for (int n : {3, 4, 9})
        ASSERT_TRUE(TalvoTest::WriteFile(mFolder + "/talvoapp" + std::to_string(n) + ".dmo", "x"));
    // Neither of these two may count: one has no number, and the other has a different extension
    // and would otherwise raise the highest number to 12.
    ASSERT_TRUE(TalvoTest::WriteFile(mFolder + "/talvoappx.dmo", "x"));
    ASSERT_TRUE(TalvoTest::WriteFile(mFolder + "/talvoapp12.txt", "x"));
    const std::string prefix = mFolder + "/talvoapp";

    EXPECT_EQ(mApp.GetMaxDemoFileNum(prefix, 3, false), 9);
    EXPECT_TRUE(std::filesystem::exists(prefix + "3.dmo")) << "nothing is deleted without the flag";
    // With three files and a limit of 3, the flag removes number 3 and leaves 4 and 9, one fewer
    // than the limit. The result is still the highest number found.
    EXPECT_EQ(mApp.GetMaxDemoFileNum(prefix, 3, true), 9);
    EXPECT_FALSE(std::filesystem::exists(prefix + "3.dmo"));
    EXPECT_TRUE(std::filesystem::exists(prefix + "4.dmo"));
    // A prefix that matches no file gives 0.
    EXPECT_EQ(mApp.GetMaxDemoFileNum(mFolder + "/none", 3, true), 0);
}

// Records the parameters instead of acting on them.
class CmdLineApp : public TestApp {
public:
    void HandleCmdLineParam(const std::string& name, const std::string& value) override
    {
        // The bar keeps an empty value visible, as in "-play|".
        mParams.push_back(name + "|" + value);
    }
    std::vector<std::string> mParams;
};

TEST(CmdLineTest, ParametersSplitAtBlanksOutsideQuotesAndAtTheFirstEquals)
{
    TalvoTest::ScopedHostFakes fakes;
    CmdLineApp app;
    // Two blanks in a row make no empty parameter. Quotes may enclose just the value or the whole
    // parameter and are dropped, and only the first equals sign splits, so -x=1=2 has the value
    // 1=2.
    app.ParseCmdLine("-play  -demofile=\"my demo.dmo\" \"-changedir=/a b\" -x=1=2 last");
    EXPECT_EQ(app.mParams, (std::vector<std::string>{"-play|", "-demofile|my demo.dmo", "-changedir|/a b",
                                                     "-x|1=2", "last|"}));
}

TEST(CmdLineTest, SwitchesChooseTheDemoModeAndFile)
{
    TalvoTest::ScopedHostFakes fakes;
    TestApp app;
    SetAppDataFolder("/data/Kravella/");
    app.HandleCmdLineParam("-demofile", "run.dmo");
    EXPECT_EQ(app.mDemoFileName, "/data/Kravella/run.dmo") << "a relative name goes to the data folder";
    // A path with a drive letter counts as absolute and is kept as it stands.
    app.HandleCmdLineParam("-demofile", "C:\\run.dmo");
    EXPECT_EQ(app.mDemoFileName, "C:\\run.dmo");
    app.HandleCmdLineParam("-record", "");
    EXPECT_TRUE(app.mDemoRecording);
    app.HandleCmdLineParam("-play", "");
    EXPECT_TRUE(app.mDemoPlaying);
    EXPECT_FALSE(app.mDemoRecording) << "never both";
    app.HandleCmdLineParam("-screensaver", "");
    EXPECT_TRUE(app.IsScreenSaver());
    app.HandleCmdLineParam("-changedir", "/tmp/x");
    EXPECT_EQ(app.mStartDir, "/tmp/x");
    // The data folder is global state, so it is emptied again for the tests that follow.
    SetAppDataFolder("");
}

} // namespace

namespace {

// Records four settings calls with their results, then repeats them in the same order during
// playback. The value is erased in between, so an answer of 0x01020304 can only come from the
// stream.
TEST_F(DemoTest, SettingsReadsAndWritesReplayWithoutTheStore)
{
    mApp.RegistryWriteInteger("DemoValue", 0x01020304);
    int value = 0;
    ASSERT_TRUE(mApp.RegistryReadInteger("DemoValue", &value));
    EXPECT_FALSE(mApp.RegistryReadInteger("DemoMissing", &value));
    uint32_t type = 0;
    unsigned char big[4];
    // On entry the length tells how many bytes the caller has room for.
    uint32_t length = sizeof big;
    ASSERT_TRUE(mApp.RegistryRead("DemoValue", &type, big, &length));
    mApp.RegistryEraseValue("DemoValue");

    Replay();
    EXPECT_TRUE(mApp.RegistryWriteInteger("DemoValue", 7)) << "the recorded result";
    value = 0;
    EXPECT_TRUE(mApp.RegistryReadInteger("DemoValue", &value));
    EXPECT_EQ(value, 0x01020304) << "the recorded value, though the store no longer has it";
    EXPECT_FALSE(mApp.RegistryReadInteger("DemoMissing", &value));
    unsigned char small[2];
    // Two bytes cannot take the recorded four, so the call fails, yet it uses up its entry: the
    // stream is at its end and playback goes on.
    length = sizeof small;
    EXPECT_FALSE(mApp.RegistryRead("DemoValue", &type, small, &length)) << "too long for the caller";
    EXPECT_TRUE(mApp.mDemoBuffer.AtEnd());
    EXPECT_TRUE(mApp.mDemoPlaying);

    // From here on the stream has nothing left to give. A read fails and a write reports success,
    // and neither counts as a stream out of step.
    mApp.mManualShutdown = true;
    EXPECT_FALSE(mApp.RegistryReadInteger("DemoValue", &value)) << "after the user closed the window";
    EXPECT_TRUE(mApp.RegistryWriteInteger("DemoValue", 1));
    EXPECT_TRUE(mApp.mDemoPlaying);
    mApp.mDemoPlaying = false;
    mApp.RegistryEraseValue("DemoValue");
}

} // namespace

namespace {

// Sends messages through the deferred queue, which both delivers and records them, and then plays
// them back. DoUpdateFrames refuses to advance while commands for the current update are waiting,
// so ProcessDemo has to run first.
TEST_F(DemoTest, TheDispatchRecordsLiveInputThatPlaybackFeedsBeforeUpdates)
{
    mApp.mDeferredMessages.push_back(Message(WM_LBUTTONDOWN, 1, Position(40, 50)));
    mApp.ProcessDeferredMessages(false);
    EXPECT_EQ(mWidget.mEvents, (std::vector<std::string>{"MouseMove 40,50", "MouseDown 40,50 1"}));
    mWidget.mEvents.clear();
    mApp.mUpdateCount = 2;
    mApp.mDeferredMessages.push_back(Message(WM_KEYDOWN, 'B'));
    mApp.ProcessDeferredMessages(false);
    mWidget.mEvents.clear();

    Replay();
    // Cleared so that the later check can see the recorded entry set it again.
    mApp.mMouseIn = false;
    mApp.mWidgetManager->mLastMouseX = 0;  // so the replayed move is a move again
    mApp.mWidgetManager->mLastMouseY = 0;
    // The recording ended with the left button held, and a move with a button down would be a drag
    // that the widget does not list.
    mApp.mWidgetManager->mDownButtons = 0;
    mApp.mDeferredMessages.push_back(Message(WM_KEYDOWN, 'Z'));
    mApp.ProcessDeferredMessages(false);
    EXPECT_TRUE(mWidget.mEvents.empty()) << "live input is not delivered while a demo plays";

    EXPECT_FALSE(mApp.DoUpdateFrames()) << "commands due at update 0 come first";
    mApp.ProcessDemo();
    EXPECT_EQ(mWidget.mEvents, (std::vector<std::string>{"MouseMove 40,50", "MouseDown 40,50 1"}));
    EXPECT_TRUE(mApp.mMouseIn) << "the recorded pointer entry";
    EXPECT_TRUE(mApp.DoUpdateFrames());  // update 0 -> 1
    EXPECT_TRUE(mApp.DoUpdateFrames());  // 1 -> 2
    // The key is due at update 2, so the count stays there until ProcessDemo has fed it.
    EXPECT_FALSE(mApp.DoUpdateFrames());
    mApp.ProcessDemo();
    EXPECT_EQ(mWidget.mEvents.back(), "KeyDown 66");
    EXPECT_FALSE(mApp.mDemoPlaying) << "at the end of the recording the player takes over";
}

// Covers both orders of finishing. First this run's loader is early and must wait for the recorded
// update 1; then the recording gets there first and the updates must wait for the loader.
TEST_F(DemoTest, PlaybackHandsTheLoaderOverWhereTheRecordingDid)
{
    mApp.mUpdateCount = 1;
    mApp.WriteDemoLoaderDone();
    mApp.mUpdateCount = 3;
    // A later command keeps the recording going beyond the loader's entry.
    mApp.WriteDemoMessage(Message(WM_KEYDOWN, 'A'));

    Replay();
    mApp.mLoaderFinished = true;
    // Goes from update 0 to 1 without the handover, since the loader's entry has not been read
    // yet.
    EXPECT_TRUE(mApp.DoUpdateFrames());
    EXPECT_EQ(mApp.mCompletedCount, 0) << "this run's loader is done before the recording's was";
    mApp.ProcessDemo();
    EXPECT_TRUE(mApp.mDemoLoaderDone);
    EXPECT_TRUE(mApp.DoUpdateFrames());
    EXPECT_EQ(mApp.mCompletedCount, 1);

    Replay();
    mApp.mDemoLoaderDone = false;
    mApp.mLoaderFinished = false;
    mApp.mLoaderFinishHandled = false;
    // Starting at 1 makes the loader's entry due at once.
    mApp.mUpdateCount = 1;
    mApp.ProcessDemo();
    ASSERT_TRUE(mApp.mDemoLoaderDone);
    EXPECT_FALSE(mApp.DoUpdateFrames()) << "held until this run's loader catches up";
    mApp.mLoaderFinished = true;
    EXPECT_TRUE(mApp.DoUpdateFrames());
}

} // namespace

namespace {

TEST_F(DemoTest, PlayerKeysSetSpeedPauseAndSkipTargetsInsteadOfReachingTheGame)
{
    Replay();
    mApp.mDemoTotalUpdates = 20000;
    // Keys enter through the window procedure, as real ones do, so the empty queue below shows
    // that the player took them out before they were stored.
    const auto press = [](char c) { TalvoAppBase::WindowProc(nullptr, WM_CHAR, static_cast<uint8_t>(c), 0); };
    press('+');
    EXPECT_DOUBLE_EQ(mApp.mSpeedFactor, 1.5);
    press('-');
    press('-');
    // One step up and two down leave 1.5 / 1.5 / 1.5, which is one step below normal speed.
    EXPECT_DOUBLE_EQ(mApp.mSpeedFactor, 1.0 / 1.5);
    press('=');
    EXPECT_DOUBLE_EQ(mApp.mSpeedFactor, 1.0);
    press('p');
    EXPECT_TRUE(mApp.mHalted);
    press('P');
    EXPECT_FALSE(mApp.mHalted);
    press('9');
    // 5000 ms at 10 ms each are 500 updates, so the target is 19500.
    EXPECT_EQ(mApp.mDemoSkipTarget, 20000 - 500) << "five seconds of 10 ms updates before the end";
    press('0');
    EXPECT_EQ(mApp.mDemoSkipTarget, 20000);
    press('n');
    // The count is still 0 after Replay, so one update ahead is 1.
    EXPECT_EQ(mApp.mDemoSkipTarget, 1);
    EXPECT_TRUE(mApp.mDemoStepDraw);
    EXPECT_TRUE(mApp.mDeferredMessages.empty());
    EXPECT_TRUE(mWidget.mEvents.empty());
}

// Compares a single step with a long run. The step ends at update 1 with one draw and keeps its
// sound; the run delivers both keys, due at 5 and 50, within one call and is silent.
TEST_F(DemoTest, FastForwardRunsMutedToTheTargetThenUnmutes)
{
    mApp.mUpdateCount = 5;
    mApp.WriteDemoMessage(Message(WM_KEYDOWN, 'A'));
    mApp.mUpdateCount = 50;
    mApp.WriteDemoMessage(Message(WM_KEYDOWN, 'B'));

    Replay();
    mApp.DemoPlaybackKeyChar('n');  // one update, then draw
    EXPECT_TRUE(mApp.DemoFullSpeedStep(1.0));
    EXPECT_EQ(mApp.mUpdateCount, 1);
    EXPECT_EQ(mApp.mDraws, 1);
    EXPECT_FALSE(mApp.IsMuted()) << "a single step keeps the sound";

    mApp.DemoPlaybackKeyChar('m');
    EXPECT_TRUE(mApp.DemoFullSpeedStep(1.0));
    EXPECT_TRUE(mApp.IsMuted());
    EXPECT_EQ(mWidget.mEvents, (std::vector<std::string>{"KeyDown 65", "KeyDown 66"}));
    EXPECT_FALSE(mApp.mDemoPlaying) << "ran to the end of the recording";
    // With playback over there is nothing left to run, so this call returns false, and it is the
    // one that restores the sound.
    EXPECT_FALSE(mApp.DemoFullSpeedStep(1.0));
    EXPECT_FALSE(mApp.IsMuted()) << "the sound comes back once the run is over";
}

} // namespace

namespace {

TEST_F(DemoTest, PlaybackStartsInTheRecordedDisplayModeAndRate)
{
    mApp.mIsWindowed = false;
    mApp.mSyncRefreshRate = 75;
    mApp.DemoSyncRefreshRate();
    Replay();
    // The live mode and rate are set to differ from the recorded ones, so both must be taken from
    // the stream.
    mApp.mIsWindowed = true;
    mApp.mSyncRefreshRate = 60;
    mApp.ReadDemoVideoData();
    EXPECT_FALSE(mApp.mIsWindowed);
    EXPECT_EQ(mApp.mSyncRefreshRate, 75);
    EXPECT_TRUE(mApp.mDemoPlaying);

    Replay();  // a stream that begins with anything else is not ours
    mApp.mDemoBuffer.Clear();
    mApp.WriteDemoTimingBlock();
    // Together with the timing block these writes build a command head by hand: flag 0 for a long
    // command, then its number in five bits. It names a key where the video data is expected, so
    // playback stops.
    mApp.mDemoBuffer.WriteNumBits(0, 1);
    mApp.mDemoBuffer.WriteNumBits(TalvoAppBase::DEMO_KEY_DOWN, 5);
    mApp.ReadDemoVideoData();
    EXPECT_FALSE(mApp.mDemoPlaying);
}

} // namespace
