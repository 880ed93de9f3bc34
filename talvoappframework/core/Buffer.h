#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Talvo {

/// Growable byte store with separate read and write cursors counted in bits.
/// The bit layout is a stored format (settings, demos, crash records): bit n
/// of the stream is bit n % 8 of byte n / 8, multi-byte integers are
/// little-endian, strings are a 16-bit length and their bytes.
/// Reading past the end yields zeros; AtEnd() is the caller's test.
class Buffer {
public:
    Buffer();
    virtual ~Buffer();

    void Clear();

    /// Bytes holding valid bits: (mBitLength + 7) / 8.
    int GetDataLen() const;
    /// Null while the storage is empty.
    const uint8_t* GetDataPtr() const;

    void SeekFront() const;
    bool AtEnd() const;

    /// Appends bits 0 .. count - 1 of value, lowest first; count is 0..32.
    void WriteNumBits(int value, int count);
    void WriteByte(uint8_t b);
    int WriteBytes(const uint8_t* p, int n);
    void WriteShort(int16_t v);
    void WriteLong(int32_t v);
    /// The length goes out as its low 16 bits: longer than 32,767 bytes
    /// reads back as an empty string.
    void WriteString(const std::string& s);
    void WriteBoolean(bool b);

    /// Stops early at the end of the byte storage; with signExtend, a last
    /// bit of 1 fills bits count .. 31.
    int32_t ReadNumBits(int count, bool signExtend) const;
    /// 0 without moving when the byte is not all there.
    uint8_t ReadByte() const;
    int ReadBytes(uint8_t* p, int n) const;
    int16_t ReadShort() const;
    int32_t ReadLong() const;
    std::string ReadString() const;
    bool ReadBoolean() const;

    std::vector<uint8_t> mData;
    int mBitLength;        // largest write position reached
    mutable int mReadBit;  // reads move it, so const buffers can be read
    int mWriteBit;
};

} // namespace Talvo
