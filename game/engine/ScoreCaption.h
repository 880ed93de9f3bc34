#pragma once
#include "talvoappframework/core/Color.h"  // mColor is held by value

#include <cstdint>
#include <string>

namespace Talvo {

/// A floating text rising from where points were made. The play field
/// keeps captions by value in its list.
class ScoreCaption {
public:
    ScoreCaption(int kind, float x, float y, const char* text, int life)
        : mKind(kind), mX(x), mY(y), mText(text != nullptr ? text : ""), mLife(life)
    {
    }

    int32_t     mKind;
    float       mX;
    float       mY;
    float       mSpeedY = -1;
    int32_t     mFontID = 25;  // FONT_BONUS_POINTS
    std::string mText;
    int32_t     mLife;
    Color       mColor;
};

} // namespace Talvo
