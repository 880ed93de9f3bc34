/*
 * Loads a font description once and counts its holders, deleting itself when the last one lets go.
 */
#include "talvoappframework/FontData.h"

#include <cstdio>

namespace Talvo {

FontData::FontData() = default;

FontData::~FontData() = default;

void FontData::DeRef()
{
    // The count starts at 0, so each holder must call Ref before its DeRef.
    if (--mRefCount == 0)
        delete this;
}

bool FontData::Load(TalvoAppBase* app, const std::string& path)
{
    if (mInitialized)
        return false;
    mApp = app;
    mSourceFile = path;
    // A descriptor that fails leaves the flag false, so Load may be tried again on the same
    // record.
    mInitialized = LoadDescriptorWide(path);
    return true;
}

bool FontData::LoadLegacy(Image* /*image*/, const std::string& path)
{
    if (mInitialized)
        return false;
    // Opened as written, without the resource-folder fallback.
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return false;
    mSourceFile = path;
    std::fclose(file);
    mInitialized = true;
    return true;
}

bool FontData::HandleCommand(const ListDataElement&)
{
    return true;
}

bool FontData::HandleCommandWide(const ListDataElement&)
{
    return true;
}

} // namespace Talvo
