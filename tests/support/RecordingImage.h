#pragma once
#include "talvoappframework/graphics/Image.h"  // base class

#include <map>
#include <string>
#include <vector>

namespace TalvoTest {

/// A destination image that draws nothing and logs the fills, clears and
/// image blits it receives, in destination pixels, one line per call:
/// "FillRect x,y,w,h a=alpha", "ClearRect x,y,w,h", "Blt name x,y",
/// "StretchBlt name x,y,w,h". Source images are named through mNames
/// ("?" when unknown).
class RecordingImage : public Talvo::Image {
public:
    RecordingImage(int width, int height);

    void FillRect(const Talvo::TRect<int>& rect, const Talvo::Color& color, int drawMode) override;
    void ClearRect(const Talvo::TRect<int>& rect) override;
    void Blt(Talvo::Image* image, int x, int y, const Talvo::TRect<int>& srcRect, const Talvo::Color& color,
             int drawMode) override;
    void StretchBlt(Talvo::Image* image, const Talvo::TRect<int>& destRect, const Talvo::TRect<int>& srcRect,
                    const Talvo::TRect<int>& clipRect, const Talvo::Color& color, int drawMode,
                    bool fastStretch) override;

    std::string Name(Talvo::Image* image) const;

    std::map<Talvo::Image*, std::string> mNames;
    std::vector<std::string>             mLog;
    std::vector<int>                     mBltAlphas;  // colour alpha of each Blt
};

} // namespace TalvoTest
