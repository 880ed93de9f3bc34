/*
 * Asks whether to quit and acts on the answer. The invisible holder takes the keyboard focus and
 * passes Enter and Escape to the box, while button clicks reach the box through ButtonDepress;
 * both ways end in Confirm or Cancel. Confirm saves and shuts down at once, whereas Cancel only
 * starts the fade, and UpdateF closes the question when the state reaches STATE_CLOSED.
 */
#include "game/screens/CConfirmCloseGameWidgetINV.h"

#include "game/app/GameApp.h"
#include "game/controls/CFrameButton.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/sound/SoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"
#include "talvoappframework/widgets/WidgetManager.h"

namespace Talvo {

CConfirmCloseGameWidget::CConfirmCloseGameWidget()
    : MenuBox(6, 4, true, kTitle, "")
{
    mYesButton = new CFrameButton(BUTTON_YES, this, TPoint<double>(0, 0), "Yes", 3);
    mNoButton = new CFrameButton(BUTTON_NO, this, TPoint<double>(0, 0), "No", 3);
    // Both buttons share one row, placed from their built sizes: in a box 400 wide, a Yes 100 wide
    // runs from 90 to 190 and No starts at 210.
    const int buttonY = mHeight - mYesButton->mHeight - 30;
    mYesButton->Resize(mWidth / 2 - mYesButton->mWidth - 10, buttonY, mYesButton->mWidth, mYesButton->mHeight);
    mNoButton->Resize(mWidth / 2 + 10, buttonY, mNoButton->mWidth, mNoButton->mHeight);
    AddWidget(mYesButton);
    AddWidget(mNoButton);
    SetState(STATE_ZOOM_IN);
}

CConfirmCloseGameWidget::~CConfirmCloseGameWidget()
{
    RemoveAllWidgets(true, false);
}

void CConfirmCloseGameWidget::PlayButtonSound(int sound, int pan)
{
    if (gGameApp == nullptr || !gGameApp->m_ResourcesLoaded || gGameApp->mSoundManager == nullptr)
        return;
    SoundInstance* instance = gGameApp->mSoundManager->GetSoundInstance(static_cast<unsigned>(sound));
    if (instance == nullptr)
        return;
    instance->SetPan(pan);
    instance->Play(false, true);
}

void CConfirmCloseGameWidget::Confirm()
{
    if (mConfirmed)
        return;
    // Set before the calls below, so that a second click or Enter arriving during them returns at
    // once.
    mConfirmed = true;
    // The fields are saved before Shutdown, and even when there is no application object.
    Board::ExitSaveAll();
    if (gGameApp == nullptr)
        return;
    if (gGameApp->mSoundManager != nullptr)
        gGameApp->mSoundManager->ReleaseChannels();
    gGameApp->Shutdown();
}

void CConfirmCloseGameWidget::Cancel()
{
    if (mClosing || mConfirmed)
        return;
    mClosing = true;
    SetState(STATE_FADE_OUT);
}

void CConfirmCloseGameWidget::ButtonDepress(int id)
{
    PlayButtonSound(SOUND_CURS_PRESS_BUTTON, 0);
    if (id == BUTTON_YES)
        Confirm();
    else if (id == BUTTON_NO)
        Cancel();
}

void CConfirmCloseGameWidget::ButtonMouseEnter(int /*id*/)
{
    PlayButtonSound(SOUND_CURS_OVER_BUTTON, 0);
}

void CConfirmCloseGameWidget::UpdateF(float ticks)
{
    MenuBox::UpdateF(ticks);
    if (mClosing && GetState() == STATE_CLOSED) {
        // Cleared first, so that one Cancel asks for the close only once.
        mClosing = false;
        // Removes the holder and hands it to the deferred deletion, so
        // this box lives until the update is over.
        if (gGameApp != nullptr)
            gGameApp->RunConfirmClose(false);
    }
}

void CConfirmCloseGameWidget::DrawMenuBox(Graphics* g)
{
    MenuBox::DrawMenuBox(g);
    if (FONT_DEFAULT == nullptr)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color::White);
    WriteCenteredLine(g, m_nTitleHeight + 60, kQuestion);
}

CConfirmCloseGameWidgetINV::CConfirmCloseGameWidgetINV()
    : mBox(new CConfirmCloseGameWidget())
{
    Resize(0, 0, 800, 600);
    mHasTransparencies = true;
    mWantsFocus = true;
    AddWidget(mBox);
}

CConfirmCloseGameWidgetINV::~CConfirmCloseGameWidgetINV()
{
    RemoveAllWidgets(true, false);
}

void CConfirmCloseGameWidgetINV::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    // Without the focus, Enter and Escape would not arrive in KeyDown; it needs the manager, so it
    // cannot be taken in the constructor.
    manager->SetFocus(this);
}

void CConfirmCloseGameWidgetINV::KeyDown(KeyCode key)
{
    if (key == KEYCODE_RETURN)
        mBox->Confirm();
    else if (key == KEYCODE_ESCAPE)
        mBox->Cancel();
    else
        Widget::KeyDown(key);
}

} // namespace Talvo
