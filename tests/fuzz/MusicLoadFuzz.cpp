// A module file from raw bytes through the music library's load call, with
// the flags of either call form (the older form itself is a cast the
// function-type check rejects); a module that loads is then sought, played,
// looped and mixed through the library's own mix, with no output open.
#include "talvoappframework/sound/bass/BassOutput.h"
#include "talvoappframework/sound/bass/bass.h"
#include "tests/fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void Mix(int blocks)
{
    static std::vector<int16_t> out(1024 * 2);
    for (int i = 0; i < blocks; ++i)
        Talvo::BassOutput::Get().Render(out.data(), 1024);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TalvoFuzz::WriteInput(data, size, "in.mod");
    const HMUSIC older = BASS_MusicLoad(0, path.c_str(), 0, 0, BASS_SAMPLE_LOOP, 0);
    const HMUSIC music = BASS_MusicLoad(0, path.c_str(), 0, 0, BASS_MUSIC_RAMP | BASS_SAMPLE_LOOP, 0);
    if (music != 0) {
        BASS_MusicSetAttribute(music, BASS_MUSIC_ATTRIB_AMPLIFY, 100);
        BASS_ChannelSetPosition(music, size > 0 ? data[size - 1] : 0);
        BASS_ChannelPlay(music, 0);
        Mix(4);
        BASS_ChannelSetFlags(music, BASS_MUSIC_RAMP);  // no loop: it may end now
        BASS_ChannelSetPosition(music, 1 << 16);
        Mix(4);
        BASS_ChannelPlay(music, 1);
        BASS_ChannelSetAttributes(music, -1, 50, 100);
        Mix(2);
        (void)BASS_ChannelGetPosition(music);
        BASS_MusicFree(music);
    }
    if (older != 0)
        BASS_MusicFree(older);
    return 0;
}
