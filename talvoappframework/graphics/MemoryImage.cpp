/*
 * Keeps one picture in interchangeable forms: straight ARGB words in mBits, or a 256-entry colour
 * table with one index byte per pixel, or the display's native words once the others are purged.
 * GetBits turns whichever form is present back into ARGB words. Run lengths, expanded and
 * premultiplied words and the visible rectangle are caches derived on request. Code that writes
 * through GetBits must call BitsChanged afterwards, which drops the native words and run lengths;
 * the other caches compare themselves with mPixelGeneration. CommitBits then works out the
 * transparency flags from the new pixels.
 */
#include "talvoappframework/graphics/MemoryImage.h"

#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/display/NativeDisplay.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/core/TalvoAssert.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Talvo {

namespace {

// Zero or negative sizes count as no pixels, and the factors are widened first so the product is
// not formed in int.
size_t PixelCount(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// Allocates one word more than the pixels and puts a guard value there, which BitsChanged checks
// to detect writes past the end. Even an empty image gets a non-null buffer. The pixels are
// uninitialised, so the caller must fill them.
uint32_t* NewBits(int width, int height)
{
    const size_t n = PixelCount(width, height);
    uint32_t* bits = new uint32_t[n + 1];
    bits[n] = MEMORYCHECK_ID;
    return bits;
}

// Straight ARGB to the display's premultiplied native form.
uint32_t ToNative(uint32_t v, const NativeDisplay& d)
{
    // Scaling by a + 1 and dividing by 256 leaves opaque channels exact. Red 200 at alpha 127
    // becomes 128 * 200 / 256 = 100, which is then cut to the display's bit count and moved to its
    // shift. Alpha stays in the top byte.
    const uint32_t a = v >> 24;
    const uint32_t r = (((((a + 1) * (v & 0x00FF0000)) >> 8) >> (24 - d.mRedBits)) << d.mRedShift) & d.mRedMask;
    const uint32_t g =
        (((((a + 1) * (v & 0x0000FF00)) >> 8) >> (16 - d.mGreenBits)) << d.mGreenShift) & d.mGreenMask;
    const uint32_t b = (((((a + 1) * (v & 0x000000FF)) >> 8) >> (8 - d.mBlueBits)) << d.mBlueShift) & d.mBlueMask;
    return r | g | b | (a << 24);
}

// Undoes the scaling of ToNative while the channel is still in place, then moves it down to eight
// bits. A stored 100 at alpha 127 gives 100 * 256 / 128 = 200. Dividing by a + 1 also avoids a
// zero divisor at alpha 0.
uint32_t FromNativeChannel(uint32_t word, uint32_t a, uint32_t mask, int shift, int bits)
{
    return ((mask & (((mask & word) * 256) / (a + 1))) * 256) >> (shift + bits);
}

// Back from the native form; channels lost to premultiplication stay lost.
uint32_t FromNative(uint32_t word, const NativeDisplay& d)
{
    const uint32_t a = word >> 24;
    const uint32_t r = FromNativeChannel(word, a, d.mRedMask, d.mRedShift, d.mRedBits);
    const uint32_t g = FromNativeChannel(word, a, d.mGreenMask, d.mGreenShift, d.mGreenBits);
    const uint32_t b = FromNativeChannel(word, a, d.mBlueMask, d.mBlueShift, d.mBlueBits);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// One byte per pixel: how many pixels of the same class, this one included,
// remain in its run within the row, capped at 255.
template <typename ClassOf>
void BuildRunLengths(unsigned char* out, int width, int height, ClassOf classOf)
{
    const size_t n = PixelCount(width, height);
    // Runs end at the row's edge, so in a one-pixel-wide image every run has length 1.
    if (width == 1) {
        std::memset(out, 1, n);
        return;
    }
    for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        int x = 0;
        while (x < width) {
            const int cls = classOf(row + static_cast<size_t>(x));
            int end = x + 1;
            while (end < width && classOf(row + static_cast<size_t>(end)) == cls)
                ++end;
            for (int i = x; i < end; ++i) {
                const int left = end - i;
                // In a run of 300 the first 46 pixels hold 255, then the values fall to 1. A
                // reader that skips 255 from the start lands on a pixel of the same run holding
                // 45, so the cap never hides a change of class.
                out[row + static_cast<size_t>(i)] = static_cast<unsigned char>(left > 255 ? 255 : left);
            }
            x = end;
        }
    }
}

} // namespace

MemoryImage::MemoryImage(TalvoAppBase* app) : mApp(app)
{
    Init();
}

// gTalvoAppBase must be set before an image is made this way, because Init registers the image
// through it.
MemoryImage::MemoryImage() : mApp(gTalvoAppBase)
{
    Init();
}

void MemoryImage::Init()
{
    mBits = nullptr;
    mBitsChangedCount = 0;
    mD3DData = nullptr;
    mD3DFlags = 0;
    mColorTable = nullptr;
    mColorIndices = nullptr;
    mForcedMode = false;
    mHasTrans = false;
    mHasAlpha = false;
    mIsVolatile = false;
    mPurgeBits = false;
    mWantPal = false;
    mNativeAlphaData = nullptr;
    mRLAlphaData = nullptr;
    mRLAdditiveData = nullptr;
    mBitsChanged = false;
    // Starting the two generations apart makes the first GetVisibleRect scan the pixels instead of
    // returning an unset rectangle.
    mPixelGeneration = 1;
    mVisibleGeneration = 0;
    mApp->AddMemoryImage(this);
}

MemoryImage::~MemoryImage()
{
    mApp->RemoveMemoryImage(this);
    delete[] mBits;
    delete[] mNativeAlphaData;
    delete[] mRLAlphaData;
    delete[] mRLAdditiveData;
    delete[] mColorIndices;
    delete[] mColorTable;
}

// Must follow each direct write to the pixels. It leaves mHasTrans and mHasAlpha as they were;
// CommitBits recomputes them later. mWidth and mHeight must already match the buffer, since the
// guard word is looked up from them.
void MemoryImage::BitsChanged()
{
    mBitsChanged = true;
    ++mBitsChangedCount;
    PixelsMoved();
    delete[] mNativeAlphaData;
    mNativeAlphaData = nullptr;
    delete[] mRLAlphaData;
    mRLAlphaData = nullptr;
    delete[] mRLAdditiveData;
    mRLAdditiveData = nullptr;
    if (mBits != nullptr)
        TALVO_ASSERT(mBits[mWidth*mHeight] == MEMORYCHECK_ID);
}

// mHasTrans means some alpha is 0, and mHasAlpha means some alpha lies between 1 and 254, so a
// fully opaque image has neither. The scan runs once per change, and not at all after
// SetImageMode.
void MemoryImage::CommitBits()
{
    if (!mBitsChanged || mForcedMode)
        return;
    if (mBits != nullptr) {
        mHasTrans = false;
        mHasAlpha = false;
        const size_t n = PixelCount(mWidth, mHeight);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t a = mBits[i] >> 24;
            if (a == 0)
                mHasTrans = true;
            else if (a != 255)
                mHasAlpha = true;
        }
    } else if (mColorTable != nullptr) {
        mHasTrans = false;
        mHasAlpha = false;
        // All 256 entries are scanned, used or not, which is cheaper than following the index of
        // each pixel.
        for (int i = 0; i < 256; ++i) {
            const uint32_t a = mColorTable[i] >> 24;
            if (a == 0)
                mHasTrans = true;
            else if (a != 255)
                mHasAlpha = true;
        }
    } else {
        // With neither bits nor palette the image counts as fully transparent, matching the zeros
        // GetBits would supply.
        mHasTrans = true;
        mHasAlpha = false;
    }
    mBitsChanged = false;
}

void MemoryImage::SetImageMode(bool hasTrans, bool hasAlpha)
{
    // From here CommitBits returns at once, so the pixels no longer decide these flags.
    mForcedMode = true;
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
}

void MemoryImage::SetVolatile(bool isVolatile)
{
    mIsVolatile = isVolatile;
}

void MemoryImage::Create(int width, int height)
{
    // The first GetBits supplies transparent black pixels.
    delete[] mBits;
    // Cleared before BitsChanged runs, whose guard check would otherwise index the old buffer with
    // the new size.
    mBits = nullptr;
    mWidth = width;
    mHeight = height;
    mHasTrans = true;
    mHasAlpha = true;
    BitsChanged();
}

void MemoryImage::SetBits(const uint32_t* bits, int width, int height, bool commitBits)
{
    // Passing the image's own buffer copies nothing and announces nothing, so code that edited it
    // in place has to call BitsChanged itself.
    if (bits == mBits)
        return;
    // The palette must go because readers prefer it to mBits and would keep showing the old
    // picture.
    delete[] mColorIndices;
    mColorIndices = nullptr;
    delete[] mColorTable;
    mColorTable = nullptr;
    // An equal size reuses the buffer, so pointers from an earlier GetBits stay valid and see the
    // new pixels.
    if (width != mWidth || height != mHeight || mBits == nullptr) {
        delete[] mBits;
        mBits = NewBits(width, height);
        mWidth = width;
        mHeight = height;
    }
    const size_t n = PixelCount(width, height);
    if (n > 0)
        std::memcpy(mBits, bits, n * sizeof(uint32_t));
    mBits[n] = MEMORYCHECK_ID;
    BitsChanged();
    if (commitBits)
        CommitBits();
}

// Returns the live buffer, still owned by the image. When it has to be rebuilt, the sources are
// tried in order: palette, native words, then transparent black.
uint32_t* MemoryImage::GetBits()
{
    if (mBits != nullptr)
        return mBits;
    const size_t n = PixelCount(mWidth, mHeight);
    mBits = NewBits(mWidth, mHeight);
    // From native words the pixels can come back changed.
    PixelsMoved();
    // The palette comes before the native words because those then hold 256 converted table
    // entries, not one word per pixel. For the same reason they are dropped once the image is
    // expanded.
    if (mColorTable != nullptr) {
        for (size_t i = 0; i < n; ++i)
            mBits[i] = mColorTable[mColorIndices[i]];
        delete[] mColorIndices;
        mColorIndices = nullptr;
        delete[] mColorTable;
        mColorTable = nullptr;
        // The run-length arrays stay: they describe the same pixels.
        delete[] mNativeAlphaData;
        mNativeAlphaData = nullptr;
    } else if (mNativeAlphaData != nullptr) {
        // After PurgeBits on the software path these words can be the last copy of the pixels.
        const NativeDisplay& display = *gTalvoAppBase->mDDInterface;
        for (size_t i = 0; i < n; ++i)
            mBits[i] = FromNative(mNativeAlphaData[i], display);
    } else if (n > 0) {
        std::memset(mBits, 0, n * sizeof(uint32_t));
    }
    return mBits;
}

void MemoryImage::Clear()
{
    // GetBits expands a palette first, so the zeros written below are what readers see.
    uint32_t* bits = GetBits();
    if (bits == nullptr)
        return;
    const size_t n = PixelCount(mWidth, mHeight);
    if (n > 0)
        std::memset(bits, 0, n * sizeof(uint32_t));
    BitsChanged();
}

// There is no clipping: the rectangle must lie inside the image. An empty one writes nothing but
// still drops the caches.
void MemoryImage::ClearRect(const TRect<int>& rect)
{
    uint32_t* bits = GetBits();
    for (int y = rect.mY; y < rect.mY + rect.mHeight; ++y) {
        uint32_t* row = bits + static_cast<ptrdiff_t>(y) * mWidth + rect.mX;
        for (int x = 0; x < rect.mWidth; ++x)
            row[x] = 0;
    }
    BitsChanged();
}

// With a palette the result is 256 converted colours to be looked up through mColorIndices;
// without one it is a word per pixel. The cache does not record its display, so DeleteNativeData
// must run when the format changes.
uint32_t* MemoryImage::GetNativeAlphaData(NativeDisplay* display)
{
    if (mNativeAlphaData != nullptr)
        return mNativeAlphaData;
    // The flags are settled while the source pixels still exist, since PurgeBits may free them
    // right after this call.
    CommitBits();
    if (mColorTable != nullptr) {
        mNativeAlphaData = new uint32_t[256];
        for (int i = 0; i < 256; ++i)
            mNativeAlphaData[i] = ToNative(mColorTable[i], *display);
    } else {
        const uint32_t* bits = GetBits();
        const size_t n = PixelCount(mWidth, mHeight);
        mNativeAlphaData = new uint32_t[n];
        for (size_t i = 0; i < n; ++i)
            mNativeAlphaData[i] = ToNative(bits[i], *display);
    }
    return mNativeAlphaData;
}

// Classes are transparent, opaque and partly transparent, so a blitter can treat a whole run
// alike. Alphas 0, 0, 255, 128, 128 give 2, 1, 1, 2, 1.
unsigned char* MemoryImage::GetRLAlphaData()
{
    if (mRLAlphaData != nullptr)
        return mRLAlphaData;
    CommitBits();
    const auto alphaClass = [](uint32_t word) {
        const uint32_t a = word >> 24;
        return a == 0 ? 0 : (a == 255 ? 1 : 2);
    };
    mRLAlphaData = new unsigned char[PixelCount(mWidth, mHeight)];
    if (mColorTable != nullptr) {
        const uint32_t* table = mColorTable;
        const unsigned char* indices = mColorIndices;
        BuildRunLengths(mRLAlphaData, mWidth, mHeight,
                        [&](size_t i) { return alphaClass(table[indices[i]]); });
    } else if (mNativeAlphaData != nullptr) {
        // Native words keep alpha in the top byte, so they give the same classes without making
        // GetBits rebuild purged pixels.
        const uint32_t* native = mNativeAlphaData;
        BuildRunLengths(mRLAlphaData, mWidth, mHeight, [&](size_t i) { return alphaClass(native[i]); });
    } else {
        const uint32_t* bits = GetBits();
        BuildRunLengths(mRLAlphaData, mWidth, mHeight, [&](size_t i) { return alphaClass(bits[i]); });
    }
    return mRLAlphaData;
}

// Splits pixels by whether their native colour is zero, which adds nothing in an additive draw.
// Premultiplied words are needed for this: white at alpha 0 converts to colour 0 and so joins the
// empty runs.
unsigned char* MemoryImage::GetRLAdditiveData(NativeDisplay* display)
{
    if (mRLAdditiveData != nullptr)
        return mRLAdditiveData;
    const uint32_t* native = GetNativeAlphaData(display);
    unsigned char* out = new unsigned char[PixelCount(mWidth, mHeight)];
    if (mColorTable != nullptr) {
        const unsigned char* indices = mColorIndices;
        BuildRunLengths(out, mWidth, mHeight,
                        [&](size_t i) { return (native[indices[i]] & 0xFFFFFF) != 0 ? 1 : 0; });
    } else {
        BuildRunLengths(out, mWidth, mHeight, [&](size_t i) { return (native[i] & 0xFFFFFF) != 0 ? 1 : 0; });
    }
    mRLAdditiveData = out;
    return mRLAdditiveData;
}

// Frees the ARGB words once another form can stand in for them: native words on the software path,
// textures on the hardware path. The request is remembered in mPurgeBits so that ReInit can repeat
// it.
void MemoryImage::PurgeBits()
{
    mPurgeBits = true;
    PixelsMoved();
    if (!mApp->Is3DAccelerated()) {
        if (mBits == nullptr && mColorIndices == nullptr)
            return;
        // Must come before the delete below, because the conversion reads the bits.
        GetNativeAlphaData(mApp->mDDInterface);
    } else if (mD3DData == nullptr) {
        // The hardware path calls again once it has built the textures.
        return;
    }
    delete[] mBits;
    mBits = nullptr;
    // Without textures the palette has to stay, as the native words of a palette image are just
    // its colours and say nothing about which pixel uses which.
    if (mD3DData != nullptr) {
        delete[] mColorIndices;
        mColorIndices = nullptr;
        delete[] mColorTable;
        mColorTable = nullptr;
    }
}

void MemoryImage::DeleteSWBuffers()
{
    MemoryImage::DeleteNativeData();  // this class's own, not an override
    delete[] mRLAlphaData;
    mRLAlphaData = nullptr;
    // Emptied words make Derive build them afresh on the next request.
    mExpandedBits = DerivedWords();
    mPremultipliedBits = DerivedWords();
}

// When neither bits nor palette exist, GetBits first recovers the pixels from the native words;
// deleting those straight away would lose the picture.
void MemoryImage::DeleteNativeData()
{
    // Both depend on the display's format; the alpha runs do not.
    if (mBits == nullptr && mColorIndices == nullptr)
        GetBits();
    delete[] mNativeAlphaData;
    mNativeAlphaData = nullptr;
    delete[] mRLAdditiveData;
    mRLAdditiveData = nullptr;
}

void MemoryImage::Delete3DBuffers()
{
    mApp->Remove3DData(this);
}

void MemoryImage::DeleteExtraBuffers()
{
    DeleteSWBuffers();
    Delete3DBuffers();
}

// Palletizing comes first because it needs the full ARGB words, which PurgeBits may then free.
void MemoryImage::ReInit()
{
    if (mWantPal)
        Palletize();
    if (mPurgeBits)
        PurgeBits();
}

// Succeeds when the image has at most 256 distinct ARGB values, and is then lossless. On failure
// the bits stay in use and mWantPal is cleared, so ReInit does not try again.
bool MemoryImage::Palletize()
{
    CommitBits();
    if (mColorTable != nullptr)
        return true;
    GetBits();
    if (mBits == nullptr)
        return false;
    mColorIndices = new unsigned char[PixelCount(mWidth, mHeight)];
    mColorTable = new uint32_t[256];
    if (Quantize8Bit(mBits, mWidth, mHeight, mColorIndices, mColorTable)) {
        PixelsMoved();
        delete[] mBits;
        mBits = nullptr;
        // These were one word per pixel; a palette image needs them rebuilt as 256 table entries.
        // The run lengths still describe the same pixels and stay.
        delete[] mNativeAlphaData;
        mNativeAlphaData = nullptr;
        mWantPal = true;
        return true;
    }
    delete[] mColorIndices;
    mColorIndices = nullptr;
    delete[] mColorTable;
    mColorTable = nullptr;
    mWantPal = false;
    return false;
}

namespace {

// Fills out with make(word) for each pixel of image, read as the blitters
// read a source: through the palette when it has one, else its bits.
template <typename Make>
const uint32_t* Derive(MemoryImage& image, DerivedWords& out, Make make)
{
    if (out.mGeneration == image.mPixelGeneration && !out.mWords.empty())
        return out.mWords.data();
    const size_t n = PixelCount(image.mWidth, image.mHeight);
    const bool palette = image.mColorTable != nullptr && image.mColorIndices != nullptr;
    const uint32_t* bits = palette ? nullptr : image.GetBits();  // may move the generation
    // An image without pixels gives null, so callers must allow for it.
    if (n == 0 || (!palette && bits == nullptr))
        return nullptr;
    out.mWords.resize(n);
    uint32_t* words = out.mWords.data();
    if (palette) {
        // Converting the 256 colours once leaves a plain look-up for each pixel.
        uint32_t table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = make(image.mColorTable[i]);
        for (size_t i = 0; i < n; ++i)
            words[i] = table[image.mColorIndices[i]];
    } else {
        for (size_t i = 0; i < n; ++i)
            words[i] = make(bits[i]);
    }
    // Stamped last, since GetBits above may have advanced the generation and an earlier stamp
    // would make the new words look stale.
    out.mGeneration = image.mPixelGeneration;
    return words;
}

} // namespace

// Without a palette this is the live buffer, not a copy. With one, the expanded words are kept
// beside the palette, whereas GetBits would give the palette up.
const uint32_t* MemoryImage::GetExpandedBits()
{
    if (mColorTable == nullptr || mColorIndices == nullptr)
        return GetBits();
    return Derive(*this, mExpandedBits, [](uint32_t word) { return word; });
}

// Channels are scaled by a, not by a + 1 as in ToNative, so opaque 255 becomes 255 * 255 / 256 =
// 254. The two forms are therefore not interchangeable.
const uint32_t* MemoryImage::GetPremultipliedBits()
{
    return Derive(*this, mPremultipliedBits, [](uint32_t word) {
        const uint32_t a = word >> 24;
        return (word & 0xFF000000u) | (((a * ((word >> 16) & 0xFF)) >> 8) << 16) |
               (((a * ((word >> 8) & 0xFF)) >> 8) << 8) | ((a * (word & 0xFF)) >> 8);
    });
}

// Finds the smallest rectangle holding every pixel whose alpha is not 0, and keeps it until the
// generation moves. A row with such pixels at x 2 and x 5 alone gives left 2 and width 4. A fully
// transparent image gives the default rectangle.
TRect<int> MemoryImage::GetVisibleRect()
{
    // A palette is read through, not turned into bits.
    const bool palette = mColorTable != nullptr && mColorIndices != nullptr;
    const uint32_t* bits = palette ? nullptr : GetBits();  // may move the generation
    if (mVisibleGeneration == mPixelGeneration)
        return mVisibleRect;
    const auto alpha = [&](size_t i) { return (bits != nullptr ? bits[i] : mColorTable[mColorIndices[i]]) >> 24; };
    int left = mWidth, right = -1, top = mHeight, bottom = -1;
    if (palette || bits != nullptr) {
        for (int y = 0; y < mHeight; ++y) {
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(mWidth);
            int first = 0;
            while (first < mWidth && alpha(row + static_cast<size_t>(first)) == 0)
                ++first;
            if (first == mWidth)
                continue;
            int last = mWidth - 1;
            // Needs no lower bound: the scan from the left has already found a visible pixel in
            // this row.
            while (alpha(row + static_cast<size_t>(last)) == 0)
                --last;
            left = std::min(left, first);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = y;
        }
    }
    mVisibleRect = right < 0 ? TRect<int>() : TRect<int>(left, top, right - left + 1, bottom - top + 1);
    mVisibleGeneration = mPixelGeneration;
    return mVisibleRect;
}

TRect<int> MemoryImage::TrimToVisible(const TRect<int>& srcRect)
{
    // Brings the flags up to date, so an opaque image returns its rectangle without a pixel scan.
    CommitBits();
    if (!(mHasAlpha || mHasTrans))
        return srcRect;
    return Talvo::TrimToVisible(srcRect, GetVisibleRect(), mWidth, mHeight);
}

TRect<int> TrimToVisible(const TRect<int>& srcRect, const TRect<int>& visible, int width, int height)
{
    // Sizes are compared by subtraction because mX + mWidth could overflow. A rectangle reaching
    // outside the image is returned untouched.
    const bool inside = srcRect.mX >= 0 && srcRect.mY >= 0 && srcRect.mWidth > 0 && srcRect.mHeight > 0 &&
                        srcRect.mWidth <= width - srcRect.mX && srcRect.mHeight <= height - srcRect.mY;
    if (!inside)
        return srcRect;
    if (visible.mWidth <= 0 || visible.mHeight <= 0)
        return TRect<int>();
    // Keeps a one-pixel margin around the visible part: visible (10, 10, 5, 5) within source (0,
    // 0, 32, 32) yields (9, 9, 7, 7).
    const TRect<int> around(visible.mX - 1, visible.mY - 1, visible.mWidth + 2, visible.mHeight + 2);
    const TRect<int> shown = srcRect.Intersection(around);
    return shown.mWidth > 0 && shown.mHeight > 0 ? shown : TRect<int>();
}

// Numbers colours in order of first appearance, so pixels 5, 3, 5 give table 5, 3 and indices 0,
// 1, 0. The table needs room for 256 entries and indices for each pixel. After a false return both
// are partly written and must be discarded, as Palletize does.
bool Quantize8Bit(const uint32_t* src, int width, int height, unsigned char* indices, uint32_t* table)
{
    struct Entry {
        uint32_t value;
        int      colour;
    };
    const size_t n = PixelCount(width, height);
    std::vector<Entry> sorted;
    sorted.reserve(256);
    int count = 0;
    if (n > 0) {
        table[0] = src[0];
        indices[0] = 0;
        sorted.push_back({src[0], 0});
        count = 1;
    }
    for (size_t i = 1; i < n; ++i) {
        const uint32_t value = src[i];
        // Binary search over the colours sorted by value; when it fails, low is the place where
        // the new one keeps that order.
        int low = 0;
        int high = static_cast<int>(sorted.size()) - 1;
        int found = -1;
        while (low <= high) {
            const int probe = (low + high) / 2;
            if (value < sorted[static_cast<size_t>(probe)].value)
                high = probe - 1;
            else if (value > sorted[static_cast<size_t>(probe)].value)
                low = probe + 1;
            else {
                found = sorted[static_cast<size_t>(probe)].colour;
                break;
            }
        }
        if (found < 0) {
            // Tested before adding, so the 257th colour is refused and each index fits in a byte.
            if (count == 256)
                return false;
            if (low < static_cast<int>(sorted.size()) && sorted[static_cast<size_t>(low)].value < value)
                ++low;
            sorted.insert(sorted.begin() + low, Entry{value, count});
            table[count] = value;
            found = count;
            ++count;
        }
        indices[i] = static_cast<unsigned char>(found);
    }
    // Unused entries would otherwise be read uninitialised by CommitBits.
    const uint32_t filler = count > 0 ? table[0] : 0;
    // Repeating a colour already in use keeps the alpha flags true to the pixels; a zero filler
    // would report transparency in an opaque image.
    for (int i = count; i < 256; ++i)
        table[i] = filler;
    return true;
}

} // namespace Talvo
