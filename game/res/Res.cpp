#include "game/res/Res.h"

#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/graphics/SharedImageRef.h"
#include "talvoappframework/core/TalvoAssert.h"

#include <map>
#include <string>
#include <string_view>

namespace Talvo {

ResourceKind GetResourceKind(int id)
{
    // The prefixes differ in their first letter, and "" marks ids outside the table.
    switch (GetStringIdById(id)[0]) {
    case 'I': return ResourceKind::Image;
    case 'S': return ResourceKind::Sound;
    case 'F': return ResourceKind::Font;
    default:  return ResourceKind::None;
    }
}

int GetIdByStringId(const char* name)
{
    TALVO_ASSERT(name != nullptr);
    // Built once, guarded, on first use: it needs only the table, not any loaded group.
    static const std::map<std::string, int, std::less<>> idsByName = [] {
        std::map<std::string, int, std::less<>> map;
        for (int id = 0; id < kResourceCount; ++id)
            map[GetStringIdById(id)] = id;
        return map;
    }();
    const auto it = idsByName.find(std::string_view(name));
    return it == idsByName.end() ? kNoResource : it->second;
}

Image* GetImageById(int id)
{
    if (GetResourceKind(id) != ResourceKind::Image)
        return nullptr;
    return *static_cast<Image* const*>(gResources[id]);
}

Font* GetFontById(int id)
{
    if (GetResourceKind(id) != ResourceKind::Font)
        return nullptr;
    return *static_cast<Font* const*>(gResources[id]);
}

int GetSoundById(int id)
{
    // -1 is never a sound id the sound manager hands out.
    if (GetResourceKind(id) != ResourceKind::Sound)
        return -1;
    return *static_cast<const int*>(gResources[id]);
}

bool BindResourceGroup(ResourceManager* manager, const ResourceMember* members, std::size_t count)
{
    try {
        for (std::size_t i = 0; i < count; ++i) {
            const ResourceMember& member = members[i];
            const std::string stringId = member.mStringId;
            if (member.mImage != nullptr) {
                // The handle borrows the image; the manager's own reference keeps
                // it alive, so this one goes when the statement ends.
                *member.mImage = static_cast<Image*>(manager->GetImageThrow(stringId));
            } else if (member.mSound != nullptr) {
                *member.mSound = manager->GetSoundThrow(stringId);
            } else {
                TALVO_ASSERT(member.mFont != nullptr);
                *member.mFont = manager->GetFontThrow(stringId);
            }
        }
    } catch (const ResourceManagerException&) {
        // The manager has recorded the error text; the caller shows it.
        return false;
    }
    return true;
}

} // namespace Talvo
