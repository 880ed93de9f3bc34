/*
 * Checks the 29-byte Settings.dat that carries volumes, mute, screen mode, window position, cursor
 * and vsync between runs. SettingsBytes builds a record by hand, which is either compared with
 * what SaveUserSettings wrote or fed to ReadUserSettings. The fixture gives every test its own
 * data folder and deletes the preferences store's file before and after, since stored preferences
 * override the settings file. That override depends on order: ReadUserSettings runs first,
 * ReadFromRegistry second.
 */
#include "game/app/UserSettings.h"

#include "talvoappframework/platform/PreferencesStore.h"
#include "tests/game/app/RecordFiles.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Talvo::ReadUserSettings;
using Talvo::SaveUserSettings;
using TalvoTest::Int32At;
using TalvoTest::Int32Bytes;
using TalvoTest::ReadFile;
using TalvoTest::TestApp;
using TalvoTest::WriteFile;

// Seven 4-byte integers start at offsets 0 to 24 and the single vsync byte sits at 28, which makes
// 29 bytes.
std::string SettingsBytes(int music, int sfx, int muted, int fullScreen, int x, int y, int cursors, int vsync)
{
    return Int32Bytes(music) + Int32Bytes(sfx) + Int32Bytes(muted) + Int32Bytes(fullScreen) + Int32Bytes(x) +
           Int32Bytes(y) + Int32Bytes(cursors) + std::string(1, static_cast<char>(vsync));
}

class UserSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove(mStore.GetFilePath());
        mData = TalvoTest::MakeTempDir("settings");
    }
    void TearDown() override { std::filesystem::remove(mStore.GetFilePath()); }

    std::string File() const { return mData + "/Settings.dat"; }

    TalvoTest::ScopedHostFakes mFakes;
    TestApp                    mApp;
    // Built from mApp's registry key, so it has to be declared after mApp.
    Talvo::PreferencesStore    mStore{mApp.mRegKey};
    std::string                mData;
};

TEST_F(UserSettingsTest, WritesTheEightValuesIn29Bytes)
{
    mApp.mMusicVolume = 0.85;
    mApp.mSfxVolume = 0.29;
    // Three mutes of which one is automatic leave the user's own, stored as the flag 1.
    mApp.mMuteCount = 3;
    mApp.mAutoMuteCount = 1;
    // The file stores full screen, the inverse of mIsWindowed, so false becomes 1.
    mApp.mIsWindowed = false;
    mApp.mPreferredX = -7;
    mApp.mPreferredY = 300;
    mApp.mWaitForVSync = true;
    EXPECT_EQ(SaveUserSettings(&mApp, mData), 0);
    EXPECT_EQ(ReadFile(File()), SettingsBytes(85, 28, 1, 1, -7, 300, 0, 1))
        << "0.29 is cut to 28, the mute counter above 1 stored as 1";
}

TEST_F(UserSettingsTest, OnlyUserMutesAreStored)
{
    mApp.mMuteCount = 1;
    mApp.mAutoMuteCount = 1;
    SaveUserSettings(&mApp, mData);
    // Offset 8 is the third integer, the mute flag.
    EXPECT_EQ(Int32At(ReadFile(File()), 8), 0);
}

TEST_F(UserSettingsTest, ReadAppliesEveryValue)
{
    WriteFile(File(), SettingsBytes(85, 40, 1, 0, 12, 34, 1, 1));
    EXPECT_EQ(ReadUserSettings(&mApp, mData), 0);
    EXPECT_DOUBLE_EQ(mApp.mMusicVolume, 0.85);
    EXPECT_DOUBLE_EQ(mApp.mSfxVolume, 0.40);
    EXPECT_EQ(mApp.mMuteCount, 1);
    EXPECT_TRUE(mApp.mIsWindowed);
    EXPECT_EQ(mApp.mPreferredX, 12);
    EXPECT_EQ(mApp.mPreferredY, 34);
    EXPECT_FALSE(mApp.mCustomCursorsEnabled) << "the framework keeps the host's cursor whatever is asked";
    EXPECT_TRUE(mApp.mWaitForVSync);

    SaveUserSettings(&mApp, mData);
    EXPECT_EQ(Int32At(ReadFile(File()), 0), 85) << "85 reads as 0.85 and writes back as 85";
}

TEST_F(UserSettingsTest, HostileValuesAreClamped)
{
    WriteFile(File(), SettingsBytes(150000, -5, 7, 9, 0, 0, 0, 200));
    EXPECT_EQ(ReadUserSettings(&mApp, mData), 0);
    EXPECT_DOUBLE_EQ(mApp.mMusicVolume, 1.0);
    EXPECT_DOUBLE_EQ(mApp.mSfxVolume, 0.0);
    EXPECT_EQ(mApp.mMuteCount, 1);
    EXPECT_FALSE(mApp.mIsWindowed);
    // The vsync byte 200 must have become a plain true on reading, so it is written back as 1.
    SaveUserSettings(&mApp, mData);
    EXPECT_EQ(ReadFile(File()).back(), '\x01');
}

TEST_F(UserSettingsTest, MissingOrCutFileOnlyAsksForFullScreen)
{
    // The word "none" stands for no file; 28 bytes are a full record without its vsync byte. The
    // record's values differ from the defaults, so a partly applied file would show.
    for (const std::string& bytes : {std::string("none"), SettingsBytes(10, 10, 1, 0, 5, 5, 1, 1).substr(0, 28)}) {
        // A new application for each pass, so nothing set by the first case reaches the second.
        TestApp app;
        if (bytes == "none")
            std::filesystem::remove(File());
        else
            WriteFile(File(), bytes);
        EXPECT_EQ(ReadUserSettings(&app, mData), -1);
        EXPECT_FALSE(app.mIsWindowed);
        EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.85);
        EXPECT_DOUBLE_EQ(app.mSfxVolume, 0.85);
        EXPECT_EQ(app.mMuteCount, 0);
        EXPECT_EQ(app.mPreferredX, -1);
    }
}

TEST_F(UserSettingsTest, StoredPreferencesWinOverTheFile)
{
    WriteFile(File(), SettingsBytes(85, 85, 0, 1, 0, 0, 0, 0));
    {
        TestApp app;
        ReadUserSettings(&app, mData);
        app.ReadFromRegistry();
        EXPECT_FALSE(app.mIsWindowed) << "no stored screen mode: the file's full screen holds";
    }
    // The file asks for full screen and the store for a window, so the result tells which one won.
    mStore.WriteInteger("SOFTWARE\\" + mApp.mRegKey, "ScreenMode", 0);
    TestApp app;
    ReadUserSettings(&app, mData);
    app.ReadFromRegistry();
    EXPECT_TRUE(app.mIsWindowed);
}

TEST_F(UserSettingsTest, FailedWriteReportsFailureAndKeepsTheOldFile)
{
    const std::string old = SettingsBytes(1, 2, 0, 1, 3, 4, 0, 0);
    WriteFile(File(), old);
    {
        // Ten bytes are fewer than the 29 of a record, so the write fails partway. The block lifts
        // the limit again before the checks.
        TalvoTest::ScopedFileSizeLimit limit(10);
        EXPECT_EQ(SaveUserSettings(&mApp, mData), -1);
    }
    EXPECT_EQ(ReadFile(File()), old);
    EXPECT_EQ(TalvoTest::CountTemporaryFiles(mData), 0);
    EXPECT_EQ(SaveUserSettings(&mApp, mData + "/missing"), -1);
}

} // namespace
