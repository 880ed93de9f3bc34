/*
 * Stores the application's settings as named values below a registry-style key and restores them.
 * RegistryWrite and RegistryReadKey do the work for binary, integer and boolean values and tie
 * them to demos: a replay supplies the outcome before the store is touched, and a live call is
 * reported for recording. ReadFromRegistry must run before WriteToRegistry, since it settles
 * mRegKey and loads the values that are later saved.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/platform/PreferencesStore.h"

namespace Talvo {

namespace {

// A value name with a backslash lives under a key path extended by the part
// before its last backslash.
void SplitRegistryName(const std::string& regKey, const std::string& name, std::string* keyPath,
                       std::string* valueName)
{
    *keyPath = RemoveTrailingSlash("SOFTWARE\\" + regKey);
    // With the key "A\B", the name "Scores\Top" gives the path "SOFTWARE\A\B\Scores" and the value
    // "Top"; a plain "Top" stays directly under "SOFTWARE\A\B".
    const size_t split = name.rfind('\\');
    if (split == std::string::npos) {
        *valueName = name;
        return;
    }
    *keyPath += "\\" + name.substr(0, split);
    *valueName = name.substr(split + 1);
}

} // namespace

// Returns whether a registry key was there to write to, or the recorded answer in a replay.
bool TalvoAppBase::RegistryWrite(const std::string& name, uint32_t /*type*/, const unsigned char* data,
                                 uint32_t length)
{
    bool replayed = false;
    // Comes first, so a replay leaves the user's stored settings alone.
    if (DemoReplayRegistryWrite(&replayed))
        return replayed;
    const bool written = !mRegKey.empty();
    if (written) {
        std::string keyPath, valueName;
        SplitRegistryName(mRegKey, name, &keyPath, &valueName);
        PreferencesStore(mRegKey).WriteBinary(keyPath, valueName, data, length);
    }
    // Reported even when there was no key, so that a replay returns the same refusal.
    DemoRecordRegistryWrite(written);
    return written;  // a failing disk is not the caller's business
}

bool TalvoAppBase::RegistryWriteString(const std::string& name, const std::string& value)
{
    // The length excludes a terminating null, so readers must go by the stored length.
    return RegistryWrite(name, 1, reinterpret_cast<const unsigned char*>(value.data()),
                         static_cast<uint32_t>(value.size()));
}

bool TalvoAppBase::RegistryWriteInteger(const std::string& name, int value)
{
    // Unsigned, so the shifts are well defined for negative values too. The low byte goes first on
    // any machine: 258 is stored as 2, 1, 0, 0.
    const auto bits = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    return RegistryWrite(name, 4, bytes, 4);
}

bool TalvoAppBase::RegistryWriteBoolean(const std::string& name, bool value)
{
    return RegistryWriteInteger(name, value ? 1 : 0);
}

bool TalvoAppBase::RegistryRead(const std::string& name, uint32_t* type, unsigned char* data, uint32_t* length)
{
    return RegistryReadKey(nullptr, name, type, data, length);
}

// On entry *length is the room in data; after a successful read it is the number of bytes stored
// there.
bool TalvoAppBase::RegistryReadKey(void* /*root*/, const std::string& name, uint32_t* type,
                                   unsigned char* data, uint32_t* length)
{
    bool replayed = false;
    if (DemoReplayRegistryRead(type, data, length, &replayed))
        return replayed;
    bool found = false;
    if (!mRegKey.empty()) {
        std::string keyPath, valueName;
        SplitRegistryName(mRegKey, name, &keyPath, &valueName);
        found = PreferencesStore(mRegKey).ReadBinary(keyPath, valueName, data, length);
    }
    // A miss is recorded too, with length 0, so that a replay misses at the same point.
    DemoRecordRegistryRead(found, 3, data, found ? *length : 0);  // the store keeps bytes only: binary
    return found;
}

// Without a registry key this fails and leaves *value as it was.
bool TalvoAppBase::RegistryReadString(const std::string& name, std::string* value)
{
    if (mRegKey.empty())
        return false;
    std::string keyPath, valueName;
    SplitRegistryName(mRegKey, name, &keyPath, &valueName);
    return PreferencesStore(mRegKey).ReadString(keyPath, valueName, value);
}

// On failure *value keeps its old content, so callers can preset a default.
bool TalvoAppBase::RegistryReadInteger(const std::string& name, int* value)
{
    unsigned char bytes[4];
    uint32_t length = sizeof bytes;
    uint32_t type = 0;
    // A stored value of any other length is not an integer of ours.
    if (!RegistryRead(name, &type, bytes, &length) || length != 4)
        return false;
    *value = static_cast<int>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                              (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
    return true;
}

// Any stored integer other than 0 reads as true.
bool TalvoAppBase::RegistryReadBoolean(const std::string& name, bool* value)
{
    int stored = 0;
    if (!RegistryReadInteger(name, &stored))
        return false;
    *value = stored != 0;
    return true;
}

void TalvoAppBase::RegistryEraseValue(const std::string& name)
{
    if (mRegKey.empty())
        return;
    std::string keyPath, valueName;
    SplitRegistryName(mRegKey, name, &keyPath, &valueName);
    PreferencesStore(mRegKey).EraseValue(keyPath, valueName);
}

// Loads the saved settings at the start of a session. A value that is missing leaves the current
// setting in place.
void TalvoAppBase::ReadFromRegistry()
{
    mReadFromRegistry = true;
    // A "RegistryKey" string overrides the key; the current one is the default. If both are empty,
    // nothing is loaded.
    mRegKey = GetString("RegistryKey", mRegKey);
    if (mRegKey.empty())
        return;

    int value = 0;
    if (RegistryReadInteger("MusicVolume", &value))
        mMusicVolume = value / 100.0;
    if (RegistryReadInteger("SfxVolume", &value))
        mSfxVolume = value / 100.0;
    if (RegistryReadInteger("Muted", &value))
        mMuteCount = value;
    if (RegistryReadInteger("ScreenMode", &value))
        mIsWindowed = value == 0;
    if (RegistryReadInteger("PreferredX", &value))
        mPreferredX = value;
    if (RegistryReadInteger("PreferredY", &value))
        mPreferredY = value;
    if (RegistryReadInteger("CustomCursors", &value))
        EnableCustomCursors(value != 0);
    bool flag = false;
    if (RegistryReadBoolean("WaitForVSync", &flag))
        mWaitForVSync = flag;
    // Must be read before the write below sets it to 1. A 1 found here means the last session did
    // not get as far as WriteToRegistry, which resets it.
    if (RegistryReadInteger("InProgress", &value))
        mLastSessionCompleted = value == 0;

    // A screen saver run does not count as a session, so it leaves no mark that it is in progress.
    if (!mScreenSaverMode)
        RegistryWriteInteger("InProgress", 1);
}

// Saves the settings in the form ReadFromRegistry expects.
void TalvoAppBase::WriteToRegistry()
{
    // The cast cuts off fractions of a percent: 0.857 is saved as 85.
    RegistryWriteInteger("MusicVolume", static_cast<int>(mMusicVolume * 100));
    RegistryWriteInteger("SfxVolume", static_cast<int>(mSfxVolume * 100));
    // Automatic mutes, such as those for lost focus, are left out: a count of 1 that is wholly
    // automatic saves 0, while 2 with 1 automatic saves 1.
    RegistryWriteInteger("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    RegistryWriteInteger("ScreenMode", mIsWindowed ? 0 : 1);
    RegistryWriteInteger("PreferredX", mPreferredX);
    RegistryWriteInteger("PreferredY", mPreferredY);
    RegistryWriteInteger("CustomCursors", mCustomCursorsEnabled ? 1 : 0);
    // Marks the session as completed for the next ReadFromRegistry.
    RegistryWriteInteger("InProgress", 0);
    RegistryWriteBoolean("WaitForVSync", mWaitForVSync);
}

} // namespace Talvo
