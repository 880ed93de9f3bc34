/*
 * Turns a demo between its fields and one flat byte vector. Build writes the id, version, seed,
 * product version, name/value block, update count and stream in that order, and Parse reads them
 * back in the same order, so a change to one needs the matching change in the other. PutLong and
 * Reader handle the plain little-endian fields, while the name/value block goes through a Buffer
 * of its own and is stored behind its length. Parse fills the members as it goes and stops at the
 * first check that fails.
 */
#include "talvoappframework/app/DemoFile.h"

#include <algorithm>

namespace Talvo {

namespace {

// Shifts instead of copying memory, so the byte order does not depend on the host: 0x42BEEF78 goes
// out as 78 EF BE 42.
void PutLong(std::vector<uint8_t>* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads from a byte vector; every read says whether the bytes were there.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}

    bool Long(uint32_t* value)
    {
        // A read that fails leaves both the position and the output untouched.
        if (Remaining() < 4)
            return false;
        *value = 0;
        for (int i = 0; i < 4; ++i)
            *value |= static_cast<uint32_t>(mBytes[mPos + static_cast<size_t>(i)]) << (8 * i);
        mPos += 4;
        return true;
    }
    bool Short(uint16_t* value)
    {
        if (Remaining() < 2)
            return false;
        *value = static_cast<uint16_t>(mBytes[mPos] | (mBytes[mPos + 1] << 8));
        mPos += 2;
        return true;
    }
    bool Bytes(size_t n, std::vector<uint8_t>* out)
    {
        if (Remaining() < n)
            return false;
        out->assign(mBytes.begin() + static_cast<std::ptrdiff_t>(mPos),
                    mBytes.begin() + static_cast<std::ptrdiff_t>(mPos + n));
        mPos += n;
        return true;
    }
    // Cannot wrap below zero, because each read checks this count before it moves mPos.
    size_t Remaining() const { return mBytes.size() - mPos; }

private:
    // Held by reference: the vector must outlive the reader and keep its size meanwhile.
    const std::vector<uint8_t>& mBytes;
    size_t mPos = 0;
};

} // namespace

std::vector<uint8_t> DemoFile::Build() const
{
    std::vector<uint8_t> out;
    PutLong(&out, kFileId);
    PutLong(&out, mVersion);
    PutLong(&out, mSeed);
    // The reader takes at most 255 bytes of the version; write no more.
    const size_t versionLength = std::min<size_t>(mProductVersion.size(), 255);
    out.push_back(static_cast<uint8_t>(versionLength));
    // High byte of the 16-bit length that Parse reads with Short; it is zero because the length is
    // capped at 255.
    out.push_back(0);
    out.insert(out.end(), mProductVersion.begin(), mProductVersion.begin() + static_cast<std::ptrdiff_t>(versionLength));

    Buffer header;
    header.WriteLong(static_cast<int32_t>(mNameValueList.size()));
    for (const auto& [name, value] : mNameValueList) {
        header.WriteString(name);
        header.WriteLong(value);
    }
    // The length goes before the block, so the block has to be finished in its own buffer first.
    PutLong(&out, static_cast<uint32_t>(header.GetDataLen()));
    if (header.GetDataLen() > 0)
        out.insert(out.end(), header.GetDataPtr(), header.GetDataPtr() + header.GetDataLen());

    PutLong(&out, static_cast<uint32_t>(mUpdateCount));
    if (mStream.GetDataLen() > 0)
        out.insert(out.end(), mStream.GetDataPtr(), mStream.GetDataPtr() + mStream.GetDataLen());
    return out;
}

bool DemoFile::Parse(const std::vector<uint8_t>& bytes, const std::string& productVersion, std::string* error)
{
    Reader reader(bytes);
    uint32_t id = 0;
    if (!reader.Long(&id) || id != kFileId) {
        *error = "Invalid demo file.";
        return false;
    }
    uint16_t versionLength = 0;
    std::vector<uint8_t> versionBytes;
    if (!reader.Long(&mVersion) || !reader.Long(&mSeed) || !reader.Short(&versionLength) ||
        !reader.Bytes(std::min<uint16_t>(versionLength, 255), &versionBytes)) {
        *error = "Invalid demo file.";
        return false;
    }
    mProductVersion.assign(versionBytes.begin(), versionBytes.end());
    // The match is exact, so a demo from any other product version is refused before its commands
    // are looked at.
    if (mProductVersion != productVersion) {
        *error = "This demo file appears to be for '" + mProductVersion + "'";
        return false;
    }

    // Cleared ahead of the version test, so a file below version 2, which has no block, ends with
    // an empty list and not the previous one.
    mNameValueList.clear();
    if (mVersion >= 2) {
        uint32_t blockLength = 0;
        // Equality fails too, since the update count must still follow the block. This check also
        // guarantees that the Bytes call below succeeds.
        if (!reader.Long(&blockLength) || blockLength >= reader.Remaining()) {
            *error = "Invalid demo file.";
            return false;
        }
        std::vector<uint8_t> block;
        reader.Bytes(blockLength, &block);
        Buffer header;
        header.WriteBytes(block.data(), static_cast<int>(block.size()));
        const int32_t count = header.ReadLong();
        // Bounded by the block: a huge count stops at its end.
        int32_t read = 0;
        while (read < count && !header.AtEnd()) {
            std::string name = header.ReadString();
            const int32_t value = header.ReadLong();
            mNameValueList.emplace_back(std::move(name), value);
            ++read;
        }
        // A block that ends before its promised pairs is an error: count 5 with 3 pairs fails. A
        // zero or negative count skips the loop and passes with an empty list.
        if (read < count) {
            *error = "Invalid demo file.";
            return false;
        }
    }

    uint32_t updates = 0;
    // At least one stream byte must follow the count.
    if (!reader.Long(&updates) || reader.Remaining() == 0) {
        *error = "Invalid demo file.";
        return false;
    }
    mUpdateCount = static_cast<int32_t>(updates);
    std::vector<uint8_t> stream;
    reader.Bytes(reader.Remaining(), &stream);
    mStream.Clear();
    mStream.WriteBytes(stream.data(), static_cast<int>(stream.size()));
    mStream.SeekFront();
    return true;
}

} // namespace Talvo
