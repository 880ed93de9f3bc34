// An image's alpha-name file from raw bytes: the name it gives must stay in
// the image's folder tree, and the image is then loaded with its alpha search
// on, so that the named alpha image is read and merged as well.
#include "imagelib/ImageLib.h"

#include "imagelib/Image.h"
#include "tests/fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The loader's rules: below the image's folder, no drive, one line.
bool StaysInFolder(const std::string& name)
{
    return TalvoFuzz::StaysBelowFolder(name) && !(name.size() >= 2 && name[1] == ':') &&
           name.find('\n') == std::string::npos && name.size() <= 255;
}

void WriteImage(const std::string& path, int width, int height, uint32_t pixel)
{
    ImageLib::Image image;
    image.mWidth = width;
    image.mHeight = height;
    image.mBits = new uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)];
    for (int i = 0; i < width * height; ++i)
        image.mBits[i] = pixel + static_cast<uint32_t>(i);
    if (!ImageLib::WritePNGImage(path, &image))
        std::abort();
}

// The colour image and alpha images the seeds name: one of the same size
// beside it, one of another size in a sub-folder.
const std::string& Folder()
{
    static const std::string folder = [] {
        const std::string f = TalvoFuzz::TempFolder() + "/images";
        std::filesystem::create_directories(f + "/masks");
        WriteImage(f + "/img.png", 3, 2, 0xFF102030u);
        WriteImage(f + "/alpha.png", 3, 2, 0xFF00FF00u);
        WriteImage(f + "/masks/small.png", 1, 1, 0xFF808080u);
        return f;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string image = Folder() + "/img.png";
    (void)TalvoFuzz::WriteInput(data, size, "images/img.png_M_");

    std::string name;
    if (ImageLib::GetAlphaImageName(image, &name) && !StaysInFolder(name))
        std::abort();

    std::unique_ptr<ImageLib::Image> merged(ImageLib::GetImage(image, true));
    if (merged == nullptr || merged->GetWidth() != 3 || merged->GetHeight() != 2)
        std::abort();  // the colour image is there whatever the alpha name says
    volatile uint32_t sum = TalvoFuzz::Checksum(merged->GetBits(), 6);
    (void)sum;
    return 0;
}
