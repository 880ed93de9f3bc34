/*
 * Keeps named byte values in one binary file per registry key and shares the parsed contents
 * across the process. A read or write takes gFileLock, gets the map from CurrentEntries, which
 * parses the file again if its stamp differs, and then looks up or changes a value there. Changes
 * go back through SaveEntries, which serialises the whole map and replaces the file. The typed
 * calls only convert to and from bytes, leaving locking and storage to WriteBinary and ReadValue.
 * The constructor settles mPath; while it is empty, reads, writes and erases return false.
 */
#include "talvoappframework/platform/PreferencesStore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Talvo {

namespace {

using Values = std::map<std::string, std::string>;
using Entries = std::map<std::string, Values>;

// File layout, little-endian, no gaps: the magic, then the entry count and
// per entry its key path, value count and per value its name and bytes;
// every string is a 32-bit length followed by that many bytes.
constexpr char kMagic[8] = {'T', 'L', 'V', 'P', 'R', 'E', 'F', '1'};
// Far above any settings file; a larger file is treated as damaged.
constexpr size_t kMaxFileSize = 16 * 1024 * 1024;
// Applies before hash and extension are added: a cut name has 200 + 9 + 6 = 215 bytes, below the
// 255 that common file systems allow, with room left for the temporary file's suffix.
constexpr size_t kMaxFileNameLength = 200;

// Held across file reading and writing as well as map access. It is not recursive, so the typed
// calls must not take it before calling WriteBinary or ReadValue.
std::mutex gFileLock;

/// What a file looked like when it was last parsed or written; a read that
/// finds the same identity, size and modification time uses the parsed
/// entries as they are.
struct FileStamp {
    bool     exists = false;
    dev_t    device = 0;
    ino_t    inode = 0;
    off_t    size = 0;
    timespec modified = {};

    // Two stamps of a missing file are equal, as their other fields stay zero, so an absent file
    // is not loaded again on every call.
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp StampOf(const std::string& path)
{
    FileStamp stamp;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    return stamp;
}

struct ParsedFile {
    FileStamp stamp;
    Entries   entries;
};

/// Every store file parsed so far, by path; guarded by gFileLock. Stores are
/// made afresh for each call, so the parse outlives them. Never destroyed:
/// a store may still be used while static objects go.
std::map<std::string, ParsedFile>& ParsedFiles()
{
    static auto* files = new std::map<std::string, ParsedFile>;
    return *files;
}

// Low byte first whatever the host's byte order: 300 (0x12C) is appended as 2C 01 00 00.
void PutU32(std::string* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutString(std::string* out, const std::string& s)
{
    PutU32(out, static_cast<uint32_t>(s.size()));
    out->append(s);
}

// Walks a byte string from front to back with bounds checks. It keeps a reference, so the string
// must outlive it. mPos never passes the end, so subtracting it from the size cannot wrap, while
// adding a large stored length to it could where size_t has 32 bits.
class Reader {
public:
    explicit Reader(const std::string& bytes) : mBytes(bytes) {}

    bool U32(uint32_t* value)
    {
        if (mBytes.size() - mPos < 4)
            return false;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(mBytes[mPos + i])) << (8 * i);
        mPos += 4;
        *value = v;
        return true;
    }

    bool String(std::string* s)
    {
        uint32_t length = 0;
        // A failure here may leave the position past the length field; Parse gives up at the first
        // false, so nothing is read from there.
        if (!U32(&length) || mBytes.size() - mPos < length)
            return false;
        s->assign(mBytes, mPos, length);
        mPos += length;
        return true;
    }

    bool Skip(size_t n)
    {
        if (mBytes.size() - mPos < n)
            return false;
        mPos += n;
        return true;
    }

    bool AtEnd() const { return mPos == mBytes.size(); }

private:
    const std::string& mBytes;
    size_t mPos = 0;
};

// Accepts a file only as a whole: a wrong magic, a truncated item or leftover bytes give nullopt,
// not partial entries. A store without entries is 12 bytes, the magic and a zero count.
std::optional<Entries> Parse(const std::string& bytes)
{
    if (bytes.size() < sizeof(kMagic) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
        return std::nullopt;
    Reader reader(bytes);
    reader.Skip(sizeof(kMagic));
    Entries entries;
    uint32_t entryCount = 0;
    if (!reader.U32(&entryCount))
        return std::nullopt;
    // Counts are not trusted for allocation: each item is read, or the file fails.
    for (uint32_t e = 0; e < entryCount; ++e) {
        std::string keyPath;
        uint32_t valueCount = 0;
        if (!reader.String(&keyPath) || !reader.U32(&valueCount))
            return std::nullopt;
        // A key path that occurs twice is merged into one entry, and for a repeated name the later
        // data wins.
        Values& values = entries[keyPath];
        for (uint32_t v = 0; v < valueCount; ++v) {
            std::string name, data;
            if (!reader.String(&name) || !reader.String(&data))
                return std::nullopt;
            values[name] = std::move(data);
        }
    }
    if (!reader.AtEnd())
        return std::nullopt;
    return entries;
}

std::string Serialize(const Entries& entries)
{
    std::string out(kMagic, sizeof(kMagic));
    PutU32(&out, static_cast<uint32_t>(entries.size()));
    for (const auto& [keyPath, values] : entries) {
        PutString(&out, keyPath);
        PutU32(&out, static_cast<uint32_t>(values.size()));
        for (const auto& [name, data] : values) {
            PutString(&out, name);
            PutString(&out, data);
        }
    }
    return out;
}

// Missing, unreadable and damaged files all read as an empty store.
Entries Load(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return {};
    std::string bytes;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        bytes.append(chunk, got);
        if (bytes.size() > kMaxFileSize) {
            std::fclose(file);
            return {};
        }
    }
    // fread returns 0 on an error as well as at the end, so ferror tells them apart, and it must
    // be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return {};
    std::optional<Entries> entries = Parse(bytes);
    return entries ? *entries : Entries{};
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    // write may take only part of the bytes: if 4096 of 10000 went out, the next call starts at
    // offset 4096 with 5904 left.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Readers see the old file or the new one, never a half-written one.
bool Save(const std::string& path, const Entries& entries)
{
    const std::string bytes = Serialize(entries);
    // Load would read a larger file as empty, so the save is refused and the old file stays.
    if (bytes.size() > kMaxFileSize)
        return false;
    std::error_code error;
    // The error is not looked at: if the folder is still missing, mkstemp fails next.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);

    // Made beside the target, since rename cannot cross file systems. mkstemp fills in the Xs in
    // place, so the string then holds the real name.
    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // The data is synced before the rename, so that the final name does not come to stand for
    // bytes that have not reached the disk.
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

/// The entries of the file at path, parsed again only when the file has
/// changed since it was last parsed or written here. Call with gFileLock held.
Entries& CurrentEntries(const std::string& path)
{
    // Taken before Load, so a change made during parsing leaves an outdated stamp and causes
    // another parse on the next call; the other order could hide that change.
    const FileStamp stamp = StampOf(path);
    auto found = ParsedFiles().find(path);
    if (found == ParsedFiles().end()) {
        found = ParsedFiles().emplace(path, ParsedFile{stamp, Load(path)}).first;
    } else if (!(found->second.stamp == stamp)) {
        found->second.stamp = stamp;
        found->second.entries = Load(path);
    }
    // The reference points into the cache. Adding other paths leaves it valid, but a failed
    // SaveEntries for this path ends it.
    return found->second.entries;
}

/// Writes the changed entries through to the file. When that fails the
/// parse is dropped, so the next read sees what the disk holds.
bool SaveEntries(const std::string& path, const Entries& entries)
{
    if (!Save(path, entries)) {
        // The callers pass the cached map itself as entries, so this destroys it and neither they
        // nor this function may use it afterwards.
        ParsedFiles().erase(path);
        return false;
    }
    // Stamped after the rename, so the store's own write is not taken for an outside change and
    // parsed again.
    ParsedFiles()[path].stamp = StampOf(path);
    return true;
}

// Skips empty and relative values. The result is empty when neither variable holds an absolute
// path, which leaves the store without a file.
std::string ConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.config";
    return {};
}

// 32-bit FNV-1a, wrapping on overflow. The result is part of file names on disk, so changing it
// would cut long keys off from their existing files.
uint32_t Fnv1a(const std::string& s)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : s) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

// Only works out the path; folder and file are not created before the first save.
PreferencesStore::PreferencesStore(const std::string& registryKey)
{
    if (registryKey.empty())
        return;
    const std::string folder = ConfigFolder();
    if (!folder.empty())
        mPath = folder + "/" + FileNameForKey(registryKey);
}

// Software\My App becomes Software.My_App.prefs, and ..\x becomes ___x.prefs. The mapping works on
// bytes, so a two-byte UTF-8 letter gives two underscores.
std::string PreferencesStore::FileNameForKey(const std::string& registryKey)
{
    std::string name;
    for (unsigned char c : registryKey) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        if (c == '\\' || c == '/')
            name.push_back('.');
        else
            name.push_back(plain ? static_cast<char>(c) : '_');
    }
    // No hidden file, no "." or "..": a leading dot becomes an underscore.
    for (char& c : name) {
        if (c != '.')
            break;
        c = '_';
    }
    if (name.size() > kMaxFileNameLength) {
        // The hash covers the whole key, not the cut name, so long keys that share their first 200
        // characters still differ unless their hashes collide.
        char hash[16];
        std::snprintf(hash, sizeof(hash), "-%08x", Fnv1a(registryKey));
        name = name.substr(0, kMaxFileNameLength) + hash;
    }
    return name + ".prefs";
}

// Creates a missing key path or name and replaces an existing value. The shared map changes first
// and the file follows; if saving fails the map is dropped, and the change with it.
bool PreferencesStore::WriteBinary(const std::string& keyPath, const std::string& valueName,
                                   const uint8_t* data, uint32_t length)
{
    if (mPath.empty())
        return false;
    std::lock_guard<std::mutex> lock(gFileLock);
    Entries& entries = CurrentEntries(mPath);
    entries[keyPath][valueName].assign(reinterpret_cast<const char*>(data), length);
    return SaveEntries(mPath, entries);
}

bool PreferencesStore::WriteString(const std::string& keyPath, const std::string& valueName,
                                   const std::string& value)
{
    return WriteBinary(keyPath, valueName, reinterpret_cast<const uint8_t*>(value.data()),
                       static_cast<uint32_t>(value.size()));
}

bool PreferencesStore::WriteInteger(const std::string& keyPath, const std::string& valueName, int32_t value)
{
    // Unsigned, so that negative numbers shift predictably: -2 is stored as FE FF FF FF, and
    // ReadInteger rebuilds 0xFFFFFFFE, which is -2 again.
    const uint32_t bits = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    return WriteBinary(keyPath, valueName, bytes, 4);
}

bool PreferencesStore::WriteBoolean(const std::string& keyPath, const std::string& valueName, bool value)
{
    return WriteInteger(keyPath, valueName, value ? 1 : 0);
}

// The lookup behind the typed reads; *bytes is left alone on failure. The value is copied while
// the lock is held, as another thread may change or drop the map afterwards.
bool PreferencesStore::ReadValue(const std::string& keyPath, const std::string& valueName,
                                 std::string* bytes) const
{
    if (mPath.empty())
        return false;
    std::lock_guard<std::mutex> lock(gFileLock);
    const Entries& entries = CurrentEntries(mPath);
    const auto entry = entries.find(keyPath);
    if (entry == entries.end())
        return false;
    const auto value = entry->second.find(valueName);
    if (value == entry->second.end())
        return false;
    *bytes = value->second;
    return true;
}

bool PreferencesStore::ReadBinary(const std::string& keyPath, const std::string& valueName, uint8_t* data,
                                  uint32_t* length) const
{
    std::string bytes;
    if (!ReadValue(keyPath, valueName, &bytes) || bytes.size() > *length)
        return false;
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    *length = static_cast<uint32_t>(bytes.size());
    return true;
}

bool PreferencesStore::ReadString(const std::string& keyPath, const std::string& valueName,
                                  std::string* value) const
{
    return ReadValue(keyPath, valueName, value);
}

bool PreferencesStore::ReadInteger(const std::string& keyPath, const std::string& valueName,
                                   int32_t* value) const
{
    std::string bytes;
    if (!ReadValue(keyPath, valueName, &bytes) || bytes.size() != 4)
        return false;
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
    *value = static_cast<int32_t>(bits);
    return true;
}

bool PreferencesStore::ReadBoolean(const std::string& keyPath, const std::string& valueName, bool* value) const
{
    // Any nonzero integer counts as true, not just the 1 that WriteBoolean stores.
    int32_t integer = 0;
    if (!ReadInteger(keyPath, valueName, &integer))
        return false;
    *value = integer != 0;
    return true;
}

bool PreferencesStore::EraseValue(const std::string& keyPath, const std::string& valueName)
{
    if (mPath.empty())
        return false;
    std::lock_guard<std::mutex> lock(gFileLock);
    Entries& entries = CurrentEntries(mPath);
    const auto entry = entries.find(keyPath);
    if (entry == entries.end() || entry->second.erase(valueName) == 0)
        return true;  // nothing stored: already gone
    // The last value takes its key path with it, so no empty entry is saved. The file itself
    // stays, even with no entries left.
    if (entry->second.empty())
        entries.erase(entry);
    return SaveEntries(mPath, entries);
}

} // namespace Talvo
