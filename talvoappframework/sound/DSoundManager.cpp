/*
 * Loads sounds into numbered slots and hands out instances that play them on a fixed set of
 * channels. LoadSound tries a cached WAV first, then the source formats in turn; the readers put
 * 16-bit samples into a buffer made by CreateSlotBuffer, and WriteWAV caches what was decoded from
 * another format. GetSoundInstance duplicates a slot's buffer into a free channel, and finished
 * channels are deleted when later requests look for one. mSlotLock is held while slots are picked,
 * filled and emptied; the channels are handled without it. With no device, loading succeeds and
 * instances are silent.
 */
#include "talvoappframework/sound/DSoundManager.h"

#include "talvoappframework/core/AutoCrit.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/core/FolderFunctions.h"
#include "talvoappframework/sound/MACDIRECTSOUND.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/sound/macDirectSoundBuffer.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "PakLib/PakInterface.h"
#include "PakLib/ResourceFolder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Talvo {

namespace {

// Not a secret: it only keeps cached samples out of the clear.
constexpr uint8_t kCacheMask = 0x5A;

constexpr uint32_t kBufferFlags = 0xEA;

/// Closes a file function handle on every path out of a reader.
class FileCloser {
public:
    explicit FileCloser(PFILE* file) : mFile(file) {}
    ~FileCloser()
    {
        if (mFile != nullptr)
            p_fclose(mFile);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    /// Hands the handle over to someone who closes it.
    void Release() { mFile = nullptr; }

private:
    PFILE* mFile;
};

// The request is read as one item of the full size, so a short read fails as a whole. Zero bytes
// must succeed without a call, as ReadWAV accepts an empty "data" chunk.
bool ReadBytes(PFILE* file, void* out, size_t bytes)
{
    return bytes == 0 || p_fread(out, static_cast<int>(bytes), 1, file) == 1;
}

bool ReadU16(PFILE* file, uint16_t* value)
{
    uint8_t b[2];
    if (!ReadBytes(file, b, 2))
        return false;
    *value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool ReadU32(PFILE* file, uint32_t* value)
{
    uint8_t b[4];
    if (!ReadBytes(file, b, 4))
        return false;
    *value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16)
             | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool ReadU32BE(PFILE* file, uint32_t* value)
{
    uint8_t b[4];
    if (!ReadBytes(file, b, 4))
        return false;
    *value = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16)
             | (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
    return true;
}

/// The file's length, the position left where it was; -1 when unknown.
int64_t FileLength(PFILE* file)
{
    const long here = p_ftell(file);
    if (here < 0 || p_fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long end = p_ftell(file);
    if (p_fseek(file, here, SEEK_SET) != 0)
        return -1;
    return end;
}

// Runs before CreateSlotBuffer narrows the channel count to 16 bits. Within these limits the
// largest byte rate is 65535 * 4 = 262140, far inside 32 bits.
bool FormatFits(uint32_t channels, uint32_t rate)
{
    return channels >= 1 && channels <= 2 && rate >= 1 && rate < 65536;
}

/// A relative path's ".." components could lead out of the cache folder.
bool HasParentComponent(const std::string& path)
{
    size_t start = 0;
    // start == size is let in so that an empty last component ends the loop normally. Whole
    // components are compared: "a/..b" passes, while "a/../b" is caught.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Each segment holds 16 steps, twice as wide as in the segment before, and starts where that one
// ends: 0x20 is 16 * 2, 0x60 is 0x20 + 16 * 4. Byte 0xFF gives 0, and 0x80 gives (15 * 256 +
// 0xFE0) * 4 = 31616; 0x00 has the same magnitude with a negative sign. The result stays within
// int16_t.
int16_t MuLawSample(uint8_t byte)
{
    const int sign = byte >= 128 ? 1 : -1;
    const int c = byte | 128;
    int m = 0;
    if (c >= 0xF0)
        m = (0xFF - c) * 2;
    else if (c >= 0xE0)
        m = (0xEF - c) * 4 + 0x20;
    else if (c >= 0xD0)
        m = (0xDF - c) * 8 + 0x60;
    else if (c >= 0xC0)
        m = (0xCF - c) * 16 + 0xE0;
    else if (c >= 0xB0)
        m = (0xBF - c) * 32 + 0x1E0;
    else if (c >= 0xA0)
        m = (0xAF - c) * 64 + 0x3E0;
    else if (c >= 0x90)
        m = (0x9F - c) * 128 + 0x7E0;
    else
        m = (0x8F - c) * 256 + 0xFE0;
    return static_cast<int16_t>(sign * m * 4);
}

bool UnreadableTime(const UTCDateTime& t)
{
    return t.highSeconds == 0 && t.lowSeconds == 0 && t.fraction == 0;
}

// The reader takes source names of at most this many bytes, so the writer
// writes no cache for a longer one: it would be refused and rewritten on
// every load.
constexpr size_t kMaxSourceName = 255;
// The "dep " chunk after the name: the 8-byte time of the platform's form,
// then the nanoseconds of the modification time (u32) and the source's size
// (u64), so that a source replaced within the same second is noticed. An
// older cache without the last two is stale.
constexpr uint32_t kDepAfterName = 8 + 4 + 8;

/// The source file's status, found as the file functions find it: the name
/// as given, else under the resource folder.
bool StatSource(const std::string& fileName, struct stat* info)
{
    if (stat(fileName.c_str(), info) == 0)
        return true;
    if (GetResourceFolder().empty())
        return false;
    std::string converted = fileName;
    std::replace(converted.begin(), converted.end(), '\\', '/');
    // "./fx/hit.ogg" becomes "/fx/hit.ogg", and stat takes the doubled slash after joining as one.
    // Only dots at the very front go; a ".." further in stays.
    converted.erase(0, converted.find_first_not_of('.'));
    std::string path = GetResourceFolder();
    if (path.back() != '/')
        path += '/';
    return stat((path + converted).c_str(), info) == 0;
}

UTCDateTime TimeOf(const struct stat& info)
{
    const uint64_t seconds = static_cast<uint64_t>(info.st_mtim.tv_sec);
    UTCDateTime time;
    time.highSeconds = static_cast<uint16_t>(seconds >> 32);
    time.lowSeconds = static_cast<uint32_t>(seconds);
    // The fraction counts 1/65536 of a second, so half a second, 500000000 ns, gives 32768. One
    // unit spans about 15 microseconds, so the nanoseconds stored beside it in the cache tell
    // apart times that look equal here.
    time.fraction = static_cast<uint16_t>(static_cast<uint64_t>(info.st_mtim.tv_nsec) * 65536 / 1000000000);
    return time;
}

// vorbisfile's callbacks over the file functions.
size_t PakRead(void* buffer, size_t size, size_t count, void* file)
{
    if (size == 0 || count == 0)
        return 0;
    // One item at a time keeps counts within the int the file functions take.
    const size_t bytes = std::min<size_t>(size * count, 1 << 20);
    return static_cast<size_t>(p_fread(buffer, 1, static_cast<int>(bytes), static_cast<PFILE*>(file))) / size;
}

int PakSeek(void* file, ogg_int64_t offset, int whence)
{
    return p_fseek64_wrap(static_cast<PFILE*>(file), offset, whence);
}

int PakClose(void* file)
{
    return p_fclose(static_cast<PFILE*>(file));
}

long PakTell(void* file)
{
    return p_ftell(static_cast<PFILE*>(file));
}

} // namespace

int p_fseek64_wrap(PFILE* file, long long offset, int whence)
{
    if (file == nullptr)
        return -1;
    return p_fseek(file, static_cast<long>(offset), whence);
}

// initial holds bytes already taken from the file, if any; LoadOGGSound has read none and passes
// null. On failure vorbisfile leaves the file open, so the caller has to close it; after success
// ov_clear does that through PakClose.
int ov_pak_open(PFILE* file, OggVorbis_File* vf, char* initial, long initialBytes)
{
    const ov_callbacks callbacks = {&PakRead, &PakSeek, &PakClose, &PakTell};
    return ov_open_callbacks(file, vf, initial, initialBytes, callbacks);
}

DSoundManager::DSoundManager(OpaqueWindowPtr* window, bool mp3Enabled)
    : mMp3Enabled(mp3Enabled)
{
    if (window != nullptr)
        mDevice = new MACDIRECTSOUND();
    Construct();
    if (mDevice != nullptr && mDevice->SetCooperativeLevel(window, DSSCL_PRIORITY) < 0)
        mDevice->SetCooperativeLevel(window, DSSCL_NORMAL);
}

// Takes over the device: the destructor releases and deletes it, so it must come from new and have
// no other owner. Null gives a manager that loads nothing and whose instances are silent.
DSoundManager::DSoundManager(bool mp3Enabled, MACDIRECTSOUND* device)
    : mDevice(device)
    , mMp3Enabled(mp3Enabled)
{
    Construct();
}

void DSoundManager::Construct()
{
    // Filled before the early return, because base volumes are also read for silent instances when
    // there is no device.
    mSoundBaseVolumes.fill(1.0);
    if (mDevice == nullptr)
        return;
    // The primary buffer only holds a channel; nothing plays on it.
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 176400;
    format.wBitsPerSample = 16;
    format.cbSize = 18;
    _DSBUFFERDESC desc;
    desc.dwSize = sizeof(desc);
    desc.dwFlags = 1;
    desc.dwBufferBytes = 0;
    desc.lpwfxFormat = &format;
    if (mDevice->CreateSoundBuffer(&desc, &mPrimaryBuffer, nullptr) == DS_OK)
        mPrimaryBuffer->SetFormat(&format);
}

DSoundManager::~DSoundManager()
{
    ReleaseChannels();
    ReleaseSounds();
    if (mPrimaryBuffer != nullptr)
        mPrimaryBuffer->Release();
    if (mDevice != nullptr) {
        mDevice->Release();
        delete mDevice;
    }
}

bool DSoundManager::Initialized()
{
    return mDevice != nullptr;
}

// A straight line, with no logarithm: 1.0 gives 0, 0.5 gives -5000 and 0.0 gives -10000, the ends
// of the range in hundredths of a decibel that DirectSound takes. The value is not clamped here.
int DSoundManager::VolumeToDB(double volume)
{
    return static_cast<int>(volume * 10000 - 10000);
}

// The slot stays reserved until LoadSound has run for this id, whether or not that load succeeds,
// so a caller that takes an id should go on to load it. -1 means that no slot is both empty and
// unreserved.
int DSoundManager::GetFreeSoundId()
{
    AutoCrit hold(mSlotLock);
    for (int i = 0; i < kMaxSounds; ++i) {
        if (mSoundBuffers[i] == nullptr && !mSlotReserved[i]) {
            mSlotReserved[i] = true;
            return i;
        }
    }
    return -1;
}

int DSoundManager::GetNumSounds()
{
    AutoCrit hold(mSlotLock);
    return static_cast<int>(std::count_if(mSoundBuffers.begin(), mSoundBuffers.end(),
                                          [](const macDirectSoundBuffer* b) { return b != nullptr; }));
}

int DSoundManager::LoadSound(const std::string& name)
{
    int slot = -1;
    {
        AutoCrit hold(mSlotLock);
        for (int i = 0; i < kMaxSounds; ++i)
            if (mSoundNames[i] == name)
                return i;
        // Searched from the top, away from the low slots that GetFreeSoundId tries first. Finding
        // and reserving happen under one hold of the lock, so two threads cannot pick the same
        // slot; the lock is then let go for the slow decoding.
        for (int i = kMaxSounds - 1; i >= 0; --i) {
            if (mSoundBuffers[i] == nullptr && !mSlotReserved[i]) {
                mSlotReserved[i] = true;
                slot = i;
                break;
            }
        }
    }
    if (slot < 0)
        return -1;
    return LoadSound(static_cast<unsigned int>(slot), name) ? slot : -1;
}

// For "fx/hit" and a data folder "/data/app/" the result is "/data/app/cached/fx/hit.wav"; the
// folder has to end in a separator, as none is added. An empty result tells LoadSound not to
// cache: absolute names, drive letters, ".." and names of one or two characters end there.
std::string DSoundManager::GetCacheName(const std::string& name) const
{
    const bool relative = name.size() > 2 && name[0] != '\\' && name[0] != '/' && name[1] != ':';
    const std::string folder = GetAppDataFolder();
    if (!relative || folder.empty() || HasParentComponent(name))
        return "";
    return folder + "cached/" + name + ".wav";
}

bool DSoundManager::LoadSound(unsigned int id, const std::string& name)
{
    if (id >= kMaxSounds)
        return false;
    ReleaseSound(id);
    bool loaded = true;
    if (mDevice != nullptr) {
        mSoundNames[id] = name;
        const std::string cacheName = GetCacheName(name);
        loaded = false;
        if (!cacheName.empty()) {
            // Passing the name makes ReadWAV insist on a "dep " chunk that names this sound's own
            // source and matches its current time and size.
            loaded = ReadWAV(id, cacheName, &name);
            if (!loaded)
                MkDir(GetFileDir(cacheName, false));
        }
        // The first reader to succeed wins, and the later ones are skipped. A plain WAV is not
        // copied to the cache. For the other formats a failed WriteWAV is ignored, as the sound is
        // already in memory and is just decoded again next time.
        if (!loaded)
            loaded = LoadWAVSound(id, name + ".wav");
        if (!loaded && mMp3Enabled && LoadFModSound(id, name + ".mp3")) {
            loaded = true;
            if (!cacheName.empty())
                WriteWAV(id, cacheName, name + ".mp3");
        }
        if (!loaded && LoadOGGSound(id, name + ".ogg")) {
            loaded = true;
            if (!cacheName.empty())
                WriteWAV(id, cacheName, name + ".ogg");
        }
        if (!loaded && LoadAUSound(id, name + ".au")) {
            loaded = true;
            if (!cacheName.empty())
                WriteWAV(id, cacheName, name + ".au");
        }
    }
    AutoCrit hold(mSlotLock);
    mSlotReserved[id] = false;
    return loaded;
}

void DSoundManager::ReleaseSound(unsigned int id)
{
    if (id >= kMaxSounds)
        return;
    AutoCrit hold(mSlotLock);
    if (mSoundBuffers[id] != nullptr) {
        // Copies still playing keep their own hold on the samples.
        mSoundBuffers[id]->Release();
        mSoundBuffers[id] = nullptr;
        mSoundNames[id] = "";
    }
}

void DSoundManager::ReleaseSounds()
{
    AutoCrit hold(mSlotLock);
    for (macDirectSoundBuffer*& buffer : mSoundBuffers) {
        if (buffer != nullptr) {
            buffer->Release();
            buffer = nullptr;
        }
    }
}

// Reaches instances made from now on: GetSoundInstance copies the value when it creates one, and
// playing voices keep what they were given.
bool DSoundManager::SetBaseVolume(unsigned int id, double volume)
{
    if (id >= kMaxSounds)
        return false;
    mSoundBaseVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetBasePan(unsigned int id, int pan)
{
    if (id >= kMaxSounds)
        return false;
    mSoundBasePans[id] = pan;
    return true;
}

// Asking IsReleased is what ends a finished auto-release voice, so this sweep both marks and
// deletes. Callers must not use an instance pointer once its voice is released or has finished
// with auto-release set.
void DSoundManager::ReleaseFreeChannels()
{
    for (DSoundInstance*& channel : mChannels) {
        if (channel != nullptr && channel->IsReleased()) {
            delete channel;
            channel = nullptr;
        }
    }
}

int DSoundManager::FindFreeChannel()
{
    const uint32_t now = GetTickCount();
    // At most one full sweep in 1000 ticks. Between sweeps the loop below frees just the first
    // released channel it meets, so other finished voices may hold their buffers a little longer.
    if (now - mLastSweepTick > 1000) {
        ReleaseFreeChannels();
        mLastSweepTick = now;
    }
    for (int i = 0; i < kMaxChannels; ++i) {
        if (mChannels[i] == nullptr)
            return i;
        if (mChannels[i]->IsReleased()) {
            delete mChannels[i];
            mChannels[i] = nullptr;
            return i;
        }
    }
    return -1;
}

SoundInstance* DSoundManager::GetSoundInstance(unsigned int id)
{
    if (id >= kMaxSounds)
        return nullptr;
    const int channel = FindFreeChannel();
    if (channel < 0)
        return nullptr;
    DSoundInstance* instance = nullptr;
    if (mDevice == nullptr) {
        instance = new DSoundInstance(this, nullptr);
    } else {
        macDirectSoundBuffer* source = nullptr;
        {
            AutoCrit hold(mSlotLock);
            source = mSoundBuffers[id];
        }
        if (source == nullptr)
            return nullptr;
        instance = new DSoundInstance(this, source);
        if (instance->DuplicationFailed()) {
            // No voice left: callers skip a missing instance.
            delete instance;
            return nullptr;
        }
    }
    // The channel is filled after the checks, so a failed attempt leaves it null and free. The
    // setters below also push volume and pan to the new buffer.
    mChannels[channel] = instance;
    instance->SetBasePan(mSoundBasePans[id]);
    instance->SetBaseVolume(mSoundBaseVolumes[id]);
    return instance;
}

// Matches the tag set with SetID, not a sound slot, and ends the first match alone. Instances left
// untagged carry 0, so id 0 can find one of those. The instance is deleted here, so pointers to it
// held elsewhere are no longer valid.
void DSoundManager::StopSound(int id)
{
    if (mDevice == nullptr)
        return;
    for (DSoundInstance*& channel : mChannels) {
        if (channel != nullptr && channel->GetID() == id) {
            delete channel;  // its buffer's release stops it
            channel = nullptr;
            return;
        }
    }
}

SoundInstance* DSoundManager::GetTaggedInstance(int id)
{
    for (DSoundInstance* channel : mChannels)
        if (channel != nullptr && !channel->IsReleased() && channel->GetID() == id)
            return channel;
    return nullptr;
}

int DSoundManager::GetSoundID(int channel)
{
    if (channel < 0 || channel >= kMaxChannels || mChannels[channel] == nullptr)
        return -1;
    return mChannels[channel]->GetID();
}

void DSoundManager::SetVolume(double volume, int id)
{
    if (mDevice == nullptr)
        return;
    for (DSoundInstance* channel : mChannels) {
        if (channel != nullptr && channel->GetID() == id) {
            channel->SetVolume(volume);
            return;
        }
    }
}

void DSoundManager::SetVolume(double volume)
{
    mEffectsVolume = volume;
    for (DSoundInstance* channel : mChannels)
        if (channel != nullptr)
            channel->SetVolume(channel->GetVolume());  // re-applies with the new effects volume
}

void DSoundManager::ReleaseChannels()
{
    for (DSoundInstance*& channel : mChannels) {
        delete channel;
        channel = nullptr;
    }
}

double DSoundManager::GetMasterVolume()
{
    return 0.0;
}

void DSoundManager::SetMasterVolume(double)
{
}

void DSoundManager::Flush()
{
}

void DSoundManager::SetCooperativeWindow(OpaqueWindowPtr* window, bool)
{
    if (mDevice != nullptr)
        mDevice->SetCooperativeLevel(window, DSSCL_NORMAL);
}

void DSoundManager::StopAllSounds()
{
    for (DSoundInstance* channel : mChannels) {
        if (channel != nullptr) {
            // Stop clears the auto-release flag. Putting it back lets IsReleased see a played,
            // silent voice with the flag set, so its channel is freed later; without it the
            // channel would stay taken until the voice was released or deleted explicitly.
            const bool autoRelease = channel->GetAutoRelease();
            channel->Stop();
            channel->SetAutoRelease(autoRelease);
        }
    }
}

// Callers must have checked the format and size. On success data points at the whole locked
// buffer, ready for the samples; on failure it is left unset and the caller clears the slot with
// DropSlotBuffer.
bool DSoundManager::CreateSlotBuffer(unsigned int id, uint32_t channels, uint32_t rate, uint32_t bytes, uint8_t** data)
{
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<uint16_t>(channels);
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<uint16_t>(channels * 2);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    format.cbSize = 0;
    _DSBUFFERDESC desc;
    desc.dwSize = sizeof(desc);
    desc.dwFlags = kBufferFlags;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &format;

    mSoundDataSizes[id] = bytes;
    macDirectSoundBuffer* buffer = nullptr;
    const int32_t result = mDevice->CreateSoundBuffer(&desc, &buffer, nullptr);
    {
        AutoCrit hold(mSlotLock);
        if (mSoundBuffers[id] != nullptr)
            mSoundBuffers[id]->Release();  // left by a reader that failed
        // Stored before the result is checked, so that DropSlotBuffer finds and releases it after
        // a failed lock.
        mSoundBuffers[id] = buffer;
    }
    if (result != DS_OK)
        return false;
    void* part = nullptr;
    uint32_t partBytes = 0;
    // Readers write through a single pointer, so a lock that covers less than the whole buffer is
    // refused.
    if (buffer->Lock(0, bytes, &part, &partBytes, nullptr, nullptr, 0) != DS_OK || (bytes > 0 && partBytes != bytes))
        return false;
    *data = static_cast<uint8_t*>(part);
    return true;
}

// Leaves the sound's name in place, unlike ReleaseSound: LoadSound sets it once, and the next
// reader may still fill this slot under it.
void DSoundManager::DropSlotBuffer(unsigned int id)
{
    AutoCrit hold(mSlotLock);
    if (mSoundBuffers[id] != nullptr) {
        mSoundBuffers[id]->Release();
        mSoundBuffers[id] = nullptr;
    }
    mSoundDataSizes[id] = 0;
}

// With no sound name a "dep " chunk is not required, but one that is present is still checked
// against its source.
bool DSoundManager::LoadWAVSound(unsigned int id, const std::string& fileName)
{
    return ReadWAV(id, fileName, nullptr);
}

// Walks the chunks until "data" is reached and then fills the slot; whatever follows the samples
// is not read. Chunks that describe the samples must therefore come before them.
bool DSoundManager::ReadWAV(unsigned int id, const std::string& fileName, const std::string* soundName)
{
    if (id >= kMaxSounds || mDevice == nullptr)
        return false;
    PFILE* file = p_fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        return false;
    FileCloser closer(file);
    const int64_t fileLength = FileLength(file);
    if (fileLength < 0)
        return false;

    char tag[4];
    uint32_t ignored = 0;
    if (!ReadBytes(file, tag, 4) || (std::memcmp(tag, "RIFF", 4) != 0 && std::memcmp(tag, "FFIR", 4) != 0))
        return false;
    if (!ReadU32(file, &ignored) || !ReadBytes(file, tag, 4)
        || (std::memcmp(tag, "WAVE", 4) != 0 && std::memcmp(tag, "EVAW", 4) != 0))
        return false;

    // These stand if "data" comes without a "fmt " chunk before it: 16-bit mono at 22050, and a
    // zero mask that changes nothing.
    uint16_t bits = 16;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint8_t mask = 0;
    bool dependencyChecked = false;

    while (!p_feof(file)) {
        uint32_t chunkSize = 0;
        if (!ReadBytes(file, tag, 4) || !ReadU32(file, &chunkSize))
            return false;
        // Chunks are skipped from this point, so a branch may read less than the chunk holds, such
        // as a "fmt " chunk longer than the 16 bytes used here.
        const int64_t chunkStart = p_ftell(file);
        if (std::memcmp(tag, "fmt ", 4) == 0) {
            uint16_t formatTag = 0;
            uint16_t blockAlign = 0;
            if (!ReadU16(file, &formatTag) || !ReadU16(file, &channels) || !ReadU32(file, &rate)
                || !ReadU32(file, &ignored) || !ReadU16(file, &blockAlign) || !ReadU16(file, &bits))
                return false;
            if (formatTag != WAVE_FORMAT_PCM)
                return false;
        } else if (std::memcmp(tag, "dep ", 4) == 0) {
            uint16_t length = 0;
            if (!ReadU16(file, &length))
                return false;
            // Longer names are never written; an older cache is stale.
            if (length > kMaxSourceName || chunkSize < 2u + length + kDepAfterName)
                return false;
            std::string source(length, '\0');
            UTCDateTime stored;
            uint32_t storedNanoseconds = 0;
            uint32_t sizeLow = 0;
            uint32_t sizeHigh = 0;
            // Same order and widths as in WriteWAV; a change to one needs the same change in the
            // other and in kDepAfterName: 2 + 4 + 2 bytes of time, 4 of nanoseconds and 8 of size.
            if (!ReadBytes(file, source.data(), length) || !ReadU16(file, &stored.highSeconds)
                || !ReadU32(file, &stored.lowSeconds) || !ReadU16(file, &stored.fraction)
                || !ReadU32(file, &storedNanoseconds) || !ReadU32(file, &sizeLow) || !ReadU32(file, &sizeHigh))
                return false;
            // A cache stands only for its own sound's source.
            if (soundName != nullptr && source != *soundName + ".ogg" && source != *soundName + ".au"
                && source != *soundName + ".mp3")
                return false;
            // With either time unknown a changed source could not be noticed.
            struct stat current;
            if (!StatSource(source, &current) || UnreadableTime(stored))
                return false;
            // The whole modification time the file system keeps, and the size.
            const UTCDateTime currentTime = TimeOf(current);
            if (stored.highSeconds != currentTime.highSeconds || stored.lowSeconds != currentTime.lowSeconds
                || storedNanoseconds != static_cast<uint64_t>(current.st_mtim.tv_nsec)
                || ((uint64_t{sizeHigh} << 32) | sizeLow) != static_cast<uint64_t>(current.st_size))
                return false;
            dependencyChecked = true;
        } else if (std::memcmp(tag, "xor ", 4) == 0) {
            if (!ReadBytes(file, &mask, 1))
                return false;
        } else if (std::memcmp(tag, "data", 4) == 0) {
            if (soundName != nullptr && !dependencyChecked)
                return false;
            if (!FormatFits(channels, rate) || (bits != 8 && bits != 16))
                return false;
            // The size comes from the file, so it is held against the real length before a buffer
            // is made for it.
            if (chunkStart < 0 || chunkStart + static_cast<int64_t>(chunkSize) > fileLength)
                return false;
            // 8-bit samples become 16-bit here, so they play at their own pitch.
            const uint64_t outBytes = bits == 8 ? uint64_t{chunkSize} * 2 : chunkSize;
            // Tested in 64 bits before the cast below: 0x80000000 8-bit samples need 0x100000000
            // bytes, which 32 bits would turn into 0.
            if (outBytes > kMaxSampleBytes)
                return false;
            uint8_t* data = nullptr;
            if (!CreateSlotBuffer(id, channels, rate, static_cast<uint32_t>(outBytes), &data)) {
                DropSlotBuffer(id);
                return false;
            }
            bool complete = false;
            if (bits == 16) {
                complete = ReadBytes(file, data, chunkSize);
                for (uint32_t i = 0; i < chunkSize; ++i)
                    data[i] ^= mask;
            } else {
                std::vector<uint8_t> raw(chunkSize);
                complete = ReadBytes(file, raw.data(), chunkSize);
                for (uint32_t i = 0; i < chunkSize; ++i) {
                    // Unmasked first, then moved from 0..255 around 128 to signed: 128 gives 0,
                    // 255 gives 32512 and 0 gives -32768.
                    const int16_t sample = static_cast<int16_t>((static_cast<int>(raw[i] ^ mask) - 128) * 256);
                    std::memcpy(data + i * 2, &sample, 2);
                }
            }
            if (!complete)
                DropSlotBuffer(id);
            return complete;
        }
        // No pad byte is skipped after an odd size. WriteWAV puts "data" directly behind the
        // single byte of "xor ", and a "dep " chunk may have an odd size too, so stepping over a
        // pad would miss the next tag.
        if (p_fseek(file, static_cast<long>(chunkStart + chunkSize), SEEK_SET) != 0)
            return false;
        if (chunkStart + static_cast<int64_t>(chunkSize) >= fileLength)
            return false;  // no room left for a "data" chunk
    }
    return false;
}

bool DSoundManager::LoadOGGSound(unsigned int id, const std::string& fileName)
{
    if (id >= kMaxSounds || mDevice == nullptr)
        return false;
    PFILE* file = p_fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        return false;
    OggVorbis_File vf;
    if (ov_pak_open(file, &vf, nullptr, 0) < 0) {
        p_fclose(file);
        return false;
    }
    // From here ov_clear closes the file.
    const vorbis_info* info = ov_info(&vf, -1);
    const ogg_int64_t frames = ov_pcm_total(&vf, -1);
    // frames is negative when vorbisfile cannot tell the total. The signed checks come before the
    // casts, as a negative value would become a huge unsigned one, and the size is tested in 64
    // bits before it is computed again in 32 below.
    if (info == nullptr || info->channels < 1 || info->rate < 1
        || !FormatFits(static_cast<uint32_t>(info->channels), static_cast<uint32_t>(info->rate)) || frames < 0
        || static_cast<uint64_t>(frames) * static_cast<uint64_t>(info->channels) * 2 > kMaxSampleBytes) {
        ov_clear(&vf);
        return false;
    }
    const uint32_t channels = static_cast<uint32_t>(info->channels);
    const uint32_t bytes = static_cast<uint32_t>(frames) * channels * 2;
    uint8_t* data = nullptr;
    if (!CreateSlotBuffer(id, channels, static_cast<uint32_t>(info->rate), bytes, &data)) {
        DropSlotBuffer(id);
        ov_clear(&vf);
        return false;
    }
    uint32_t remaining = bytes;
    int stream = 0;
    const int bigEndian = 0;  // samples in the host's (little-endian) order
    while (remaining > 0) {
        // ov_read may return less than asked, so the loop goes on until the expected size is
        // filled. The arguments ask for 2-byte signed samples, and the 1 MiB cap keeps the request
        // within an int.
        const long got = ov_read(&vf, reinterpret_cast<char*>(data), static_cast<int>(std::min<uint32_t>(remaining, 1 << 20)),
                                 bigEndian, 2, 1, &stream);
        // 0 is the end of the stream and a negative value an error or gap. Either way bytes are
        // missing, so the load fails below and the buffer is dropped.
        if (got <= 0)
            break;
        data += got;
        remaining -= static_cast<uint32_t>(got);
    }
    ov_clear(&vf);
    if (remaining != 0)
        DropSlotBuffer(id);
    return remaining == 0;
}

bool DSoundManager::LoadAUSound(unsigned int id, const std::string& fileName)
{
    if (id >= kMaxSounds || mDevice == nullptr)
        return false;
    PFILE* file = p_fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        return false;
    FileCloser closer(file);
    const int64_t fileLength = FileLength(file);
    char magic[4];
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t encoding = 0;
    uint32_t rate = 0;
    uint32_t channels = 0;
    if (fileLength < 0 || !ReadBytes(file, magic, 4) || std::memcmp(magic, ".snd", 4) != 0)
        return false;
    if (!ReadU32BE(file, &offset) || !ReadU32BE(file, &size) || !ReadU32BE(file, &encoding)
        || !ReadU32BE(file, &rate) || !ReadU32BE(file, &channels))
        return false;
    // Six 4-byte fields make up the 24-byte header. The samples may start later, but not inside
    // the header or past the end.
    if (offset < 24 || offset > fileLength)
        return false;
    const uint64_t available = static_cast<uint64_t>(fileLength) - offset;
    const uint64_t dataSize = size == 0xFFFFFFFFu ? available : size;  // all ones: to the end of the file
    if (dataSize > available)
        return false;
    if (encoding != 1 && encoding != 2)
        return false;
    if (!FormatFits(channels, rate))
        return false;
    // Both encodings are 8-bit: each byte becomes one 16-bit sample.
    const uint64_t outBytes = dataSize * 2;
    if (outBytes > kMaxSampleBytes || p_fseek(file, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    uint8_t* data = nullptr;
    if (!CreateSlotBuffer(id, channels, rate, static_cast<uint32_t>(outBytes), &data)) {
        DropSlotBuffer(id);
        return false;
    }
    std::vector<uint8_t> raw(dataSize);
    if (!ReadBytes(file, raw.data(), raw.size())) {
        DropSlotBuffer(id);
        return false;
    }
    for (size_t i = 0; i < raw.size(); ++i) {
        const int16_t sample = encoding == 1 ? MuLawSample(raw[i]) : static_cast<int16_t>(static_cast<int8_t>(raw[i]) * 256);
        std::memcpy(data + i * 2, &sample, 2);
    }
    return true;
}

bool DSoundManager::LoadFModSound(unsigned int, const std::string&)
{
    return false;
}

bool DSoundManager::GetTheFileTime(const std::string& fileName, UTCDateTime* time)
{
    *time = UTCDateTime{};
    // The time of the file the readers decoded, found as they find it.
    struct stat info;
    if (!StatSource(fileName, &info))
        return false;
    *time = TimeOf(info);
    return true;
}

namespace {

/// Little-endian field writer that remembers the first failure.
class CacheWriter {
public:
    explicit CacheWriter(FILE* file) : mFile(file) {}
    void Bytes(const void* data, size_t size)
    {
        // fwrite returns 0 for an empty item, which would look like a failure, so empty writes are
        // passed over. After the first failure nothing more is written, and the caller can leave
        // the Ok test to the end.
        if (mOk && size > 0 && std::fwrite(data, size, 1, mFile) != 1)
            mOk = false;
    }
    void Tag(const char* tag) { Bytes(tag, 4); }
    void U16(uint16_t v)
    {
        const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        Bytes(b, 2);
    }
    void U32(uint32_t v)
    {
        const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
        Bytes(b, 4);
    }
    bool Ok() const { return mOk; }

private:
    FILE* mFile;
    bool  mOk = true;
};

} // namespace

// Stores the slot's samples with the source's name, time and size, so that ReadWAV can later tell
// whether they are still current. A reader must have filled the slot first. The chunk order
// matters to ReadWAV: "dep " and "xor " come before "data".
bool DSoundManager::WriteWAV(unsigned int id, const std::string& cacheName, const std::string& sourceName)
{
    if (cacheName.empty() || id >= kMaxSounds || mSoundBuffers[id] == nullptr)
        return false;
    const std::string folder = GetAppDataFolder() + "cached/";
    // The prefix test alone would not do: folder + "../x" begins with the folder and still leads
    // out of it.
    if (GetAppDataFolder().empty() || cacheName.compare(0, folder.size(), folder) != 0
        || HasParentComponent(cacheName.substr(folder.size())))
        return false;  // never outside the cache folder
    if (sourceName.size() > kMaxSourceName)
        return false;

    macDirectSoundBuffer* buffer = mSoundBuffers[id];
    void* part = nullptr;
    uint32_t size = 0;
    if (buffer->Lock(0, mSoundDataSizes[id], &part, &size, nullptr, nullptr, 0) != DS_OK)
        return false;
    WAVEFORMATEX format;
    buffer->GetFormat(&format, sizeof(format), nullptr);

    // Written aside and renamed, so a reader never finds half a cache file.
    const std::string temporary = cacheName + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        buffer->Unlock(part, size, nullptr, 0);
        return false;
    }
    // An unreadable source leaves all zero, which the reader refuses.
    struct stat source = {};
    const bool sourceFound = StatSource(sourceName, &source);
    if (!sourceFound)
        source = {};
    const UTCDateTime time = sourceFound ? TimeOf(source) : UTCDateTime{};
    const uint64_t sourceSize = static_cast<uint64_t>(source.st_size);
    const uint16_t blockAlign = static_cast<uint16_t>(format.nChannels * format.wBitsPerSample / 8);
    const uint16_t nameLength = static_cast<uint16_t>(sourceName.size());

    CacheWriter out(file);
    out.Tag("RIFF");
    out.U32(size + 36);
    out.Tag("WAVE");
    out.Tag("fmt ");
    out.U32(16);
    out.U16(WAVE_FORMAT_PCM);
    out.U16(format.nChannels);
    out.U32(format.nSamplesPerSec);
    out.U32(format.nSamplesPerSec * blockAlign);
    out.U16(blockAlign);
    out.U16(format.wBitsPerSample);
    out.Tag("dep ");
    // For the 5-byte name "a.ogg" this is 2 + 5 + 20 = 27, the smallest size ReadWAV accepts for
    // that name.
    out.U32(2u + nameLength + kDepAfterName);
    out.U16(nameLength);
    out.Bytes(sourceName.data(), nameLength);
    out.U16(time.highSeconds);
    out.U32(time.lowSeconds);
    out.U16(time.fraction);
    out.U32(static_cast<uint32_t>(source.st_mtim.tv_nsec));
    out.U32(static_cast<uint32_t>(sourceSize));
    out.U32(static_cast<uint32_t>(sourceSize >> 32));
    out.Tag("xor ");
    out.U32(1);
    out.Bytes(&kCacheMask, 1);
    out.Tag("data");
    out.U32(size);
    // Masked through a copy: copies of the sound may be playing these samples.
    const auto* samples = static_cast<const uint8_t*>(part);
    std::vector<uint8_t> block;
    // Blocks of 64 KiB keep the copy small however long the sound is; the last one takes the rest.
    for (uint32_t done = 0; done < size;) {
        const uint32_t count = std::min<uint32_t>(size - done, 64 * 1024);
        block.assign(samples + done, samples + done + count);
        for (uint8_t& b : block)
            b ^= kCacheMask;
        out.Bytes(block.data(), block.size());
        done += count;
    }
    // fclose flushes what is still buffered, so its result counts as part of the write. After a
    // failed write it is skipped here and called below instead, so the file is closed exactly
    // once.
    const bool written = out.Ok() && std::fclose(file) == 0;
    if (!out.Ok())
        std::fclose(file);
    buffer->Unlock(part, size, nullptr, 0);
    // On POSIX the rename replaces an older cache in one step. If it or the write failed, the
    // temporary file is removed and the older cache stays as it was.
    if (!written || std::rename(temporary.c_str(), cacheName.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace Talvo
