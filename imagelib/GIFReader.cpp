#include "imagelib/ImageReaders.h"

#include "imagelib/Image.h"
#include "PakLib/PakInterface.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace ImageLib {

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kStackSize = kMaxCodes + 1;
constexpr int kNoTransparency = -1;
constexpr int kExtensionGraphicControl = 0xF9;

// The palette always has 256 entries: indices past the file's table (or any
// index when the file has no table) read as transparent black.
using Palette = uint32_t[256];

/// Reads one data sub-block into buffer (256 bytes); returns the bytes read,
/// 0 at the end of a sequence or of the file.
int ReadBlobBlock(PFILE* file, uint8_t* buffer)
{
    const int length = p_fgetc(file);
    if (length <= 0)
        return 0;
    return p_fread(buffer, 1, length, file);
}

bool ReadU16(PFILE* file, unsigned* value)
{
    const int lo = p_fgetc(file);
    const int hi = p_fgetc(file);
    if (lo == EOF || hi == EOF)
        return false;
    *value = static_cast<unsigned>(lo) | (static_cast<unsigned>(hi) << 8);
    return true;
}

bool ReadColorTable(PFILE* file, unsigned flags, Palette palette)
{
    const int entries = 1 << ((flags & 7) + 1);
    uint8_t rgb[256 * 3];
    if (p_fread(rgb, 3, entries, file) != entries)
        return false;
    std::memset(palette, 0, sizeof(Palette));
    for (int i = 0; i < entries; ++i)
        palette[i] = 0xFF000000u | (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) |
                     uint32_t(rgb[i * 3 + 2]);
    return true;
}

/// The variable-length LZW code stream of one image, read sub-block by
/// sub-block and expanded into palette indices.
class LzwDecoder {
public:
    LzwDecoder(PFILE* file, int minCodeSize)
        : mFile(file),
          mMinCodeSize(minCodeSize),
          mClear(1 << minCodeSize),
          mEnd(mClear + 1),
          mPrefix(new uint16_t[kMaxCodes]()),
          mSuffix(new uint8_t[kMaxCodes]()),
          mStack(new uint8_t[kStackSize]())
    {
        for (int code = 0; code < mClear; ++code)
            mSuffix[code] = static_cast<uint8_t>(code);
        Reset();
    }

    /// The next palette index, or false when the stream stops (damaged or at
    /// its end); after a stop every later call is false too.
    bool Next(uint8_t* index)
    {
        while (mTop == 0) {
            if (mStopped || !Produce()) {
                mStopped = true;
                return false;
            }
        }
        *index = mStack[--mTop];
        return true;
    }

private:
    void Reset()
    {
        mCodeSize = mMinCodeSize + 1;
        mCodeMask = (1 << mCodeSize) - 1;
        mNextFree = mClear + 2;
        mPrevious = -1;
    }

    // A damaged stream can chain codes into a cycle; a full stack stops it.
    bool Push(uint8_t value)
    {
        if (mTop >= kStackSize)
            return false;
        mStack[mTop++] = value;
        return true;
    }

    bool ReadCode(int* code)
    {
        while (mBitCount < mCodeSize) {
            if (mBlockPos >= mBlockLength) {
                mBlockLength = ReadBlobBlock(mFile, mBlock);
                mBlockPos = 0;
                if (mBlockLength == 0)
                    return false;
            }
            mBits |= uint32_t(mBlock[mBlockPos++]) << mBitCount;
            mBitCount += 8;
        }
        *code = static_cast<int>(mBits & uint32_t(mCodeMask));
        mBits >>= mCodeSize;
        mBitCount -= mCodeSize;
        return true;
    }

    /// Decodes codes until at least one index is on the stack; false on a stop.
    bool Produce()
    {
        for (;;) {
            int code;
            if (!ReadCode(&code))
                return false;
            if (code > mNextFree || code == mEnd)
                return false;
            if (code == mClear) {
                Reset();
                continue;
            }
            if (mPrevious < 0) {
                if (!Push(mSuffix[code]))
                    return false;
                mPrevious = code;
                mFirst = code & 0xFF;
                return true;
            }
            const int incoming = code;
            if (code >= mNextFree) {
                if (!Push(static_cast<uint8_t>(mFirst)))
                    return false;
                code = mPrevious;
            }
            while (code >= mClear) {
                if (!Push(mSuffix[code]))
                    return false;
                code = mPrefix[code];
            }
            mFirst = mSuffix[code];
            if (!Push(static_cast<uint8_t>(mFirst)))
                return false;
            // A full table takes no more entries: codes go on at 12 bits,
            // with the table as it is, until a clear code.
            if (mNextFree < kMaxCodes) {
                mPrefix[mNextFree] = static_cast<uint16_t>(mPrevious);
                mSuffix[mNextFree] = static_cast<uint8_t>(mFirst);
                ++mNextFree;
                if ((mNextFree & mCodeMask) == 0 && mNextFree < kMaxCodes) {
                    ++mCodeSize;
                    mCodeMask += mNextFree;
                }
            }
            mPrevious = incoming;
            return true;
        }
    }

    PFILE*                      mFile;
    const int                   mMinCodeSize;
    const int                   mClear;
    const int                   mEnd;
    std::unique_ptr<uint16_t[]> mPrefix;
    std::unique_ptr<uint8_t[]>  mSuffix;
    std::unique_ptr<uint8_t[]>  mStack;
    int                         mTop = 0;
    int                         mCodeSize = 0;
    int                         mCodeMask = 0;
    int                         mNextFree = 0;
    int                         mPrevious = -1;
    int                         mFirst = 0;
    uint32_t                    mBits = 0;
    int                         mBitCount = 0;
    uint8_t                     mBlock[256] = {};
    int                         mBlockLength = 0;
    int                         mBlockPos = 0;
    bool                        mStopped = false;
};

/// Rows in the order the file stores them: natural, or the four interlace passes.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            rows.push_back(y);
    return rows;
}

Image* DecodeImage(PFILE* file, const Palette globalPalette, int transparent)
{
    unsigned left, top, width, height;
    if (!ReadU16(file, &left) || !ReadU16(file, &top) || !ReadU16(file, &width) || !ReadU16(file, &height))
        return nullptr;
    const int flags = p_fgetc(file);
    if (flags == EOF)
        return nullptr;

    Palette localPalette;
    const uint32_t* palette = globalPalette;
    if ((flags & 0x80) != 0) {
        if (!ReadColorTable(file, static_cast<unsigned>(flags), localPalette))
            return nullptr;
        palette = localPalette;
    }
    if (!IsAcceptedSize(width, height))
        return nullptr;

    // Larger sizes would overflow the 4096-entry tables.
    const int minCodeSize = p_fgetc(file);
    if (minCodeSize < 1 || minCodeSize > 11)
        return nullptr;

    LzwDecoder decoder(file, minCodeSize);
    const auto decodeRow = [&](uint32_t* row) {
        for (unsigned x = 0; x < width; ++x) {
            uint8_t index;
            if (!decoder.Next(&index))
                return false;
            row[x] = (index == transparent) ? 0u : palette[index];
        }
        return true;
    };
    // The image is made only once its stream has given a whole first row,
    // so a few bytes claiming a huge image cost no more than that row.
    const std::vector<int> rows = RowOrder(static_cast<int>(height), (flags & 0x40) != 0);
    std::vector<uint32_t> firstRow(width);
    if (!decodeRow(firstRow.data()))
        return nullptr;
    // Pixels a damaged stream leaves undecoded stay transparent black.
    uint32_t* bits = new uint32_t[size_t(width) * height]();
    std::copy(firstRow.begin(), firstRow.end(), bits + size_t(rows[0]) * width);
    for (size_t i = 1; i < rows.size(); ++i)
        if (!decodeRow(bits + size_t(rows[i]) * width))
            break;

    Image* image = new Image;
    image->mWidth = static_cast<int>(width);
    image->mHeight = static_cast<int>(height);
    image->mBits = bits;
    return image;
}

/// Reads the graphic-control sub-blocks; the last non-empty one says whether
/// an index is transparent. Blocks too short to hold the index are ignored.
void ReadGraphicControl(PFILE* file, int* transparent)
{
    uint8_t block[256];
    uint8_t last[256];
    int lastLength = 0;
    int length;
    while ((length = ReadBlobBlock(file, block)) > 0) {
        std::memcpy(last, block, static_cast<size_t>(length));
        lastLength = length;
    }
    if (lastLength >= 4 && (last[0] & 1) != 0)
        *transparent = last[3];
}

void SkipSubBlocks(PFILE* file)
{
    uint8_t block[256];
    while (ReadBlobBlock(file, block) > 0) {
    }
}

Image* ReadGif(PFILE* file)
{
    uint8_t signature[6];
    if (p_fread(signature, 1, 6, file) != 6)
        return nullptr;
    if (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0)
        return nullptr;

    uint8_t screen[7];
    if (p_fread(screen, 1, 7, file) != 7)
        return nullptr;
    Palette globalPalette = {};
    if ((screen[4] & 0x80) != 0 && !ReadColorTable(file, screen[4], globalPalette))
        return nullptr;

    int transparent = kNoTransparency;
    for (;;) {
        const int c = p_fgetc(file);
        if (c == EOF || c == ';')
            return nullptr;
        if (c == '!') {
            const int label = p_fgetc(file);
            if (label == kExtensionGraphicControl)
                ReadGraphicControl(file, &transparent);
            else if (label != EOF)
                SkipSubBlocks(file);
        } else if (c == ',') {
            return DecodeImage(file, globalPalette, transparent);
        }
    }
}

} // namespace

Image* GetGIFImage(const std::string& fileName)
{
    PFILE* file = p_fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    Image* image = ReadGif(file);
    p_fclose(file);
    return image;
}

} // namespace ImageLib
