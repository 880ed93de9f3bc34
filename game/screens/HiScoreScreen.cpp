/*
 * Shows one hi-score table at a time in a frame pieced together from images, and lets the player
 * browse, reset or leave. m_Table selects the file, caption and question from kTables; LoadHiscore
 * fills the shared list in m_Tables, and DrawHiscores reads its rows from there. Button clicks and
 * Escape meet in ButtonDepress. A box opened over the table disables the buttons until
 * RemoveWidget sees it go, and a confirmed CLEAR is carried out there. The picture is still, so
 * code that changes the rows must mark the screen dirty.
 */
#include "game/screens/HiScoreScreen.h"

#include "game/app/HiScoreTables.h"
#include "game/app/TuningTables.h"
#include "game/campaign/CEndGameWidget.h"
#include "game/controls/CButton3.h"
#include "game/controls/CFrameButton.h"
#include "game/res/Res.h"
#include "game/screens/YesNoWidget.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/sound/SoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"
#include "talvoappframework/widgets/KeyCodes.h"

#include <cstdlib>
#include <utility>

namespace Talvo {

namespace {

const char kGroup[] = "HiScoreScreen";

enum { BUTTON_CLEAR = 0, BUTTON_DONE = 1, BUTTON_NEXT = 2, BUTTON_PREV = 3 };

// Keeps the file, caption and CLEAR question of a table together, so that m_Table alone picks all
// three.
struct TableTexts {
    const char* file;
    const char* title;
    const char* question;
};
// Indexed by the screen's own table number 1..3.
const TableTexts kTables[4] = {
    {"", "", ""},
    {"HiScoreC.dat", "CLASSIC GAME MODE", "Classic record will be lost"},
    {"HiScoreSu.dat", "SURVIVAL GAME MODE", "Survival record will be lost"},
    {"HiScoreSt.dat", "STRATEGY GAME MODE", "Strategy record will be lost"},
};

// One vertical band of the table. Text and dividing bars take their x from it too, so they move
// along with the band.
struct Column {
    int x, width;
    Color color;
};
// The bands touch: 48 + 185 = 233, 233 + 145 = 378, 378 + 107 = 485. A changed width means
// shifting the bands after it.
const Column kColumns[4] = {
    {48, 185, Color(245, 150, 150, 100)},
    {233, 145, Color(150, 150, 245, 100)},
    {378, 107, Color(247, 245, 145, 100)},
    {485, 195, Color(145, 250, 145, 100)},
};

// Below the table's last row (line 31 × 10 + 40 of the table, 90 down) and
// its closing bar.
constexpr int kModePlaqueY = 450;
constexpr int kSmallButtonLabelShift = -4;

const char* const kDifficulties[4] = {"Easy", "Normal", "Challenge", "Skill Master!"};

// A missing image counts as 0 pixels wide, so the layout sums in Draw need no null tests of their
// own.
int W(const Image* image)
{
    return image != nullptr ? image->mWidth : 0;
}

int H(const Image* image)
{
    return image != nullptr ? image->mHeight : 0;
}

void Blit(Graphics* g, Image* image, int x, int y)
{
    if (image != nullptr)
        g->DrawImage(image, x, y);
}

void Centred(Graphics* g, const std::string& text, int x, int y, int width)
{
    g->WriteString(text, x, y, width, 0, true, 0, -1, -1);
}

void WrappedCentred(Graphics* g, const TRect<int>& rect, const std::string& text)
{
    int maxWidth = 0;
    int lastWidth = 0;
    g->WriteWordWrapped(rect, text, -1, 0, &maxWidth, -1, &lastWidth);
}

} // namespace

HiScoreScreen::HiScoreScreen(HiScoreTables* tables, const TuningTables* tuning, LeaveScreen leave)
    : m_Tables(tables), m_Tuning(tuning), m_Leave(std::move(leave))
{
    ResourceManager* resources = gTalvoAppBase->mResourceManager;
    // On failure the constructor stops early: no table is loaded and the button pointers stay
    // null, which EnableButtons allows for.
    if (!resources->LoadResources(kGroup) || !ExtractResourcesByName(resources, kGroup)) {
        gTalvoAppBase->mLoadingFailed = true;
        gTalvoAppBase->ShowResourceError(true);
        return;
    }
    Resize(0, 0, 800, 600);
    // The piece counts must match those in Draw: two corners and six middle pieces across, two
    // corners and three side pieces down. The clip around the table is built from these sizes.
    m_FrameWidth = W(IMAGE_FRAME_1_1) + 6 * W(IMAGE_FRAME_1_2) + W(IMAGE_FRAME_1_3);
    m_FrameHeight = H(IMAGE_FRAME_1_1) + 3 * H(IMAGE_FRAME_2_1) + H(IMAGE_FRAME_3_1);

    // The labels sit on the tablets' faces (the image's upper 68 rows).
    m_ClearButton = new CButton3(BUTTON_CLEAR, this, TPoint<double>(5, 495), "CLEAR", kSmallButtonLabelShift);
    AddWidget(m_ClearButton);
    m_DoneButton = new CButton3(BUTTON_DONE, this, TPoint<double>(560, 495), "DONE", kSmallButtonLabelShift);
    AddWidget(m_DoneButton);
    m_NextButton = new CFrameButton(BUTTON_NEXT, this, TPoint<double>(412, 519), "Next", 5);
    AddWidget(m_NextButton);
    m_PrevButton = new CFrameButton(BUTTON_PREV, this, TPoint<double>(250, 519), "Prev", 5);
    // Whatever its width, Prev ends at x 390, 22 pixels left of Next at 412; the x given to the
    // constructor is replaced.
    m_PrevButton->Resize(390 - m_PrevButton->mWidth, m_PrevButton->mY, m_PrevButton->mWidth,
                         m_PrevButton->mHeight);
    AddWidget(m_PrevButton);

    m_Table = TABLE_STRATEGY;
    LoadHiscore();
}

HiScoreScreen::~HiScoreScreen()
{
    gTalvoAppBase->mResourceManager->DeleteResources(kGroup);
    // The list belongs to the borrowed tables, so they must still exist when this screen is
    // deleted.
    if (!m_Tables->m_HiScores.empty())
        m_Tables->m_HiScores.clear();
    m_ClearButton = nullptr;
    m_DoneButton = nullptr;
    m_NextButton = nullptr;
    m_PrevButton = nullptr;
    // Forgotten first, so that RemoveWidget below treats open boxes as
    // plain children, deleted here once.
    m_YesNoWidget = nullptr;
    m_EndGameWidget = nullptr;
    RemoveAllWidgets(true, false);
}

void HiScoreScreen::LoadHiscore()
{
    m_Tables->m_HiScores.clear();
    m_Tables->LoadHiScore(kTables[m_Table].file);
    MarkDirty();  // the still table is drawn again only when it changes
}

void HiScoreScreen::EnableButtons(bool enable)
{
    for (Widget* button : {static_cast<Widget*>(m_PrevButton), static_cast<Widget*>(m_NextButton),
                           static_cast<Widget*>(m_ClearButton), static_cast<Widget*>(m_DoneButton)})
        if (button != nullptr)
            button->SetDisabled(!enable);
}

void HiScoreScreen::AddEndGameWidget()
{
    if (m_EndGameWidget != nullptr)
        return;
    m_EndGameWidget = new CEndGameWidget();
    EnableButtons(false);
    AddWidget(m_EndGameWidget);
}

// Without a sound manager or a free instance the button simply stays silent. A negative volume
// leaves the instance's own volume alone, as ButtonMouseEnter does with -1.
void HiScoreScreen::PlayButtonSound(int sound, double volume)
{
    SoundManager* sounds = gTalvoAppBase->mSoundManager;
    if (sounds == nullptr)
        return;
    SoundInstance* instance = sounds->GetSoundInstance(static_cast<unsigned int>(sound));
    if (instance == nullptr)
        return;
    instance->SetPan(0);
    if (volume >= 0)
        instance->SetVolume(volume);
    instance->Play(false, true);
}

void HiScoreScreen::ButtonMouseEnter(int /*id*/)
{
    PlayButtonSound(SOUND_CURS_OVER_BUTTON, -1);
}

void HiScoreScreen::ButtonDepress(int id)
{
    PlayButtonSound(SOUND_CURS_PRESS_BUTTON, 0.8);
    switch (id) {
    case BUTTON_CLEAR:
        m_YesNoWidget = new YesNoWidget(kTables[m_Table].question, "Are you sure?");
        // With Next and Prev disabled m_Table cannot change under the open question, so the answer
        // applies to the table it named.
        EnableButtons(false);
        AddWidget(m_YesNoWidget);
        break;
    case BUTTON_DONE:
        // An empty callback makes DONE do nothing. Once it has run, the screen may be on its way
        // to deletion, so no member is touched afterwards.
        if (m_Leave)
            m_Leave(this);
        break;
    case BUTTON_NEXT:
        // Browsing wraps round: Next goes from 3 to 1 and Prev from 1 to 3, so neither reaches the
        // filler entry 0 of kTables.
        m_Table = m_Table == TABLE_STRATEGY ? TABLE_CLASSIC : m_Table + 1;
        LoadHiscore();
        break;
    case BUTTON_PREV:
        m_Table = m_Table == TABLE_CLASSIC ? TABLE_STRATEGY : m_Table - 1;
        LoadHiscore();
        break;
    default:
        break;
    }
}

void HiScoreScreen::KeyDown(KeyCode key)
{
    if (key == KEYCODE_ESCAPE)
        ButtonDepress(BUTTON_DONE);
}

void HiScoreScreen::Update()
{
    Widget::Update();
    UpdateMusic();
}

void HiScoreScreen::RemoveWidget(Widget* widget)
{
    Widget::RemoveWidget(widget);
    if (widget == nullptr)
        return;
    if (widget == m_YesNoWidget) {
        EnableButtons(true);
        // The result is read before the box is handed to deletion. A confirmed reset changes the
        // list first and then writes it to the shown table's file.
        if (m_YesNoWidget->GetResult() == 1) {
            ResetTable();
            m_Tables->SaveHiScore(kTables[m_Table].file);
        }
        m_YesNoWidget = nullptr;
        gTalvoAppBase->SafeDeleteWidget(widget);
    } else if (widget == m_EndGameWidget) {
        m_EndGameWidget = nullptr;
        EnableButtons(true);
        gTalvoAppBase->SafeDeleteWidget(widget);
    }
}

void HiScoreScreen::ResetTable()
{
    // Overwrites up to ten entries already in the list and adds none, so an empty list stays
    // empty.
    int i = 0;
    for (auto it = m_Tables->m_HiScores.begin(); it != m_Tables->m_HiScores.end() && i < 10; ++it, ++i) {
        const std::string name = "Player " + std::to_string(i + 1);
        // In both kinds row i gets 10000 - 1000 * i plus 0 to 999: the first row 10000 to 10999,
        // the tenth 1000 to 1999. The ranges do not overlap, so the rows come out in falling order
        // without sorting.
        if (m_Table == TABLE_SURVIVAL) {
            it->SetSurvivalHiScore(name, 10000 - 1000 * i + std::rand() % 1000, 0, 0, 0);
        } else {
            // Draws 0 to 2, so "Skill Master!" (3) does not appear among the made-up entries.
            const int difficulty = std::rand() % 3;
            const int level = std::rand() % 75;
            const int score = 10000 - 1000 * i + std::rand() % 1000;
            it->SetClassicHiScore(name, score, level, difficulty);
        }
    }
    MarkDirty();
}

// Text that fits, or that cannot be measured for want of a font, comes back whole. Otherwise
// characters go from the end until the rest and the dots fit: with a limit of 160 and dots 12
// wide, the rest may take 148. If not even the dots fit, the result is empty.
std::string HiScoreScreen::MakeShortName(std::string text, Font* font, float maxWidth)
{
    if (font == nullptr || font->StringWidth(text) <= maxWidth)
        return text;
    const int dots = font->StringWidth("...");
    if (dots > maxWidth)
        return std::string();
    while (!text.empty() && font->StringWidth(text) + dots > maxWidth) {
        // A whole character at a time: never half of a multi-byte one.
        size_t cut = text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.erase(cut);
    }
    return text + "...";
}

void HiScoreScreen::Draw(Graphics* g)
{
    Blit(g, IMAGE_STONE_BACK, 0, 0);
    // Kept so that the blocks below can lift their clip halfway: the fill is cut to the inside,
    // but the border pieces reach beyond it.
    const TRect<int> clip = g->mClipRect;

    // The panel under Next and Prev.
    g->PushState();
    g->ClipRect(246, 420, 308, 155);
    g->Translate(226, 425);
    Blit(g, IMAGE_FRAME_BCG, 0, 0);
    Blit(g, IMAGE_FRAME_BCG, W(IMAGE_FRAME_BCG), 0);
    g->mClipRect = clip;
    Blit(g, IMAGE_FRAME_2_1, 4, 0);
    Blit(g, IMAGE_FRAME_2_2,
         W(IMAGE_FRAME_1_1) + 2 * W(IMAGE_FRAME_1_2) + W(IMAGE_FRAME_1_3) - W(IMAGE_FRAME_2_2) - 3, 0);
    Blit(g, IMAGE_FRAME_3_1, 1, H(IMAGE_FRAME_2_1));
    Blit(g, IMAGE_FRAME_3_3, W(IMAGE_FRAME_3_1) + 2 * W(IMAGE_FRAME_3_2) + 1, H(IMAGE_FRAME_2_2));
    const int panelBottom = H(IMAGE_FRAME_2_1) + H(IMAGE_FRAME_3_1) - H(IMAGE_FRAME_3_2) - 4;
    Blit(g, IMAGE_FRAME_3_2, W(IMAGE_FRAME_3_1) + 1, panelBottom);
    Blit(g, IMAGE_FRAME_3_2, W(IMAGE_FRAME_3_1) + W(IMAGE_FRAME_3_2) + 1, panelBottom);
    g->PopState();

    // The table frame: stone fill, the table, then the border over both.
    g->PushState();
    g->ClipRect(mX + 28 + 30, mY + 60 + 30, m_FrameWidth - 60, m_FrameHeight - 60);
    g->Translate(28, 60);
    // Without this test a missing tile would give a step of 0 and the loops would never end.
    if (W(IMAGE_FRAME_BCG) > 0 && H(IMAGE_FRAME_BCG) > 0)
        for (int y = 0; y < 600; y += H(IMAGE_FRAME_BCG))
            for (int x = 0; x < 800; x += W(IMAGE_FRAME_BCG))
                Blit(g, IMAGE_FRAME_BCG, x, y);
    DrawHiscores(g);
    g->mClipRect = clip;
    const int left = W(IMAGE_FRAME_1_1);
    const int right = W(IMAGE_FRAME_1_1) + 6 * W(IMAGE_FRAME_1_2);
    const int bottom = H(IMAGE_FRAME_1_1) + 3 * H(IMAGE_FRAME_2_1);
    Blit(g, IMAGE_FRAME_1_1, 0, 0);
    Blit(g, IMAGE_FRAME_3_1, 1, bottom);
    for (int i = 0; i < 6; ++i) {
        Blit(g, IMAGE_FRAME_1_2, left + i * W(IMAGE_FRAME_1_2), 3);
        // Placed from the bottom up: the bar ends 4 pixels above the lower edge of the corner
        // piece, whatever the heights of the two images.
        Blit(g, IMAGE_FRAME_3_2, left + i * W(IMAGE_FRAME_1_2), bottom + H(IMAGE_FRAME_3_1) - H(IMAGE_FRAME_3_2) - 4);
    }
    Blit(g, IMAGE_FRAME_1_3, right, 0);
    Blit(g, IMAGE_FRAME_3_3, right, H(IMAGE_FRAME_1_3) + 3 * H(IMAGE_FRAME_2_2));
    for (int j = 0; j < 3; ++j) {
        Blit(g, IMAGE_FRAME_2_1, 4, H(IMAGE_FRAME_1_1) + j * H(IMAGE_FRAME_2_1));
        Blit(g, IMAGE_FRAME_2_2, right + W(IMAGE_FRAME_1_3) - W(IMAGE_FRAME_2_2) - 3,
             H(IMAGE_FRAME_1_3) + j * H(IMAGE_FRAME_2_2));
    }
    g->PopState();

    // The caption bar with the table's title.
    g->PushState();
    const int barWidth = W(IMAGE_UPPER_FRAME_RIGHT) + 5 * W(IMAGE_UPPER_FRAME_MIDDLE) + W(IMAGE_UPPER_FRAME_LEFT);
    g->Translate(400 - barWidth / 2, -3);
    // The piece named RIGHT goes to the left end and the one named LEFT to the right end; go by
    // the offsets, not the names.
    Blit(g, IMAGE_UPPER_FRAME_RIGHT, 0, -3);
    for (int k = 0; k < 5; ++k)
        Blit(g, IMAGE_UPPER_FRAME_MIDDLE, W(IMAGE_UPPER_FRAME_RIGHT) + k * W(IMAGE_UPPER_FRAME_MIDDLE), 0);
    Blit(g, IMAGE_UPPER_FRAME_LEFT, W(IMAGE_UPPER_FRAME_RIGHT) + 5 * W(IMAGE_UPPER_FRAME_MIDDLE), -3);
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color::White);
    WrappedCentred(g, TRect<int>(0, H(IMAGE_UPPER_FRAME_MIDDLE) / 2 - 15, barWidth, 25), kTables[m_Table].title);
    g->PopState();

    // The plaque naming what Prev and Next browse hangs just below the
    // table's last row, its two words inside it.
    g->SetColor(Color::White);
    g->SetFont(FONT_DEFAULT);
    Blit(g, IMAGE_FRAME_TITLE, 400 - W(IMAGE_FRAME_TITLE) / 2, kModePlaqueY);
    // A third of the plaque's height separates the two words: with a 90-pixel image they are drawn
    // at y 486 and 516.
    const int lineStep = H(IMAGE_FRAME_TITLE) / 3;
    g->DrawString("Game", 400 - g->StringWidth("Game") / 2, kModePlaqueY + lineStep + 6);
    g->DrawString("Mode", 400 - g->StringWidth("Mode") / 2, kModePlaqueY + 2 * lineStep + 6);

    // These four come last, so they lie on top of everything else this screen draws itself.
    Blit(g, IMAGE_PNACZE_1, 0, 0);
    Blit(g, IMAGE_PNACZE_2, 195, 0);
    Blit(g, IMAGE_PNACZE_3, 550, 0);
    Blit(g, IMAGE_PNACZE_4, 725, 0);
}

void HiScoreScreen::DrawHiscores(Graphics* g)
{
    g->PushState();
    // Called from Draw, the origin is now at 28 + 35 = 63 across and 60 + 30 = 90 down; all
    // numbers below count from there.
    g->Translate(35, 30);
    for (const Column& column : kColumns) {
        g->SetColor(column.color);
        g->FillRect(column.x, 0, column.width, 400);
    }
    g->SetColor(Color(180, 180, 180, 100));
    // The stripes are two row steps apart (62 = 2 * 31) and so lie behind the odd rows: the first
    // covers 45 to 79 with row 1 at 71, the second 107 to 141 with row 3 at 133.
    for (int k = 0; k < 5; ++k)
        g->FillRect(0, 45 + 62 * k, 700, 34);

    const bool survival = m_Table == TABLE_SURVIVAL;
    g->SetColor(Color::White);
    g->SetFont(FONT_DEFAULT);
    const char* const headers[4] = {"Profile", survival ? "Rounds" : "Score", "Level",
                                    survival ? "Rank" : "Difficulty"};
    for (int c = 0; c < 4; ++c)
        WrappedCentred(g, TRect<int>(kColumns[c].x, 10, kColumns[c].width, 25), headers[c]);

    int n = 1;
    for (const CHiScore& entry : m_Tables->m_HiScores) {
        // Row 1 lands at 71 and row 10 at 350, just above the lower bar at 353, so the layout
        // holds ten rows.
        const int y = 31 * n + 40;
        const std::string position = std::to_string(n) + ".";
        // Aligned on the right, so that the dots of "9." and "10." stand under each other.
        g->DrawString(position, 42 - g->StringWidth(position), y);
        g->DrawString(MakeShortName(entry.m_Name, FONT_DEFAULT, 160), kColumns[0].x + 10, y);
        const std::string key = std::to_string(survival ? entry.m_Rounds : entry.m_Score);
        g->DrawString(key, kColumns[2].x - 25 - g->StringWidth(key), y);
        // Numbers start again every 15 levels: m_Level 32 gives 32 % 15 + 1 = 3, put after the
        // first three bytes of the level's name.
        const std::string level =
            TuningTables::GetLevelName(entry.m_Level).substr(0, 3) + "-" + std::to_string(entry.m_Level % 15 + 1);
        Centred(g, level, kColumns[2].x, y, kColumns[2].width);
        // In Survival m_Difficulty is passed to GetRank instead of naming a difficulty. In the
        // other tables a value outside 0 to 3 leaves the cell empty.
        std::string last;
        if (survival)
            last = m_Tuning->GetRank(static_cast<unsigned short>(entry.m_Difficulty));
        else if (entry.m_Difficulty >= 0 && entry.m_Difficulty < 4)
            last = kDifficulties[entry.m_Difficulty];
        Centred(g, last, kColumns[3].x, y, kColumns[3].width);
        ++n;
    }

    const int step = W(IMAGE_FRAME_BAR);
    // Guards the loops below against a step of 0 when the bar image is missing.
    if (step > 0) {
        for (int x = 0; x <= 700; x += step) {
            Blit(g, IMAGE_FRAME_BAR, x, 37);
            Blit(g, IMAGE_FRAME_BAR, x, 353);
        }
        // -1.5707 radians is about a quarter turn, so the image of the horizontal bars also serves
        // as the column dividers.
        for (int y = 0; y <= 400; y += step)
            for (const Column& column : kColumns)
                g->DrawImageRotated(IMAGE_FRAME_BAR, column.x + 8, y, -1.5707, 0, 0, nullptr);
    }
    g->PopState();
}

} // namespace Talvo
