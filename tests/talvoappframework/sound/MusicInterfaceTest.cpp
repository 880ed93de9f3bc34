/*
 * Checks BassMusicInterface by the exact order of BASS calls it makes, without loading the real
 * library. Stub functions fill the table gBass points at; they write their name and arguments as
 * text into gCalls and return success or a value the test has chosen. The fixture installs that
 * table, makes the player, loads one stream (handle 7) and one module (handle 101), then clears
 * the log. Tests drive the player and compare Take() with the expected list, which also empties
 * the log for the next step. The table has to be in place before a player is constructed.
 */
#include "talvoappframework/sound/BassMusicInterface.h"

#include "talvoappframework/sound/BassLoader.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <map>
#include <string>
#include <vector>

namespace {

using Talvo::BassMusicInterface;
using Talvo::gBass;

// A recording function table: every call the player makes, in order.
std::vector<std::string> gCalls;
// What ChannelIsActive answers for any handle. With 1 the player reports a song as playing; with 3
// it does not.
uint32_t gActive = 0;
// Incremented before use by both module loaders, so Install's 100 makes the first module 101,
// clear of the stream handles 7 to 10.
uint32_t gNextHandle = 0;
std::map<std::string, uint32_t> gStreamFiles;  // file -> handle it opens as

void Record(const std::string& call)
{
    gCalls.push_back(call);
}

// Takes 64 bits so that a stream position fits, and signed so that an int32_t argument of -1 is
// logged as "-1".
std::string S(int64_t v)
{
    return std::to_string(v);
}

// The digit in the logged name is the parameter count, which lets a test tell this form from the
// four-parameter one. The two pointers are not logged.
BASS_BOOL InitNew(int32_t device, BASS_DWORD freq, BASS_DWORD flags, void*, const void*)
{
    Record("Init5(" + S(device) + "," + S(freq) + "," + S(flags) + ")");
    return 1;
}
BASS_BOOL InitOld(int32_t device, BASS_DWORD freq, BASS_DWORD flags, void*)
{
    Record("Init4(" + S(device) + "," + S(freq) + "," + S(flags) + ")");
    return 1;
}
BASS_BOOL Free() { Record("Free"); return 1; }
BASS_BOOL Stop() { Record("Stop"); return 1; }
BASS_BOOL Start() { Record("Start"); return 1; }
BASS_DWORD SetConfig(BASS_DWORD option, BASS_DWORD value)
{
    Record("SetConfig(" + S(option) + "," + S(value) + ")");
    return 1;
}
BASS_BOOL SetGlobalVolumes(int32_t a, int32_t b, int32_t c)
{
    Record("SetGlobalVolumes(" + S(a) + "," + S(b) + "," + S(c) + ")");
    return 1;
}
BASS_BOOL ChannelStop(BASS_DWORD h) { Record("ChannelStop(" + S(h) + ")"); return 1; }
BASS_BOOL ChannelPlay(BASS_DWORD h, BASS_BOOL restart)
{
    Record("ChannelPlay(" + S(h) + "," + S(restart) + ")");
    return 1;
}
BASS_BOOL ChannelPause(BASS_DWORD h) { Record("ChannelPause(" + S(h) + ")"); return 1; }
BASS_BOOL ChannelSetAttributes(BASS_DWORD h, int32_t freq, int32_t volume, int32_t pan)
{
    Record("SetAttributes(" + S(h) + "," + S(freq) + "," + S(volume) + "," + S(pan) + ")");
    return 1;
}
BASS_BOOL ChannelSetPosition(BASS_DWORD h, int64_t position)
{
    Record("SetPosition(" + S(h) + "," + S(position) + ")");
    return 1;
}
BASS_BOOL ChannelSetFlags(BASS_DWORD h, BASS_DWORD flags)
{
    Record("SetFlags(" + S(h) + "," + S(flags) + ")");
    return 1;
}
BASS_DWORD ChannelIsActive(BASS_DWORD h)
{
    Record("IsActive(" + S(h) + ")");
    return gActive;
}
// Reads the file argument as a C string, so it serves loads by name, not from memory. Offset and
// length are not logged.
HSTREAM StreamCreateFile(BASS_BOOL, const void* file, BASS_QWORD, BASS_QWORD, BASS_DWORD flags)
{
    const std::string name = static_cast<const char*>(file);
    Record("StreamCreateFile(" + name + "," + S(flags) + ")");
    const auto it = gStreamFiles.find(name);
    // A name that is not in the map gives 0, which the player must treat as a failed open.
    return it == gStreamFiles.end() ? 0 : it->second;
}
// Succeeds for any name, so a module load that fails in these tests was refused by the player
// before it got here.
HMUSIC MusicLoadNew(BASS_BOOL, const void* file, BASS_QWORD, BASS_DWORD, BASS_DWORD flags, BASS_DWORD freq)
{
    Record("MusicLoad6(" + std::string(static_cast<const char*>(file)) + "," + S(flags) + "," + S(freq) + ")");
    return ++gNextHandle;
}
HMUSIC MusicLoadOld(BASS_BOOL, const void* file, BASS_DWORD, BASS_DWORD, BASS_DWORD flags)
{
    Record("MusicLoad5(" + std::string(static_cast<const char*>(file)) + "," + S(flags) + ")");
    return ++gNextHandle;
}
BASS_BOOL StreamFree(HSTREAM h) { Record("StreamFree(" + S(h) + ")"); return 1; }
BASS_BOOL MusicFree(HMUSIC h) { Record("MusicFree(" + S(h) + ")"); return 1; }
BASS_BOOL MusicSetAttribute(BASS_DWORD h, BASS_DWORD attribute, BASS_DWORD value)
{
    Record("MusicSetAttribute(" + S(h) + "," + S(attribute) + "," + S(value) + ")");
    return 1;
}

/// Installs the recording table as gBass before the player is made.
class MusicInterfaceTest : public ::testing::Test {
protected:
    // Starts a fresh log and a fresh table. A test that installs a second time must destroy its
    // player first, because the destructor still calls Stop and Free and leaves gBass null.
    void Install(bool newApi)
    {
        gCalls.clear();
        gActive = 0;
        gNextHandle = 100;
        auto* table = new Talvo::BASS_INSTANCE();
        table->mNewApi = newApi;
        // Three functions differ between the two APIs; the rest of the table is the same for both.
        if (newApi) {
            table->BASS_Init_New = &InitNew;
            table->BASS_SetConfig = &SetConfig;
            table->BASS_MusicLoad_New = &MusicLoadNew;
        } else {
            table->BASS_Init = &InitOld;
            table->BASS_SetGlobalVolumes = &SetGlobalVolumes;
            table->BASS_MusicLoad = &MusicLoadOld;
        }
        table->BASS_Free = &Free;
        table->BASS_Stop = &Stop;
        table->BASS_Start = &Start;
        table->BASS_ChannelStop = &ChannelStop;
        table->BASS_ChannelPlay = &ChannelPlay;
        table->BASS_ChannelPause = &ChannelPause;
        table->BASS_ChannelSetAttributes = &ChannelSetAttributes;
        table->BASS_ChannelSetPosition = &ChannelSetPosition;
        table->BASS_ChannelSetFlags = &ChannelSetFlags;
        table->BASS_ChannelIsActive = &ChannelIsActive;
        table->BASS_StreamCreateFile = &StreamCreateFile;
        table->BASS_StreamFree = &StreamFree;
        table->BASS_MusicFree = &MusicFree;
        table->BASS_MusicSetAttribute = &MusicSetAttribute;
        gBass = table;
    }

    void SetUp() override
    {
        mDir = TalvoTest::MakeTempDir("music");
        // A real file on disk, because the player refuses a module it cannot open before BASS is
        // asked. The streams need no files: their stub looks names up in gStreamFiles.
        TalvoTest::WriteFile(mDir + "/tune.mod", "module");
        // The upper-case extension is there to show that the choice between stream and module
        // ignores case.
        gStreamFiles = {{"music/a.ogg", 7}, {"music/B.OGG", 8}};
        Install(true);
        mPlayer = std::make_unique<BassMusicInterface>(nullptr);
        ASSERT_TRUE(mPlayer->LoadMusic(1, "music/a.ogg"));
        ASSERT_TRUE(mPlayer->LoadMusic(2, mDir + "/tune.mod"));  // module music, handle 101
        // Drops the calls of construction and loading, so that a test sees its own calls first.
        gCalls.clear();
    }

    void TearDown() override
    {
        // The player has to go before the check: its destruction is what resets gBass.
        mPlayer.reset();
        EXPECT_EQ(gBass, nullptr);
    }

    // Swapping with an empty vector returns the log and clears it in one step, so calls are never
    // compared twice.
    std::vector<std::string> Take()
    {
        std::vector<std::string> calls;
        calls.swap(gCalls);
        return calls;
    }

    std::string                         mDir;
    std::unique_ptr<BassMusicInterface> mPlayer;
};

using Calls = std::vector<std::string>;

TEST_F(MusicInterfaceTest, ConstructionAndDestructionOnTheNewerApi)
{
    // Destroys the fixture's player while its own table is still installed. Install then clears
    // the Stop and Free this logged.
    mPlayer.reset();
    Install(true);
    mPlayer = std::make_unique<BassMusicInterface>(nullptr);
    EXPECT_EQ(Take(), (Calls{"Init5(1,44100,0)", "SetConfig(0,2000)", "Start"}));
    // The volume is sent as a percentage, 0.85 as 85, under option 6 and then option 5.
    mPlayer->SetVolume(0.85);
    EXPECT_EQ(Take(), (Calls{"SetConfig(6,85)", "SetConfig(5,85)"}));
    mPlayer.reset();
    EXPECT_EQ(Take(), (Calls{"Stop", "Free"}));
}

TEST_F(MusicInterfaceTest, OlderApiInitialisesAndSetsThreeGlobalVolumes)
{
    mPlayer.reset();
    Install(false);
    mPlayer = std::make_unique<BassMusicInterface>(nullptr);
    EXPECT_EQ(Take(), (Calls{"Init4(-1,44100,0)", "Start"}));
    // One value goes to all three volumes: 34, which is 0.85 of 40, not the 85 of the newer API.
    mPlayer->SetVolume(0.85);
    EXPECT_EQ(Take(), (Calls{"SetGlobalVolumes(34,34,34)"}));
    // The older loader gets flags 4 and no rate; the newer one gets 516, which is 512 more, and a
    // rate of 0.
    ASSERT_TRUE(mPlayer->LoadMusic(3, mDir + "/tune.mod"));
    EXPECT_EQ(Take(), (Calls{"MusicLoad5(" + mDir + "/tune.mod,4)"}));
}

TEST_F(MusicInterfaceTest, PlayMusicSequences)
{
    // A stream at offset 0 is restarted by ChannelPlay's second argument and needs no SetPosition.
    // A last argument of false sets flag 4, true leaves it out.
    mPlayer->PlayMusic(1, 0, false);
    EXPECT_EQ(Take(), (Calls{"SetAttributes(7,-1,100,-101)", "ChannelStop(7)", "SetFlags(7,4)", "ChannelPlay(7,1)"}));
    // For a stream the offset is applied after ChannelPlay, since the restart would otherwise undo
    // it.
    mPlayer->PlayMusic(1, 9, true);
    EXPECT_EQ(Take(), (Calls{"SetAttributes(7,-1,100,-101)", "ChannelStop(7)", "SetFlags(7,0)", "ChannelPlay(7,1)",
                             "SetPosition(7,9)"}));
    // A module is positioned before it plays, even with -1, and is then played without restart.
    // Its flags are 512 plus 4, so 516.
    mPlayer->PlayMusic(2, -1, false);
    EXPECT_EQ(Take(), (Calls{"SetAttributes(101,-1,100,-101)", "ChannelStop(101)", "SetPosition(101,-1)",
                             "SetFlags(101,516)", "ChannelPlay(101,0)"}));
    // Entry 3 is SetFlags, after the attributes, the stop and the position. Without the 4 the
    // flags are 512.
    mPlayer->PlayMusic(2, 0, true);
    EXPECT_EQ(Take()[3], "SetFlags(101,512)");
    // An id that was never loaded is ignored without a BASS call.
    mPlayer->PlayMusic(99, 0, false);
    EXPECT_TRUE(Take().empty());
}

TEST_F(MusicInterfaceTest, FadeInSequences)
{
    // For a stream, -1 and 0 both mean the beginning, so neither adds a SetPosition. Unlike
    // PlayMusic, FadeIn stops the channel before it sets the volume, here to 0.
    for (int offset : {-1, 0}) {
        mPlayer->FadeIn(1, offset, 0.002, false);
        EXPECT_EQ(Take(), (Calls{"ChannelStop(7)", "SetAttributes(7,-1,0,-101)", "SetFlags(7,4)", "ChannelPlay(7,0)"}));
    }
    mPlayer->FadeIn(1, 9, 0.002, true);
    EXPECT_EQ(Take(), (Calls{"ChannelStop(7)", "SetAttributes(7,-1,0,-101)", "SetFlags(7,0)", "ChannelPlay(7,0)",
                             "SetPosition(7,9)"}));
    // For a module, -1 restarts it and leaves position and flags alone; any other offset tested
    // takes the longer path below.
    mPlayer->FadeIn(2, -1, 0.002, false);
    EXPECT_EQ(Take(), (Calls{"ChannelStop(101)", "SetAttributes(101,-1,0,-101)", "ChannelPlay(101,1)"}));
    mPlayer->FadeIn(2, 1, 0.002, true);
    EXPECT_EQ(Take(), (Calls{"ChannelStop(101)", "SetAttributes(101,-1,0,-101)", "SetPosition(101,1)",
                             "SetFlags(101,512)", "ChannelPlay(101,0)"}));
}

TEST_F(MusicInterfaceTest, FadeRunsPerTickAndClampsOnTheUpdateThatPasses)
{
    mPlayer->FadeIn(1, -1, 0.002, false);
    Take();
    // One SetAttributes is expected per update, even while the truncated volume stays the same.
    for (int i = 0; i < 145; ++i)
        mPlayer->Update();
    Calls calls = Take();
    ASSERT_EQ(calls.size(), 145u);
    EXPECT_EQ(calls[0], "SetAttributes(7,-1,0,-101)");  // 0.002 * 100 truncates to 0
    for (int i = 145; i < 499; ++i)
        mPlayer->Update();
    // After 499 steps the volume is about 0.998, so the fade must still be running.
    EXPECT_NE(mPlayer->FindSong(1)->mFadeStep, 0.0);
    // The fade ends on the update that goes past 1.0. The rounding of 500 additions of 0.002
    // decides whether that is update 500 or 501, hence one or two.
    int extra = 0;
    for (; extra < 3 && mPlayer->FindSong(1)->mFadeStep != 0.0; ++extra)
        mPlayer->Update();
    EXPECT_GE(extra, 1);  // about 500 updates: 5 s at the 10 ms tick
    EXPECT_LE(extra, 2);
    EXPECT_EQ(Take().back(), "SetAttributes(7,-1,100,-101)");
    EXPECT_EQ(mPlayer->FindSong(1)->mVolume, 1.0);
    mPlayer->Update();
    EXPECT_TRUE(Take().empty());  // no fade, no call
}

TEST_F(MusicInterfaceTest, FadeOutAtZeroKeepsPlayingButFadeOutAllStops)
{
    // A loaded song that has not been played has volume 0, so there is nothing to fade and the
    // single FadeOut starts no fade.
    mPlayer->FadeOut(1, true, 0.01);
    mPlayer->Update();
    EXPECT_TRUE(Take().empty());
    // FadeOutAll does start a fade from 0: the first update goes below zero, clamps to 0 and stops
    // both songs.
    mPlayer->FadeOutAll(true, 0.01);
    mPlayer->Update();
    EXPECT_EQ(Take(), (Calls{"ChannelStop(7)", "SetAttributes(7,-1,0,-101)", "ChannelStop(101)",
                             "SetAttributes(101,-1,0,-101)"}));

    mPlayer->PlayMusic(1, 0, false);
    // From 1.0 the updates give 0.5, then exactly 0, then -0.5. Only going below zero ends the
    // fade and stops the channel, so it takes a third update.
    mPlayer->FadeOut(1, true, 0.5);
    mPlayer->Update();
    mPlayer->Update();  // lands exactly on 0: still fading
    Take();
    mPlayer->Update();
    EXPECT_EQ(Take(), (Calls{"ChannelStop(7)", "SetAttributes(7,-1,0,-101)"}));
}

TEST_F(MusicInterfaceTest, VolumesPauseResumeAndUnload)
{
    mPlayer->SetSongVolume(1, 0.29);
    EXPECT_EQ(Take(), (Calls{"SetAttributes(7,-1,28,-101)"}));  // 100 * 0.29 is just below 29
    mPlayer->SetSongVolume(1, 0.8);
    // Lowering the maximum pulls a louder song down at once, from 0.8 to 0.5.
    mPlayer->SetSongMaxVolume(1, 0.5);
    EXPECT_EQ(mPlayer->FindSong(1)->mVolume, 0.5);
    mPlayer->SetSongVolume(2, 0.3);
    // A song already below its new maximum keeps 0.3, yet its volume is sent again, which is why
    // the list has 30 twice.
    mPlayer->SetSongMaxVolume(2, 0.5);
    EXPECT_EQ(mPlayer->FindSong(2)->mVolume, 0.3);
    EXPECT_EQ(Take(), (Calls{"SetAttributes(7,-1,80,-101)", "SetAttributes(7,-1,50,-101)",
                             "SetAttributes(101,-1,30,-101)", "SetAttributes(101,-1,30,-101)"}));

    gActive = 1;
    EXPECT_TRUE(mPlayer->IsPlaying(1));
    // An unknown id is answered without asking BASS: the first IsActive(7) below is from
    // IsPlaying(1), the second from PauseAllMusic.
    EXPECT_FALSE(mPlayer->IsPlaying(5));
    mPlayer->PauseAllMusic();
    EXPECT_EQ(Take(), (Calls{"IsActive(7)", "IsActive(7)", "ChannelPause(7)", "IsActive(101)", "ChannelPause(101)"}));
    gActive = 3;
    EXPECT_FALSE(mPlayer->IsPlaying(1));
    // Resuming plays with restart 0, so a song goes on from where it was paused.
    mPlayer->ResumeAllMusic();
    EXPECT_EQ(Take(), (Calls{"IsActive(7)", "IsActive(7)", "ChannelPlay(7,0)", "IsActive(101)", "ChannelPlay(101,0)"}));
    // The calls for a single song act at once; they do not ask IsActive first as the calls for all
    // songs do.
    mPlayer->ResumeMusic(1);
    mPlayer->PauseMusic(2);
    mPlayer->SetMusicAmplify(2, 0.5);
    EXPECT_EQ(Take(), (Calls{"ChannelPlay(7,0)", "ChannelPause(101)", "MusicSetAttribute(101,0,50)"}));

    mPlayer->UnloadMusic(99);
    // A stream is released with StreamFree and a module with MusicFree, in both cases after its
    // channel is stopped.
    mPlayer->UnloadMusic(1);
    EXPECT_EQ(Take(), (Calls{"ChannelStop(7)", "StreamFree(7)"}));
    EXPECT_EQ(mPlayer->FindSong(1), nullptr);
    mPlayer->UnloadAllMusic();
    EXPECT_EQ(Take(), (Calls{"ChannelStop(101)", "MusicFree(101)"}));
}

TEST_F(MusicInterfaceTest, LoadMusicByExtensionWithResourceFolderRetry)
{
    EXPECT_TRUE(mPlayer->LoadMusic(3, "music/B.OGG"));
    EXPECT_EQ(Take(), (Calls{"StreamCreateFile(music/B.OGG,0)"}));

    const std::string resources = TalvoTest::MakeTempDir("musicres");
    // The player looks here when a name does not open as given. A leading slash is also joined to
    // the folder, so "/abs.wav" is found as abs.wav inside it.
    setenv("TALVO_RESOURCE_DIR", resources.c_str(), 1);
    gStreamFiles[resources + "/music/c.ogg"] = 9;
    gStreamFiles[resources + "/abs.wav"] = 10;
    EXPECT_TRUE(mPlayer->LoadMusic(4, "music/c.ogg"));
    EXPECT_TRUE(mPlayer->LoadMusic(5, "/abs.wav"));
    EXPECT_FALSE(mPlayer->LoadMusic(6, "music/none.mp3"));
    // The environment belongs to the whole process, so the variable must not reach later tests.
    unsetenv("TALVO_RESOURCE_DIR");
    EXPECT_EQ(Take(), (Calls{"StreamCreateFile(music/c.ogg,0)", "StreamCreateFile(" + resources + "/music/c.ogg,0)",
                             "StreamCreateFile(/abs.wav,0)", "StreamCreateFile(" + resources + "/abs.wav,0)",
                             "StreamCreateFile(music/none.mp3,0)", "StreamCreateFile(" + resources + "/music/none.mp3,0)"}));

    // No full stop, or one in a folder name: module music, which must open.
    EXPECT_FALSE(mPlayer->LoadMusic(7, "music.dir/noext"));
    EXPECT_TRUE(Take().empty());
    // The failed load left id 7 free. Had it been taken, this would return true without a
    // MusicLoad6 call.
    EXPECT_TRUE(mPlayer->LoadMusic(7, mDir + "/tune.mod"));
    EXPECT_EQ(Take(), (Calls{"MusicLoad6(" + mDir + "/tune.mod,516,0)"}));
}

TEST_F(MusicInterfaceTest, SecondLoadUnderAnIdKeepsTheFirstSongAndLoadsNothing)
{
    // Returns true although nothing is loaded: the id is already in use, and handle 7 rather than
    // 8 stays behind it.
    EXPECT_TRUE(mPlayer->LoadMusic(1, "music/B.OGG"));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(mPlayer->FindSong(1)->mStreamHandle, 7u);
}

TEST_F(MusicInterfaceTest, StopKeepsTheFadeAndResetsTheVolume)
{
    mPlayer->FadeIn(1, -1, 0.1, false);
    mPlayer->Update();
    // Stopping sets the volume to 0 but leaves mFadeStep at 0.1, so the next Update raises the
    // volume again although the song was stopped.
    mPlayer->StopMusic(1);
    EXPECT_EQ(mPlayer->FindSong(1)->mVolume, 0.0);
    EXPECT_EQ(mPlayer->FindSong(1)->mFadeStep, 0.1);
    mPlayer->StopAllMusic();
    mPlayer->Update();
    EXPECT_NEAR(mPlayer->FindSong(1)->mVolume, 0.1, 1e-12);  // climbing on in the record
}

TEST(MusicInterfaceBase, DoesNothing)
{
    // Used without the fixture, so no table is installed: the base class must get by without BASS.
    Talvo::MusicInterface music;
    EXPECT_FALSE(music.LoadMusic(0, "music/a.ogg"));
    music.PlayMusic(0, 0, false);
    music.FadeIn(0, -1, 0.002, false);
    music.SetVolume(0.5);
    music.Update();
    music.StopAllMusic();
    EXPECT_FALSE(music.IsPlaying(0));
}

} // namespace
