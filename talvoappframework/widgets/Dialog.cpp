/*
 * Lays out, paints and runs a message box whose buttons are separate widgets handed to the same
 * manager. Construction creates the buttons and colours; joining the manager adds the buttons,
 * Resize places them, and Draw paints the frame and texts. GetPreferredHeight adds up much the
 * same parts as Draw, so a change of spacing in one must be matched in the other. A released
 * button comes back through ButtonDepress, which sets mResult, and that ends the loop in
 * WaitForResult.
 */
#include "talvoappframework/widgets/Dialog.h"

#include "talvoappframework/widgets/DialogButton.h"
#include "talvoappframework/widgets/DialogListener.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/fonts/SysFont.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/widgets/WidgetManager.h"

namespace Talvo {

// Copied into the labels when a dialog is constructed, so a later change affects new dialogs but
// not open ones.
std::string DIALOG_YES_STRING = "YES";
std::string DIALOG_NO_STRING = "NO";
std::string DIALOG_OK_STRING = "OK";
std::string DIALOG_CANCEL_STRING = "CANCEL";

namespace {

// By index: 0 header, 1 lines, 2 footer, 3 and 4 passed on to the buttons as their colours 0 and
// 1, 5 panel fill, 6 panel outline.
const int gDialogColors[][3] = {
    {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {80, 80, 80}, {255, 255, 255},
};

constexpr int kArrowCursor = 0;
constexpr int kDraggingCursor = 2;

} // namespace

Dialog::Dialog(Image* frameImage, Image* buttonImage, int id, bool isModal, const std::string& header,
               const std::string& lines, const std::string& footer, int buttonMode)
    : mDialogListener(gTalvoAppBase),
      mFrameImage(frameImage),
      mHeader(header),
      mFooter(footer),
      mLines(lines),
      mButtonMode(buttonMode),
      mButtonHeight(buttonImage != nullptr ? buttonImage->GetHeight() : 24),
      mId(id),
      mIsModal(isModal)
{
    mHasTransparencies = true;
    mHasAlpha = true;

    if (buttonMode == BUTTONS_YES_NO || buttonMode == BUTTONS_OK_CANCEL) {
        mYesButton = new DialogButton(buttonImage, ID_YES, this);
        mNoButton = new DialogButton(buttonImage, ID_NO, this);
        mYesButton->mLabel = buttonMode == BUTTONS_YES_NO ? DIALOG_YES_STRING : DIALOG_OK_STRING;
        mNoButton->mLabel = buttonMode == BUTTONS_YES_NO ? DIALOG_NO_STRING : DIALOG_CANCEL_STRING;
    } else if (buttonMode == BUTTONS_FOOTER) {
        // The footer text becomes the caption of the single button, which is why Draw and
        // GetPreferredHeight skip the footer in this mode.
        mYesButton = new DialogButton(buttonImage, ID_FOOTER, this);
        mYesButton->mLabel = footer;
    }

    // Imageless buttons sit on light grey, so their labels turn black. The
    // shared table stays as it was: only this dialog's copy changes.
    int colors[7][3];
    for (int i = 0; i < 7; ++i)
        for (int c = 0; c < 3; ++c)
            colors[i][c] = gDialogColors[i][c];
    if (buttonImage == nullptr)
        for (int i = 3; i <= 4; ++i)
            colors[i][0] = colors[i][1] = colors[i][2] = 0;
    SetColors(colors, 7);
    // Goes through this class's SetColor, which hands indexes 3 and 4 to the buttons, so the
    // buttons must exist before this loop runs.
    for (int i = 0; i < 7; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2]));
}

Dialog::~Dialog()
{
    delete mYesButton;
    delete mNoButton;
    delete mHeaderFont;
    delete mLinesFont;
}

void Dialog::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    for (DialogButton* button : {mYesButton, mNoButton}) {
        if (button == nullptr)
            continue;
        if (index == 3)
            button->SetColor(0, color);
        else if (index == 4)
            button->SetColor(1, color);
    }
}

void Dialog::SetButtonFont(Font* font)
{
    for (DialogButton* button : {mYesButton, mNoButton})
        if (button != nullptr)
            button->SetFont(font);
}

// Stores a duplicate, so the caller keeps its own font. Null drops the stored one, and EnsureFonts
// makes the default again at the next measuring or drawing.
void Dialog::SetHeaderFont(Font* font)
{
    delete mHeaderFont;
    mHeaderFont = font != nullptr ? font->Duplicate() : nullptr;
}

void Dialog::SetLinesFont(Font* font)
{
    delete mLinesFont;
    mLinesFont = font != nullptr ? font->Duplicate() : nullptr;
}

void Dialog::EnsureFonts()
{
    TalvoAppBase* app = mWidgetManager != nullptr ? mWidgetManager->mApp : gTalvoAppBase;
    if (mHeaderFont == nullptr)
        mHeaderFont = new SysFont(app, "Arial Unicode MS", 14, 0, false, false, false);
    if (mLinesFont == nullptr)
        mLinesFont = new SysFont(app, "Arial Unicode MS", 12, 0, false, false, false);
}

bool Dialog::IsModal()
{
    return mIsModal;
}

// The buttons join the manager as widgets in their own right, not as children of the dialog. That
// is why Resize adds the dialog's x and y to their positions.
void Dialog::AddedToManager(WidgetManager* manager)
{
    WidgetContainer::AddedToManager(manager);
    if (mYesButton != nullptr)
        manager->AddWidget(mYesButton);
    if (mNoButton != nullptr)
        manager->AddWidget(mNoButton);
}

void Dialog::RemovedFromManager(WidgetManager* manager)
{
    WidgetContainer::RemovedFromManager(manager);
    if (mYesButton != nullptr)
        manager->RemoveWidget(mYesButton);
    if (mNoButton != nullptr)
        manager->RemoveWidget(mNoButton);
}

// A change in the dialog's order could leave its buttons behind it, so both are put in front
// again.
void Dialog::OrderInManagerChanged()
{
    Widget::OrderInManagerChanged();
    if (mWidgetManager == nullptr)
        return;
    if (mYesButton != nullptr)
        mWidgetManager->PutInfront(mYesButton, this);
    if (mNoButton != nullptr)
        mWidgetManager->PutInfront(mNoButton, this);
}

void Dialog::Update()
{
    Widget::Update();
}

// Buttons sit on the bottom insets. With two of them, width 300, frame insets of 24, no content
// insets, no margin and a gap of 8, each is (300 - 48 - 8) / 2 = 122 wide: Yes starts at x + 24
// and No at x + 154, ending at x + 276, the inner edge.
void Dialog::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    const Insets& f = mFrameInsets;
    const Insets& c = mContentInsets;
    const int buttonY = y + mHeight - f.mBottom - c.mBottom - mButtonHeight;
    if (mYesButton != nullptr && mNoButton != nullptr) {
        const int buttonWidth =
            (mWidth - f.mLeft - f.mRight - c.mLeft - c.mRight - 2 * mButtonMargin - mButtonGap) / 2;
        const int yesX = x + f.mLeft + c.mLeft + mButtonMargin;
        mYesButton->Resize(yesX, buttonY, buttonWidth, mButtonHeight);
        mNoButton->Resize(yesX + buttonWidth + mButtonGap, buttonY, buttonWidth, mButtonHeight);
    } else if (mYesButton != nullptr) {
        mYesButton->Resize(x + f.mLeft + c.mLeft, buttonY, mWidth - f.mLeft - f.mRight - c.mLeft - c.mRight,
                           mButtonHeight);
    }
}

int Dialog::GetPreferredHeight(int width)
{
    EnsureFonts();
    const Insets& f = mFrameInsets;
    const Insets& c = mContentInsets;
    // Starts from the insets and adds the parts that are present. With no texts, frame insets of
    // 24, no content insets and a button height of 24, the result is 48 + 24 + 8 = 80.
    int height = f.mTop + f.mBottom + c.mTop + c.mBottom;
    bool placed = false;
    if (!mHeader.empty()) {
        height += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
        placed = true;
    }
    if (!mLines.empty()) {
        if (placed)
            height += mHeaderGap;
        // Serves for measuring only. The wrap width takes off the same 4 pixels as the text
        // rectangle in Draw; if the two differed, lines could break differently and the height
        // would no longer fit.
        Graphics measure(nullptr);
        measure.SetFont(mLinesFont);
        height += GetWordWrappedHeight(&measure, width - f.mLeft - f.mRight - c.mLeft - c.mRight - 4, mLines,
                                       mLinesFont->GetLineSpacing() + mLineSpacingExtra);
        placed = true;
    }
    if (!mFooter.empty() && mButtonMode != BUTTONS_FOOTER) {
        if (placed)
            height += 8;
        height += mHeaderFont->GetLineSpacing();
        placed = true;
    }
    if (mYesButton != nullptr) {
        if (placed)
            height += 8;
        height += mButtonHeight + 8;
    }
    return height;
}

void Dialog::Draw(Graphics* g)
{
    EnsureFonts();
    const Insets& f = mFrameInsets;
    const Insets& c = mContentInsets;
    if (mFrameImage != nullptr) {
        g->DrawImageBox(TRect<int>(c.mLeft, c.mTop, mWidth - c.mLeft - c.mRight, mHeight - c.mTop - c.mBottom),
                        mFrameImage);
    } else {
        g->SetColor(GetColor(6));
        g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
        g->SetColor(GetColor(5));
        g->FillRect(13, 13, mWidth - 26, mHeight - 26);
        // Half-transparent shadow. The right strip ends at mHeight - 12, where the bottom one
        // begins, so they do not overlap and darken the corner twice.
        g->SetColor(Color(0, 0, 0, 128));
        g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
        g->FillRect(24, mHeight - 12, mWidth - 24, 12);
    }

    int y = f.mTop + c.mTop;
    if (!mHeader.empty()) {
        // Moves y down to the baseline, and after the text past the rest of the font height. With
        // ascent 15, padding 2 and height 18 that is 13 and then 3, together the 16 that
        // GetPreferredHeight counts.
        y += mHeaderFont->GetAscent() - mHeaderFont->GetAscentPadding();
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(0));
        WriteCenteredLine(g, y, mHeader);
        y += mHeaderFont->GetHeight() - mHeaderFont->GetAscent();
        y += mHeaderGap;
    }

    g->SetFont(mLinesFont);
    g->SetColor(GetColor(1));
    y += WriteWordWrapped(g, TRect<int>(f.mLeft + c.mLeft + 2, y, mWidth - f.mLeft - f.mRight - c.mLeft - c.mRight - 4, 0),
                          mLines, mLinesFont->GetLineSpacing() + mLineSpacingExtra, mLinesAlign);

    if (!mFooter.empty() && mButtonMode != BUTTONS_FOOTER) {
        y += 8;
        y += mHeaderFont->GetLineSpacing();
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(2));
        WriteCenteredLine(g, y, mFooter);
    }
}

void Dialog::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
}

void Dialog::MouseDown(int x, int y, int button, int clickCount)
{
    // Only a single click starts a drag. The grab point is kept relative to the dialog's corner.
    if (clickCount == 1) {
        if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
            mWidgetManager->mApp->SetCursor(kDraggingCursor);
        mDragging = true;
        mGrabX = x;
        mGrabY = y;
    }
    Widget::MouseDown(x, y, button, clickCount);
}

void Dialog::MouseDrag(int x, int y)
{
    if (!mDragging || mWidgetManager == nullptr)
        return;
    const int screenWidth = mWidgetManager->mWidth;
    const int screenHeight = mWidgetManager->mHeight;
    // The new corner keeps the grab point under the pointer: mX 100, x 70 and mGrabX 50 give 120.
    // The limits below let the dialog hang over a screen edge by at most 8 pixels if it fits the
    // screen.
    int nx = mX + x - mGrabX;
    int ny = mY + y - mGrabY;
    if (nx < -8)
        nx = -8;
    else if (nx + mWidth > screenWidth + 8)
        nx = screenWidth - mWidth + 8;
    if (ny < -8)
        ny = -8;
    else if (ny + mHeight > screenHeight + 8)
        ny = screenHeight - mHeight + 8;

    // Restates the pointer relative to the new corner. Unclamped, this gives the old grab point
    // back; with mX 0, x 20 and nx held at -8 it becomes 28. It has to be worked out before Move,
    // as it needs the old mX and mY.
    mGrabX = mX + x - nx;
    mGrabY = mY + y - ny;
    // Holds the grab point at least 8 pixels inside the dialog, even when the pointer has run past
    // its edge.
    if (mGrabX <= 7)
        mGrabX = 8;
    else if (mGrabX > mWidth - 9)
        mGrabX = mWidth - 9;
    if (mGrabY <= 7)
        mGrabY = 8;
    else if (mGrabY > mHeight - 9)
        mGrabY = mHeight - 9;
    Move(nx, ny);
}

void Dialog::MouseUp(int x, int y)
{
    Widget::MouseUp(x, y);
}

void Dialog::MouseUp(int x, int y, int clickCount)
{
    Widget::MouseUp(x, y, clickCount);
}

void Dialog::MouseUp(int x, int y, int button, int clickCount)
{
    if (mDragging) {
        if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
            mWidgetManager->mApp->SetCursor(kArrowCursor);
        mDragging = false;
    }
    Widget::MouseUp(x, y, button, clickCount);
}

// A press is only passed on; the result is not set until the button is released.
void Dialog::ButtonPress(int id)
{
    if ((id == ID_YES || id == ID_NO) && mDialogListener != nullptr)
        mDialogListener->DialogButtonPress(mId, id);
}

void Dialog::ButtonDepress(int id)
{
    if (id != ID_YES && id != ID_NO)
        return;
    // Set before the callback, so the listener can already read mResult. OK and the footer button
    // share the number of Yes, and Cancel that of No.
    mResult = id;
    if (mDialogListener != nullptr)
        mDialogListener->DialogButtonDepress(mId, id);
}

void Dialog::ButtonDownTick(int /*id*/) {}

int Dialog::WaitForResult(bool autoKill)
{
    TalvoAppBase* app = gTalvoAppBase;
    // The step comes last in the condition, so no further step runs once there is a result or the
    // dialog has left the manager. If it ends without a release, kNoResult is returned.
    while (app != nullptr && mWidgetManager != nullptr && mResult == kNoResult && app->UpdateAppStep(nullptr)) {
    }
    // A kill only queues the dialog for deletion, so mResult is still ours.
    if (autoKill && app != nullptr)
        app->KillDialog(mId);
    return mResult;
}

} // namespace Talvo
