/*
 * Draws the sparkle at a strength from 0 to 100 derived from the current frame, then puts the
 * caller's colour state back.
 */
#include "game/field/MenuWaterSpark.h"

#include "talvoappframework/graphics/Graphics.h"

namespace Talvo {

void MenuWaterSpark::Draw(Graphics* g)
{
    const Color oldColor = g->GetColor();
    const bool oldColorize = g->GetColorizeImages();
    const float step = mFrameCount > 0 ? 100.0f / static_cast<float>(mFrameCount) : 0.0f;
    const float frame = static_cast<float>(mFrame);
    // With 20 frames, frame 5 gives 25 rising or 75 falling.
    DrawFaded(g, mPingPong ? static_cast<int>(frame * step) : static_cast<int>(100 - step * frame));
    g->SetColorizeImages(oldColorize);
    g->SetColor(oldColor);
    g->SetDrawMode(0);
}

} // namespace Talvo
