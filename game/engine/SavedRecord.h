#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <string>

namespace Talvo {

/// Builds a saved-game record field by field: little-endian integers, raw
/// IEEE floats, bools as one byte 0 or 1. Written in one piece by Flush so
/// a failed stream is seen once.
class RecordWriter {
public:
    void Bool(bool v) { mBytes.push_back(v ? '\1' : '\0'); }
    void I16(int16_t v) { Le(static_cast<uint16_t>(v), 2); }
    void I32(int32_t v) { Le(static_cast<uint32_t>(v), 4); }
    void F32(float v)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        Le(bits, 4);
    }
    void F64(double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        Le(bits, 8);
    }
    void Zeros(std::size_t count) { mBytes.append(count, '\0'); }

    const std::string& Bytes() const { return mBytes; }

    /// The bytes written, or 0 when the stream refused them.
    int Flush(std::ofstream* out) const
    {
        if (out == nullptr)
            return 0;
        out->write(mBytes.data(), static_cast<std::streamsize>(mBytes.size()));
        return out->good() ? static_cast<int>(mBytes.size()) : 0;
    }

private:
    void Le(uint64_t v, int count)
    {
        for (int i = 0; i < count; ++i)
            mBytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }

    std::string mBytes;
};

/// Reads a record of known size that was taken from a stream in one piece,
/// or a whole saved game held in memory: it knows the bytes left, and a
/// read past the end gives 0 and marks the reader failed.
class RecordReader {
public:
    explicit RecordReader(const std::string& bytes) : mBytes(bytes) {}

    /// What the stream still holds from its read position; 0 for a failed
    /// stream. Counts are checked against it before anything is made.
    static std::streamoff BytesLeft(std::istream* in)
    {
        if (in == nullptr || !in->good())
            return 0;
        const std::streampos here = in->tellg();
        in->seekg(0, std::ios::end);
        const std::streampos end = in->tellg();
        in->seekg(here);
        if (here < 0 || end < here || !in->good())
            return 0;
        return static_cast<std::streamoff>(end - here);
    }

    /// Reads `size` bytes; a short read leaves `bytes` shorter than asked,
    /// so callers keep their fields when a saved game is truncated.
    static std::string Take(std::ifstream* in, std::size_t size)
    {
        std::string bytes(size, '\0');
        if (in == nullptr)
            return {};
        in->read(bytes.data(), static_cast<std::streamsize>(size));
        bytes.resize(static_cast<std::size_t>(in->gcount()));
        return bytes;
    }

    bool    Bool() { return Le(1) != 0; }
    int16_t I16() { return static_cast<int16_t>(static_cast<uint16_t>(Le(2))); }
    int32_t I32() { return static_cast<int32_t>(static_cast<uint32_t>(Le(4))); }
    float   F32()
    {
        const uint32_t bits = static_cast<uint32_t>(Le(4));
        float v = 0;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    double F64()
    {
        const uint64_t bits = Le(8);
        double v = 0;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    void Skip(std::size_t count)
    {
        if (count > Left()) {
            mFailed = true;
            mPos = mBytes.size();
            return;
        }
        mPos += count;
    }

    std::size_t Left() const { return mBytes.size() - mPos; }
    std::size_t Pos() const { return mPos; }
    /// No read so far ran past the end.
    bool Ok() const { return !mFailed; }

private:
    uint64_t Le(int count)
    {
        if (static_cast<std::size_t>(count) > Left()) {
            mFailed = true;
            mPos = mBytes.size();
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < count; ++i, ++mPos)
            v |= static_cast<uint64_t>(static_cast<unsigned char>(mBytes[mPos])) << (8 * i);
        return v;
    }

    const std::string& mBytes;
    std::size_t        mPos = 0;
    bool               mFailed = false;
};

} // namespace Talvo
