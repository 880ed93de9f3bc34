#include "talvoappframework/DDImage.h"

#include "talvoappframework/DDInterface.h"
#include "talvoappframework/TalvoAppBase.h"

namespace Talvo {

DDImage::DDImage() : MemoryImage(gTalvoAppBase), mDDInterface(gTalvoAppBase->mDDInterface)
{
    mDDInterface->AddDDImage(this);
}

DDImage::DDImage(DDInterface* theDisplay) : MemoryImage(theDisplay->mApp), mDDInterface(theDisplay)
{
    mDDInterface->AddDDImage(this);
}

DDImage::~DDImage()
{
    mDDInterface->RemoveDDImage(this);
}

bool DDImage::Check3D(DDImage*)
{
    return false;
}

bool DDImage::Check3D(Image* image)
{
    DDImage* surfaceImage = dynamic_cast<DDImage*>(image);
    return surfaceImage != nullptr && Check3D(surfaceImage);
}

} // namespace Talvo
