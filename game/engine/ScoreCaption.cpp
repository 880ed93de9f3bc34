/*
 * Runs floating captions as a per-frame countdown. MoveCaptions steps each caption and erases
 * those whose Move reports false, while Draw takes the fade from the same mLife counter that Move
 * lowers.
 */
#include "game/engine/ScoreCaption.h"

#include "game/res/Res.h"
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"

#include <algorithm>

namespace Talvo {

void ScoreCaption::SetColor(int imageId)
{
    // Assigning a whole Color replaces the alpha as well, so it is held here and put back after
    // the switch.
    const int alpha = mColor.mAlpha;
    switch (imageId) {
    case 58: mColor = Color(0, 153, 255); break;
    case 59: mColor = Color(255, 55, 55); break;
    case 60: mColor = Color(128, 255, 0); break;
    case 61: mColor = Color(255, 234, 0); break;
    case 62: mColor = Color(192, 192, 192); break;
    case 63: mColor = Color(255, 0, 255); break;
    default: mColor = Color(241, 184, 120); break;
    }
    mColor.mAlpha = alpha;
}

bool ScoreCaption::Move(float ticks)
{
    if (mLife <= 0)
        return false;
    // The rise scales with ticks, but life drops by one per call: with mLife 2 the caption moves
    // twice and the third call returns false.
    mY += mSpeedY * ticks;
    mLife -= 1;
    return true;
}

void ScoreCaption::Draw(Graphics* g)
{
    // Gives 240 at 30 frames left and 8 at the last one.
    if (mLife <= 30)
        mColor.mAlpha = 8 * std::max(mLife, 0);
    Font* font = GetFontById(mFontID);
    if (font == nullptr)
        return;
    g->SetFont(font);
    g->SetColor(mColor);
    int maxWidth = 0;
    int lastWidth = 0;
    g->WriteWordWrapped(TRect<int>(static_cast<int>(mX), static_cast<int>(mY), font->StringWidth(mText), 20), mText,
                        -1, -1, &maxWidth, -1, &lastWidth);
}

void MoveCaptions(std::list<ScoreCaption>& captions, float ticks)
{
    for (auto it = captions.begin(); it != captions.end();) {
        if (it->Move(ticks))
            ++it;
        else
            it = captions.erase(it);
    }
}

} // namespace Talvo
