/*
 * Handles choosing, creating and deleting players, in two dialogs and the functions they share.
 * The profile manager holds the list and the application a separate copy of the current player, so
 * a change of player has to mark the list entry, replace the copy and save. ProfileListWidget
 * opens a question box or the name entry as a child, one at a time, with its own buttons disabled
 * meanwhile. A child that is done is removed from the list dialog, whose RemoveWidget reads the
 * outcome, acts on it and hands the child over for deletion.
 */
#include "game/screens/ProfileWidgets.h"

#include "game/app/GameApp.h"
#include "game/controls/CEditWidget.h"
#include "game/controls/CFrameButton.h"
#include "game/controls/CListWidget.h"
#include "game/controls/CScrollBarWidget.h"
#include "game/res/Res.h"
#include "game/screens/YesNoWidget.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace Talvo {

namespace {

// The name box: its frame's top just below the dialog's upper bar, wide
// enough for the longest name, centred across the dialog.
constexpr int kNameFrameY = 150;
constexpr int kNameFrameCols = 16;
constexpr int kNameFrameRows = 3;

// The players list, in small frame tiles from its frame's corner.
constexpr int kListX = 60;
constexpr int kListY = 120;
constexpr int kListCols = 19;
constexpr int kListRows = 14;
constexpr int kButtonStep = 60;

} // namespace

// Blanks at the front stay. A name made only of spaces and tabs comes out empty, which
// CreateProfile then refuses.
std::string TrimProfileName(const std::string& typed)
{
    std::string name = typed;
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    return name;
}

bool CreateProfile(GameApp* app, const std::string& typed, std::string* error)
{
    const std::string name = TrimProfileName(typed);
    CProfileManager& manager = app->m_ProfileManager;
    const char* refusal = nullptr;
    if (name.empty())
        refusal = NewProfileWidget::kEmptyName;
    else if (!CProfileManager::IsValidProfileName(name))
        refusal = NewProfileWidget::kBadName;
    else if (manager.UserExist(name))
        refusal = NewProfileWidget::kTakenName;
    // The refusals are settled before the profile list is touched, so a refused name leaves the
    // players as they were. error may be null when the caller needs no text.
    if (refusal != nullptr) {
        if (error != nullptr)
            *error = refusal;
        return false;
    }
    for (CUserProfile& profile : manager.m_Profiles)
        profile.m_IsCurrent = 0;
    if (!manager.AddProfile(name)) {
        if (error != nullptr)
            *error = NewProfileWidget::kBadName;
        return false;
    }
    // AddProfile is taken to append, so back() is the new entry. It is marked before the copy, so
    // that the application's copy carries the mark too.
    manager.m_Profiles.back().m_IsCurrent = 1;
    app->m_UserProfile = manager.m_Profiles.back();
    std::error_code ignored;
    // The error_code overload reports a failure through its argument instead of throwing, and an
    // existing folder is no failure; the profile counts as created either way.
    std::filesystem::create_directories(CProfileManager::ProfileFolder(app->m_DataPath, name), ignored);
    manager.SaveProfiles();
    return true;
}

bool SelectProfile(GameApp* app, const std::string& name)
{
    CProfileManager& manager = app->m_ProfileManager;
    // The player leaving keeps what was changed since the list was read.
    if (!app->m_UserProfile.GetProfileUserName().empty())
        manager.UpdateProfile(app->m_UserProfile, false, false);
    CUserProfile* chosen = nullptr;
    for (CUserProfile& profile : manager.m_Profiles) {
        const bool match = profile.GetProfileUserName() == name;
        profile.m_IsCurrent = match ? 1 : 0;
        if (match)
            chosen = &profile;
    }
    if (chosen == nullptr)
        return false;
    // The list entry was updated from the old copy further up, so selecting the current player
    // again does not bring back older data.
    app->m_UserProfile = *chosen;
    manager.SaveProfiles();
    return true;
}

// --- NewProfileWidget -------------------------------------------------------

NewProfileWidget::NewProfileWidget(bool cancellable)
    : MenuBox(7, 4, true, kTitle, ""), m_Cancellable(cancellable)
{
    m_Edit = new CEditWidget(EDIT_NAME, this);
    m_Edit->mMaxChars = kMaxProfileNameChars;
    m_Edit->Resize(0, kNameFrameY, kNameFrameCols, kNameFrameRows);
    // The edit box is sized in frame tiles, so its width in pixels is known only after Resize and
    // centring has to follow.
    m_Edit->mX = mWidth / 2 - m_Edit->mWidth / 2;
    if (FONT_DEFAULT != nullptr)
        m_Edit->SetFont(FONT_DEFAULT);
    AddWidget(m_Edit);

    m_OkButton = new CFrameButton(BUTTON_OK, this, TPoint<double>(0, 0), "OK", 4);
    const int buttonY = mHeight - m_OkButton->mHeight - 30;
    if (m_Cancellable) {
        m_CancelButton = new CFrameButton(BUTTON_CANCEL, this, TPoint<double>(0, 0), "Cancel", 4);
        m_OkButton->Resize(mWidth / 2 - m_OkButton->mWidth - 8, buttonY, m_OkButton->mWidth, m_OkButton->mHeight);
        m_CancelButton->Resize(mWidth / 2 + 8, buttonY, m_CancelButton->mWidth, m_CancelButton->mHeight);
        AddWidget(m_CancelButton);
    } else {
        m_OkButton->Resize(mWidth / 2 - m_OkButton->mWidth / 2, buttonY, m_OkButton->mWidth, m_OkButton->mHeight);
    }
    AddWidget(m_OkButton);
    mWantsFocus = true;
    SetState(STATE_ZOOM_IN);
}

NewProfileWidget::~NewProfileWidget()
{
    RemoveAllWidgets(true, false);
}

void NewProfileWidget::AddedToManager(WidgetManager* manager)
{
    MenuBox::AddedToManager(manager);
    // Focus goes to the edit box, not the dialog, so typing works at once; Enter and Escape still
    // reach KeyDown through it.
    manager->SetFocus(m_Edit);
}

bool NewProfileWidget::AllowChar(int /*id*/, char ch)
{
    // Characters that cannot be part of a folder's name are never typed.
    const unsigned char c = static_cast<unsigned char>(ch);
    // The unsigned cast matters where char is signed: byte 0xE9 would be -23 there and fail the
    // test for control characters, but as 233 it passes.
    return c >= 0x20 && c != 0x7F && ch != '/' && ch != '\\';
}

void NewProfileWidget::Finish()
{
    // m_Done is set before the removal because the parent may act on the box inside RemoveWidget;
    // a later Confirm or Cancel then returns at once.
    m_Done = true;
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
}

void NewProfileWidget::Confirm()
{
    if (m_Done || gGameApp == nullptr)
        return;
    if (!CreateProfile(gGameApp, m_Edit->mText, &m_Error)) {
        MarkDirty();
        return;
    }
    m_Created = true;
    Finish();
}

void NewProfileWidget::Cancel()
{
    if (m_Done || !m_Cancellable)
        return;
    Finish();
}

void NewProfileWidget::ButtonDepress(int id)
{
    if (id == BUTTON_OK)
        Confirm();
    else if (id == BUTTON_CANCEL)
        Cancel();
}

void NewProfileWidget::KeyDown(KeyCode key)
{
    // The name field hands every key on to its dialog.
    if (key == KEYCODE_RETURN)
        Confirm();
    else if (key == KEYCODE_ESCAPE)
        Cancel();
    else
        MenuBox::KeyDown(key);
}

void NewProfileWidget::DrawMenuBox(Graphics* g)
{
    MenuBox::DrawMenuBox(g);
    if (FONT_DEFAULT == nullptr)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color::White);
    WriteCenteredLine(g, kNameFrameY - 12, "Enter your name:");
    const int below = m_Edit->mY + m_Edit->mHeight + 40;
    if (!m_Error.empty()) {
        g->SetColor(Color(255, 200, 90));
        WriteCenteredLine(g, below, m_Error);
    } else if (static_cast<int>(m_Edit->mText.size()) >= kMaxProfileNameChars) {
        // The box takes no more: say why.
        g->SetColor(Color(200, 200, 200));
        WriteCenteredLine(g, below, "A name has at most " + std::to_string(kMaxProfileNameChars) + " characters.");
    }
}

// --- ProfileListWidget ------------------------------------------------------

ProfileListWidget::ProfileListWidget()
    : MenuBox(8, 5, true, kTitle, "")
{
    // The list fills the dialog's left part, its scroll bar beside it and
    // the buttons in a column to the right.
    m_List = new CListWidget(LIST_PROFILES, FONT_DEFAULT, gTalvoAppBase, this);
    m_ScrollBar = new CScrollBarWidget(SCROLL_PROFILES, m_List);
    m_List->m_pScrollBar = m_ScrollBar;
    m_List->m_nJustify = 1;
    m_List->Resize(kListX, kListY, kListCols, kListRows);
    // The bar's place comes from the list's pixel size, so the list's Resize must run first; the
    // button column is in turn placed from the bar.
    m_ScrollBar->ResizeScrollbar(m_List->mX + m_List->mWidth + 16, m_List->mY, 20, m_List->mHeight);
    AddWidget(m_List);
    AddWidget(m_ScrollBar);

    const int right = m_ScrollBar->mX + m_ScrollBar->mWidth + 40;
    const int top = m_List->mY + 10;
    m_SelectButton = new CFrameButton(BUTTON_SELECT, this, TPoint<double>(right, top), "Select", 6);
    m_NewButton = new CFrameButton(BUTTON_NEW, this, TPoint<double>(right, top + kButtonStep), "New", 6);
    m_DeleteButton = new CFrameButton(BUTTON_DELETE, this, TPoint<double>(right, top + 2 * kButtonStep), "Delete", 6);
    m_CloseButton = new CFrameButton(BUTTON_CLOSE, this, TPoint<double>(0, 0), "Close", 4);
    m_CloseButton->Resize(mWidth / 2 - m_CloseButton->mWidth / 2, mHeight - m_CloseButton->mHeight - 30,
                          m_CloseButton->mWidth, m_CloseButton->mHeight);
    AddWidget(m_SelectButton);
    AddWidget(m_NewButton);
    AddWidget(m_DeleteButton);
    AddWidget(m_CloseButton);
    mWantsFocus = true;
    FillList();
    SetState(STATE_ZOOM_IN);
}

ProfileListWidget::~ProfileListWidget()
{
    // Open boxes are children and go with the rest.
    m_YesNoWidget = nullptr;
    // With both pointers null, RemoveWidget takes neither of its branches should the clean-up
    // below call it for an open box.
    m_NewProfile = nullptr;
    RemoveAllWidgets(true, false);
}

// Loads the profiles only when the manager holds none. Lines are added in the manager's order, so
// index serves as the line number for SetSelect.
void ProfileListWidget::FillList()
{
    m_List->RemoveAll();
    if (gGameApp == nullptr)
        return;
    CProfileManager& manager = gGameApp->m_ProfileManager;
    if (manager.m_Profiles.empty())
        manager.LoadProfiles();
    const std::string current = gGameApp->m_UserProfile.GetProfileUserName();
    int index = 0;
    for (const CUserProfile& profile : manager.m_Profiles) {
        m_List->AddLine(profile.GetProfileUserName(), false);
        if (profile.GetProfileUserName() == current)
            m_List->SetSelect(index);
        ++index;
    }
}

std::string ProfileListWidget::SelectedName()
{
    if (m_List->m_nSelect < 0 || m_List->m_nSelect >= m_List->GetLineCount())
        return std::string();
    return m_List->GetStringAt(m_List->m_nSelect);
}

void ProfileListWidget::Close()
{
    if (m_Closed)
        return;
    m_Closed = true;
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
}

void ProfileListWidget::SetButtonsDisabled(bool disabled)
{
    for (CFrameButton* button : {m_SelectButton, m_NewButton, m_DeleteButton, m_CloseButton})
        button->SetDisabled(disabled);
    m_List->SetDisabled(disabled);
}

void ProfileListWidget::ButtonDepress(int id)
{
    // ListClicked calls this directly, so disabled buttons alone would not keep a double click
    // from selecting a player and closing the dialog under an open box.
    if (m_YesNoWidget != nullptr || m_NewProfile != nullptr || gGameApp == nullptr)
        return;
    const std::string name = SelectedName();
    switch (id) {
    case BUTTON_SELECT:
        if (!name.empty() && SelectProfile(gGameApp, name))
            Close();
        break;
    case BUTTON_DELETE:
        if (name.empty())
            break;
        // The name is kept because the answer comes later, in RemoveWidget, where the selection is
        // not consulted.
        m_Deleting = name;
        m_YesNoWidget = new YesNoWidget("Delete the player \"" + name + "\"?", "Saved games will be lost.");
        SetButtonsDisabled(true);
        m_YesNoWidget->SetCenterParent(this);  // as a child it counts from this box's corner
        AddWidget(m_YesNoWidget);
        break;
    case BUTTON_NEW:
        m_NewProfile = new NewProfileWidget(true);
        SetButtonsDisabled(true);
        m_NewProfile->SetCenterParent(this);
        AddWidget(m_NewProfile);
        break;
    case BUTTON_CLOSE:
        Close();
        break;
    default:
        break;
    }
}

void ProfileListWidget::ListClicked(int /*id*/, int line, int clickCount)
{
    m_List->SetSelect(line);
    if (clickCount == 2)
        ButtonDepress(BUTTON_SELECT);
}

void ProfileListWidget::KeyDown(KeyCode key)
{
    if (key == KEYCODE_ESCAPE && m_YesNoWidget == nullptr && m_NewProfile == nullptr)
        Close();
    else
        MenuBox::KeyDown(key);
}

// Child boxes end by being removed from this dialog, so their outcome is handled here and not
// where they were opened. The base class detaches the widget first; other widgets need nothing
// more.
void ProfileListWidget::RemoveWidget(Widget* widget)
{
    MenuBox::RemoveWidget(widget);
    if (widget == m_YesNoWidget) {
        // The result is read before the pointer is cleared. Clearing it matters because
        // ButtonDepress and KeyDown take a set pointer for an open box.
        const bool confirmed = m_YesNoWidget->GetResult() == 1;
        m_YesNoWidget = nullptr;
        gTalvoAppBase->SafeDeleteWidget(widget);
        SetButtonsDisabled(false);
        if (confirmed && gGameApp != nullptr) {
            CProfileManager& manager = gGameApp->m_ProfileManager;
            const bool wasCurrent = gGameApp->m_UserProfile.GetProfileUserName() == m_Deleting;
            manager.DeleteProfile(m_Deleting);
            if (wasCurrent) {
                // Another player takes the place; with none left the name
                // entry opens, which cannot be cancelled.
                gGameApp->m_UserProfile = CUserProfile();
                // SelectProfile writes a named m_UserProfile back to the list first; the reset
                // above keeps the deleted player out of that step.
                if (!manager.m_Profiles.empty())
                    SelectProfile(gGameApp, manager.m_Profiles.front().GetProfileUserName());
            }
            // SelectProfile has not saved when another player was deleted or none is left. The
            // save also has to come before FillList, which loads the profiles again when the list
            // is empty.
            manager.SaveProfiles();
            FillList();
            if (manager.m_Profiles.empty()) {
                m_NewProfile = new NewProfileWidget(false);
                SetButtonsDisabled(true);
                m_NewProfile->SetCenterParent(this);
                AddWidget(m_NewProfile);
            }
        }
        m_Deleting.clear();
    } else if (widget == m_NewProfile) {
        m_NewProfile = nullptr;
        // Deletion is deferred because the call comes from the box's own Finish, which is still
        // running.
        gTalvoAppBase->SafeDeleteWidget(widget);
        SetButtonsDisabled(false);
        FillList();
        // The edit box was given the focus and is going away, so the dialog takes it to keep
        // receiving keys.
        if (mWidgetManager != nullptr)
            mWidgetManager->SetFocus(this);
    }
}

void ProfileListWidget::DrawMenuBox(Graphics* g)
{
    MenuBox::DrawMenuBox(g);
}

} // namespace Talvo
