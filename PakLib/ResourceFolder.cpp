#include "PakLib/ResourceFolder.h"

namespace Talvo {

namespace {

std::string& ResourceFolder()
{
    static std::string folder;
    return folder;
}

} // namespace

void SetResourceFolder(const std::string& folder)
{
    ResourceFolder() = folder;
}

const std::string& GetResourceFolder()
{
    return ResourceFolder();
}

FILE* Mac_fopen(const char* name, const char* mode)
{
    if (name == nullptr || mode == nullptr)
        return nullptr;
    if (FILE* file = std::fopen(name, mode))
        return file;

    // Designer data names files as "Levels\Level1Set.txt" or "..\x"; under the
    // resource folder those become "Levels/Level1Set.txt" and "/x".
    std::string converted = name;
    for (char& c : converted)
        if (c == '\\')
            c = '/';
    converted.erase(0, converted.find_first_not_of('.'));  // all dots: npos erases all

    const std::string& folder = GetResourceFolder();
    if (folder.empty())
        return nullptr;
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    path += converted;
    return std::fopen(path.c_str(), mode);
}

} // namespace Talvo
