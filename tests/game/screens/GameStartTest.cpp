// Starting games from the main menu and the in-game menu, over the
// generated data folder without a window: mouse and keys go in through the
// widget manager, time through fixed ticks.
#include "game/app/GameApp.h"
#include "game/campaign/CampaignHub.h"
#include "game/controls/CCheckbox.h"
#include "game/controls/CFrameButton.h"
#include "game/controls/CListWidget.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/field/Board.h"
#include "game/field/MiniBoard.h"
#include "game/res/Res.h"
#include "game/screens/ChoiceWidget.h"
#include "game/screens/GameOptionWidget.h"
#include "game/screens/HowToPlayScreen.h"
#include "game/screens/MainMenu.h"
#include "game/screens/OptionsWidget.h"
#include "game/screens/ProfileWidgets.h"
#include "game/screens/Przesuwacz.h"
#include "game/screens/SurvivalScreen.h"
#include "game/controls/CListWidget.h"
#include "game/controls/CScrollBarWidget.h"
#include "game/screens/YesNoWidget.h"
#include "game/screens/Zwieracz.h"
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/KeyCodes.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/support/MemoryDisplay.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TestGameApp.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Talvo::Board;
using Talvo::ChoiceWidget;
using Talvo::CUserProfile;
using Talvo::GameOptionWidget;
using Talvo::MainMenu;
using Talvo::Widget;

// Modes serve both as the stored game mode and as the index of the per-mode arrays such as
// m_Difficulty. Strategy is the 1 between these two and is written as a plain number below.
constexpr int kClassic = 0;
constexpr int kSurvival = 2;

/// Stands in for the play field: keeps the in-game menu's answer as the
/// play field's RemoveWidget reads it.
class FieldStandIn : public Widget {
public:
    // The size of the whole screen, so the menu added to it has the area it would have in a game.
    FieldStandIn() { Resize(0, 0, 800, 600); }
    ~FieldStandIn() override { RemoveAllWidgets(true, false); }
    void RemoveWidget(Widget* widget) override
    {
        // The box leaves the child list first, then its answer is copied, and last it is queued
        // for deletion. Other widgets are removed without being counted. The difficulty is read at
        // this very moment, which lets a test tell whether a change reached the profile before the
        // field was told.
        Widget::RemoveWidget(widget);
        if (auto* box = dynamic_cast<GameOptionWidget*>(widget)) {
            mAnswers++;
            mContinue = box->mContinue;
            mRestart = box->mRestart;
            mDifficultyAtClose = Talvo::gGameApp->m_UserProfile.GetDifficult();
            Talvo::gTalvoAppBase->SafeDeleteWidget(box);
        }
    }
    int  mAnswers = 0;
    bool mContinue = false;
    bool mRestart = false;
    int  mDifficultyAtClose = -1;
};

class GameStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed makes everything drawn from rand() repeat from run to run.
        srand(7);
        Talvo::SetResourceFolder(std::string(KRAVELLA_DATA_DIR) + "/");
        // Profiles and preferences of earlier runs are removed before the app is constructed, so
        // it cannot pick them up.
        std::filesystem::remove_all(Talvo::GetUserAppDataFolder() + "/Kravella");
        std::filesystem::remove(Talvo::PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
        mApp = std::make_unique<TalvoTest::TestGameApp>();
        // Images of the data folder decode into memory images, which need
        // the display's 32-bit pixel format but no window.
        TalvoTest::GiveMemoryDisplay(*mApp);
        // The manifest comes before the groups it lists. Each group is then loaded and its handles
        // extracted; the tests below read handles such as FONT_DEFAULT directly.
        mApp->LoadResourceManifest();
        Talvo::ResourceManager* resources = mApp->mResourceManager;
        for (const char* group : {"Init", "Game"}) {
            // A fatal failure in SetUp makes the framework skip the test body, so no test runs on
            // missing resources.
            ASSERT_TRUE(resources->LoadResources(group)) << resources->GetErrorText();
            ASSERT_TRUE(Talvo::ExtractResourcesByName(resources, group));
        }
        mApp->LoadProgressMap("Data\\ProgressMap.txt");
    }
    void TearDown() override
    {
        // The app is destroyed while the resource folder is still set; the folder is a global
        // setting and is cleared for the next test.
        mApp.reset();
        Talvo::SetResourceFolder("");
    }

    /// "Anna" as an earlier run left her, current.
    CUserProfile& StorePlayer(const CUserProfile& anna)
    {
        Talvo::CProfileManager& manager = mApp->m_ProfileManager;
        manager.ClearProfiles();
        CUserProfile stored = anna;
        stored.SetUserName("Anna");
        stored.m_IsCurrent = 1;
        manager.m_Profiles.push_back(stored);
        EXPECT_EQ(manager.SaveProfiles(), 0);
        // With the list emptied again, the saved file and the current player are what remains of
        // her.
        manager.ClearProfiles();
        // WriteSavedGame opens its file with an ofstream, which creates no folders, so the
        // player's folder has to exist beforehand.
        std::filesystem::create_directories(Folder());
        mApp->m_UserProfile = stored;
        return mApp->m_UserProfile;
    }
    /// A player who has seen every notice and help screen.
    static CUserProfile Seasoned()
    {
        CUserProfile anna;
        anna.m_ShowHowToPlay = 0;
        // Each unlock is paired with its "shown" flag: the modes are open and their notices count
        // as already seen, so no notice stands between the test and the menu.
        anna.m_StrategyUnlocked = anna.m_StrategyUnlockShown = 1;
        anna.m_SurvivalUnlocked = anna.m_SurvivalUnlockShown = 1;
        return anna;
    }
    CUserProfile Stored() const
    {
        // A fresh manager reads the file again, so the tests see what was really written and not
        // what the app holds in memory. The fallback to a default profile avoids front() on an
        // empty list after a failed load.
        Talvo::CProfileManager reader;
        reader.m_DataPath = mApp->m_DataPath;
        EXPECT_EQ(reader.LoadProfiles(), 0);
        EXPECT_EQ(reader.GetNrOfProfiles(), 1);
        return reader.m_Profiles.empty() ? CUserProfile() : reader.m_Profiles.front();
    }
    std::string Folder() const { return mApp->m_DataPath + "/Profiles/Anna"; }
    // The content is no real saved game. The tests using it look at whether the file still exists.
    void WriteSavedGame(const char* file) { std::ofstream(Folder() + "/" + file) << "saved"; }
    bool HasSavedGame(const char* file) const { return std::filesystem::exists(Folder() + "/" + file); }

    MainMenu* OpenMenu()
    {
        mMenu = new MainMenu(false);
        mApp->AddScreen(mMenu);
        // Gives the menu sixty frames before a test starts clicking.
        Tick(60);
        return mMenu;
    }
    // One tick is an integer update plus a fractional one of exactly 1.0, so no clock is involved.
    // Widgets queued for deletion are destroyed once, after the last tick. A pointer to a closed
    // box therefore stays valid until the next Tick ends, and many tests tick once after a click
    // to have the box gone.
    void Tick(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            mApp->mWidgetManager->UpdateFrame();
            mApp->mWidgetManager->UpdateFrameF(1.0f);
        }
        mApp->ProcessSafeDeleteList();
    }
    void ClickAt(int x, int y)
    {
        Talvo::WidgetManager& manager = *mApp->mWidgetManager;
        // The move comes first, as with a real mouse, so the manager knows what lies under the
        // pointer before the button goes down.
        manager.MouseMove(x, y);
        manager.MouseDown(x, y, 1);
        manager.MouseUp(x, y, 1);
    }
    void Click(Widget* widget)
    {
        // Ends this helper but not the calling test. A null widget is recorded as a failure and
        // nothing is clicked.
        ASSERT_NE(widget, nullptr);
        const Talvo::TPoint<int> at = widget->GetAbsPos();
        // The middle in screen coordinates, halves rounded down: a button at (100, 50) of 81 by 30
        // is clicked at (140, 65).
        ClickAt(at.mX + widget->mWidth / 2, at.mY + widget->mHeight / 2);
    }
    void Key(Talvo::KeyCode key) { mApp->mWidgetManager->KeyDown(key); }
    template <typename T>
    T* Screen()
    {
        // Looks at the manager's own widgets and not at their children, so a box inside the menu
        // is not found here. Null also serves the tests as proof that a screen has gone.
        for (Widget* widget : mApp->mWidgetManager->mWidgets)
            if (T* screen = dynamic_cast<T*>(widget))
                return screen;
        return nullptr;
    }
    /// The box open over the menu, as the kind expected.
    template <typename T>
    T* Dialog()
    {
        // Null both when no box is open and when the open one is of another kind.
        return dynamic_cast<T*>(mMenu->GetDialog());
    }
    /// Picks the choice with this label in the box open over the menu.
    void Choose(const std::string& label)
    {
        auto* box = Dialog<ChoiceWidget>();
        ASSERT_NE(box, nullptr) << "no choice open for " << label;
        for (CFrameButton* button : box->m_Buttons)
            if (button->mLabel == label) {
                // The tick can delete the box whose buttons are being walked, so the function
                // returns straight after it instead of going on with the loop.
                Click(button);
                Tick(1);
                return;
            }
        FAIL() << "no choice " << label;
    }
    /// The play fields the shutter is about to show; lets it finish.
    Board* ShutterTarget()
    {
        // Called right after the step that starts a game; the shutter has to be moving already.
        EXPECT_TRUE(mApp->m_Zwieracz->IsRunning());
        if (Board::m_sBoards.empty())
            return nullptr;
        // The newest board is taken as the one being shown. A preview can be a board too, which is
        // why the Survival test also checks the type.
        Board* board = Board::m_sBoards.back();
        // Two moves and the hold between them, with 5 updates to spare. The shutter is updated
        // directly instead of through Tick, so the field itself does not advance meanwhile.
        for (int i = 0; i < 2 * Talvo::Zwieracz::kMoveTicks + Talvo::Zwieracz::kHoldTicks + 5; ++i)
            mApp->m_Zwieracz->Update();
        mApp->ProcessSafeDeleteList();
        return board;
    }

    // Declared before mApp, so the fakes are built before the app and destroyed after it.
    TalvoTest::ScopedHostFakes              mFakes;
    std::unique_ptr<TalvoTest::TestGameApp> mApp;
    MainMenu*                               mMenu = nullptr;  // owned by the manager
};

TEST_F(GameStartTest, ClassicStartsOnNormalThroughTheDifficultyChoice)
{
    CUserProfile anna = Seasoned();
    // Differs from the 1 expected at the end, so the test notices if the choice is not written.
    anna.m_Difficulty[kClassic] = 3;  // left from an earlier game
    StorePlayer(anna);
    OpenMenu();
    Click(mMenu->m_ModeButtons[kClassic]);
    auto* choice = Dialog<ChoiceWidget>();
    ASSERT_NE(choice, nullptr) << "no game in progress: straight to the difficulty";
    // The first four buttons stand in the order of the stored difficulties: Easy 0, Normal 1,
    // Challenge 2, Skill Master 3. Other tests rely on this when they click by index.
    ASSERT_EQ(choice->m_Buttons.size(), 5u);
    EXPECT_TRUE(choice->m_Buttons[3]->mDisabled) << "Skill Master is locked";
    Click(choice->m_Buttons[3]);
    Tick(1);
    EXPECT_EQ(mMenu->GetDialog(), choice) << "a locked choice does not answer";

    Choose("Normal");
    EXPECT_EQ(mMenu->GetDialog(), nullptr);
    const CUserProfile stored = Stored();
    EXPECT_EQ(stored.GetGameMode(), kClassic);
    EXPECT_EQ(stored.GetDifficult(kClassic), 1);
    EXPECT_EQ(stored.GetClassicGame(), 0);

    // The slide's full length and a few ticks more, after which the hub is up and the menu is no
    // longer among the screens.
    Tick(Talvo::Przesuwacz::kSlideTicks + 5);
    auto* hub = Screen<Talvo::CampaignHub>();
    ASSERT_NE(hub, nullptr) << "how-to-play already seen: the hub";
    EXPECT_EQ(Screen<MainMenu>(), nullptr);
    // Ten pixels inside the button's corner. kPlayButton is used as a screen position, with no
    // offset added for the hub.
    ClickAt(Talvo::CampaignHub::kPlayButton.mX + 10, Talvo::CampaignHub::kPlayButton.mY + 10);
    Board* field = ShutterTarget();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->IsBonus());
    EXPECT_TRUE(mApp->mWidgetManager->HasWidget(field));
}

TEST_F(GameStartTest, SkillMasterIsChosenOnceUnlocked)
{
    CUserProfile anna = Seasoned();
    // The second flag marks the notice about the unlock as seen, so the first click reaches the
    // mode button.
    anna.m_SkillMasterUnlocked = anna.m_SkillMasterInfoShown = 1;
    StorePlayer(anna);
    OpenMenu();
    Click(mMenu->m_ModeButtons[1]);
    auto* choice = Dialog<ChoiceWidget>();
    ASSERT_NE(choice, nullptr);
    EXPECT_FALSE(choice->m_Buttons[3]->mDisabled);
    Choose("Skill Master");
    EXPECT_EQ(Stored().GetDifficult(1), 3);
    EXPECT_EQ(Stored().GetGameMode(), 1);
}

TEST_F(GameStartTest, CancellingTheDifficultyStartsNothing)
{
    CUserProfile anna = Seasoned();
    // Levels count from 0, so 74 is the last of the 75 and 75 means that all are done.
    anna.m_ClassicLevel = 75;  // a finished campaign is no game in progress
    anna.m_Difficulty[kClassic] = 2;
    StorePlayer(anna);
    OpenMenu();
    Click(mMenu->m_ModeButtons[kClassic]);
    ASSERT_NE(Dialog<ChoiceWidget>(), nullptr);
    // The title tells the two choice boxes apart: the question about a game in progress carries
    // the mode's name instead.
    EXPECT_EQ(Dialog<ChoiceWidget>()->m_sTitle1, "New Game");
    Key(Talvo::KEYCODE_ESCAPE);
    Tick(1);
    EXPECT_EQ(mMenu->GetDialog(), nullptr);
    // Looks at the slide to the next screen, which would be running had a game been started.
    EXPECT_FALSE(mApp->m_Przesuwacz->IsRunning());
    EXPECT_EQ(Stored().GetClassicGame(), 75);
    EXPECT_EQ(Stored().GetDifficult(kClassic), 2);
    EXPECT_FALSE(mMenu->m_ModeButtons[kClassic]->mDisabled) << "the menu works on";
}

TEST_F(GameStartTest, ASavedGameIsContinuedAsItIs)
{
    CUserProfile anna = Seasoned();
    anna.m_ClassicLevel = 4;
    anna.m_Difficulty[kClassic] = 2;
    // A game in progress is made of several parts: level, flag and score in the profile, and the
    // file in the player's folder. Continuing must leave each of them as it was.
    anna.SavedInGame(kClassic, true);
    anna.m_GameScore[kClassic] = 12345;
    StorePlayer(anna);
    WriteSavedGame("Classic.dat");
    OpenMenu();
    Click(mMenu->m_ModeButtons[kClassic]);
    auto* question = Dialog<ChoiceWidget>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->m_sTitle1, "Classic");
    ASSERT_EQ(question->m_Lines.size(), 2u);
    // The stored level 4 is shown as 5 because levels count from 0, and the stored difficulty 2 is
    // worded as Challenge.
    EXPECT_EQ(question->m_Lines[1], "level 5, Challenge.");

    Choose("Continue");
    EXPECT_EQ(mMenu->GetDialog(), nullptr) << "no difficulty asked";
    const CUserProfile stored = Stored();
    EXPECT_EQ(stored.GetClassicGame(), 4);
    EXPECT_TRUE(stored.IsSavedInGame(kClassic));
    EXPECT_EQ(stored.m_GameScore[kClassic], 12345);
    EXPECT_EQ(stored.GetDifficult(kClassic), 2);
    EXPECT_TRUE(HasSavedGame("Classic.dat"));
    Tick(Talvo::Przesuwacz::kSlideTicks + 5);
    EXPECT_NE(Screen<Talvo::CampaignHub>(), nullptr);
}

TEST_F(GameStartTest, ANewGameReplacesTheSavedOne)
{
    CUserProfile anna = Seasoned();
    anna.m_StrategyLevel = 9;
    anna.m_Difficulty[1] = 2;
    anna.SavedInGame(1, true);
    // Bonus level and house upgrades are set so that the test can see them fall back to 0 along
    // with the level.
    anna.m_BonusLevel[1] = 1;
    anna.m_HouseUpgrades[1][0] = {1, 1};
    anna.m_ClassicLevel = 6;  // another mode's game is kept
    StorePlayer(anna);
    WriteSavedGame("Strategy.dat");
    WriteSavedGame("Classic.dat");
    OpenMenu();

    // Cancel first: nothing changes.
    Click(mMenu->m_ModeButtons[1]);
    Choose("Cancel");
    EXPECT_EQ(mMenu->GetDialog(), nullptr);
    EXPECT_TRUE(HasSavedGame("Strategy.dat"));

    // Starting over takes two boxes. "New Game" swaps the question for the difficulty choice, and
    // the old game is dropped when a difficulty is picked there.
    Click(mMenu->m_ModeButtons[1]);
    Choose("New Game");
    ASSERT_NE(Dialog<ChoiceWidget>(), nullptr);
    EXPECT_EQ(Dialog<ChoiceWidget>()->m_sTitle1, "New Game") << "then the difficulty";
    EXPECT_TRUE(HasSavedGame("Strategy.dat")) << "nothing lost before the difficulty is chosen";
    Choose("Easy");
    const CUserProfile stored = Stored();
    EXPECT_EQ(stored.GetStrategyGame(), 0);
    EXPECT_FALSE(stored.IsSavedInGame(1));
    EXPECT_EQ(stored.m_BonusLevel[1], 0);
    EXPECT_EQ(stored.m_HouseUpgrades[1][0].unlocked, 0);
    EXPECT_EQ(stored.GetDifficult(1), 0);
    // The reset is limited to the chosen mode: Classic keeps its level 6 here and its file below.
    EXPECT_EQ(stored.GetClassicGame(), 6);
    EXPECT_FALSE(HasSavedGame("Strategy.dat"));
    EXPECT_TRUE(HasSavedGame("Classic.dat"));
}

TEST_F(GameStartTest, HowToPlayComesFirstUntilItIsNotWanted)
{
    CUserProfile anna = Seasoned();
    anna.m_ShowHowToPlay = 1;
    StorePlayer(anna);
    OpenMenu();
    Click(mMenu->m_ModeButtons[kClassic]);
    Choose("Normal");
    Tick(Talvo::Przesuwacz::kSlideTicks + 5);
    auto* help = Screen<Talvo::HowToPlayScreen>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(Screen<Talvo::CampaignHub>(), nullptr);
    // Played without ticking the box: it shows again next time.
    Click(help->m_PlayButton);
    // Read right after the click, before the shutter has run.
    EXPECT_EQ(Stored().m_ShowHowToPlay, 1);
    Board* field = ShutterTarget();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(Screen<Talvo::HowToPlayScreen>(), nullptr);

    // A second help screen is put up directly, without going through the menu again, to test the
    // tick box.
    auto* again = new Talvo::HowToPlayScreen();
    mApp->AddScreen(again);
    Click(again->m_DontShow);
    EXPECT_TRUE(again->m_DontShow->mChecked);
    Click(again->m_PlayButton);
    // Checked in memory and on disk separately, since the current player and the file are two
    // copies.
    EXPECT_EQ(mApp->m_UserProfile.m_ShowHowToPlay, 0);
    EXPECT_EQ(Stored().m_ShowHowToPlay, 0) << "\"Don't show this again\" is stored";
    EXPECT_NE(ShutterTarget(), field);

    // The next game goes to the hub.
    for (Board* board : std::vector<Board*>(Board::m_sBoards.begin(), Board::m_sBoards.end())) {
        // Each field leaves the manager before it is queued for deletion. The queue is emptied by
        // the Tick inside OpenMenu below. The loop walks a copy of the list of boards, so a change
        // to the original cannot upset it.
        mApp->mWidgetManager->RemoveWidget(board);
        mApp->SafeDeleteWidget(board);
    }
    OpenMenu();
    Click(mMenu->m_ModeButtons[kClassic]);
    Choose("Easy");
    Tick(Talvo::Przesuwacz::kSlideTicks + 5);
    EXPECT_NE(Screen<Talvo::CampaignHub>(), nullptr);
    EXPECT_EQ(Screen<Talvo::HowToPlayScreen>(), nullptr);
}

TEST_F(GameStartTest, SurvivalPreviewsTheSelectedMapAndStartsIt)
{
    CUserProfile anna = Seasoned();
    // Three maps are open, indexes 0 to 2, so the row at index 3, "Map 4", is the first locked
    // one.
    anna.m_LevelsAvailable = 3;
    anna.m_SurvivalRounds[1] = 14;
    StorePlayer(anna);
    // The file exists but the profile's flag is not set. The missing Continue button shows that
    // the flag decides, not the file.
    WriteSavedGame("Survival.dat");
    OpenMenu();
    Click(mMenu->m_ModeButtons[kSurvival]);
    Tick(Talvo::Przesuwacz::kSlideTicks + 5);
    auto* screen = Screen<Talvo::SurvivalScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->m_ContinueButton, nullptr) << "no Survival game in progress";
    ASSERT_EQ(screen->m_List->GetLineCount(), 75);
    EXPECT_EQ(screen->m_List->GetStringAt(1), "Map 2  best: 14");
    EXPECT_EQ(screen->m_List->GetStringAt(3), "Map 4  (locked)");

    // Collects the previews anew on each call, because selecting a map replaces the child widget.
    auto previews = [&] {
        std::vector<Talvo::MiniBoard*> found;
        for (Widget* child : screen->mWidgets)
            if (auto* mini = dynamic_cast<Talvo::MiniBoard*>(child))
                found.push_back(mini);
        return found;
    };
    ASSERT_EQ(previews().size(), 1u);
    Talvo::MiniBoard* first = previews()[0];
    EXPECT_EQ(first->mMiniLevel, 0);
    EXPECT_EQ(first->mX, 415);
    EXPECT_EQ(first->mY, 212);

    // The second line, under the mouse.
    const int lineHeight = Talvo::FONT_DEFAULT->GetHeight();
    const Talvo::TPoint<int> list = screen->m_List->GetAbsPos();
    // Row two is hit in its middle: with a line height of 16 the click lies 4 + 16 + 8 = 28 pixels
    // down the list.
    ClickAt(list.mX + 40, list.mY + 4 + lineHeight + lineHeight / 2);
    Tick(1);
    ASSERT_EQ(previews().size(), 1u) << "the preview is replaced, not added";
    Talvo::MiniBoard* second = previews()[0];
    EXPECT_EQ(second->mMiniLevel, 1);
    EXPECT_EQ(screen->GetSelectedMap(), 1);
    // The old preview's address may be reused by the new one: count previews instead.
    EXPECT_EQ(std::count_if(Board::m_sBoards.begin(), Board::m_sBoards.end(),
                            [](Board* b) { return dynamic_cast<Talvo::MiniBoard*>(b) != nullptr; }),
              1)
        << "the old one is gone";

    // The map already selected, the first index past the end and a negative one: each must leave
    // the very same preview in place.
    for (int level : {1, 75, -1}) {
        screen->SelectMap(level);
        EXPECT_EQ(previews()[0], second) << level;
    }
    // The last valid index. A locked map can still be looked at, though not played.
    screen->SelectMap(74);
    EXPECT_EQ(previews()[0]->mMiniLevel, 74);
    EXPECT_TRUE(screen->m_PlayButton->mDisabled) << "a map not yet reached is locked";
    // Called directly because a disabled button would swallow a click; the refusal has to come
    // from Play itself.
    screen->Play();
    EXPECT_FALSE(mApp->m_Zwieracz->IsRunning());

    // The last of the three open maps, so Play is enabled again.
    screen->SelectMap(2);
    EXPECT_FALSE(screen->m_PlayButton->mDisabled);
    Click(screen->m_PlayButton);
    const CUserProfile stored = Stored();
    EXPECT_EQ(stored.GetGameMode(), kSurvival);
    EXPECT_EQ(stored.GetSurvivalGame(), 2);
    EXPECT_EQ(stored.m_SurvivalRounds[1], 14) << "the best rounds are kept";
    // Starting a new Survival game drops the old file, whereas the best rounds above survive.
    EXPECT_FALSE(HasSavedGame("Survival.dat"));
    Board* field = ShutterTarget();
    ASSERT_NE(field, nullptr);
    // A preview is a board as well, so this makes sure that the shutter shows a real field.
    EXPECT_EQ(dynamic_cast<Talvo::MiniBoard*>(field), nullptr);
    EXPECT_EQ(Screen<Talvo::SurvivalScreen>(), nullptr);
}

TEST_F(GameStartTest, SurvivalListShowsWholeRowsInsideItsFrameWithTheScrollBarBesideThem)
{
    StorePlayer(Seasoned());
    OpenMenu();
    Click(mMenu->m_ModeButtons[kSurvival]);
    Tick(Talvo::Przesuwacz::kSlideTicks + 5);
    auto* screen = Screen<Talvo::SurvivalScreen>();
    ASSERT_NE(screen, nullptr);
    const Talvo::TRect<int> inside = Talvo::SurvivalScreen::FrameInside();
    const Talvo::CListWidget& list = *screen->m_List;
    const Talvo::CScrollBarWidget& bar = *screen->m_ScrollBar;
    // Tests all four edges; a widget that ends exactly on the frame's inner edge still counts as
    // inside.
    const auto within = [&](const Talvo::Widget& w) {
        return w.mX >= inside.mX && w.mY >= inside.mY && w.mX + w.mWidth <= inside.mX + inside.mWidth &&
               w.mY + w.mHeight <= inside.mY + inside.mHeight;
    };
    EXPECT_TRUE(within(list)) << "no frame band over the first or the last row";
    EXPECT_TRUE(within(bar));
    EXPECT_FALSE(list.m_bDrawFrame) << "the list's own frame would cover its rows";
    EXPECT_LE(bar.mX - (list.mX + list.mWidth), 2) << "the bar stands beside the rows";
    EXPECT_EQ(bar.mY, list.mY);
    EXPECT_EQ(bar.mHeight, list.mHeight);
    // Rows start one pixel into the list and are cut 4 pixels from its lower
    // edge: the page holds whole rows, and nothing of the row after it shows.
    const int row = Talvo::FONT_DEFAULT->GetHeight();
    // A fractional page would mean that part of a further row is in view.
    EXPECT_EQ(list.m_fPageSize, std::floor(list.m_fPageSize));
    // With rows of 16 pixels and a page of 20 the rows end at 1 + 320 = 321, so the list has to be
    // 325 high.
    EXPECT_EQ(1 + static_cast<int>(list.m_fPageSize) * row, list.mHeight - 4);
    EXPECT_GE(list.m_fPageSize, 15);
}

TEST_F(GameStartTest, ASavedSurvivalGameCanBeContinued)
{
    CUserProfile anna = Seasoned();
    // More maps are open than the saved map needs, so the preselected index 6 is not locked.
    anna.m_LevelsAvailable = 10;
    anna.m_SurvivalLevel = 6;
    anna.m_LastSurvivalRounds = 4;
    anna.SavedInGame(kSurvival, true);
    StorePlayer(anna);
    WriteSavedGame("Survival.dat");
    OpenMenu();
    Click(mMenu->m_ModeButtons[kSurvival]);
    Tick(Talvo::Przesuwacz::kSlideTicks + 5);
    auto* screen = Screen<Talvo::SurvivalScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetSelectedMap(), 6) << "the map played last";
    ASSERT_NE(screen->m_ContinueButton, nullptr);
    Click(screen->m_ContinueButton);
    // In contrast to Play, Continue keeps the file, the flag and the rounds reached so far.
    EXPECT_TRUE(HasSavedGame("Survival.dat"));
    EXPECT_TRUE(Stored().IsSavedInGame(kSurvival));
    EXPECT_EQ(Stored().m_LastSurvivalRounds, 4);
    EXPECT_NE(ShutterTarget(), nullptr);
}

TEST_F(GameStartTest, TheMenuRollsItsDemoChainOverTheDecoration)
{
    StorePlayer(Seasoned());
    OpenMenu();
    Talvo::CManager* demo = mMenu->GetDemo();
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(mFakes.mBox.mShown.empty()) << "the decoration file reads without a warning";
    // The chain runs without a play field, so code shared with the game has to cope with a null
    // board here.
    EXPECT_EQ(demo->mBoard, nullptr);
    Talvo::CLevel* level = demo->mLevel;
    EXPECT_EQ(level->mLayers[1].size(), 3u) << "the leaves";
    EXPECT_EQ(level->mLayers[4].size(), 2u) << "the fireflies";
    EXPECT_EQ(level->mLayers[11].size(), 24u) << "the dust";
    ASSERT_EQ(demo->mWaves.size(), 1u);
    EXPECT_GT(level->GetPath1Length(false), 1000);

    // The position of the first ball in the chain's list stands for the whole chain.
    const double start = demo->mWaves.front().mBallsList.front().mPosInCurve;
    Tick(100);
    ASSERT_EQ(demo->mWaves.size(), 1u);
    EXPECT_GT(demo->mWaves.front().mBallsList.front().mPosInCurve, start) << "it rolls";
    // Past the end of the path the chain is swallowed and a new one comes.
    bool renewed = false;
    // The limit turns a chain that never comes round into a failed test instead of an endless one.
    // The menu is updated directly, without the manager.
    for (int i = 0; i < 20000 && !renewed; ++i) {
        mMenu->Update();
        ASSERT_EQ(demo->mWaves.size(), 1u);
        // The first ball being back near its starting position is the sign of a new chain. The
        // check above also demands that there is exactly one chain after each update, with no gap
        // and no overlap.
        renewed = demo->mWaves.front().mBallsList.front().mPosInCurve < start + 1;
    }
    EXPECT_TRUE(renewed);
}

TEST_F(GameStartTest, EveryDifficultyLabelFitsBetweenItsButtonsEnds)
{
    // The box is never added to a parent, so the test owns it and deletes it.
    std::unique_ptr<ChoiceWidget> choice(Talvo::MakeDifficultyChoice(true));
    // The end pieces take their share of the button: one of 120 pixels with ends of 15 each leaves
    // 90 for the label.
    const int ends = Talvo::IMAGE_FRAME_BUTTON_LEFT->GetWidth() + Talvo::IMAGE_FRAME_BUTTON_RIGHT->GetWidth();
    // -1 means that no width is known yet. The first button sets it and each later one is compared
    // with the button before.
    int width = -1;
    for (CFrameButton* button : choice->m_Buttons) {
        SCOPED_TRACE(button->mLabel);
        EXPECT_LE(Talvo::FONT_DEFAULT->StringWidth(button->mLabel), button->mWidth - ends);
        EXPECT_TRUE(width == -1 || width == button->mWidth) << "one width for the stack";
        width = button->mWidth;
        EXPECT_GE(button->mX, 0);
        EXPECT_LE(button->mX + button->mWidth, choice->mWidth);
    }
}

TEST_F(GameStartTest, ThePlayersListShowsADozenTakesAClickOnTheLastAndCentresItsBoxes)
{
    Talvo::CProfileManager& manager = mApp->m_ProfileManager;
    manager.ClearProfiles();
    for (int i = 1; i <= 12; ++i)
        manager.AddProfile("Player" + std::to_string(i));
    // Marked before saving, so the file names a current player when it is read back.
    manager.m_Profiles.front().m_IsCurrent = 1;
    ASSERT_EQ(manager.SaveProfiles(), 0);
    mApp->m_UserProfile = manager.m_Profiles.front();
    OpenMenu();
    mMenu->ButtonDepress(MainMenu::BUTTON_PROFILE);
    Tick(60);
    auto* dialog = Dialog<Talvo::ProfileListWidget>();
    ASSERT_NE(dialog, nullptr);
    Talvo::CListWidget* list = dialog->m_List;
    ASSERT_EQ(list->GetLineCount(), 12);
    EXPECT_GE(list->m_fPageSize, 12.0) << "every player in sight";
    EXPECT_GT(list->mWidth, dialog->mWidth / 2) << "the list takes the dialog's width";
    // Line 12 lies 4 + 11 line heights down the list.
    const int lineHeight = Talvo::FONT_DEFAULT->GetHeight();
    const Talvo::TPoint<int> at = list->GetAbsPos();
    // With a line height of 16 this is 4 + 176 + 8 = 188 pixels down, the middle of the twelfth
    // row. The click lands there without scrolling because the page holds at least 12 rows.
    ClickAt(at.mX + list->mWidth / 2, at.mY + 4 + 11 * lineHeight + lineHeight / 2);
    EXPECT_EQ(dialog->SelectedName(), "Player12");

    // A new player's name entry opens over the list's middle, the screen's.
    dialog->ButtonDepress(Talvo::ProfileListWidget::BUTTON_NEW);
    ASSERT_NE(dialog->m_NewProfile, nullptr);
    // Absolute, since the entry is positioned relative to its parent. The target is the middle of
    // the 800 by 600 screen, and the tolerance of 1 allows for halves rounded down.
    const Talvo::TPoint<int> entry = dialog->m_NewProfile->GetAbsPos();
    EXPECT_NEAR(entry.mX + dialog->m_NewProfile->mWidth / 2, 400, 1);
    EXPECT_NEAR(entry.mY + dialog->m_NewProfile->mHeight / 2, 300, 1);
}

class InGameMenuTest : public GameStartTest {
protected:
    void SetUp() override
    {
        // The base has to run first: it creates the app that StorePlayer and AddScreen use.
        GameStartTest::SetUp();
        CUserProfile anna = Seasoned();
        anna.m_Difficulty[kClassic] = 1;
        StorePlayer(anna);
        mField = new FieldStandIn();
        mApp->AddScreen(mField);
    }
    GameOptionWidget* Open()
    {
        // mBox points to the latest menu. Once that has closed and been deleted the pointer is
        // stale until Open is called again.
        mBox = new GameOptionWidget(1, 2);
        mField->AddWidget(mBox);
        Tick(60);
        return mBox;
    }
    FieldStandIn*     mField = nullptr;  // owned by the manager
    GameOptionWidget* mBox = nullptr;    // owned by the field
};

TEST_F(InGameMenuTest, ContinueEscapeAndSaveAndExitAnswer)
{
    struct Case {
        const char* how;
        bool        continued;
    };
    for (const Case c : {Case{"Continue", true}, Case{"Escape", true}, Case{"Save & Exit", false}}) {
        SCOPED_TRACE(c.how);
        // The field outlives the three rounds, so its counter starts again for each.
        mField->mAnswers = 0;
        Open();
        if (std::string(c.how) == "Escape")
            Key(Talvo::KEYCODE_ESCAPE);
        else
            Click(std::string(c.how) == "Continue" ? mBox->m_ContinueButton : mBox->m_SaveExitButton);
        EXPECT_TRUE(mBox->IsClosing());
        EXPECT_EQ(mField->mAnswers, 0) << "the box zooms out first";
        // A second answer while the box is closing must not count. In the "Continue" round the
        // late Save & Exit would otherwise turn mContinue to false.
        Key(Talvo::KEYCODE_ESCAPE);
        Click(mBox->m_SaveExitButton);
        // Long enough for the box to zoom out and hand its answer to the field.
        Tick(50);
        EXPECT_EQ(mField->mAnswers, 1) << "one answer, the first";
        EXPECT_EQ(mField->mContinue, c.continued);
        EXPECT_FALSE(mField->mRestart);
        Tick(1);
        EXPECT_TRUE(mField->mWidgets.empty()) << "the box left the field";
    }
    // Closed straight away, the box leaves at once with the answer given.
    Open();
    mBox->Close(false, false);
    // The second answer since the counter was last reset: the "Save & Exit" round gave the first.
    // No tick lies between Close and this check.
    EXPECT_EQ(mField->mAnswers, 2);
    EXPECT_FALSE(mField->mContinue);
    EXPECT_EQ(Stored().GetDifficult(kClassic), 1);
}

TEST_F(InGameMenuTest, AConfirmedDifficultyChangeIsStoredBeforeTheRestart)
{
    Open();
    Click(mBox->m_DifficultyButton);
    auto* choice = dynamic_cast<ChoiceWidget*>(mBox->GetDialog());
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(choice->m_Buttons[3]->mDisabled) << "Skill Master is locked";
    // Sent directly, past the disabled button, to show that the menu itself refuses while a box is
    // open.
    mBox->ButtonDepress(GameOptionWidget::BUTTON_CONTINUE);
    EXPECT_EQ(mField->mAnswers, 0) << "the menu's buttons wait while a box is open";
    EXPECT_TRUE(mBox->m_ContinueButton->mDisabled);

    // The same difficulty asks nothing.
    Click(choice->m_Buttons[1]);
    Tick(1);
    EXPECT_EQ(mBox->GetDialog(), nullptr);

    // Another one is asked about; cancelled, nothing changes.
    Click(mBox->m_DifficultyButton);
    // The box is fetched anew each time, because the earlier choice is gone once it has been
    // answered. The tick after the click lets the question take its place.
    Click(dynamic_cast<ChoiceWidget*>(mBox->GetDialog())->m_Buttons[2]);
    Tick(1);
    auto* question = dynamic_cast<Talvo::YesNoWidget*>(mBox->GetDialog());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->m_Line1, "Change the difficulty to Challenge?");
    Click(question->m_CancelButton);
    Tick(1);
    EXPECT_EQ(mBox->GetDialog(), nullptr);
    EXPECT_EQ(mField->mAnswers, 0);
    // The profile still says Normal: cancelling the question also drops the difficulty picked
    // before it.
    EXPECT_EQ(mApp->m_UserProfile.GetDifficult(), 1);

    Click(mBox->m_DifficultyButton);
    Click(dynamic_cast<ChoiceWidget*>(mBox->GetDialog())->m_Buttons[0]);
    Tick(1);
    question = dynamic_cast<Talvo::YesNoWidget*>(mBox->GetDialog());
    ASSERT_NE(question, nullptr);
    Click(question->m_ContinueButton);
    // Read before any further tick, while the menu is still closing and the field has not been
    // told.
    EXPECT_EQ(Stored().GetDifficult(kClassic), 0);
    Tick(50);
    EXPECT_EQ(mField->mAnswers, 1);
    EXPECT_TRUE(mField->mRestart);
    EXPECT_FALSE(mField->mContinue);
    // Recorded inside the field's RemoveWidget, so it shows the profile as it was when the restart
    // was asked for.
    EXPECT_EQ(mField->mDifficultyAtClose, 0) << "stored before the field hears of it";
}

TEST_F(InGameMenuTest, SurvivalHasNoDifficultyAndTheOptionsComeBack)
{
    // Set on the current player before the menu is built, as the menu is expected to come up with
    // its difficulty button already disabled.
    mApp->m_UserProfile.SetGameMode(kSurvival);
    Open();
    EXPECT_TRUE(mBox->m_DifficultyButton->mDisabled);
    // The press goes round the disabled button; the menu must not open a choice even so.
    mBox->ButtonDepress(GameOptionWidget::BUTTON_DIFFICULTY);
    EXPECT_EQ(mBox->GetDialog(), nullptr);

    Click(mBox->m_OptionsButton);
    auto* options = dynamic_cast<Talvo::OptionsWidget*>(mBox->GetDialog());
    ASSERT_NE(options, nullptr);
    Tick(60);
    Click(options->m_DoneButton);
    Tick(1);
    EXPECT_EQ(mBox->GetDialog(), nullptr);
    EXPECT_EQ(mField->mAnswers, 0) << "the menu stays open";
    // Closing the options gives the menu its buttons back, but this one has to stay disabled in
    // Survival.
    EXPECT_TRUE(mBox->m_DifficultyButton->mDisabled);
    Key(Talvo::KEYCODE_ESCAPE);
    Tick(50);
    EXPECT_EQ(mField->mAnswers, 1);
    EXPECT_TRUE(mField->mContinue);
}

} // namespace

TEST_F(InGameMenuTest, TheOptionsBoxAnswersOverItsWholeArea)
{
    Open();
    // The options box is larger than the menu it opens from. Each corner
    // of "Done" (one pixel inside), the lower ones outside the menu's own
    // frame, closes it.
    for (const auto& [dx, dy] : {std::pair{1, 1}, std::pair{-2, 1}, std::pair{1, -2}, std::pair{-2, -2}}) {
        SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
        // The same menu stays open throughout and its options box is opened afresh for each
        // corner.
        Click(mBox->m_OptionsButton);
        auto* options = dynamic_cast<Talvo::OptionsWidget*>(mBox->GetDialog());
        ASSERT_NE(options, nullptr);
        Tick(60);
        Widget* done = options->m_DoneButton;
        const Talvo::TPoint<int> at = done->GetAbsPos();
        // A positive offset counts from the left or top edge, a negative one from the right or
        // bottom. For a button at x 300 with width 100, 1 gives 301 and -2 gives 398, each one
        // pixel in from the outermost columns 300 and 399.
        ClickAt(dx > 0 ? at.mX + dx : at.mX + done->mWidth + dx, dy > 0 ? at.mY + dy : at.mY + done->mHeight + dy);
        Tick(1);
        EXPECT_EQ(mBox->GetDialog(), nullptr);
    }
    // Four boxes opened and closed without the menu itself answering; the Escape below then gives
    // the single answer.
    EXPECT_EQ(mField->mAnswers, 0) << "the menu stays open";
    Key(Talvo::KEYCODE_ESCAPE);
    Tick(50);
    EXPECT_EQ(mField->mAnswers, 1);
}
