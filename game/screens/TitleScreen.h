#pragma once
#include "talvoappframework/widgets/Widget.h"  // base class

#include <string>

namespace Talvo {

class Graphics;

/// The title (loading) screen: loads its group "TitleScreen" and the
/// profiles, starts the loading thread on its first update and shows its
/// progress; once loading is complete a click leads to the main menu.
class TitleScreen : public Widget {
public:
    static constexpr const char* kLoadingText = "Loading...";
    static constexpr const char* kClickText = "Click to play";
    static constexpr int kBarY = 500;
    static constexpr int kLinkY = 560;

    TitleScreen();
    /// Unloads the group "TitleScreen".
    ~TitleScreen() override;
    TitleScreen(const TitleScreen&) = delete;
    TitleScreen& operator=(const TitleScreen&) = delete;

    /// Loading is over: the link becomes "Click to play".
    void LoadingComplete();
    bool IsLoadingComplete() const { return mLoadingComplete; }
    /// The link's text: "Loading..." until loading is complete.
    std::string GetLinkText() const { return mLoadingComplete ? kClickText : kLoadingText; }
    /// Completed loading tasks over their number, 0..1.
    float GetProgress() const;
    /// Set by the click that leaves for the main menu.
    bool  IsLeaving() const { return mLeaving; }

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;

private:
    bool  mStarted = false;
    bool  mLoadingComplete = false;
    bool  mLeaving = false;
    float mShownProgress = -1.0f;  // what the last draw showed
};

} // namespace Talvo
