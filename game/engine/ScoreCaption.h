#pragma once
#include "talvoappframework/core/Color.h"  // mColor is held by value

#include <cstdint>
#include <list>
#include <string>

namespace Talvo {

class Graphics;

/// A floating text rising from where points were made. The play field
/// keeps captions by value in its list.
class ScoreCaption {
public:
    ScoreCaption(int kind, float x, float y, const char* text, int life)
        : mKind(kind), mX(x), mY(y), mText(text != nullptr ? text : ""), mLife(life)
    {
    }

    /// The colour of the stone kind `imageId`; the alpha is kept.
    void SetColor(int imageId);
    /// One frame of motion; false once the caption is spent (no life left)
    /// and is to go.
    bool Move(float ticks);
    /// Left-aligned, word-wrapped; over its last 30 frames mColor's alpha
    /// becomes 8 × mLife, so the caption fades out.
    void Draw(Graphics* g);

    int32_t     mKind;
    float       mX;
    float       mY;
    float       mSpeedY = -1;
    int32_t     mFontID = 25;  // FONT_BONUS_POINTS
    std::string mText;
    int32_t     mLife;
    Color       mColor;
};

/// Moves every caption by one frame of `ticks` and drops the spent ones.
void MoveCaptions(std::list<ScoreCaption>& captions, float ticks);

} // namespace Talvo
