/*
 * Shows the help page before a level: control hints, goal lines and a grid of powerup pictures
 * over the darkened menu picture. Buttons and keys both end in Play or Back, and whichever comes
 * first sets m_Left, which turns away later ones. Play stores the ticked checkbox in the profile
 * and starts the level; Back returns to the main menu. The pictures come from a resource group
 * that the constructor loads and the destructor releases, and the page works without them.
 */
#include "game/screens/HowToPlayScreen.h"

#include "game/app/GameApp.h"
#include "game/campaign/PlayFieldStart.h"
#include "game/controls/CCheckbox.h"
#include "game/controls/CFrameButton.h"
#include "game/res/Res.h"
#include "game/screens/MainMenu.h"
#include "game/screens/NoticeWidget.h"
#include "game/screens/Przesuwacz.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/WidgetManager.h"

namespace Talvo {

namespace {

const char* const kLines[] = {
    "Destroy enough stones to fill the bar before the chain reaches the skull.",
    "Catch the powerups that fall from exploding stones:",
};

// Holds the address of the image variable, not the image: the variables are bound only when the
// constructor loads the group, after this table is set up. Draw follows the pointer each time and
// so sees the current value.
struct Powerup {
    Image* const* image;
    const char*   name;
};
const Powerup kPowerups[] = {
    {&IMAGE_TUTORIAL_FIREBALL, "Fireball"},     {&IMAGE_TUTORIAL_SPEAR, "Spear"},
    {&IMAGE_TUTORIAL_LIGHTINING, "Lightning"},  {&IMAGE_TUTORIAL_COLOR, "Colour cloud"},
    {&IMAGE_TUTORIAL_MULTICOLOR, "Multicolour"}, {&IMAGE_TUTORIAL_STOP, "Stop"},
    {&IMAGE_TUTORIAL_METEOR, "Meteor shower"},  {&IMAGE_TUTORIAL_BOOST, "Progress boost"},
    {&IMAGE_TUTORIAL_PTERANODON, "Pteranodon"},
};

// Three rows of three pictures, each at 0.35 of its size with its name below.
constexpr int kPictureWidth = 112;
constexpr int kPictureHeight = 70;
// The rows start at 214, 311 and 408. The last pictures end at 478, which leaves 44 pixels for
// their names above the checkbox at 522.
constexpr int kFirstPictureTop = 214;
constexpr int kPictureRowStep = 97;
constexpr int kPictureColumnStep = 240;

constexpr int kDontShowX = 120;
constexpr int kDontShowY = 522;

} // namespace

// The list is built on the first call and kept, so the returned reference stays valid for other
// users of these lines.
const std::vector<std::string>& ControlsHelpLines()
{
    // What the play field does: a left click takes the stone the aim points
    // at onto the launcher, the next one shoots it; the right button held
    // rolls the chains faster (in Strategy it keeps them moving).
    static const std::vector<std::string> kControls = {
        "Move the mouse to aim and click to take a stone out of the chain.",
        "Click again to shoot it back: three or more of one colour vanish.",
        "Hold the right button to make the chains roll faster.",
    };
    return kControls;
}

HowToPlayScreen::HowToPlayScreen()
{
    Resize(0, 0, 800, 600);
    mWantsFocus = true;
    ResourceManager* resources = gTalvoAppBase->mResourceManager;
    // The pictures only illustrate: without them the text still tells it.
    m_GroupLoaded = resources->LoadResources(kGroup) && ExtractResourcesByName(resources, kGroup);

    m_DontShow = new CCheckbox(CHECKBOX_DONT_SHOW, this);
    // The checkbox is a square as high as its image, or 24 pixels without one.
    const int box = IMAGE_CHECKBOX != nullptr ? IMAGE_CHECKBOX->GetHeight() : 24;
    m_DontShow->Resize(kDontShowX, kDontShowY, box, box);
    AddWidget(m_DontShow);
    m_BackButton = new CFrameButton(BUTTON_BACK, this, TPoint<double>(0, 0), "Back", 4);
    m_BackButton->Resize(440, 515, m_BackButton->mWidth, m_BackButton->mHeight);
    AddWidget(m_BackButton);
    m_PlayButton = new CFrameButton(BUTTON_PLAY, this, TPoint<double>(0, 0), "Play", 4);
    m_PlayButton->Resize(620, 515, m_PlayButton->mWidth, m_PlayButton->mHeight);
    AddWidget(m_PlayButton);
}

HowToPlayScreen::~HowToPlayScreen()
{
    RemoveAllWidgets(true, false);
    if (m_GroupLoaded && gTalvoAppBase != nullptr && gTalvoAppBase->mResourceManager != nullptr)
        gTalvoAppBase->mResourceManager->DeleteResources(kGroup);
}

void HowToPlayScreen::Play()
{
    if (m_Left || gGameApp == nullptr)
        return;
    // Set before the screen is handed on, so that a second click or key press cannot start another
    // change of screens.
    m_Left = true;
    // Only Play looks at the box, and it writes only when ticked; leaving through Back keeps the
    // profile as it was.
    if (m_DontShow->mChecked) {
        gGameApp->m_UserProfile.m_ShowHowToPlay = 0;
        StoreCurrentProfile();
    }
    StartNextLevel(gGameApp, this, false);
}

void HowToPlayScreen::Back()
{
    if (m_Left || gGameApp == nullptr)
        return;
    m_Left = true;
    gGameApp->m_Przesuwacz->RunTrasition(this, new MainMenu(true), true);
}

void HowToPlayScreen::ButtonDepress(int id)
{
    if (id == BUTTON_PLAY)
        Play();
    else if (id == BUTTON_BACK)
        Back();
}

void HowToPlayScreen::CheckboxChecked(int /*id*/, bool /*checked*/)
{
    // Read when the player leaves: unticking again changes nothing.
}

void HowToPlayScreen::KeyDown(KeyCode key)
{
    if (key == KEYCODE_ESCAPE)
        Back();
    else if (key == KEYCODE_RETURN)
        Play();
    else
        Widget::KeyDown(key);
}

void HowToPlayScreen::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    // Takes the focus so that Escape and Return reach KeyDown without a click first.
    manager->SetFocus(this);
}

void HowToPlayScreen::Draw(Graphics* g)
{
    g->SetColorizeImages(false);
    if (IMAGE_MAIN_MENU != nullptr)
        g->DrawImage(IMAGE_MAIN_MENU, 0, 0);
    // Dark enough that the menu's picture, its title included, stays behind the text.
    g->SetColor(Color(0, 0, 0, 215));
    g->FillRect(40, 40, 720, 530);
    // Everything below needs the font, the picture grid included, so without it only the
    // background and the dark panel appear.
    if (FONT_DEFAULT == nullptr)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color(255, 236, 170));
    WriteCenteredLine(g, 80, "How to Play");
    g->SetColor(Color::White);
    // The three control lines stand at 108, 130 and 152, the two from kLines at 174 and 196. A
    // sixth would fall at 218, into the pictures that begin at 214.
    int y = 108;
    for (const std::string& line : ControlsHelpLines()) {
        WriteCenteredLine(g, y, line);
        y += 22;
    }
    for (const char* line : kLines) {
        WriteCenteredLine(g, y, line);
        y += 22;
    }
    for (std::size_t i = 0; i < std::size(kPowerups); ++i) {
        // For i = 5 the column is 5 % 3 = 2, so the centre is 400 + 240 = 640, and the row is 5 /
        // 3 = 1, so the top is 214 + 97 = 311.
        const int centre = 400 + (static_cast<int>(i % 3) - 1) * kPictureColumnStep;
        const int top = kFirstPictureTop + static_cast<int>(i / 3) * kPictureRowStep;
        // A picture that is not loaded leaves its place blank, while its name is still drawn.
        if (Image* image = *kPowerups[i].image)
            g->DrawImage(image, centre - kPictureWidth / 2, top, kPictureWidth, kPictureHeight);
        g->SetColor(Color(255, 236, 170));
        const std::string name = kPowerups[i].name;
        g->DrawString(name, centre - g->StringWidth(name) / 2, top + kPictureHeight + 4 + FONT_DEFAULT->GetAscent());
    }
    g->SetColor(Color::White);
    g->DrawString("Don't show this again", kDontShowX + 34, kDontShowY + 18);
}

} // namespace Talvo
