#pragma once
#include <cstdint>
#include <string>

namespace Talvo {

/// The host preferences of one registry key: a file in $XDG_CONFIG_HOME
/// (default ~/.config) named from the key, holding named byte values under
/// key paths. Values carry no type; integers are 4 bytes little-endian,
/// booleans the integers 1 and 0, strings their bytes without terminator.
///
/// Every write and erase reaches the disk before it returns, replacing the
/// file atomically (temporary file, then rename). A damaged file reads as
/// empty. The file is parsed once and kept for every store of the process;
/// it is parsed again only when its identity, size or modification time has
/// changed since. Any thread: one lock serialises each read-change-write.
class PreferencesStore {
public:
    /// An empty registry key switches the store off: every call fails.
    explicit PreferencesStore(const std::string& registryKey);

    /// The file name made from a registry key: one plain name in the folder,
    /// whatever separators or dots the key holds.
    static std::string FileNameForKey(const std::string& registryKey);
    /// The file's full path; empty while the store is off or no folder is known.
    const std::string& GetFilePath() const { return mPath; }

    bool WriteBinary(const std::string& keyPath, const std::string& valueName, const uint8_t* data,
                     uint32_t length);
    bool WriteString(const std::string& keyPath, const std::string& valueName, const std::string& value);
    bool WriteInteger(const std::string& keyPath, const std::string& valueName, int32_t value);
    bool WriteBoolean(const std::string& keyPath, const std::string& valueName, bool value);

    /// On entry *length is the room in `data`. True with the bytes copied and
    /// *length set to their count; false, with `data` and *length untouched,
    /// when the value is missing or longer than the room.
    bool ReadBinary(const std::string& keyPath, const std::string& valueName, uint8_t* data,
                    uint32_t* length) const;
    bool ReadString(const std::string& keyPath, const std::string& valueName, std::string* value) const;
    /// Only a stored value of exactly 4 bytes is an integer; else false.
    bool ReadInteger(const std::string& keyPath, const std::string& valueName, int32_t* value) const;
    bool ReadBoolean(const std::string& keyPath, const std::string& valueName, bool* value) const;

    /// Removes one value; the others stay. True when it is gone from the disk.
    bool EraseValue(const std::string& keyPath, const std::string& valueName);

private:
    bool ReadValue(const std::string& keyPath, const std::string& valueName, std::string* bytes) const;

    std::string mPath;
};

} // namespace Talvo
