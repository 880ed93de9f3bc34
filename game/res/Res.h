#pragma once
#include "game/res/ResHandles.h"  // generated from game/res/resources.tsv: the handles and group bindings

#include <cstddef>

namespace Talvo {

class Font;
class Image;
class ResourceManager;

/// A resource id is a plain int from 0 to 622; code, level files and saved
/// games use these numbers, so they never change.
using ResourceId = int;

/// The number of resources, which is also the id meaning "no resource".
constexpr int kResourceCount = 623;
constexpr int kNoResource = kResourceCount;

enum class ResourceKind { None, Image, Sound, Font };

/// Entry i is the address of the handle of id i: an Image*, an int sound id
/// or a Font*, as the id's kind says. Fixed at build time.
extern void* const gResources[kResourceCount];

/// The kind of an id, from its string id's prefix; None outside 0..622.
ResourceKind GetResourceKind(int id);

/// The string id of an id (a static text); "" for any id outside 0..622.
const char* GetStringIdById(int id);

/// The id whose string id is exactly name (case-sensitive, no trimming), or
/// kNoResource. Callers stay on the main thread.
int GetIdByStringId(const char* name);

/// The current value of an id's handle. An id outside 0..622 or of another
/// kind gives null (images, fonts) or -1 (sounds): designer files and saved
/// games can hand in any number, and callers draw nothing for a null image.
Image* GetImageById(int id);
Font*  GetFontById(int id);
int    GetSoundById(int id);

/// Binds the group whose name is exactly name; false for a text that is no
/// group's name, without touching the manager.
bool ExtractResourcesByName(ResourceManager* manager, const char* name);

/// One member of a group as the generated bindings list it: its string id
/// and the one handle of its kind (the other two are null).
struct ResourceMember {
    const char* mStringId;
    Image**     mImage;
    int*        mSound;
    Font**      mFont;
};

/// Stores each member's resource from the manager in its handle, in the
/// given order. A lookup the manager refuses stops the binding there and
/// gives false; handles already written keep their new values.
bool BindResourceGroup(ResourceManager* manager, const ResourceMember* members, std::size_t count);

} // namespace Talvo
