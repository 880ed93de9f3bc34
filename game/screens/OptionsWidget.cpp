/*
 * Lets the player change the sound volumes and the screen mode with immediate effect. The
 * constructor copies the current settings from gGameApp into two sliders and a checkbox, and the
 * listener callbacks pass changes straight back to gGameApp. Closing therefore only has to save
 * what is already in force; there is no way to discard changes. Without a gGameApp the controls
 * are still built, but they keep their own starting values and change nothing.
 */
#include "game/screens/OptionsWidget.h"

#include "game/app/GameApp.h"
#include "game/controls/CCheckbox.h"
#include "game/controls/CFrameButton.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/widgets/Slider.h"
#include "talvoappframework/widgets/WidgetManager.h"

namespace Talvo {

namespace {

// Three rows, labels and controls, in the middle of the frame's inside.
constexpr int kLabelX = 130;
constexpr int kControlX = 290;
constexpr int kSliderWidth = 220;
constexpr int kFirstRowY = 110;  // below the title band
constexpr int kRowStep = 70;

// The fallback keeps a control at a usable size when its image is not loaded.
int ImageHeight(Image* image, int fallback)
{
    return image != nullptr ? image->GetHeight() : fallback;
}

} // namespace

OptionsWidget::OptionsWidget()
    : MenuBox(7, 5, true, kTitle, "")
{
    const int sliderHeight = ImageHeight(IMAGE_SLIDER_THUMB, 24);
    m_MusicSlider = new Slider(IMAGE_SLIDER_TRACK, IMAGE_SLIDER_THUMB, SLIDER_MUSIC, this);
    // Rows sit at 110, 180 and 250 pixels below the title height: kFirstRowY plus 0, 1 and 2 times
    // kRowStep.
    m_MusicSlider->Resize(kControlX, m_nTitleHeight + kFirstRowY, kSliderWidth, sliderHeight);
    m_SfxSlider = new Slider(IMAGE_SLIDER_TRACK, IMAGE_SLIDER_THUMB, SLIDER_SFX, this);
    m_SfxSlider->Resize(kControlX, m_nTitleHeight + kFirstRowY + kRowStep, kSliderWidth, sliderHeight);
    const int boxSize = ImageHeight(IMAGE_CHECKBOX, 24);
    m_Fullscreen = new CCheckbox(CHECKBOX_FULLSCREEN, this);
    m_Fullscreen->Resize(kControlX, m_nTitleHeight + kFirstRowY + 2 * kRowStep, boxSize, boxSize);
    if (gGameApp != nullptr) {
        m_MusicSlider->SetValue(gGameApp->GetMusicVolume());
        m_SfxSlider->SetValue(gGameApp->GetSfxVolume());
        // The application stores windowed, the box shows fullscreen, so the flag is inverted here
        // and again in CheckboxChecked.
        m_Fullscreen->mChecked = !gGameApp->mIsWindowed;
    }
    AddWidget(m_MusicSlider);
    AddWidget(m_SfxSlider);
    AddWidget(m_Fullscreen);

    m_DoneButton = new CFrameButton(BUTTON_DONE, this, TPoint<double>(0, 0), "Done", 4);
    m_DoneButton->Resize(mWidth / 2 - m_DoneButton->mWidth / 2, mHeight - m_DoneButton->mHeight - 30,
                         m_DoneButton->mWidth, m_DoneButton->mHeight);
    AddWidget(m_DoneButton);
    mWantsFocus = true;
    SetState(STATE_ZOOM_IN);
}

OptionsWidget::~OptionsWidget()
{
    RemoveAllWidgets(true, false);
}

void OptionsWidget::Close()
{
    // Done, Enter and Escape all lead here; the flag is set before the removal so that a second
    // call neither saves nor removes again.
    if (m_Closed)
        return;
    m_Closed = true;
    if (gGameApp != nullptr)
        gGameApp->SaveUserSettings();
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
}

void OptionsWidget::ButtonDepress(int id)
{
    if (id == BUTTON_DONE)
        Close();
}

void OptionsWidget::SliderVal(int id, double value)
{
    if (gGameApp == nullptr)
        return;
    if (id == SLIDER_MUSIC)
        gGameApp->SetMusicVolume(value);
    else if (id == SLIDER_SFX)
        gGameApp->SetSfxVolume(value);
}

void OptionsWidget::CheckboxChecked(int id, bool checked)
{
    if (id == CHECKBOX_FULLSCREEN && gGameApp != nullptr)
        gGameApp->SwitchScreenMode(!checked);
}

void OptionsWidget::KeyDown(KeyCode key)
{
    if (key == KEYCODE_ESCAPE || key == KEYCODE_RETURN)
        Close();
    else
        MenuBox::KeyDown(key);
}

void OptionsWidget::AddedToManager(WidgetManager* manager)
{
    MenuBox::AddedToManager(manager);
    manager->SetFocus(this);
}

void OptionsWidget::DrawMenuBox(Graphics* g)
{
    MenuBox::DrawMenuBox(g);
    if (FONT_DEFAULT == nullptr)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color::White);
    // Half the control's height plus 8 brings the text near its middle: a slider 24 high gives a
    // shift of 20.
    const int shift = m_MusicSlider->mHeight / 2 + 8;
    g->DrawString("Music", kLabelX, m_MusicSlider->mY + shift);
    g->DrawString("Effects", kLabelX, m_SfxSlider->mY + shift);
    g->DrawString("Fullscreen", kLabelX, m_Fullscreen->mY + m_Fullscreen->mHeight / 2 + 8);
}

} // namespace Talvo
