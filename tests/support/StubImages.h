#pragma once
#include "talvoappframework/graphics/Image.h"  // base class

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace TalvoTest {

/// An image with a size and a cel layout and no pixels: enough for game
/// objects that read sizes and column counts and hand images to a context.
class StubImage : public Talvo::Image {
public:
    StubImage(int width, int height, int columns = 1, int rows = 1);
};

/// Puts stub images into the resource table's handles and restores every
/// handle (images, sounds, fonts) as it was when it goes, so each test
/// starts from the program-start state.
class ScopedStubImages {
public:
    ScopedStubImages();
    ~ScopedStubImages();
    ScopedStubImages(const ScopedStubImages&) = delete;
    ScopedStubImages& operator=(const ScopedStubImages&) = delete;

    /// A stub of the given size and cels bound to resource id `id` (which
    /// must be an image id); replaces an earlier stub of the same id.
    StubImage* Set(int id, int width, int height, int columns = 1, int rows = 1);
    /// Every image id gets a stub of this size with one cel.
    void SetAll(int width, int height);
    /// Clears the image handle of `id`, as an unloaded resource would be.
    void Clear(int id);
    /// The resource id whose handle holds `image`, or -1.
    static int IdOf(const Talvo::Image* image);

private:
    std::array<std::uintptr_t, 623>          mSaved{};
    std::vector<std::unique_ptr<StubImage>> mStubs;
};

} // namespace TalvoTest
