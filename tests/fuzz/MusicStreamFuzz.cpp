// An OGG track from raw bytes through the music library's stream player, the
// way the music interface plays a track: opened, played, looped, sought,
// resampled and stopped, mixed through the library's own mix with no output
// open. The input's last bytes pick the seek and the playback rate.
#include "talvoappframework/sound/bass/BassOutput.h"
#include "talvoappframework/sound/bass/bass.h"
#include "tests/fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Mix(int blocks)
{
    static std::vector<int16_t> out(1024 * 2);
    for (int i = 0; i < blocks; ++i)
        Talvo::BassOutput::Get().Render(out.data(), 1024);
}

uint32_t Tail(const uint8_t* data, size_t size, size_t back)
{
    return size > back ? data[size - 1 - back] : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TalvoFuzz::WriteInput(data, size, "in.ogg");
    const HSTREAM stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
    if (stream == 0)
        return 0;
    const uint64_t length = BASS_ChannelGetLength(stream);
    BASS_ChannelSetFlags(stream, BASS_SAMPLE_LOOP);
    BASS_ChannelPlay(stream, 1);
    Mix(3);
    const uint64_t position = BASS_ChannelGetPosition(stream);
    if (length != 0 && position > length)
        std::abort();  // a looping track never plays past its end

    // The documented rates only: 100 Hz to 100 kHz, or the file's own (0).
    const int32_t rate = static_cast<int32_t>((Tail(data, size, 0) | Tail(data, size, 1) << 8) % 100000);
    BASS_ChannelSetAttributes(stream, rate < 100 ? 0 : rate, static_cast<int32_t>(Tail(data, size, 2) % 101),
                              static_cast<int32_t>(Tail(data, size, 3) % 201) - 100);
    BASS_ChannelSetPosition(stream, static_cast<int64_t>(length * Tail(data, size, 4) / 255));
    Mix(3);
    BASS_ChannelSetFlags(stream, 0);  // no loop: it may end now
    BASS_ChannelSetPosition(stream, static_cast<int64_t>(length > 4096 ? length - 4096 : 0));
    Mix(3);
    (void)BASS_ChannelIsActive(stream);
    BASS_ChannelPlay(stream, 0);  // ended: starts from the beginning
    Mix(1);
    BASS_ChannelStop(stream);
    Mix(1);
    BASS_StreamFree(stream);
    return 0;
}
