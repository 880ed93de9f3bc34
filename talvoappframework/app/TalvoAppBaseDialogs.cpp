/*
 * Keeps the application's dialogs by id and opens the host's message boxes. A dialog comes in
 * through AddDialog, which enters it in the map, the list and the widget manager together, and
 * goes out through KillDialog, which undoes this and normally queues the object for deletion. Text
 * meant for a box is narrowed to UTF-8 first if it is wide. Off the main thread no box opens: the
 * text is queued in mDeferredPopups under mDeferredPopupLock. Boxes that do open sit between
 * BeginPopup and EndPopup, which keep stale input and lost time away from the game.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/core/Common.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/widgets/Dialog.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "talvoappframework/platform/DesktopApi.h"

#include <cstdio>
#include <mutex>

namespace Talvo {

namespace {

constexpr int MB_ICONSTOP = 16;
constexpr int IDYES = 6;

// The host's boxes take UTF-8: every wide character is shown, whatever its
// length, none is cut to a byte.
std::string WideToHostText(const std::wstring& text)
{
    // Each element is taken as one whole code point. U+20AC, for example, takes the three-byte
    // branch and gives 0xE2, 0x82, 0xAC.
    std::string out;
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        // Surrogates and values past 0x10FFFF have no UTF-8 form. A negative wchar_t becomes a
        // huge unsigned value and ends here too.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = '?';
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace

Dialog* TalvoAppBase::NewDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                                const std::string& footer, int buttonMode)
{
    return new Dialog(nullptr, nullptr, id, isModal, header, lines, footer, buttonMode);
}

// The old dialog with this id is gone before the new one is built, so the KillDialog inside
// AddDialog finds nothing to do. The returned pointer is good until that id is killed or reused.
Dialog* TalvoAppBase::DoDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                               const std::string& footer, int buttonMode)
{
    KillDialog(id);
    Dialog* dialog = NewDialog(id, isModal, header, lines, footer, buttonMode);
    AddDialog(id, dialog);
    return dialog;
}

Dialog* TalvoAppBase::GetDialog(int id)
{
    const auto it = mDialogMap.find(id);
    return it != mDialogMap.end() ? it->second : nullptr;
}

void TalvoAppBase::AddDialog(int id, Dialog* dialog)
{
    // An id names one dialog at a time, so a holder of the same id is closed first.
    KillDialog(id);
    // A width of zero means nobody has placed the dialog yet. In an 800 by 600 application it gets
    // width 400, x 200 and y 120.
    if (dialog->mWidth == 0) {
        const int width = mWidth / 2;
        dialog->Resize((mWidth - width) / 2, mHeight / 5, width, dialog->GetPreferredHeight(width));
    }
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);
    mWidgetManager->AddWidget(dialog);
    // Both calls have their counterpart in KillDialog, so IsModal must give the same answer there.
    if (dialog->IsModal()) {
        mWidgetManager->AddBaseModal(dialog);
        ModalOpen();
    }
}

void TalvoAppBase::AddDialog(Dialog* dialog)
{
    AddDialog(dialog->mId, dialog);
}

// Returns false for an unknown id, which makes a second kill harmless. With both flags false the
// dialog is only unregistered, and the caller still has the widget to deal with.
bool TalvoAppBase::KillDialog(int id, bool removeWidget, bool deleteWidget)
{
    const auto it = mDialogMap.find(id);
    if (it == mDialogMap.end())
        return false;
    Dialog* dialog = it->second;
    // A dialog closed without an answer ends with 0 instead of -1; a result already set is kept.
    if (dialog->mResult == -1)
        dialog->mResult = 0;
    mDialogList.remove(dialog);
    mDialogMap.erase(it);
    // A widget about to be deleted must leave the manager even if the caller did not ask for
    // removal.
    if (removeWidget || deleteWidget)
        mWidgetManager->RemoveWidget(dialog);
    if (dialog->IsModal()) {
        ModalClose();
        mWidgetManager->RemoveBaseModal(dialog);
    }
    // Deletion is put off because the call may come from the dialog's own button handler, which
    // still has to return.
    if (deleteWidget)
        SafeDeleteWidget(dialog);
    return true;
}

bool TalvoAppBase::KillDialog(int id)
{
    return KillDialog(id, true, true);
}

bool TalvoAppBase::KillDialog(Dialog* dialog)
{
    return KillDialog(dialog->mId);
}

int TalvoAppBase::GetDialogCount()
{
    return static_cast<int>(mDialogMap.size());
}

// The answer travels as an ordinary button id: for dialog 5, yes is 2005 and no is 3005. Other
// buttons are ignored here.
void TalvoAppBase::DialogButtonPress(int dialogId, int buttonId)
{
    if (buttonId == Dialog::ID_YES)
        ButtonPress(dialogId + 2000);
    else if (buttonId == Dialog::ID_NO)
        ButtonPress(dialogId + 3000);
}

void TalvoAppBase::DialogButtonDepress(int dialogId, int buttonId)
{
    if (buttonId == Dialog::ID_YES)
        ButtonDepress(dialogId + 2000);
    else if (buttonId == Dialog::ID_NO)
        ButtonDepress(dialogId + 3000);
}

void TalvoAppBase::BeginPopup()
{
    if (mDDInterface == nullptr || mDDInterface->mIsWindowed)
        return;
    mNoDefer = true;  // input meant for the box must not reach the game later
}

void TalvoAppBase::EndPopup()
{
    if (mDDInterface != nullptr && !mDDInterface->mIsWindowed)
        mNoDefer = false;
    // The time the box stood open must not be made up as a burst of updates.
    ClearUpdateBacklog(false);
    ClearKeysDown();
    // A button held when the box opened may have been let go over the box, so it is released here.
    if (mWidgetManager != nullptr && mWidgetManager->mDownButtons != 0)
        mWidgetManager->DoMouseUps();
}

int TalvoAppBase::MsgBox(const std::string& text, const std::string& title, int flags)
{
    if (mScreenSaverMode) {
        LogScreenSaverError(text);
        return 1;
    }
    if (!OnPrimaryThread()) {
        // The loading thread never shows a box: the main thread shows the
        // text, and this answers as the default button would.
        {
            std::lock_guard<std::mutex> lock(mDeferredPopupLock);
            mDeferredPopups.push_back(text);
        }
        // The low three bits of the flags choose the button set: 4 answers IDYES, while 0 and 1
        // answer 1.
        return (flags & 7) > 1 ? IDYES : 1;
    }
    BeginPopup();
    const int result = MessageBox(mWindow, text.c_str(), title.c_str(), flags);
    EndPopup();
    return result;
}

int TalvoAppBase::MsgBox(const std::wstring& text, const std::wstring& title, int flags)
{
    // Checked before the conversion because the log takes its text from WStringToString, not as
    // UTF-8.
    if (mScreenSaverMode) {
        LogScreenSaverError(WStringToString(text));
        return 1;
    }
    return MsgBox(WideToHostText(text), WideToHostText(title), flags);
}

void TalvoAppBase::Popup(const std::string& text)
{
    if (mScreenSaverMode) {
        LogScreenSaverError(text);
        return;
    }
    if (!OnPrimaryThread()) {
        std::lock_guard<std::mutex> lock(mDeferredPopupLock);
        mDeferredPopups.push_back(text);
        return;
    }
    const std::string title = GetString("FATAL_ERROR", "FATAL ERROR");
    // Reported before the box opens, so the message and the exit status stand even when mShutdown
    // suppresses the box.
    ReportFatalError(title, text);
    BeginPopup();
    if (!mShutdown)
        MessageBox(mWindow, text.c_str(), title.c_str(), MB_ICONSTOP);
    EndPopup();
}

void TalvoAppBase::ReportFatalError(const std::string& title, const std::string& text)
{
    // Said where a log or a terminal keeps it too; the box may never show.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    mExitStatus = 1;
}

void TalvoAppBase::Popup(const std::wstring& text)
{
    if (mScreenSaverMode) {
        LogScreenSaverError(WStringToString(text));
        return;
    }
    if (!OnPrimaryThread()) {
        std::lock_guard<std::mutex> lock(mDeferredPopupLock);
        mDeferredPopups.push_back(WideToHostText(text));
        return;
    }
    const std::string narrow = WideToHostText(text);
    ReportFatalError("FATAL ERROR", narrow);
    BeginPopup();
    if (!mShutdown)
        MessageBox(mWindow, narrow.c_str(), "FATAL ERROR", MB_ICONSTOP);
    EndPopup();
}

// A key missing from the table yields the caller's default, so lookups work before any strings are
// set.
std::string TalvoAppBase::GetString(const std::string& key, const std::string& defaultValue)
{
    const auto it = mStringTable.find(key);
    return it != mStringTable.end() ? WStringToTalvoString(it->second) : defaultValue;
}

void TalvoAppBase::SetString(const std::string& key, const std::wstring& value)
{
    mStringTable[key] = value;
}

} // namespace Talvo
