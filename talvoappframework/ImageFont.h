#pragma once
#include "talvoappframework/Font.h"  // base class

#include <string>
#include <vector>

namespace Talvo {

class FontData;
class Image;
class TalvoAppBase;

/// The bitmap font, drawn from the layers of a shared FontData. This body
/// loads the description and keeps point size and tags; it has no layers,
/// so it measures 0 and draws nothing.
class ImageFont : public Font {
public:
    /// Reads a font descriptor; the font is made even when it does not load
    /// (mFontData->mInitialized is then false).
    ImageFont(TalvoAppBase* app, const std::string& descriptorPath);
    /// An older-form font: a glyph strip (borrowed) and a width file.
    ImageFont(Image* image, const std::string& widthFilePath);
    /// Shares the description.
    ImageFont(const ImageFont& other);
    ~ImageFont() override;

    Font* Duplicate() override;

    /// False when the font has the tag already; tags are kept upper-cased.
    virtual bool AddTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    virtual void Prepare();

    FontData*                mFontData;  // one reference held
    int                      mPointSize = 0;
    std::vector<std::string> mTags;
    bool                     mActiveLayersValid = false;
    double                   mScale = 1.0;
    bool                     mWhitenScaledImages = false;
};

} // namespace Talvo
