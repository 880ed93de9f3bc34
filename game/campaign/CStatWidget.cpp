#include "game/campaign/CStatWidget.h"

#include "game/app/CTrophy.h"
#include "game/app/GameApp.h"
#include "game/app/TaggedSound.h"
#include "game/campaign/CEndGameWidget.h"
#include "game/campaign/CampaignHub.h"
#include "game/campaign/PlayFieldStart.h"
#include "game/controls/CFrameButton.h"
#include "game/controls/MenuBox.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/field/BonusBoard.h"
#include "game/res/Res.h"
#include "game/screens/Decoration.h"
#include "game/screens/HiScoreScreen.h"
#include "game/screens/MainMenu.h"
#include "game/screens/Przesuwacz.h"
#include "game/screens/Zwieracz.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/platform/DesktopApi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace Talvo {

namespace {

constexpr int kClassic = 0;
constexpr int kStrategy = 1;
constexpr int kSurvival = 2;
constexpr int kSkillMaster = 3;
constexpr int kLevelsForFirstCup = 30;
constexpr int kBonusEvery = 5;
// The statistics window, in the dialogs' frame tiles.
constexpr unsigned int kWindowTilesX = 7;
constexpr unsigned int kWindowTilesY = 5;
constexpr int kLineHeight = 30;
constexpr int kFirstLineGap = 60;   // from the title band to the first line's baseline
constexpr int kTrophyCell = 70;     // the trophies' row, one cell each
constexpr int kTrophyRowGap = 170;  // from the window's lower edge to the row's top
constexpr int kTrophyRowHeight = 80;  // the trophies stand on the row's foot
constexpr int kButtonGap = 75;      // from the window's lower edge to the button's top

// The grade of the campaign's cup that reaching `next` with a difficulty earns.
int CupGrade(int next, int difficulty)
{
    if (next >= TuningTables::kLevels)
        return difficulty == kSkillMaster ? 3 : 2;
    return next >= kLevelsForFirstCup ? 1 : 0;
}

// Adds to a profile counter without passing the int32 limit (a profile read
// from a file may already hold a huge count).
void AddCapped(int32_t& counter, long long amount)
{
    counter = static_cast<int32_t>(std::clamp<long long>(counter + amount, 0, INT32_MAX));
}

// Adds a finished level's or bonus round's points to the mode's score.
void AddRoundScore(CUserProfile& profile, int points)
{
    const long long score = static_cast<long long>(profile.GetGameScore()) + std::max(0, points);
    profile.SetGameScore(static_cast<int>(std::min<long long>(score, 9999999)));
}

} // namespace

std::string CStatWidget::PlayTimeText(uint32_t milliseconds)
{
    const unsigned seconds = milliseconds / 1000;
    return "Time: " + std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") +
           std::to_string(seconds % 60);
}

CStatWidget::CStatWidget(Board* board)
    : mBoard(board)
{
    Resize(0, 0, 800, 600);
    CUserProfile& profile = gGameApp->m_UserProfile;
    mMode = profile.GetGameMode();
    mLevel = profile.GetGameLevel();
    mBonusRound = board->IsBonus();
    mPlayTime = timeGetTime() - board->mStartTime;
    if (const CManager* manager = board->GetLevelManager())
        mStats = manager->mStats;

    if (mBonusRound)
        SettleBonusRound();
    else
        SettleLevel();

    profile.SavedInGame(mMode, false);
    profile.RemoveSaveFiles(static_cast<unsigned>(mMode), gGameApp->m_DataPath);
    mWindow = new MenuBox(kWindowTilesX, kWindowTilesY, true, Headline(), "");
    MakeTrophies();
    if (!mBonusRound)
        gGameApp->UpdateHiScore(&profile);
    gGameApp->m_ProfileManager.UpdateProfile(profile, true, false);

    m_ContinueButton = new CFrameButton(BUTTON_CONTINUE, this, TPoint<double>(0, 0), "Continue", 4);
    m_ContinueButton->Resize(400 - m_ContinueButton->mWidth / 2, mWindow->mY + mWindow->mHeight - kButtonGap,
                             m_ContinueButton->mWidth, m_ContinueButton->mHeight);
    AddWidget(m_ContinueButton);

    mDecoration = new CLevel();
    if (!LoadDecoration(mDecoration, kDecorationFile)) {
        delete mDecoration;
        mDecoration = nullptr;
    }
}

CStatWidget::~CStatWidget()
{
    RemoveAllWidgets(true, false);
    for (CTrophy* trophy : mTrophies)
        delete trophy;
    delete mDecoration;
    delete mWindow;
}

void CStatWidget::SettleBonusRound()
{
    CUserProfile& profile = gGameApp->m_UserProfile;
    const BonusBoard* round = static_cast<const BonusBoard*>(mBoard);
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
        mRewards[i] = std::max(0, round->mPowerRewards[i]);
        sum += mRewards[i];
        if (mMode == kClassic || mMode == kStrategy)
            profile.m_BonusPowerups[mMode][i] = mRewards[i];
    }
    AddCapped(profile.m_BonusRoundPowerups, sum);
    // The round's points count towards the campaign's score like a level's.
    AddRoundScore(profile, mStats.mScore);
    profile.SetBonusLvl(false);  // the round is played; the level it came before follows
    mNext = mMode == kSurvival ? NEXT_MAIN_MENU : NEXT_HUB;
}

void CStatWidget::SettleLevel()
{
    CUserProfile& profile = gGameApp->m_UserProfile;
    AddCapped(profile.m_PowerupsUsed, std::max(0, mBoard->mPowerUpsCaught));
    // Counts from a damaged saved game never lower the profile's counters.
    int gems[4] = {};
    long long total = 0;
    for (int i = 0; i < 4; ++i) {
        gems[i] = std::max(0, mStats.mGems[i]);
        total += gems[i];
    }
    AddCapped(profile.m_DiamondsGathered, total);
    profile.SetDiamonds(gems);
    AddRoundScore(profile, mStats.mScore);

    if (mMode == kSurvival) {
        const CManager* manager = mBoard->GetLevelManager();
        mRounds = manager != nullptr ? std::max(0, manager->mSurvivalRound) : 0;
        profile.SetRound(mLevel, mRounds);
        mNext = NEXT_MAIN_MENU;
        return;
    }

    const CManager* manager = mBoard->GetLevelManager();
    if (manager != nullptr && manager->mLevel != nullptr && manager->mLevel->mBonusItem > 0)
        profile.UnlockBonusItem(mLevel, manager->mLevel->mBonusItem);
    const int next = mLevel + 1;
    profile.SetGame(next);
    gGameApp->m_SessionLevels += 1;
    profile.m_SessionRecord = std::max(profile.m_SessionRecord, gGameApp->m_SessionLevels);
    int16_t& cup = mMode == kClassic ? profile.m_ClassicTrophy : profile.m_StrategyTrophy;
    cup = static_cast<int16_t>(std::max<int>(cup, CupGrade(next, profile.GetDifficult())));

    if (next >= TuningTables::kLevels) {
        mNext = NEXT_END_GAME;
    } else if (mMode == kClassic && next % kBonusEvery == 0) {
        profile.SetBonusLvl(true);
        mNext = NEXT_BONUS;
    } else {
        mNext = NEXT_HUB;
    }
}

void CStatWidget::MakeTrophies()
{
    CUserProfile& profile = gGameApp->m_UserProfile;
    for (int id = 0; id < kTrophies; ++id) {
        const int grade = std::clamp(profile.GetTrophy(id), 0, 3);
        const bool shown = profile.m_TrophyShown[id][grade] != 0;
        auto* trophy = new CTrophy(id, grade, shown, TPoint<double>(0, 0));
        // Centred in its cell, standing on the row's foot.
        const TPoint<double> size = trophy->GetSize();
        const int rowX = 400 - kTrophies * kTrophyCell / 2;
        const int rowY = mWindow->mY + mWindow->mHeight - kTrophyRowGap;
        trophy->m_Pos =
            TPoint<double>(rowX + id * kTrophyCell + (kTrophyCell - size.mX) / 2, rowY + kTrophyRowHeight - size.mY);
        mTrophies.push_back(trophy);
        profile.m_TrophyShown[id][grade] = 1;  // the award plays once
    }
}

Widget* CStatWidget::Continue()
{
    if (mLeft)
        return nullptr;
    mLeft = true;
    GameApp* app = gGameApp;
    Widget* next = nullptr;
    switch (mNext) {
    case NEXT_BONUS:
        next = StartNextLevel(app, mBoard, false);
        break;
    case NEXT_HUB:
        next = new CampaignHub();
        app->m_Zwieracz->RunTrasition(mBoard, next);
        break;
    case NEXT_MAIN_MENU:
        next = new MainMenu(false);
        app->m_Zwieracz->RunTrasition(mBoard, next);
        break;
    case NEXT_END_GAME: {
        auto* screen = new HiScoreScreen(app, app, [](HiScoreScreen* shown) {
            gGameApp->m_Przesuwacz->RunTrasition(shown, new MainMenu(false), false);
        });
        screen->AddEndGameWidget();
        app->m_Zwieracz->RunTrasition(mBoard, screen);
        next = screen;
        break;
    }
    }
    return next;
}

void CStatWidget::ButtonDepress(int id)
{
    if (id == BUTTON_CONTINUE)
        Continue();
}

void CStatWidget::AnnounceAwards()
{
    // A grade newly earned rings once, as its award starts; an unearned
    // trophy's first showing has no award to ring for.
    for (CTrophy* trophy : mTrophies) {
        if (trophy->m_Announced || trophy->GetShown() || trophy->m_Level < 1)
            continue;
        PlayTaggedSound(SOUND_NEW_TROPHY, kAwardSoundTag);
        trophy->m_Announced = true;
    }
}

void CStatWidget::UpdateF(float step)
{
    Widget::UpdateF(step);
    AnnounceAwards();
    // The level-complete screen plays the awards at half the frame step.
    for (CTrophy* trophy : mTrophies)
        trophy->UpdateF(step * 0.5f);
    if (mDecoration != nullptr)
        UpdateDecoration(mDecoration, step);
    MarkDirty();
}

void CStatWidget::SetHighlight(int index)
{
    if (index == mHighlighted)
        return;
    mHighlighted = index;
    for (int id = 0; id < static_cast<int>(mTrophies.size()); ++id)
        mTrophies[id]->m_Highlight = id == index;
    MarkDirty();
}

void CStatWidget::MouseMove(int x, int y)
{
    Widget::MouseMove(x, y);
    // The images' clear margins overlap in the row: the trophy whose middle
    // is nearest wins.
    int under = -1;
    double nearest = 0;
    for (int id = 0; id < static_cast<int>(mTrophies.size()); ++id) {
        const CTrophy& trophy = *mTrophies[id];
        if (!trophy.Contains(x, y))
            continue;
        const double distance = std::abs(x - (trophy.m_Pos.mX + trophy.GetSize().mX / 2));
        if (under < 0 || distance < nearest) {
            under = id;
            nearest = distance;
        }
    }
    SetHighlight(under);
}

void CStatWidget::MouseLeave()
{
    Widget::MouseLeave();
    SetHighlight(-1);
}

std::string CStatWidget::Headline() const
{
    if (mBonusRound)
        return "Bonus Round Complete!";
    // Survival is never won: its end names the mode and tells how long the
    // player held out.
    return mMode == kSurvival ? "SURVIVAL GAME MODE" : "Level Complete!";
}

std::vector<std::string> CStatWidget::Lines() const
{
    if (mBonusRound)
        return {"Fireballs: " + std::to_string(mRewards[0]), "Spears: " + std::to_string(mRewards[1]),
                "Lightnings: " + std::to_string(mRewards[2])};
    int gems = 0;
    for (int n : mStats.mGems)
        gems += std::max(0, n);
    std::vector<std::string> lines;
    if (mMode == kSurvival)
        lines.push_back("Rounds: " + std::to_string(mRounds));
    for (const std::string& line :
         {"Score: " + std::to_string(mStats.mScore), PlayTimeText(mPlayTime),
          "Best combo: " + std::to_string(mStats.mMaxCombo), "Best chain: " + std::to_string(mStats.mMaxChain),
          "Gems: " + std::to_string(gems)})
        lines.push_back(line);
    return lines;
}

void CStatWidget::Draw(Graphics* g)
{
    // Bottom up: the dimmed level, the decoration, the window with the
    // statistics, the trophies; the button is a child and comes last.
    g->SetColorizeImages(false);
    g->SetDrawMode(0);
    g->SetColor(Color(0, 0, 0, 160));
    g->FillRect(0, 0, mWidth, mHeight);
    if (mDecoration != nullptr) {
        for (int layer = 0; layer < CLevel::kLayerCount; ++layer)
            mDecoration->DrawLayer(g, layer);
        g->SetColorizeImages(false);
        g->SetDrawMode(0);
    }
    {
        Graphics window(*g);
        window.Translate(mWindow->mX, mWindow->mY);
        window.mClipRect = TRect<int>(static_cast<int>(window.mTransX), static_cast<int>(window.mTransY),
                                      mWindow->mWidth, mWindow->mHeight)
                               .Intersection(g->mClipRect);
        mWindow->DrawMenuBox(&window);
    }
    g->SetColor(Color::White);
    if (FONT_DEFAULT != nullptr) {
        g->SetFont(FONT_DEFAULT);
        int y = mWindow->mY + mWindow->m_nTitleHeight + kFirstLineGap;
        for (const std::string& line : Lines()) {
            WriteCenteredLine(g, y, line);
            y += kLineHeight;
        }
    }
    for (CTrophy* trophy : mTrophies)
        trophy->Draw(g);
    g->SetColorizeImages(false);
    g->SetColor(Color::White);
}

void CStatWidget::KeyDown(KeyCode key)
{
    if (key == KEYCODE_RETURN)
        Continue();
    else
        Widget::KeyDown(key);
}

} // namespace Talvo
