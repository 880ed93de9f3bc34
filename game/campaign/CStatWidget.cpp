#include "game/campaign/CStatWidget.h"

#include "game/app/CTrophy.h"
#include "game/app/GameApp.h"
#include "game/campaign/CEndGameWidget.h"
#include "game/campaign/CampaignHub.h"
#include "game/campaign/PlayFieldStart.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/field/BonusBoard.h"
#include "game/res/Res.h"
#include "game/screens/FadeWidget.h"
#include "game/screens/HiScoreScreen.h"
#include "game/screens/MainMenu.h"
#include "game/screens/Przesuwacz.h"
#include "game/screens/Zwieracz.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/platform/DesktopApi.h"

#include <algorithm>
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

const TRect<int> CStatWidget::kContinueButton(300, 500, 200, 50);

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
    MakeTrophies();
    if (!mBonusRound)
        gGameApp->UpdateHiScore(&profile);
    gGameApp->m_ProfileManager.UpdateProfile(profile, true, false);
}

CStatWidget::~CStatWidget()
{
    for (CTrophy* trophy : mTrophies)
        delete trophy;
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
        profile.SetRound(mLevel, manager != nullptr ? manager->mSurvivalRound : 0);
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
        const TPoint<double> at(80.0 + 84.0 * id, 380.0);
        mTrophies.push_back(new CTrophy(id, grade, shown, at));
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
        app->m_FadeWidget->RunTrasition(mBoard, screen);
        next = screen;
        break;
    }
    }
    return next;
}

void CStatWidget::UpdateF(float step)
{
    // The level-complete screen plays the awards at half the frame step.
    for (CTrophy* trophy : mTrophies)
        trophy->UpdateF(step * 0.5f);
}

void CStatWidget::Draw(Graphics* g)
{
    g->SetColor(Color(0, 0, 0, 160));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(Color(255, 255, 255));
    g->SetFont(FONT_DEFAULT);
    const unsigned seconds = mPlayTime / 1000;
    std::vector<std::string> lines;
    if (mBonusRound) {
        lines = {"Bonus Round Complete!", "Fireballs: " + std::to_string(mRewards[0]),
                 "Spears: " + std::to_string(mRewards[1]), "Lightnings: " + std::to_string(mRewards[2])};
    } else {
        int gems = 0;
        for (int n : mStats.mGems)
            gems += n;
        lines = {"Level Complete!",
                 "Score: " + std::to_string(mStats.mScore),
                 "Time: " + std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") +
                     std::to_string(seconds % 60),
                 "Best combo: " + std::to_string(mStats.mMaxCombo),
                 "Best chain: " + std::to_string(mStats.mMaxChain),
                 "Gems: " + std::to_string(gems)};
    }
    int y = 120;
    for (const std::string& line : lines) {
        g->DrawString(line, 400 - (FONT_DEFAULT != nullptr ? FONT_DEFAULT->StringWidth(line) / 2 : 0), y);
        y += 32;
    }
    for (CTrophy* trophy : mTrophies)
        trophy->Draw(g);
    g->SetColor(Color(90, 60, 30));
    g->FillRect(kContinueButton);
    g->SetColor(Color(255, 255, 255));
    g->DrawString("Continue", kContinueButton.mX + 60, kContinueButton.mY + 32);
}

void CStatWidget::MouseDown(int x, int y, int /*clickCount*/)
{
    if (kContinueButton.Contains(x, y))
        Continue();
}

void CStatWidget::KeyDown(KeyCode key)
{
    if (key == KEYCODE_RETURN)
        Continue();
}

} // namespace Talvo
