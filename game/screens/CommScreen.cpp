/*
 * Plays a list of logos one after another on black, then hands over to the title screen. Init has
 * to run before the first update, because an empty logo list makes Update finish at once. Update
 * counts mTick, GetAlpha turns that count into the opacity Draw uses, and NextLogo moves on when
 * the time is up or on a click. Once mCurrent has passed the last logo, the next Update calls
 * Finish.
 */
#include "game/screens/CommScreen.h"

#include "PakLib/PakInterface.h"
#include "game/app/GameApp.h"
#include "game/res/Res.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/sound/SoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <algorithm>

namespace Talvo {

namespace {

std::string Trimmed(const std::string& text)
{
    // With the carriage return among the blanks, lists with CR LF line ends work too.
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The list names files of the data folder only.
bool StaysInDataFolder(const std::string& path)
{
    // The path must not be empty, as front() needs a character; ReadLogoList checks that first.
    if (path.front() == '/' || path.front() == '\\')
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        // Compares whole path parts, so "a/../b" is refused while "a/..b" passes.
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

CommScreen::CommScreen(GameApp* app)
    : mApp(app)
{
    mWantsFocus = true;
}

CommScreen::~CommScreen()
{
    for (DDImage* logo : mLogos)
        delete logo;
}

std::vector<std::string> CommScreen::ReadLogoList(const char* fileName)
{
    std::vector<std::string> paths;
    PFILE* file = p_fopen(fileName, "rb");
    if (file == nullptr)
        return paths;
    // Read whole, not by lines: a line read stops at a zero byte and would
    // glue the rest of the list onto the path before it.
    std::string text;
    char buffer[4096];
    for (int got; (got = p_fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    p_fclose(file);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string path = Trimmed(text.substr(start, end - start));
        start = end + 1;
        // A zero byte would cut the name short where the file is opened.
        if (!path.empty() && path.find('\0') == std::string::npos && StaysInDataFolder(path))
            paths.push_back(path);
    }
    return paths;
}

void CommScreen::Init()
{
    for (const std::string& path : ReadLogoList(kLogoList)) {
        DDImage* logo = mApp != nullptr ? mApp->GetImage(path, true) : nullptr;
        if (logo != nullptr)
            mLogos.push_back(logo);
    }
}

int CommScreen::GetAlpha() const
{
    // Zero here also keeps Draw from indexing mLogos past its end.
    if (mCurrent >= mLogos.size())
        return 0;
    if (mTick < kFadeInTicks)
        return 255 * mTick / kFadeInTicks;
    if (mTick < kFadeInTicks + kHoldTicks)
        return 255;
    // The opacity falls evenly: at tick 225, 25 ticks into the fade, it is 255 - 127 = 128.
    return std::max(0, 255 - 255 * (mTick - kFadeInTicks - kHoldTicks) / kFadeOutTicks);
}

void CommScreen::NextLogo()
{
    ++mCurrent;
    mTick = 0;
    MarkDirty();
}

void CommScreen::Finish()
{
    if (mDone)
        return;
    mDone = true;
    if (mApp == nullptr)
        return;
    mApp->mWidgetManager->RemoveWidget(this);
    // The members are still used on the next line, so this relies on the deletion being deferred.
    mApp->SafeDeleteWidget(this);
    mApp->LoadTitleScreen();
}

void CommScreen::Update()
{
    Widget::Update();
    if (mDone)
        return;
    if (mCurrent >= mLogos.size()) {
        Finish();
        return;
    }
    if (!mSoundPlayed) {
        // Set before the lookup, so the sound is tried once for the whole screen, not for each
        // logo.
        mSoundPlayed = true;
        SoundInstance* sound = mApp != nullptr && mApp->mSoundManager != nullptr
                                   ? mApp->mSoundManager->GetSoundInstance(static_cast<unsigned>(SOUND_HALDEBORN_LOGO))
                                   : nullptr;
        if (sound != nullptr) {
            sound->SetPan(0);
            sound->Play(false, true);
        }
    }
    MarkDirty();
    // A logo is over after 250 updates, so GetAlpha sees ticks 0 to 249.
    if (++mTick >= kLogoTicks)
        NextLogo();
}

void CommScreen::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
    if (!mDone && mCurrent < mLogos.size())
        NextLogo();
}

void CommScreen::Draw(Graphics* g)
{
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    const int alpha = GetAlpha();
    if (alpha <= 0)
        return;
    DDImage* logo = mLogos[mCurrent];
    // Colorizing applies the colour's alpha to the image; it is switched off again so that later
    // images drawn through g are not faded.
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, alpha));
    g->DrawImage(logo, (mWidth - logo->GetWidth()) / 2, (mHeight - logo->GetHeight()) / 2);
    g->SetColorizeImages(false);
}

} // namespace Talvo
