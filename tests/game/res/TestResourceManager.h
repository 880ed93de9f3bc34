#pragma once
#include "talvoappframework/resources/ResourceManager.h"  // base class
#include "talvoappframework/graphics/SharedImageRef.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Talvo {
class Font;
class MemoryImage;
}

namespace TalvoTest {

/// A resource manager whose "loaded" resources are set by the test: images
/// are memory images it owns, sounds are sound ids, fonts are distinct dummy
/// pointers that are never dereferenced. Records every lookup in order; an
/// id it does not hold goes to the base lookup, which records the not-found
/// text and throws as the real manager does.
class TestResourceManager : public Talvo::ResourceManager {
public:
    TestResourceManager();
    ~TestResourceManager() override;

    /// Loads every resource of the table, with sound ids 1000 + resource id
    /// so that they never equal the resource id.
    void LoadAll();
    void AddImage(const std::string& id);
    void AddSound(const std::string& id, int soundId);
    void AddFont(const std::string& id);
    /// Drops one resource (as a manifest lacking it would).
    void Remove(const std::string& id);

    /// What the table's lookup of id should store: the image, sound id or font.
    Talvo::Image* ImageOf(const std::string& id);
    int           SoundOf(const std::string& id) const;
    Talvo::Font*  FontOf(const std::string& id) const;

    Talvo::SharedImageRef GetImageThrow(const std::string& id) override;
    int                   GetSoundThrow(const std::string& id) override;
    Talvo::Font*          GetFontThrow(const std::string& id) override;

    /// Every string id looked up, in call order.
    std::vector<std::string> mCalls;
    /// When set, looking this id up throws std::runtime_error instead.
    std::string mThrowOtherFor;
    /// When set, every image is handed out as a copy of this reference, so
    /// that a test can watch its shared record's count.
    Talvo::SharedImageRef* mSharedRef = nullptr;

private:
    std::map<std::string, std::unique_ptr<Talvo::MemoryImage>> mImages;
    std::map<std::string, int>                                  mSounds;
    std::map<std::string, std::unique_ptr<char>>                mFonts;  // addresses only
};

/// A handle's value as a number (pointer bits or sound id), through gResources.
std::uintptr_t ReadHandle(int id);
void           WriteHandle(int id, std::uintptr_t value);

/// Keeps the 623 handles as they were and puts them back when it goes, so
/// that each test starts from the program-start state (all zero).
class HandleSnapshot {
public:
    HandleSnapshot();
    ~HandleSnapshot();
    HandleSnapshot(const HandleSnapshot&) = delete;
    HandleSnapshot& operator=(const HandleSnapshot&) = delete;

private:
    std::array<std::uintptr_t, 623> mValues{};
};

} // namespace TalvoTest
