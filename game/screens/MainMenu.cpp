/*
 * Builds the menu's buttons, settles on a current player, and turns button presses into a box over
 * the menu or a transition to another screen. One box at a time is held in m_Dialog: OpenDialog
 * disables the buttons and adds it, and RemoveWidget notices its closing, reads the answer,
 * enables the buttons again and passes the answer to Answered. Starting a campaign runs from
 * StartGame through a continue or difficulty box to ShowCampaign. All exits to another screen pass
 * through Leave, which works once per menu. Behind this a demo chain rolls on its own CManager,
 * and the menu does without it when its files are lacking.
 */
#include "game/screens/MainMenu.h"

#include "PakLib/PakInterface.h"
#include "game/app/GameApp.h"
#include "game/campaign/CampaignHub.h"
#include "game/controls/CFrameButton.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/engine/TObject.h"
#include "game/res/Res.h"
#include "game/screens/ChoiceWidget.h"
#include "game/screens/Decoration.h"
#include "game/screens/HiScoreScreen.h"
#include "game/screens/HowToPlayScreen.h"
#include "game/screens/NoticeWidget.h"
#include "game/screens/OptionsWidget.h"
#include "game/screens/ProfileWidgets.h"
#include "game/screens/Przesuwacz.h"
#include "game/screens/SurvivalScreen.h"
#include "game/screens/TrophyRoom.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/sound/SoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <utility>

namespace Talvo {

namespace {

// The three mode tablets lie in the left column of the button atlas.
constexpr int kTabletWidth = 256;
constexpr int kTabletHeight = 64;
constexpr int kModeX = 272;
// The tablets are 64 high and 75 apart, which leaves 11 pixels between them: the first ends at
// 234, the second starts at 245.
constexpr int kModeY[3] = {170, 245, 320};

// Indexed by mode, in the order of the mode buttons' ids and of the rows in the atlas.
const char* const kModeNames[3] = {"Classic", "Strategy", "Survival"};

constexpr int kSurvival = 2;
constexpr int kLastLevel = 75;  // a campaign level index of 75 is a finished campaign
// The decoration's layers drawn under the demo chain; the rest go over it.
constexpr int kLayersUnderChain = 4;

// Only tests that the file can be opened through the pak layer; nothing is read, so a damaged file
// still passes.
bool FileOpens(const std::string& name)
{
    PFILE* file = p_fopen(name.c_str(), "rb");
    if (file == nullptr)
        return false;
    p_fclose(file);
    return true;
}

// Any mode other than 0 is read as Strategy, so callers must rule out Survival first, as
// HasGameInProgress does.
int CampaignLevel(const CUserProfile& profile, int mode)
{
    return mode == 0 ? profile.GetClassicGame() : profile.GetStrategyGame();
}

// centreX is the middle of the button, not its left edge; the constructor works out the edge from
// the button's real width.
struct SmallButton {
    int         id;
    const char* label;
    int         centreX, y;
};
constexpr SmallButton kSmallButtons[] = {
    {MainMenu::BUTTON_HISCORES, "Hi-Scores", 200, 420}, {MainMenu::BUTTON_TROPHIES, "Trophies", 400, 420},
    {MainMenu::BUTTON_OPTIONS, "Options", 600, 420},    {MainMenu::BUTTON_HELP, "Help", 200, 480},
    {MainMenu::BUTTON_PROFILE, "Players", 400, 480},    {MainMenu::BUTTON_EXIT, "Exit", 600, 480},
};

// Returns a new box that the caller must hand on, here to OpenDialog. Skill Master shares the
// default case, so every value gives a box.
NoticeWidget* MakeNotice(MainMenu::Notice notice)
{
    switch (notice) {
    case MainMenu::NOTICE_STRATEGY:
        return new NoticeWidget("Strategy Unlocked!",
                                {"You may now play Strategy:", "choose your own powerups", "between the levels."});
    case MainMenu::NOTICE_SURVIVAL:
        return new NoticeWidget("Survival Unlocked!",
                                {"You may now play Survival:", "hold out on any map you have seen", "for as long as you can."});
    case MainMenu::NOTICE_SKILL_MASTER:
    default:
        return new NoticeWidget("Skill Master Unlocked!",
                                {"The Skill Master difficulty", "may now be chosen for a new game."});
    }
}

} // namespace

MainMenuButton::MainMenuButton(int id, ButtonListener* listener, TPoint<double> position, TRect<int> source,
                               std::string label)
    : CButton2(id, listener, position, source), m_Label(std::move(label))
{
}

// A locked tablet bypasses CButton2::Draw, so nothing that method draws appears on it. If the
// image is not loaded, the locked case falls back to the base method as well.
void MainMenuButton::Draw(Graphics* g)
{
    if (m_Locked && IMAGE_BUTTON_NORMAL != nullptr) {
        // Darkened through the image's own shape, corners included.
        g->SetColorizeImages(true);
        g->SetColor(Color(95, 95, 95));
        g->DrawImage(IMAGE_BUTTON_NORMAL, 0, 0, m_rcSource);
        g->SetColor(Color::White);
    } else {
        CButton2::Draw(g);
    }
    // Reached from both branches, so the grey tint cannot carry over into images drawn later.
    g->SetColorizeImages(false);
    if (FONT_DEFAULT == nullptr)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(m_Locked ? Color(150, 150, 150) : Color(255, 236, 170));
    // The label moves up to make room for the second line. On a tablet 64 high it goes from 32 to
    // 22, and "Locked" stands at 46.
    WriteCenteredLine(g, mHeight / 2 - (m_Locked ? 10 : 0), m_Label);
    if (m_Locked) {
        g->SetColor(Color(200, 120, 90));
        WriteCenteredLine(g, mHeight / 2 + 14, "Locked");
    }
}

MainMenu::MainMenu(bool animate)
    : mAnimate(animate)
{
    Resize(0, 0, 800, 600);
    mWantsFocus = true;
    for (int mode = 0; mode < 3; ++mode) {
        // Each mode takes its own row of the atlas: the source rectangles start at 0, 64 and 128.
        // The id is BUTTON_CLASSIC plus the mode, which ButtonDepress reverses.
        m_ModeButtons[mode] = new MainMenuButton(BUTTON_CLASSIC + mode, this, TPoint<double>(kModeX, kModeY[mode]),
                                                 TRect<int>(0, mode * kTabletHeight, kTabletWidth, kTabletHeight),
                                                 kModeNames[mode]);
        if (!animate)
            m_ModeButtons[mode]->m_fOverlay = 0;
        AddWidget(m_ModeButtons[mode]);
    }
    for (const SmallButton& spec : kSmallButtons) {
        CFrameButton* button = new CFrameButton(spec.id, this, TPoint<double>(0, spec.y), spec.label, 5);
        // The button is first made at x 0, because its width is known only once it exists, and is
        // then centred. One 160 wide with its centre at 200 would start at 120.
        button->Resize(spec.centreX - button->mWidth / 2, spec.y, button->mWidth, button->mHeight);
        m_Buttons.push_back(button);
        AddWidget(button);
    }
    // Without the application there are no profiles, notices or demo. The buttons exist all the
    // same, and m_Demo stays null.
    if (gGameApp == nullptr)
        return;
    gGameApp->m_SessionLevels = 0;
    CProfileManager& profiles = gGameApp->m_ProfileManager;
    profiles.LoadProfiles();
    if (profiles.GetNrOfProfiles() == 0) {
        // The very first run: nobody can play before a name is given.
        OpenDialog(new NewProfileWidget(false));
    } else {
        // An empty name means that no player has been chosen yet. On a later return to the menu
        // the profile in memory is kept, not replaced by the one from the list.
        if (gGameApp->m_UserProfile.GetProfileUserName().empty()) {
            // The first profile is the fallback when none is marked as current. The loop does not
            // stop at a match, so with several marked the last one wins.
            gGameApp->m_UserProfile = profiles.m_Profiles.front();
            for (const CUserProfile& profile : profiles.m_Profiles)
                if (profile.m_IsCurrent != 0)
                    gGameApp->m_UserProfile = profile;
        }
        QueueNotices();
        ShowNextNotice();
    }
    // Comes after the choice of player, since the locks are read from that profile. After a name
    // entry they are worked out again in RemoveWidget.
    UpdateLocks();
    LoadDemo();
}

MainMenu::~MainMenu()
{
    // With m_Dialog cleared, RemoveWidget returns straight after its base call for any child.
    // Otherwise removing an open box could enable buttons, move the focus or open the next notice
    // while the menu is being destroyed.
    m_Dialog = nullptr;
    RemoveAllWidgets(true, false);
    delete m_Demo;
}

void MainMenu::LoadDemo()
{
    // Without its files the menu shows the picture alone.
    if (!FileOpens(kDecorationFile))
        return;
    m_Demo = new CManager(gGameApp);
    m_Demo->mBoard = nullptr;
    CLevel* level = m_Demo->mLevel;
    // The order of the tests matters: the decoration must be read before its path file can be
    // checked, and the path loaded only after that file is known to open. The first failure ends
    // the chain and drops the whole demo, so m_Demo is either fully set up or null.
    if (!LoadDecoration(level, kDecorationFile) || level->mPathFile.empty() ||
        !FileOpens(level->mPathFile) || level->LoadPath1FromGimp() < 0 || level->GetActiveBalls() <= 0) {
        delete m_Demo;
        m_Demo = nullptr;  // the level has reported a file it could not read
        return;
    }
    m_Demo->AddWave(level->GetWaveLength(), level->GetActiveBalls(), true);
}

void MainMenu::UpdateDemo()
{
    if (m_Demo == nullptr)
        return;
    const float speed = m_Demo->mLevel->GetLevelSpeed();
    // The speed is set again on each wave every tick before it moves. An emptied wave is erased
    // through the iterator that erase returns, which keeps the loop valid.
    for (auto it = m_Demo->mWaves.begin(); it != m_Demo->mWaves.end();) {
        it->mWaveSpeed = speed;
        it->MoveWaveForward(0);
        if (it->mBallsList.empty())
            it = m_Demo->mWaves.erase(it);
        else
            ++it;
    }
    // A chain swallowed by the end of the path is followed by a new one.
    if (m_Demo->mWaves.empty())
        m_Demo->AddWave(m_Demo->mLevel->GetWaveLength(), m_Demo->mLevel->GetActiveBalls(), true);
}

void MainMenu::Update()
{
    Widget::Update();
    UpdateDemo();
    // The demo's chain rolls every tick; without it the picture is still.
    if (m_Demo != nullptr)
        MarkDirty();
}

// The decoration moves here by the ticks passed in, while the chain advances one step in each
// Update.
void MainMenu::UpdateF(float ticks)
{
    Widget::UpdateF(ticks);
    if (m_Demo == nullptr)
        return;
    UpdateDecoration(m_Demo->mLevel, ticks);
}

// Classic is open to everyone, and without the application it is the only open mode. An unknown
// mode counts as locked.
bool MainMenu::IsModeUnlocked(int mode) const
{
    if (gGameApp == nullptr)
        return mode == 0;
    const CUserProfile& profile = gGameApp->m_UserProfile;
    switch (mode) {
    case 0: return true;
    case 1: return profile.m_StrategyUnlocked != 0;
    case 2: return profile.m_SurvivalUnlocked != 0;
    default: return false;
    }
}

void MainMenu::UpdateLocks()
{
    for (int mode = 0; mode < 3; ++mode)
        m_ModeButtons[mode]->m_Locked = !IsModeUnlocked(mode);
    MarkDirty();
}

// Starts from an empty list, so a second call neither repeats a notice nor keeps those of the
// previous player. It reads gGameApp unchecked; callers must be sure that it exists.
void MainMenu::QueueNotices()
{
    m_Notices.clear();
    const CUserProfile& profile = gGameApp->m_UserProfile;
    if (profile.m_StrategyUnlocked != 0 && profile.m_StrategyUnlockShown == 0)
        m_Notices.push_back(NOTICE_STRATEGY);
    if (profile.m_SurvivalUnlocked != 0 && profile.m_SurvivalUnlockShown == 0)
        m_Notices.push_back(NOTICE_SURVIVAL);
    if (profile.m_SkillMasterUnlocked != 0 && profile.m_SkillMasterInfoShown == 0)
        m_Notices.push_back(NOTICE_SKILL_MASTER);
}

// Does nothing while a box is open; RemoveWidget calls it again after each closing, and so the
// queue empties one box at a time.
void MainMenu::ShowNextNotice()
{
    if (m_Dialog != nullptr || m_Notices.empty() || gGameApp == nullptr)
        return;
    const Notice notice = m_Notices.front();
    m_Notices.erase(m_Notices.begin());
    CUserProfile& profile = gGameApp->m_UserProfile;
    if (notice == NOTICE_STRATEGY)
        profile.m_StrategyUnlockShown = 1;
    else if (notice == NOTICE_SURVIVAL)
        profile.m_SurvivalUnlockShown = 1;
    else
        profile.m_SkillMasterInfoShown = 1;
    // Stored before the box opens, so the notice counts as shown even if the game ends while it is
    // still on screen.
    StoreCurrentProfile();
    OpenDialog(MakeNotice(notice));
}

// Expects no box to be open, since m_Dialog is simply overwritten; the callers check or have just
// cleared it. The buttons stay disabled until RemoveWidget sees this same pointer leave.
void MainMenu::OpenDialog(Widget* dialog, DialogKind kind)
{
    m_Dialog = dialog;
    m_DialogKind = kind;
    for (MainMenuButton* button : m_ModeButtons)
        button->SetDisabled(true);
    for (CFrameButton* button : m_Buttons)
        button->SetDisabled(true);
    AddWidget(dialog);
}

// Called for any child, but only the open box gets more than the base handling. The state is
// cleared first, then the answer is acted on, and the next notice comes last.
void MainMenu::RemoveWidget(Widget* widget)
{
    Widget::RemoveWidget(widget);
    if (widget != m_Dialog || widget == nullptr)
        return;
    m_Dialog = nullptr;
    // Copied and reset before Answered runs, because that may open a new box with a kind of its
    // own: "New Game" in the continue box leads to the difficulty box.
    const DialogKind kind = m_DialogKind;
    m_DialogKind = DIALOG_OTHER;
    const auto* choice = dynamic_cast<ChoiceWidget*>(widget);
    const int answer = choice != nullptr ? choice->GetResult() : ChoiceWidget::kCancelled;
    // A box asks for its removal from inside its own method, as NoticeWidget::Close does, so it is
    // not deleted directly. The answer is taken beforehand, and the type tests below need the
    // object to outlive this call.
    gTalvoAppBase->SafeDeleteWidget(widget);
    for (MainMenuButton* button : m_ModeButtons)
        button->SetDisabled(false);
    for (CFrameButton* button : m_Buttons)
        button->SetDisabled(false);
    if (dynamic_cast<ProfileListWidget*>(widget) != nullptr || dynamic_cast<NewProfileWidget*>(widget) != nullptr)
        QueueNotices();  // another player may have come
    UpdateLocks();
    if (mWidgetManager != nullptr)
        mWidgetManager->SetFocus(this);
    if (kind != DIALOG_OTHER)
        Answered(kind, answer);
    // Has no effect if the answer has just opened another box.
    ShowNextNotice();
}

void MainMenu::Answered(DialogKind kind, int result)
{
    // The numbers follow the order of the buttons given in StartGame: 0 is "Continue", 1 is "New
    // Game". "Cancel" leaves the menu as it was.
    if (kind == DIALOG_CONTINUE) {
        if (result == 0)
            ShowCampaign();
        else if (result == 1)
            OpenDialog(MakeDifficultyChoice(gGameApp->m_UserProfile.m_SkillMasterUnlocked != 0), DIALOG_DIFFICULTY);
    } else if (kind == DIALOG_DIFFICULTY && result >= 0 && result < 4) {
        StartNewGame(result);
    }
}

// Survival and invalid modes give false. In a campaign, level 0 with no save and no bonus level is
// a game not yet begun, while level 0 with either of them can be continued.
bool MainMenu::HasGameInProgress(int mode)
{
    if (gGameApp == nullptr || mode < 0 || mode >= kSurvival)
        return false;
    const CUserProfile& profile = gGameApp->m_UserProfile;
    const int level = CampaignLevel(profile, mode);
    // Tested before the save and the bonus level, so that neither can make a finished campaign
    // look open.
    if (level >= kLastLevel)
        return false;  // finished: only a new game is left
    return profile.IsSavedInGame(mode) || level > 0 || profile.m_BonusLevel[mode] != 0;
}

void MainMenu::StartNewGame(int difficulty)
{
    CUserProfile& profile = gGameApp->m_UserProfile;
    // Difficulty 3 is Skill Master; it is refused here too, whatever the choice box offered.
    if (difficulty == 3 && profile.m_SkillMasterUnlocked == 0)
        return;
    // The mode comes from the profile, where StartGame stored it before asking any question.
    const int mode = profile.GetGameMode();
    profile.SetNewGame(mode);
    profile.SetDifficult(difficulty);
    profile.RemoveSaveFiles(static_cast<unsigned>(mode), gGameApp->m_DataPath);
    StoreCurrentProfile();
    ShowCampaign();
}

void MainMenu::ShowCampaign()
{
    if (gGameApp->m_UserProfile.m_ShowHowToPlay != 0)
        Leave(new HowToPlayScreen(), true);
    else
        Leave(new CampaignHub(), true);
}

// Takes over next in every case: the first call hands it to the transition, a later one deletes
// it. m_Left is not set back, so the callbacks that return to the menu build a new one.
void MainMenu::Leave(Widget* next, bool fromLeft)
{
    if (m_Left) {
        delete next;
        return;
    }
    m_Left = true;
    for (MainMenuButton* button : m_ModeButtons)
        button->SetDisabled(true);
    for (CFrameButton* button : m_Buttons)
        button->SetDisabled(true);
    gGameApp->m_Przesuwacz->RunTrasition(this, next, fromLeft);
}

void MainMenu::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    // A box opened in the constructor is already there when the menu gets its manager, so the menu
    // must not take the focus from it.
    if (m_Dialog == nullptr)
        manager->SetFocus(this);
}

// True means that the mode was accepted, not that play has begun; a question box may still be
// open. A mode out of range gives false without a notice.
bool MainMenu::StartGame(int mode)
{
    if (gGameApp == nullptr || m_Dialog != nullptr || mode < 0 || mode > 2)
        return false;
    if (!IsModeUnlocked(mode)) {
        OpenDialog(new NoticeWidget(std::string(kModeNames[mode]) + " is locked",
                                    {mode == 1 ? "Win three levels of Classic" : "Win five levels of Classic",
                                     "to unlock it."}));
        return false;
    }
    if (m_Left)
        return false;
    // Stored before the question is answered, so cancelling the box still leaves this as the
    // profile's mode.
    gGameApp->m_UserProfile.SetGameMode(mode);
    StoreCurrentProfile();
    m_StartedMode = mode;
    if (mode == kSurvival) {
        Leave(new SurvivalScreen(), false);
    } else if (HasGameInProgress(mode)) {
        // The stored level counts from 0 and the text from 1: a stored 4 is shown as "level 5".
        const int level = CampaignLevel(gGameApp->m_UserProfile, mode);
        OpenDialog(new ChoiceWidget(kModeNames[mode],
                                    {"You have a game in progress:",
                                     "level " + std::to_string(level + 1) + ", " +
                                         DifficultyName(gGameApp->m_UserProfile.GetDifficult()) + "."},
                                    {{"Continue"}, {"New Game"}, {"Cancel"}}),
                   DIALOG_CONTINUE);
    } else {
        OpenDialog(MakeDifficultyChoice(gGameApp->m_UserProfile.m_SkillMasterUnlocked != 0), DIALOG_DIFFICULTY);
    }
    return true;
}

// Silent until the resources are loaded, and when no instance of the sound is to be had.
void MainMenu::PlayButtonSound(int sound)
{
    if (gGameApp == nullptr || !gGameApp->m_ResourcesLoaded || gGameApp->mSoundManager == nullptr)
        return;
    SoundInstance* instance = gGameApp->mSoundManager->GetSoundInstance(static_cast<unsigned>(sound));
    if (instance == nullptr)
        return;
    instance->SetPan(0);
    instance->Play(false, true);
}

void MainMenu::ButtonMouseEnter(int /*id*/)
{
    PlayButtonSound(SOUND_CURS_OVER_BUTTON);
}

void MainMenu::ButtonDepress(int id)
{
    // Checked before the sound, so a press that is ignored is not heard either.
    if (gGameApp == nullptr || m_Dialog != nullptr || m_Left)
        return;
    PlayButtonSound(SOUND_CURS_PRESS_BUTTON);
    switch (id) {
    case BUTTON_CLASSIC:
    case BUTTON_STRATEGY:
    case BUTTON_SURVIVAL:
        // The ids of the tablets are consecutive, so BUTTON_SURVIVAL, 3, less BUTTON_CLASSIC, 1,
        // gives mode 2.
        StartGame(id - BUTTON_CLASSIC);
        break;
    case BUTTON_HISCORES: {
        // The callback captures nothing of this menu, which need not exist by then. It goes back
        // in the opposite direction to the way out, as the trophy room's callback does.
        HiScoreScreen* screen = new HiScoreScreen(gGameApp, gGameApp, [](HiScoreScreen* left) {
            gGameApp->m_Przesuwacz->RunTrasition(left, new MainMenu(true), false);
        });
        Leave(screen, true);
        break;
    }
    case BUTTON_TROPHIES: {
        TrophyRoom* room = new TrophyRoom([](TrophyRoom* left) {
            gGameApp->m_Przesuwacz->RunTrasition(left, new MainMenu(false), true);
        });
        Leave(room, false);
        break;
    }
    case BUTTON_OPTIONS:
        OpenDialog(new OptionsWidget());
        break;
    case BUTTON_HELP: {
        // A copy, so that the extra line is not added to the list shared with the other help
        // texts.
        std::vector<std::string> lines = ControlsHelpLines();
        lines.push_back("Clear the chain before it reaches the skull!");
        OpenDialog(new NoticeWidget("How to Play", std::move(lines)));
        break;
    }
    case BUTTON_PROFILE:
        OpenDialog(new ProfileListWidget());
        break;
    case BUTTON_EXIT:
        gGameApp->RunConfirmClose(true);
        break;
    default:
        break;
    }
}

void MainMenu::KeyDown(KeyCode key)
{
    // With a box open, Escape does not bring up the quit question over it.
    if (key == KEYCODE_ESCAPE && gGameApp != nullptr && m_Dialog == nullptr)
        gGameApp->RunConfirmClose(true);
    else
        Widget::KeyDown(key);
}

void MainMenu::Draw(Graphics* g)
{
    g->SetColorizeImages(false);
    if (IMAGE_MAIN_MENU != nullptr) {
        g->DrawImage(IMAGE_MAIN_MENU, 0, 0);
    } else {
        g->SetColor(Color(24, 40, 24));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    if (m_Demo != nullptr) {
        CLevel* level = m_Demo->mLevel;
        // Layers 0 to 3 go under the balls and the rest over them, so the chain can pass behind
        // parts of the decoration.
        for (int layer = 0; layer < kLayersUnderChain; ++layer)
            level->DrawLayer(g, layer);
        m_Demo->DrawBalls(g);
        for (int layer = kLayersUnderChain; layer < CLevel::kLayerCount; ++layer)
            level->DrawLayer(g, layer);
        g->SetColorizeImages(false);
        g->SetColor(Color::White);
    }
    if (FONT_DEFAULT == nullptr || gGameApp == nullptr)
        return;
    const std::string name = gGameApp->m_UserProfile.GetProfileUserName();
    if (name.empty())
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color(0, 0, 0, 150));
    // The dark strip spans 250 to 550, centred on the 800-wide screen, and 118 to 152 in height,
    // around the text at 136.
    g->FillRect(250, 118, 300, 34);
    g->SetColor(Color(255, 236, 170));
    WriteCenteredLine(g, 136, "Welcome, " + name + "!");
}

} // namespace Talvo
