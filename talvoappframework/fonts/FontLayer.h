#pragma once
#include "talvoappframework/fonts/CharData.h"        // mCharDataMap holds them by value
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/SharedImageRef.h"  // mImage is held by value
#include "talvoappframework/core/TPoint.h"

#include <map>
#include <string>
#include <vector>

namespace Talvo {

class FontData;

/// One drawing layer of a font description: its glyph sheet, glyph records,
/// metrics, colours, point range and tags. A plain copyable record; a copy
/// shares the glyph sheet through its reference.
class FontLayer {
public:
    explicit FontLayer(FontData* owner);
    FontLayer(const FontLayer& other) = default;
    FontLayer& operator=(const FontLayer& other) = default;

    FontData*                  mFontData;                // borrowed: the record it belongs to
    std::vector<std::string>   mRequiredTags;            // upper case
    std::vector<std::string>   mExcludedTags;            // upper case
    Color                      mColorMult{255, 255, 255, 255};
    Color                      mColorAdd{0, 0, 0, 0};
    SharedImageRef             mImage;
    int                        mDrawMode = -1;           // -1: the drawing context's own mode
    TPoint<int>                mOffset;
    int                        mSpacing = 0;
    int                        mMinPointSize = -1;       // -1: no bound
    int                        mMaxPointSize = -1;
    int                        mPointSize = 0;           // 0: not scaled by point size
    int                        mAscent = 0;
    int                        mAscentPadding = 0;
    int                        mHeight = 0;              // 0: mDefaultHeight applies
    int                        mDefaultHeight = 0;
    int                        mLineSpacingOffset = 0;
    int                        mBaseOrder = 0;
    std::map<wchar_t, CharData> mCharDataMap;
};

} // namespace Talvo
