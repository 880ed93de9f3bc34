/*
 * Provides the pieces for saving a screenshot: a folder created on demand, the next free number in
 * it, and a PNG writer that lends an image's pixels to the image library.
 */
#include "talvoappframework/app/Screenshot.h"

#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "talvoappframework/core/FolderFunctions.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/app/NumberedFiles.h"
#include "talvoappframework/core/PathHelpers.h"

#include <algorithm>
#include <climits>

namespace Talvo {

std::string GetScreenshotFolder()
{
    const std::string userFolder = GetUserAppDataFolder();
    if (userFolder.empty())
        return "/";
    // The parent is made before the subfolder. Each path returned ends in "/", as ListFileNumbers
    // expects.
    MkDir(userFolder);
    const std::string folder = userFolder + "/_screenshots";
    MkDir(folder);
    return folder + "/";
}

int GetNextScreenshotNumber(const std::string& folder)
{
    // Starting from 0 makes an empty folder give 1 and ignores negative numbers. Gaps are not
    // refilled: 3 and 7 give 8.
    int highest = 0;
    for (int number : ListFileNumbers(folder, "image", ".png"))
        highest = std::max(highest, number);
    // A damaged name at the top of the range must not overflow the count.
    return highest == INT_MAX ? INT_MAX : highest + 1;
}

bool WriteScreenshotPNG(const std::string& path, MemoryImage* image)
{
    if (image == nullptr || image->mWidth <= 0 || image->mHeight <= 0)
        return false;
    uint32_t* bits = image->GetBits();
    if (bits == nullptr)
        return false;
    ImageLib::Image record;
    record.mWidth = image->mWidth;
    record.mHeight = image->mHeight;
    record.mBits = bits;
    // The result is kept in a variable so that the borrowed pointer is detached on failure as well
    // as on success.
    const bool written = ImageLib::WritePNGImage(path, &record);
    record.mBits = nullptr;  // the pixels stay the image's
    return written;
}

} // namespace Talvo
