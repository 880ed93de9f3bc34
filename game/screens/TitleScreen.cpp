/*
 * Holds the player at a picture with a progress bar while the game loads, then hands over to the
 * main menu. The constructor loads the group this screen draws from and the profiles; the first
 * Update starts the loading thread. Later updates compare the application's task counters with
 * what Draw last showed to decide on a redraw. LoadingComplete opens the way for MouseDown, which
 * gives this screen and a new main menu to the fade widget.
 */
#include "game/screens/TitleScreen.h"

#include "game/app/GameApp.h"
#include "game/res/Res.h"
#include "game/screens/FadeWidget.h"
#include "game/screens/MainMenu.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/resources/ResourceManager.h"

#include <algorithm>

namespace Talvo {

TitleScreen::TitleScreen()
{
    Resize(0, 0, 800, 600);
    mWantsFocus = true;
    if (gGameApp == nullptr)
        return;
    ResourceManager* resources = gGameApp->mResourceManager;
    if (!resources->LoadResources("TitleScreen") || !ExtractTitleScreenResources(resources)) {
        gGameApp->mLoadingFailed = true;
        gGameApp->ShowResourceError(true);
    }

    CProfileManager& profiles = gGameApp->m_ProfileManager;
    profiles.LoadProfiles();
    // The first stored profile plays until the player picks another.
    if (gGameApp->m_UserProfile.GetProfileUserName().empty() && !profiles.m_Profiles.empty())
        gGameApp->m_UserProfile = profiles.m_Profiles.front();
}

TitleScreen::~TitleScreen()
{
    if (gGameApp != nullptr) {
        // Cleared only while it still points here: MouseDown may have dropped it already, and
        // another screen's pointer must stay.
        if (gGameApp->m_TitleScreen == this)
            gGameApp->m_TitleScreen = nullptr;
        gGameApp->mResourceManager->DeleteResources("TitleScreen");
    }
}

void TitleScreen::LoadingComplete()
{
    mLoadingComplete = true;
    MarkDirty();
}

float TitleScreen::GetProgress() const
{
    if (mLoadingComplete)
        return 1.0f;
    // Until there are tasks to count the bar stays empty, and the division below never gets a zero
    // divisor.
    if (gGameApp == nullptr || gGameApp->mLoadTaskCount <= 0)
        return 0.0f;
    return std::clamp(static_cast<float>(gGameApp->mLoadTasksDone) / static_cast<float>(gGameApp->mLoadTaskCount),
                      0.0f, 1.0f);
}

void TitleScreen::Update()
{
    Widget::Update();
    // Once only, or each update would start another loading thread.
    if (!mStarted && gGameApp != nullptr) {
        mStarted = true;
        gGameApp->StartLoadingThread();
    }
    // Before the first Draw the shown value is -1, which no progress equals, so a redraw is
    // requested.
    if (GetProgress() != mShownProgress)
        MarkDirty();
}

void TitleScreen::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
    // mLeaving stops a second click from creating another menu and starting another transition.
    if (!mLoadingComplete || mLeaving || gGameApp == nullptr || gGameApp->m_FadeWidget == nullptr)
        return;
    mLeaving = true;
    if (gGameApp->m_TitleScreen == this)
        gGameApp->m_TitleScreen = nullptr;
    gGameApp->m_FadeWidget->RunTrasition(this, new MainMenu(true));
}

void TitleScreen::Draw(Graphics* g)
{
    mShownProgress = GetProgress();
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    if (IMAGE_WELCOME != nullptr)
        g->DrawImage(IMAGE_WELCOME, (mWidth - IMAGE_WELCOME->GetWidth()) / 2, 0);

    // The bar's image is revealed from the left as the tasks complete.
    if (IMAGE_LOADER_BAR != nullptr) {
        const int width = IMAGE_LOADER_BAR->GetWidth();
        // A bar 400 wide with 3 of 8 tasks done shows its first 150 columns.
        const int shown = static_cast<int>(width * mShownProgress);
        if (shown > 0)
            g->DrawImage(IMAGE_LOADER_BAR, (mWidth - width) / 2, kBarY,
                         TRect<int>(0, 0, shown, IMAGE_LOADER_BAR->GetHeight()));
    }
    if (FONT_DEFAULT != nullptr) {
        g->SetFont(FONT_DEFAULT);
        g->SetColor(Color::White);
        WriteCenteredLine(g, kLinkY, GetLinkText());
    }
}

} // namespace Talvo
