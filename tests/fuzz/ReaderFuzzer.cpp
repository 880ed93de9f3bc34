// One reader over one file per input. Built once per reader, with
// FUZZ_READER naming the reader and FUZZ_FILE the file it is given.
#include "imagelib/ImageReaders.h"

#include "imagelib/Image.h"
#include "tests/fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TalvoFuzz::WriteInput(data, size, FUZZ_FILE);
    std::unique_ptr<ImageLib::Image> image(ImageLib::FUZZ_READER(path));
    if (image != nullptr) {
        volatile uint32_t sum = TalvoFuzz::Checksum(
            image->GetBits(), static_cast<size_t>(image->GetWidth()) * static_cast<size_t>(image->GetHeight()));
        (void)sum;
    }
    return 0;
}
