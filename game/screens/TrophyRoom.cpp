/*
 * Shows eight trophies in two rows of four over a darkened menu picture. The constructor reads
 * each grade from the user profile, marks that grade as presented and fixes the trophy's place;
 * UpdateF then fades them all in together and advances them. Mouse moves go through TrophyAt to
 * SetHighlight, and Draw turns the highlighted trophy into text with HoverLines, which reads the
 * profile again. The button and Escape meet in ButtonDepress, which calls the leave function at
 * most once.
 */
#include "game/screens/TrophyRoom.h"

#include "game/app/CTrophy.h"
#include "game/app/GameApp.h"
#include "game/controls/CFrameButton.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <utility>

namespace Talvo {

namespace {

constexpr int kCellWidth = 180;
constexpr int kFirstCellX = 40;
constexpr int kRowCentreY[2] = {170, 330};
constexpr int kTextTop = 430;
constexpr int kHeadingBaseline = 86;  // on the plaque over the menu picture's title
constexpr int kPlaqueWidth = 420;
constexpr int kPlaqueHeight = 84;
constexpr int kCampaignLevels = 75;
constexpr int kCupLevels = 30;  // the cups' first grade

} // namespace

TrophyRoom::TrophyRoom(LeaveScreen leave)
    : m_Leave(std::move(leave))
{
    Resize(0, 0, 800, 600);
    mWantsFocus = true;
    CUserProfile* profile = gGameApp != nullptr ? &gGameApp->m_UserProfile : nullptr;
    for (int id = 0; id < CTrophy::kTrophies; ++id) {
        // The grade is used as an index into m_TrophyShown, hence the clamp. Without an
        // application every trophy gets grade 0 and counts as shown.
        const int grade = profile != nullptr ? std::clamp(profile->GetTrophy(id), 0, 3) : 0;
        const bool shown = profile == nullptr || profile->m_TrophyShown[id][grade] != 0;
        m_Trophies[id] = std::make_unique<CTrophy>(id, grade, shown, TPoint<double>(0, 0));
        // Presented now, so the award plays once.
        if (profile != nullptr)
            profile->m_TrophyShown[id][grade] = 1;
        const TPoint<double> size = m_Trophies[id]->GetSize();
        const int column = id % 4;
        const int row = id / 4;
        // Centred in its cell across and on the row's centre line down. Id 6 is column 2 of row 1,
        // so a trophy 100 wide and 120 high lands at x 40 + 360 + 40 = 440 and y 330 - 60 = 270.
        m_Trophies[id]->m_Pos = TPoint<double>(kFirstCellX + column * kCellWidth + (kCellWidth - size.mX) / 2,
                                               kRowCentreY[row] - size.mY / 2);
        m_Trophies[id]->m_Alpha = 0;
    }
    m_BackButton = new CFrameButton(BUTTON_BACK, this, TPoint<double>(0, 0), "Back", 4);
    // Placed in a second step, because the button's own width is needed to centre it on x 400.
    m_BackButton->Resize(400 - m_BackButton->mWidth / 2, 540, m_BackButton->mWidth, m_BackButton->mHeight);
    AddWidget(m_BackButton);
}

TrophyRoom::~TrophyRoom()
{
    RemoveAllWidgets(true, false);
}

int TrophyRoom::TrophyAt(int x, int y) const
{
    for (int id = 0; id < CTrophy::kTrophies; ++id) {
        const CTrophy& trophy = *m_Trophies[id];
        const TPoint<double> size = trophy.GetSize();
        // The left and top edges belong to the trophy, the right and bottom ones do not, so two
        // that touch never both claim a point.
        if (x >= trophy.m_Pos.mX && x < trophy.m_Pos.mX + size.mX && y >= trophy.m_Pos.mY &&
            y < trophy.m_Pos.mY + size.mY)
            return id;
    }
    return -1;
}

void TrophyRoom::SetHighlight(int index)
{
    // Moving the mouse within one trophy, or within the empty space, causes no redraw.
    if (index == m_Highlighted)
        return;
    m_Highlighted = index;
    for (int id = 0; id < CTrophy::kTrophies; ++id)
        m_Trophies[id]->m_Highlight = id == index;
    MarkDirty();
}

void TrophyRoom::ButtonDepress(int id)
{
    if (id == BUTTON_BACK && !m_Left && m_Leave) {
        // Set before the call, so that another press or Escape arriving during it cannot leave a
        // second time.
        m_Left = true;
        m_Leave(this);
    }
}

void TrophyRoom::KeyDown(KeyCode key)
{
    if (key == KEYCODE_ESCAPE)
        ButtonDepress(BUTTON_BACK);
    else
        Widget::KeyDown(key);
}

void TrophyRoom::MouseMove(int x, int y)
{
    Widget::MouseMove(x, y);
    SetHighlight(TrophyAt(x, y));
}

void TrophyRoom::MouseLeave()
{
    Widget::MouseLeave();
    SetHighlight(-1);
}

void TrophyRoom::UpdateF(float ticks)
{
    Widget::UpdateF(ticks);
    // Drawn again while the room fades in or an award still plays; a still
    // room is left alone.
    bool changed = m_Fade < kFadeTicks;
    m_Fade = std::min(m_Fade + ticks, static_cast<float>(kFadeTicks));
    // The fade stops at kFadeTicks, which keeps alpha within 0..255; after 25 of the 50 ticks it
    // is 127. The flag above was taken before the step, so the tick that completes the fade is
    // still drawn.
    const int alpha = static_cast<int>(255 * m_Fade / kFadeTicks);
    for (std::unique_ptr<CTrophy>& trophy : m_Trophies) {
        // Tested before the trophy's own update, so an award that ends within that call still gets
        // a last redraw.
        changed = changed || !trophy->GetShown() || trophy->m_Alpha != alpha;
        trophy->m_Alpha = alpha;
        trophy->UpdateF(ticks);
    }
    if (changed)
        MarkDirty();
}

void TrophyRoom::Draw(Graphics* g)
{
    g->SetColorizeImages(false);
    if (IMAGE_MAIN_MENU != nullptr)
        g->DrawImage(IMAGE_MAIN_MENU, 0, 0);
    g->SetColor(Color(0, 0, 0, 150));
    g->FillRect(0, 0, mWidth, mHeight);
    // The room's own heading on a plaque as wide as the menu picture's
    // title, which it covers; the top of the room a little darker still.
    for (const auto& [top, alpha] : {std::pair{0, 110}, std::pair{110, 70}, std::pair{120, 35}}) {
        // Three bands step the extra darkness down instead of ending it at a hard edge: alpha 110
        // for y 0 to 109, 70 for 110 to 119 and 35 for 120 to 129.
        g->SetColor(Color(0, 0, 0, alpha));
        g->FillRect(0, top, mWidth, top == 0 ? 110 : 10);
    }
    if (IMAGE_FRAME_TITLE != nullptr)
        g->DrawImage(IMAGE_FRAME_TITLE, 400 - kPlaqueWidth / 2, kHeadingBaseline - 5 - kPlaqueHeight / 2, kPlaqueWidth,
                     kPlaqueHeight);
    if (IMAGE_TROPHY_STAND != nullptr)
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 4; ++column)
                g->DrawImage(IMAGE_TROPHY_STAND,
                             kFirstCellX + column * kCellWidth + (kCellWidth - IMAGE_TROPHY_STAND->GetWidth()) / 2,
                             kRowCentreY[row] + 45);
    for (std::unique_ptr<CTrophy>& trophy : m_Trophies)
        trophy->Draw(g);
    g->SetColorizeImages(false);
    if (FONT_DEFAULT == nullptr)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color(255, 220, 120));
    WriteCenteredLine(g, kHeadingBaseline, "Trophies");
    // The hover lines need a profile, so without an application the hint stays even over a trophy.
    if (m_Highlighted < 0 || gGameApp == nullptr) {
        g->SetColor(Color::White);
        WriteCenteredLine(g, kTextTop + 40, "Point at a trophy to see how it is won.");
        return;
    }
    const std::vector<std::string> lines = HoverLines(*m_Trophies[m_Highlighted], gGameApp->m_UserProfile);
    const Color colours[] = {Color(255, 220, 120), Color::White, Color::White, Color(200, 200, 200)};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The index stops at the last colour, so a longer list would repeat it and not read past
        // the table.
        g->SetColor(colours[std::min(i, std::size(colours) - 1)]);
        WriteCenteredLine(g, kTextTop + 25 * static_cast<int>(i), lines[i]);
    }
}

std::vector<std::string> TrophyRoom::HoverLines(const CTrophy& trophy, const CUserProfile& profile)
{
    std::string tip = trophy.GetAwardTip();
    // One award text ends "!." in the trophy table; the room shows it once.
    if (tip.size() >= 2 && tip.compare(tip.size() - 2, 2, "!.") == 0)
        tip.pop_back();

    std::string record = trophy.GetCurrRecord(profile);
    std::string next = trophy.GetNextAward(profile);
    if (trophy.m_Id == 0 || trophy.m_Id == 6) {
        // The cups count the campaign's levels, which the trophy's own
        // texts leave out.
        const bool classic = trophy.m_Id == 0;
        const std::string mode = classic ? "Classic mode" : "Strategy mode";
        // A stored level outside the campaign is brought into 0..75 before it appears in a text or
        // a subtraction.
        const int levels = std::clamp(classic ? profile.m_ClassicLevel : profile.m_StrategyLevel, 0, kCampaignLevels);
        switch (trophy.m_Level) {
        case 0:
            record = std::to_string(levels) + (levels == 1 ? " level" : " levels");
            // With 12 levels done the record reads "12 levels" and the next award "18 more
            // levels". The inner minimum keeps the difference from going below zero.
            next = std::to_string(kCupLevels - std::min(levels, kCupLevels)) + " more levels";
            break;
        case 1:
            // This grade stands for at least 30 levels, so a smaller stored count is raised: 12
            // reads "30 levels", while 41 stays "41 levels".
            record = std::to_string(std::max(levels, kCupLevels)) + " levels";
            next = "complete " + mode;
            break;
        case 2:
            record = mode + " completed";
            next = "complete it on Skill Master";
            break;
        default:
            record = mode + " completed on Skill Master";
            // An empty text drops the "Next award" part from the record line below.
            next.clear();
            break;
        }
    }
    std::string recordLine = "Your record: " + record;
    if (!next.empty())
        recordLine += "   Next award: " + next;
    // Draw colours these lines by position, so a change of order or number here has to be matched
    // in its colour table.
    return {trophy.GetName(), tip, recordLine, trophy.GetFluff()};
}

} // namespace Talvo
