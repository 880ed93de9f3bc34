#pragma once
#include "talvoappframework/core/TRect.h"   // state rectangles are held by value
#include "talvoappframework/widgets/Widget.h"  // base class

#include <string>

namespace Talvo {

class ButtonListener;
class Font;
class Graphics;
class Image;

/// The push button and the base of every button: draws from up to four
/// state images (or rectangles of mNormalImage), else a grey bevel, and
/// reports to its listener with mId. Images are borrowed; the font is owned.
class ButtonWidget : public Widget {
public:
    /// listener must not be null: it is called unchecked.
    ButtonWidget(int id, ButtonListener* listener);
    ButtonWidget(const ButtonWidget&) = delete;
    ButtonWidget& operator=(const ButtonWidget&) = delete;
    ~ButtonWidget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;

    /// rect, when it has a width, is cut from mNormalImage whatever image is.
    virtual void DrawButtonImage(Graphics* g, Image* image, const TRect<int>& rect, int x, int y);
    /// Stores a duplicate; the caller keeps its font.
    virtual void SetFont(Font* font);
    virtual bool IsButtonDown();

    bool HaveButtonImage(Image* image, const TRect<int>& rect);

    int             mId;
    std::string     mLabel;
    int             mLabelAlign = 0;  // 0 centred, 1 right, else left at x 0
    Font*           mFont = nullptr;  // owned
    Image*          mNormalImage = nullptr;    // borrowed
    Image*          mOverImage = nullptr;      // borrowed
    Image*          mDownImage = nullptr;      // borrowed
    Image*          mDisabledImage = nullptr;  // borrowed
    TRect<int>      mNormalRect;
    TRect<int>      mOverRect;
    TRect<int>      mDownRect;
    TRect<int>      mDisabledRect;
    bool            mInvertDown = false;
    bool            mSkipDraw = false;
    bool            mNoFrame = false;
    ButtonListener* mListener;  // borrowed
    double          mHoverAlpha = 0.0;
    double          mHoverFadeOutStep = 0.0;  // per update; 0 hides at once
    double          mHoverFadeInStep = 0.0;   // per update; 0 shows at once

protected:
    /// Makes the fallback system font of the given size when none is set.
    void EnsureFont(int pointSize, int script);
    void HoverChanged();
};

} // namespace Talvo
