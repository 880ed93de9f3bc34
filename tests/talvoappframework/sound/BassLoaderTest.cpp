/*
 * Checks how a BASS_INSTANCE table is filled from a shared library and how loading fails. Some
 * tests go through LoadBassDLL and the global gBass; others build a local table from a small fake
 * library that lacks certain entry points, which shows which ones may be absent. The death tests
 * run the fatal cases in a child process and match its exit code and standard error.
 */
#include "talvoappframework/sound/BassLoader.h"

#include "talvoappframework/platform/HostServices.h"
#include "tests/support/ScopedHostFakes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>

namespace {

using Talvo::BASS_INSTANCE;

class BassLoaderTest : public ::testing::Test {
protected:
    // Runs after tests that never loaded anything too, so freeing with no table loaded has to be
    // harmless.
    void TearDown() override { Talvo::FreeBassDLL(); }
    TalvoTest::ScopedHostFakes mHost;  // a box that never blocks, also in death tests
};

TEST_F(BassLoaderTest, FindsOurLibraryBesideTheExecutableOnTheNewerApi)
{
    Talvo::LoadBassDLL();
    ASSERT_NE(Talvo::gBass, nullptr);
    BASS_INSTANCE* table = Talvo::gBass;
    EXPECT_NE(table->mLibrary, nullptr);
    // On the newer API only the _New pointers are set and their plain twins stay null; on the
    // older API it is the reverse. Callers must therefore pick by mNewApi before calling.
    EXPECT_TRUE(table->mNewApi);
    EXPECT_NE(table->BASS_Init_New, nullptr);
    EXPECT_EQ(table->BASS_Init, nullptr);
    EXPECT_NE(table->BASS_MusicLoad_New, nullptr);
    EXPECT_EQ(table->BASS_MusicLoad, nullptr);
    EXPECT_NE(table->BASS_ChannelGetLength, nullptr);
    EXPECT_NE(table->BASS_PluginLoad, nullptr);
    Talvo::LoadBassDLL();  // a second load keeps the table
    EXPECT_EQ(Talvo::gBass, table);
    Talvo::FreeBassDLL();
    EXPECT_EQ(Talvo::gBass, nullptr);
    Talvo::FreeBassDLL();  // nothing to free
}

TEST_F(BassLoaderTest, LibraryWithoutSetConfigIsTheOlderApi)
{
    BASS_INSTANCE table("libbass_fake_oldapi.so");
    ASSERT_NE(table.mLibrary, nullptr);
    EXPECT_FALSE(table.mNewApi);
    ASSERT_NE(table.BASS_Init, nullptr);
    EXPECT_EQ(table.BASS_Init_New, nullptr);
    EXPECT_NE(table.BASS_MusicLoad, nullptr);
    EXPECT_EQ(table.BASS_MusicLoad_New, nullptr);
    // These entry points are optional: they stay null instead of ending the process, so code must
    // test them before use.
    EXPECT_EQ(table.BASS_PluginLoad, nullptr);
    EXPECT_EQ(table.BASS_ChannelGetLength, nullptr);
    EXPECT_EQ(table.BASS_ChannelPreBuf, nullptr);
    table.BASS_Init(-1, 44100, 0, nullptr);
    // Reads a variable out of the fake library itself, proving that the call went through the
    // table and that -1 arrived unchanged.
    EXPECT_EQ(*static_cast<int32_t*>(dlsym(table.mLibrary, "gFakeInitDevice")), -1);
}

// One of the two global volume functions is enough; only when both are missing does loading end
// the process, as a death test below checks.
TEST_F(BassLoaderTest, SetVolumeAloneIsAccepted)
{
    BASS_INSTANCE table("libbass_fake_setvolumeonly.so");
    EXPECT_NE(table.BASS_SetVolume, nullptr);
    EXPECT_EQ(table.BASS_SetGlobalVolumes, nullptr);
}

TEST_F(BassLoaderTest, ResumePassesNoRestart)
{
    // Static because a lambda must capture nothing to convert to a plain function pointer.
    // Starting at -1 tells "never called" apart from the expected 0.
    static int restartSeen = -1;
    BASS_INSTANCE table;
    table.BASS_ChannelPlay = [](BASS_DWORD, BASS_BOOL restart) -> BASS_BOOL {
        restartSeen = restart;
        return 1;
    };
    EXPECT_EQ(table.BASS_ChannelResume(12345), 1);
    EXPECT_EQ(restartSeen, 0);
}

using BassLoaderDeathTest = BassLoaderTest;

TEST_F(BassLoaderDeathTest, MissingLibraryEndsWithItsMessage)
{
    // The pattern is anchored at both ends, so the message must be all that the child writes to
    // standard error.
    EXPECT_EXIT(Talvo::LoadBassDLL("libbass_not_there.so"), ::testing::ExitedWithCode(1),
                "^Error: Can't find bass\\.dll\\.\n$");
}

TEST_F(BassLoaderDeathTest, FirstMissingEntryPointIsNamed)
{
    EXPECT_EXIT(BASS_INSTANCE table("libbass_fake_nogetvolume.so"), ::testing::ExitedWithCode(1),
                "^Error: BASS_GetVolume function not found in bass\\.dll\n$");
}

TEST_F(BassLoaderDeathTest, NeitherGlobalVolumeEntryPoint)
{
    EXPECT_EXIT(BASS_INSTANCE table("libbass_fake_novolumes.so"), ::testing::ExitedWithCode(1),
                "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass\\.dll");
}

/// Writes the box to standard error, where the death test can see it.
class PrintingBox : public Talvo::MessageBoxHost {
public:
    int Show(const Talvo::MessageBoxRequest& request) override
    {
        std::fprintf(stderr, "[box %s|%s|%s]\n", request.mCaption.c_str(), request.mText.c_str(),
                     request.mKind == Talvo::AlertKind::Stop ? "stop" : "other");
        return 1;
    }
};

TEST_F(BassLoaderDeathTest, TheBoxIsTitledErrorWithAStopIcon)
{
    // The box is created and installed inside the statement, so it exists only in the child
    // process and the parent's host stays as the fixture set it.
    EXPECT_EXIT(
        {
            PrintingBox box;
            Talvo::HostServices::SetMessageBoxHost(&box);
            Talvo::CheckBassFunction(nullptr, "BASS_Thing");
        },
        ::testing::ExitedWithCode(1), "\\[box Error\\|BASS_Thing function not found in bass\\.dll\\|stop\\]");
    // Any non-null pointer counts as found, so the fixture's own address serves here.
    Talvo::CheckBassFunction(this, "present");  // found: returns
}

} // namespace
