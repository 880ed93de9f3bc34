/*
 * Swaps the game's global image handles for pixel-less stubs during a test and puts the old values
 * back afterwards. The constructor snapshots every handle, the setters overwrite image handles
 * only, and the destructor writes the snapshot back. Because the snapshot holds whatever was there
 * at construction, overlapping scopes must end in reverse order.
 */
#include "tests/support/StubImages.h"

#include "game/res/Res.h"

#include <cstring>
#include <stdexcept>

namespace TalvoTest {

namespace {

// A table entry points at the variable holding the handle, hence the double indirection. Pointers
// and sound ints share one integer type so a single array can store them.
std::uintptr_t Read(int id)
{
    std::uintptr_t value = 0;
    switch (Talvo::GetResourceKind(id)) {
    case Talvo::ResourceKind::Image:
        value = reinterpret_cast<std::uintptr_t>(*static_cast<Talvo::Image**>(Talvo::gResources[id]));
        break;
    case Talvo::ResourceKind::Font:
        value = reinterpret_cast<std::uintptr_t>(*static_cast<Talvo::Font**>(Talvo::gResources[id]));
        break;
    case Talvo::ResourceKind::Sound:
        value = static_cast<std::uintptr_t>(*static_cast<int*>(Talvo::gResources[id]));
        break;
    case Talvo::ResourceKind::None: break;
    }
    return value;
}

void Write(int id, std::uintptr_t value)
{
    switch (Talvo::GetResourceKind(id)) {
    case Talvo::ResourceKind::Image:
        *static_cast<Talvo::Image**>(Talvo::gResources[id]) = reinterpret_cast<Talvo::Image*>(value);
        break;
    case Talvo::ResourceKind::Font:
        *static_cast<Talvo::Font**>(Talvo::gResources[id]) = reinterpret_cast<Talvo::Font*>(value);
        break;
    // Narrowing undoes the widening done when reading, so a negative sound handle such as -1
    // survives the round trip.
    case Talvo::ResourceKind::Sound:
        *static_cast<int*>(Talvo::gResources[id]) = static_cast<int>(value);
        break;
    case Talvo::ResourceKind::None: break;
    }
}

} // namespace

StubImage::StubImage(int width, int height, int columns, int rows)
{
    mWidth = width;
    mHeight = height;
    mNumCols = columns;
    mNumRows = rows;
}

ScopedStubImages::ScopedStubImages()
{
    for (int id = 0; id < Talvo::kResourceCount; ++id)
        mSaved[id] = Read(id);
}

ScopedStubImages::~ScopedStubImages()
{
    // This runs before the members are destroyed, so no handle still points at a stub when the
    // stubs are freed.
    for (int id = 0; id < Talvo::kResourceCount; ++id)
        Write(id, mSaved[id]);
}

StubImage* ScopedStubImages::Set(int id, int width, int height, int columns, int rows)
{
    if (Talvo::GetResourceKind(id) != Talvo::ResourceKind::Image)
        throw std::invalid_argument("not an image id: " + std::to_string(id));
    // Replaced stubs stay owned until the scope ends, so pointers returned earlier remain valid.
    mStubs.push_back(std::make_unique<StubImage>(width, height, columns, rows));
    StubImage* stub = mStubs.back().get();
    Write(id, reinterpret_cast<std::uintptr_t>(stub));
    return stub;
}

void ScopedStubImages::SetAll(int width, int height)
{
    for (int id = 0; id < Talvo::kResourceCount; ++id)
        if (Talvo::GetResourceKind(id) == Talvo::ResourceKind::Image)
            Set(id, width, height);
}

void ScopedStubImages::Clear(int id)
{
    if (Talvo::GetResourceKind(id) == Talvo::ResourceKind::Image)
        Write(id, 0);
}

int ScopedStubImages::IdOf(const Talvo::Image* image)
{
    // Cleared handles are null too, so without this a null image would match the first of them.
    if (image == nullptr)
        return -1;
    for (int id = 0; id < Talvo::kResourceCount; ++id)
        if (Talvo::GetResourceKind(id) == Talvo::ResourceKind::Image && Talvo::GetImageById(id) == image)
            return id;
    return -1;
}

} // namespace TalvoTest
