// The pack layer over one file per input: registered as a pack, then every
// name its table holds opened and read in each way the file functions read,
// and the whole pack searched.
#include "PakLib/PakInterface.h"

#include "tests/fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The names in the table, read here independently of the layer (unmasked,
// after the 8-byte header); a damaged table just gives fewer names.
std::vector<std::string> TableNames(const uint8_t* data, size_t size)
{
    std::vector<std::string> names;
    size_t pos = 8;
    while (pos + 2 <= size && ((data[pos] ^ Talvo::kPakMask) & 0x80) == 0) {
        const size_t length = data[pos + 1] ^ Talvo::kPakMask;
        if (pos + 2 + length > size)
            break;
        std::string name(length, '\0');
        for (size_t i = 0; i < length; ++i)
            name[i] = static_cast<char>(data[pos + 2 + i] ^ Talvo::kPakMask);
        names.push_back(name);
        pos += 2 + length + 12;
    }
    return names;
}

void ReadRecord(Talvo::PakInterface& pak, PFILE* f)
{
    const int size = f->mEntry->mDataSize;
    // Whole items only: the bytes of a last partial item are passed over.
    std::vector<char> buffer(4095);
    const int items = static_cast<int>(buffer.size() / 3);
    int total = 0;
    for (;;) {
        const int got = pak.FRead(buffer.data(), 3, items, f);
        if (got < 0 || got > items)
            std::abort();
        total += got * 3;
        if (got == 0)
            break;
    }
    if (total > size || size - total >= 3 || pak.FTell(f) != size || pak.FEof(f) == 0)
        std::abort();

    pak.FSeek(f, 0, SEEK_SET);
    char line[64];
    int lines = 0;
    while (pak.FGetS(line, sizeof line, f) != nullptr)
        if (++lines > size)
            std::abort();  // every line consumes a byte
    if (pak.FEof(f) == 0)
        std::abort();

    pak.FSeek(f, -(size / 2) - 1, SEEK_END);
    int c;
    int chars = 0;
    while ((c = pak.FGetC(f)) != -1) {
        if (c < 0 || c > 255 || ++chars > size + 1)  // one byte is pushed back
            std::abort();
        if (chars == 1)
            pak.UnGetC(c, f);
    }
    pak.FSeek(f, 1L << 40, SEEK_CUR);
    if (pak.FTell(f) != size)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TalvoFuzz::WriteInput(data, size, "main.pak");
    Talvo::PakInterface pak;
    const bool added = pak.AddPakFile(path);

    if (added) {
        for (const std::string& name : TableNames(data, size)) {
            PFILE* f = pak.FOpen(name.c_str(), "rb");
            if (f == nullptr)
                continue;  // a name FixFileName changes opens no record
            if (f->mEntry != nullptr)
                ReadRecord(pak, f);
            pak.FClose(f);
        }
        (void)Talvo::FixFileName(std::string(reinterpret_cast<const char*>(data), size));
    }

    // Each record is found once; the plain search after the packs ends too.
    for (const char* pattern : {"*", "*.*", "A*", "*.TXT"}) {
        Talvo::_WIN32_FIND_DATA found;
        void* handle = pak.FindFirstFile(pattern, &found);
        if (handle == nullptr)
            continue;
        size_t count = 1;
        while (pak.FindNextFile(handle, &found))
            if (++count > size + 100000)
                std::abort();
        pak.FindClose(handle);
    }
    return 0;
}
