#pragma once
#include "talvoappframework/core/Color.h"           // line colours are held by value
#include "talvoappframework/widgets/ScrollListener.h"  // second base
#include "talvoappframework/widgets/Widget.h"          // base class

#include <list>
#include <string>

namespace Talvo {

class CScrollBarWidget;
class Font;
class Graphics;
class ListListener;
class TalvoAppBase;
class WidgetManager;

/// The game's list box: text lines on the dialog tile inside a small frame,
/// a hilite that follows the mouse, a selection, scrolling by whole lines
/// from a linked scroll bar and sorting. Lists chained through the column
/// links act as the columns of one table and always hold as many lines.
class CListWidget : public Widget, public ScrollListener {
public:
    /// font, app and listener are borrowed; listener may be null.
    CListWidget(int id, Font* font, TalvoAppBase* app, ListListener* listener);
    ~CListWidget() override;

    void RemovedFromManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;
    void OrderInManagerChanged() override;
    using Widget::Resize;
    /// cols and rows are frame tiles, corners included, not pixels.
    void Resize(int x, int y, int cols, int rows) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseWheel(int delta) override;
    using Widget::SetColor;

    virtual std::string GetSortKey(int index);
    virtual void        Sort(bool ascending);
    /// Out of range gives "".
    virtual std::string GetStringAt(int index);
    virtual int         AddLine(const std::string& line, bool sorted);
    /// Out of range does nothing.
    virtual void        SetLine(int index, const std::string& line);
    virtual int         GetLineCount();
    virtual int         GetLineIdx(const std::string& line);
    virtual void        SetColor(const std::string& line, const Color& color);
    virtual void        SetLineColor(int index, const Color& color);
    /// Out of range does nothing; hilite and selection keep their numbers.
    virtual void        RemoveLine(int index);
    virtual void        RemoveAll();
    virtual int         GetOptimalWidth();
    virtual int         GetOptimalHeight();
    void                ScrollPosition(int id, double value) override;
    virtual void        SetSelect(int index);

    void SetHilite(int index, bool notify);

    TalvoAppBase*          m_pApp;  // borrowed: plays the hover sound
    int                    m_nFrameCols = 2;
    int                    m_nFrameRows = 2;
    bool                   m_bDimLocked = false;
    int                    m_nId;
    Font*                  m_pFont;                  // borrowed
    CScrollBarWidget*      m_pScrollBar = nullptr;   // borrowed
    int                    m_nJustify = 0;           // 0 left, 1 centred, else right
    std::list<std::string> m_Lines;
    std::list<Color>       m_LineColors;
    double                 m_fScrollPos = 0;
    double                 m_fPageSize = 0;
    int                    m_nHilite = -1;
    int                    m_nSelect = -1;
    ListListener*          m_pListener;              // borrowed
    CListWidget*           m_pPrevColumn = nullptr;  // borrowed
    CListWidget*           m_pNextColumn = nullptr;  // borrowed
    bool                   m_bSortNextFirst = false;
    bool                   m_bDrawFrame = true;
    int                    m_nSortKeyWidth = 0;
    int                    m_nLineHeight;            // -1: the font's height
    bool                   m_bHiliteBar = false;
    bool                   m_bFingerOnHilite = true;
    /// Lines from this index on are dimmed while m_bDimLocked is set. Stands
    /// in for the current profile's available levels until profiles exist.
    int                    m_nLevelsAvailable = 1;

private:
    CListWidget* FirstColumn();
    int          LineHeight();
    void         DrawFrame(Graphics* g);
};

} // namespace Talvo
