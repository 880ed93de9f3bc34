// The main menu and its boxes over the application object without a
// window: mouse and keys go in through the widget manager, time through
// fixed ticks, the images are sized stand-ins.
#include "game/screens/MainMenu.h"

#include "game/app/CTrophy.h"
#include "game/app/GameApp.h"
#include "game/campaign/CampaignHub.h"
#include "game/controls/CButton3.h"
#include "game/controls/CCheckbox.h"
#include "game/controls/CEditWidget.h"
#include "game/controls/CFrameButton.h"
#include "game/controls/CListWidget.h"
#include "game/res/Res.h"
#include "game/screens/CConfirmCloseGameWidgetINV.h"
#include "game/screens/ChoiceWidget.h"
#include "game/screens/HiScoreScreen.h"
#include "game/screens/HowToPlayScreen.h"
#include "game/screens/NoticeWidget.h"
#include "game/screens/OptionsWidget.h"
#include "game/screens/ProfileWidgets.h"
#include "game/screens/TrophyRoom.h"
#include "game/screens/YesNoWidget.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/KeyCodes.h"
#include "talvoappframework/widgets/Slider.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/support/MemoryDisplay.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/StubImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Talvo::CProfileManager;
using Talvo::CUserProfile;
using Talvo::MainMenu;
using Talvo::Widget;

/// Hands out any group as sized memory images without reading a file.
class AnyGroupResources : public Talvo::ResourceManager {
public:
    explicit AnyGroupResources(Talvo::TalvoAppBase* app) : Talvo::ResourceManager(app) {}
    // Any group name counts as loaded, and nothing is read here. The images come into being one at
    // a time, when GetImageThrow first hears their id.
    bool LoadResources(const std::string& /*group*/) override { return true; }
    void DeleteResources(const std::string& /*group*/) override {}
    // Makes the image on the first request for an id and hands out the same one afterwards, so no
    // id can fail here. The map keeps ownership and the reference is made from a raw pointer, so
    // the image lives only as long as this manager.
    Talvo::SharedImageRef GetImageThrow(const std::string& id) override
    {
        // The reference into the map matters: operator[] adds a null entry for a new id, and the
        // assignment below fills that very entry.
        std::unique_ptr<Talvo::MemoryImage>& image = mImages[id];
        if (image == nullptr) {
            image = std::make_unique<Talvo::MemoryImage>();
            image->mWidth = 64;
            image->mHeight = 32;
        }
        Talvo::SharedImageRef ref;
        ref = image.get();
        return ref;
    }
    std::map<std::string, std::unique_ptr<Talvo::MemoryImage>> mImages;
};

// The game's application object with its outside effects cut off: changing the directory does
// nothing, while screen mode switches and shutdowns are only recorded for the tests to read.
class MenuTestApp : public Talvo::GameApp {
public:
    MenuTestApp()
    {
        mNoSound = true;
        // Boxes draw into memory images, which need a display's format.
        TalvoTest::GiveMemoryDisplay(*this);
        delete mResourceManager;
        mResourceManager = new AnyGroupResources(this);
    }
    bool ChangeDirHook(const char* /*dir*/) override { return true; }
    // Keeps the request instead of carrying it out; true stands for a window, false for full
    // screen.
    void SwitchScreenMode(bool wantWindowed) override { mScreenModes.push_back(wantWindowed); }
    // Only counts, so a test can confirm an exit and still look at the application afterwards.
    void Shutdown() override { mShutdownCalls++; }

    std::vector<bool> mScreenModes;
    int               mShutdownCalls = 0;
};

// Gives each test a fresh application over an empty player store. The usual order is StorePlayers,
// then OpenMenu, then input through Click, Key or Type, followed by Tick so that animations and
// deferred deletions can run before the result is checked.
class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved players and preferences outlive a test, so both are removed before the application
        // is built. Neither call fails when there is nothing to remove, as on the first run.
        std::filesystem::remove_all(Talvo::GetUserAppDataFolder() + "/Kravella");
        std::filesystem::remove(Talvo::PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
        mStubs.SetAll(32, 32);
        // These two sizes replace the general 32 x 32 for their images, so they have to come after
        // SetAll.
        mStubs.Set(Talvo::GetIdByStringId("IMAGE_BUTTON_NORMAL"), 512, 512);
        mStubs.Set(Talvo::GetIdByStringId("IMAGE_FRAME_BUTTON_MIDDLE"), 40, 40);
        mApp = std::make_unique<MenuTestApp>();
    }
    void TearDown() override
    {
        // Destroys the application, and with it the widget manager that owns the menu, while the
        // stub images and host fakes still exist. mMenu must not be used after this.
        mApp.reset();
    }

    /// Stores players the way an earlier run left them.
    void StorePlayers(const std::vector<CUserProfile>& players)
    {
        // The application's own manager does the writing, so the file lands where the menu will
        // look for it. The list is emptied before filling and again after saving: the players are
        // then only on disk, and a menu opened next has to load them.
        CProfileManager& manager = mApp->m_ProfileManager;
        manager.ClearProfiles();
        for (const CUserProfile& player : players)
            manager.m_Profiles.push_back(player);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(manager.SaveProfiles(), 0);
        manager.ClearProfiles();
    }
    static CUserProfile Player(const std::string& name)
    {
        CUserProfile player;
        player.SetUserName(name);
        return player;
    }
    /// The players as the file holds them.
    std::vector<CUserProfile> StoredPlayers()
    {
        // A second manager pointed at the same folder reads the file anew, so a check sees what
        // was really saved and not what the application merely holds in memory.
        CProfileManager reader;
        reader.m_DataPath = mApp->m_DataPath;
        reader.LoadProfiles();
        return {reader.m_Profiles.begin(), reader.m_Profiles.end()};
    }

    // Call StorePlayers first if the test needs a player; with none stored, the menu opens with
    // the name entry. mMenu is good only while the menu stays in the manager, so tests that move
    // to another screen look the menu up again with Screen.
    MainMenu* OpenMenu()
    {
        mMenu = new MainMenu(false);
        mApp->AddScreen(mMenu);
        Tick(60);  // boxes zoom in
        return mMenu;
    }
    // Each tick runs both kinds of update, but the list of widgets waiting for deletion is
    // processed once, after the last tick. Tick(60) is thus 60 updates and one clean-up, and the
    // Tick(1) after closing a box is what lets a closed widget go.
    void Tick(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            mApp->mWidgetManager->UpdateFrame();
            mApp->mWidgetManager->UpdateFrameF(1.0f);
        }
        mApp->ProcessSafeDeleteList();
    }
    // Clicks at an offset from the widget's top left corner; a negative offset means the middle.
    // For a widget 100 wide at x = 40, the default gives x = 90, while dx = 5 gives 45. The press
    // goes to the manager by position, as a real mouse would, not straight to the widget.
    void Click(Widget* widget, int dx = -1, int dy = -1)
    {
        ASSERT_NE(widget, nullptr);
        const Talvo::TPoint<int> at = widget->GetAbsPos();
        const int x = at.mX + (dx < 0 ? widget->mWidth / 2 : dx);
        const int y = at.mY + (dy < 0 ? widget->mHeight / 2 : dy);
        Talvo::WidgetManager& manager = *mApp->mWidgetManager;
        // The move comes first so that the manager knows what is under the mouse before the button
        // goes down.
        manager.MouseMove(x, y);
        manager.MouseDown(x, y, 1);
        manager.MouseUp(x, y, 1);
    }
    // Sends the key press only; no release follows.
    void Key(Talvo::KeyCode key) { mApp->mWidgetManager->KeyDown(key); }
    // Characters go in one by one and without key presses, so an edit field can refuse each of
    // them on its own.
    void Type(const std::string& text)
    {
        for (char ch : text)
            mApp->mWidgetManager->KeyChar(ch);
    }
    // Finds the first top-level widget of type T, or null. It doesn't search children, so a box
    // held by the menu is looked up with Dialog instead.
    template <typename T>
    T* Screen()
    {
        for (Widget* widget : mApp->mWidgetManager->mWidgets)
            if (T* screen = dynamic_cast<T*>(widget))
                return screen;
        return nullptr;
    }
    // Null means either that no box is open or that the open one is of another type. To check that
    // nothing is open, tests compare mMenu->GetDialog() with null. Needs OpenMenu first.
    template <typename T>
    T* Dialog()
    {
        return dynamic_cast<T*>(mMenu->GetDialog());
    }
    // The array is indexed from BUTTON_HISCORES: that id gives entry 0, the next id entry 1. Ids
    // below it, or of other buttons, must not be passed.
    CFrameButton* MenuButton(int id) { return mMenu->m_Buttons[id - MainMenu::BUTTON_HISCORES]; }

    Talvo::TPoint<int> Abs(Widget* widget) { return widget->GetAbsPos(); }

    // The fakes and stubs are declared ahead of the application, so they are built before it and
    // destroyed after it.
    TalvoTest::ScopedHostFakes       mFakes;
    TalvoTest::ScopedStubImages      mStubs;
    std::unique_ptr<MenuTestApp>     mApp;
    MainMenu*                        mMenu = nullptr;  // owned by the manager
};

TEST_F(MainMenuTest, FirstRunAsksForANameAndCreatesTheProfile)
{
    // Any value but 0 would do: it shows that opening the menu resets the count.
    mApp->m_SessionLevels = 4;
    OpenMenu();
    EXPECT_EQ(mApp->m_SessionLevels, 0);
    auto* entry = Dialog<Talvo::NewProfileWidget>();
    ASSERT_NE(entry, nullptr) << "no player yet: the name entry opens";
    EXPECT_EQ(entry->m_CancelButton, nullptr) << "the first run's entry cannot be cancelled";
    EXPECT_TRUE(mMenu->m_ModeButtons[0]->mDisabled);

    Key(Talvo::KEYCODE_ESCAPE);
    EXPECT_EQ(mMenu->GetDialog(), entry) << "Escape does not leave it";
    // The field accepts blanks, but a name made only of them counts as empty, and nothing is
    // stored.
    Type("   ");
    Key(Talvo::KEYCODE_RETURN);
    EXPECT_EQ(entry->m_Error, Talvo::NewProfileWidget::kEmptyName);
    EXPECT_TRUE(StoredPlayers().empty());

    // The three blanks are still in the field and would use up part of its 11 characters.
    entry->m_Edit->SetText("");
    Type("Anna/ Marie Curie");  // "/" is never typed; 11 characters at most
    // Without the slash the text is "Anna Marie Curie"; its first 11 characters end with the blank
    // after "Marie". That blank is dropped when the profile is made, which leaves the ten
    // characters checked below.
    EXPECT_EQ(entry->m_Edit->mText, "Anna Marie ");
    Click(entry->m_OkButton);
    Tick(1);

    EXPECT_EQ(mMenu->GetDialog(), nullptr);
    EXPECT_EQ(mApp->m_UserProfile.GetProfileUserName(), "Anna Marie") << "trailing blanks trimmed";
    EXPECT_EQ(mApp->m_UserProfile.m_IsCurrent, 1);
    const std::vector<CUserProfile> stored = StoredPlayers();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].GetProfileUserName(), "Anna Marie");
    // The player's folder carries the trimmed name.
    EXPECT_TRUE(std::filesystem::is_directory(mApp->m_DataPath + "/Profiles/Anna Marie"));
    EXPECT_FALSE(mMenu->m_ModeButtons[0]->mDisabled);
}

// One name to try and its outcome; the error is an empty string when the name is accepted.
struct NameCase {
    const char* typed;
    bool        created;
    const char* error;
};

// GoogleTest finds this by argument type and shows the typed name for a failing case; without it
// the report would give the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << '"' << c.typed << '"';
}

// The fixture is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ProfileNameRules : public MainMenuTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ProfileNameRules, RefusesEmptyTakenAndUnsafeNames)
{
    // "Anna" has to be there beforehand for the taken-name cases.
    StorePlayers({Player("Anna")});
    std::string error;
    // Calls the function directly, without the menu's edit field, whose own limits would keep a
    // slash or a twelfth character from ever reaching these rules.
    EXPECT_EQ(Talvo::CreateProfile(mApp.get(), GetParam().typed, &error), GetParam().created);
    EXPECT_EQ(error, GetParam().error);
    // A refused name must leave the file alone: one player stays one, and only an accepted name
    // makes it two.
    EXPECT_EQ(StoredPlayers().size(), GetParam().created ? 2u : 1u);
}

// The cases mark the borders of the rules. Eleven characters pass and twelve don't. Trailing
// blanks are trimmed before the comparison, so "Anna   " is taken, while a leading blank as in "
// Ben" is allowed. The name becomes a folder under Profiles, where "a/b" would be a nested path
// and ".." the parent folder.
INSTANTIATE_TEST_SUITE_P(
    MainMenu, ProfileNameRules,
    ::testing::Values(NameCase{"", false, Talvo::NewProfileWidget::kEmptyName},
                      NameCase{"  \t ", false, Talvo::NewProfileWidget::kEmptyName},
                      NameCase{"Anna", false, Talvo::NewProfileWidget::kTakenName},
                      NameCase{"Anna   ", false, Talvo::NewProfileWidget::kTakenName},
                      NameCase{"a/b", false, Talvo::NewProfileWidget::kBadName},
                      NameCase{"..", false, Talvo::NewProfileWidget::kBadName},
                      NameCase{"123456789012", false, Talvo::NewProfileWidget::kBadName},
                      NameCase{"12345678901", true, ""}, NameCase{" Ben", true, ""}));

TEST_F(MainMenuTest, LockedModesCannotBeStarted)
{
    StorePlayers({Player("Anna")});
    OpenMenu();
    ASSERT_EQ(mMenu->GetDialog(), nullptr);
    EXPECT_EQ(mApp->m_UserProfile.GetProfileUserName(), "Anna") << "the stored player is taken";
    EXPECT_FALSE(mMenu->m_ModeButtons[0]->m_Locked);
    EXPECT_TRUE(mMenu->m_ModeButtons[1]->m_Locked);
    EXPECT_TRUE(mMenu->m_ModeButtons[2]->m_Locked);

    // A locked button still takes the click, but answers with a notice instead of starting its
    // mode. The notice has to be closed before the next button is tried.
    for (int mode : {1, 2}) {
        Click(mMenu->m_ModeButtons[mode]);
        auto* notice = Dialog<Talvo::NoticeWidget>();
        ASSERT_NE(notice, nullptr);
        EXPECT_NE(notice->m_sTitle1.find("is locked"), std::string::npos);
        Click(notice->m_Button);
        Tick(1);
        EXPECT_EQ(mMenu->GetDialog(), nullptr);
    }
    // -1 means that no mode was started; the profile's mode must not have moved either.
    EXPECT_EQ(mMenu->m_StartedMode, -1);
    EXPECT_EQ(mApp->m_UserProfile.GetGameMode(), 0);

    Click(mMenu->m_ModeButtons[0]);
    EXPECT_EQ(mMenu->m_StartedMode, 0);
    EXPECT_NE(Dialog<Talvo::ChoiceWidget>(), nullptr) << "a new game asks for its difficulty";
}

TEST_F(MainMenuTest, UnlockNoticesShowOnceAndTheModesStart)
{
    CUserProfile anna = Player("Anna");
    // Both modes are unlocked while their shown flags keep their defaults, so two notices are due
    // at once. They come one after the other, Strategy first.
    anna.m_StrategyUnlocked = 1;
    anna.m_SurvivalUnlocked = 1;
    anna.m_IsCurrent = 1;
    StorePlayers({anna});
    OpenMenu();

    auto* first = Dialog<Talvo::NoticeWidget>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_sTitle1, "Strategy Unlocked!");
    // The flag is in the file while the box is still open, so ending the program now would not
    // bring the notice back.
    EXPECT_EQ(StoredPlayers()[0].m_StrategyUnlockShown, 1) << "the flag is stored when the notice shows";
    Click(first->m_Button);
    Tick(1);
    auto* second = Dialog<Talvo::NoticeWidget>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_sTitle1, "Survival Unlocked!");
    Key(Talvo::KEYCODE_RETURN);
    Tick(1);
    EXPECT_EQ(mMenu->GetDialog(), nullptr);
    EXPECT_EQ(StoredPlayers()[0].m_SurvivalUnlockShown, 1);

    // The next menu of the same run and of the next one say nothing.
    MainMenu again(false);
    EXPECT_EQ(again.GetDialog(), nullptr);
    // Emptying the profile and the list imitates a new start: the next menu has to load Anna from
    // the file, where both shown flags are already 1.
    mApp->m_UserProfile = CUserProfile();
    mApp->m_ProfileManager.ClearProfiles();
    MainMenu nextRun(false);
    EXPECT_EQ(nextRun.GetDialog(), nullptr);

    Click(mMenu->m_ModeButtons[1]);
    EXPECT_EQ(mMenu->m_StartedMode, 1);
    ASSERT_NE(Dialog<Talvo::ChoiceWidget>(), nullptr);
    // Escape leaves the difficulty choice and returns to the menu, so another mode can be picked.
    Key(Talvo::KEYCODE_ESCAPE);
    Tick(1);
    Click(mMenu->m_ModeButtons[2]);
    EXPECT_EQ(mMenu->m_StartedMode, 2);
    // The mode is stored as soon as its button is clicked, before a difficulty has been chosen.
    EXPECT_EQ(StoredPlayers()[0].GetGameMode(), 2);
}

TEST_F(MainMenuTest, HiScoresOpenThroughTheSlideAndDoneComesBack)
{
    StorePlayers({Player("Anna")});
    OpenMenu();
    Click(MenuButton(MainMenu::BUTTON_HISCORES));
    // Enough ticks for the slide to end. The first menu has left the manager by then, so mMenu is
    // no longer used and the menu that comes back is found through Screen.
    Tick(70);
    auto* hiscores = Screen<Talvo::HiScoreScreen>();
    ASSERT_NE(hiscores, nullptr);
    EXPECT_EQ(Screen<MainMenu>(), nullptr) << "the menu slid out";

    Click(hiscores->m_DoneButton);
    Tick(70);
    EXPECT_EQ(Screen<Talvo::HiScoreScreen>(), nullptr);
    MainMenu* back = Screen<MainMenu>();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->mAnimate);
}

TEST_F(MainMenuTest, TrophyRoomFadesInHighlightsUnderTheMouseAndGoesBack)
{
    CUserProfile anna = Player("Anna");
    anna.m_DiamondsGathered = 450;
    StorePlayers({anna});
    OpenMenu();
    Click(MenuButton(MainMenu::BUTTON_TROPHIES));
    // A single tick catches the fade near its start, with the alpha still below 30; after 70 more
    // it must have reached 255 for every trophy.
    Tick(1);
    auto* room = Screen<Talvo::TrophyRoom>();
    ASSERT_NE(room, nullptr);
    EXPECT_LT(room->m_Trophies[0]->m_Alpha, 30) << "the trophies start faded out";
    Tick(70);
    EXPECT_EQ(Screen<MainMenu>(), nullptr);
    for (const auto& trophy : room->m_Trophies)
        EXPECT_EQ(trophy->m_Alpha, 255);

    const Talvo::CTrophy& third = *room->m_Trophies[2];
    // Trophies are found by their position inside the room; two pixels in from the corner is
    // enough to be over one.
    mApp->mWidgetManager->MouseMove(static_cast<int>(third.m_Pos.mX) + 2, static_cast<int>(third.m_Pos.mY) + 2);
    EXPECT_EQ(room->m_Highlighted, 2);
    for (int id = 0; id < Talvo::CTrophy::kTrophies; ++id)
        EXPECT_EQ(room->m_Trophies[id]->m_Highlight, id == 2);
    // No trophy lies at this point, so the highlight must go out and the index return to -1.
    mApp->mWidgetManager->MouseMove(5, 5);
    EXPECT_EQ(room->m_Highlighted, -1);

    Key(Talvo::KEYCODE_ESCAPE);
    Tick(70);
    EXPECT_EQ(Screen<Talvo::TrophyRoom>(), nullptr);
    EXPECT_NE(Screen<MainMenu>(), nullptr);
}

// A trophy's id and grade with the two lines expected for them; the name is used as the test's
// name.
struct HoverCase {
    const char* name;
    int         id, grade;
    std::string tip, record;
};
// The record follows the grade as well as the profile. The test's player has 12 Classic levels, so
// the cup at grade 0 reports 12 and 30 - 12 = 18 still to go, but at grade 1 it reports the 30
// levels that grade stands for. The top grade has no next award and drops that part of the line.
const HoverCase kHoverCases[] = {
    {"CupNotYetWonCountsLevels", 0, 0, "Awarded for completing 30 levels in Classic mode!",
     "Your record: 12 levels   Next award: 18 more levels"},
    {"CupFirstGrade", 0, 1, "Awarded for completing 30 levels in Classic mode!",
     "Your record: 30 levels   Next award: complete Classic mode"},
    {"InventionSecondGrade", 6, 2, "Awarded for completing Strategy mode!",
     "Your record: Strategy mode completed   Next award: complete it on Skill Master"},
    {"InventionTopGradeHasNoNext", 6, 3, "Awarded for completing Strategy mode on SkillMaster difficulty!",
     "Your record: Strategy mode completed on Skill Master"},
    {"BagCountsGems", 1, 2, "Awarded for gathering 400 diamonds!", "Your record: 450   Next award: 550"},
};

// HoverLines is static and gets all it needs as arguments, so these tests do without the
// application and its fixture.
class TrophyRoomHoverTest : public ::testing::TestWithParam<HoverCase> {};

TEST_P(TrophyRoomHoverTest, TellsTheAwardOnceAndThePlayersRecord)
{
    const HoverCase& c = GetParam();
    CUserProfile anna;
    anna.m_ClassicLevel = 12;
    anna.m_StrategyLevel = 3;
    anna.m_DiamondsGathered = 450;
    const Talvo::CTrophy trophy(c.id, c.grade, true, Talvo::TPoint<double>(0, 0));
    const std::vector<std::string> lines = Talvo::TrophyRoom::HoverLines(trophy, anna);
    // Checked with ASSERT because the four lines are read by index: name, award, record and
    // closing text.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], trophy.GetName());
    EXPECT_EQ(lines[1], c.tip);
    EXPECT_EQ(lines[2], c.record);
    EXPECT_EQ(lines[3], trophy.GetFluff());
}

// The names end up in the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(TrophyRoom, TrophyRoomHoverTest, ::testing::ValuesIn(kHoverCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MainMenuTest, ExitGoesThroughTheQuitConfirmation)
{
    StorePlayers({Player("Anna")});
    OpenMenu();
    Key(Talvo::KEYCODE_ESCAPE);  // the menu's Escape asks the same question
    ASSERT_NE(mApp->m_ConfirmCloseWidget, nullptr);
    // Answers no directly, without a key or a click; the later rounds go through the box itself.
    mApp->RunConfirmClose(false);
    Tick(1);
    Click(MenuButton(MainMenu::BUTTON_EXIT));
    ASSERT_NE(mApp->m_ConfirmCloseWidget, nullptr);
    EXPECT_EQ(mApp->mShutdownCalls, 0);
    Key(Talvo::KEYCODE_ESCAPE);  // cancel: the box fades and closes
    // The box stays until its fade is over, so one tick would not be enough for the pointer to
    // become null.
    Tick(120);
    EXPECT_EQ(mApp->m_ConfirmCloseWidget, nullptr);
    EXPECT_EQ(mApp->mShutdownCalls, 0);

    Click(MenuButton(MainMenu::BUTTON_EXIT));
    ASSERT_NE(mApp->m_ConfirmCloseWidget, nullptr);
    Key(Talvo::KEYCODE_RETURN);
    EXPECT_EQ(mApp->mShutdownCalls, 1);
}

TEST_F(MainMenuTest, PlayersAreChosenAndDeletedAfterTheQuestion)
{
    CUserProfile anna = Player("Anna");
    anna.m_IsCurrent = 1;
    StorePlayers({anna, Player("Ben")});
    // Made by hand so that the test can see it disappear together with the player.
    std::filesystem::create_directories(mApp->m_DataPath + "/Profiles/Ben");
    OpenMenu();
    Click(MenuButton(MainMenu::BUTTON_PROFILE));
    Tick(60);
    auto* list = Dialog<Talvo::ProfileListWidget>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_List->GetLineCount(), 2);
    EXPECT_EQ(list->SelectedName(), "Anna");

    // Rows follow the stored order, so row 1 is Ben.
    list->m_List->SetSelect(1);
    Click(list->m_SelectButton);
    Tick(1);
    EXPECT_EQ(mMenu->GetDialog(), nullptr);
    EXPECT_EQ(mApp->m_UserProfile.GetProfileUserName(), "Ben");
    // The mark moves: Ben gets it and Anna loses it, and the order in the file stays as it was.
    EXPECT_EQ(StoredPlayers()[1].m_IsCurrent, 1);
    EXPECT_EQ(StoredPlayers()[0].m_IsCurrent, 0);

    Click(MenuButton(MainMenu::BUTTON_PROFILE));
    Tick(60);
    list = Dialog<Talvo::ProfileListWidget>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->SelectedName(), "Ben");
    Click(list->m_DeleteButton);
    Tick(60);
    ASSERT_NE(list->m_YesNoWidget, nullptr);
    Click(list->m_YesNoWidget->m_CancelButton);
    Tick(1);
    EXPECT_EQ(list->m_YesNoWidget, nullptr);
    EXPECT_EQ(StoredPlayers().size(), 2u) << "cancelled: nothing deleted";

    Click(list->m_DeleteButton);
    Tick(60);
    ASSERT_NE(list->m_YesNoWidget, nullptr);
    Click(list->m_YesNoWidget->m_ContinueButton);
    Tick(1);
    ASSERT_EQ(StoredPlayers().size(), 1u);
    EXPECT_EQ(StoredPlayers()[0].GetProfileUserName(), "Anna");
    EXPECT_FALSE(std::filesystem::exists(mApp->m_DataPath + "/Profiles/Ben"));
    // The deleted player was the current one, so the application's own profile has to change too,
    // not just the file. The list box stays open and shows the one row left.
    EXPECT_EQ(mApp->m_UserProfile.GetProfileUserName(), "Anna") << "the remaining player takes over";
    EXPECT_EQ(list->m_List->GetLineCount(), 1);

    // Deleting the last player leaves only the name entry.
    Click(list->m_DeleteButton);
    Tick(60);
    // Return answers the question with yes, as its continue button does.
    Key(Talvo::KEYCODE_RETURN);
    Tick(1);
    EXPECT_TRUE(StoredPlayers().empty());
    ASSERT_NE(list->m_NewProfile, nullptr);
    // With no player left the entry can't be cancelled, just as on the first run. It belongs to
    // the list box, which is still open underneath and is closed by the Escape further down.
    EXPECT_EQ(list->m_NewProfile->m_CancelButton, nullptr);
    Type("Cleo");
    Key(Talvo::KEYCODE_RETURN);
    Tick(1);
    EXPECT_EQ(mApp->m_UserProfile.GetProfileUserName(), "Cleo");
    Key(Talvo::KEYCODE_ESCAPE);
    Tick(1);
    EXPECT_EQ(mMenu->GetDialog(), nullptr);
}

TEST_F(MainMenuTest, OptionsSetTheVolumesAndTheScreenMode)
{
    StorePlayers({Player("Anna")});
    OpenMenu();
    Click(MenuButton(MainMenu::BUTTON_OPTIONS));
    Tick(60);
    auto* options = Dialog<Talvo::OptionsWidget>();
    ASSERT_NE(options, nullptr);
    EXPECT_DOUBLE_EQ(options->m_MusicSlider->mValue, mApp->GetMusicVolume());

    // The slider's callback is called directly instead of dragging the knob; the volume must
    // change at once, before Done is pressed.
    options->SliderVal(Talvo::OptionsWidget::SLIDER_MUSIC, 0.25);
    options->SliderVal(Talvo::OptionsWidget::SLIDER_SFX, 0.5);
    EXPECT_DOUBLE_EQ(mApp->GetMusicVolume(), 0.25);
    EXPECT_DOUBLE_EQ(mApp->GetSfxVolume(), 0.5);
    const bool wasFullscreen = options->m_Fullscreen->mChecked;
    Click(options->m_Fullscreen);
    // The click flips the box, and the value recorded asks for a window. If it was unchecked, it
    // is now checked and false was recorded, meaning full screen. Comparing with a one-element
    // list also proves that there was only one switch.
    EXPECT_EQ(mApp->mScreenModes, std::vector<bool>{wasFullscreen}) << "checked asks for full screen";

    Click(options->m_DoneButton);
    Tick(1);
    EXPECT_EQ(mMenu->GetDialog(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(mApp->m_DataPath + "/Settings.dat"));
}

TEST_F(MainMenuTest, HelpBoxesClearTheirOwnFlagAndStoreTheProfile)
{
    StorePlayers({Player("Anna")});
    // No menu is opened here, so the current player is set by hand; closing a box stores this
    // profile.
    mApp->m_UserProfile = StoredPlayers()[0];
    struct Box {
        // The test owns the boxes. Close may take a box out of its parent but must not delete it,
        // or it would be freed twice.
        std::unique_ptr<Talvo::NoticeWidget> widget;
        uint8_t CUserProfile::*flag;
    };
    Box boxes[] = {{std::make_unique<Talvo::HowToPlayBonusRoundWidget>(), &CUserProfile::m_ShowBonusRoundHelp},
                   {std::make_unique<Talvo::HowToPlayStrategyWidget>(), &CUserProfile::m_ShowStrategyHelp},
                   {std::make_unique<Talvo::AfterBonusWidget>(), &CUserProfile::m_ShowAfterBonusHint}};
    for (Box& box : boxes) {
        Widget holder;
        holder.AddWidget(box.widget.get());
        box.widget->Close();
        EXPECT_EQ(box.widget->mParent, nullptr) << box.widget->m_sTitle1 << " leaves its parent";
        // Member access binds tighter than .*, so box.flag is read first and then applied to the
        // profile.
        EXPECT_EQ(mApp->m_UserProfile.*box.flag, 0) << box.widget->m_sTitle1;
        EXPECT_EQ(StoredPlayers()[0].*box.flag, 0) << box.widget->m_sTitle1;
    }
    const CUserProfile stored = StoredPlayers()[0];
    EXPECT_EQ(stored.m_ShowHowToPlay, 1) << "no box clears another's flag";
}

TEST_F(MainMenuTest, TheHelpBoxTellsTheControlsAsTheHowToPlayScreenDoes)
{
    // Both say what the play field does: a click takes a stone, the next
    // shoots it, the right button held speeds the chains up.
    StorePlayers({Player("Anna")});
    OpenMenu();
    Click(MenuButton(MainMenu::BUTTON_HELP));
    auto* help = Dialog<Talvo::NoticeWidget>();
    ASSERT_NE(help, nullptr);
    const std::vector<std::string>& controls = Talvo::ControlsHelpLines();
    // This has to hold before std::equal runs: it reads as many lines from the help box as there
    // are control lines, without checking where the box's own end.
    ASSERT_GE(help->m_Lines.size(), controls.size());
    EXPECT_TRUE(std::equal(controls.begin(), controls.end(), help->m_Lines.begin()));
    for (const std::string& line : help->m_Lines)
        EXPECT_EQ(line.find("swap"), std::string::npos) << line;
}

TEST_F(MainMenuTest, TheBonusRoundHelpSaysWhatTheRoundIs)
{
    // The round's chains roll and it has no clock: it ends with its obelisks.
    const Talvo::HowToPlayBonusRoundWidget box;
    // The lines are joined with blanks so that a phrase broken across two of them is still found.
    // The search respects upper and lower case.
    std::string text;
    for (const std::string& line : box.m_Lines)
        text += line + " ";
    for (const char* wrong : {"No chain", "time runs out", "targets"})
        EXPECT_EQ(text.find(wrong), std::string::npos) << wrong;
    for (const char* right : {"chains roll", "obelisk", "colour", "three of a kind", "No clock"})
        EXPECT_NE(text.find(right), std::string::npos) << right;
    // Earned powerups go onto the launcher's queue; nothing falls.
    const Talvo::AfterBonusWidget after;
    for (const std::string& line : after.m_Lines)
        EXPECT_EQ(line.find("fall"), std::string::npos) << line;
}

TEST_F(MainMenuTest, YesNoAnswersOnceAndLeavesItsParentWithoutDeletingItself)
{
    struct Case {
        // 0 selects the key instead, so the real button ids must differ from it.
        int         button;  // 0: key
        Talvo::KeyCode key;
        int         result;
    };
    const Case cases[] = {{Talvo::YesNoWidget::BUTTON_CONTINUE, Talvo::KEYCODE_UNKNOWN, 1},
                          {Talvo::YesNoWidget::BUTTON_CANCEL, Talvo::KEYCODE_UNKNOWN, 0},
                          {0, Talvo::KEYCODE_RETURN, 1},
                          {0, Talvo::KEYCODE_ESCAPE, 0}};
    for (const Case& c : cases) {
        // The box lives on the stack, so an answer may only detach it, never delete it. It must
        // also have left the holder before the holder is destroyed, which happens first.
        Talvo::YesNoWidget box("Line one", "Line two");
        Widget holder;
        holder.AddWidget(&box);
        if (c.button != 0)
            box.ButtonDepress(c.button);
        else
            box.KeyDown(c.key);
        EXPECT_EQ(box.GetResult(), c.result);
        EXPECT_EQ(box.mParent, nullptr);
        // Gives the opposite answer to a box that is already closed; the first result has to
        // stand.
        box.ButtonDepress(c.result == 1 ? Talvo::YesNoWidget::BUTTON_CANCEL : Talvo::YesNoWidget::BUTTON_CONTINUE);
        EXPECT_EQ(box.GetResult(), c.result) << "a second answer changes nothing";
    }
}

} // namespace

// Screens at rest: a still picture is not drawn again every tick, but a
// hover, a click or an animation's frame still draws it.
namespace {

/// Forgets every mark, as a draw of the screen does.
void ClearDirty(Talvo::WidgetContainer& container)
{
    // Goes down the whole tree, since a mark left on a child would be an old one by the next
    // check.
    container.mDirty = false;
    for (Widget* child : container.mWidgets)
        ClearDirty(*child);
}

// One screen to watch. The function adds it to the application and returns the widget to point at;
// null makes the test fail.
struct RestCase {
    const char* name;
    bool        opensAnimated;  // a fade or the tablets' overlays play first
    /// Shows the screen and returns the widget a hover and a click go to.
    std::function<Widget*(MenuTestApp&)> show;
};
void PrintTo(const RestCase& c, std::ostream* os)
{
    *os << c.name;
}

const RestCase kRestCases[] = {
    {"HiScores", false,
     [](MenuTestApp& app) -> Widget* {
         // The callback for leaving does nothing, since the screen is never left in this test.
         auto* screen = new Talvo::HiScoreScreen(&app, &app, [](Talvo::HiScoreScreen*) {});
         app.AddScreen(screen);
         return screen->m_NextButton;  // a click shows the next table
     }},
    {"TrophyRoom", true,
     [](MenuTestApp& app) -> Widget* {
         auto* room = new Talvo::TrophyRoom([](Talvo::TrophyRoom*) {});
         app.AddScreen(room);
         // A trophy is not a widget of its own, so the room stands in for it and the test works
         // out the trophy's position. A missing trophy gives null.
         return room->m_Trophies[2] != nullptr ? room : nullptr;
     }},
    {"CampaignMap", false,
     [](MenuTestApp& app) -> Widget* {
         app.m_UserProfile.m_ShowHowToPlay = 0;
         auto* hub = new Talvo::CampaignHub();
         app.AddScreen(hub);
         return hub->m_PlayButton;
     }},
    {"MainMenuWithoutItsDemo", true,
     [](MenuTestApp& app) -> Widget* {
         auto* menu = new MainMenu(true);  // the mode tablets' overlays fade out
         app.AddScreen(menu);
         return menu->m_Buttons[0];
     }},
};

} // namespace

class ScreenAtRestTest : public MainMenuTest, public ::testing::WithParamInterface<RestCase> {
protected:
    /// The ticks, of `ticks`, after which something shown was marked to be drawn again.
    int DirtyTicks(int ticks)
    {
        // The marks are cleared before every tick, so each tick is judged alone. The result counts
        // ticks, not marks: 5 of 5 means that something was marked in each one.
        int dirty = 0;
        for (int i = 0; i < ticks; ++i) {
            ClearDirty(*mApp->mWidgetManager);
            Tick(1);
            dirty += DirtyNow() ? 1 : 0;
        }
        return dirty;
    }
    // Looks only at visible top-level widgets, so a child's mark counts only when its screen is
    // marked as well.
    bool DirtyNow() const
    {
        for (const Widget* widget : mApp->mWidgetManager->mWidgets)
            if (widget->mDirty && widget->mVisible)
                return true;
        return false;
    }
};

TEST_P(ScreenAtRestTest, IsDrawnOnlyWhenSomethingChanges)
{
    StorePlayers({Player("Anna")});
    mApp->m_ProfileManager.LoadProfiles();
    // The screens read the current player from the application, so it is set before they are
    // built.
    mApp->m_UserProfile = mApp->m_ProfileManager.m_Profiles.front();
    Widget* target = GetParam().show(*mApp);
    ASSERT_NE(target, nullptr);
    if (GetParam().opensAnimated) {
        // Shows that the marks are really seen here; without it, the zero expected below could
        // also come from a check that never notices anything.
        EXPECT_EQ(DirtyTicks(5), 5) << "the frames of its opening animation are drawn";
    }
    Tick(300);  // fades, awards and overlays are over
    EXPECT_EQ(DirtyTicks(200), 0) << "a still screen is not drawn again";

    // The mouse onto the target (a button, or a trophy of the room) draws it.
    ClearDirty(*mApp->mWidgetManager);
    Talvo::TPoint<int> at = target->GetAbsPos();
    at.mX += target->mWidth / 2;
    at.mY += target->mHeight / 2;
    // The middle of the room need not lie on a trophy, so the third one's corner is used, two
    // pixels in.
    if (auto* room = dynamic_cast<Talvo::TrophyRoom*>(target)) {
        const Talvo::CTrophy& third = *room->m_Trophies[2];
        at = {static_cast<int>(third.m_Pos.mX) + 2, static_cast<int>(third.m_Pos.mY) + 2};
    }
    mApp->mWidgetManager->MouseMove(at.mX, at.mY);
    Tick(1);
    EXPECT_TRUE(DirtyNow()) << "a hover draws the screen again";
    if (dynamic_cast<Talvo::TrophyRoom*>(target) != nullptr)
        return;  // a trophy is only pointed at
    // Lets the effects of the hover run out. With the marks then cleared, the next one can only
    // come from the press.
    Tick(100);
    ClearDirty(*mApp->mWidgetManager);
    // The button is not released, so the press alone has to cause the drawing.
    mApp->mWidgetManager->MouseDown(at.mX, at.mY, 1);
    EXPECT_TRUE(DirtyNow()) << "a press draws the screen again";
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenAtRestTest, ::testing::ValuesIn(kRestCases),
                         [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

TEST_F(MainMenuTest, TheHiScoreTableIsDrawnAgainWhenItChanges)
{
    auto* screen = new Talvo::HiScoreScreen(mApp.get(), mApp.get(), [](Talvo::HiScoreScreen*) {});
    mApp->AddScreen(screen);
    // Brings the screen to rest first, so that the mark checked below comes from the change of
    // table.
    Tick(300);
    ClearDirty(*mApp->mWidgetManager);
    screen->ButtonDepress(2);  // next table, as its button does
    EXPECT_TRUE(screen->mDirty) << "the next table is drawn";
}
