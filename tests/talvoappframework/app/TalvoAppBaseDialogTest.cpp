/*
 * Exercises the application base's dialogs, string table and message boxes against fake host
 * services. DoDialog and KillDialog are checked from several sides: the dialog registry, the
 * widget manager, the deferred deletion queue and the notifications the application receives.
 * Popup and MsgBox end in a fake box host that records each request and hands back a preset
 * answer. Calls that end the process run as death tests, where the exit status is what gets
 * compared.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/widgets/Dialog.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "talvoappframework/platform/HostServices.h"
#include "talvoappframework/platform/MessageBoxHost.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace Talvo;
using TalvoTest::TestApp;

// The overrides record and do not forward, so a test sees the ids just as the application gets
// them, in order of arrival and with the button's offset already added to the dialog id.
class ButtonRecordingApp : public TestApp {
public:
    void ButtonPress(int id) override { mPressed.push_back(id); }
    void ButtonDepress(int id) override { mDepressed.push_back(id); }
    void ModalOpen() override { ++mModalOpens; }
    void ModalClose() override { ++mModalCloses; }

    std::vector<int> mPressed;
    std::vector<int> mDepressed;
    int mModalOpens = 0;
    int mModalCloses = 0;
};

class DialogTest : public ::testing::Test {
protected:
    // Declared before the application so that the fakes are in place when its constructor runs and
    // are still there during its destructor.
    TalvoTest::ScopedHostFakes mFakes;
    ButtonRecordingApp mApp;
};

struct StringCase {
    const char* key;
    const char* defaultText;
};

const StringCase kReaders[] = {
    {"FATAL_ERROR", "FATAL ERROR"},
    {"FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: "},
    {"PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 16 bit."},
    {"HARDWARE_ACCEL_CONFIRMATION", "Hardware Acceleration Confirmation"},
    {"INVALID_COMMANDLINE_PARAM", "Invalid command line parameter: "},
};

TEST_F(DialogTest, StringTableGivesEveryReaderItsDefault)
{
    // A lookup passes when the key is absent, or when its entry happens to equal the default.
    for (const StringCase& c : kReaders)
        EXPECT_EQ(mApp.GetString(c.key, c.defaultText), c.defaultText) << c.key;
    // The constructor's own entries are there, under keys nobody reads.
    EXPECT_EQ(mApp.GetString("DIALOG_BUTTON_OK", "?"), "OK");
    // Counted after the lookups, so a GetString that inserted the keys it failed to find would
    // show up here as a larger table.
    EXPECT_EQ(mApp.mStringTable.size(), 8u);
}

TEST_F(DialogTest, SetStringReplacesAndGetStringNarrows)
{
    mApp.SetString("FATAL_ERROR", L"Fehler \u00e9");
    // U+00E9 comes back as the single byte E9, not as the two bytes C3 A9 it would have in UTF-8.
    EXPECT_EQ(mApp.GetString("FATAL_ERROR", "FATAL ERROR"), "Fehler \xe9");
    mApp.SetString("FATAL_ERROR", L"Again");
    EXPECT_EQ(mApp.GetString("FATAL_ERROR", "FATAL ERROR"), "Again");
}

TEST_F(DialogTest, UnsizedDialogIsCentredAtAFifthOfTheHeight)
{
    Dialog* dialog = mApp.DoDialog(5, false, "Header", "Lines", "", Dialog::BUTTONS_OK_CANCEL);
    // The numbers follow from an 800 by 600 screen: x is (800 - 400) / 2 = 200 and y is 600 / 5 =
    // 120.
    EXPECT_EQ(dialog->mX, 200);
    EXPECT_EQ(dialog->mY, 120);
    EXPECT_EQ(dialog->mWidth, 400);
    EXPECT_EQ(dialog->mHeight, dialog->GetPreferredHeight(400));
    EXPECT_TRUE(mApp.mWidgetManager->HasWidget(dialog));
    EXPECT_EQ(mApp.GetDialog(5), dialog);
}

TEST_F(DialogTest, DoDialogTwiceLeavesOneAndQueuesTheFirstForDeletion)
{
    Dialog* first = mApp.DoDialog(5, false, "A", "", "", 0);
    Dialog* second = mApp.DoDialog(5, false, "B", "", "", 0);
    EXPECT_EQ(mApp.GetDialogCount(), 1);
    EXPECT_EQ(mApp.GetDialog(5), second);
    // Replacing a dialog takes the old one out of the widget manager at once, but the object stays
    // allocated until the deletion queue is processed. Code still running inside the first dialog
    // can therefore return normally.
    EXPECT_FALSE(mApp.mWidgetManager->HasWidget(first));
    ASSERT_EQ(mApp.mDeferredDeletes.size(), 1u);
    EXPECT_EQ(mApp.mDeferredDeletes.front().mWidget, first);
}

TEST_F(DialogTest, KillWithoutFlagsOnlyUnregisters)
{
    Dialog* dialog = mApp.DoDialog(7, false, "A", "", "", 0);
    EXPECT_TRUE(mApp.KillDialog(7, false, false));
    EXPECT_EQ(mApp.GetDialog(7), nullptr);
    EXPECT_TRUE(mApp.mWidgetManager->HasWidget(dialog));
    EXPECT_TRUE(mApp.mDeferredDeletes.empty());
    // The id was unregistered by the first call, so a second kill finds nothing and reports false.
    EXPECT_FALSE(mApp.KillDialog(7));
    // With both flags false nobody else disposes of the dialog. The test has to remove it before
    // deleting it, or the manager would keep a dangling pointer.
    mApp.mWidgetManager->RemoveWidget(dialog);
    delete dialog;
}

TEST_F(DialogTest, KillTurnsAResultOfMinusOneIntoZeroAndKeepsAnyOther)
{
    Dialog* answered = mApp.DoDialog(1, false, "", "", "", 0);
    Dialog* open = mApp.DoDialog(2, false, "", "", "", 0);
    answered->mResult = -1;
    mApp.KillDialog(1);
    mApp.KillDialog(2);
    // Both results can be read after the kill because the dialogs are merely queued for deletion.
    // Only -1 is rewritten; a dialog nobody answered keeps kNoResult, so the two cases stay
    // distinguishable.
    EXPECT_EQ(answered->mResult, 0);
    EXPECT_EQ(open->mResult, Dialog::kNoResult);
}

TEST_F(DialogTest, ModalDialogOpensAndClosesOnceAndRestoresTheBaseModal)
{
    Widget* before = mApp.mWidgetManager->mBaseModalWidget;
    Dialog* dialog = mApp.DoDialog(3, true, "", "", "", 1);
    EXPECT_EQ(mApp.mWidgetManager->mBaseModalWidget, dialog);
    mApp.KillDialog(3);
    EXPECT_EQ(mApp.mModalOpens, 1);
    EXPECT_EQ(mApp.mModalCloses, 1);
    EXPECT_EQ(mApp.mWidgetManager->mBaseModalWidget, before);
}

TEST_F(DialogTest, DialogButtonsReachTheApplicationOffsetByTheirDialogId)
{
    Dialog* dialog = mApp.DoDialog(5, false, "", "", "", Dialog::BUTTONS_YES_NO);
    dialog->ButtonPress(Dialog::ID_NO);
    dialog->ButtonDepress(Dialog::ID_NO);
    dialog->ButtonPress(Dialog::ID_YES);
    dialog->ButtonPress(42);  // not a dialog button: not reported
    // For dialog 5 the no button arrives as 3000 + 5 and the yes button as 2000 + 5, in the order
    // they were pressed.
    EXPECT_EQ(mApp.mPressed, (std::vector<int>{3005, 2005}));
    EXPECT_EQ(mApp.mDepressed, std::vector<int>{3005});
    // The yes button was pressed later but not released. The result is still no, which shows that
    // the release sets it and a press does not.
    EXPECT_EQ(dialog->mResult, Dialog::ID_NO);
}

TEST_F(DialogTest, WaitForResultStepsTheLoopUntilAButtonIsReleased)
{
    Dialog* dialog = mApp.DoDialog(9, true, "", "", "", Dialog::BUTTONS_OK_CANCEL);
    int ticks = 0;
    // This hook runs inside the loop that WaitForResult drives, so the third update can release
    // the button while the call below is still waiting.
    mApp.mOnUpdate = [&] {
        if (++ticks == 3)
            dialog->ButtonDepress(Dialog::ID_OK);
    };
    mApp.mDisplayPacedUpdates = false;
    // Each sleep moves the fake clock, so the nested loop makes progress.
    EXPECT_EQ(dialog->WaitForResult(true), Dialog::ID_OK);
    EXPECT_EQ(mApp.GetDialog(9), nullptr);
    EXPECT_EQ(mApp.mStepDepth, 0);
}

TEST_F(DialogTest, PopupIsAStopBoxTitledFromTheStringTable)
{
    mApp.Popup(std::string("Something broke"));
    ASSERT_EQ(mFakes.mBox.mShown.size(), 1u);
    EXPECT_EQ(mFakes.mBox.mShown[0].mCaption, "FATAL ERROR");
    EXPECT_EQ(mFakes.mBox.mShown[0].mText, "Something broke");
    EXPECT_EQ(mFakes.mBox.mShown[0].mKind, AlertKind::Stop);

    mApp.Shutdown();
    mApp.Popup(std::string("not while shutting down"));
    // The count is still one: a popup requested after Shutdown is dropped, not shown late.
    EXPECT_EQ(mFakes.mBox.mShown.size(), 1u);
}

TEST_F(DialogTest, MsgBoxReturnsTheAnswerAndEndPopupClearsKeysAndBacklog)
{
    mApp.mWidgetManager->mKeysDown[65] = true;
    mApp.mTimeBank = 150;
    mFakes.mBox.mAnswer = 2;
    // The host's answer 2 comes back as 7, so MsgBox translates the answer into its own return
    // code instead of passing it through.
    EXPECT_EQ(mApp.MsgBox(std::string("Keep it?"), std::string("Question"), 36), 7);
    EXPECT_FALSE(mApp.mWidgetManager->mKeysDown[65]);
    // Without the reset, the 150 ms in the bank would run as a burst of 15 ticks of 10 ms once the
    // box is gone.
    EXPECT_EQ(mApp.mTimeBank, 0.0);
    EXPECT_FALSE(mApp.mNoDefer) << "a box over a window leaves the queue open";
}

TEST_F(DialogTest, WideTextIsShownWhole)
{
    const std::wstring text(600, L'\u00fc');
    mApp.MsgBox(text, L"Title", 0);
    ASSERT_EQ(mFakes.mBox.mShown.size(), 1u);
    EXPECT_EQ(mFakes.mBox.mShown[0].mText.size(), 1200u);  // two UTF-8 bytes each
}

TEST_F(DialogTest, BoxOverFullScreenHoldsTheQueueClosedUntilItEnds)
{
    mApp.mDDInterface = new DDInterface(&mApp);
    mApp.mDDInterface->mIsWindowed = false;
    bool noDeferDuringBox = false;
    // Samples mNoDefer while the box is up, since the flag is already cleared again when Popup
    // returns. A local class cannot use the test's variables directly, hence the pointers.
    class Probe : public MessageBoxHost {
    public:
        explicit Probe(TestApp* app, bool* seen) : mApp(app), mSeen(seen) {}
        int Show(const MessageBoxRequest&) override
        {
            *mSeen = mApp->mNoDefer;
            return 1;
        }
        TestApp* mApp;
        bool* mSeen;
    } probe(&mApp, &noDeferDuringBox);
    HostServices::SetMessageBoxHost(&probe);
    mApp.Popup(std::string("x"));
    // The fake goes back in before the probe leaves scope; otherwise the host services would point
    // at a dead stack object.
    HostServices::SetMessageBoxHost(&mFakes.mBox);
    EXPECT_TRUE(noDeferDuringBox);
    EXPECT_FALSE(mApp.mNoDefer);
}

TEST_F(DialogTest, BoxesAskedForOnTheLoadingThreadAreShownByTheMainThread)
{
    // Makes this thread the main one, so that the popup below is recognised as coming from another
    // thread.
    mApp.mPrimaryThreadId = GetCurrentThreadId();
    std::thread([&] { mApp.Popup(std::string("from the loader")); }).join();
    EXPECT_TRUE(mFakes.mBox.mShown.empty());
    mApp.mStepPhase = 1;
    mApp.UpdateAppStep(nullptr);
    ASSERT_EQ(mFakes.mBox.mShown.size(), 1u);
    EXPECT_EQ(mFakes.mBox.mShown[0].mText, "from the loader");
    EXPECT_FALSE(mApp.mShutdown) << "a plain popup does not end the run";
}

using DialogDeathTest = DialogTest;

TEST_F(DialogDeathTest, DoExitEndsWithANonZeroStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Status 0 is replaced by 1, while a non-zero status such as 3 passes through unchanged.
    EXPECT_EXIT(mApp.DoExit(0), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(mApp.DoExit(3), ::testing::ExitedWithCode(3), "");
}

TEST_F(DialogDeathTest, MissingManifestShowsTheErrorAndExitsNonZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A box shown in the child process is recorded in that process's memory, so the parent can
    // check just the exit status.
    EXPECT_EXIT(mApp.LoadResourceManifest(), ::testing::ExitedWithCode(1), "");
}

} // namespace
