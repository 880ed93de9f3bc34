// GetImage over one file per input, with the alpha search on. Built once
// per format, with FUZZ_FILE the file name (its extension picks the format).
#include "imagelib/ImageLib.h"

#include "imagelib/Image.h"
#include "tests/fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TalvoFuzz::WriteInput(data, size, FUZZ_FILE);
    std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(path, true));
    if (image != nullptr) {
        volatile uint32_t sum = TalvoFuzz::Checksum(
            image->GetBits(), static_cast<size_t>(image->GetWidth()) * static_cast<size_t>(image->GetHeight()));
        (void)sum;
    }
    return 0;
}
