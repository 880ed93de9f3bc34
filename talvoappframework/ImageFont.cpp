/*
 * Makes fonts that share one counted FontData while each keeps its own point size, tags and scale.
 * The constructors take a reference and the destructor gives it back, so the description lives as
 * long as its last font.
 */
#include "talvoappframework/ImageFont.h"

#include "talvoappframework/Common.h"
#include "talvoappframework/FontData.h"

#include <algorithm>

namespace Talvo {

ImageFont::ImageFont(TalvoAppBase* app, const std::string& descriptorPath) : mFontData(new FontData())
{
    mFontData->Ref();
    mFontData->Load(app, descriptorPath);
    mPointSize = mFontData->mDefaultPointSize;
    mActiveLayersValid = true;
}

ImageFont::ImageFont(Image* image, const std::string& widthFilePath) : mFontData(new FontData())
{
    mFontData->Ref();
    mFontData->LoadLegacy(image, widthFilePath);
    mPointSize = mFontData->mDefaultPointSize;
    mActiveLayersValid = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other), mFontData(other.mFontData), mPointSize(other.mPointSize), mTags(other.mTags),
      mActiveLayersValid(other.mActiveLayersValid), mScale(other.mScale),
      mWhitenScaledImages(other.mWhitenScaledImages)
{
    // Without this reference, destroying one of the two fonts would delete the description under
    // the other.
    mFontData->Ref();
}

ImageFont::~ImageFont()
{
    mFontData->DeRef();
}

Font* ImageFont::Duplicate()
{
    return new ImageFont(*this);
}

bool ImageFont::AddTag(const std::string& tag)
{
    if (HasTag(tag))
        return false;
    // Stored and searched upper-cased, so adding "bold" after "Bold" returns false.
    mTags.push_back(StringToUpper(tag));
    // A new tag makes the active layers stale until Prepare sets the flag again.
    mActiveLayersValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag)
{
    return std::find(mTags.begin(), mTags.end(), StringToUpper(tag)) != mTags.end();
}

void ImageFont::Prepare()
{
    mActiveLayersValid = true;
}

} // namespace Talvo
