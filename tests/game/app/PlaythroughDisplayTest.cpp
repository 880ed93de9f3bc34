// The game as a player goes through it, on the generated data set, in the
// real window and display under the offscreen driver and the real main
// loop on the fake clock: a scripted player moves and clicks the mouse and
// types through host events, one named step after the other.
#include "game/app/GameApp.h"

#include "game/app/CProfileManager.h"
#include "game/app/CUserProfile.h"
#include "game/app/HiScoreTables.h"
#include "game/campaign/CEndGameWidget.h"
#include "game/campaign/CStatWidget.h"
#include "game/campaign/CampaignHub.h"
#include "game/controls/CButton3.h"
#include "game/controls/CCheckbox.h"
#include "game/controls/CEditWidget.h"
#include "game/controls/CFrameButton.h"
#include "game/controls/CListWidget.h"
#include "game/controls/MenuBox.h"
#include "game/engine/CManager.h"
#include "game/field/Board.h"
#include "game/field/MiniBoard.h"
#include "game/res/Res.h"
#include "game/screens/CConfirmCloseGameWidgetINV.h"
#include "game/screens/ChoiceWidget.h"
#include "game/screens/CommScreen.h"
#include "game/screens/FadeWidget.h"
#include "game/screens/GameOptionWidget.h"
#include "game/screens/HiScoreScreen.h"
#include "game/screens/HowToPlayScreen.h"
#include "game/screens/MainMenu.h"
#include "game/screens/NoticeWidget.h"
#include "game/screens/ProfileWidgets.h"
#include "game/screens/Przesuwacz.h"
#include "game/screens/SurvivalScreen.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/TrophyRoom.h"
#include "game/screens/YesNoWidget.h"
#include "game/screens/Zwieracz.h"
#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/platform/HostCursor.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/game/app/GameAppTestApp.h"
#include "tests/game/app/RecordFiles.h"
#include "tests/game/app/ScriptSteps.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Talvo::Board;
using Talvo::GameApp;
using Talvo::Widget;
using TalvoTest::GameTestApp;
using TalvoTest::ScriptRunner;
using TalvoTest::ScriptStep;

// The name typed in the first run, stored in the prepared profiles and searched for in the
// hi-score tables. The player's folder is derived from it too, so these must agree.
constexpr const char* kPlayer = "Anna";

/// What a saved level must bring back.
struct LevelState {
    // The defaults of -1 cannot be mistaken for a real capture of the first level, whose index is
    // 0.
    int              mLevel = -1;
    int              mScore = -1;
    std::vector<int> mColours;    // every chain's stones, chain after chain
    std::vector<long> mPositions;  // their places on the path, in hundredths
    bool operator==(const LevelState&) const = default;
};

// Spells a state out for failure messages, so that a mismatch after resuming shows which stone or
// place differs. Level 0 with score 50 and one stone of colour 2 at 12.34 reads "level 0, score
// 50, 1 stones: 2; at 1234".
std::string Describe(const LevelState& state)
{
    std::string text = "level " + std::to_string(state.mLevel) + ", score " + std::to_string(state.mScore) + ", " +
                       std::to_string(state.mColours.size()) + " stones:";
    for (int colour : state.mColours)
        text += " " + std::to_string(colour);
    text += "; at";
    for (long position : state.mPositions)
        text += " " + std::to_string(position);
    return text;
}

// Runs the real application under a script. A test calls MakeApp, collects steps in a vector and
// hands them to Run. A step's action pushes host events or changes the game directly, and its
// condition is asked tick by tick until it holds or the step's tick limit is spent. The finders
// below look the widgets up afresh, because screens and boxes come and go between ticks.
class PlaythroughDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Wiped here and not in MakeApp: a test that calls MakeApp twice needs the second
        // application to find the profiles and saved games of the first.
        std::filesystem::remove_all(Talvo::GetUserAppDataFolder() + "/Kravella");
        std::filesystem::remove(Talvo::PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
        // The trailing slash belongs to the folder's form; DataSetWith returns its path the same
        // way.
        Talvo::SetResourceFolder(std::string(KRAVELLA_DATA_DIR) + "/");
    }
    void TearDown() override
    {
        // The application goes first, while the resource folder it worked with is still set.
        mApp.reset();
        Talvo::SetResourceFolder("");
    }

    /// A new application object over the user folder as it is, run through Init.
    /// With a player, the profiles file holds only that player.
    void MakeApp(const Talvo::CUserProfile* player = nullptr)
    {
        // Without this the assignment below would build the new application while the old one
        // still exists, since unique_ptr destroys its old object only after the new one is made.
        mApp.reset();
        // A fixed seed makes the sequence drawn from rand() the same from run to run.
        srand(11);
        mApp = std::make_unique<GameTestApp>();
        // The main loop steps on the fake clock, so ticks do not depend on the machine's speed.
        // The pointer refers into mFakes, which must outlive the application.
        mApp->mStepClock = &mFakes.mClock;
        // The settings file must lie there before Init. It is written anew for each application,
        // so the second run of a test starts with these settings and not with those the first one
        // left.
        ASSERT_TRUE(TalvoTest::WriteFile(mApp->m_DataPath + "/Settings.dat",
                                         TalvoTest::SettingsBytes(85, 85, 0, 0, -1, -1, 0, 0)));
        // The player goes through the file: saved, then cleared from memory, so that Init has to
        // load the profile as it would at a real start. With a null player the profiles file is
        // left as it is.
        if (player != nullptr) {
            Talvo::CProfileManager& profiles = mApp->m_ProfileManager;
            profiles.m_Profiles.push_back(*player);
            ASSERT_EQ(profiles.SaveProfiles(), 0);
            profiles.ClearProfiles();
        }
        mApp->Init();
        ASSERT_FALSE(mApp->mShutdown);
        // Host events carry the window they belong to. Each application has its own window, so the
        // id is taken again after each Init.
        mWindow = mApp->mWindow->GetWindowId();
    }

    /// Runs the main loop until the script is over or has failed.
    void Run(ScriptRunner& script)
    {
        // The callback refers to the caller's script, which is good only while Run is working. It
        // has to be set before Start, which holds control until the loop ends.
        mApp->mOnUpdate = [&] {
            // Tick gives false once the script is over or has failed; shutting down is what makes
            // Start return.
            if (!script.Tick())
                mApp->Shutdown();
        };
        mApp->Start();
        // The loop may also end through the game's own shutdown, as after "Yes" in the quit box,
        // so the script is closed and judged here and not in the callback.
        script.Finish();
        EXPECT_TRUE(script.Passed()) << script.Failure() << " (after " << mApp->mUpdateCount << " updates)";
    }

    // --- the player's hands ---------------------------------------------

    void ClickAt(int x, int y)
    {
        // The motion goes in front of the press, so the pointer is already at the spot when the
        // button goes down. The three events are queued in one go, within the same tick.
        mFakes.mEvents.PushMotion(mWindow, x, y, 0, 0);
        mFakes.mEvents.PushButton(mWindow, SDL_BUTTON_LEFT, true, x, y);
        mFakes.mEvents.PushButton(mWindow, SDL_BUTTON_LEFT, false, x, y);
    }
    void Click(Widget* widget)
    {
        // Events use window coordinates, hence the absolute position and not the one within the
        // parent. A widget 80 by 20 at (100, 50) is clicked at (140, 60).
        const Talvo::TPoint<int> at = widget->GetAbsPos();
        ClickAt(at.mX + widget->mWidth / 2, at.mY + widget->mHeight / 2);
    }
    // For buttons known only by their area, such as the hub's play button, where there is no
    // widget to ask.
    void ClickCentre(const Talvo::TRect<int>& area) { ClickAt(area.mX + area.mWidth / 2, area.mY + area.mHeight / 2); }
    void Key(SDL_Scancode scancode, SDL_Keycode keycode)
    {
        mFakes.mEvents.PushKey(mWindow, scancode, keycode, true);
        mFakes.mEvents.PushKey(mWindow, scancode, keycode, false);
    }

    /// A step that clicks the widget `find` gives once it is enabled and has
    /// stood still for a few ticks (its box opened), then waits for `done`.
    ScriptStep ClickStep(std::string name, std::function<Widget*()> find, std::function<bool()> done,
                         int tickLimit = 400)
    {
        // The step's action and condition are separate closures, and steps are copied when lists
        // are joined with insert. Shared pointers keep the copies on the same counters; plain
        // captured values would drift apart.
        auto seen = std::make_shared<int>(0);
        auto clicked = std::make_shared<bool>(false);
        auto last = std::make_shared<Talvo::TPoint<int>>(-1, -1);
        // Entering the step forgets earlier counting and clicking. The last position may stay: a
        // different one restarts the count anyway.
        return {std::move(name),
                [seen, clicked] { *seen = 0, *clicked = false; },
                [this, seen, clicked, last, find, done] {
                    // After the click only `done` is asked. The widget may be gone by then, so
                    // `find` must not run again.
                    if (*clicked)
                        return done();
                    // `find` runs each tick until the click and may give null while the box is not
                    // there yet. Its callers therefore check the dialogs they look into.
                    Widget* widget = find();
                    if (widget == nullptr || widget->mDisabled || !Ready(widget)) {
                        *seen = 0;
                        return false;
                    }
                    const Talvo::TPoint<int> at = widget->GetAbsPos();
                    // A move starts the count over. With a button that stands still, the first
                    // tick stores its position and the next eight count to kSettleTicks, so the
                    // click falls on the ninth tick at the earliest.
                    if (at.mX != last->mX || at.mY != last->mY) {
                        *last = at;
                        *seen = 0;
                        return false;
                    }
                    // Boxes zoom in first: the click lands once the button stays put.
                    if (++*seen >= kSettleTicks) {
                        // Clicks once. The step is not over in this tick: the events are only
                        // queued, so `done` is first asked in the next one. The tick limit covers
                        // the settling as well as the wait after it.
                        Click(widget);
                        *clicked = true;
                    }
                    return false;
                },
                tickLimit};
    }

    /// No transition runs and every box the widget lies in has opened.
    bool Ready(Widget* widget) const
    {
        // During a transition the widgets may already be in place, but the click is held back
        // until it has ended.
        if (!Settled())
            return false;
        // Climbs from the widget itself to the root. One enclosing box that is still opening, or
        // already closing, is enough to say no.
        for (Talvo::WidgetContainer* up = widget; up != nullptr; up = up->mParent)
            if (auto* box = dynamic_cast<MenuBox*>(up); box != nullptr && box->GetState() != MenuBox::STATE_OPEN)
                return false;
        return true;
    }

    /// Waits `ticks` ticks.
    static ScriptStep Wait(std::string name, int ticks)
    {
        // The counter is filled when the step starts, not when it is made. With 3 ticks the
        // condition gives false, false, true; the limit of ticks + 1 leaves one tick to spare. A
        // count of 0 or 1 ends at the first check.
        auto left = std::make_shared<int>(0);
        return {std::move(name), [left, ticks] { *left = ticks; }, [left] { return --*left <= 0; }, ticks + 1};
    }

    // --- what is on the screen --------------------------------------------

    template <typename T>
    T* Find() const
    {
        // Looks only at the widgets the manager holds directly and gives the first match.
        // Something lying inside another widget is not found here, which is why Result searches
        // the field's children.
        for (Widget* widget : mApp->mWidgetManager->mWidgets)
            if (auto* found = dynamic_cast<T*>(widget))
                return found;
        return nullptr;
    }
    /// The main menu the player sees (not one sliding away).
    Talvo::MainMenu* Menu() const
    {
        for (Widget* widget : mApp->mWidgetManager->mWidgets)
            if (auto* menu = dynamic_cast<Talvo::MainMenu*>(widget); menu != nullptr && !menu->m_Left)
                return menu;
        return nullptr;
    }
    // Null when no menu is shown, when it has no dialog, or when the dialog is of another type, so
    // a step can wait for a particular box with one comparison.
    template <typename T>
    T* MenuDialog() const
    {
        Talvo::MainMenu* menu = Menu();
        return menu != nullptr ? dynamic_cast<T*>(menu->GetDialog()) : nullptr;
    }
    /// The play field on the screen, or null (previews are not counted).
    Board* Field() const
    {
        // The list of boards also holds previews, which are boards too, and can hold a board that
        // is no longer on the screen. The cast and the manager's answer sort both out.
        for (Board* board : Board::m_sBoards)
            if (dynamic_cast<Talvo::MiniBoard*>(board) == nullptr && mApp->mWidgetManager->HasWidget(board))
                return board;
        return nullptr;
    }
    /// The field once its intro and path preview are over.
    Board* PlayingField() const
    {
        Board* board = Field();
        // Levels open with a countdown; until it has run out the field does not count as playing.
        if (board == nullptr || board->mLevelManager == nullptr || board->mLevelManager->mIntroCountdown > 0)
            return nullptr;
        // A level loaded from a saved game counts as playing without the path preview having
        // finished; a fresh one has to wait for it.
        if (!board->mShowPathDone && !board->mLoadedGame)
            return nullptr;
        return board;
    }
    Talvo::GameOptionWidget* InGameMenu() const
    {
        // Null both without a field and while the menu is closed. Steps that dereference the
        // result have to come after one that waited for it.
        Board* board = Field();
        return board != nullptr ? board->mOptionsBox : nullptr;
    }
    /// No transition (slide, shutter or fade) runs.
    bool Settled() const
    {
        // Covers the running of the transitions only. Smoke they leave behind can outlast them;
        // Still asks for that as well.
        return !mApp->m_Przesuwacz->IsRunning() && !mApp->m_Zwieracz->IsRunning() && !mApp->m_FadeWidget->IsRunning();
    }

    // Takes the picture of a level that is compared before saving and after resuming. The level
    // number comes from the current profile and not from the board, so it is right only for the
    // field being played.
    static LevelState StateOf(const Board& board)
    {
        LevelState state;
        const Talvo::CManager& m = *board.mLevelManager;
        state.mLevel = CurrentLevel();
        state.mScore = m.mStats.mScore;
        for (const Talvo::CWave& wave : m.mWaves)
            for (const Talvo::CBall& ball : wave.mBallsList)
            {
                state.mColours.push_back(ball.GetBallColor());
                // Whole hundredths allow a plain == on places that went through a file: 12.3412
                // and 12.3409 both become 1234.
                state.mPositions.push_back(std::lround(ball.GetPosInCurve() * 100));
            }
        return state;
    }
    // Counted from 0: the first level is 0 and the last of 75 is 74.
    static int CurrentLevel() { return Talvo::gGameApp->m_UserProfile.GetGameLevel(); }

    std::string PlayerFolder() const { return Talvo::CProfileManager::ProfileFolder(mApp->m_DataPath, kPlayer); }
    // Whether this file exists is how the tests tell that Classic has a saved game.
    std::string ClassicSave() const { return PlayerFolder() + "/Classic.dat"; }

    /// Classic from the main menu, "Continue", and the hub's button: the
    /// saved level comes back. Run as one step of the list that holds it.
    ScriptStep ResumeClassic(std::string name)
    {
        // A whole runner packed into one step. It is shared because the step is copied when lists
        // are joined, and the copies must not each start the script over. Button 0 is "Continue",
        // and the last argument accepts a level that waits paused.
        auto runner =
            std::make_shared<ScriptRunner>(ClassicToLevel(name, 0, "\"Continue\" leads to the hub", true));
        return {name, {},
                [runner] {
                    // Each outer tick drives the inner script by one. Its three steps may take
                    // 400, 300 and 1000 ticks, 1700 together, which fits into the 2000 given to
                    // this step.
                    if (runner->Tick())
                        return false;
                    // A step inside that failed says so under its own name.
                    if (!runner->Passed())
                        ADD_FAILURE() << runner->Failure();
                    return runner->Passed();
                },
                2000};
    }

    /// Classic from the main menu, the answer `choice` (a button of the
    /// box it opens), and the hub's button, up to the level playing; a
    /// resumed level waits paused for a click.
    std::vector<ScriptStep> ClassicToLevel(std::string ask, int choice, std::string answer, bool resumed)
    {
        // Mode button 0 is Classic. What `choice` means depends on the box that opens: in the
        // difficulty box 0 is Easy and 1 is Normal, in the box of a begun game 0 is "Continue".
        // The hub step waits for the dust to settle before the play button is clicked by its area.
        // The last step refuses a paused field unless `resumed` says that this is expected.
        return {
            ClickStep(std::move(ask), [this] { return Menu() != nullptr ? Menu()->m_ModeButtons[0] : nullptr; },
                      [this] { return MenuDialog<Talvo::ChoiceWidget>() != nullptr; }),
            ClickStep(std::move(answer),
                      [this, choice] {
                          // Looked up again each tick, because the box is made only after the
                          // click of the step before.
                          auto* box = MenuDialog<Talvo::ChoiceWidget>();
                          return box != nullptr ? box->m_Buttons[choice] : nullptr;
                      },
                      [this] { return Find<Talvo::CampaignHub>() != nullptr && Still(); }, 300),
            {"the hub's button starts the level", [this] { ClickCentre(Talvo::CampaignHub::kPlayButton); },
             [this, resumed] { return PlayingField() != nullptr && Settled() && (resumed || !Field()->mPaused); },
             1000},
        };
    }
    std::vector<ScriptStep> NewClassicGame()
    {
        // Works for a player without a begun Classic game who has seen the how-to-play screen, as
        // KnownPlayer gives. Otherwise another box or screen comes between these steps, and a test
        // has to walk through it itself.
        return ClassicToLevel("Classic asks the difficulty", 1, "Normal leads to the hub", false);
    }

    /// "Continue" on the level-complete screen; done once `next` is shown
    /// in the field's place and the shutter is over.
    ScriptStep ContinueTo(std::function<Widget*()> next)
    {
        // Asks for both halves of the change: the field has left the screen and the next screen
        // has come. Waiting for the dust too lets a picture be taken right after this step.
        return ClickStep(
            "\"Continue\" closes the shutter over the level",
            [this]() -> Widget* {
                // Null until the level-complete screen lies over the field, which makes the step
                // wait for it.
                Talvo::CStatWidget* result = Result();
                return result != nullptr ? result->m_ContinueButton : nullptr;
            },
            [this, next] { return Field() == nullptr && next() != nullptr && Still(); }, 600);
    }

    /// The logo, the title with its loading and the click to play, up to
    /// the main menu.
    std::vector<ScriptStep> StartUp()
    {
        // The last step must remain the one whose click builds the main menu: the damaged-menu
        // test replaces it through steps.back(). The steps are made anew for each application,
        // since a script uses them up.
        return {
            {"the logo shows",
             [this] { mFakes.mEvents.PushWindowEvent(mWindow, SDL_WINDOWEVENT_FOCUS_GAINED); },
             [this] { return mApp->m_CommScreen != nullptr && mApp->m_CommScreen->GetAlpha() == 255; },
             Talvo::CommScreen::kFadeInTicks + 20},
            {"a click ends the logo and the title loads the game", [this] { ClickAt(400, 300); },
             [this] {
                 // The loop runs on the fake clock: let the thread finish the group.
                 while (mApp->mLoaderStarted && !mApp->mLoaderFinished)
                     std::this_thread::yield();
                 // The link text is asked for as well as the loading, so that the next step's
                 // click meets a title that already offers it.
                 return mApp->m_TitleScreen != nullptr && mApp->m_TitleScreen->IsLoadingComplete() &&
                        mApp->m_TitleScreen->GetLinkText() == "Click to play";
             },
             200},
            {"\"Click to play\" leads to the main menu", [this] { ClickAt(400, 300); },
             [this] { return Menu() != nullptr && Find<Talvo::TitleScreen>() == nullptr && Settled(); }, 300},
        };
    }

    // Shared by the two tests that end the program from outside a level. Returning void allows the
    // fatal assertions in its body.
    void LeaveALevelAndFindItSaved(const char* how, const std::function<void()>& leave);

    /// The profile's current level won by the controller's own rules: the
    /// target met and the chains spent; its next tick ends the level, and
    /// the bonus run and the level-complete screen follow.
    ScriptStep WinLevel(std::string name)
    {
        return {std::move(name),
                [this] {
                    // The action uses the field without a check, so a step that waits for the
                    // playing field has to come before this one.
                    Talvo::CManager* m = Field()->mLevelManager;
                    m->mDestroyed = m->GetTargetBalls();
                    // The stones are removed but the chains themselves stay in the list, empty.
                    // Nothing is shot, and the controller's own tick has to notice that the level
                    // is over.
                    for (Talvo::CWave& chain : m->mWaves)
                        chain.mBallsList.clear();
                },
                [this] { return Field() != nullptr && Result() != nullptr && Settled(); }, 4000};
    }
    /// The level-complete screen over the field on the screen, or null.
    Talvo::CStatWidget* Result() const
    {
        // The level-complete screen is a child of the field and not one of the manager's own
        // widgets, so Find would miss it.
        Board* board = Field();
        if (board == nullptr)
            return nullptr;
        for (Widget* child : board->mWidgets)
            if (auto* result = dynamic_cast<Talvo::CStatWidget*>(child))
                return result;
        return nullptr;
    }
    /// The system pointer is shown and follows the mouse, as a screen of
    /// buttons needs it; records a failure otherwise.
    bool PointerShown(const char* where) const
    {
        // Failures are recorded and the function still gives true. Used as a step's condition it
        // therefore ends the step at once, and a hidden pointer is reported by these messages
        // instead of by a spent tick limit.
        EXPECT_TRUE(Talvo::HostCursor::Get().IsVisible()) << "the pointer is hidden over " << where;
        EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "the pointer is detached over " << where;
        EXPECT_NE(mApp->mCursorNum, kHiddenCursor) << "the hidden cursor is chosen over " << where;
        return true;
    }
    static constexpr int kHiddenCursor = 11;

    /// No transition runs and no dust of one is left in the air.
    bool Still() const
    {
        // Settled may already be true while smoke still drifts over the new screen. Two frames
        // taken a moment apart could then differ for no fault of the drawing.
        return Settled() && !mApp->m_Zwieracz->GetSmoke().IsAlive() && !mApp->m_Przesuwacz->GetSmoke().IsAlive();
    }

    /// Two steps: the frame as the dirty drawing left it, then the whole
    /// screen drawn again; they must be the same picture, kept as
    /// `name`.png in the build folder.
    std::vector<ScriptStep> DrawnWhole(const std::string& name)
    {
        // Carries the first picture over to the second step. It is shared because both closures,
        // and the copies of them, must see the same buffer.
        auto left = std::make_shared<std::vector<uint32_t>>();
        return {
            {"the picture " + name + " shows", [this] { mApp->CaptureNextPresent(); },
             [this, left] {
                 // The capture asked for in the action arrives with a later present, so the step
                 // waits until it is no longer pending and has brought pixels.
                 if (mApp->CapturePending() || mApp->mFrame.empty())
                     return false;
                 // The swap also leaves mFrame empty, as `left` was empty before. That makes the
                 // emptiness check of the next step wait for the second capture instead of taking
                 // this one again.
                 left->swap(mApp->mFrame);
                 // The whole screen is marked before the next present is captured, so the second
                 // picture owes nothing to what earlier frames left behind.
                 mApp->mWidgetManager->MarkAllDirty();
                 mApp->CaptureNextPresent();
                 return true;
             },
             1200},
            {"is the screen drawn whole", {},
             [this, left, name] {
                 if (mApp->CapturePending() || mApp->mFrame.empty())
                     return false;
                 const std::vector<uint32_t>& whole = mApp->mFrame;
                 // A size mismatch is recorded, and the comparison below stops at the shorter
                 // picture.
                 EXPECT_EQ(left->size(), whole.size());
                 size_t differing = 0;
                 // Start values for the rectangle around the differences: the minimums lie beyond
                 // the screen and the maximums before it, so the first differing pixel sets all
                 // four.
                 int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
                 for (size_t i = 0; i < left->size() && i < whole.size(); ++i) {
                     // Only the colour counts; the mask drops the top byte of both pixels.
                     if (((*left)[i] & 0xFFFFFF) == (whole[i] & 0xFFFFFF))
                         continue;
                     ++differing;
                     // The frame is stored row by row, 800 pixels each: index 1605 is x 5 in row
                     // 2.
                     const int x = static_cast<int>(i % 800), y = static_cast<int>(i / 800);
                     minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
                 }
                 // The rectangle in the message tells where the stale pixels lie, which usually
                 // points to the widget that did not mark itself dirty.
                 EXPECT_EQ(differing, 0u) << "pixels of " << name << " left from before, within (" << minX << ", "
                                          << minY << ") to (" << maxX << ", " << maxY << ")";
                 ImageLib::Image image;
                 image.mWidth = mApp->mFrameWidth;
                 image.mHeight = mApp->mFrameHeight;
                 image.mBits = new uint32_t[left->size()];
                 // The top byte is set to opaque for the file, so that whatever the frame carried
                 // there cannot make the picture transparent.
                 for (size_t i = 0; i < left->size(); ++i)
                     image.mBits[i] = (*left)[i] | 0xFF000000u;
                 EXPECT_TRUE(ImageLib::WritePNGImage(std::string(SCREENSHOT_DIR) + "/" + name + ".png", &image));
                 // The same image is filled again with the second frame. Both files are written
                 // whether or not they differ, so they can be laid side by side.
                 for (size_t i = 0; i < left->size(); ++i)
                     image.mBits[i] = whole[i] | 0xFF000000u;
                 EXPECT_TRUE(ImageLib::WritePNGImage(std::string(SCREENSHOT_DIR) + "/" + name + "_whole.png", &image));
                 // Emptied so that a later pair of these steps waits for a frame of its own.
                 mApp->mFrame.clear();
                 return true;
             },
             1200},
        };
    }

    // How many ticks in a row a widget must stay in place before ClickStep clicks it.
    static constexpr int kSettleTicks = 8;

    // Declared before the application on purpose of order: members are destroyed in reverse, so
    // the fakes outlive an application that holds a pointer to their clock.
    TalvoTest::ScopedHostFakes   mFakes;
    std::unique_ptr<GameTestApp> mApp;
    uint32_t                     mWindow = 0;
};

/// The player of a stored profile who has seen the how-to-play screen.
Talvo::CUserProfile KnownPlayer()
{
    // Being current, this player is taken up at the start without the question for a name. With
    // the how-to-play screen off, choosing the difficulty leads straight to the hub.
    Talvo::CUserProfile player;
    player.SetUserName(kPlayer);
    player.m_IsCurrent = 1;
    player.m_ShowHowToPlay = 0;
    return player;
}

/// The profiles file as a fresh manager reads it.
std::list<Talvo::CUserProfile> StoredProfiles(const std::string& dataPath)
{
    // Reads with a manager of its own, so the tests judge what is on the disk and not what the
    // running application has in memory.
    Talvo::CProfileManager profiles;
    profiles.m_DataPath = dataPath;
    profiles.LoadProfiles();
    return profiles.m_Profiles;
}

// Two applications over one user folder. The first run plays, restarts as Easy, saves through the
// menu, resumes and quits through the confirmation; the second must find the level as it was at
// that quit. The states noted at both saves are the yardstick.
TEST_F(PlaythroughDisplayTest, AFirstRunPlaysSavesResumesAndQuitsAndARestartResumesTheSameLevel)
{
    // Fatal assertions in MakeApp only return from MakeApp; the wrapper stops the test as well.
    ASSERT_NO_FATAL_FAILURE(MakeApp());
    // The steps capture these variables by reference and fill them while the loop runs, so they
    // have to outlive both scripts.
    Board*     firstBoard = nullptr;
    LevelState atSave;
    LevelState atQuit;
    int        launcherX = 0;
    int        takes = 0;

    std::vector<ScriptStep> steps = StartUp();
    std::vector<ScriptStep> more = {
        {"the first run asks for a name", {},
         [this] { return MenuDialog<Talvo::NewProfileWidget>() != nullptr; }, 100},
        {"the name is typed and entered",
         [this] {
             // Typed with two trailing blanks; the stored name is compared with plain "Anna" at
             // the end.
             mFakes.mEvents.PushText(mWindow, "Anna  ");
             Key(SDL_SCANCODE_RETURN, SDLK_RETURN);
         },
         [this] { return Menu() != nullptr && Menu()->GetDialog() == nullptr; }, 200},
        ClickStep("Strategy is locked", [this] { return Menu() != nullptr ? Menu()->m_ModeButtons[1] : nullptr; },
                  [this] { return MenuDialog<Talvo::NoticeWidget>() != nullptr; }),
        ClickStep("the notice is closed",
                  [this] {
                      // Asked from the step's first tick on, when the notice may not be there yet,
                      // hence the null check.
                      auto* notice = MenuDialog<Talvo::NoticeWidget>();
                      return notice != nullptr ? notice->m_Button : nullptr;
                  },
                  [this] { return Menu()->GetDialog() == nullptr; }),
        ClickStep("Survival is locked", [this] { return Menu() != nullptr ? Menu()->m_ModeButtons[2] : nullptr; },
                  [this] { return MenuDialog<Talvo::NoticeWidget>() != nullptr; }),
        {"Escape closes its notice", [this] { Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); },
         [this] { return Menu()->GetDialog() == nullptr; }, 200},
        ClickStep("Classic asks the difficulty", [this] { return Menu() != nullptr ? Menu()->m_ModeButtons[0] : nullptr; },
                  [this] { return MenuDialog<Talvo::ChoiceWidget>() != nullptr; }),
        ClickStep("Normal leads to the how-to-play screen",
                  [this] {
                      auto* choice = MenuDialog<Talvo::ChoiceWidget>();
                      return choice != nullptr ? choice->m_Buttons[1] : nullptr;
                  },
                  [this] { return Find<Talvo::HowToPlayScreen>() != nullptr && Settled(); }),
        ClickStep("\"Don't show this again\" is ticked",
                  [this] {
                      auto* screen = Find<Talvo::HowToPlayScreen>();
                      return screen != nullptr ? screen->m_DontShow : nullptr;
                  },
                  [this] { return Find<Talvo::HowToPlayScreen>()->m_DontShow->IsChecked(); }, 100),
        ClickStep("Play starts the level", [this] { return Find<Talvo::HowToPlayScreen>()->m_PlayButton; },
                  [this] { return Field() != nullptr && Settled(); }, 600),
        {"the intro and the path preview run", {}, [this] { return PlayingField() != nullptr && !Field()->mPaused; },
         800},
        {"the pointer's position moves the launcher",
         [this] { mFakes.mEvents.PushMotion(mWindow, 300, 300, 0, 0); },
         [this] { return Field()->mMouseX == 300; }, 20},
        {"relative motion at the same position moves the launcher",
         [this, &launcherX] {
             // The absolute position stays at 300 and only the relative part says -120. A move of
             // the launcher to 180 can therefore come from nothing but the relative motion.
             launcherX = Field()->mMouseX;
             mFakes.mEvents.PushMotion(mWindow, 300, 300, -120, 0);
         },
         [this, &launcherX] { return Field()->mMouseX == launcherX - 120; }, 20},
        {"clicks take and shoot stones", [&takes] { takes = 0; },
         [this, &takes] {
             // Press, hold a few ticks and release; walk the launcher along
             // until the chain lies under it.
             Talvo::CManager* m = Field()->mLevelManager;
             // A cycle of twelve ticks: press at 0, release at 3, look at the outcome at 9. The
             // cycle follows the application's own update count, so the step may start in the
             // middle of one.
             const int tick = mApp->mUpdateCount % 12;
             if (tick == 0) {
                 // An even count means that a stone is to be taken. If the launcher is empty it is
                 // first moved 40 to the right, so that a miss is followed by a try somewhere
                 // else.
                 if (takes % 2 == 0 && m->mBallOnMachine == nullptr)
                     mFakes.mEvents.PushMotion(mWindow, 300, 300, 40, 0);
                 mFakes.mEvents.PushButton(mWindow, SDL_BUTTON_LEFT, true, 300, 300);
             } else if (tick == 3) {
                 mFakes.mEvents.PushButton(mWindow, SDL_BUTTON_LEFT, false, 300, 300);
             } else if (tick == 9) {
                 // With an even count a stone must now be held, with an odd one it must be gone.
                 // From 0, a held stone gives 1; if it is still held at the next look the count
                 // stays 1, and once it is shot it becomes 2.
                 if ((takes % 2 == 0) == (m->mBallOnMachine != nullptr))
                     ++takes;  // took one, or shot the one held
             }
             // Four stands for two stones taken and two shot. The limit of 900 ticks allows 75
             // cycles, so many misses are affordable.
             return takes >= 4;
         },
         900},
        {"Escape opens the in-game menu", [this] { Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); },
         [this] { return InGameMenu() != nullptr && Field()->mPaused; }, 60},
        {"a saved game of an earlier run lies in the folder",
         [this] { ASSERT_TRUE(TalvoTest::WriteFile(ClassicSave(), "stale")); }, {}},
        ClickStep("Difficulty asks which", [this] { return InGameMenu() != nullptr ? InGameMenu()->m_DifficultyButton : nullptr; },
                  [this] { return dynamic_cast<Talvo::ChoiceWidget*>(InGameMenu()->GetDialog()) != nullptr; }),
        ClickStep("Easy asks to restart",
                  [this] {
                      // Button 0 is Easy, which differs from the Normal chosen at the start, so
                      // the stored difficulty shows whether the change took effect.
                      auto* choice = dynamic_cast<Talvo::ChoiceWidget*>(InGameMenu()->GetDialog());
                      return choice != nullptr ? choice->m_Buttons[0] : nullptr;
                  },
                  [this] { return dynamic_cast<Talvo::YesNoWidget*>(InGameMenu()->GetDialog()) != nullptr; }),
        ClickStep("the restart is confirmed: a new play field",
                  [this, &firstBoard] {
                      // Noted on each tick up to the click and not afterwards, as ClickStep stops
                      // calling this then. It thus holds the field that the restart is to replace.
                      firstBoard = Field();
                      auto* question = dynamic_cast<Talvo::YesNoWidget*>(InGameMenu()->GetDialog());
                      return question != nullptr ? question->m_ContinueButton : nullptr;
                  },
                  [this, &firstBoard] {
                      Board* board = Field();
                      return board != nullptr && board != firstBoard && Settled();
                  },
                  600),
        {"the restart deleted the saved game and stored the difficulty", {},
         [this] {
             // The file written as "stale" some steps earlier must be neither loaded nor left
             // behind.
             EXPECT_FALSE(Field()->mLoadedGame) << "the level starts anew";
             EXPECT_FALSE(std::filesystem::exists(ClassicSave()));
             // Read from the file while the application is still running: the difficulty has to be
             // stored at the restart and not only at the exit.
             const auto stored = StoredProfiles(mApp->m_DataPath);
             EXPECT_EQ(stored.size(), 1u);
             if (!stored.empty()) {
                 EXPECT_EQ(stored.front().m_Difficulty[0], 0) << "Easy";
             }
             return true;
         }},
        {"the new level's intro runs", {}, [this] { return PlayingField() != nullptr && !Field()->mPaused; }, 800},
        Wait("the chain rolls on", 30),
        {"Escape opens the in-game menu again", [this] { Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); },
         [this, &atSave] {
             // The state is noted in the condition, at the first tick that sees the menu open.
             // "Save & Exit" is clicked from that same menu, so this is what the saved game has to
             // bring back.
             if (InGameMenu() == nullptr)
                 return false;
             atSave = StateOf(*Field());
             return true;
         },
         60},
        ClickStep("\"Save & Exit\" goes to the main menu",
                  [this] { return InGameMenu() != nullptr ? InGameMenu()->m_SaveExitButton : nullptr; },
                  [this] { return Field() == nullptr && Menu() != nullptr && Settled(); }, 600),
        {"the mode's saved game is written", {},
         [this] {
             // The file and the profile's mark have to agree, so both are checked.
             EXPECT_TRUE(std::filesystem::exists(ClassicSave()));
             EXPECT_TRUE(mApp->m_UserProfile.IsSavedInGame(0));
             return true;
         }},
        ResumeClassic("Classic again asks to continue"),
        {"the saved level is resumed, paused under its overlay", {},
         [this, &atSave] {
             // Checked in the tick after the resuming step and before any click, while the level
             // has not moved on from its saved state.
             Board* board = Field();
             EXPECT_TRUE(board->mLoadedGame);
             EXPECT_TRUE(board->mPaused);
             EXPECT_TRUE(board->mShowPauseText);
             EXPECT_EQ(StateOf(*board), atSave) << Describe(StateOf(*board)) << " / " << Describe(atSave);
             return true;
         }},
        Wait("it stays paused", 30),
        {"a click resumes it", [this] { ClickAt(400, 300); }, [this] { return !Field()->mPaused; }, 30},
        Wait("the chain rolls on", 40),
        {"the quit confirmation opens over the level", [this] { mApp->RunConfirmClose(true); },
         [this, &atQuit] {
             // The quit box has to pause the level. Only then is the state noted, as it would
             // otherwise roll on before "Yes" is clicked.
             if (mApp->m_ConfirmCloseWidget == nullptr || !Field()->mPaused)
                 return false;
             atQuit = StateOf(*Field());
             return true;
         },
         10},
        ClickStep("\"Yes\" saves and quits",
                  [this] {
                      // No step follows this one: the game's own shutdown ends the loop.
                      return mApp->m_ConfirmCloseWidget != nullptr ? mApp->m_ConfirmCloseWidget->mBox->mYesButton
                                                                   : nullptr;
                  },
                  [this] { return mApp->mShutdown.load(); }),
    };
    // Appended to the start-up steps by copying. State shared between the parts of a step survives
    // this because it is held by shared pointers.
    steps.insert(steps.end(), more.begin(), more.end());
    {
        ScriptRunner script(std::move(steps));
        Run(script);
        // The second run depends on the files of the first, so after a failure it would only
        // report the same trouble again.
        if (!script.Passed())
            return;
    }
    EXPECT_TRUE(std::filesystem::exists(ClassicSave()));
    // A check on the test itself: if both states were equal, the second run could not tell the
    // save made at the quit from the earlier one.
    EXPECT_NE(atQuit, atSave) << "the chain rolled between the two saves";

    // The second run, over the same user folder.
    mFakes.mBox.mShown.clear();
    // Without a player the profiles file is not touched, so this application starts from what the
    // first left.
    ASSERT_NO_FATAL_FAILURE(MakeApp());
    steps = StartUp();
    more = {
        {"the player is known", {},
         [this] { return mApp->m_UserProfile.GetProfileUserName() == kPlayer && Menu()->GetDialog() == nullptr; },
         10},
        ResumeClassic("Classic asks to continue"),
        {"the level quit is resumed as it was", {},
         [this, &atQuit] {
             // Compared with the state at the quit and not with the one at "Save & Exit": the
             // later save has to have replaced the earlier one.
             Board* board = Field();
             EXPECT_TRUE(board->mLoadedGame);
             EXPECT_TRUE(board->mPaused);
             EXPECT_EQ(StateOf(*board), atQuit) << Describe(StateOf(*board)) << " / " << Describe(atQuit);
             return true;
         }},
        {"Escape opens the in-game menu", [this] { Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); },
         [this] { return InGameMenu() != nullptr; }, 60},
        ClickStep("\"Save & Exit\" goes to the main menu",
                  [this] { return InGameMenu() != nullptr ? InGameMenu()->m_SaveExitButton : nullptr; },
                  [this] { return Field() == nullptr && Menu() != nullptr && Settled(); }, 600),
        ClickStep("the hi-scores are shown",
                  [this] {
                      // Button 0 of this row is the hi-scores; the trophy room is found by its
                      // distance from it in another test.
                      Talvo::MainMenu* menu = Menu();
                      return menu != nullptr ? menu->m_Buttons[0] : nullptr;
                  },
                  [this] { return Find<Talvo::HiScoreScreen>() != nullptr && Settled(); }, 300),
        {"the end", [this] { mApp->Shutdown(); }, {}},
    };
    steps.insert(steps.end(), more.begin(), more.end());
    {
        ScriptRunner script(std::move(steps));
        Run(script);
    }

    // The files the two runs leave.
    const auto stored = StoredProfiles(mApp->m_DataPath);
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(stored.size(), 1u);
    const Talvo::CUserProfile& anna = stored.front();
    EXPECT_EQ(anna.GetProfileUserName(), kPlayer) << "the trailing blanks were trimmed";
    EXPECT_NE(anna.m_IsCurrent, 0);
    EXPECT_EQ(anna.GetGameMode(), 0);
    EXPECT_EQ(anna.m_Difficulty[0], 0) << "Easy since the restart";
    EXPECT_EQ(anna.m_ShowHowToPlay, 0);
    EXPECT_TRUE(anna.IsSavedInGame(0));
    // The level in the profile and the one noted from the play field must be the same.
    EXPECT_EQ(anna.GetGameLevel(), atQuit.mLevel);
    EXPECT_EQ(anna.m_StrategyUnlocked, 0);
    EXPECT_EQ(anna.m_SurvivalUnlocked, 0);
    EXPECT_TRUE(std::filesystem::exists(ClassicSave()));
    // No level was finished: the table the hi-score screen wrote holds its
    // ten made-up entries and no score of the player's.
    int tablesWritten = 0;
    // Goes through the three modes and skips those without a file. The count then tells that
    // looking at one table wrote just that one.
    for (int mode = 0; mode < 3; ++mode) {
        Talvo::HiScoreTables tables;
        tables.m_HiScoreFolder = mApp->m_HiScoreFolder;
        const char* file = Talvo::HiScoreTables::FileName(mode);
        if (!std::filesystem::exists(mApp->m_HiScoreFolder + "/" + file))
            continue;
        ++tablesWritten;
        // A result of 0 means that the file was read. Anything else stops here, before the entries
        // are judged.
        ASSERT_EQ(tables.LoadHiScore(file), 0) << file;
        EXPECT_EQ(tables.m_HiScores.size(), 10u) << file;
        for (const Talvo::CHiScore& entry : tables.m_HiScores) {
            EXPECT_NE(entry.m_Name, kPlayer) << file;
            EXPECT_GT(entry.m_Score, 0) << file;
        }
    }
    EXPECT_EQ(tablesWritten, 1) << "the table shown";
}

/// Starts a Classic level, lets it roll, then leaves it the way `leave`
/// does; the level must be in the saved game.
void PlaythroughDisplayTest::LeaveALevelAndFindItSaved(const char* how, const std::function<void()>& leave)
{
    const Talvo::CUserProfile anna = KnownPlayer();
    ASSERT_NO_FATAL_FAILURE(MakeApp(&anna));
    // Filled by reference in the last step and read after the loop has ended.
    LevelState atClose;

    std::vector<ScriptStep> steps = StartUp();
    // The steps are moved out of a temporary list, which the range-for keeps alive until the loop
    // is done.
    for (ScriptStep& step : NewClassicGame())
        steps.push_back(std::move(step));
    std::vector<ScriptStep> more = {
        Wait("the chain rolls on", 30),
        {how, [&] {
             // Noted before leaving, while the field is known to be there; after the shutdown
             // there may be none to ask. The step then allows only 5 ticks, so leaving must not
             // wait for an answer from the player.
             atClose = StateOf(*Field());
             leave();
         },
         [this] { return mApp->mShutdown.load(); }, 5},
    };
    steps.insert(steps.end(), more.begin(), more.end());
    ScriptRunner script(std::move(steps));
    Run(script);
    EXPECT_TRUE(std::filesystem::exists(ClassicSave())) << "the level was saved";
    // The saved game alone is not enough: the profile on the disk must know of it and hold
    // difficulty 1, the Normal that NewClassicGame chose.
    const auto stored = StoredProfiles(mApp->m_DataPath);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored.front().IsSavedInGame(0));
    EXPECT_EQ(stored.front().m_Difficulty[0], 1);
    EXPECT_EQ(atClose.mLevel, 0);
}

TEST_F(PlaythroughDisplayTest, ClosingTheWindowDuringALevelSavesIt)
{
    // Goes through a window event of this window, while the next test uses the program-wide quit
    // event. Both have to end in the same saved state.
    LeaveALevelAndFindItSaved("the window's close button",
                              [this] { mFakes.mEvents.PushWindowEvent(mWindow, SDL_WINDOWEVENT_CLOSE); });
}

TEST_F(PlaythroughDisplayTest, ATerminateSignalDuringALevelSavesIt)
{
    // The host turns the desktop's terminate signal into its quit request.
    LeaveALevelAndFindItSaved("the desktop logs out", [this] { mFakes.mEvents.PushQuit(); });
}

// Walks through two screens reached from the main menu. The first half is about the previews:
// choosing another map must replace the running one, leaving neither a second child on the screen
// nor a stray entry in the list of boards.
TEST_F(PlaythroughDisplayTest, SurvivalPreviewsTwoMapsAndTheTrophyRoomOpens)
{
    Talvo::CUserProfile anna;
    anna.SetUserName(kPlayer);
    anna.m_IsCurrent = 1;
    anna.m_SurvivalUnlocked = anna.m_SurvivalUnlockShown = 1;
    // The test picks the map with index 1, well within the three levels made available here.
    anna.m_LevelsAvailable = 3;
    ASSERT_NO_FATAL_FAILURE(MakeApp(&anna));
    // Gives null when the set-up screen is not shown, which the Back step uses to tell that it has
    // gone.
    auto survival = [this] { return Find<Talvo::SurvivalScreen>(); };
    Talvo::MiniBoard* firstPreview = nullptr;

    std::vector<ScriptStep> steps = StartUp();
    std::vector<ScriptStep> more = {
        ClickStep("Survival opens its set-up screen",
                  [this] { return Menu() != nullptr ? Menu()->m_ModeButtons[2] : nullptr; },
                  [&] { return survival() != nullptr && Settled(); }, 300),
        {"the first map is previewed", {},
         [&] {
             // Taken again each tick until the preview is complete: the right map, attached to the
             // screen, with its controller made.
             firstPreview = survival()->m_Preview;
             return firstPreview != nullptr && firstPreview->mMiniLevel == 0 && firstPreview->mParent == survival() &&
                    firstPreview->mLevelManager != nullptr;
         },
         10},
        {"a click on the second map replaces the preview",
         [&] {
             const Talvo::TPoint<int> list = survival()->m_List->GetAbsPos();
             const int lineHeight = Talvo::FONT_DEFAULT->GetHeight();
             ClickAt(list.mX + 40, list.mY + 4 + lineHeight + lineHeight / 2);
         },
         [&] {
             // Until the change has happened the step just waits. The counts below are taken once,
             // in the tick that first shows the preview of map 1.
             Talvo::MiniBoard* preview = survival()->m_Preview;
             if (preview == nullptr || preview->mMiniLevel != 1)
                 return false;
             // Counts the screen's own children, while the count below goes over the global list
             // of boards. A preview detached but not destroyed would show only in the second.
             int previews = 0;
             for (Widget* child : survival()->mWidgets)
                 previews += dynamic_cast<Talvo::MiniBoard*>(child) != nullptr ? 1 : 0;
             EXPECT_EQ(previews, 1);
             // By count, not by address: the new preview may be made where the old one was.
             const auto alive = std::count_if(Board::m_sBoards.begin(), Board::m_sBoards.end(), [](Board* board) {
                 return dynamic_cast<Talvo::MiniBoard*>(board) != nullptr;
             });
             EXPECT_EQ(alive, 1) << "the first preview is gone";
             return true;
         },
         30},
        Wait("the preview runs", 30),
        ClickStep("Back leads to the main menu", [&] { return survival() != nullptr ? survival()->m_BackButton : nullptr; },
                  [&] { return survival() == nullptr && Menu() != nullptr && Settled(); }, 300),
        ClickStep("the trophy room opens",
                  [this] {
                      Talvo::MainMenu* menu = Menu();
                      // The row's buttons start with the hi-scores, so the difference of the two
                      // ids is the index in the array.
                      return menu != nullptr ? menu->m_Buttons[Talvo::MainMenu::BUTTON_TROPHIES -
                                                               Talvo::MainMenu::BUTTON_HISCORES]
                                             : nullptr;
                  },
                  [this] {
                      // The room has a fade of its own that Settled knows nothing of, so it is
                      // waited for separately.
                      auto* room = Find<Talvo::TrophyRoom>();
                      return room != nullptr && Settled() && room->m_Fade >= Talvo::TrophyRoom::kFadeTicks;
                  },
                  300),
        ClickStep("its Back leads to the main menu",
                  [this] {
                      auto* room = Find<Talvo::TrophyRoom>();
                      return room != nullptr ? room->m_BackButton : nullptr;
                  },
                  [this] { return Find<Talvo::TrophyRoom>() == nullptr && Menu() != nullptr && Settled(); }, 300),
        {"the end", [this] { mApp->Shutdown(); }, {}},
    };
    steps.insert(steps.end(), more.begin(), more.end());
    ScriptRunner script(std::move(steps));
    Run(script);
    // Modes are numbered like the menu's mode buttons: 0 is Classic and 2 is Survival.
    EXPECT_EQ(mApp->m_UserProfile.GetGameMode(), 2) << "Survival was chosen";
}

// Follows one won level to the next. The pointer is checked on the result and on the map because
// play detaches it, and both screens are useless without it.
TEST_F(PlaythroughDisplayTest, AWonLevelContinuesThroughTheShutterToTheWholeMapWhosePlayButtonStartsTheNext)
{
    const Talvo::CUserProfile anna = KnownPlayer();
    ASSERT_NO_FATAL_FAILURE(MakeApp(&anna));
    // Called afresh each time it is needed, since the hub exists only while it is shown.
    const auto hub = [this] { return Find<Talvo::CampaignHub>(); };

    std::vector<ScriptStep> steps = StartUp();
    for (ScriptStep& step : NewClassicGame())
        steps.push_back(std::move(step));
    std::vector<ScriptStep> more = {
        Wait("the chain rolls on", 30),
        WinLevel("the level is won and its result shows"),
        Wait("the result stays", 20),
        {"the pointer shows over the result", {}, [this] { return PointerShown("the result"); }},
        ContinueTo(hub),
    };
    steps.insert(steps.end(), more.begin(), more.end());
    // Comes right after ContinueTo, which has waited for the last dust. Leftovers of the level or
    // the shutter on the map would show up as differing pixels.
    for (ScriptStep& step : DrawnWhole("playthrough_map_after_the_shutter"))
        steps.push_back(std::move(step));
    // The list is reused for the steps after the pictures; what it held before has already been
    // copied into `steps`.
    more = {
        {"the pointer shows over the map", {}, [this] { return PointerShown("the map"); }},
        {"the map's Play button starts the next level", [this] { ClickCentre(Talvo::CampaignHub::kPlayButton); },
         [this] { return PlayingField() != nullptr && Settled() && CurrentLevel() == 1; }, 1000},
        {"the end", [this] { mApp->Shutdown(); }, {}},
    };
    steps.insert(steps.end(), more.begin(), more.end());
    ScriptRunner script(std::move(steps));
    Run(script);
}

TEST_F(PlaythroughDisplayTest, WinningTheLastLevelEndsOnAUsableHiScoreScreen)
{
    Talvo::CUserProfile anna = KnownPlayer();
    // Levels count from 0, so 74 is the last of the 75 made available below. No saved game is
    // written for this run, so the level comes from the profile alone.
    anna.m_ClassicLevel = 74;
    anna.m_LevelsAvailable = 75;
    anna.m_GameScore[0] = 60000;  // the campaign's score so far, past every made-up entry
    ASSERT_NO_FATAL_FAILURE(MakeApp(&anna));
    // Gives null before and after the hi-score screen, so steps that use it without a check must
    // follow one that waited for it.
    const auto scores = [this] { return Find<Talvo::HiScoreScreen>(); };

    std::vector<ScriptStep> steps = StartUp();
    std::vector<ScriptStep> more = {
        ResumeClassic("Classic continues at the last level"),
        {"it is the last level", {}, [] { return CurrentLevel() == 74; }, 1},
        WinLevel("the last level is won and its result shows"),
        ContinueTo(scores),
        {"the end-of-game box lies over the table and holds its buttons", {},
         [scores] {
             // While the box lies over the table, the screen's own button underneath has to be
             // disabled, or a click could leave the screen past the box.
             Talvo::HiScoreScreen* screen = scores();
             EXPECT_NE(screen->m_EndGameWidget, nullptr);
             EXPECT_TRUE(screen->m_DoneButton->mDisabled);
             return true;
         }},
    };
    steps.insert(steps.end(), more.begin(), more.end());
    for (ScriptStep& step : DrawnWhole("playthrough_end_of_game_box"))
        steps.push_back(std::move(step));
    more = {
        {"the pointer shows over the box", {}, [this] { return PointerShown("the end-of-game box"); }},
        ClickStep("its OK closes the box",
                  [scores] {
                      // Null once the box is gone. The step is over only when the screen's own
                      // buttons answer again, which the next step needs.
                      Talvo::HiScoreScreen* screen = scores();
                      return screen != nullptr && screen->m_EndGameWidget != nullptr
                                 ? static_cast<Widget*>(screen->m_EndGameWidget->m_Button)
                                 : nullptr;
                  },
                  [scores] { return scores()->m_EndGameWidget == nullptr && !scores()->m_NextButton->mDisabled; }),
        ClickStep("Next shows the Classic table", [scores] { return scores()->m_NextButton; },
                  [scores] { return scores()->m_Table == 1; }, 100),
        {"the player's score is in it", {},
         [this] {
             // The entry is looked up by name only. Winning the level may add to the 60000 it
             // started from, so the exact score is not fixed here.
             const bool found = std::any_of(mApp->m_HiScores.begin(), mApp->m_HiScores.end(),
                                            [](const Talvo::CHiScore& e) { return e.m_Name == kPlayer; });
             EXPECT_TRUE(found) << "no entry of " << kPlayer << " in the Classic table";
             return true;
         }},
        {"Escape leaves for the main menu", [this] { Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); },
         [scores, this] { return scores() == nullptr && Menu() != nullptr && Settled(); }, 300},
        {"the end", [this] { mApp->Shutdown(); }, {}},
    };
    // Escape and the shutdown are part of the appended steps, so the run ends from the main menu
    // and not from the hi-score screen.
    steps.insert(steps.end(), more.begin(), more.end());
    ScriptRunner script(std::move(steps));
    Run(script);
}

} // namespace

namespace {

/// The generated data set with one file replaced: everything else is a
/// link into the set, so nothing is copied.
std::string DataSetWith(const std::string& relativePath, const std::string& bytes)
{
    namespace fs = std::filesystem;
    // The set itself must stay untouched, as the other tests read the same files. The replaced
    // file therefore gets a folder of its own in a temporary place.
    const fs::path source = KRAVELLA_DATA_DIR;
    const fs::path folder = TalvoTest::MakeTempDir("damaged-data");
    const fs::path changed = relativePath;
    const fs::path changedFolder = changed.parent_path();
    // Links the top level except for the folder that holds the changed file. The comparison is
    // with a single name, so `relativePath` has to be one folder deep: for "Levels/MainMenu.txt"
    // the entry "Levels" is left out.
    for (const auto& entry : fs::directory_iterator(source)) {
        if (entry.path().filename() != changedFolder)
            fs::create_directory_symlink(entry.path(), folder / entry.path().filename());
    }
    // A real folder and not a link: creating the changed file in a linked one would write into the
    // data set.
    fs::create_directories(folder / changedFolder);
    // The neighbours of the changed file are linked one by one. The file itself must be left out,
    // since opening a link for writing would overwrite its target.
    for (const auto& entry : fs::directory_iterator(source / changedFolder))
        if (entry.path().filename() != changed.filename())
            fs::create_symlink(entry.path(), folder / changedFolder / entry.path().filename());
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before a caller can start the game on it.
    std::ofstream(folder / changed, std::ios::binary) << bytes;
    return folder.string() + "/";
}

// One damaged file and the words the error box must show for it.
struct DamagedMenuCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Relative to the data set and exactly one folder deep, as DataSetWith needs it.
    const char* file;
    // A std::string carries its own length, so the contents may be arbitrary bytes or nothing.
    std::string bytes;
    const char* says;   // what the box begins with, or what it holds for a failed check
};

const DamagedMenuCase kDamagedMenus[] = {
    // Garbage leaves the chains' quotas unmet: the level reader's check fails.
    {"GarbageDecoration", "Levels/MainMenu.txt", std::string("\x01\xff\x7fPath=\xfe\x80garbage\n\x00\x13", 18),
     "failed assertion"},
    {"EmptyPath", "Paths/mainmenu.dat", "", "Can not load the file \"Paths\\mainmenu.dat\""},
};

// Takes the whole fixture over and adds the parameter, so the start-up steps and MakeApp serve
// here unchanged.
class DamagedMenuDisplayTest : public PlaythroughDisplayTest,
                               public ::testing::WithParamInterface<DamagedMenuCase> {};

} // namespace

// The damage concerns files of the main menu, so the start must go through as usual up to "Click
// to play". From there the game has to show an error box and shut itself down with status 1.
TEST_P(DamagedMenuDisplayTest, TheErrorIsShownAndTheGameEndsCleanlyWithStatusOne)
{
    const DamagedMenuCase& c = GetParam();
    // Replaces the folder that SetUp has chosen. It has to happen before MakeApp, so that Init
    // already works on the damaged set.
    Talvo::SetResourceFolder(DataSetWith(c.file, c.bytes));
    Talvo::CUserProfile anna;
    anna.SetUserName(kPlayer);
    anna.m_IsCurrent = 1;
    ASSERT_NO_FATAL_FAILURE(MakeApp(&anna));

    std::vector<ScriptStep> steps = StartUp();
    // The usual last step waits for a main menu, which does not come here. The same click now has
    // to lead to the game's own shutdown within 300 ticks.
    steps.back() = {"\"Click to play\" builds the main menu", [this] { ClickAt(400, 300); },
                    [this] { return mApp->mShutdown.load(); }, 300};
    ScriptRunner script(std::move(steps));
    Run(script);

    // Fatal, because back() below needs at least one box.
    ASSERT_FALSE(mFakes.mBox.mShown.empty());
    const Talvo::MessageBoxRequest& box = mFakes.mBox.mShown.back();
    EXPECT_EQ(box.mCaption, "Error");
    // Found anywhere in the text, not only at its start, as a failed check may put other words in
    // front.
    EXPECT_NE(box.mText.find(c.says), std::string::npos) << box.mText;
    EXPECT_EQ(mApp->mExitStatus, 1);
    mApp.reset();  // every image is released: no failed check on the way out
    // The application is gone by now, so the folder is spelled out instead of taken from its
    // m_DataPath. A failed start of the menu must not cost the player the stored profile.
    EXPECT_EQ(StoredProfiles(Talvo::GetUserAppDataFolder() + "/Kravella").size(), 1u) << "the player is kept";
}

// Runs the test once for each entry of the table, with the entry's name in place of a bare index
// in the test's name.
INSTANTIATE_TEST_SUITE_P(Files, DamagedMenuDisplayTest, ::testing::ValuesIn(kDamagedMenus),
                         [](const auto& i) { return std::string(i.param.name); });
