#include "talvoappframework/sound/BassLoader.h"
#include "talvoappframework/sound/BassMusicInterface.h"

#include "tests/support/SoundFixtures.h"
#include "tests/support/TempHome.h"
#include "tests/talvoappframework/sound/ManualAudioOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Talvo::BassMusicInterface;
using Talvo::gBass;

constexpr int kBlock = TalvoTest::ManualAudioOutput::kBufferFrames;

/// The library mixes into an output the test pulls, one device buffer at a
/// time: time passes only when the test says so.
class BassLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = TalvoTest::MakeTempDir("tracks");
        ASSERT_TRUE(TalvoTest::WriteOgg(mDir + "/short.ogg", TalvoTest::Tone(8820, 2, 44100, 440), 2, 44100));
        Talvo::LoadBassDLL();  // the music interface finds it loaded
        mOutput.InstallInMusicLibrary();
    }
    void TearDown() override { Talvo::FreeBassDLL(); }  // when no music interface did

    /// The next `frames` frames (whole device buffers) of the library's mix.
    std::vector<int16_t> Pull(int frames) { return mOutput.PullBuffers(frames); }

    TalvoTest::ManualAudioOutput mOutput;
    std::string                  mDir;
};

TEST_F(BassLibraryTest, NonLoopingTrackEndsAndLoopingOneGoesOn)
{
    BassMusicInterface music(nullptr);
    ASSERT_EQ(mOutput.OpenCount(), 1u);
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
    // 0.2 s of music: still playing one buffer before its end, over one after.
    Pull(8820 - kBlock);
    EXPECT_TRUE(music.IsPlaying(0));
    Pull(2 * kBlock);
    EXPECT_FALSE(music.IsPlaying(0));
    EXPECT_EQ(gBass->BASS_ChannelIsActive(once), 0u);
    EXPECT_TRUE(music.IsPlaying(1));
    EXPECT_LT(gBass->BASS_ChannelGetPosition(looping), 8820u * 4);

    music.PauseMusic(1);
    EXPECT_EQ(gBass->BASS_ChannelIsActive(looping), 3u);
    const uint64_t paused = gBass->BASS_ChannelGetPosition(looping);
    Pull(4 * kBlock);
    EXPECT_EQ(gBass->BASS_ChannelGetPosition(looping), paused);
    music.ResumeAllMusic();
    EXPECT_TRUE(music.IsPlaying(1));
    Pull(kBlock);
    EXPECT_NE(gBass->BASS_ChannelGetPosition(looping), paused);
    music.StopAllMusic();
    EXPECT_FALSE(music.IsPlaying(1));

    // An ended track fades in again from its start.
    music.FadeIn(0, -1, 0.01, true);
    EXPECT_TRUE(music.IsPlaying(0));
    EXPECT_LT(gBass->BASS_ChannelGetPosition(once), 8820u * 4);
    music.UnloadAllMusic();
    EXPECT_EQ(gBass->BASS_ChannelIsActive(once), 0u);
}

TEST_F(BassLibraryTest, LoopsWithoutAGapAndVolumeIsHeardWithinOneBuffer)
{
    const std::vector<int16_t> decoded = TalvoTest::DecodeOgg(mDir + "/short.ogg");
    ASSERT_EQ(decoded.size(), 8820u * 2);

    BassMusicInterface music(nullptr);
    music.SetVolume(1.0);
    ASSERT_TRUE(music.LoadMusic(0, mDir + "/short.ogg"));
    music.PlayMusic(0, 0, false);
    const std::vector<int16_t> out = Pull(8820 * 7 / 2);  // three and a half loops
    // From the first frame the track, over and over, exactly.
    const size_t loops = 3;
    ASSERT_GE(out.size(), decoded.size() * loops);
    for (size_t i = 0; i < decoded.size() * loops; ++i)
        ASSERT_EQ(out[i], decoded[i % decoded.size()]) << "sample " << i;

    // Silent from the next device buffer on.
    music.SetSongVolume(0, 0.0);
    const std::vector<int16_t> muted = Pull(4410);
    for (size_t i = 0; i < muted.size(); ++i)
        ASSERT_EQ(muted[i], 0) << "sample " << i;
    EXPECT_TRUE(music.IsPlaying(0));
}

/// A file that decodes to more than the length it declares (two chained
/// streams whose second one the first one's length leaves out) plays and
/// loops at the declared length: its position never passes its length.
TEST_F(BassLibraryTest, TrackLongerThanItsDeclaredLengthLoopsAtThatLength)
{
    ASSERT_TRUE(TalvoTest::WriteOgg(mDir + "/b.ogg", TalvoTest::Tone(4410, 1, 44100, 330), 1, 44100));
    ASSERT_TRUE(TalvoTest::WriteOgg(mDir + "/a.ogg", TalvoTest::Tone(4410, 1, 44100, 220), 1, 44100));
    ASSERT_TRUE(TalvoTest::WriteFile(mDir + "/chained.ogg",
                                     TalvoTest::ReadFile(mDir + "/a.ogg") + TalvoTest::ReadFile(mDir + "/b.ogg")));

    BassMusicInterface music(nullptr);
    ASSERT_TRUE(music.LoadMusic(0, mDir + "/chained.ogg"));
    const uint32_t track = music.FindSong(0)->mStreamHandle;
    const uint64_t length = gBass->BASS_ChannelGetLength(track);
    ASSERT_GT(length, 0u);
    music.PlayMusic(0, 0, false);
    for (int block = 0; block < 16; ++block) {
        Pull(kBlock);
        ASSERT_LE(gBass->BASS_ChannelGetPosition(track), length) << "block " << block;
    }
    EXPECT_TRUE(music.IsPlaying(0));
}

} // namespace
