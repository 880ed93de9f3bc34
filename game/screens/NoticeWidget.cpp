/*
 * Draws a titled box of centred lines with one button, and gives it several fixed texts. Button
 * and keys all lead to Close, which runs the OnClose hook and then asks the parent to take the box
 * out. The three help boxes use that hook to clear their own flag in the current profile and store
 * it, so the flag changes on closing, not on opening.
 */
#include "game/screens/NoticeWidget.h"

#include "game/app/GameApp.h"
#include "game/controls/CFrameButton.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <utility>

namespace Talvo {

namespace {

constexpr int kLineHeight = 26;

// 9 lines give 4 rows, 10 to 13 give 5, and 14 give 6. The comparison also keeps the unsigned
// subtraction from wrapping below nine lines.
unsigned int RowsFor(std::size_t lines)
{
    // Four frame rows hold nine lines between the title and the button;
    // each further row holds about four more.
    constexpr std::size_t kLinesInFourRows = 9;
    return 4 + static_cast<unsigned int>(lines > kLinesInFourRows ? (lines - kLinesInFourRows + 3) / 4 : 0);
}

} // namespace

void StoreCurrentProfile()
{
    if (gGameApp != nullptr)
        gGameApp->m_ProfileManager.UpdateProfile(gGameApp->m_UserProfile, true, false);
}

// The base class is initialised before m_Lines, so the lines are counted before they are moved
// away.
NoticeWidget::NoticeWidget(std::string title, std::vector<std::string> lines, std::string button)
    : MenuBox(8, RowsFor(lines.size()), true, std::move(title), ""), m_Lines(std::move(lines))
{
    m_Button = new CFrameButton(BUTTON_CLOSE, this, TPoint<double>(0, 0), std::move(button), 4);
    // Placed only now, because both the box's size and the button's own are needed: centred, 30
    // pixels above the lower edge.
    m_Button->Resize(mWidth / 2 - m_Button->mWidth / 2, mHeight - m_Button->mHeight - 30, m_Button->mWidth,
                     m_Button->mHeight);
    AddWidget(m_Button);
    mWantsFocus = true;
    SetState(STATE_ZOOM_IN);
}

NoticeWidget::~NoticeWidget()
{
    RemoveAllWidgets(true, false);
}

void NoticeWidget::Close()
{
    if (m_Closed)
        return;
    // Set before OnClose, so a repeated call cannot run the hook twice.
    m_Closed = true;
    OnClose();
    // Comes last, since the parent may dispose of the box; no member should be touched after it.
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
}

void NoticeWidget::ButtonDepress(int id)
{
    if (id == BUTTON_CLOSE)
        Close();
}

void NoticeWidget::KeyDown(KeyCode key)
{
    if (key == KEYCODE_RETURN || key == KEYCODE_ESCAPE)
        Close();
    else
        MenuBox::KeyDown(key);
}

void NoticeWidget::AddedToManager(WidgetManager* manager)
{
    MenuBox::AddedToManager(manager);
    // Takes the focus so that Enter and Escape reach KeyDown.
    manager->SetFocus(this);
}

void NoticeWidget::DrawMenuBox(Graphics* g)
{
    MenuBox::DrawMenuBox(g);
    if (FONT_DEFAULT == nullptr)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color::White);
    // The first line lies 45 below the title's height, the third 97 below it, after two steps of
    // 26.
    int y = m_nTitleHeight + 45;
    for (const std::string& line : m_Lines) {
        WriteCenteredLine(g, y, line);
        y += kLineHeight;
    }
}

HowToPlayBonusRoundWidget::HowToPlayBonusRoundWidget()
    : NoticeWidget("Bonus Round",
                   {"The chains roll on: take their stones and", "shoot them at the obelisks as they rise.",
                    "A stone of an obelisk's colour shatters it", "and sends its powerup up to the counters;",
                    "three of a kind win that powerup.", "No clock: the round ends when every",
                    "obelisk has risen and sunk again."})
{
}

// Without the application there is no profile to change. A box destroyed without Close leaves the
// flag set.
void HowToPlayBonusRoundWidget::OnClose()
{
    if (gGameApp == nullptr)
        return;
    gGameApp->m_UserProfile.m_ShowBonusRoundHelp = 0;
    StoreCurrentProfile();
}

HowToPlayStrategyWidget::HowToPlayStrategyWidget()
    : NoticeWidget("Strategy",
                   {"In Strategy you choose your powerups.", "Gems buy them between the levels:",
                    "plan ahead, for the chains", "roll faster with every land."})
{
}

void HowToPlayStrategyWidget::OnClose()
{
    if (gGameApp == nullptr)
        return;
    gGameApp->m_UserProfile.m_ShowStrategyHelp = 0;
    StoreCurrentProfile();
}

AfterBonusWidget::AfterBonusWidget()
    : NoticeWidget("Well Done!",
                   {"The powerups you won in the bonus round", "wait on your launcher",
                    "at the start of the next level."})
{
}

void AfterBonusWidget::OnClose()
{
    if (gGameApp == nullptr)
        return;
    gGameApp->m_UserProfile.m_ShowAfterBonusHint = 0;
    StoreCurrentProfile();
}

} // namespace Talvo
