#pragma once
#include "talvoappframework/core/TPoint.h"               // m_FramePos is held by value
#include "talvoappframework/widgets/ButtonListener.h"    // base class
#include "talvoappframework/widgets/Widget.h"            // base class

#include <functional>
#include <string>

class CFrameButton;

namespace Talvo {

class CButton3;
class CEndGameWidget;
class Font;
class Graphics;
class HiScoreTables;
class TuningTables;
class YesNoWidget;

/// The full-screen hi-score table: one of the three tables at a time in a
/// stone frame, Next and Prev to browse (Classic, Survival, Strategy and
/// round again), CLEAR to reset the shown table after a question, DONE or
/// Escape to leave. While it is open the shown table is the one loaded in
/// the tables' list. Needs the groups "Init" and "Game" bound; loads and
/// binds "HiScoreScreen" itself and unloads it when deleted.
class HiScoreScreen : public Widget, public ButtonListener {
public:
    /// What DONE and Escape do: build the main menu and hand this screen
    /// to the transition that deletes it.
    using LeaveScreen = std::function<void(HiScoreScreen*)>;

    enum { TABLE_CLASSIC = 1, TABLE_SURVIVAL = 2, TABLE_STRATEGY = 3 };

    /// Opens on the Strategy table. The tables and tuning are borrowed.
    HiScoreScreen(HiScoreTables* tables, const TuningTables* tuning, LeaveScreen leave);
    ~HiScoreScreen() override;

    void RemoveWidget(Widget* widget) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void KeyDown(KeyCode key) override;

    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;

    void EnableButtons(bool enable);
    void UpdateMusic() {}
    /// Opens the end-of-game box over the table once; the buttons wait for it.
    void AddEndGameWidget();
    /// The text cut with "..." to fit maxWidth pixels of the font.
    static std::string MakeShortName(std::string text, Font* font, float maxWidth);
    void DrawHiscores(Graphics* g);
    /// Empties the tables' list and loads the shown table into it.
    void LoadHiscore();

    HiScoreTables*      m_Tables;  // borrowed
    const TuningTables* m_Tuning;  // borrowed
    LeaveScreen         m_Leave;
    CButton3*           m_ClearButton = nullptr;  // children
    CButton3*           m_DoneButton = nullptr;
    CFrameButton*       m_NextButton = nullptr;
    CFrameButton*       m_PrevButton = nullptr;
    YesNoWidget*        m_YesNoWidget = nullptr;    // the open CLEAR question
    CEndGameWidget*     m_EndGameWidget = nullptr;  // the open end-of-game box
    int                 m_FrameColumns = 8;
    int                 m_FrameRows = 5;
    int                 m_FrameWidth = 0;
    int                 m_FrameHeight = 0;
    TPoint<double>      m_FramePos{28, 60};
    int                 m_Table = TABLE_STRATEGY;

private:
    void ResetTable();
    void PlayButtonSound(int sound, double volume);
};

} // namespace Talvo
