#include "talvoappframework/sound/BassLoader.h"
#include "talvoappframework/sound/BassMusicInterface.h"

#include "tests/support/TempHome.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Talvo::BassMusicInterface;
using Talvo::gBass;

/// Waits up to `limit` for the condition.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

class BassLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = TalvoTest::MakeTempDir("tracks");
        ASSERT_TRUE(TalvoTest::WriteOgg(mDir + "/short.ogg", TalvoTest::Tone(8820, 2, 44100, 440), 2, 44100));
    }
    std::string mDir;
};

TEST_F(BassLibraryTest, NonLoopingTrackEndsAndLoopingOneGoesOn)
{
    BassMusicInterface music(nullptr);
    music.SetVolume(0.85);
    ASSERT_TRUE(music.LoadMusic(0, mDir + "/short.ogg"));
    ASSERT_TRUE(music.LoadMusic(1, mDir + "/short.ogg"));
    EXPECT_FALSE(music.LoadMusic(2, mDir + "/missing.ogg"));
    EXPECT_FALSE(music.LoadMusic(3, mDir + "/short.it"));  // no such module file

    const uint32_t once = music.FindSong(0)->mStreamHandle;
    const uint32_t looping = music.FindSong(1)->mStreamHandle;
    EXPECT_EQ(gBass->BASS_ChannelGetLength(once), 8820u * 4);
    music.PlayMusic(0, 0, true);
    music.PlayMusic(1, 0, false);
    EXPECT_TRUE(music.IsPlaying(0));
    // 0.2 s of music: over well before two seconds, also without a device.
    EXPECT_TRUE(WaitFor([&] { return !music.IsPlaying(0); }, 2000ms));
    EXPECT_EQ(gBass->BASS_ChannelIsActive(once), 0u);
    EXPECT_TRUE(music.IsPlaying(1));
    EXPECT_LT(gBass->BASS_ChannelGetPosition(looping), 8820u * 4);

    music.PauseMusic(1);
    EXPECT_EQ(gBass->BASS_ChannelIsActive(looping), 3u);
    const uint64_t paused = gBass->BASS_ChannelGetPosition(looping);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(gBass->BASS_ChannelGetPosition(looping), paused);
    music.ResumeAllMusic();
    EXPECT_TRUE(music.IsPlaying(1));
    music.StopAllMusic();
    EXPECT_FALSE(music.IsPlaying(1));

    // An ended track fades in again from its start.
    music.FadeIn(0, -1, 0.01, true);
    EXPECT_TRUE(music.IsPlaying(0));
    EXPECT_LT(gBass->BASS_ChannelGetPosition(once), 8820u * 4);
    music.UnloadAllMusic();
    EXPECT_EQ(gBass->BASS_ChannelIsActive(once), 0u);
}

/// Reads the raw 16-bit stereo the disk driver wrote.
std::vector<int16_t> ReadSamples(const std::string& path)
{
    const std::string bytes = TalvoTest::ReadFile(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST_F(BassLibraryTest, LoopsWithoutAGapAndVolumeIsHeardWithinOneBuffer)
{
    const std::string output = mDir + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    const std::vector<int16_t> decoded = TalvoTest::DecodeOgg(mDir + "/short.ogg");
    ASSERT_EQ(decoded.size(), 8820u * 2);

    size_t mutedFrom = 0;
    {
        BassMusicInterface music(nullptr);
        music.SetVolume(1.0);
        ASSERT_TRUE(music.LoadMusic(0, mDir + "/short.ogg"));
        music.PlayMusic(0, 0, false);
        std::this_thread::sleep_for(700ms);  // three and a half loops
        mutedFrom = std::filesystem::file_size(output);
        music.SetSongVolume(0, 0.0);
        std::this_thread::sleep_for(300ms);
    }
    const std::vector<int16_t> out = ReadSamples(output);

    // Find where the track starts, then expect it over and over, exactly.
    size_t start = 0;
    while (start + 64 < out.size() && std::memcmp(&out[start], &decoded[0], 64 * 2) != 0)
        start += 2;
    ASSERT_LT(start + 64, out.size()) << "the track never started";
    const size_t loops = 3;
    ASSERT_LT(start + decoded.size() * loops, mutedFrom / 2);
    for (size_t i = 0; i < decoded.size() * loops; ++i)
        ASSERT_EQ(out[start + i], decoded[i % decoded.size()]) << "sample " << i;

    // Silent from one device buffer (plus the driver's write buffer) after the change.
    const size_t silentFrom = mutedFrom / 2 + 2 * 4096;
    ASSERT_LT(silentFrom + 4410, out.size());
    for (size_t i = silentFrom; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << "sample " << i;
}

} // namespace
