/*
 * Owns one level's play field from set-up to teardown and is the parent of its boxes. The
 * constructor registers the board in m_sBoards; AddedToManager then creates the controller, loads
 * the game and captures the cursor. RemoveWidget turns the closing of a known box into a resume, a
 * restart or a return to the main menu. Pause switches the flags, the roll sound's volume and the
 * pointer together, and the static pause methods apply it to each registered board.
 */
#include "game/field/Board.h"

#include "game/app/GameApp.h"
#include "game/app/TaggedSound.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CManager.h"
#include "game/field/CUpperGuiBar.h"
#include "game/field/Emiter1.h"
#include "game/particles/psParticleSystem.h"
#include "game/res/Res.h"
#include "game/screens/GameOptionWidget.h"
#include "game/screens/MainMenu.h"
#include "game/screens/Zwieracz.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "talvoappframework/platform/HostCursor.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/sound/MusicInterface.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <algorithm>

namespace Talvo {

namespace {

constexpr int kLevelStartTrack = 16;
// These sounds are found again by tag instead of through held instances, so a tag must equal the
// one the sound was started with.
constexpr int kShakeTag = 363;
constexpr int kRollOutTag = 380;
constexpr int kRollSoundTag = 342;

// Null without an application, or when its sound manager is of another type; callers test the
// result before use.
DSoundManager* Sounds()
{
    return gGameApp != nullptr ? dynamic_cast<DSoundManager*>(gGameApp->mSoundManager) : nullptr;
}

} // namespace

std::vector<Board*> Board::m_sBoards;
bool Board::m_bstatAnyBoardPaused = false;

Board::Board(GameApp* app)
    : mApp(app)
{
    mStartTime = timeGetTime();
    mPathEmitter1 = new Emiter1(220, 1.8f, 1, 3, &mPathParticles);
    mPathEmitter2 = new Emiter1(220, 1.8f, 1, 3, &mPathParticles);
    m_sBoards.push_back(this);
    Resize(0, 0, 800, 600);
    InitShakeSound();
}

Board::~Board()
{
    delete mSkullSmokeTemplate;
    mSkullSmokeTemplate = nullptr;
    delete mFullBarTemplate;
    mFullBarTemplate = nullptr;
    delete mPathEmitter1;
    mPathEmitter1 = nullptr;
    delete mPathEmitter2;
    mPathEmitter2 = nullptr;
    // Taken off the list before the children and the controller go, so the static pause and save
    // methods cannot reach a half-destroyed board.
    const auto it = std::find(m_sBoards.begin(), m_sBoards.end(), this);
    if (it != m_sBoards.end())
        m_sBoards.erase(it);
    Board::DeleteParticles();
    delete mUpperGuiBar;
    mUpperGuiBar = nullptr;
    // The level-result screens and the boxes are the board's children and go with it.
    mOptionsBox = nullptr;
    // With the box pointers cleared before the children are removed, RemoveWidget matches none of
    // them and so cannot resume the level or start a transition during teardown.
    mBonusHelpBox = nullptr;
    mStrategyHelpBox = nullptr;
    mAfterBonusBox = nullptr;
    RemoveAllWidgets(true, false);
    mMeteorsActive = false;
    // Falling objects, meteors and this board's own shake sound, found by its tag.
    DeleteFallingAndMeteors();
    if (mLevelManager != nullptr) {
        // The queue holds owning raw pointers, so the stones are deleted while the controller that
        // holds the queue still exists.
        for (CBall* stone : mLevelManager->mMachineQueue)
            delete stone;
        mLevelManager->mMachineQueue.clear();
    }
    delete mLevelManager;
    mLevelManager = nullptr;
    DeleteBannersAndBar();
}

void Board::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    // The container may tell a board more than once; the level is set up once.
    if (mLevelManager != nullptr)
        return;
    LoadParticleTemplates();
    if (gGameApp != nullptr && gGameApp->mMusicInterface != nullptr)
        gGameApp->mMusicInterface->FadeIn(kLevelStartTrack, 9, 0.002, true);

    mLevelManager = new CManager(gGameApp);
    mLevelManager->LoadMachine();
    mLevelManager->mMagnet = new CMagnet();
    mLevelManager->mStats.ResetStats();
    const CUserProfile* profile = gGameApp != nullptr ? &gGameApp->m_UserProfile : nullptr;
    mLevelManager->mGameMode = profile != nullptr ? profile->GetGameMode() : 0;
    mLevelManager->mBoard = this;
    int level = 0;
    if (profile != nullptr) {
        switch (mLevelManager->mGameMode) {
        case 1: level = profile->GetStrategyGame(); break;
        case 2: level = profile->GetSurvivalGame(); break;
        default: level = profile->GetClassicGame(); break;
        }
    }
    // The mode picks which of the profile's three level numbers is used, so it is set first;
    // without a profile the level stays 0. LoadGame runs only after the number is in place.
    mLevelManager->mLevel->SetActualLevel(level);
    LoadGame(profile != nullptr ? profile->GetProfileUserName() : std::string());

    // Fetched after LoadGame, so the retry changes and the base speed apply to the level that the
    // load left in place.
    CLevel* loaded = mLevelManager->mLevel;
    if (mRetry) {
        // A replay of a level just lost is made a little easier.
        loaded->mPowerupProb *= 1.1f;
        // The cast truncates: 50 required stones become 47.
        loaded->mBallsRequired = static_cast<int>(0.95 * loaded->mBallsRequired);
    }
    mBaseLevelSpeed = loaded->mLevelSpeed;
    mUpperGuiBar = new CUpperGuiBar(this);
    CaptureSystemCursor();
}

void Board::RemoveWidget(Widget* widget)
{
    Widget::RemoveWidget(widget);
    if (widget == nullptr)
        return;
    if (widget == mOptionsBox) {
        GameOptionWidget* box = mOptionsBox;
        mOptionsBox = nullptr;
        // A closed box leaves itself to its parent; it goes once its close returns.
        if (gTalvoAppBase != nullptr)
            gTalvoAppBase->SafeDeleteWidget(box);
        // Continue is tested before restart; with neither flag set the player is leaving for the
        // main menu.
        if (box->mContinue) {
            Pause(false, false, true);
            if (mWidgetManager != nullptr)
                mWidgetManager->SetFocus(this);
        } else if (box->mRestart) {
            StopLevelSounds();
            if (gGameApp != nullptr) {
                // The replacement board calls LoadGame once it is added, so this mode's save files
                // are removed before it is made.
                gGameApp->m_UserProfile.RemoveSaveFiles(static_cast<unsigned>(mLevelManager->mGameMode),
                                                        gGameApp->m_DataPath);
                if (gGameApp->m_Zwieracz != nullptr)
                    gGameApp->m_Zwieracz->RunTrasition(this, new Board(gGameApp));
            }
        } else {
            if (mWidgetManager != nullptr)
                mWidgetManager->SetFocus(this);
            // A boost still in flight is credited before the game is written.
            CManager* m = mLevelManager;
            const int target = m->GetTargetBalls();
            for (std::size_t i = 0; i < mFlyingAddBonuses.size(); ++i) {
                // Each boost is worth a fifth of the target, or completes it from 80% on. With
                // target 100, 70 destroyed and progress 0.7, the first boost gives 90 and 0.9, and
                // a second sets 100.
                if (m->mProgress < 0.8) {
                    m->mDestroyed += static_cast<int>(0.2 * target);
                    // A zero target counts as full progress, which also avoids the division.
                    m->mProgress = target != 0 ? static_cast<double>(m->mDestroyed) / target : 1.0;
                } else {
                    m->mDestroyed = target;
                }
            }
            // Emptied so that boosts already credited cannot be credited again.
            mFlyingAddBonuses.clear();
            if (gGameApp != nullptr)
                SaveGame(gGameApp->m_UserProfile.GetProfileUserName());
            StopLevelSounds();
            if (gGameApp != nullptr && gGameApp->m_Zwieracz != nullptr)
                gGameApp->m_Zwieracz->RunTrasition(this, new MainMenu(true));
        }
        return;
    }
    // Picks the member that holds this widget, so one path can clear, delete and resume for all
    // three boxes. Any other child gives null and leaves the pause state alone.
    Widget** box = widget == mBonusHelpBox       ? &mBonusHelpBox
                   : widget == mStrategyHelpBox  ? &mStrategyHelpBox
                   : widget == mAfterBonusBox    ? &mAfterBonusBox
                                                 : nullptr;
    if (box == nullptr)
        return;
    *box = nullptr;
    if (gTalvoAppBase != nullptr)
        gTalvoAppBase->SafeDeleteWidget(widget);
    Pause(false, false, true);
    if (mWidgetManager != nullptr)
        mWidgetManager->SetFocus(this);
}

void Board::StopLevelSounds()
{
    if (mLevelManager != nullptr)
        if (SoundInstance* warning = mLevelManager->WarningSound())
            warning->Stop();
    if (DSoundManager* sounds = Sounds()) {
        sounds->StopSound(kShakeTag);
        sounds->StopSound(kRollOutTag);
    }
    if (gGameApp != nullptr && gGameApp->mMusicInterface != nullptr && mLevelManager != nullptr) {
        // A level uses two neighbouring tracks, the music id and the one after it; both are faded
        // because either may be playing.
        const int track = mLevelManager->mLevel->GetMusicID();
        gGameApp->mMusicInterface->FadeOut(track, true, 0.004);
        gGameApp->mMusicInterface->FadeOut(track + 1, true, 0.004);
    }
}

void Board::ExitSave()
{
    if (gGameApp != nullptr)
        SaveGame(gGameApp->m_UserProfile.GetProfileUserName());
}

bool Board::HasSavableGame() const
{
    // The intro must be over and the level not lost. A level that has ended in a win still
    // qualifies.
    return mLevelManager != nullptr && mLevelManager->mIntroCountdown <= 0 && !(mLevelEnd && !mLevelWon);
}

void Board::FreeSystemCursor()
{
    if (!SteersSystemCursor())
        return;
    HostCursor& cursor = HostCursor::Get();
    cursor.SetDetached(false);
    // Visibility is touched only when it differs, since Pause can ask for the same state
    // repeatedly.
    if (!cursor.IsVisible())
        cursor.SetVisible(true);
}

void Board::CaptureSystemCursor()
{
    if (!SteersSystemCursor())
        return;
    HostCursor& cursor = HostCursor::Get();
    // Under the launcher, which follows the pointer's position.
    cursor.Warp(std::clamp(mMouseX, 0, 799), 300);
    cursor.SetDetached(true);
    if (cursor.IsVisible())
        cursor.SetVisible(false);
}

void Board::Pause(bool paused, bool focusLost, bool showText)
{
    mPaused = paused;
    mFocusLost = focusLost;
    mShowPauseText = showText;
    if ((paused || focusLost) && gTalvoAppBase != nullptr)
        gTalvoAppBase->SetCursor(0);
    // The roll sound is silenced by volume instead of being stopped, so resuming only has to
    // restore it. This follows mPaused alone: focusLost without paused does not mute.
    if (DSoundManager* sounds = Sounds())
        sounds->SetVolume(mPaused ? 0.0 : 1.0, kRollSoundTag);
    // A level that is over shows its result screen, which needs the cursor
    // free even when the board is resumed (as by leaving the quit box).
    if (paused || (mLevelEnd && !mLevelWon))
        FreeSystemCursor();
    else
        CaptureSystemCursor();
}

void Board::PauseAllBoards(bool focusLost)
{
    if (focusLost && gTalvoAppBase != nullptr)
        gTalvoAppBase->SetCursor(0);
    for (Board* board : m_sBoards) {
        // Losing focus pauses a running board, and that pause outlasts the loss: the later call
        // with false finds mPaused already true and keeps it, with the pause text shown. The
        // player resumes the level explicitly.
        const bool paused = focusLost || board->mPaused;
        board->Pause(paused, focusLost, paused);
    }
}

void Board::PauseAllBoardsExit(bool entering)
{
    for (Board* board : m_sBoards) {
        if (entering) {
            // Saved before Pause overwrites it, so leaving restores a board that was already
            // paused as paused. Calls must come in pairs: entering twice would record the forced
            // pause as the earlier state.
            board->mPausedBeforeExit = board->mPaused;
            board->Pause(true, board->mFocusLost, board->mShowPauseText);
        } else {
            board->Pause(board->mPausedBeforeExit, board->mFocusLost, board->mShowPauseText);
        }
    }
}

bool Board::IsAnyBoardPaused()
{
    // Worked out afresh on each call; the static member only keeps the latest answer. A board that
    // has merely lost focus counts as paused.
    m_bstatAnyBoardPaused = std::any_of(m_sBoards.begin(), m_sBoards.end(),
                                        [](const Board* board) { return board->mPaused || board->mFocusLost; });
    return m_bstatAnyBoardPaused;
}

void Board::ExitSaveAll()
{
    // A copy: saving must not be confused by a board that goes meanwhile.
    const std::vector<Board*> boards = m_sBoards;
    for (Board* board : boards)
        if (board->HasSavableGame())
            board->ExitSave();
}

// Shows and focuses the box but does not pause the level. RemoveWidget recognises boxes by
// pointer, so one whose closing should resume play must also be stored in its matching member.
void Board::OpenChild(Widget* box)
{
    // Boxes and result screens have buttons: the pointer the level hid shows again.
    if (gTalvoAppBase != nullptr)
        gTalvoAppBase->SetCursor(0);
    AddWidget(box);
    if (mWidgetManager != nullptr)
        mWidgetManager->SetFocus(box);
}

} // namespace Talvo
