/*
 * Paints black to the left and right of the logical screen wherever the display's bounds, given in
 * the same coordinates, reach past it.
 */
#include "game/screens/WideScrennBars.h"

#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/Graphics.h"

namespace Talvo {

WideScrennBars::WideScrennBars()
{
    Resize(0, 0, 800, 600);
    mMouseVisible = false;
    mHasTransparencies = true;
    mClip = false;  // the bars lie outside the widget's own rectangle
}

void WideScrennBars::Draw(Graphics* g)
{
    if (gTalvoAppBase == nullptr)
        return;
    const TRect<int>& bounds = gTalvoAppBase->mScreenBounds;
    if (bounds.mX >= 0 && bounds.mX + bounds.mWidth <= mWidth)
        return;  // no room beside the picture
    g->SetColor(Color(0, 0, 0));
    // Bounds starting at -100 with a width of 1000 give a left bar from -100 to 0 and a right bar
    // from 800 to 900.
    if (bounds.mX < 0)
        g->FillRect(bounds.mX, 0, -bounds.mX, mHeight);
    if (bounds.mX + bounds.mWidth > mWidth)
        g->FillRect(mWidth, 0, bounds.mX + bounds.mWidth - mWidth, mHeight);
}

} // namespace Talvo
