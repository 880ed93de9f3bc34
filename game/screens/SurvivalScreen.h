#pragma once
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/widgets/ButtonListener.h"  // base class
#include "talvoappframework/widgets/ListListener.h"    // base class
#include "talvoappframework/widgets/Widget.h"          // base class

class CFrameButton;

namespace Talvo {

class CListWidget;
class CScrollBarWidget;
class MiniBoard;

/// The Survival set-up: the list of the 75 maps (those not yet reached in
/// a campaign dimmed and locked), a preview of the selected map, "Play" (a
/// new Survival game on it), "Continue" while a Survival game is saved and
/// "Back" (or Escape) to the main menu.
class SurvivalScreen : public Widget, public ButtonListener, public ListListener {
public:
    enum { BUTTON_PLAY = 1, BUTTON_CONTINUE = 2, BUTTON_BACK = 3, LIST_MAPS = 4, SCROLL_MAPS = 5 };
    static constexpr int kMaps = 75;
    static constexpr double kPreviewX = 415;
    static constexpr double kPreviewY = 212;
    /// The frame around the map list and its scroll bar, in frame tiles.
    static constexpr int kFrameX = 50;
    static constexpr int kFrameY = 190;
    static constexpr int kFrameCols = 16;
    static constexpr int kFrameRows = 18;
    static constexpr int kScrollBarWidth = 20;
    static constexpr int kScrollBarGap = 2;

    /// The part of the frame's inside clear of its bands, in screen pixels.
    static TRect<int> FrameInside();

    SurvivalScreen();
    ~SurvivalScreen() override;

    /// Shows map `level` (0..74) in the preview, replacing the one shown;
    /// the same map or one out of range does nothing.
    void SelectMap(int level);
    int  GetSelectedMap() const { return m_Selected; }
    bool IsMapOpen(int level) const;
    /// A new game on the selected map; nothing for a locked map.
    void Play();
    void Continue();
    void Back();

    void ButtonDepress(int id) override;
    void ListClicked(int id, int line, int clickCount) override;
    void KeyDown(KeyCode key) override;
    void AddedToManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;

    CListWidget*      m_List = nullptr;  // owned as children
    CScrollBarWidget* m_ScrollBar = nullptr;
    CFrameButton*     m_PlayButton = nullptr;
    CFrameButton*     m_ContinueButton = nullptr;  // null without a saved game
    CFrameButton*     m_BackButton = nullptr;
    MiniBoard*        m_Preview = nullptr;  // owned as a child

private:
    void Leave(Widget* next, bool fromLeft);

    int  m_Selected = -1;
    bool m_Left = false;
};

} // namespace Talvo
