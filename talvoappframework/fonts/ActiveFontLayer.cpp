/*
 * Gives each owned glyph image a single owner: copying a layer duplicates an owned image but
 * shares a borrowed one, and the destructor deletes only an owned image.
 */
#include "talvoappframework/fonts/ActiveFontLayer.h"

#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/fonts/FontData.h"
#include "talvoappframework/fonts/FontLayer.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/app/TalvoAppBase.h"

namespace Talvo {

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mLayer(other.mLayer), mImage(other.mImage), mOwnsImage(other.mOwnsImage), mCharRects(other.mCharRects)
{
    // With an owned image, mLayer and its font data must be set, since the application is reached
    // through them.
    if (mOwnsImage && mImage != nullptr) {
        // Legacy descriptions have no application of their own.
        TalvoAppBase* app = mLayer->mFontData->mApp != nullptr ? mLayer->mFontData->mApp : gTalvoAppBase;
        mImage = app->CopyImage(mImage);
    }
}

ActiveFontLayer::~ActiveFontLayer()
{
    if (mOwnsImage)
        delete mImage;
}

} // namespace Talvo
