/*
 * Decides whether a buffer is a complete module in one of four formats before a decoder sees it.
 * CheckModuleFile picks the format by its signature, then the matching Whole function walks the
 * headers and demands that the blocks they count or point to lie inside the buffer. Reads go
 * through Bytes, which yields 0 past the end, so a missing field looks like a zero one and the
 * walkers test with Has as well. No sample or pattern data is decoded, and extra bytes after the
 * last block are accepted.
 */
#include "talvoappframework/sound/bass/ModuleFile.h"

#include <algorithm>
#include <cstring>

namespace Talvo {

namespace {

/// Bounds-checked little- and big-endian reads over the file; every offset
/// is 64-bit so that no sum of header fields can wrap.
class Bytes {
public:
    // Borrows the data; the buffer must outlive the object.
    Bytes(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    uint64_t Size() const { return mSize; }
    // Subtracts after the offset test instead of adding, so a huge count cannot wrap round: offset
    // 10 with count 2^64 - 1 in a file of 100 bytes compares against 90 and fails.
    bool Has(uint64_t offset, uint64_t count) const { return offset <= mSize && count <= mSize - offset; }
    bool Is(uint64_t offset, const char* text) const
    {
        const size_t length = std::strlen(text);
        return Has(offset, length) && std::memcmp(mData + offset, text, length) == 0;
    }
    uint8_t  U8(uint64_t offset) const { return Has(offset, 1) ? mData[offset] : 0; }
    uint16_t U16(uint64_t offset) const { return static_cast<uint16_t>(U8(offset) | U8(offset + 1) << 8); }
    uint32_t U32(uint64_t offset) const { return U16(offset) | static_cast<uint32_t>(U16(offset + 2)) << 16; }
    uint16_t U16BE(uint64_t offset) const { return static_cast<uint16_t>(U8(offset) << 8 | U8(offset + 1)); }

private:
    const uint8_t* mData;
    size_t         mSize;
};

bool IsDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

/// Channels of a 31-sample module by its tag at 1080; 0 for a tag we do not know.
int ModChannels(const Bytes& file)
{
    for (const char* tag : {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4", "EXO4"})
        if (file.Is(1080, tag))
            return 4;
    for (const char* tag : {"FLT8", "EXO8", "CD81", "OKTA", "OCTA"})
        if (file.Is(1080, tag))
            return 8;
    const uint8_t a = file.U8(1080), b = file.U8(1081);
    // The digits are the count: 6CHN gives 6, 12CH gives 12, TDZ3 gives 3. A count of 0 is treated
    // like an unknown tag.
    if (IsDigit(a) && file.Is(1081, "CHN"))
        return a - '0';
    if (IsDigit(a) && IsDigit(b) && (file.Is(1082, "CH") || file.Is(1082, "CN")))
        return (a - '0') * 10 + (b - '0');
    if (file.Is(1080, "TDZ") && IsDigit(file.U8(1083)))
        return file.U8(1083) - '0';
    return 0;
}

bool WholeMod(const Bytes& file, int channels)
{
    if (channels < 1 || channels > 99)
        return false;
    // Patterns stored: as many as the played orders name. Some savers store
    // more; counting fewer only lowers the bound.
    const int songLength = std::clamp<int>(file.U8(950), 1, 128);
    // The highest order decides, not how many there are: orders 0, 3, 1 need 4 patterns.
    int patterns = 0;
    for (int i = 0; i < songLength; ++i)
        patterns = std::max(patterns, file.U8(952 + i) + 1);
    // 64 rows of 4 bytes per channel: 4 patterns of 4 channels end at 1084 + 4096 = 5180, where
    // the sample data begins.
    uint64_t end = 1084 + static_cast<uint64_t>(patterns) * 64 * static_cast<uint64_t>(channels) * 4;
    // Sample headers are 30 bytes apart from offset 20; their lengths are big-endian counts of
    // 16-bit words, hence the doubling.
    for (int s = 0; s < 31; ++s)
        end += static_cast<uint64_t>(file.U16BE(20 + s * 30 + 22)) * 2;
    return file.Has(0, end);
}

bool WholeXm(const Bytes& file)
{
    if (file.U16(58) != 0x0104 || !file.Has(60, 20))
        return false;
    const uint64_t headerSize = file.U32(60);
    const unsigned patterns = file.U16(70);
    const unsigned instruments = file.U16(72);
    if (headerSize < 20)
        return false;
    // The header size counts from its own field at 60, so a size of 276 puts the first pattern at
    // 336. Under 20 it would not cover the counts read above.
    uint64_t pos = 60 + headerSize;
    for (unsigned p = 0; p < patterns; ++p) {
        if (!file.Has(pos, 9))
            return false;
        pos += static_cast<uint64_t>(file.U32(pos)) + file.U16(pos + 7);
        if (!file.Has(0, pos))
            return false;
    }
    for (unsigned i = 0; i < instruments; ++i) {
        if (!file.Has(pos, 29))
            return false;
        const unsigned samples = file.U16(pos + 27);
        // Must be read before pos moves on the next line. The field is looked at when the
        // instrument has samples; sizes below 40 are raised to 40, which the loop requires of each
        // header.
        const uint64_t sampleHeaderSize = samples > 0 && file.Has(pos, 33) ? std::max<uint32_t>(file.U32(pos + 29), 40) : 40;
        pos += std::max<uint32_t>(file.U32(pos), 29);
        uint64_t data = 0;
        for (unsigned s = 0; s < samples; ++s) {
            const uint64_t header = pos + s * sampleHeaderSize;
            if (!file.Has(header, 40))
                return false;
            const uint64_t length = file.U32(header);
            const bool packed = file.U8(header + 17) == 0xAD && (file.U8(header + 14) & 0x10) == 0;
            // A packed length of 1001 takes 501 + 16 = 517 bytes. An instrument's sample data
            // follows after its sample headers, so the lengths are summed first and skipped
            // together.
            data += packed ? (length + 1) / 2 + 16 : length;  // 4-bit packed samples are half size
        }
        pos += samples * sampleHeaderSize + data;
        if (!file.Has(0, pos))
            return false;
    }
    return true;
}

bool WholeS3m(const Bytes& file)
{
    const unsigned orders = file.U16(32);
    const unsigned instruments = file.U16(34);
    const unsigned patterns = file.U16(36);
    const uint64_t pointers = 96 + orders;
    if (!file.Has(pointers, 2ull * (instruments + patterns)))
        return false;
    for (unsigned i = 0; i < instruments; ++i) {
        // Pointers count 16-byte units: 0x0020 means offset 512. Zero marks an empty slot.
        const uint64_t at = static_cast<uint64_t>(file.U16(pointers + i * 2)) * 16;
        if (at == 0)
            continue;
        if (!file.Has(at, 80))
            return false;
        if (file.U8(at) != 1)
            continue;  // not a sampled instrument: no data
        // The 24-bit pointer is split, high byte first: 1 and 0x0002 give 0x10002 units, which is
        // offset 0x100020.
        const uint64_t data = (static_cast<uint64_t>(file.U8(at + 13)) << 16 | file.U16(at + 14)) * 16;
        const uint8_t flags = file.U8(at + 31);
        // Flag 4 means 16-bit and flag 2 stereo: a length of 1000 with both takes 4000 bytes.
        const uint64_t bytes = static_cast<uint64_t>(file.U32(at + 16)) * (flags & 4 ? 2 : 1) * (flags & 2 ? 2 : 1);
        if (bytes > 0 && !file.Has(data, bytes))
            return false;
    }
    for (unsigned p = 0; p < patterns; ++p) {
        const uint64_t at = static_cast<uint64_t>(file.U16(pointers + instruments * 2 + p * 2)) * 16;
        if (at == 0)
            continue;  // an empty pattern
        if (!file.Has(at, 2) || !file.Has(at, std::max<uint16_t>(file.U16(at), 2)))
            return false;  // the length counts its own two bytes
    }
    return true;
}

/// Compressed sample data: blocks, each with its byte count first.
bool WholeCompressedItSample(const Bytes& file, uint64_t pos, uint64_t length, bool sixteenBit, int channels)
{
    // Block sizes are in samples and come to 32768 unpacked bytes for both widths. An 8-bit length
    // of 70000 needs three blocks: 32768, 32768 and 4464. A second channel's blocks follow the
    // first's.
    const uint64_t blockLength = sixteenBit ? 0x4000 : 0x8000;
    for (int c = 0; c < channels; ++c) {
        for (uint64_t left = length; left > 0; left -= std::min(left, blockLength)) {
            if (!file.Has(pos, 2))
                return false;
            pos += 2 + static_cast<uint64_t>(file.U16(pos));
            if (!file.Has(0, pos))
                return false;
        }
    }
    return true;
}

bool WholeIt(const Bytes& file)
{
    const unsigned orders = file.U16(32);
    const unsigned instruments = file.U16(34);
    const unsigned samples = file.U16(36);
    const unsigned patterns = file.U16(38);
    // Three tables of 4-byte file offsets follow the order list: instruments, samples, patterns. A
    // zero offset is an empty slot.
    const uint64_t pointers = 192 + orders;
    if (!file.Has(pointers, 4ull * (instruments + samples + patterns)))
        return false;
    // An instrument is 554 bytes in the older layout; the newer one has used
    // 550 of them by the end of its last envelope, and needs no more here.
    for (unsigned i = 0; i < instruments; ++i) {
        const uint64_t at = file.U32(pointers + i * 4);
        if (at != 0 && !file.Has(at, 550))
            return false;
    }
    const uint64_t samplePointers = pointers + instruments * 4ull;
    for (unsigned s = 0; s < samples; ++s) {
        const uint64_t at = file.U32(samplePointers + s * 4);
        if (at == 0)
            continue;
        if (!file.Has(at, 80))
            return false;
        const uint8_t flags = file.U8(at + 18);
        const uint64_t length = file.U32(at + 48);
        const uint64_t data = file.U32(at + 72);
        if ((flags & 1) == 0 || length == 0)
            continue;  // no sample data
        const bool sixteenBit = (flags & 2) != 0;
        const int channels = flags & 4 ? 2 : 1;
        // The length counts unpacked samples, so the stored size is found by walking the blocks.
        if (flags & 8) {
            if (!WholeCompressedItSample(file, data, length, sixteenBit, channels))
                return false;
            continue;
        }
        const bool packed = file.U8(at + 46) == 0xFF && !sixteenBit;
        const uint64_t bytes = packed ? (length + 1) / 2 + 16 : length * (sixteenBit ? 2 : 1) * channels;
        if (!file.Has(data, bytes))
            return false;
    }
    const uint64_t patternPointers = samplePointers + samples * 4ull;
    for (unsigned p = 0; p < patterns; ++p) {
        const uint64_t at = file.U32(patternPointers + p * 4);
        if (at == 0)
            continue;  // an empty pattern
        // The first two bytes of the 8-byte header give the size of the data after it.
        if (!file.Has(at, 8) || !file.Has(at + 8, file.U16(at)))
            return false;
    }
    return true;
}

} // namespace

// A file that bears one signature but fails its walk is not tried as another format. The MOD tag
// is tested last because it sits deep inside the file, where another format's data could match it
// by chance. An empty buffer gives None.
ModuleFormat CheckModuleFile(const uint8_t* data, size_t size)
{
    const Bytes file(data, size);
    if (file.Is(0, "Extended Module: "))
        return WholeXm(file) ? ModuleFormat::Xm : ModuleFormat::None;
    if (file.Is(0, "IMPM"))
        return WholeIt(file) ? ModuleFormat::It : ModuleFormat::None;
    if (file.Is(44, "SCRM"))
        return WholeS3m(file) ? ModuleFormat::S3m : ModuleFormat::None;
    const int channels = ModChannels(file);
    if (channels > 0)
        return WholeMod(file, channels) ? ModuleFormat::Mod : ModuleFormat::None;
    return ModuleFormat::None;
}

// BassMusic::Open compares these names with the decoder's own type string, so the spelling must
// match it exactly.
const char* ModuleFormatName(ModuleFormat format)
{
    switch (format) {
    case ModuleFormat::Mod:
        return "mod";
    case ModuleFormat::Xm:
        return "xm";
    case ModuleFormat::S3m:
        return "s3m";
    case ModuleFormat::It:
        return "it";
    default:
        return "";
    }
}

} // namespace Talvo
