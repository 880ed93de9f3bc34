/*
 * Loads an image by name and, on request, gives it the opacity of a second image. GetImage picks
 * the readers by extension through ReadColorImage, then FindAlphaImage looks for the mask and
 * Merge joins the two into one result. The mask is itself loaded through GetImage, with the alpha
 * search off. The colour for images made from a mask alone is a global that Merge reads at the
 * moment of the call, so it must be set before the load.
 */
#include "imagelib/ImageLib.h"

#include "imagelib/Image.h"
#include "imagelib/ImageReaders.h"
#include "PakLib/PakInterface.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ImageLib {

int gAlphaComposeColor = 0xFFFFFF;

namespace {

struct Reader {
    const char* extension;
    Image* (*read)(const std::string&);
};

// The search order for a name without extension.
const Reader kReaders[] = {
    {".tga", GetTGAImage},  {".jpg", GetJPEGImage},     {".png", GetPNGImage},
    {".gif", GetGIFImage},  {".j2k", GetJPEG2000Image}, {".jp2", GetJPEG2000Image},
};

bool EqualsNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

/// Index one past the last "/" or "\", or 0 when the name has neither.
size_t FileNameStart(const std::string& name)
{
    const size_t sep = name.find_last_of("/\\");
    return sep == std::string::npos ? 0 : sep + 1;
}

/// A mask-name line may only lead down from the image's folder: no root, no
/// drive, no "..".
bool IsSafeRelativeName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    // Whole segments are compared, so "a/../b" is refused while "a..b/c" passes.
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of("/\\", start);
        const std::string segment = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (segment == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

Image* ReadColorImage(const std::string& name)
{
    const size_t nameStart = FileNameStart(name);
    const size_t dot = name.rfind('.');
    std::string base = name;
    std::string extension;
    // A dot inside a folder name is no extension: in "a.b/c" the dot is at 1 and the file name
    // starts at 4, so every reader is tried.
    if (dot != std::string::npos && dot >= nameStart) {
        base = name.substr(0, dot);
        extension = name.substr(dot);
    }
    for (const Reader& reader : kReaders) {
        if (!extension.empty() && !EqualsNoCase(extension, reader.extension))
            continue;
        // The table's spelling of the extension is opened, not the caller's: "x.TGA" reads
        // "x.tga". An extension outside the table matches no reader and gives null.
        if (Image* image = reader.read(base + reader.extension))
            return image;
    }
    return nullptr;
}

Image* FindAlphaImage(const std::string& name)
{
    // For "img/a" this tries "img/_a", then "img/a_", then the name in the mask-name file. The
    // false argument stops a mask from searching for a mask of its own, which would recurse
    // without end.
    const std::string folder = name.substr(0, FileNameStart(name));
    if (Image* alpha = GetImage(folder + "_" + name.substr(folder.size()), false))
        return alpha;
    if (Image* alpha = GetImage(name + "_", false))
        return alpha;
    std::string alphaName;
    if (GetAlphaImageName(name, &alphaName))
        return GetImage(folder + alphaName, false);
    return nullptr;
}

// Takes over both images and returns at most one of them; the other is deleted here.
Image* Merge(Image* color, Image* alpha)
{
    if (alpha == nullptr)
        return color;
    if (color == nullptr) {
        const uint32_t rgb = static_cast<uint32_t>(gAlphaComposeColor) & 0xFFFFFFu;
        uint32_t* bits = alpha->mBits;
        const size_t count = size_t(alpha->mWidth) * size_t(alpha->mHeight);
        // The mask's green byte becomes the opacity: 0xFF408020 with colour 0xFFFFFF gives
        // 0x80FFFFFF.
        for (size_t i = 0; i < count; ++i)
            bits[i] = ((bits[i] & 0x0000FF00u) << 16) | rgb;
        return alpha;
    }
    // A mask of another size is dropped and the colour image keeps its own alpha.
    if (color->mWidth == alpha->mWidth && color->mHeight == alpha->mHeight) {
        const size_t count = size_t(color->mWidth) * size_t(color->mHeight);
        for (size_t i = 0; i < count; ++i)
            color->mBits[i] = (color->mBits[i] & 0x00FFFFFFu) | ((alpha->mBits[i] & 0x0000FF00u) << 16);
    }
    delete alpha;
    return color;
}

} // namespace

Image* GetImage(const std::string& fileName, bool lookForAlpha)
{
    Image* color = ReadColorImage(fileName);
    if (!lookForAlpha)
        return color;
    return Merge(color, FindAlphaImage(fileName));
}

bool GetAlphaImageName(const std::string& fileName, std::string* alphaName)
{
    const std::string maskFile = fileName + "_M_";
    PFILE* file = p_fopen(maskFile.c_str(), "rt");
    if (file == nullptr)
        return false;
    char line[256] = {};
    const bool read = p_fgets(line, 255, file) != nullptr;
    p_fclose(file);
    if (!read)
        return false;
    // A carriage return before the line feed stays part of the name.
    const char* end = std::strchr(line, '\n');
    const std::string name(line, end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line));
    if (!IsSafeRelativeName(name))
        return false;
    *alphaName = name;
    return true;
}

void CloseJPEG2000() {}

} // namespace ImageLib
