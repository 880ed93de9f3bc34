// The logo screen's list from raw bytes, read where the screen reads it; every
// path it keeps must name a file of the data folder, and is then loaded the
// way the screen loads a logo.
#include "game/screens/CommScreen.h"

#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/GameFuzzWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

bool StaysInFolder(const std::string& path)
{
    if (!TalvoFuzz::StaysBelowFolder(path))
        return false;
    // A carriage return inside a name is only an odd file name; one at an
    // end, a line feed or a zero byte is a reading fault.
    if (path.find_first_of(std::string("\n\0", 2)) != std::string::npos)
        return false;
    const std::string blanks = " \t\r";
    return blanks.find(path.front()) == std::string::npos && blanks.find(path.back()) == std::string::npos;
}

// One logo the seeds name, so that a kept path also reaches the image reader.
void MakeLogo()
{
    static const bool made = [] {
        ImageLib::Image logo;
        logo.mWidth = 2;
        logo.mHeight = 2;
        logo.mBits = new uint32_t[4]{0xFF000000u, 0xFFFFFFFFu, 0x80FF0000u, 0x00000000u};
        if (!ImageLib::WritePNGImage(TalvoFuzz::DataFolder() + "/splash/logo.png", &logo))
            std::abort();
        return true;
    }();
    (void)made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)TalvoFuzz::GameWorld();
    std::filesystem::create_directories(TalvoFuzz::DataFolder() + "/splash");
    MakeLogo();
    (void)TalvoFuzz::WriteInput(data, size, "splash/splash.txt");

    int loaded = 0;
    for (const std::string& path : Talvo::CommScreen::ReadLogoList(Talvo::CommScreen::kLogoList)) {
        if (!StaysInFolder(path))
            std::abort();
        // A list of many lines need not load every one of them.
        if (loaded++ < 4) {
            std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(TalvoFuzz::DataFolder() + "/" + path, true));
            if (image != nullptr) {
                volatile uint32_t sum = TalvoFuzz::Checksum(
                    image->GetBits(), static_cast<size_t>(image->GetWidth()) * static_cast<size_t>(image->GetHeight()));
                (void)sum;
            }
        }
    }
    return 0;
}
