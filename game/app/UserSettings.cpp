/*
 * Packs the application's volume, mute, window, cursor and sync settings into a fixed-size record
 * and unpacks them again. The two directions share no layout table: the offsets in the reader must
 * match the order of the appends in the writer, so a moved or added value means changing both, and
 * kFileSize with them.
 */
#include "game/app/UserSettings.h"

#include "game/app/AtomicFile.h"
#include "talvoappframework/app/TalvoAppBase.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Talvo {

namespace {

// Seven 4-byte integers fill offsets 0 to 27, and the sync byte at offset 28 makes 29.
constexpr size_t kFileSize = 29;

std::string SettingsFile(const std::string& dataPath)
{
    return dataPath + "/Settings.dat";
}

// The caller keeps offset + 4 within the buffer. Each byte is widened to unsigned before its
// shift, so a top byte of 0x80 or more cannot overflow a signed int; E8 03 00 00 gives 0x3E8 =
// 1000.
int32_t Int32At(const unsigned char* bytes, size_t offset)
{
    const unsigned char* b = bytes + offset;
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

void PutInt32(std::string* out, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<char>((bits >> shift) & 0xFF));
}

int Flag(int32_t value)
{
    return value != 0 ? 1 : 0;
}

} // namespace

int ReadUserSettings(TalvoAppBase* app, const std::string& dataPath)
{
    unsigned char bytes[kFileSize];
    std::ifstream in(SettingsFile(dataPath), std::ios::binary);
    if (in)
        in.read(reinterpret_cast<char*>(bytes), kFileSize);
    // A cut file is no better than none: half the values would be defaults.
    if (!in || static_cast<size_t>(in.gcount()) != kFileSize) {
        app->mIsWindowed = false;
        return -1;
    }
    // In file order, each applied as read: the volumes before the mute counter.
    app->mMusicVolume = std::clamp(Int32At(bytes, 0), 0, 100) * 0.01;
    app->SetMusicVolume(app->mMusicVolume);
    app->mSfxVolume = std::clamp(Int32At(bytes, 4), 0, 100) * 0.01;
    app->SetSfxVolume(app->mSfxVolume);
    app->mMuteCount = Flag(Int32At(bytes, 8));
    // Stored the other way round: 0 means windowed, and any other value full screen.
    app->mIsWindowed = Int32At(bytes, 12) == 0;
    app->mPreferredX = Int32At(bytes, 16);
    app->mPreferredY = Int32At(bytes, 20);
    app->EnableCustomCursors(Int32At(bytes, 24) != 0);
    app->mWaitForVSync = bytes[28] != 0;
    return 0;
}

int SaveUserSettings(const TalvoAppBase* app, const std::string& dataPath)
{
    std::string bytes;
    // Cut toward zero, as the framework's own store does.
    PutInt32(&bytes, static_cast<int32_t>(app->mMusicVolume * 100));
    PutInt32(&bytes, static_cast<int32_t>(app->mSfxVolume * 100));
    // The automatic mutes are taken out first: counts of 2 and 1 save as muted, 1 and 1 as not
    // muted.
    PutInt32(&bytes, app->mMuteCount - app->mAutoMuteCount >= 1 ? 1 : 0);
    PutInt32(&bytes, app->mIsWindowed ? 0 : 1);
    PutInt32(&bytes, app->mPreferredX);
    PutInt32(&bytes, app->mPreferredY);
    PutInt32(&bytes, app->mCustomCursorsEnabled ? 1 : 0);
    bytes.push_back(app->mWaitForVSync ? 1 : 0);
    return WriteFileAtomically(SettingsFile(dataPath), bytes) ? 0 : -1;
}

} // namespace Talvo
