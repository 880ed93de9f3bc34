#include "talvoappframework/sound/BassLoader.h"
#include "talvoappframework/sound/BassMusicInterface.h"

#include "tests/support/SoundFixtures.h"
#include "tests/support/TempHome.h"
#include "tests/talvoappframework/sound/ManualAudioOutput.h"
#include "tests/talvoappframework/sound/ModuleFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Talvo::BassMusicInterface;
using Talvo::gBass;

constexpr BASS_DWORD kLoopRamp = BASS_MUSIC_RAMP | BASS_SAMPLE_LOOP;

/// The library's own entry points, without an output: nothing plays, so
/// every state below is the calls' alone.
class ModuleLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Talvo::LoadBassDLL();
        mOldLoad = reinterpret_cast<BASS_MusicLoadOld_t*>(dlsym(gBass->mLibrary, "BASS_MusicLoad"));
        ASSERT_NE(mOldLoad, nullptr);
        mDir = TalvoTest::MakeTempDir("modules");
    }
    void TearDown() override
    {
        gBass->BASS_Free();  // frees every handle left
        Talvo::FreeBassDLL();
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = mDir + "/" + name;
        EXPECT_TRUE(TalvoTest::WriteFile(path, bytes));
        return path;
    }
    uint32_t Load(const std::string& path, BASS_QWORD offset = 0, BASS_DWORD length = 0)
    {
        return gBass->BASS_MusicLoad_New(0, path.c_str(), offset, length, kLoopRamp, 0);
    }

    BASS_MusicLoadOld_t* mOldLoad = nullptr;
    std::string          mDir;
};

struct ModuleCase {
    const char* name;
    std::string (*make)();
    size_t      damageAt;  // a byte that makes a header point past the end
    uint8_t     damage;
};

void PrintTo(const ModuleCase& c, std::ostream* out)
{
    *out << c.name;
}

const ModuleCase kModules[] = {
    {"Mod", [] { return TalvoTest::MakeMod(); }, 952, 5},  // order 0 names pattern 5
    {"Xm", TalvoTest::MakeXm, 72, 2},                      // two instruments
    {"S3m", TalvoTest::MakeS3m, 112 + 16, 0xFF},           // a longer sample
    {"It", TalvoTest::MakeIt, 202 + 73, 0x10},             // sample data far out
};

class ModuleFormatTest : public ModuleLibraryTest, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(ModuleFormatTest, WholeModuleLoadsInBothFormsAndEveryCutOrDamageGivesZero)
{
    const std::string module = GetParam().make();
    const std::string path = Write("whole", module);
    const uint32_t newer = Load(path);
    const uint32_t older = mOldLoad(0, path.c_str(), 0, 0, BASS_SAMPLE_LOOP);
    ASSERT_NE(newer, 0u);
    ASSERT_NE(older, 0u);
    EXPECT_NE(newer, older);
    EXPECT_EQ(gBass->BASS_MusicFree(newer), 1);
    EXPECT_EQ(gBass->BASS_MusicFree(newer), 0);  // already freed
    EXPECT_EQ(gBass->BASS_MusicFree(older), 1);

    for (size_t size = 0; size < module.size(); ++size)
        ASSERT_EQ(Load(Write("cut", module.substr(0, size))), 0u) << "cut to " << size << " bytes";

    std::string damaged = module;
    damaged[GetParam().damageAt] = static_cast<char>(GetParam().damage);
    EXPECT_EQ(Load(Write("damaged", damaged)), 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, ModuleFormatTest, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleLibraryTest, FilesThatAreNotWholeModulesGiveZero)
{
    ASSERT_TRUE(TalvoTest::WriteOgg(mDir + "/tone.ogg", TalvoTest::Tone(4410, 2, 44100, 440), 2, 44100));
    std::string untagged = TalvoTest::MakeMod();
    untagged.replace(1080, 4, "XXXX");  // the decoder would guess an older 15-sample module here
    const std::string module = TalvoTest::MakeMod();
    const std::string embedded = Write("embedded", std::string(100, 'x') + module + std::string(50, 'y'));

    EXPECT_EQ(Load(Write("empty", "")), 0u);
    EXPECT_EQ(Load(Write("text", std::string(3000, 'a'))), 0u);
    EXPECT_EQ(Load(mDir + "/tone.ogg"), 0u);
    EXPECT_EQ(Load(Write("untagged", untagged)), 0u);
    EXPECT_EQ(Load(mDir + "/missing.mod"), 0u);
    EXPECT_EQ(gBass->BASS_MusicLoad_New(1, module.data(), 0, static_cast<BASS_DWORD>(module.size()), 0, 0), 0u);
    EXPECT_EQ(gBass->BASS_MusicLoad_New(0, nullptr, 0, 0, 0, 0), 0u);

    // A module inside a larger file, by offset and length.
    EXPECT_NE(Load(embedded, 100, static_cast<BASS_DWORD>(module.size())), 0u);
    EXPECT_NE(Load(embedded, 100), 0u);  // to the end: the trailing bytes do no harm
    EXPECT_EQ(Load(embedded, 101, static_cast<BASS_DWORD>(module.size())), 0u);
    EXPECT_EQ(Load(embedded, 100, static_cast<BASS_DWORD>(module.size() + 51)), 0u);
    EXPECT_EQ(Load(embedded, 1u << 20), 0u);
}

TEST_F(ModuleLibraryTest, ChannelCallsOnAModuleMusic)
{
    const uint32_t music = Load(Write("song.mod", TalvoTest::MakeMod()));
    ASSERT_NE(music, 0u);
    ASSERT_TRUE(TalvoTest::WriteOgg(mDir + "/tone.ogg", TalvoTest::Tone(4410, 2, 44100, 440), 2, 44100));
    const uint32_t stream = gBass->BASS_StreamCreateFile(0, (mDir + "/tone.ogg").c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);

    EXPECT_EQ(gBass->BASS_ChannelIsActive(music), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(gBass->BASS_ChannelPause(music), 0);  // only a playing channel pauses
    EXPECT_EQ(gBass->BASS_ChannelPlay(music, 0), 1);
    EXPECT_EQ(gBass->BASS_ChannelIsActive(music), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(gBass->BASS_ChannelPause(music), 1);
    EXPECT_EQ(gBass->BASS_ChannelIsActive(music), BASS_ACTIVE_PAUSED);
    EXPECT_EQ(gBass->BASS_ChannelPlay(music, 1), 1);
    EXPECT_EQ(gBass->BASS_ChannelIsActive(music), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(gBass->BASS_ChannelStop(music), 1);
    EXPECT_EQ(gBass->BASS_ChannelIsActive(music), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(gBass->BASS_ChannelSetFlags(music, BASS_MUSIC_RAMP), 1);
    EXPECT_EQ(gBass->BASS_ChannelSetFlags(music, kLoopRamp), 1);

    // Positions are order | row << 16, inside the module's one order.
    EXPECT_EQ(gBass->BASS_ChannelGetLength(music), 1u);
    EXPECT_EQ(gBass->BASS_ChannelSetPosition(music, 4 << 16), 1);
    EXPECT_EQ(gBass->BASS_ChannelGetPosition(music), 4u << 16);
    EXPECT_EQ(gBass->BASS_ChannelSetPosition(music, 1), 0);        // order 1
    EXPECT_EQ(gBass->BASS_ChannelSetPosition(music, 64 << 16), 0);  // row 64
    EXPECT_EQ(gBass->BASS_ChannelSetPosition(music, -1), 0);
    EXPECT_EQ(gBass->BASS_ChannelSetPosition(music, 0), 1);
    EXPECT_EQ(gBass->BASS_ChannelGetPosition(music), 0u);

    BASS_DWORD frequency = 0, volume = 0;
    int32_t pan = 1;
    EXPECT_EQ(gBass->BASS_ChannelSetAttributes(music, -1, 60, -101), 1);
    EXPECT_EQ(gBass->BASS_ChannelGetAttributes(music, &frequency, &volume, &pan), 1);
    EXPECT_EQ(frequency, 44100u);
    EXPECT_EQ(volume, 60u);
    EXPECT_EQ(pan, 0);

    EXPECT_EQ(gBass->BASS_MusicGetAttribute(music, BASS_MUSIC_ATTRIB_AMPLIFY), 50u);
    EXPECT_EQ(gBass->BASS_MusicSetAttribute(music, BASS_MUSIC_ATTRIB_AMPLIFY, 30), 1);
    EXPECT_EQ(gBass->BASS_MusicGetAttribute(music, BASS_MUSIC_ATTRIB_AMPLIFY), 30u);
    EXPECT_EQ(gBass->BASS_MusicSetAttribute(music, BASS_MUSIC_ATTRIB_AMPLIFY, 150), 1);
    EXPECT_EQ(gBass->BASS_MusicGetAttribute(music, BASS_MUSIC_ATTRIB_AMPLIFY), 100u);
    EXPECT_EQ(gBass->BASS_MusicSetAttribute(music, 1, 30), 0);
    EXPECT_EQ(gBass->BASS_MusicSetAttribute(stream, BASS_MUSIC_ATTRIB_AMPLIFY, 30), 0);

    // Each kind is freed by its own call only.
    EXPECT_EQ(gBass->BASS_StreamFree(music), 0);
    EXPECT_EQ(gBass->BASS_MusicFree(stream), 0);
    EXPECT_EQ(gBass->BASS_MusicFree(music), 1);
    EXPECT_EQ(gBass->BASS_StreamFree(stream), 1);
    EXPECT_EQ(gBass->BASS_ChannelPlay(music, 0), 0);
}

constexpr int kBlock = TalvoTest::ManualAudioOutput::kBufferFrames;

/// The library mixes into an output the test pulls: time passes only when
/// the test says so.
class ModulePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = TalvoTest::MakeTempDir("module-songs");
        ASSERT_TRUE(TalvoTest::WriteFile(mDir + "/song.mod", TalvoTest::MakeMod()));
        Talvo::LoadBassDLL();  // the music interface finds it loaded
        mOutput.InstallInMusicLibrary();
    }
    void TearDown() override { Talvo::FreeBassDLL(); }  // when no music interface did

    /// The next `frames` frames (whole device buffers) of the library's mix.
    std::vector<int16_t> Pull(int frames) { return mOutput.PullBuffers(frames); }
    /// Pulls buffers until the song stops; false when it still plays after `frames`.
    bool PlaysOutWithin(BassMusicInterface& music, int song, int frames)
    {
        for (int done = 0; done < frames && music.IsPlaying(song); done += kBlock)
            Pull(kBlock);
        return !music.IsPlaying(song);
    }

    TalvoTest::ManualAudioOutput mOutput;
    std::string                  mDir;
};

TEST_F(ModulePlayerTest, ModuleLoadsPlaysLoopsAndStops)
{
    const std::string xm = TalvoTest::MakeXm();
    ASSERT_TRUE(TalvoTest::WriteFile(mDir + "/cut.xm", xm.substr(0, xm.size() - 10)));
    ASSERT_TRUE(TalvoTest::WriteFile(mDir + "/noise.it", "IMPM" + std::string(400, '\x7F')));

    BassMusicInterface music(nullptr);
    music.SetVolume(0.85);
    ASSERT_TRUE(music.LoadMusic(0, mDir + "/song.mod"));
    EXPECT_FALSE(music.LoadMusic(1, mDir + "/cut.xm"));
    EXPECT_FALSE(music.LoadMusic(2, mDir + "/noise.it"));
    const uint32_t handle = music.FindSong(0)->mMusicHandle;
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(music.FindSong(0)->mStreamHandle, 0u);

    // 0.16 s a pass: looping, it is still playing after several.
    ASSERT_EQ(mOutput.OpenCount(), 1u);
    music.PlayMusic(0, 0, false);
    EXPECT_TRUE(music.IsPlaying(0));
    Pull(44100 * 6 / 10);
    EXPECT_TRUE(music.IsPlaying(0));
    music.PauseMusic(0);
    EXPECT_EQ(gBass->BASS_ChannelIsActive(handle), BASS_ACTIVE_PAUSED);
    music.ResumeMusic(0);
    EXPECT_TRUE(music.IsPlaying(0));
    music.StopMusic(0);
    EXPECT_FALSE(music.IsPlaying(0));

    // Not looping, it ends by itself after its one pass; played again, it
    // starts over.
    music.PlayMusic(0, 0, true);
    EXPECT_TRUE(music.IsPlaying(0));
    EXPECT_TRUE(PlaysOutWithin(music, 0, 44100 / 4));
    music.FadeIn(0, -1, 0.01, true);
    EXPECT_TRUE(music.IsPlaying(0));
    Pull(kBlock);
    EXPECT_TRUE(music.IsPlaying(0));
    EXPECT_TRUE(PlaysOutWithin(music, 0, 44100 / 4));

    music.UnloadMusic(0);
    EXPECT_EQ(gBass->BASS_MusicFree(handle), 0);  // freed by the unload
}

/// The largest magnitude among the samples.
int Peak(const std::vector<int16_t>& samples)
{
    int peak = 0;
    for (const int16_t sample : samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
}

TEST_F(ModulePlayerTest, ModuleSamplesReachTheOutputScaledByAmplification)
{
    BassMusicInterface music(nullptr);
    music.SetVolume(1.0);
    ASSERT_TRUE(music.LoadMusic(0, mDir + "/song.mod"));
    music.PlayMusic(0, 0, false);
    const int normal = Peak(Pull(44100 * 4 / 10));
    // Twice the default amplification, and streams muted: a module follows
    // the global music volume, not the stream one. Each change is heard from
    // the next device buffer on.
    music.SetMusicAmplify(0, 1.0);
    gBass->BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 0);
    const int doubled = Peak(Pull(44100 * 4 / 10));
    music.SetMusicAmplify(0, 0.0);
    const int muted = Peak(Pull(44100 * 3 / 10));

    EXPECT_GT(normal, 3000);
    EXPECT_NEAR(doubled, 2 * normal, normal / 10);
    EXPECT_EQ(muted, 0);
}

} // namespace
