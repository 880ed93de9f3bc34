#include "talvoappframework/Dialog.h"

#include "talvoappframework/TalvoAppBase.h"

#include <algorithm>

namespace Talvo {

namespace {

// Until fonts exist a text line is taken as this high, and the frame and
// button row as fixed bands.
constexpr int kLineHeight = 20;
constexpr int kFrameHeight = 60;
constexpr int kButtonRowHeight = 40;

int CountLines(const std::string& text)
{
    if (text.empty())
        return 0;
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

Dialog::Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal, const std::string& header,
               const std::string& lines, const std::string& footer, int buttonMode)
    : mId(id),
      mIsModal(isModal),
      mButtonMode(buttonMode),
      mDialogHeader(header),
      mDialogLines(lines),
      mDialogFooter(footer),
      mComponentImage(componentImage),
      mButtonComponentImage(buttonComponentImage),
      mDialogListener(gTalvoAppBase)
{
}

Dialog::~Dialog() = default;

void Dialog::ButtonPress(int id)
{
    if ((id == ID_YES || id == ID_NO) && mDialogListener != nullptr)
        mDialogListener->DialogButtonPress(mId, id);
}

void Dialog::ButtonDepress(int id)
{
    if (id != ID_YES && id != ID_NO)
        return;
    mResult = id;
    if (mDialogListener != nullptr)
        mDialogListener->DialogButtonDepress(mId, id);
}

int Dialog::GetPreferredHeight(int /*width*/)
{
    const int lines = CountLines(mDialogHeader) + CountLines(mDialogLines) +
                      (mButtonMode == BUTTONS_NONE ? CountLines(mDialogFooter) : 0);
    return kFrameHeight + lines * kLineHeight + (mButtonMode != BUTTONS_NONE ? kButtonRowHeight : 0);
}

int Dialog::WaitForResult(bool autoKill)
{
    TalvoAppBase* app = gTalvoAppBase;
    while (app != nullptr && mWidgetManager != nullptr && mResult == kNoResult && app->UpdateAppStep(nullptr)) {
    }
    // A kill only queues the dialog for deletion, so mResult is still ours.
    if (autoKill && app != nullptr)
        app->KillDialog(mId);
    return mResult;
}

} // namespace Talvo
