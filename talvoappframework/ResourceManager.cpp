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
