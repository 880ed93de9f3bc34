/*
 * Tests creating and deleting files and folders on a real file system, in temporary folders. Both
 * creating functions make the missing levels of a path one after another and leave existing ones
 * alone. They are judged by the resulting folder tree, while the deleting functions are judged by
 * their return value as well.
 */
#include "talvoappframework/core/FolderFunctions.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

// Every path below the folder, relative to it.
std::set<std::string> Tree(const std::string& dir)
{
    // A set is used because the directory iterator promises no particular order.
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        paths.insert(fs::relative(entry.path(), dir).string());
    return paths;
}

TEST(FolderFunctions, MkDirCreatesEveryMissingLevelOnce)
{
    const std::string dir = TalvoTest::MakeTempDir("mkdir");
    Talvo::MkDir(dir + "/x/y/z");
    const std::set<std::string> expected = {"x", "x/y", "x/y/z"};
    EXPECT_EQ(Tree(dir), expected);
    Talvo::MkDir(dir + "/x/y/z");
    EXPECT_EQ(Tree(dir), expected);
}

TEST(FolderFunctions, MkDirAcceptsBackslashesAndTrailingSeparators)
{
    const std::string dir = TalvoTest::MakeTempDir("mkdir");
    // The whole path is treated alike, so a backslash separates levels and does not become part of
    // a folder name.
    Talvo::MkDir(dir + "\\a\\b\\");
    Talvo::MkDir(dir + "\\a\\b\\c");
    Talvo::MkDir(dir + "//d");
    const std::set<std::string> expected = {"a", "a/b", "a/b/c", "d"};
    EXPECT_EQ(Tree(dir), expected);
}

TEST(FolderFunctions, CreateDirectoryCreatesEveryLevelFromTheRoot)
{
    const std::string dir = TalvoTest::MakeTempDir("create");
    Talvo::CreateDirectory(dir + "/Kravella/Profiles", nullptr);
    // The doubled and the trailing slash must not count as levels with an empty name, and the two
    // levels that already exist must not stop p1 from being made.
    Talvo::CreateDirectory(dir + "/Kravella//Profiles/p1/", nullptr);
    const std::set<std::string> expected = {"Kravella", "Kravella/Profiles", "Kravella/Profiles/p1"};
    EXPECT_EQ(Tree(dir), expected);
}

TEST(FolderFunctions, CreateDirectoryGoesOnInsideLastFolderWhenALevelFails)
{
    const std::string dir = TalvoTest::MakeTempDir("create");
    ASSERT_TRUE(TalvoTest::WriteFile(dir + "/file", "x"));
    // The call gives no sign of the failure here, so a caller who needs the folder has to check
    // that it exists.
    Talvo::CreateDirectory(dir + "/file/sub");
    // "file" exists but is no folder: "sub" cannot be made inside it.
    EXPECT_FALSE(fs::exists(dir + "/file/sub"));
}

TEST(FolderFunctions, DeleteFileAndRemoveDirectory)
{
    const std::string dir = TalvoTest::MakeTempDir("delete");
    ASSERT_TRUE(TalvoTest::WriteFile(dir + "/f.dat", "x"));
    fs::create_directory(dir + "/empty");

    EXPECT_FALSE(Talvo::DeleteFile(dir + "/missing.dat"));
    // DeleteFile refuses a folder, even an empty one that RemoveDirectory would accept.
    EXPECT_FALSE(Talvo::DeleteFile(dir + "/empty"));
    EXPECT_TRUE(Talvo::DeleteFile(dir + "/f.dat"));
    EXPECT_FALSE(fs::exists(dir + "/f.dat"));

    // The file is gone by now, but the subfolder "empty" still keeps this folder from being
    // removed.
    EXPECT_FALSE(Talvo::RemoveDirectory(dir));  // not empty
    EXPECT_TRUE(Talvo::RemoveDirectory(dir + "/empty"));
    EXPECT_FALSE(fs::exists(dir + "/empty"));
    // Removing a folder that no longer exists counts as a failure, not as done.
    EXPECT_FALSE(Talvo::RemoveDirectory(dir + "/empty"));
}

} // namespace
