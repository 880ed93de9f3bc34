/*
 * Keeps rows of text and draws, scrolls, hilites and sorts them, with several lists able to act as
 * the columns of one table. Methods that add, remove, recolour or reorder rows, or move the hilite
 * or selection, start at FirstColumn and follow the next links, so columns share row numbers. A
 * linked scroll bar gets its page size from Resize and its range from the row count; its answer
 * arrives in ScrollPosition, which Draw and MouseMove then use. MouseMove must have set the hilite
 * before MouseDown can report a click. m_Lines and m_LineColors are changed in step, index by
 * index.
 */
#include "game/controls/CListWidget.h"

#include "game/controls/CScrollBarWidget.h"
#include "game/res/Res.h"
#include "game/controls/SmallFrame.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/widgets/ListListener.h"
#include "talvoappframework/sound/SoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace Talvo {

namespace {

const int gInitialCListWidgetColors[][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {0, 192, 0}, {0, 0, 128}, {255, 255, 255},
};

constexpr int kArrowCursor = 0;
constexpr int kHandCursor = 1;

// Walks from the front, so the cost grows with index. An index equal to the size gives end(),
// which is fine for inserting but must not be dereferenced; nothing beyond that is checked.
template <typename T>
typename std::list<T>::iterator At(std::list<T>& items, int index)
{
    return std::next(items.begin(), index);
}

bool InRange(int index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}

} // namespace

// The font's height is read once, here. A font assigned later leaves m_nLineHeight alone, and Draw
// centres it in the old line height. Without a font the value is -1, and the height is looked up
// at each use.
CListWidget::CListWidget(int id, Font* font, TalvoAppBase* app, ListListener* listener)
    : m_pApp(app), m_nId(id), m_pFont(font), m_pListener(listener),
      m_nLineHeight(font != nullptr ? font->GetHeight() : -1)
{
    Widget::SetColors(gInitialCListWidgetColors, 6);
}

CListWidget::~CListWidget() = default;

// Lets a call on any column reach the whole table. The links must end in null on both sides, as a
// ring would keep this loop or the walks over m_pNextColumn running forever.
CListWidget* CListWidget::FirstColumn()
{
    CListWidget* list = this;
    while (list->m_pPrevColumn != nullptr)
        list = list->m_pPrevColumn;
    return list;
}

int CListWidget::LineHeight()
{
    if (m_nLineHeight != -1)
        return m_nLineHeight;
    return m_pFont != nullptr ? m_pFont->GetHeight() : 0;
}

// The widget's rectangle is the inside of the frame, 10 pixels in from each edge. Draw steps back
// by the same 10 pixels to paint the frame, so the two must change together.
void CListWidget::Resize(int x, int y, int cols, int rows)
{
    const int width = IMAGE_SMALL_FRAME_1_1->GetWidth() + (cols - 2) * IMAGE_SMALL_FRAME_1_2->GetWidth() +
                      IMAGE_SMALL_FRAME_1_3->GetWidth() - 20;
    const int height = IMAGE_SMALL_FRAME_1_1->GetHeight() + (rows - 2) * IMAGE_SMALL_FRAME_2_1->GetHeight() +
                       IMAGE_SMALL_FRAME_3_1->GetHeight() - 20;
    Widget::Resize(x + 10, y + 10, width, height);
    m_nFrameRows = rows;
    m_nFrameCols = cols;
    // Needs the new mHeight, so it follows Widget::Resize. The 8 is a margin of 4 above and below
    // the text: a height of 208 with 20-pixel lines gives a page of 10. Other heights keep their
    // fraction.
    const int h = LineHeight();
    // A line height of 0 would divide by zero: one line a page then.
    m_fPageSize = (h > 0 && mHeight > h + 8) ? static_cast<double>(mHeight - 8) / h : 1.0;
    if (m_pScrollBar != nullptr)
        m_pScrollBar->SetPageSize(m_fPageSize);
}

// Adds a whole row: the text goes into this column, and a dash holds the place in the others until
// SetLine fills it. Callers need the returned index for that, since a sorted insert can land
// anywhere.
int CListWidget::AddLine(const std::string& line, bool sorted)
{
    int index = static_cast<int>(m_Lines.size());
    if (sorted) {
        int i = 0;
        for (const std::string& existing : m_Lines) {
            // Stops at the first greater line, so a line equal to existing ones goes after them:
            // adding c to a, c, c, e gives index 3. This compares the plain text, not the padded
            // key of GetSortKey, and expects lines already in ascending order.
            if (std::strcmp(line.c_str(), existing.c_str()) < 0) {
                index = i;
                break;
            }
            ++i;
        }
    }
    const Color color = GetColor(2);
    for (CListWidget* list = FirstColumn(); list != nullptr; list = list->m_pNextColumn) {
        const std::string& text = list == this ? line : std::string("-");
        // At does not check its index, so this relies on the columns having equally many lines.
        list->m_Lines.insert(At(list->m_Lines, index), text);
        list->m_LineColors.insert(At(list->m_LineColors, index), color);
        list->MarkDirty();
    }
    if (m_pScrollBar != nullptr)
        m_pScrollBar->SetMaxValue(static_cast<double>(m_Lines.size()));
    return index;
}

void CListWidget::SetLine(int index, const std::string& line)
{
    if (!InRange(index, m_Lines.size()))
        return;
    *At(m_Lines, index) = line;
    MarkDirty();
}

// Draw and GetSortKey both fetch their text here, so an override changes what is shown and what is
// sorted by.
std::string CListWidget::GetStringAt(int index)
{
    if (!InRange(index, m_Lines.size()))
        return "";
    return *At(m_Lines, index);
}

int CListWidget::GetLineCount()
{
    return static_cast<int>(m_Lines.size());
}

int CListWidget::GetLineIdx(const std::string& line)
{
    int i = 0;
    for (const std::string& existing : m_Lines) {
        if (existing == line)
            return i;
        ++i;
    }
    return -1;
}

void CListWidget::SetLineColor(int index, const Color& color)
{
    if (!InRange(index, m_Lines.size()))
        return;
    for (CListWidget* list = FirstColumn(); list != nullptr; list = list->m_pNextColumn) {
        if (InRange(index, list->m_LineColors.size()))
            *At(list->m_LineColors, index) = color;
        list->MarkDirty();
    }
}

// A text that is not found gives -1, which SetLineColor ignores. Of several equal lines only the
// first is recoloured.
void CListWidget::SetColor(const std::string& line, const Color& color)
{
    SetLineColor(GetLineIdx(line), color);
}

void CListWidget::RemoveLine(int index)
{
    if (!InRange(index, m_Lines.size()))
        return;
    for (CListWidget* list = FirstColumn(); list != nullptr; list = list->m_pNextColumn) {
        if (InRange(index, list->m_Lines.size()))
            list->m_Lines.erase(At(list->m_Lines, index));
        if (InRange(index, list->m_LineColors.size()))
            list->m_LineColors.erase(At(list->m_LineColors, index));
        list->MarkDirty();
    }
    // Must follow the erasing: a shorter range can make the bar pull its value back and report it
    // at once. With a page of 10 and the value at 40, going from 50 lines to 49 moves it to 39.
    if (m_pScrollBar != nullptr)
        m_pScrollBar->SetMaxValue(static_cast<double>(m_Lines.size()));
}

// The hilite is reset directly rather than through SetHilite, so no listener hears of the change.
void CListWidget::RemoveAll()
{
    for (CListWidget* list = FirstColumn(); list != nullptr; list = list->m_pNextColumn) {
        list->m_Lines.clear();
        list->m_LineColors.clear();
        list->m_nSelect = -1;
        list->m_nHilite = -1;
        list->MarkDirty();
    }
    if (m_pScrollBar != nullptr)
        m_pScrollBar->SetMaxValue(0);
}

int CListWidget::GetOptimalWidth()
{
    int widest = 0;
    if (m_pFont != nullptr)
        for (const std::string& line : m_Lines)
            widest = std::max(widest, m_pFont->StringWidth(line));
    return widest + 16;
}

// Reverses the page calculation in Resize: 10 lines of 20 pixels need 208. The result is in
// pixels, while Resize above takes frame tiles.
int CListWidget::GetOptimalHeight()
{
    return LineHeight() * GetLineCount() + 8;
}

void CListWidget::SetSelect(int index)
{
    for (CListWidget* list = FirstColumn(); list != nullptr; list = list->m_pNextColumn) {
        list->m_nSelect = index;
        list->MarkDirty();
    }
}

// Changes this column only and does not mark it dirty; MouseMove and MouseLeave see to both for
// the table. The field is set before the call, so a listener reading it finds the new row.
void CListWidget::SetHilite(int index, bool notify)
{
    const int old = m_nHilite;
    m_nHilite = index;
    if (old != index && notify && m_pListener != nullptr)
        m_pListener->ListHiliteChanged(m_nId, old, index);
}

// Passes the value to the columns after this one but not to those before it, so a bar has to
// report to the first column to scroll the whole table.
void CListWidget::ScrollPosition(int id, double value)
{
    if (m_pNextColumn != nullptr)
        m_pNextColumn->ScrollPosition(id, value);
    m_fScrollPos = static_cast<double>(static_cast<int>(value));
    MarkDirty();
}

// Joins the texts of this column and those after it. Zeros on the left let a text comparison order
// numbers: with a width of 3, 7 becomes 007 and sorts before 012, whereas plain 12 would sort
// before 7. Longer texts are not cut.
std::string CListWidget::GetSortKey(int index)
{
    std::string key = GetStringAt(index);
    if (static_cast<int>(key.size()) < m_nSortKeyWidth)
        key.insert(0, static_cast<size_t>(m_nSortKeyWidth) - key.size(), '0');
    if (m_pNextColumn == nullptr)
        return key;
    if (m_bSortNextFirst)
        return m_pNextColumn->GetSortKey(index) + key;
    return key + m_pNextColumn->GetSortKey(index);
}

// The keys start at the column this is called on, but whole rows move: order holds the old row
// number for each new position, and each column is rebuilt from it. Hilite and selection keep
// their numbers, not their rows.
void CListWidget::Sort(bool ascending)
{
    const int n = GetLineCount();
    std::vector<int>         order(static_cast<size_t>(n));
    std::vector<std::string> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        order[static_cast<size_t>(i)] = i;
        keys[static_cast<size_t>(i)] = GetSortKey(i);
    }
    // A stable exchange sort: equal keys keep their order.
    for (int pass = 1; pass < n; ++pass) {
        // Each pass settles the last row of its range, so the range shrinks by one. Keys and order
        // are swapped together because keys[j] must remain the key of row order[j].
        for (int j = 0; j < n - pass; ++j) {
            const int cmp = std::strcmp(keys[static_cast<size_t>(j)].c_str(), keys[static_cast<size_t>(j + 1)].c_str());
            if ((ascending && cmp > 0) || (!ascending && cmp < 0)) {
                std::swap(keys[static_cast<size_t>(j)], keys[static_cast<size_t>(j + 1)]);
                std::swap(order[static_cast<size_t>(j)], order[static_cast<size_t>(j + 1)]);
            }
        }
    }
    for (CListWidget* list = FirstColumn(); list != nullptr; list = list->m_pNextColumn) {
        const std::vector<std::string> lines(list->m_Lines.begin(), list->m_Lines.end());
        const std::vector<Color>       colors(list->m_LineColors.begin(), list->m_LineColors.end());
        list->m_Lines.clear();
        list->m_LineColors.clear();
        for (int k : order) {
            if (static_cast<size_t>(k) < lines.size())
                list->m_Lines.push_back(lines[static_cast<size_t>(k)]);
            if (static_cast<size_t>(k) < colors.size())
                list->m_LineColors.push_back(colors[static_cast<size_t>(k)]);
        }
        list->MarkDirty();
    }
}

void CListWidget::MouseMove(int x, int y)
{
    (void)x;
    const int h = LineHeight();
    // The 4 is the top margin. With the scroll position at 3 and 20-pixel lines, y = 50 gives 3 +
    // 46 / 20 = 5.3, so row 5.
    int index = h > 0 ? static_cast<int>(m_fScrollPos + static_cast<double>(y - 4) / h) : -1;
    if (index < 0 || index >= GetLineCount())
        index = -1;
    // While the mouse stays on one row nothing more happens, which keeps the hover sound and the
    // listener calls to real changes.
    if (index == m_nHilite)
        return;
    for (CListWidget* list = FirstColumn(); list != nullptr; list = list->m_pNextColumn) {
        list->SetHilite(index, true);
        list->MarkDirty();
    }
    if (m_pApp != nullptr) {
        m_pApp->SetCursor(m_nHilite != -1 && m_bFingerOnHilite ? kHandCursor : kArrowCursor);
        if (m_pApp->mSoundManager != nullptr) {
            SoundInstance* sound = m_pApp->mSoundManager->GetSoundInstance(static_cast<unsigned int>(SOUND_CURS_OVER_BUTTON));
            if (sound != nullptr) {
                sound->SetPan(0);
                sound->Play(false, true);
            }
        }
    }
}

void CListWidget::MouseLeave()
{
    for (CListWidget* list = FirstColumn(); list != nullptr; list = list->m_pNextColumn) {
        list->SetHilite(-1, true);
        list->MarkDirty();
    }
    if (m_pApp != nullptr)
        m_pApp->SetCursor(kArrowCursor);
}

void CListWidget::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
}

// The row is the one hilited by the last MouseMove, not one worked out from the coordinates. With
// no row hilited the press is dropped.
void CListWidget::MouseDown(int /*x*/, int /*y*/, int /*button*/, int clickCount)
{
    if (m_nHilite != -1 && m_pListener != nullptr)
        m_pListener->ListClicked(m_nId, m_nHilite, clickCount);
}

void CListWidget::MouseWheel(int /*delta*/) {}

void CListWidget::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    if (m_pListener != nullptr)
        m_pListener->ListClosed(m_nId);
}

void CListWidget::OrderInManagerChanged()
{
    Widget::OrderInManagerChanged();
    if (m_pApp == nullptr || m_pApp->mWidgetManager == nullptr)
        return;
    if (m_pNextColumn != nullptr)
        m_pApp->mWidgetManager->PutInfront(m_pNextColumn, this);
    if (m_pScrollBar != nullptr)
        m_pApp->mWidgetManager->PutInfront(m_pScrollBar, this);
}

void CListWidget::Draw(Graphics* g)
{
    const TRect<int> clip = g->mClipRect;
    g->SetColor(Color(150, 150, 150, 255));
    g->SetColorizeImages(true);
    if (IMAGE_FRAME_BCG != nullptr && IMAGE_FRAME_BCG->GetWidth() > 0 && IMAGE_FRAME_BCG->GetHeight() > 0)
        for (int x = 0; x <= mWidth; x += IMAGE_FRAME_BCG->GetWidth())
            for (int y = 0; y <= mHeight; y += IMAGE_FRAME_BCG->GetHeight())
                g->DrawImage(IMAGE_FRAME_BCG, x, y);
    g->SetColorizeImages(false);
    g->SetColor(Color::White);

    // Separate contexts let the bars run the full width while the text is clipped 4 pixels in from
    // the sides.
    std::unique_ptr<Graphics> text(g->Create());
    text->ClipRect(4, 4, mWidth - 8, mHeight - 8);
    text->SetFont(m_pFont);
    std::unique_ptr<Graphics> bar(g->Create());
    bar->ClipRect(0, 4, mWidth, mHeight - 8);

    if (m_pFont != nullptr) {
        const int first = static_cast<int>(m_fScrollPos);
        // Goes one row past the whole page to show a partly visible last one: position 3 with a
        // page of 10.4 draws rows 3 to 14, and the clip cuts the rest. An empty list gives -1 and
        // draws none.
        const int last = std::min(GetLineCount() - 1, first + static_cast<int>(m_fPageSize) + 1);
        const int fontHeight = m_pFont->GetHeight();
        const int h = m_nLineHeight != -1 ? m_nLineHeight : fontHeight;
        // Centres the font in a taller line: a height of 24 with an 18-pixel font moves the text
        // down by 3.
        const int offset = m_nLineHeight != -1 ? (h - fontHeight) / 2 : 0;
        for (int i = std::max(first, 0); i <= last; ++i) {
            const int y = (i - first) * h + 1;
            // The bar is filled before the text is drawn, or it would tint the letters.
            if (i == m_nSelect || (i == m_nHilite && m_bHiliteBar)) {
                bar->SetColor(Color(245, 245, 150, 100));
                bar->FillRect(0, y, mWidth, h);
            }
            const bool dim = m_bDimLocked && i >= m_nLevelsAvailable;
            if (i == m_nHilite)
                text->SetColor(dim ? Color(185, 110, 0, 255) : Color(255, 180, 0, 255));
            else
                text->SetColor(dim ? Color(150, 150, 150, 255) : Color(255, 255, 255, 255));
            const std::string line = GetStringAt(i);
            int x = 4;
            if (m_nJustify == 1)
                x = (mWidth - m_pFont->StringWidth(line)) / 2;
            else if (m_nJustify != 0)
                x = mWidth - m_pFont->StringWidth(line) - 4;
            text->DrawString(line, x, y + offset + m_pFont->GetAscent());
        }
    }

    if (m_bDrawFrame) {
        // The frame lies outside the widget, so the clip grows by 10 pixels on each side. This
        // happens before PushState, so PopState does not undo it and the old clip has to be put
        // back by hand.
        g->mClipRect = TRect<int>(clip.mX - 10, clip.mY - 10, clip.mWidth + 20, clip.mHeight + 20);
        g->PushState();
        g->Translate(-10, -10);
        DrawFrame(g);
        g->PopState();
        g->mClipRect = clip;
    }
}

void CListWidget::DrawFrame(Graphics* g)
{
    DrawSmallFrame(g, m_nFrameCols, m_nFrameRows);
}

} // namespace Talvo
