#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace TalvoTest {

/// While one lives, every audio output the process opens, and the music
/// library's once InstallInMusicLibrary was called, is one that renders only
/// when the test pulls it: no sound test waits on real time or on another
/// thread.
class ManualAudioOutput {
public:
    ManualAudioOutput();
    ~ManualAudioOutput();
    ManualAudioOutput(const ManualAudioOutput&) = delete;
    ManualAudioOutput& operator=(const ManualAudioOutput&) = delete;

    /// Hands the opener to the music library in gBass (loaded, not yet
    /// initialised); the library's outputs are then pulled here too.
    void InstallInMusicLibrary();

    /// The outputs open now.
    size_t OpenCount() const;
    /// Frames of one device buffer.
    static constexpr int kBufferFrames = 1024;

    /// The next `frames` frames of 16-bit stereo of the output opened last;
    /// empty when none is open.
    std::vector<int16_t> Pull(int frames);
    /// At least `frames` frames, pulled one device buffer at a time as the
    /// host would; a test failure when no output is open.
    std::vector<int16_t> PullBuffers(int frames);
};

} // namespace TalvoTest
