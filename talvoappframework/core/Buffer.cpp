/*
 * Packs values into a byte vector and unpacks them at any bit offset. Writes append at mWriteBit
 * and reads advance mReadBit independently; no type tags are stored, so a reader has to repeat the
 * order and widths the writer used. The multi-byte calls are built on WriteByte and ReadByte and
 * therefore work unaligned too. The write calls keep mData at exactly the bytes mWriteBit needs,
 * which their push_back calls rely on.
 */
#include "talvoappframework/core/Buffer.h"

#include "talvoappframework/core/TalvoAssert.h"

#include <algorithm>

namespace Talvo {

Buffer::Buffer()
    : mBitLength(0)
    , mReadBit(0)
    , mWriteBit(0)
{
}

Buffer::~Buffer() = default;

void Buffer::Clear()
{
    // The cursors have to go back together with the storage: a write position left above 0 would
    // index bytes that are gone.
    mData.clear();
    mBitLength = 0;
    mReadBit = 0;
    mWriteBit = 0;
}

int Buffer::GetDataLen() const
{
    return (mBitLength + 7) / 8;
}

const uint8_t* Buffer::GetDataPtr() const
{
    return mData.empty() ? nullptr : mData.data();
}

void Buffer::SeekFront() const
{
    mReadBit = 0;
}

bool Buffer::AtEnd() const
{
    // Uses >= because ReadByte on a partial last byte moves past the end: with 3 bits written it
    // leaves mReadBit at 8.
    return mReadBit >= mBitLength;
}

void Buffer::WriteNumBits(int value, int count)
{
    TALVO_ASSERT(count >= 0 && count <= 32);
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < count; ++i) {
        // A new byte is due exactly when the position is a multiple of 8. It starts as 0 because
        // the loop sets one bits and merely steps over zero bits.
        if (mWriteBit % 8 == 0)
            mData.push_back(0);
        if ((bits >> i) & 1u)
            mData[mWriteBit / 8] |= static_cast<uint8_t>(1u << (mWriteBit % 8));
        ++mWriteBit;
    }
    mBitLength = std::max(mBitLength, mWriteBit);
}

void Buffer::WriteByte(uint8_t b)
{
    const int k = mWriteBit % 8;
    if (k == 0) {
        mData.push_back(b);
    } else {
        // With k = 3 and b = 0xB1, the low five bits go in as 0x88 and the high three start the
        // next byte as 0x05.
        mData[mWriteBit / 8] |= static_cast<uint8_t>(b << k);
        mData.push_back(static_cast<uint8_t>(b >> (8 - k)));
    }
    mWriteBit += 8;
    mBitLength = std::max(mBitLength, mWriteBit);
}

int Buffer::WriteBytes(const uint8_t* p, int n)
{
    for (int i = 0; i < n; ++i)
        WriteByte(p[i]);
    return n;
}

void Buffer::WriteShort(int16_t v)
{
    const uint16_t u = static_cast<uint16_t>(v);
    WriteByte(static_cast<uint8_t>(u & 0xFF));
    WriteByte(static_cast<uint8_t>(u >> 8));
}

void Buffer::WriteLong(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8)
        WriteByte(static_cast<uint8_t>((u >> shift) & 0xFF));
}

void Buffer::WriteString(const std::string& s)
{
    WriteShort(static_cast<int16_t>(static_cast<uint16_t>(s.size() & 0xFFFF)));
    for (char c : s)
        WriteByte(static_cast<uint8_t>(c));
}

void Buffer::WriteBoolean(bool b)
{
    WriteByte(b ? 1 : 0);
}

int32_t Buffer::ReadNumBits(int count, bool signExtend) const
{
    TALVO_ASSERT(count >= 0 && count <= 32);
    uint32_t result = 0;
    bool lastBit = false;
    for (int i = 0; i < count; ++i) {
        const size_t byteIndex = static_cast<size_t>(mReadBit / 8);
        if (byteIndex >= mData.size())
            break;
        lastBit = ((mData[byteIndex] >> (mReadBit % 8)) & 1u) != 0;
        ++mReadBit;
        if (lastBit)
            result |= 1u << i;
    }
    // The four bits of 1101 read as 13 and, as the last one is set, become -3. At count 32 nothing
    // is left to fill, and a shift by 32 would be undefined.
    if (signExtend && lastBit && count < 32)
        result |= ~0u << count;
    return static_cast<int32_t>(result);
}

uint8_t Buffer::ReadByte() const
{
    // An unaligned read needs the following byte too.
    if (static_cast<size_t>((mReadBit + 7) / 8) >= mData.size())
        return 0;
    const int index = mReadBit / 8;
    const int k = mReadBit % 8;
    uint8_t result;
    if (k == 0)
        result = mData[index];
    else
        result = static_cast<uint8_t>((mData[index] >> k) | (mData[index + 1] << (8 - k)));
    mReadBit += 8;
    return result;
}

int Buffer::ReadBytes(uint8_t* p, int n) const
{
    // Past the end ReadByte supplies zeros, so p is filled for all n and the result does not
    // reveal a short read.
    for (int i = 0; i < n; ++i)
        p[i] = ReadByte();
    return n;
}

int16_t Buffer::ReadShort() const
{
    const uint16_t low = ReadByte();
    const uint16_t high = ReadByte();
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

int32_t Buffer::ReadLong() const
{
    uint32_t u = 0;
    for (int shift = 0; shift < 32; shift += 8)
        u |= static_cast<uint32_t>(ReadByte()) << shift;
    return static_cast<int32_t>(u);
}

std::string Buffer::ReadString() const
{
    const int length = ReadShort();
    std::string s;
    if (length <= 0)
        return s;
    s.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        s.push_back(static_cast<char>(ReadByte()));
    return s;
}

bool Buffer::ReadBoolean() const
{
    return ReadByte() != 0;
}

} // namespace Talvo
