/*
 * Fills three maps keyed by string id and answers image, sound and font lookups from them, so that
 * code which asks for resources can be tested against known answers. A lookup logs the id, then
 * may throw a foreign error, and goes to the base class when its map lacks the id. ReadHandle and
 * WriteHandle reach the global handles through gResources, choosing the pointer type by resource
 * kind. HandleSnapshot builds on the two: it copies the handles when constructed and writes them
 * back when destroyed.
 */
#include "tests/game/res/TestResourceManager.h"

#include "game/res/Res.h"
#include "talvoappframework/graphics/MemoryImage.h"

#include <stdexcept>

namespace TalvoTest {

TestResourceManager::TestResourceManager() : Talvo::ResourceManager(nullptr) {}

TestResourceManager::~TestResourceManager() = default;

void TestResourceManager::LoadAll()
{
    for (int id = 0; id < Talvo::kResourceCount; ++id) {
        const std::string name = Talvo::GetStringIdById(id);
        switch (Talvo::GetResourceKind(id)) {
        case Talvo::ResourceKind::Image: AddImage(name); break;
        case Talvo::ResourceKind::Sound: AddSound(name, 1000 + id); break;
        case Talvo::ResourceKind::Font:  AddFont(name); break;
        case Talvo::ResourceKind::None:  break;
        }
    }
}

void TestResourceManager::AddImage(const std::string& id)
{
    // Adding an id again destroys its earlier image, so a pointer taken from ImageOf before that
    // dangles.
    mImages[id] = std::make_unique<Talvo::MemoryImage>();
}

void TestResourceManager::AddSound(const std::string& id, int soundId)
{
    mSounds[id] = soundId;
}

void TestResourceManager::AddFont(const std::string& id)
{
    mFonts[id] = std::make_unique<char>('f');
}

void TestResourceManager::Remove(const std::string& id)
{
    // Erasing a missing key does nothing, so the caller need not know which kind the id is.
    mImages.erase(id);
    mSounds.erase(id);
    mFonts.erase(id);
}

Talvo::Image* TestResourceManager::ImageOf(const std::string& id)
{
    const auto it = mImages.find(id);
    return it == mImages.end() ? nullptr : it->second.get();
}

int TestResourceManager::SoundOf(const std::string& id) const
{
    const auto it = mSounds.find(id);
    return it == mSounds.end() ? -1 : it->second;
}

Talvo::Font* TestResourceManager::FontOf(const std::string& id) const
{
    const auto it = mFonts.find(id);
    return it == mFonts.end() ? nullptr : reinterpret_cast<Talvo::Font*>(it->second.get());
}

Talvo::SharedImageRef TestResourceManager::GetImageThrow(const std::string& id)
{
    // Logged before anything can throw, so failed lookups appear in mCalls too.
    mCalls.push_back(id);
    if (id == mThrowOtherFor)
        throw std::runtime_error("not a resource error");
    // Checked before the map: with mSharedRef set, even an id that was never added gets an image.
    if (mSharedRef != nullptr)
        return *mSharedRef;
    const auto it = mImages.find(id);
    if (it == mImages.end())
        return ResourceManager::GetImageThrow(id);
    Talvo::SharedImageRef ref;
    ref = it->second.get();
    return ref;
}

int TestResourceManager::GetSoundThrow(const std::string& id)
{
    mCalls.push_back(id);
    if (id == mThrowOtherFor)
        throw std::runtime_error("not a resource error");
    const auto it = mSounds.find(id);
    if (it == mSounds.end())
        return ResourceManager::GetSoundThrow(id);
    return it->second;
}

Talvo::Font* TestResourceManager::GetFontThrow(const std::string& id)
{
    mCalls.push_back(id);
    if (id == mThrowOtherFor)
        throw std::runtime_error("not a resource error");
    if (mFonts.count(id) == 0)
        return ResourceManager::GetFontThrow(id);
    return FontOf(id);
}

std::uintptr_t ReadHandle(int id)
{
    // The table holds the address of each handle variable, not its value, hence the extra level of
    // pointer in the casts below.
    void* const handle = Talvo::gResources[id];
    switch (Talvo::GetResourceKind(id)) {
    case Talvo::ResourceKind::Sound:
        // Going through 32 unsigned bits avoids sign extension: -1 becomes 0xFFFFFFFF, which
        // WriteHandle turns back into -1.
        return static_cast<std::uintptr_t>(static_cast<std::uint32_t>(*static_cast<int*>(handle)));
    case Talvo::ResourceKind::Image: return reinterpret_cast<std::uintptr_t>(*static_cast<Talvo::Image**>(handle));
    case Talvo::ResourceKind::Font:  return reinterpret_cast<std::uintptr_t>(*static_cast<Talvo::Font**>(handle));
    case Talvo::ResourceKind::None:  break;
    }
    return 0;
}

void WriteHandle(int id, std::uintptr_t value)
{
    void* const handle = Talvo::gResources[id];
    switch (Talvo::GetResourceKind(id)) {
    case Talvo::ResourceKind::Sound:
        *static_cast<int*>(handle) = static_cast<int>(static_cast<std::uint32_t>(value));
        break;
    case Talvo::ResourceKind::Image: *static_cast<Talvo::Image**>(handle) = reinterpret_cast<Talvo::Image*>(value); break;
    case Talvo::ResourceKind::Font:  *static_cast<Talvo::Font**>(handle) = reinterpret_cast<Talvo::Font*>(value); break;
    case Talvo::ResourceKind::None:  break;
    }
}

HandleSnapshot::HandleSnapshot()
{
    // Ids index mValues directly, so kResourceCount must not exceed the array's 623 slots.
    for (int id = 0; id < Talvo::kResourceCount; ++id)
        mValues[id] = ReadHandle(id);
}

HandleSnapshot::~HandleSnapshot()
{
    for (int id = 0; id < Talvo::kResourceCount; ++id)
        WriteHandle(id, mValues[id]);
}

} // namespace TalvoTest
