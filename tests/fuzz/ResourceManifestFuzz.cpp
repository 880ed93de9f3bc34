// The manifest parser over raw bytes, then every declared group loaded
// whole and step by step, looked up and released against stub loaders:
// nothing is read from the paths a manifest names.
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/resources/ResourceManager.h"

#include "tests/fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class StubFont : public Talvo::Font {
public:
    Talvo::Font* Duplicate() override { return new StubFont(*this); }
};

// Loads a resource by marking it loaded; a path holding "fail" fails, so the
// error paths run too. Images stay unloaded: making one needs a display.
class StubLoaderManager : public Talvo::ResourceManager {
public:
    StubLoaderManager() : ResourceManager(nullptr) {}

    bool DoLoadImage(ImageRes* res) override { return Step(res); }
    bool DoLoadSound(SoundRes* res) override
    {
        if (!Step(res))
            return false;
        res->mSoundId = mNextSoundId++;
        return true;
    }
    bool DoLoadFont(FontRes* res) override
    {
        if (!Step(res))
            return false;
        res->mFont = new StubFont();
        return true;
    }

    std::size_t mLoads = 0;

private:
    bool Step(BaseRes* res)
    {
        ++mLoads;
        if (res->mPath.find("fail") != std::string::npos)
            return Fail("Failed to load: " + res->mPath);
        ResourceLoadedHook(res);
        return true;
    }

    int mNextSoundId = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TalvoFuzz::WriteInput(data, size, "resources.xml");
    StubLoaderManager manager;
    manager.ParseResourcesFile(path);
    if (manager.mParser != nullptr)
        std::abort();  // the reader lives only while a manifest is read

    std::vector<std::string> groups;
    for (const auto& group : manager.mGroups)
        groups.push_back(group.first);
    const std::size_t records = manager.mImages.size() + manager.mSounds.size() + manager.mFonts.size();

    for (const std::string& group : groups) {
        manager.LoadResources(group);
        for (auto* map : {&manager.mImages, &manager.mSounds, &manager.mFonts}) {
            for (const auto& entry : *map) {
                try {
                    if (map == &manager.mImages)
                        manager.GetImageThrow(entry.first);
                    else if (map == &manager.mSounds)
                        manager.GetSoundThrow(entry.first);
                    else
                        manager.GetFontThrow(entry.first);
                } catch (const Talvo::ResourceManagerException& e) {
                    if (e.mMessage.empty())
                        std::abort();
                }
            }
        }
        if (manager.GetNumResources(group) < 0)
            std::abort();
        manager.DeleteResources(group);

        // Step by step, as the loading thread does: each true result is one
        // load, so there are never more than the records.
        manager.StartLoadResources(group);
        std::size_t steps = 0;
        while (manager.LoadNextResource()) {
            if (++steps > records)
                std::abort();
        }
        manager.DeleteResources(std::string());
    }
    return 0;
}
