/*
 * Checks the preferences store against real files in a temporary folder. A store turns its key
 * into a file name, and values are then addressed by a key path and a name inside that file.
 * Stores share one parse of a file until the file changes, so several tests alter it behind the
 * store's back to see when it is read again. The remaining tests cover damaged files, replacement
 * on write and keys that try to escape the folder.
 */
#include "talvoappframework/platform/PreferencesStore.h"

#include "tests/support/TempHome.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Talvo::PreferencesStore;

// Selects the file; the backslashes become dots in its name. The path below addresses values
// inside the file.
const char kKey[] = "Quorrin\\TalvoAppFramework\\Kravella";
const char kPath[] = "SOFTWARE\\Quorrin\\TalvoAppFramework\\Kravella";

class PreferencesStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder of its own keeps each test from seeing files that another one wrote.
        mFolder = TalvoTest::MakeTempDir("config");
        setenv("XDG_CONFIG_HOME", mFolder.c_str(), 1);
    }
    void TearDown() override
    {
        // Points back into the temporary home, not at the user's real settings, also after the
        // test that removes the variable.
        setenv("XDG_CONFIG_HOME", (TalvoTest::TempHomeDir() + "/.config").c_str(), 1);
    }

    std::string mFolder;
};

TEST_F(PreferencesStoreTest, EachKindRoundTrips)
{
    PreferencesStore store(kKey);
    EXPECT_EQ(store.GetFilePath(), mFolder + "/Quorrin.TalvoAppFramework.Kravella.prefs");
    const uint8_t blob[] = {0, 1, 2, 255};
    ASSERT_TRUE(store.WriteInteger(kPath, "MusicVolume", -85));
    ASSERT_TRUE(store.WriteBoolean(kPath, "WaitForVSync", true));
    ASSERT_TRUE(store.WriteString(kPath, "Name", "Kravella!"));
    ASSERT_TRUE(store.WriteString(kPath, "Empty", ""));
    ASSERT_TRUE(store.WriteBinary(kPath, "Blob", blob, sizeof(blob)));

    PreferencesStore again(kKey);  // nothing cached: it all comes from the file
    int32_t integer = 0;
    bool boolean = false;
    // Starts with content, so that reading the empty string later has something to overwrite.
    std::string text = "x";
    uint8_t bytes[8] = {};
    // Holds the room on the way in and the stored size on the way out, here 8 and then 4.
    uint32_t length = sizeof(bytes);
    ASSERT_TRUE(again.ReadInteger(kPath, "MusicVolume", &integer));
    EXPECT_EQ(integer, -85);
    ASSERT_TRUE(again.ReadBoolean(kPath, "WaitForVSync", &boolean));
    EXPECT_TRUE(boolean);
    ASSERT_TRUE(again.ReadString(kPath, "Name", &text));
    EXPECT_EQ(text, "Kravella!");
    ASSERT_TRUE(again.ReadString(kPath, "Empty", &text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(again.ReadBinary(kPath, "Blob", bytes, &length));
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(blob, blob + 4));
}

TEST_F(PreferencesStoreTest, IntegersAreFourBytesLittleEndian)
{
    PreferencesStore store(kKey);
    ASSERT_TRUE(store.WriteInteger(kPath, "PreferredX", 0x01020304));
    uint8_t bytes[4] = {};
    uint32_t length = 4;
    // Reading an integer as raw bytes exposes its layout: 0x01020304 is stored with 4 first and 1
    // last.
    ASSERT_TRUE(store.ReadBinary(kPath, "PreferredX", bytes, &length));
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[3], 1);
}

TEST_F(PreferencesStoreTest, ValueLongerThanTheRoomFailsUntouched)
{
    PreferencesStore store(kKey);
    ASSERT_TRUE(store.WriteString(kPath, "Long", "0123456789"));
    // One byte less than the ten characters need. The read must fail instead of cutting the value,
    // leaving both buffer and length alone.
    uint8_t bytes[9];
    std::fill(std::begin(bytes), std::end(bytes), 0xAA);
    uint32_t length = sizeof(bytes);
    EXPECT_FALSE(store.ReadBinary(kPath, "Long", bytes, &length));
    EXPECT_EQ(length, 9u);
    EXPECT_EQ(bytes[0], 0xAA);
    // An integer read has room for 4 bytes: neither longer nor shorter values count.
    int32_t integer = 77;
    EXPECT_FALSE(store.ReadInteger(kPath, "Long", &integer));
    ASSERT_TRUE(store.WriteString(kPath, "Short", "ab"));
    EXPECT_FALSE(store.ReadInteger(kPath, "Short", &integer));
    EXPECT_EQ(integer, 77);
}

TEST_F(PreferencesStoreTest, MissingValuesAndKeyPathsFail)
{
    PreferencesStore store(kKey);
    int32_t integer = 5;
    EXPECT_FALSE(store.ReadInteger(kPath, "MusicVolume", &integer));  // no file yet
    ASSERT_TRUE(store.WriteInteger(kPath, "MusicVolume", 85));
    EXPECT_FALSE(store.ReadInteger(kPath, "SfxVolume", &integer));
    // The same name under a deeper key path is a different value and is not found through its
    // parent.
    EXPECT_FALSE(store.ReadInteger(std::string(kPath) + "\\Test3D", "MusicVolume", &integer));
    EXPECT_EQ(integer, 5);
}

TEST_F(PreferencesStoreTest, EraseLeavesTheOtherValues)
{
    PreferencesStore store(kKey);
    const std::string test3D = std::string(kPath) + "\\Test3D";
    ASSERT_TRUE(store.WriteBoolean(kPath, "Is3D", true));
    ASSERT_TRUE(store.WriteInteger(kPath, "MusicVolume", 85));
    ASSERT_TRUE(store.WriteString(test3D, "RuntimeError", "Present: DDERR_GENERIC"));
    EXPECT_TRUE(store.EraseValue(kPath, "Is3D"));
    // Erasing what was never stored also succeeds.
    EXPECT_TRUE(store.EraseValue(kPath, "NeverStored"));
    bool boolean = false;
    int32_t integer = 0;
    std::string text;
    EXPECT_FALSE(store.ReadBoolean(kPath, "Is3D", &boolean));
    EXPECT_TRUE(store.ReadInteger(kPath, "MusicVolume", &integer));
    EXPECT_TRUE(store.ReadString(test3D, "RuntimeError", &text));
}

TEST_F(PreferencesStoreTest, WriteReplacesTheFileAtomically)
{
    PreferencesStore store(kKey);
    ASSERT_TRUE(store.WriteInteger(kPath, "MusicVolume", 85));
    const std::string before = TalvoTest::ReadFile(store.GetFilePath());
    // A second name for the old file: a write in place would change it too.
    const std::string link = mFolder + "/old-copy";
    // A hard link keeps the old file reachable after the name is given to a new one. If the write
    // went into the same file, the link would show the new value.
    ASSERT_EQ(::link(store.GetFilePath().c_str(), link.c_str()), 0);
    ASSERT_TRUE(store.WriteInteger(kPath, "MusicVolume", 40));
    EXPECT_EQ(TalvoTest::ReadFile(link), before);
    EXPECT_NE(TalvoTest::ReadFile(store.GetFilePath()), before);
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(mFolder))
        ++files;
    // The store's file and the link made above.
    EXPECT_EQ(files, 2);
}

// The parse is kept as long as the file looks unchanged, so the test edits the bytes while hiding
// the edit, then reveals it through the time alone.
TEST_F(PreferencesStoreTest, FileIsParsedOnceForEveryStore)
{
    ASSERT_TRUE(PreferencesStore(kKey).WriteString(kPath, "Name", "abc"));
    PreferencesStore store(kKey);
    std::string text;
    ASSERT_TRUE(store.ReadString(kPath, "Name", &text));

    // Changed in place with its size and time kept: only a new parse sees it.
    const std::string path = store.GetFilePath();
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::string bytes = TalvoTest::ReadFile(path);
    const size_t at = bytes.find("abc");
    ASSERT_NE(at, std::string::npos);
    // The replacement has the same length, so the size stays as it was.
    bytes.replace(at, 3, "xyz");
    // Opened for update, which writes into the existing file instead of making a new one.
    FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);
    // Restored after the close, because flushing the data would set a new time again.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    EXPECT_TRUE(store.ReadString(kPath, "Name", &text));
    EXPECT_EQ(text, "abc");
    // A second store gets the old text too, so the kept parse belongs to the file and not to one
    // store.
    EXPECT_TRUE(PreferencesStore(kKey).ReadString(kPath, "Name", &text));
    EXPECT_EQ(text, "abc");

    // Any change of its time is seen.
    const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec, before.st_mtim.tv_nsec ^ 1}};
    // Flipping the lowest bit moves the time by one nanosecond and keeps it within the valid
    // range, which shows that the comparison uses the full precision.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    EXPECT_TRUE(store.ReadString(kPath, "Name", &text));
    EXPECT_EQ(text, "xyz");
}

TEST_F(PreferencesStoreTest, WritesGoThroughTheKeptParse)
{
    PreferencesStore store(kKey);
    ASSERT_TRUE(store.WriteInteger(kPath, "A", 1));
    std::string text;
    ASSERT_FALSE(store.ReadString(kPath, "B", &text));  // parsed and kept
    // Written through another store after the first had parsed the file. If the erase below worked
    // from a stale copy, it would write the file back without B.
    ASSERT_TRUE(PreferencesStore(kKey).WriteInteger(kPath, "B", 2));
    ASSERT_TRUE(store.EraseValue(kPath, "A"));
    int32_t integer = 0;
    EXPECT_FALSE(store.ReadInteger(kPath, "A", &integer));
    EXPECT_TRUE(store.ReadInteger(kPath, "B", &integer));
    EXPECT_EQ(integer, 2);

    // What the file holds, parsed anew by a store of another process.
    const std::string copy = mFolder + "/copy.prefs";
    ASSERT_TRUE(TalvoTest::WriteFile(copy, TalvoTest::ReadFile(store.GetFilePath())));
    // The rename puts a different file under the same name, so the answers below come from its
    // bytes and not from what the writes left in memory.
    ASSERT_EQ(std::rename(copy.c_str(), store.GetFilePath().c_str()), 0);
    EXPECT_FALSE(store.ReadInteger(kPath, "A", &integer));
    EXPECT_TRUE(store.ReadInteger(kPath, "B", &integer));
}

TEST_F(PreferencesStoreTest, DamagedFileReadsAsEmptyAndCanBeRewritten)
{
    PreferencesStore store(kKey);
    ASSERT_TRUE(store.WriteInteger(kPath, "MusicVolume", 85));
    ASSERT_TRUE(store.WriteString(kPath, "Name", "abc"));
    const std::string good = TalvoTest::ReadFile(store.GetFilePath());

    // Only the first 8 bytes survive, followed by a huge count with no entries behind it, which
    // must not lead to a huge allocation or a read past the end.
    std::string hugeCount = good.substr(0, 8) + std::string("\xFF\xFF\xFF\x7F", 4);
    // Even one byte too few or too many makes the whole file count as empty, not just its last
    // entry. The final case leaves the length intact and spoils the four bytes at offset 12.
    const std::vector<std::string> damaged = {
        "", "garbage that is no store", good.substr(0, good.size() - 1), good + "x", hugeCount,
        good.substr(0, 12) + std::string("\xFF\xFF\xFF\xFF", 4) + good.substr(16)};
    for (const std::string& bytes : damaged) {
        ASSERT_TRUE(TalvoTest::WriteFile(store.GetFilePath(), bytes));
        // Set anew for each case, so a failed read that touched it would show.
        int32_t integer = 7;
        EXPECT_FALSE(store.ReadInteger(kPath, "MusicVolume", &integer)) << bytes.size();
        EXPECT_EQ(integer, 7);
    }
    // The last damaged version is still on disk here; the write has to replace it rather than fail
    // on it.
    ASSERT_TRUE(store.WriteInteger(kPath, "SfxVolume", 50));
    int32_t integer = 0;
    EXPECT_TRUE(store.ReadInteger(kPath, "SfxVolume", &integer));
    EXPECT_EQ(integer, 50);
}

TEST_F(PreferencesStoreTest, FileNameNeverLeavesTheFolder)
{
    // The explicit length of 8 keeps the zero byte inside the key, where a plain literal would end
    // at it.
    const std::vector<std::string> keys = {"../../etc/passwd", "..", ".", "/abs/path", "a\\..\\..\\b",
                                           std::string("nul\0byte", 8), std::string(1000, 'k')};
    for (const std::string& key : keys) {
        const std::string name = PreferencesStore::FileNameForKey(key);
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_EQ(name.find('\0'), std::string::npos) << name;
        // Without a leading dot the name can be neither the folder itself nor its parent, nor a
        // hidden file.
        EXPECT_NE(name.front(), '.') << name;
        // The usual limit for a file name on Linux, which the key of 1000 letters would exceed if
        // used as it is.
        EXPECT_LE(name.size(), 255u);
        PreferencesStore store(key);
        ASSERT_TRUE(store.WriteInteger("k", "v", 1)) << name;
        EXPECT_EQ(std::filesystem::path(store.GetFilePath()).parent_path(), mFolder);
    }
    // Long keys must be shortened without falling together: these two differ only in length and
    // still need separate files.
    EXPECT_NE(PreferencesStore::FileNameForKey(std::string(1000, 'k')),
              PreferencesStore::FileNameForKey(std::string(1001, 'k')));
}

TEST_F(PreferencesStoreTest, EmptyKeySwitchesTheStoreOff)
{
    // With no key there is no file to name, so writing, reading and erasing all report failure.
    PreferencesStore store("");
    int32_t integer = 0;
    EXPECT_FALSE(store.WriteInteger(kPath, "MusicVolume", 85));
    EXPECT_FALSE(store.ReadInteger(kPath, "MusicVolume", &integer));
    EXPECT_FALSE(store.EraseValue(kPath, "MusicVolume"));
}

TEST_F(PreferencesStoreTest, WithoutXdgConfigHomeTheFileIsUnderDotConfig)
{
    // The fallback is taken from the home folder, which the tests have pointed at a temporary one;
    // the fixture sets the variable again afterwards.
    unsetenv("XDG_CONFIG_HOME");
    PreferencesStore store(kKey);
    EXPECT_EQ(store.GetFilePath(),
              TalvoTest::TempHomeDir() + "/.config/Quorrin.TalvoAppFramework.Kravella.prefs");
}

} // namespace
