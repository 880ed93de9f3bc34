/*
 * Checks that a manifest can be opened and keeps the first error for callers to show.
 * LoadResources starts a group, which clears the old error, then steps LoadNextResource until it
 * returns false. The lookups record their text through Fail and throw.
 */
#include "talvoappframework/ResourceManager.h"

#include "PakLib/PakInterface.h"

namespace Talvo {

ResourceManager::ResourceManager(TalvoAppBase* app) : mApp(app) {}

ResourceManager::~ResourceManager() = default;

bool ResourceManager::ParseResourcesFile(const std::string& file)
{
    PFILE* f = p_fopen(file.c_str(), "rb");
    if (f == nullptr)
        return Fail("Resource manifest not found: " + file);
    p_fclose(f);
    return true;
}

bool ResourceManager::LoadResources(const std::string& group)
{
    StartLoadResources(group);
    // Ends at once with the base step, which returns false; an override keeps it going by
    // returning true.
    while (LoadNextResource()) {
    }
    return !mHasFailed;
}

void ResourceManager::StartLoadResources(const std::string& group)
{
    mError.clear();
    mHasFailed = false;
    mCurGroupName = group;
}

bool ResourceManager::LoadNextResource()
{
    return false;
}

void ResourceManager::DeleteResources(const std::string&) {}

SharedImageRef ResourceManager::GetImageThrow(const std::string& id)
{
    Fail("Image resource not found: " + id);
    // This throws mError, not necessarily the text above: after a failed lookup of "a", one of "b"
    // still reports "a" until a load starts.
    throw ResourceManagerException(mError);
}

int ResourceManager::GetSoundThrow(const std::string& id)
{
    Fail("Sound resource not found: " + id);
    throw ResourceManagerException(mError);
}

Font* ResourceManager::GetFontThrow(const std::string& id)
{
    Fail("Font resource not found: " + id);
    throw ResourceManagerException(mError);
}

bool ResourceManager::Fail(const std::string& text)
{
    // Only the first error is kept: it is the one that explains the rest.
    if (!mHasFailed) {
        mHasFailed = true;
        mError = text;
    }
    return false;
}

} // namespace Talvo
