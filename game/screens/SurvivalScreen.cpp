/*
 * Lets the player pick a survival map from a scrolling list, look at a preview of it and start or
 * resume a game. Choosing goes through SelectMap, which moves the list's selection, rebuilds the
 * preview and enables Play only for an open map. Play, Continue and Back each leave the screen for
 * good, and m_Left, which all three test, lets only the first of them act, as the screen still
 * exists while the next one takes its place. Play and Continue store the profile before the next
 * level starts.
 */
#include "game/screens/SurvivalScreen.h"

#include "game/app/GameApp.h"
#include "game/campaign/PlayFieldStart.h"
#include "game/controls/CFrameButton.h"
#include "game/controls/CListWidget.h"
#include "game/controls/CScrollBarWidget.h"
#include "game/controls/SmallFrame.h"
#include "game/field/MiniBoard.h"
#include "game/res/Res.h"
#include "game/screens/MainMenu.h"
#include "game/screens/NoticeWidget.h"
#include "game/screens/Przesuwacz.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <algorithm>
#include <string>

namespace Talvo {

namespace {

constexpr int kSurvival = 2;

// level counts from 0 and is shown from 1. With 4 levels available, level 3 reads "Map 4" and
// level 4 "Map 5  (locked)"; a best result is added only for an open map that has one.
std::string MapLine(const CUserProfile& profile, int level)
{
    std::string line = "Map " + std::to_string(level + 1);
    if (level >= profile.m_LevelsAvailable)
        return line + "  (locked)";
    const int best = profile.m_SurvivalRounds[level];
    if (best > 0)
        line += "  best: " + std::to_string(best);
    return line;
}

} // namespace

SurvivalScreen::SurvivalScreen()
{
    Resize(0, 0, 800, 600);
    mWantsFocus = true;
    const CUserProfile& profile = gGameApp->m_UserProfile;

    m_List = new CListWidget(LIST_MAPS, FONT_DEFAULT, gTalvoAppBase, this);
    m_List->Resize(kFrameX, kFrameY, kFrameCols, kFrameRows);
    m_List->m_bDimLocked = true;
    m_List->m_nLevelsAvailable = std::clamp(profile.m_LevelsAvailable, 1, kMaps);
    // The list's own frame would lie over its first and last rows: the
    // screen frames the rows and the scroll bar together, the rows cut to
    // as many whole ones as fit inside the frame, the bar right beside them.
    m_List->m_bDrawFrame = false;
    const TRect<int> inner = FrameInside();
    const int row = m_List->m_nLineHeight != -1 ? m_List->m_nLineHeight
                                                 : (FONT_DEFAULT != nullptr ? FONT_DEFAULT->GetHeight() : 0);
    // Rows start 1 pixel into the list and text is cut 4 pixels from its
    // lower edge: that cut falls where the row after the page would begin.
    const int rows = row > 0 ? std::max(1, (inner.mHeight - 5) / row) : 1;
    // Widget::Resize is named outright because this size is in pixels, while the list's own Resize
    // takes frame tiles. An inside 300 high with rows of 20 holds (300 - 5) / 20 = 14 rows and
    // makes the list 14 * 20 + 5 = 285 high.
    m_List->Widget::Resize(inner.mX, inner.mY, inner.mWidth - kScrollBarWidth - kScrollBarGap,
                           row > 0 ? rows * row + 5 : inner.mHeight);
    m_List->m_fPageSize = rows;
    m_ScrollBar = new CScrollBarWidget(SCROLL_MAPS, m_List);
    m_ScrollBar->ResizeScrollbar(m_List->mX + m_List->mWidth + kScrollBarGap, m_List->mY, kScrollBarWidth,
                                 m_List->mHeight);
    m_ScrollBar->SetPageSize(m_List->m_fPageSize);
    m_List->m_pScrollBar = m_ScrollBar;
    for (int level = 0; level < kMaps; ++level)
        m_List->AddLine(MapLine(profile, level), false);
    AddWidget(m_List);
    AddWidget(m_ScrollBar);

    m_BackButton = new CFrameButton(BUTTON_BACK, this, TPoint<double>(0, 0), "Back", 4);
    m_BackButton->Resize(600, 525, m_BackButton->mWidth, m_BackButton->mHeight);
    AddWidget(m_BackButton);
    // Without a saved game m_ContinueButton stays null, which Continue tests.
    if (profile.IsSavedInGame(kSurvival)) {
        m_ContinueButton = new CFrameButton(BUTTON_CONTINUE, this, TPoint<double>(0, 0), "Continue", 4);
        m_ContinueButton->Resize(415, 470, m_ContinueButton->mWidth, m_ContinueButton->mHeight);
        AddWidget(m_ContinueButton);
    }
    m_PlayButton = new CFrameButton(BUTTON_PLAY, this, TPoint<double>(0, 0), "Play", 4);
    m_PlayButton->Resize(600, 470, m_PlayButton->mWidth, m_PlayButton->mHeight);
    AddWidget(m_PlayButton);

    // The map played last, when it is open; else the first.
    const int last = profile.GetSurvivalGame();
    // Comes after the widgets are built, because SelectMap uses both the list and the Play button.
    SelectMap(last >= 0 && last < m_List->m_nLevelsAvailable ? last : 0);
    // Rows 0 to page size - 1 show without scrolling; with 14 rows the bar moves from level 14 on.
    if (m_Selected >= static_cast<int>(m_List->m_fPageSize))
        m_ScrollBar->SetValue(m_Selected);
}

TRect<int> SurvivalScreen::FrameInside()
{
    // The frame's bands take the outer half of its corner tiles; its right
    // and lower bands start where the side and bottom tiles are drawn.
    const int band = IMAGE_SMALL_FRAME_1_1 != nullptr ? IMAGE_SMALL_FRAME_1_1->GetWidth() / 2 : 0;
    const int right = IMAGE_SMALL_FRAME_1_1 != nullptr && IMAGE_SMALL_FRAME_1_2 != nullptr
                          ? IMAGE_SMALL_FRAME_1_1->GetWidth() + (kFrameCols - 2) * IMAGE_SMALL_FRAME_1_2->GetWidth() + 5
                          : 0;
    const int bottom = IMAGE_SMALL_FRAME_1_1 != nullptr && IMAGE_SMALL_FRAME_2_1 != nullptr
                           ? IMAGE_SMALL_FRAME_1_1->GetHeight() + (kFrameRows - 2) * IMAGE_SMALL_FRAME_2_1->GetHeight()
                           : 0;
    // right and bottom count from the frame's corner, so the band comes off again, with 2 pixels
    // to spare: a right of 300 and a band of 10 leave a width of 288. Missing images give 0, never
    // a negative size.
    return TRect<int>(kFrameX + band, kFrameY + band, std::max(0, right - band - 2), std::max(0, bottom - band - 2));
}

SurvivalScreen::~SurvivalScreen()
{
    m_Preview = nullptr;
    RemoveAllWidgets(true, false);
}

bool SurvivalScreen::IsMapOpen(int level) const
{
    return level >= 0 && level < kMaps && level < gGameApp->m_UserProfile.m_LevelsAvailable;
}

void SurvivalScreen::SelectMap(int level)
{
    // Choosing the same map again must not rebuild the preview. Locked maps get through: they can
    // be looked at, but not played.
    if (level < 0 || level >= kMaps || level == m_Selected)
        return;
    m_Selected = level;
    m_List->SetSelect(level);
    if (m_Preview != nullptr) {
        // Removed before it is deleted, so that the screen's child list never holds a dead
        // pointer.
        RemoveWidget(m_Preview);
        delete m_Preview;
        m_Preview = nullptr;
    }
    m_Preview = new MiniBoard(gGameApp, level, TPoint<double>(kPreviewX, kPreviewY));
    AddWidget(m_Preview);
    m_PlayButton->SetDisabled(!IsMapOpen(level));
}

void SurvivalScreen::Leave(Widget* next, bool fromLeft)
{
    m_Left = true;
    // The slide takes this screen over and has it deleted once it ends, so nothing here deletes
    // it.
    gGameApp->m_Przesuwacz->RunTrasition(this, next, fromLeft);
}

void SurvivalScreen::Play()
{
    // A double click reaches Play without the button, so the map is checked here as well.
    if (m_Left || !IsMapOpen(m_Selected))
        return;
    m_Left = true;
    CUserProfile& profile = gGameApp->m_UserProfile;
    profile.SetGameMode(kSurvival);
    profile.SetNewGame(kSurvival);
    profile.SetGame(m_Selected);
    profile.RemoveSaveFiles(kSurvival, gGameApp->m_DataPath);
    StoreCurrentProfile();
    StartNextLevel(gGameApp, this, false);
}

void SurvivalScreen::Continue()
{
    if (m_Left || m_ContinueButton == nullptr)
        return;
    m_Left = true;
    // Neither the map nor the save files are touched: the selection in the list plays no part in
    // resuming.
    gGameApp->m_UserProfile.SetGameMode(kSurvival);
    StoreCurrentProfile();
    StartNextLevel(gGameApp, this, false);
}

void SurvivalScreen::Back()
{
    if (!m_Left)
        Leave(new MainMenu(true), true);
}

void SurvivalScreen::ButtonDepress(int id)
{
    switch (id) {
    case BUTTON_PLAY: Play(); break;
    case BUTTON_CONTINUE: Continue(); break;
    case BUTTON_BACK: Back(); break;
    default: break;
    }
}

void SurvivalScreen::ListClicked(int /*id*/, int line, int clickCount)
{
    SelectMap(line);
    // SelectMap ignores a line out of range, and m_Selected then differs from it, so such a double
    // click starts nothing.
    if (clickCount > 1 && line == m_Selected)
        Play();
}

void SurvivalScreen::KeyDown(KeyCode key)
{
    if (key == KEYCODE_ESCAPE)
        Back();
    else
        Widget::KeyDown(key);
}

void SurvivalScreen::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    manager->SetFocus(this);
}

void SurvivalScreen::Draw(Graphics* g)
{
    g->SetColorizeImages(false);
    if (IMAGE_MAIN_MENU != nullptr)
        g->DrawImage(IMAGE_MAIN_MENU, 0, 0);
    g->SetColor(Color(0, 0, 0, 160));
    g->FillRect(30, 125, 740, 460);
    g->SetColor(Color::White);
    if (IMAGE_SMALL_FRAME_1_1 != nullptr) {
        // The frame is drawn from the origin; restoring the state keeps the shift off the texts
        // below.
        g->PushState();
        g->Translate(kFrameX, kFrameY);
        DrawSmallFrame(g, kFrameCols, kFrameRows);
        g->PopState();
    }
    if (FONT_DEFAULT == nullptr)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color(255, 236, 170));
    WriteCenteredLine(g, 150, "Survival");
    g->SetColor(Color::White);
    WriteCenteredLine(g, 178, "Choose a map and hold out for as many rounds as you can.");
    if (m_Selected < 0)
        return;
    std::string caption = "Map " + std::to_string(m_Selected + 1);
    if (!IsMapOpen(m_Selected))
        caption += ": reach it in a campaign first";
    else if (gGameApp->m_UserProfile.m_SurvivalRounds[m_Selected] > 0)
        caption += ": best " + std::to_string(gGameApp->m_UserProfile.m_SurvivalRounds[m_Selected]) + " rounds";
    g->DrawString(caption, static_cast<int>(kPreviewX), 455);
}

} // namespace Talvo
