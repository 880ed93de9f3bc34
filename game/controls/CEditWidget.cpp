/*
 * Wraps the framework's edit field in a tiled background and a frame that lies 10 pixels outside
 * the widget. Resize turns a size in frame tiles into the field's pixels and keeps the tile counts
 * for Draw. Typed characters pass a length test in ProcessKey before they reach the base class.
 */
#include "game/controls/CEditWidget.h"

#include "game/res/Res.h"
#include "game/controls/SmallFrame.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/widgets/WidgetManager.h"

namespace Talvo {

CEditWidget::CEditWidget(int id, EditListener* listener) : EditWidget(id, listener)
{
    SetFont(FONT_DEFAULT, nullptr);
    SetColor(0, Color(150, 150, 150, 255));
    SetColor(1, Color(0, 255, 0, 255));
    SetColor(2, Color(255, 255, 255, 255));
    SetColor(3, Color(245, 245, 150, 100));
}

CEditWidget::~CEditWidget() = default;

// With corners 20 wide and middle tiles 16 wide, 10 columns make a frame of 20 + 20 + 8 * 16 = 168
// and a field of 148, 10 pixels in on each side.
void CEditWidget::Resize(int x, int y, int cols, int rows)
{
    const int width = IMAGE_SMALL_FRAME_1_1->GetWidth() + IMAGE_SMALL_FRAME_1_3->GetWidth() +
                      (cols - 2) * IMAGE_SMALL_FRAME_1_2->GetWidth() - 20;
    const int height = IMAGE_SMALL_FRAME_1_1->GetHeight() + IMAGE_SMALL_FRAME_3_1->GetHeight() +
                       (rows - 2) * IMAGE_SMALL_FRAME_2_1->GetHeight() - 20;
    EditWidget::Resize(x + 10, y + 10, width, height);
    m_nFrameRows = rows;
    m_nFrameCols = cols;
}

void CEditWidget::KeyDown(KeyCode key)
{
    EditWidget::KeyDown(key);
    // The dialog sees every key, Return and Escape included, after the field.
    // The manager itself is a container, not a widget, and takes no keys.
    if (mWidgetManager != nullptr && mParent != nullptr)
        if (Widget* dialog = dynamic_cast<Widget*>(mParent))
            dialog->KeyDown(key);
}

// Only a plain typed character (key 0) is refused; editing keys pass even when the box is full. An
// mMaxChars of -1 means no limit, and a selection lets the character through because it replaces
// text.
void CEditWidget::ProcessKey(KeyCode key, char ch)
{
    const bool command = mWidgetManager != nullptr && mWidgetManager->mKeysDown[18];
    const bool full = mMaxChars != -1 && static_cast<int>(mText.size()) >= mMaxChars;
    const bool selection = mAnchorPos != -1 && mAnchorPos != mCaretPos;
    if (key == 0 && ch != 0 && full && !command && !selection)
        return;
    EditWidget::ProcessKey(key, ch);
}

void CEditWidget::Draw(Graphics* g)
{
    g->SetColor(GetColor(0));
    const bool colorize = g->GetColorizeImages();
    g->SetColorizeImages(true);
    // A tile of zero width or height would keep these loops from ending.
    if (IMAGE_FRAME_BCG != nullptr && IMAGE_FRAME_BCG->GetWidth() > 0 && IMAGE_FRAME_BCG->GetHeight() > 0)
        for (int x = 0; x <= mWidth; x += IMAGE_FRAME_BCG->GetWidth())
            for (int y = 0; y <= mHeight; y += IMAGE_FRAME_BCG->GetHeight())
                g->DrawImage(IMAGE_FRAME_BCG, x, y);
    g->SetColorizeImages(colorize);

    DrawTextAndCaret(g, 0);

    // The frame lies outside the widget's own clip, so the clip grows by 10 on each side for it
    // and is put back afterwards.
    const TRect<int> clip = g->mClipRect;
    g->mClipRect = TRect<int>(clip.mX - 10, clip.mY - 10, clip.mWidth + 20, clip.mHeight + 20);
    g->PushState();
    g->Translate(-10, -10);
    DrawSmallFrame(g, m_nFrameCols, m_nFrameRows);
    g->PopState();
    g->mClipRect = clip;
}

} // namespace Talvo
