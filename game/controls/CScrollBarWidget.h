#pragma once
#include "talvoappframework/widgets/Widget.h"  // base class

namespace Talvo {

class Graphics;
class ScrollListener;

/// The game's scroll bar: a value in 0 .. max - page shown as a thumb on
/// the slider images (turned upright when vertical). Disabled, and hidden
/// on request, while there is nothing to scroll. Needs the group "Game".
class CScrollBarWidget : public Widget {
public:
    /// listener must not be null: it is called unchecked.
    CScrollBarWidget(int id, ScrollListener* listener);
    ~CScrollBarWidget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    virtual void SetInvisIfNoScroll(bool invisible);
    virtual void SetMaxValue(double value);
    virtual void SetPageSize(double value);
    /// Always reports the clamped value, so a clamped value is heard twice.
    virtual void SetValue(double value);
    virtual void SetHorizontal(bool horizontal);
    virtual void ResizeScrollbar(int x, int y, int width, int height);
    virtual bool AtBottom();
    virtual void GoToBottom();
    virtual void DrawThumb(Graphics* g, int x, int y, int width, int height);
    virtual int  GetTrackSize();
    virtual int  GetThumbSize();
    virtual int  GetThumbPosition();
    virtual void ClampValue();
    virtual void SetThumbPosition(int position);
    /// -1 before the thumb, 0 on it, 1 at or past its end.
    virtual int ThumbCompare(int x, int y);

    bool            m_bInvisIfNoScroll = false;
    int             m_nId;
    double          m_fValue = 0;
    double          m_fMaxValue = 0;
    double          m_fPageSize = 0;
    bool            m_bHorizontal = false;
    bool            m_bDragging = false;
    int             m_nDragThumbPos = 0;
    int             m_nDragMouseX = 0;
    int             m_nDragMouseY = 0;
    int             m_nPressedPart = 0;  // 0 none, 1 paging to 0, 2 paging to the end
    int             m_nRepeatTicks = 0;
    int             m_nLastMouseX = 0;
    int             m_nLastMouseY = 0;
    ScrollListener* m_pListener;  // borrowed

private:
    void SetAppCursor(int cursorId);
};

} // namespace Talvo
