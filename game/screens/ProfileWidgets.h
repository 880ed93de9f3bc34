#pragma once
#include "game/controls/MenuBox.h"                     // base class
#include "talvoappframework/widgets/ButtonListener.h"  // base class
#include "talvoappframework/widgets/EditListener.h"    // base class
#include "talvoappframework/widgets/ListListener.h"    // base class

#include <string>

class CFrameButton;

namespace Talvo {

class CEditWidget;
class CListWidget;
class CScrollBarWidget;
class GameApp;
class YesNoWidget;

/// The longest profile name the dialogs take, in characters.
constexpr int kMaxProfileNameChars = 11;

/// The typed name without its trailing blanks.
std::string TrimProfileName(const std::string& typed);

/// Makes the profile `typed` (trimmed) the application's current one: refuses
/// an empty name, a taken one and one the manager's name check refuses
/// (error set, false); else marks it the only current entry, makes its folder
/// and writes the profiles file.
bool CreateProfile(GameApp* app, const std::string& typed, std::string* error);

/// Makes the listed profile `name` the current one and writes the file.
bool SelectProfile(GameApp* app, const std::string& name);

/// The name-entry box: "OK" (or Enter) creates the profile, "Cancel" (or
/// Escape, unless it is the first run's box, which has no way back) closes
/// it. Removes itself from its parent when done; the parent owns it.
class NewProfileWidget : public MenuBox, public ButtonListener, public EditListener {
public:
    enum { BUTTON_OK = 1, BUTTON_CANCEL = 2, EDIT_NAME = 3 };
    static constexpr const char* kTitle = "New Player";
    static constexpr const char* kEmptyName = "Please type your name.";
    static constexpr const char* kTakenName = "This name is already taken.";
    static constexpr const char* kBadName = "This name cannot be used.";

    explicit NewProfileWidget(bool cancellable);
    ~NewProfileWidget() override;

    void Confirm();
    void Cancel();
    bool WasCreated() const { return m_Created; }
    bool IsDone() const { return m_Done; }

    void ButtonDepress(int id) override;
    void KeyDown(KeyCode key) override;
    bool AllowChar(int id, char ch) override;
    void AddedToManager(WidgetManager* manager) override;
    void DrawMenuBox(Graphics* g) override;

    CEditWidget*  m_Edit = nullptr;          // owned as children
    CFrameButton* m_OkButton = nullptr;
    CFrameButton* m_CancelButton = nullptr;  // null on the first run
    std::string   m_Error;

private:
    void Finish();

    bool m_Cancellable;
    bool m_Created = false;
    bool m_Done = false;
};

/// The profile list: "Select" makes the chosen player current, "Delete"
/// asks with a YesNoWidget and deletes, "New" opens the name entry, "Close"
/// (or Escape) closes. Removes itself from its parent when closed.
class ProfileListWidget : public MenuBox, public ButtonListener, public ListListener {
public:
    enum { BUTTON_SELECT = 1, BUTTON_DELETE = 2, BUTTON_NEW = 3, BUTTON_CLOSE = 4, LIST_PROFILES = 5, SCROLL_PROFILES = 6 };
    static constexpr const char* kTitle = "Players";

    ProfileListWidget();
    ~ProfileListWidget() override;

    /// Fills the list from the manager, the current player selected.
    void FillList();
    std::string SelectedName();
    void        Close();
    bool        IsClosed() const { return m_Closed; }

    void ButtonDepress(int id) override;
    void ListClicked(int id, int line, int clickCount) override;
    void KeyDown(KeyCode key) override;
    void RemoveWidget(Widget* widget) override;
    void DrawMenuBox(Graphics* g) override;

    CListWidget*      m_List = nullptr;  // owned as children
    CScrollBarWidget* m_ScrollBar = nullptr;
    CFrameButton*     m_SelectButton = nullptr;
    CFrameButton*     m_DeleteButton = nullptr;
    CFrameButton*     m_NewButton = nullptr;
    CFrameButton*     m_CloseButton = nullptr;
    YesNoWidget*      m_YesNoWidget = nullptr;  // the open deletion question
    NewProfileWidget* m_NewProfile = nullptr;   // the open name entry
    std::string       m_Deleting;

private:
    void SetButtonsDisabled(bool disabled);

    bool m_Closed = false;
};

} // namespace Talvo
