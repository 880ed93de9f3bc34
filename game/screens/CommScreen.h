#pragma once
#include "talvoappframework/widgets/Widget.h"  // base class

#include <string>
#include <vector>

namespace Talvo {

class DDImage;
class GameApp;
class Graphics;

/// The logo screen: shows each logo of "/splash/splash.txt" in turn with a
/// fade in, a hold and a fade out on black; a click ends the logo shown.
/// After the last one it removes itself and calls for the title screen.
class CommScreen : public Widget {
public:
    static constexpr const char* kLogoList = "/splash/splash.txt";
    static constexpr int kFadeInTicks = 50;
    static constexpr int kHoldTicks = 150;
    static constexpr int kFadeOutTicks = 50;
    static constexpr int kLogoTicks = kFadeInTicks + kHoldTicks + kFadeOutTicks;

    explicit CommScreen(GameApp* app);
    ~CommScreen() override;
    CommScreen(const CommScreen&) = delete;
    CommScreen& operator=(const CommScreen&) = delete;

    /// Reads the logo list and loads its images; logos that do not load
    /// are left out, and without any the screen ends at its first update.
    void Init();

    /// The image paths of a logo list, one a line relative to the data
    /// folder: blanks around a path and empty lines are dropped, and so is
    /// a path that is absolute or steps out of the data folder with "..".
    /// A missing list gives none.
    static std::vector<std::string> ReadLogoList(const char* fileName);

    size_t GetLogoCount() const { return mLogos.size(); }
    /// The logo shown, counted from 0; the count once all are over.
    size_t GetCurrentLogo() const { return mCurrent; }
    /// The shown logo's opacity, 0..255.
    int    GetAlpha() const;
    bool   IsDone() const { return mDone; }

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;

private:
    void NextLogo();
    void Finish();

    GameApp*              mApp;    // borrowed
    std::vector<DDImage*> mLogos;  // owned
    size_t                mCurrent = 0;
    int                   mTick = 0;
    bool                  mDone = false;
    bool                  mSoundPlayed = false;
};

} // namespace Talvo
