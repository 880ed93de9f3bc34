/*
 * Checks the message dialog: its button layout, colours, result reporting, dragging and waiting.
 * Make builds each fixture dialog with fixed fonts and keeps it in mDialogs, so the expected sizes
 * can be worked out by hand. Some tests call the dialog's handlers directly; the drag test sends
 * its mouse events through the widget manager, which has to hold the dialog first. A result
 * listener records what the dialog already knows when it reports.
 */
#include "talvoappframework/widgets/Dialog.h"

#include "talvoappframework/widgets/DialogButton.h"
#include "talvoappframework/widgets/DialogListener.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/TestFont.h"
#include "tests/support/WidgetFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Talvo::Dialog;

/// Remembers the dialog's result at the moment of each report.
class ResultListener : public Talvo::DialogListener {
public:
    // Takes the address of the caller's pointer, not the dialog itself. That pointer must outlive
    // the listener's use and point to a live dialog whenever a report arrives, since both handlers
    // read mResult through it.
    explicit ResultListener(Dialog** dialog) : mDialog(dialog) {}
    void DialogButtonPress(int, int button) override { mLog.push_back("press " + std::to_string(button) + " result " + std::to_string((*mDialog)->mResult)); }
    void DialogButtonDepress(int, int button) override { mLog.push_back("depress " + std::to_string(button) + " result " + std::to_string((*mDialog)->mResult)); }
    Dialog**                 mDialog;
    std::vector<std::string> mLog;
};

class MessageDialogTest : public TalvoTest::WidgetFixture {
protected:
    /// A dialog with test fonts, so heights follow by arithmetic.
    Dialog* Make(int mode, const std::string& footer)
    {
        mDialogs.push_back(std::make_unique<Dialog>(nullptr, nullptr, 1, false, "Head", "Body", footer, mode));
        Dialog* dialog = mDialogs.back().get();
        dialog->SetHeaderFont(&mHeaderFont);
        dialog->SetLinesFont(&mLinesFont);
        return dialog;
    }

    // The fonts stand before mDialogs so that they are destroyed after the dialogs that were given
    // their addresses.
    TalvoTest::TestFont                  mHeaderFont{8, 12, 16};
    TalvoTest::TestFont                  mLinesFont{8, 10, 14};
    std::vector<std::unique_ptr<Dialog>> mDialogs;
};

TEST_F(MessageDialogTest, FooterModeMakesOneFullWidthButtonAndNoFooterLine)
{
    Dialog* footer = Make(Dialog::BUTTONS_FOOTER, "Continue");
    // Mode 5 makes no button here, so the same footer text stays a line of text and serves as the
    // comparison for the heights below.
    Dialog* plain = Make(5, "Continue");
    ASSERT_NE(footer->mYesButton, nullptr);
    EXPECT_EQ(footer->mNoButton, nullptr);
    EXPECT_EQ(footer->mYesButton->mLabel, "Continue");
    EXPECT_EQ(plain->mYesButton, nullptr);
    footer->Resize(100, 50, 300, 200);
    // With an inset of 24 the button starts at 100 + 24 = 124 and is 300 - 48 = 252 wide. It ends
    // 24 above the dialog's bottom edge at 250 and is 24 high, so its top is at 202.
    EXPECT_EQ(footer->mYesButton->mX, 124);
    EXPECT_EQ(footer->mYesButton->mWidth, 300 - 48);
    EXPECT_EQ(footer->mYesButton->mY, 50 + 200 - 24 - 24);
    // Same texts: the footer mode trades the footer line for a button row.
    const int withFooterLine = plain->GetPreferredHeight(300);
    const int withButton = footer->GetPreferredHeight(300);
    // The button row costs 24 for the button plus 8 for the gap, and the footer line it replaces
    // gives back one line of the header font.
    EXPECT_EQ(withButton - withFooterLine, (24 + 8) - mHeaderFont.GetLineSpacing());
}

TEST_F(MessageDialogTest, DialogWithoutButtonImageLeavesOtherDialogsColoursAlone)
{
    Dialog* imageless = Make(Dialog::BUTTONS_YES_NO, "");
    EXPECT_EQ(imageless->GetColor(3), Talvo::Color(0, 0, 0));
    EXPECT_EQ(imageless->mYesButton->GetColor(0), Talvo::Color(0, 0, 0));

    // A later dialog with a button image keeps the white labels.
    TalvoTest::RecordingImage buttonImage(60, 30);
    // Built after the imageless dialog on purpose: had that one written its black labels into
    // colours that dialogs share, they would show up here. The button height follows the image,
    // 30.
    Dialog withImage(nullptr, &buttonImage, 2, false, "", "", "", Dialog::BUTTONS_YES_NO);
    EXPECT_EQ(withImage.GetColor(3), Talvo::Color(255, 255, 255));
    EXPECT_EQ(withImage.mYesButton->GetColor(1), Talvo::Color(255, 255, 255));
    EXPECT_EQ(withImage.mButtonHeight, 30);
}

TEST_F(MessageDialogTest, ReleaseSetsResultBeforeTheListenerHears)
{
    Dialog* dialog = Make(Dialog::BUTTONS_OK_CANCEL, "");
    ResultListener listener(&dialog);
    dialog->mDialogListener = &listener;
    dialog->ButtonPress(Dialog::ID_OK);
    dialog->ButtonDepress(Dialog::ID_OK);
    dialog->ButtonPress(7);
    // The press is reported while mResult still holds 2147483647, its value before a choice. The
    // release stores 1000 first and reports afterwards, so a listener may read the result there.
    // Id 7 is none of the dialog's buttons and leaves no line.
    const std::vector<std::string> expected = {"press 1000 result 2147483647", "depress 1000 result 1000"};
    EXPECT_EQ(listener.mLog, expected);
}

TEST_F(MessageDialogTest, DragStopsAtEdgeAndKeepsGrabInside)
{
    Dialog* dialog = Make(Dialog::BUTTONS_YES_NO, "");
    dialog->Resize(100, 100, 200, 150);
    mManager->AddWidget(dialog);
    mManager->MouseMove(120, 110);
    // Grabs the dialog 20 to the right of its left edge and 10 below its top, since it stands at
    // 100, 100.
    mManager->MouseDown(120, 110, 1);
    ASSERT_TRUE(dialog->mDragging);
    mManager->MouseMove(-300, 110);
    // Unchecked, the drag would put the dialog at -300 - 20 = -320. It stops at -8, and the grab
    // point moves from 20 to 8, which is the window's edge: -8 + 8 = 0.
    EXPECT_EQ(dialog->mX, -8);
    EXPECT_EQ(dialog->mGrabX, 8);
    EXPECT_EQ(dialog->mYesButton->mX, -8 + 24);  // the buttons move with it
    mManager->MouseUp(-300, 110, 1);
    EXPECT_FALSE(dialog->mDragging);
    // Unlinks the dialog while both sides still exist, because mDialogs destroys it before the
    // fixture's base part goes. The buttons lose their manager along with it.
    mManager->RemoveWidget(dialog);
    EXPECT_EQ(dialog->mYesButton->mWidgetManager, nullptr);
}

TEST_F(MessageDialogTest, DoubleClickDoesNotStartADrag)
{
    Dialog* dialog = Make(Dialog::BUTTONS_NONE, "");
    // The last argument is the click count: 2 must not begin a drag, while the same press with 1
    // does.
    dialog->MouseDown(10, 10, 0, 2);
    EXPECT_FALSE(dialog->mDragging);
    dialog->MouseDown(10, 10, 0, 1);
    EXPECT_TRUE(dialog->mDragging);
}

TEST_F(MessageDialogTest, WaitEndsOnceTheDialogLeavesTheManager)
{
    Dialog* dialog = Make(Dialog::BUTTONS_YES_NO, "");
    // The dialog was never added to the manager, so the wait finds it gone at once and returns the
    // value that stands for no choice.
    EXPECT_EQ(dialog->WaitForResult(false), Dialog::kNoResult);
}

} // namespace
