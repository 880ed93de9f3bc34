#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace Talvo {

/// Room for rectangles in one page: shelves of like heights, each a row of
/// free spans, filled left to right and top to bottom. What is freed is
/// taken again by a rectangle of the shelf's height. No GL: tests drive it.
class ShelfPacker {
public:
    ShelfPacker(int width, int height);

    /// The top-left of a free width × height area, now reserved; false when
    /// none is left.
    bool Reserve(int width, int height, int* x, int* y);
    /// Gives back an area Reserve returned, with the same size.
    void Free(int x, int y, int width, int height);
    bool Empty() const { return mReserved == 0; }

private:
    struct Span {
        int x = 0;
        int width = 0;
    };
    struct Shelf {
        int               y = 0;
        int               height = 0;
        std::vector<Span> free;  // by x, none touching another
    };

    int                mWidth = 0;
    int                mHeight = 0;
    int                mNextY = 0;  // below the last shelf
    int                mReserved = 0;
    std::vector<Shelf> mShelves;
};

/// Small surfaces share a few large rectangle textures, so that drawing one
/// after another binds nothing new: Mesa's software rasteriser takes far
/// longer to change the bound texture than to draw a stone. Each image sits
/// inside a border of its own edge texels, so that the linear filter at its
/// edges reads what clamping its own texture would. Pages belong to one host
/// GL context and go with it.
class TextureAtlas {
public:
    static constexpr int kPageWidth = 4096;
    static constexpr int kPageHeight = 1024;
    /// The tallest image the shelves take; taller ones, and ones wider than
    /// a page, keep a texture of their own.
    static constexpr int kTallest = 254;

    struct Page;
    /// Where an image sits: its top-left texel in the page's texture.
    struct Place {
        std::shared_ptr<Page> page;
        int                   left = 0;
        int                   top = 0;
        int                   width = 0;
        int                   height = 0;
    };

    /// True when a width × height image goes into the pages.
    static bool Takes(int width, int height);
    /// Reserves room in a page of the current host context, making a page
    /// when none has room; the page's texture is bound on return. False when
    /// the image does not go into pages or GL refuses one. Main thread, with
    /// a context current.
    static bool Reserve(int width, int height, Place* out);
    /// True while the place's page still lives in the current host context.
    static bool Usable(const Place& place);
    static unsigned int TextureOf(const Place& place);
    /// Loads the image's pixels (0xAARRGGBB rows) and its border into the
    /// place; its page must be bound.
    static void Upload(const Place& place, const uint32_t* pixels);
    /// Gives the room back; a page left empty goes unless it is its
    /// context's last. The name of a deleted page's texture, or 0. Any
    /// thread.
    static unsigned int Free(Place* place);
    /// The host context is about to go, and its pages' textures with it.
    static void ForgetHostContext(void* owner);

    /// Every image gets a texture of its own while this is false; tests
    /// compare the two.
    static void SetEnabled(bool enabled);
};

} // namespace Talvo
