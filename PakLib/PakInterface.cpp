/*
 * Reads files out of masked packs held in memory, behind calls shaped like stdio. AddPakFile loads
 * a pack, reads its table through the same FOpen and FRead that callers use, and adds a record per
 * file to mEntries. FOpen points a PFILE at such a record, or else at a plain FILE, and the other
 * file methods branch on mEntry. The p_ functions at the end ask GetPakPtr for a layer and use
 * stdio when it gives none.
 */
#include "PakLib/PakInterface.h"

#include "PakLib/ResourceFolder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <strings.h>
#include <unistd.h>

namespace Talvo {

PakInterface* gPakInterface = new PakInterface;

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

char Upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string UpperCase(std::string s)
{
    for (char& c : s)
        c = Upper(c);
    return s;
}

bool IsReadMode(const char* mode)
{
    return strcasecmp(mode, "r") == 0 || strcasecmp(mode, "rb") == 0 ||
           strcasecmp(mode, "rt") == 0;
}

std::string CurrentFolder()
{
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Little-endian number of n bytes, read through the layer.
bool ReadNumber(PakInterface& pak, PFILE* f, int n, uint64_t& value)
{
    // n may be at most 8. The loop starts from the last byte, so 01 02 00 00 gives 0x201, or 513;
    // a short read leaves value untouched.
    uint8_t bytes[8];
    if (pak.FRead(bytes, 1, n, f) != n)
        return false;
    value = 0;
    for (int i = n - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return true;
}

uint32_t LittleEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct TableEntry {
    std::string name;
    uint64_t    size;
    uint64_t    time;
};

enum class TableResult { Ok, Truncated };

// Reads the file table up to its end marker (or the end of the data).
TableResult ReadTable(PakInterface& pak, PFILE* f, std::vector<TableEntry>& entries)
{
    // An entry is a flag byte, a length byte, the name, 4 bytes of size and 8 of time: 17 bytes
    // for a three-letter name. Data that ends before a flag byte is a normal end; later it is
    // Truncated.
    for (;;) {
        uint8_t flags;
        if (pak.FRead(&flags, 1, 1, f) != 1 || (flags & 0x80) != 0)
            return TableResult::Ok;
        uint8_t length;
        if (pak.FRead(&length, 1, 1, f) != 1)
            return TableResult::Truncated;
        TableEntry entry;
        entry.name.resize(length);
        if (length > 0 && pak.FRead(entry.name.data(), 1, length, f) != length)
            return TableResult::Truncated;
        if (!ReadNumber(pak, f, 4, entry.size) || !ReadNumber(pak, f, 8, entry.time))
            return TableResult::Truncated;
        entries.push_back(std::move(entry));
    }
}

} // namespace

std::string FixFileName(const std::string& name)
{
    std::string in = name;
    if (in.size() > 1 && in[1] == ':') {
        const std::string prefix = CurrentFolder() + "\\";
        if (in.size() >= prefix.size() &&
            strncasecmp(in.c_str(), prefix.c_str(), prefix.size()) == 0)
            in.erase(0, prefix.size());
    }

    std::string out;
    // "data\sub/../x.txt" gives "DATA\X.TXT": at ".." the output "DATA\SUB\" is cut back to
    // "DATA\", and the flag stays set so that the slash after ".." adds nothing. A name that
    // begins with ".." keeps it, as no separator came before.
    bool afterSeparator = false;
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (IsSeparator(c)) {
            if (!afterSeparator)
                out += '\\';
            afterSeparator = true;
        } else if (c == '.' && afterSeparator && i + 1 < in.size() && in[i + 1] == '.') {
            // ".." goes back over the previous component, but the first
            // character always stays.
            if (!out.empty())
                out.pop_back();
            const size_t slash = out.rfind('\\');
            out.resize(slash == std::string::npos ? std::min<size_t>(out.size(), 1) : slash + 1);
            ++i;
        } else {
            out += Upper(c);
            afterSeparator = false;
        }
    }
    return out;
}

PakInterface::~PakInterface()
{
    for (PakCollection& pack : mPacks)
        if (pack.mPackFile != nullptr)
            std::fclose(pack.mPackFile);
}

bool PakInterface::AddPakFile(const std::string& name)
{
    FILE* file = Mac_fopen(name.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::rewind(file);
    // Records address bytes with ints, so a pack must fit that range.
    if (length < 0 || length > INT_MAX) {
        std::fclose(file);
        return false;
    }
    // The header first: a file that is no pack is neither read whole nor kept.
    uint8_t header[8];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
        std::fclose(file);
        return false;
    }
    for (uint8_t& b : header)
        b ^= kPakMask;
    if (LittleEndian32(header) != kPakMagic || LittleEndian32(header + 4) != kPakVersion) {
        std::fclose(file);
        return false;
    }
    // The header is read again so that mBytes starts at the file's first byte and record offsets
    // need no correction.
    std::rewind(file);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::fclose(file);
        return false;
    }

    // From here the pack owns the FILE and the destructor closes it, so the later failures return
    // without fclose.
    PakCollection& pack = mPacks.emplace_back();
    pack.mPackFile = file;
    pack.mBytes = std::move(bytes);

    // Keyed as FOpen will look it up, so the table is always read through
    // the layer (unmasked), whatever separators the name holds.
    PakRecord& self = mEntries[FixFileName(name)];
    // This record spans the pack from byte 0, so a position in f is also an offset into mBytes,
    // and FTell can give the start of the file data.
    self = PakRecord{&pack, name, 0, 0, static_cast<int>(length)};

    PFILE* f = FOpen(name.c_str(), "rb");
    if (f == nullptr)
        return false;
    FSeek(f, sizeof header, SEEK_SET);  // the table follows the header checked above

    // Entries are checked whole before any is registered, so a damaged
    // table cannot leave records that address bytes past the pack's end.
    std::vector<TableEntry> entries;
    const TableResult result = ReadTable(*this, f, entries);
    const uint64_t tableEnd = static_cast<uint64_t>(FTell(f));
    FClose(f);
    if (result != TableResult::Ok)
        return false;
    // Files lie back to back behind the table: if it ends at 100 and the sizes are 10 and 20, they
    // start at 100 and 110 and the pack needs 130 bytes. Checking after each addition of a 32-bit
    // size keeps the sum from wrapping.
    uint64_t offset = tableEnd;
    for (const TableEntry& entry : entries) {
        offset += entry.size;
        if (offset > static_cast<uint64_t>(length))
            return false;
    }

    offset = tableEnd;
    for (const TableEntry& entry : entries) {
        // A name already present is replaced, so the entry added last wins. The int casts lose
        // nothing, as the loop above held offset within length.
        mEntries[UpperCase(entry.name)] = PakRecord{&pack, entry.name, entry.time,
                                                    static_cast<int>(offset),
                                                    static_cast<int>(entry.size)};
        offset += entry.size;
    }
    return true;
}

PFILE* PakInterface::FOpen(const char* name, const char* mode)
{
    if (name == nullptr || mode == nullptr)
        return nullptr;
    if (IsReadMode(mode)) {
        const auto found = mEntries.find(FixFileName(name));
        if (found != mEntries.end()) {
            PFILE* f = new PFILE;
            // Map nodes stay put when more entries are added, so this pointer remains good across
            // later AddPakFile calls.
            f->mEntry = &found->second;
            return f;
        }
    }
    // The name is tried only as given; the fallback to the resource folder belongs to Mac_fopen,
    // which p_fopen uses.
    FILE* file = std::fopen(name, mode);
    if (file == nullptr)
        return nullptr;
    PFILE* f = new PFILE;
    f->mFile = file;
    return f;
}

int PakInterface::FClose(PFILE* f)
{
    if (f->mEntry == nullptr)
        std::fclose(f->mFile);
    delete f;
    return 0;
}

// Unlike fseek, this keeps a pack position within 0 to mDataSize, which FRead relies on: with 100
// bytes, SEEK_END with 5 stops at 100 and with -30 at 70. An unknown origin leaves the position
// alone.
int PakInterface::FSeek(PFILE* f, long offset, int origin)
{
    if (f->mEntry == nullptr)
        return std::fseek(f->mFile, offset, origin);
    // Clamped first so that the sums below cannot overflow.
    const long long step = std::clamp<long long>(offset, -(1LL << 40), 1LL << 40);
    long long pos;
    switch (origin) {
    case SEEK_SET: pos = step; break;
    case SEEK_CUR: pos = f->mPos + step; break;
    case SEEK_END: pos = f->mEntry->mDataSize + step; break;
    default: return -1;
    }
    f->mPos = static_cast<int>(std::clamp<long long>(pos, 0, f->mEntry->mDataSize));
    return 0;
}

long PakInterface::FTell(PFILE* f)
{
    if (f->mEntry == nullptr)
        return std::ftell(f->mFile);
    return f->mPos;
}

int PakInterface::FRead(void* buffer, int size, int count, PFILE* f)
{
    if (f->mEntry == nullptr)
        return static_cast<int>(std::fread(buffer, size, count, f->mFile));
    if (size < 1 || count < 1)
        return 0;
    const PakRecord& record = *f->mEntry;
    const long long wanted = static_cast<long long>(size) * count;
    // A last partial item is copied and passed over but not counted: with 10 bytes left, size 4
    // and count 3 copy 10 bytes and return 2.
    const int n = static_cast<int>(std::min<long long>(wanted, record.mDataSize - f->mPos));
    const uint8_t* from = record.mPack->mBytes.data() + record.mDataStart + f->mPos;
    uint8_t* to = static_cast<uint8_t*>(buffer);
    // XOR with the mask undoes itself: a stored 0x37 becomes 0xC0. mBytes stays masked, so the
    // same bytes can be read again.
    for (int i = 0; i < n; ++i)
        to[i] = from[i] ^ kPakMask;
    f->mPos += n;
    return n / size;
}

int PakInterface::FGetC(PFILE* f)
{
    if (f->mEntry == nullptr)
        return std::fgetc(f->mFile);
    const PakRecord& record = *f->mEntry;
    while (f->mPos < record.mDataSize) {
        const uint8_t c = record.mPack->mBytes[record.mDataStart + f->mPos++] ^ kPakMask;
        // Dropping '\r' turns "\r\n" into "\n", but mPos still counts it, so FTell can run ahead
        // of the characters returned.
        if (c != '\r')
            return c;
    }
    return -1;
}

int PakInterface::UnGetC(int c, PFILE* f)
{
    if (f->mEntry == nullptr)
        return std::ungetc(c, f->mFile);
    // c is not stored: the next read returns what the pack holds one byte back, so only the
    // character just read can be put back.
    f->mPos = std::max(f->mPos - 1, 0);
    return c;
}

char* PakInterface::FGetS(char* buffer, int size, PFILE* f)
{
    if (f->mEntry == nullptr)
        return std::fgets(buffer, size, f->mFile);
    if (size < 1)
        return nullptr;
    const PakRecord& record = *f->mEntry;
    int i = 0;
    // One byte is kept for the terminator, and a dropped '\r' takes no room: with size 4,
    // "ab\r\ncd" gives "ab\n" and leaves "cd" for the next call.
    while (i < size - 1) {
        if (f->mPos >= record.mDataSize) {
            if (i == 0)
                return nullptr;
            break;
        }
        const char c = static_cast<char>(record.mPack->mBytes[record.mDataStart + f->mPos++] ^ kPakMask);
        if (c != '\r')
            buffer[i++] = c;
        if (c == '\n')
            break;
    }
    buffer[i] = '\0';
    return buffer;
}

int PakInterface::FEof(PFILE* f)
{
    if (f->mEntry == nullptr)
        return std::feof(f->mFile);
    return f->mPos >= f->mEntry->mDataSize ? 1 : 0;
}

bool PakInterface::PFindNext(PFindData* find, _WIN32_FIND_DATA* out)
{
    auto it = mEntries.begin();
    // An entry may have an empty name, so an empty key does not mean "not started".
    if (find->mFoundAny) {
        // Keys are never removed, so the last one is found again and the walk goes on, in key
        // order, with the one after it.
        it = mEntries.find(find->mLastKey);
        if (it == mEntries.end())
            return false;
        ++it;
    }
    // Only the first '*' is a wildcard; what follows is compared literally, except ".*", which
    // also fits names without a dot.
    const size_t star = find->mCriteria.find('*');
    if (star == std::string::npos)
        return false;
    const std::string prefix = find->mCriteria.substr(0, star);
    const std::string suffix = find->mCriteria.substr(star + 1);

    for (; it != mEntries.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The length test keeps prefix and suffix from sharing characters: "AB*BC" does not fit
        // "ABC", which has 3 of the 4 needed. The '*' also spans backslashes, so files in
        // subfolders can fit.
        const bool fits = suffix.empty() || suffix == ".*" ||
                          (key.size() >= prefix.size() + suffix.size() &&
                           key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0);
        if (!fits)
            continue;
        if (out != nullptr) {
            // Packs hold files only, so nothing is reported as a folder.
            const std::string& name = it->second.mEntryName;
            const size_t slash = name.rfind('\\');
            out->attributes = 0;
            out->fileName = slash == std::string::npos ? name : name.substr(slash + 1);
            out->fileSize = static_cast<uint32_t>(it->second.mDataSize);
        }
        find->mLastKey = key;
        find->mFoundAny = true;
        return true;
    }
    return false;
}

void* PakInterface::FindFirstFile(const char* pattern, _WIN32_FIND_DATA* out)
{
    if (pattern == nullptr)
        return nullptr;
    PFindData* find = new PFindData;
    find->mCriteria = FixFileName(pattern);
    if (PFindNext(find, out))
        return find;
    find->mPlainSearch = Talvo::FindFirstFile(find->mCriteria, out);
    if (find->mPlainSearch != nullptr)
        return find;
    delete find;
    return nullptr;
}

bool PakInterface::FindNextFile(void* handle, _WIN32_FIND_DATA* out)
{
    PFindData* find = static_cast<PFindData*>(handle);
    if (find == nullptr)
        return false;
    // A set mPlainSearch means the packs are used up, so they are not asked again. The qualifier
    // is needed because the member of the same name hides the free function.
    if (find->mPlainSearch != nullptr)
        return Talvo::FindNextFile(find->mPlainSearch, out);
    if (PFindNext(find, out))
        return true;
    find->mPlainSearch = Talvo::FindFirstFile(find->mCriteria, out);
    return find->mPlainSearch != nullptr;
}

bool PakInterface::FindClose(void* handle)
{
    PFindData* find = static_cast<PFindData*>(handle);
    if (find == nullptr)
        return false;
    Talvo::FindClose(find->mPlainSearch);
    delete find;
    return true;
}

PakInterfaceBase* GetPakPtr()
{
    // Null keeps the p_ functions away from packs registered in gPakInterface. A layer returned
    // here must stay while its files are open, since a PFILE on a pack record has a null mFile,
    // useless to the stdio branches.
    return nullptr;
}

} // namespace Talvo

PFILE* p_fopen(const char* name, const char* mode)
{
    if (Talvo::PakInterfaceBase* pak = Talvo::GetPakPtr())
        return pak->FOpen(name, mode);
    FILE* file = Talvo::Mac_fopen(name, mode);
    if (file == nullptr)
        return nullptr;
    PFILE* f = new PFILE;
    f->mFile = file;
    return f;
}

int p_fclose(PFILE* f)
{
    if (Talvo::PakInterfaceBase* pak = Talvo::GetPakPtr())
        return pak->FClose(f);
    // The PFILE goes even when fclose fails, and the failure is passed on, whereas the layer's
    // FClose returns 0 regardless.
    const int result = std::fclose(f->mFile);
    delete f;
    return result;
}

int p_fread(void* buffer, int size, int count, PFILE* f)
{
    if (Talvo::PakInterfaceBase* pak = Talvo::GetPakPtr())
        return pak->FRead(buffer, size, count, f);
    return static_cast<int>(std::fread(buffer, size, count, f->mFile));
}

int p_fseek(PFILE* f, long offset, int origin)
{
    if (Talvo::PakInterfaceBase* pak = Talvo::GetPakPtr())
        return pak->FSeek(f, offset, origin);
    return std::fseek(f->mFile, offset, origin);
}

long p_ftell(PFILE* f)
{
    if (Talvo::PakInterfaceBase* pak = Talvo::GetPakPtr())
        return pak->FTell(f);
    return std::ftell(f->mFile);
}

int p_fgetc(PFILE* f)
{
    if (Talvo::PakInterfaceBase* pak = Talvo::GetPakPtr())
        return pak->FGetC(f);
    // A '\r' comes through here, while the layer drops it from pack records, so callers can meet
    // both line endings.
    return std::fgetc(f->mFile);
}

int p_ungetc(int c, PFILE* f)
{
    if (Talvo::PakInterfaceBase* pak = Talvo::GetPakPtr())
        return pak->UnGetC(c, f);
    return std::ungetc(c, f->mFile);
}

char* p_fgets(char* buffer, int size, PFILE* f)
{
    if (Talvo::PakInterfaceBase* pak = Talvo::GetPakPtr())
        return pak->FGetS(buffer, size, f);
    return std::fgets(buffer, size, f->mFile);
}

int p_feof(PFILE* f)
{
    if (Talvo::PakInterfaceBase* pak = Talvo::GetPakPtr())
        return pak->FEof(f);
    // feof turns true only after a read has met the end, while a pack record reports it once its
    // last byte is read.
    return std::feof(f->mFile);
}
