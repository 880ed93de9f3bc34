#pragma once
#include "talvoappframework/core/Color.h"    // mColors holds colours by value
#include "talvoappframework/widgets/Insets.h"   // mMouseInsets is held by value
#include "talvoappframework/widgets/KeyCodes.h"
#include "talvoappframework/widgets/WidgetContainer.h"

#include <string>
#include <vector>

namespace Talvo {

class Graphics;
class Image;

/// A rectangle of the screen that updates, draws and takes input. The
/// manager hands it mouse positions relative to the widget. A widget is
/// removed from its parent, and emptied, before it is deleted.
class Widget : public WidgetContainer {
public:
    Widget();
    ~Widget() override;

    void Update() override;
    void UpdateF(float frac) override;
    void Draw(Graphics* g) override;

    /// Called after the widget was reordered among its siblings.
    virtual void OrderInManagerChanged();
    virtual void SetVisible(bool visible);
    /// Rows of (r, g, b), alpha 255; replaces the whole table.
    virtual void SetColors(const int colors[][3], int count);
    /// Rows of (r, g, b, a); replaces the whole table.
    virtual void SetColors(const int colors[][4], int count);
    virtual void SetColor(int index, const Color& color);
    /// Opaque black for an index past the table.
    virtual const Color& GetColor(int index);
    virtual Color        GetColor(int index, const Color& defaultColor);
    virtual void SetDisabled(bool disabled);
    virtual void ShowFinger(bool on);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Resize(const TRect<int>& rect);
    virtual void Move(int x, int y);
    virtual bool WantsFocus();
    virtual void DrawOverlay(Graphics* g);
    virtual void DrawOverlay(Graphics* g, int priority);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(char ch);
    /// Tab moves the focus to mTabNext, Shift+Tab to mTabPrev.
    virtual void KeyDown(KeyCode key);
    virtual void KeyUp(KeyCode key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    /// clickCount: 1 left, 2 left double, -1 right, -2 right double, 3
    /// middle; decoded into the four-int form (button 0 left, 1 right, 2 middle).
    virtual void MouseDown(int x, int y, int clickCount);
    virtual void MouseDown(int x, int y, int button, int clicks);
    virtual void MouseUp(int x, int y);
    /// Calls the two-int form, then the decoded four-int form.
    virtual void MouseUp(int x, int y, int clickCount);
    virtual void MouseUp(int x, int y, int button, int clicks);
    virtual void MouseDrag(int x, int y);
    virtual void MouseWheel(int delta);
    /// False for see-through pixels (widget coordinates) lets the mouse through.
    virtual bool IsPointVisible(int x, int y);
    /// Draws the text centred across the widget with its baseline at y.
    virtual TRect<int> WriteCenteredLine(Graphics* g, int y, const std::string& text);
    virtual TRect<int> WriteCenteredLine(Graphics* g, int y, const std::string& text, const Color& textColor,
                                         const Color& shadowColor, const TPoint<int>& shadowOffset);
    virtual int WriteString(Graphics* g, const std::string& text, int x, int y, int width, int justification,
                            bool draw, int offset, int length);
    virtual int WriteWordWrapped(Graphics* g, const TRect<int>& rect, const std::string& text, int lineSpacing,
                                 int justification);
    virtual int GetWordWrappedHeight(Graphics* g, int width, const std::string& text, int lineSpacing);
    /// Decimal digits of n; 1 for n below 10, negatives included.
    virtual int  GetNumDigits(int number);
    /// strip: the digit cels 0 to 9 side by side. Negative numbers draw nothing.
    virtual void WriteNumberFromStrip(Graphics* g, int number, int x, int y, Image* strip, int spacing);
    /// (x, y) in the parent's coordinates.
    virtual bool       Contains(int x, int y);
    virtual TRect<int> GetInsetRect();

    /// Cuts every link the manager holds to this subtree; called by the
    /// parent's RemoveWidget while the widget is still its child.
    void WidgetRemovedHelper();

    /// Colour codes in texts are honoured while set; one switch for all widgets.
    static bool mWriteColoredString;

    bool               mVisible = true;
    bool               mMouseVisible = true;  // its own rectangle can be hit
    bool               mDisabled = false;
    bool               mHasFocus = false;
    bool               mIsDown = false;
    bool               mIsOver = false;
    bool               mHasTransparencies = false;
    std::vector<Color> mColors;
    Insets             mMouseInsets;
    bool               mFingerCursor = false;
    bool               mWantsFocus = false;
    Widget*            mTabPrev = nullptr;  // borrowed
    Widget*            mTabNext = nullptr;  // borrowed
};

} // namespace Talvo
