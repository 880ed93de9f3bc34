/*
 * Packs images into shared rectangle textures, called pages. TextureAtlas::Reserve asks the
 * current GL context's pages for room through their ShelfPacker, or makes a new page, and hands
 * out a Place that shares ownership of the page record. Upload fills that room with the image and
 * a one-texel border, and Free gives it back, deleting an emptied page if its context has another.
 * gLock guards the page list and the packers' bookkeeping, while GL calls are made outside it.
 */
#include "talvoappframework/platform/TextureAtlas.h"

#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "talvoappframework/platform/EmulatedGLContext.h"
#include "talvoappframework/platform/IDirect3DDevice8.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace Talvo {

ShelfPacker::ShelfPacker(int width, int height) : mWidth(width), mHeight(height)
{
}

// First fit: takes the first suitable span in the existing shelves, else opens a new shelf below
// them. *x and *y are written only on success.
bool ShelfPacker::Reserve(int width, int height, int* x, int* y)
{
    if (width <= 0 || height <= 0 || width > mWidth || height > mHeight)
        return false;
    // A shelf a little taller than the image may take it: fewer shelves, and
    // little room lost above the image.
    const int tallest = height + height / 4 + 4;
    // For height 20 the limit is 20 + 5 + 4 = 29, so shelves 20 to 29 high qualify.
    for (Shelf& shelf : mShelves) {
        if (shelf.height < height || shelf.height > tallest)
            continue;
        for (size_t i = 0; i < shelf.free.size(); ++i) {
            Span& span = shelf.free[i];
            if (span.width < width)
                continue;
            *x = span.x;
            *y = shelf.y;
            // The image takes the left end of the span. A used-up span is removed, as the free
            // list holds no zero widths.
            span.x += width;
            span.width -= width;
            if (span.width == 0)
                shelf.free.erase(shelf.free.begin() + static_cast<std::ptrdiff_t>(i));
            ++mReserved;
            return true;
        }
    }
    // New shelves are a little taller than asked, so that images of nearby
    // heights share them.
    int shelfHeight = std::min(mHeight, (height + 3) / 4 * 4);
    // Height 21 is rounded up to 24. With 22 rows left that does not fit, so the exact 21 is tried
    // before giving up.
    if (mNextY + shelfHeight > mHeight)
        shelfHeight = height;
    if (mNextY + shelfHeight > mHeight)
        return false;
    Shelf shelf;
    shelf.y = mNextY;
    shelf.height = shelfHeight;
    if (width < mWidth)
        shelf.free.push_back(Span{width, mWidth - width});
    mNextY += shelfHeight;
    mShelves.push_back(std::move(shelf));
    *x = 0;
    *y = mShelves.back().y;
    ++mReserved;
    return true;
}

// Finds the shelf by its exact top, so position and width must be those that Reserve handed out.
// The height is not needed, since a shelf's rows are freed together.
void ShelfPacker::Free(int x, int y, int width, int)
{
    const auto shelf = std::find_if(mShelves.begin(), mShelves.end(), [y](const Shelf& s) { return s.y == y; });
    if (shelf == mShelves.end() || width <= 0)
        return;
    std::vector<Span>& free = shelf->free;
    auto next = std::find_if(free.begin(), free.end(), [x](const Span& s) { return s.x > x; });
    // Inserted before the first span further right, which keeps the list sorted by x; the joins
    // below compare direct neighbours and rely on that.
    next = free.insert(next, Span{x, width});
    // Joined with its neighbours, so that a wider image fits there again.
    if (next + 1 != free.end() && next->x + next->width == (next + 1)->x) {
        // With {0,10} and {30,20} free, returning {10,20} first joins the right one to {10,40},
        // then the left one to {0,50}.
        next->width += (next + 1)->width;
        free.erase(next + 1);
    }
    if (next != free.begin() && (next - 1)->x + (next - 1)->width == next->x) {
        (next - 1)->width += next->width;
        free.erase(next);
    }
    --mReserved;
    // Empty shelves at the bottom go: their rows may then take any height.
    while (!mShelves.empty() && mShelves.back().free.size() == 1 && mShelves.back().free[0].width == mWidth) {
        // Only the lowest shelves can go. An empty one higher up keeps its height until those
        // below it are gone.
        mNextY = mShelves.back().y;
        mShelves.pop_back();
    }
}

// Shared by gPages and the Places on it, so the record outlives its removal from the list.
// Destroying it deletes no texture; Free does that explicitly.
struct TextureAtlas::Page {
    void*             context = nullptr;  // the host GL context its texture lives in
    GLuint            name = 0;
    ShelfPacker       packer{kPageWidth, kPageHeight};
    // Atomic because Usable reads it without gLock.
    std::atomic<bool> gone{false};  // its context went, and the texture with it
};

namespace {

// The loading thread frees surfaces too.
std::mutex                                       gLock;
std::vector<std::shared_ptr<TextureAtlas::Page>> gPages;
std::atomic<bool>                                gEnabled{true};

// Each image's rows with their first and last texels repeated, and the first
// and last rows repeated above and below. Main thread only, as uploads are.
std::vector<uint32_t> gBordered;

} // namespace

bool TextureAtlas::Takes(int width, int height)
{
    // The extra 2 is the border column on either side of the image.
    return gEnabled && width > 0 && height > 0 && width + 2 <= kPageWidth && height <= kTallest;
}

bool TextureAtlas::Reserve(int width, int height, Place* out)
{
    if (!Takes(width, height))
        return false;
    void* context = EmulatedGLContext::CurrentHostContext();
    if (context == nullptr)
        return false;
    int x = 0;
    int y = 0;
    std::shared_ptr<Page> page;
    {
        std::lock_guard<std::mutex> lock(gLock);
        for (const std::shared_ptr<Page>& candidate : gPages)
            if (candidate->context == context && candidate->packer.Reserve(width + 2, height + 2, &x, &y)) {
                // The room is taken while gLock is held, so the page is no longer empty and a Free
                // on another thread cannot delete its texture before it is used here.
                page = candidate;
                break;
            }
    }
    if (page == nullptr) {
        GLuint name = 0;
        glGenTextures(1, &name);
        if (name == 0)
            return false;
        DIRECTDRAWSURFACE3::BindNewTextureName(name);
        DIRECTDRAWSURFACE3::SetBoundTextureLinearClamp();
        glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, kPageWidth, kPageHeight, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        GLint made = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE_ARB, 0, GL_TEXTURE_WIDTH, &made);
        // If the texture could not be made at this size, GL does not report the requested width,
        // so the name is given up.
        if (made != kPageWidth) {
            DIRECTDRAWSURFACE3::BindTextureName(0);
            glDeleteTextures(1, &name);
            return false;
        }
        page = std::make_shared<Page>();
        page->context = context;
        page->name = name;
        // The result is not checked: an empty page must hold whatever Takes accepts, so kTallest +
        // 2 must stay within kPageHeight.
        page->packer.Reserve(width + 2, height + 2, &x, &y);
        std::lock_guard<std::mutex> lock(gLock);
        gPages.push_back(page);
    } else {
        DIRECTDRAWSURFACE3::BindTextureName(page->name);
    }
    out->page = std::move(page);
    // A Place describes the image without its border: room at 0,0 gives left 1 and top 1. Upload
    // and Free subtract the 1 again.
    out->left = x + 1;
    out->top = y + 1;
    out->width = width;
    out->height = height;
    return true;
}

// False once the page's context is gone or another one is current; the place then cannot be drawn
// from or uploaded to here.
bool TextureAtlas::Usable(const Place& place)
{
    return place.page != nullptr && !place.page->gone && place.page->context == EmulatedGLContext::CurrentHostContext();
}

unsigned int TextureAtlas::TextureOf(const Place& place)
{
    return place.page != nullptr ? place.page->name : 0;
}

// pixels holds width * height texels without row padding. Nothing is bound here, so the page's
// texture must be the bound one, as Reserve leaves it. The border makes linear filtering at an
// edge blend with the image's own texels instead of a neighbour's.
void TextureAtlas::Upload(const Place& place, const uint32_t* pixels)
{
    // Queued draws may still show the image that had this room before.
    IDirect3DDevice8::FlushQueuedDraws();
    const int width = place.width;
    const int height = place.height;
    const size_t stride = static_cast<size_t>(width) + 2;
    gBordered.resize(stride * (static_cast<size_t>(height) + 2));
    for (int row = -1; row <= height; ++row) {
        // Clamping repeats the outer rows: for height 3, rows -1 to 3 read source rows 0, 0, 1, 2,
        // 2.
        const uint32_t* from = pixels + static_cast<size_t>(std::clamp(row, 0, height - 1)) * width;
        uint32_t* to = gBordered.data() + static_cast<size_t>(row + 1) * stride;
        to[0] = from[0];
        std::copy(from, from + width, to + 1);
        to[width + 1] = from[width - 1];
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, place.left - 1, place.top - 1, width + 2, height + 2, GL_BGRA,
                    GL_UNSIGNED_INT_8_8_8_8_REV, gBordered.data());
}

// Clears the place in any case. Returns the name of the texture when its page was deleted,
// otherwise 0.
unsigned int TextureAtlas::Free(Place* place)
{
    const Place freed = std::move(*place);
    *place = Place();
    const std::shared_ptr<Page>& page = freed.page;
    if (page == nullptr)
        return 0;
    void* context = nullptr;
    GLuint name = 0;
    {
        std::lock_guard<std::mutex> lock(gLock);
        // The texture went with its context, so there is nothing left to give back or delete.
        if (page->gone)
            return 0;
        page->packer.Free(freed.left - 1, freed.top - 1, freed.width + 2, freed.height + 2);
        if (!page->packer.Empty())
            return 0;
        // One empty page stays, or a surface made and dropped in every
        // frame would make and delete a page each time.
        const auto others = std::count_if(gPages.begin(), gPages.end(), [&](const std::shared_ptr<Page>& p) {
            // Counts the context's other pages whether or not they have room.
            return p != page && p->context == page->context;
        });
        if (others == 0)
            return 0;
        page->gone = true;
        gPages.erase(std::find(gPages.begin(), gPages.end(), page));
        // Copied out so that the deletion runs after gLock is released. The context goes along
        // because the calling thread may not have it current.
        context = page->context;
        name = page->name;
    }
    EmulatedGLContext::DeleteTexture(name, context);
    return name;
}

// Deletes no textures, as they go with the context. Pages are marked before they leave the list,
// so Places still holding them turn unusable and a later Free returns 0.
void TextureAtlas::ForgetHostContext(void* owner)
{
    std::lock_guard<std::mutex> lock(gLock);
    for (const std::shared_ptr<Page>& page : gPages)
        if (page->context == owner)
            page->gone = true;
    gPages.erase(std::remove_if(gPages.begin(), gPages.end(),
                                [owner](const std::shared_ptr<Page>& page) { return page->context == owner; }),
                 gPages.end());
}

// Affects new reservations only, through Takes; places already handed out stay usable.
void TextureAtlas::SetEnabled(bool enabled)
{
    gEnabled = enabled;
}

} // namespace Talvo
