/*
 * Runs the play field's clock and turns mouse and keyboard input into play. The mouse handlers
 * mostly leave flags and a pointer position behind, which Update and UpdateF pick up on their next
 * call. Update makes the decisions of a tick: the intro slide, the waves and the end of the level,
 * then firing or taking a stone, and after the level the burning fuse. UpdateF carries the motion
 * scaled by dt and pins the held stone to the launcher or lets it fly. Both stop early while the
 * board is paused, has lost focus or has no level manager, but the pointer and held releases are
 * still followed.
 */
#include "game/field/Board.h"

#include "game/app/GameApp.h"
#include "game/app/TaggedSound.h"
#include "game/campaign/CStatWidget.h"
#include "game/campaign/CStatWidgetLoose.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CManager.h"
#include "game/engine/StoneKinds.h"
#include "game/field/CUpperGuiBar.h"
#include "game/res/Res.h"
#include "game/screens/GameOptionWidget.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/platform/WindowShell.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Talvo {

namespace {

constexpr int kNoCursor = 11;
constexpr int kGlareParticle = 136;
constexpr int kStrategy = 1;

void SetFrameworkCursor(int cursor)
{
    if (gTalvoAppBase != nullptr)
        gTalvoAppBase->SetCursor(cursor);
}

} // namespace

void Board::Update()
{
    // Comes before the pause test, so a tap's held release is cleared on time even when the rest
    // of the tick is skipped.
    TakeHeldRelease();
    IsAnyBoardPaused();
    MarkDirty();
    if (mPaused || mFocusLost || mLevelManager == nullptr)
        return;
    // The board takes the keys back, but not from a result screen it opened.
    if (mWidgetManager != nullptr && mWidgetManager->mFocusWidget != this &&
        (mWidgetManager->mFocusWidget == nullptr || !HasWidget(mWidgetManager->mFocusWidget)))
        mWidgetManager->SetFocus(this);

    CManager* m = mLevelManager;
    if (m->mIntroRunning || m->mIntroCountdown > 0) {
        if (m->mIntroFade <= 0 && m->mIntroCountdown > 0) {
            if (mMachineArrived) {
                m->mIntroMachineX = mMouseX - 56.5;
            } else {
                // The countdown starts at 250 and loses 2 a tick, so h is the number of ticks left
                // and is 1, not 0, on the last one. With the machine at -80 and the pointer at
                // 400, d is 423.5 and the first step 423.5 / 125, about 3.39. The countdown has to
                // stay even: at 1, h would be 0 and the division would fail.
                const float d = static_cast<float>(mMouseX - m->mIntroMachineX - 56.5);
                const int h = m->mIntroCountdown / 2;
                const float step = std::fabs(d / static_cast<float>(h));
                m->mIntroMachineX += d < 0 ? -step : step;
                // A step to the right shrinks the gap below d, so this holds when the pointer's
                // resting place is level with the machine or to its left. From the next tick the
                // machine then sticks to the pointer.
                if (mMouseX - m->mIntroMachineX - 56.5 >= d)
                    mMachineArrived = true;
            }
            m->mIntroCountdown -= 2;
        }
        SetFrameworkCursor(kNoCursor);
        // While the countdown runs, UpdateMachine refreshes the launcher's motion flags and
        // animation but does not place it under the pointer.
        UpdateMachine(1);
        return;
    }

    if (m->HasWaves() && !mLevelEnd) {
        // The result stays 0 until the path has been shown, or at once for a resumed game, so the
        // waves wait while the launcher already answers.
        int result = 0;
        if (mShowPathDone || mLoadedGame)
            result = m->Update();
        if (result == -1) {
            // Once set, this keeps later ticks out of the whole branch, so the result screen opens
            // a single time.
            mLevelEnd = true;
            RemoveParticle(kGlareParticle);
            if (mMeteorsActive)
                DeactivateMeteors(true);
            if (m->GetMissionStatus()) {
                mLevelWon = true;
            } else {
                FreeSystemCursor();
                mLevelWon = false;
                // A lost Classic or Strategy level gets its own result screen; Survival and bonus
                // levels share the general one.
                if ((m->mGameMode == 0 || m->mGameMode == kStrategy) && !IsBonus())
                    OpenChild(new CStatWidgetLoose(this));
                else
                    OpenChild(new CStatWidget(this));
            }
        } else {
            SetFrameworkCursor(kNoCursor);
            UpdateMachine(1);
        }

        // Holding the button or the space bar renews a short stop each time the timer has run out,
        // so the halt lasts as long as the hold.
        if ((mRightHeld || mSpaceHeld) && m->mGameMode == kStrategy && m->mStopTimer <= 0)
            m->Stop(0.1f);

        if (!mLeftClick || m->mMachine == nullptr || !m->mMachine->GetStatus())
            return;
        CMachine* launcher = m->mMachine;
        if (CBall* held = m->mBallOnMachine) {
            // Returns with mLeftClick still set, so a button kept down fires as soon as the stone
            // has arrived.
            if (launcher->mBallArriving)
                return;
            // Uses up the press, so one press fires one stone however long the button is held. A
            // stone that can already move is in flight, and a click during the flight is spent
            // without effect.
            mLeftClick = false;
            if (held->GetCanMove())
                return;
            m->UserMove(true);
            m->mSettled = false;
            // A lightning stone is never launched: it strikes from where it rests, is deleted
            // here, and the next queued stone takes its place at once.
            if (held->mPowerUp && held->mImageID == StoneKind::kLightningShot) {
                const float x = held->GetPosX();
                const float y = held->GetPosY();
                EmitLightning(static_cast<int>(x) - 10, static_cast<int>(y) + 30, 5);
                PlayTaggedSound(SOUND_USE_BULLET, 366);
                const int w = IMAGE_POWERUP_LIGHTNING != nullptr ? IMAGE_POWERUP_LIGHTNING->GetCelWidth() : 0;
                m->UsePowerStrike(static_cast<int>(x - 16), static_cast<int>(16 + w));
                delete m->mBallOnMachine;
                m->mBallOnMachine = nullptr;
                if (!m->mMachineQueue.empty()) {
                    CBall* next = m->mMachineQueue.front();
                    m->mMachineQueue.pop_front();
                    next->SetPosXY(launcher->GetPosX() + 33.5f, launcher->GetPosY() - 10);
                    // The stone must rest until the next click; a movable one would be treated as
                    // already fired.
                    next->DisableMove();
                    m->mBallOnMachine = next;
                    launcher->mHolding = true;
                    launcher->mBallArriving = false;
                    launcher->mBallSeated = true;
                } else {
                    launcher->mHolding = false;
                    launcher->mBallArriving = true;
                    launcher->mBallSeated = false;
                }
            } else {
                // The stone stays in mBallOnMachine during its flight. EnableMove makes UpdateF
                // call UpdateBallOnMachine for it instead of pinning it to the launcher.
                held->EnableMove();
                launcher->mBallArriving = false;
                launcher->mBallSeated = false;
                if (held->mPowerUp && held->mImageID == StoneKind::kSpearShot)
                    PlayTaggedSound(SOUND_USE_SPEAR, 375);
                else
                    PlayTaggedSound(SOUND_BALL_SHOOT, 341);
                if (m->mGameMode == kStrategy)
                    ++m->mStats.mMoves;
            }
        } else if (m->SetBallOnMachine()) {
            m->UserMove(false);
            if (m->mBallOnMachine != nullptr)
                m->mBallOnMachine->mIndex = -1;
            // Reached only after a stone was taken. When the take fails the press stays set, so
            // the next tick tries again while the button is held.
            mLeftClick = false;
            PlayTaggedSound(SOUND_BALL_TAKE, 343);
            if (m->mGameMode == kStrategy) {
                m->Stop(gGameApp != nullptr ? gGameApp->m_StrategyTimers[0] : 0.9f);
                // Every shot counts as a Strategy move, but a take counts only when mCountTakes is
                // above 0.
                if (m->mCountTakes > 0)
                    ++m->mStats.mMoves;
            }
        }
        return;
    }

    // With the waves gone or the level over, a stone left on the launcher burns down one fuse unit
    // a tick; a fuse of 1 drops to 0 and goes off in the same tick.
    if (mLevelWon || m->mBallOnMachine != nullptr) {
        m->UpdatePteranodon(true);
        if (m->mBallOnMachine != nullptr && --m->mBallOnMachine->mFuse <= 0)
            BurnFuse();
    }
}

// Needs a stone on the launcher, which the caller checks. Its place and colour are read for the
// explosion before it is deleted, and the queued stones are freed with it, so the launcher ends up
// empty.
void Board::BurnFuse()
{
    CManager* m = mLevelManager;
    CBall* held = m->mBallOnMachine;
    EmitBallExlosion(static_cast<int>(held->GetPosX()), static_cast<int>(held->GetPosY()), held->GetBallColor());
    PlayTaggedSound(SOUND_MATCH_NORMAL, 356);
    delete held;
    m->mBallOnMachine = nullptr;
    for (CBall* stone : m->mMachineQueue)
        delete stone;
    m->mMachineQueue.clear();
    if (m->mMachine != nullptr) {
        m->mMachine->mBallArriving = true;
        m->mMachine->mHolding = false;
    }
}

void Board::UpdateF(float dt)
{
    // Runs even while paused, so mMouseX is current when play resumes.
    FollowPointer();
    if (mPaused || mFocusLost || mLevelManager == nullptr)
        return;
    CManager* m = mLevelManager;
    // Set afresh from the base speed on each call, so the 5 extra never adds up: a base of 3 runs
    // at 8 while the button is held and is 3 again after it.
    if (m->mGameMode != kStrategy)
        m->mLevel->mLevelSpeed = mRightHeld ? mBaseLevelSpeed + 5 : mBaseLevelSpeed;
    if (m->mMagnet != nullptr)
        m->mMagnet->UpdateF(dt);
    if (m->mSpearTimerOn)
        m->mSpearTime = std::max(0.0f, m->mSpearTime - 0.01f * dt);
    UpdateFlingBonusesF(dt);
    UpdatePteroRound(dt);
    if (m->mIntroFade <= 0)
        UpdateShowPath(dt);
    if (mUpperGuiBar != nullptr)
        mUpperGuiBar->UpdateF(dt);
    if (m->mIntroRunning || m->mIntroCountdown > 0)
        UpdateInit(dt);
    UpdateParticles(dt);
    // A lost level keeps only falling power-ups and weather moving and leaves before the skulls
    // and layers. In a won level Update no longer moves the launcher, so it is done here.
    if (mLevelEnd) {
        if (!mLevelWon) {
            UpdatePowerUps(dt);
            UpdateWeather(dt);
            return;
        }
        UpdateMachine(dt);
        ShakeLevel(dt);
    }

    if (m->mBallOnMachine != nullptr && m->mIntroCountdown <= 0) {
        // The held stone is looked up again after the collision test instead of being kept from
        // before it, since a hit may change what the launcher holds.
        if (m->CheckCollisions() == 1) {
            PlayTaggedSound(SOUND_ROCK_HIT, 361);
        } else if (CBall* held = m->mBallOnMachine) {
            held->UpdateOnMachine();
            const float x = held->GetPosX();
            const float y = held->GetPosY();
            CMachine* launcher = m->mMachine;
            if (held->GetCanMove()) {
                // Scatters the trail from -16 to 16 pixels around the middle of the stone.
                const int r = rand() % 33 - 16;
                if (held->mImageID == StoneKind::kCloudShot)
                    EmitCloudParticles(x + 16 + r, y + 16, 182, 4, 4);
                else if (held->mImageID == StoneKind::kSpearShot)
                    EmitSpearParticles(x + 16 + r, y + 16, 3, 10);
                m->UpdateBallOnMachine(dt);
            } else if (launcher != nullptr) {
                float restY = launcher->GetPosY() + 10;
                if (launcher->mFiring)
                    restY += static_cast<float>(launcher->mCrouchFrame / 2);
                // With the pointer at 400 the launcher stands at 343.5 and the stone at 386. The
                // crouch lowers the stone along with the launcher while it fires.
                held->SetPosXY(launcher->GetPosX() + 42.5f, restY);
                if (held->mImageID == StoneKind::kCloudShot) {
                    EmitCloudParticles(launcher->GetPosX() + 56.5f, launcher->GetPosY(), 182, 2, 2);
                } else if (held->mImageID == StoneKind::kFireballShot) {
                    const int h = IMAGE_POWERUP_FIREBALL != nullptr ? IMAGE_POWERUP_FIREBALL->GetHeight() : 0;
                    EmitFireParticles(static_cast<int>(held->GetPosX()) + h / 2, static_cast<int>(held->GetPosY()) + 30,
                                      3, 1);
                }
            }
        }
    }

    if (m->mIntroCountdown <= 0) {
        UpdateWeather(dt);
        UpdateMeteors(dt);
        UpdatePowerUps(dt);
        UpdateCaptions(dt);
        ShakeLevel(dt);
    }
    UpdateSkullOfDoom(dt, 0);
    UpdateSkullOfDoom(dt, 1);
    for (int layer : {4, 11, 14})
        UpdateLayer4Rotate(dt, layer);
}

void Board::UpdateMachine(float dt)
{
    if (mPaused || mLevelManager == nullptr || mLevelManager->mMachine == nullptr)
        return;
    CMachine* launcher = mLevelManager->mMachine;
    const int x = std::clamp(mMouseX, 16, 800 - 16);
    // Compares with the position of the previous call. The launcher is moved at the end of this
    // method, so the flags describe the last move, and at rest the left and right flags keep their
    // last direction.
    if (launcher->mLastX == launcher->GetPosX()) {
        launcher->mMoving = false;
    } else {
        launcher->mMoving = true;
        launcher->mMovingLeft = launcher->mLastX > launcher->GetPosX();
        launcher->mMovingRight = !launcher->mMovingLeft;
    }
    launcher->mLastX = launcher->GetPosX();
    launcher->UpdateF(dt);
    if (mLevelManager->mIntroCountdown > 0)
        return;
    // The pointer's range of 0 to 800 is narrowed to 16 to 784, so at the right edge the launcher
    // stops at 727.5. The magnet is updated afterwards to work from the new place.
    launcher->SetPosXY(static_cast<float>(x) - 56.5f, 522);
    mLevelManager->UpdateMagnet();
}

void Board::FollowPointer()
{
    int dx = 0;
    int dy = 0;
    GetLastMouseDeltas(&dx, &dy);
    // An absolute pointer (tablet, touch screen, remote desktop) reports
    // positions whose relative motion may be nothing; a detached cursor
    // held at a window edge reports motion but no new position.
    if (mPointerMoved)
        mMouseX = std::clamp(mPointerX, 0, 800);
    else
        mMouseX = std::clamp(mMouseX + dx, 0, 800);
    // A reported position counts for one call; without a new one the next call goes back to
    // relative motion.
    mPointerMoved = false;
}

// Makes a quick tap last exactly one tick. The first call after it finds the press unseen and only
// marks it seen, so Update can act on it; the second call drops the click.
void Board::TakeHeldRelease()
{
    if (mLeftReleaseHeld && !mLeftPressUnseen) {
        mLeftClick = false;
        mLeftReleaseHeld = false;
    }
    mLeftPressUnseen = false;
}

void Board::MouseDown(int x, int y, int clicks)
{
    Widget::MouseDown(x, y, clicks);
    if (clicks == 3)
        return;
    // The sign of clicks tells the buttons apart: positive is left, negative is right, and 3 has
    // already been turned away.
    if (clicks > 0) {
        mLeftClick = true;
        mLeftPressUnseen = true;
        // A second press before the tick cancels the release still held from the first, which
        // would otherwise end the new press early.
        mLeftReleaseHeld = false;
    } else if (clicks < 0) {
        mRightHeld = true;
    }
}

void Board::MouseUp(int x, int y, int clicks)
{
    Widget::MouseUp(x, y, clicks);
    // A tap sends its press and release between two ticks: the press still
    // counts once. A release that resumes the level only resumes it.
    if (clicks > 0 && clicks != 3) {
        if (mLeftPressUnseen && !mPaused && !mFocusLost)
            mLeftReleaseHeld = true;
        else
            mLeftClick = false;
    } else if (clicks < 0) {
        mRightHeld = false;
    }
    // A lost level, or a won one whose bonus run is over, stays as it is
    // under its result screen; the bonus run itself may be resumed.
    const bool over = mLevelEnd && !mLevelWon;
    // Any open box keeps the pause, so a click meant for the box does not restart the level behind
    // it.
    const bool boxOpen = mBonusHelpBox != nullptr || mOptionsBox != nullptr || mStrategyHelpBox != nullptr ||
                         mAfterBonusBox != nullptr || !mWidgets.empty();
    if (mPaused && !mFocusLost && !boxOpen && !over)
        Pause(false, false, true);
}

void Board::MouseMove(int x, int /*y*/)
{
    // The launcher runs sideways only, so a purely vertical move is not a new position.
    if (x != mPointerX)
        mPointerMoved = true;
    mPointerX = x;
}

void Board::MouseDrag(int x, int y)
{
    MouseMove(x, y);
}

void Board::KeyDown(KeyCode key)
{
    const bool lost = mLevelEnd && !mLevelWon;
    const bool sliding = mLevelManager != nullptr && mLevelManager->mIntroCountdown > 0;
    if (key == KEYCODE_ESCAPE) {
        if (lost || sliding || mOptionsBox != nullptr || mLevelManager == nullptr)
            return;
        // The test above for an open options box keeps a second Escape from replacing this pointer
        // with another box.
        mOptionsBox = new GameOptionWidget(1, 2);
        SetFrameworkCursor(0);
        OpenChild(mOptionsBox);
        Pause(true, false, false);
    } else if (key == KEYCODE_SPACE) {
        if (lost || sliding)
            return;
        // Otherwise the space bar could end the pause beneath an open box.
        if (mOptionsBox != nullptr || mBonusHelpBox != nullptr || mStrategyHelpBox != nullptr)
            return;
        if (mLevelManager != nullptr && mLevelManager->mGameMode == kStrategy)
            mSpaceHeld = true;
        else
            Pause(!mPaused, false, true);
    }
}

void Board::KeyUp(KeyCode key)
{
    if (key == KEYCODE_SPACE)
        mSpaceHeld = false;
}

} // namespace Talvo
