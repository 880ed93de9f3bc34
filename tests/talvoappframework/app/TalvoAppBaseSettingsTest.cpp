/*
 * Checks how the app saves its settings and loads them at the next start. The app under test and
 * the fixture's own mStore work on the same stored file, so a test can seed values through one and
 * inspect them through the other. ReadFromRegistry looks at the InProgress mark left by the
 * previous run, then sets it to 1; WriteToRegistry sets it back to 0. A mark still at 1 on reading
 * therefore means that the previous run never wrote its settings. The file outlives the app
 * objects, so the fixture deletes it around each test.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/platform/PreferencesStore.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestApp.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using Talvo::PreferencesStore;
using TalvoTest::TestApp;

// The store is built with the key without its SOFTWARE prefix, while its read and write calls take
// the full path. The two constants must name the same key, or the tests would look in the wrong
// place.
const char* const kRegKey = "Quorrin\\TalvoAppFramework\\Kravella";
const char* const kKeyPath = "SOFTWARE\\Quorrin\\TalvoAppFramework\\Kravella";

class SettingsTest : public ::testing::Test {
protected:
    // A file left by an aborted run would otherwise supply values to the first-run test. Removing
    // a file that does not exist is no error for std::filesystem::remove.
    void SetUp() override { std::filesystem::remove(mStore.GetFilePath()); }
    void TearDown() override { std::filesystem::remove(mStore.GetFilePath()); }

    // Reads through the store rather than the app, so a mistake shared by the app's reading and
    // writing cannot hide itself. The odd start value makes a failed read show up in the caller's
    // comparison too.
    int StoredInteger(const std::string& name, const std::string& keyPath = kKeyPath) const
    {
        int32_t value = -12345;
        EXPECT_TRUE(mStore.ReadInteger(keyPath, name, &value)) << name;
        return value;
    }

    // Declared before mStore, so the fakes are in place before the store is built and are
    // destroyed after it.
    TalvoTest::ScopedHostFakes mFakes;
    PreferencesStore mStore{kRegKey};
};

TEST_F(SettingsTest, WriteStoresEveryValueUnderItsNameAndReadBringsThemBack)
{
    {
        TestApp app;
        // Volumes are stored as whole percent with the fraction cut off: 0.999 becomes 99, not
        // 100, and reads back as 0.99.
        app.mMusicVolume = 0.999;
        app.mSfxVolume = 0.5;
        // Three mutes less one automatic mute leaves two by the user. The stored value is a flag,
        // so the count comes back below as 1, not 2 or 3.
        app.mMuteCount = 3;
        app.mAutoMuteCount = 1;
        app.mIsWindowed = false;
        app.mPreferredX = 17;
        app.mPreferredY = -4;
        app.mWaitForVSync = true;
        app.WriteToRegistry();
    }
    EXPECT_EQ(StoredInteger("MusicVolume"), 99);
    EXPECT_EQ(StoredInteger("SfxVolume"), 50);
    EXPECT_EQ(StoredInteger("Muted"), 1);  // user mutes remain: stored as 1
    // ScreenMode is 1 for full screen, the reverse of mIsWindowed.
    EXPECT_EQ(StoredInteger("ScreenMode"), 1);
    EXPECT_EQ(StoredInteger("PreferredX"), 17);
    EXPECT_EQ(StoredInteger("PreferredY"), -4);
    EXPECT_EQ(StoredInteger("CustomCursors"), 0);
    EXPECT_EQ(StoredInteger("InProgress"), 0);
    bool vsync = false;
    EXPECT_TRUE(mStore.ReadBoolean(kKeyPath, "WaitForVSync", &vsync));
    EXPECT_TRUE(vsync);

    // A second app object starts from its defaults, so the values checked below must have come
    // from the file.
    TestApp app;
    app.ReadFromRegistry();
    EXPECT_TRUE(app.mReadFromRegistry);
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.99);
    EXPECT_DOUBLE_EQ(app.mSfxVolume, 0.5);
    EXPECT_EQ(app.mMuteCount, 1);
    EXPECT_FALSE(app.mIsWindowed);
    EXPECT_EQ(app.mPreferredX, 17);
    EXPECT_EQ(app.mPreferredY, -4);
    EXPECT_TRUE(app.mWaitForVSync);
    EXPECT_TRUE(app.mLastSessionCompleted);
    // The mark was 0 when read, which gave mLastSessionCompleted its true value; the same call
    // then wrote 1.
    EXPECT_EQ(StoredInteger("InProgress"), 1) << "a run in progress is marked at once";
}

TEST_F(SettingsTest, StoredMuteCountStartsMutedAndOnlyUserMutesAreWrittenBack)
{
    mStore.WriteInteger(kKeyPath, "MusicVolume", 85);
    // Reading takes a stored count above 1 as it stands, although WriteToRegistry itself stores 0
    // or 1.
    mStore.WriteInteger(kKeyPath, "Muted", 3);
    TestApp app;
    app.ReadFromRegistry();
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.85);
    EXPECT_EQ(app.mMuteCount, 3);
    EXPECT_TRUE(app.IsMuted());

    app.mMuteCount = 1;  // only the automatic mute of a lost focus is left
    app.mAutoMuteCount = 1;
    // One mute less one automatic mute is 0, so the next start is not muted just because this run
    // ended without the focus.
    app.WriteToRegistry();
    EXPECT_EQ(StoredInteger("Muted"), 0);
}

TEST_F(SettingsTest, FirstRunKeepsTheDefaultsAndMarksTheRunInProgress)
{
    TestApp app;
    app.mMusicVolume = 0.4;  // as read from the game's own settings file
    // With nothing stored, reading must leave each field as it was, including a volume set before
    // the call.
    app.ReadFromRegistry();
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.4);
    EXPECT_EQ(app.mPreferredX, -1);
    EXPECT_TRUE(app.mIsWindowed);
    EXPECT_EQ(StoredInteger("InProgress"), 1);
}

TEST_F(SettingsTest, ARunThatNeverWroteBackIsNoticedAtTheNextStart)
{
    // Stands in for a run that ended before WriteToRegistry could put the mark back to 0.
    mStore.WriteInteger(kKeyPath, "InProgress", 1);
    TestApp app;
    app.ReadFromRegistry();
    EXPECT_FALSE(app.mLastSessionCompleted);
}

TEST_F(SettingsTest, DamagedFileReadsAsEmpty)
{
    // The length is given because the literal holds raw bytes; 21 counts its closing zero as well:
    // 8 + 4 + 8 + 1. Reading must neither fail on this content nor take any setting from it.
    ASSERT_TRUE(TalvoTest::WriteFile(mStore.GetFilePath(), std::string("TLVPREF1\xff\xff\xff\x7f garbage", 21)));
    TestApp app;
    app.mSfxVolume = 0.3;
    app.ReadFromRegistry();
    EXPECT_DOUBLE_EQ(app.mSfxVolume, 0.3);
    EXPECT_EQ(app.mMuteCount, 0);
    EXPECT_EQ(StoredInteger("InProgress"), 1) << "the damaged file is replaced";
}

TEST_F(SettingsTest, BackslashNameLandsInItsOwnKeyPathAndIsFoundAgain)
{
    TestApp app;
    // The part before the last backslash extends the key path and the rest is the value name, so
    // the store holds RuntimeError under the subkey Test3D.
    ASSERT_TRUE(app.RegistryWriteString("Test3D\\RuntimeError", "Present: DDERR_SURFACELOST"));
    std::string stored;
    EXPECT_TRUE(mStore.ReadString(std::string(kKeyPath) + "\\Test3D", "RuntimeError", &stored));
    EXPECT_EQ(stored, "Present: DDERR_SURFACELOST");
    std::string back;
    EXPECT_TRUE(app.RegistryReadString("Test3D\\RuntimeError", &back));
    EXPECT_EQ(back, stored);
    // The same name without its subkey is looked up in the app's main key, where nothing was
    // stored.
    EXPECT_FALSE(app.RegistryReadString("RuntimeError", &back));
}

TEST_F(SettingsTest, ErasingOneValueLeavesTheOthers)
{
    TestApp app;
    app.RegistryWriteBoolean("Is3D", true);
    app.RegistryWriteInteger("MusicVolume", 70);
    // Erasing rewrites shared content, so the neighbouring value is read back to show that it
    // survived.
    app.RegistryEraseValue("Is3D");
    bool is3D = false;
    EXPECT_FALSE(app.RegistryReadBoolean("Is3D", &is3D));
    int volume = 0;
    EXPECT_TRUE(app.RegistryReadInteger("MusicVolume", &volume));
    EXPECT_EQ(volume, 70);
}

TEST_F(SettingsTest, ReadsNeverWriteBeyondTheRoomGiven)
{
    TestApp app;
    app.RegistryWriteString("Name", "abcdef");
    unsigned char buffer[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    // The six letters do not fit into three bytes. The read fails as a whole: no part of the text
    // is copied and the length keeps the caller's value.
    uint32_t length = 3;
    uint32_t type = 0;
    EXPECT_FALSE(app.RegistryRead("Name", &type, buffer, &length));
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(buffer[0], 'x');
    int value = 7;
    app.RegistryWriteString("Short", "ab");  // too short to be an integer
    EXPECT_FALSE(app.RegistryReadInteger("Short", &value));
    // A failed read leaves the caller's variable alone, which is what lets defaults survive.
    EXPECT_EQ(value, 7);
}

TEST_F(SettingsTest, EmptyRegistryKeySwitchesTheStoreOff)
{
    TestApp app;
    // Without a key, reads and writes report failure and ReadFromRegistry sets no mark, so no
    // settings file appears.
    app.mRegKey.clear();
    EXPECT_FALSE(app.RegistryWriteInteger("MusicVolume", 1));
    int value = 0;
    EXPECT_FALSE(app.RegistryReadInteger("MusicVolume", &value));
    app.mMusicVolume = 0.2;
    app.ReadFromRegistry();
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.2);
    EXPECT_FALSE(std::filesystem::exists(mStore.GetFilePath()));
}

TEST_F(SettingsTest, StringTableEntryRegistryKeyReplacesTheKey)
{
    TestApp app;
    // ReadFromRegistry takes the key from the string table, so the entry has to be set before that
    // call.
    app.SetString("RegistryKey", L"Other\\Key");
    app.ReadFromRegistry();
    EXPECT_EQ(app.mRegKey, "Other\\Key");
    // TearDown removes the file belonging to kRegKey; this other key has its own file, which would
    // otherwise stay behind.
    std::filesystem::remove(PreferencesStore("Other\\Key").GetFilePath());
}

} // namespace
