/*
 * Checks the path helpers on plain strings: cutting out a file name or folder, joining a relative
 * path to a folder, and finding the application data folder. Tables of cases drive the name and
 * join tests, comparing the exact text. The data folder tests touch process-wide state, a stored
 * folder and two environment variables, so ScopedEnv puts the variables back when it goes out of
 * scope.
 */
#include "talvoappframework/core/PathHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

struct FileNameCase {
    const char* name;
    const char* path;
    bool        noExtension;
    const char* expected;
};

// Either separator ends the folder part, and a dot starts an extension only after the last
// separator: "x.y/z" gives "z", while "a.b.c" loses just ".c".
const FileNameCase kFileNameCases[] = {
    {"MixedSeparatorsNoExtension", "a/b\\c.txt", true, "c"},
    {"MixedSeparatorsWithExtension", "a/b\\c.txt", false, "c.txt"},
    {"DotOnlyInFolderIsNoExtension", "x.y/z", true, "z"},
    {"NoSeparatorNoDot", "name", true, "name"},
    {"NoSeparatorWithDot", "a.b.c", true, "a.b"},
    {"TrailingSeparator", "a/b/", false, ""},
};

class GetFileNameTest : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(GetFileNameTest, MatchesExpected)
{
    const FileNameCase& c = GetParam();
    EXPECT_EQ(Talvo::GetFileName(c.path, c.noExtension), c.expected);
}

INSTANTIATE_TEST_SUITE_P(PathHelpers, GetFileNameTest, ::testing::ValuesIn(kFileNameCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PathHelpers, GetFileDirAndRemoveTrailingSlash)
{
    // The flag decides whether the folder keeps its final separator.
    EXPECT_EQ(Talvo::GetFileDir("a/b/c.txt", true), "a/b/");
    EXPECT_EQ(Talvo::GetFileDir("a/b/c.txt", false), "a/b");
    EXPECT_EQ(Talvo::GetFileDir("a\\b.txt", true), "a\\");
    EXPECT_EQ(Talvo::GetFileDir("c.txt", true), "");
    // One separator at most is taken off, so "a//" still ends in one.
    EXPECT_EQ(Talvo::RemoveTrailingSlash("a//"), "a/");
    EXPECT_EQ(Talvo::RemoveTrailingSlash("a\\"), "a");
    EXPECT_EQ(Talvo::RemoveTrailingSlash("a"), "a");
    EXPECT_EQ(Talvo::RemoveTrailingSlash(""), "");
}

struct PathFromCase {
    const char* name;
    const char* relPath;
    const char* dir;
    const char* expected;
};

// "../b/c.png" from "x/y" drops y and gives "x/b/c.png". A ".." with no folder left to drop stays
// in the result: "../../a" from "x/" uses up x and leaves "../a". A backslash in either input
// turns the separators of the joined path into backslashes.
const PathFromCase kPathFromCases[] = {
    {"RelativeUnderFolder", "images/a.png", "fonts/", "fonts/images/a.png"},
    {"DotDotGoesUp", "../b/c.png", "x/y", "x/b/c.png"},
    {"BackslashInDirWins", "c.png", "x\\y", "x\\y\\c.png"},
    {"OnlyLeadingDotDotResolved", "a/../b.png", "x/", "x/a/../b.png"},
    {"AbsoluteRelPath", "/abs/p.png", "x/", "/abs/p.png"},
    {"DotDotOnDotDot", "../p", "../", "../../p"},
    {"EmptyDir", "a/b", "", "a/b"},
    {"DriveRelPathUnchanged", "C:\\a.png", "x/y", "C:\\a.png"},
    {"DriveDirKept", "../a.png", "C:\\x\\y", "C:\\x\\a.png"},
    {"LeadingDotSkipped", "./a/b.png", "x", "x/a/b.png"},
    {"DotDotPastFirstComponent", "../../a", "x/", "../a"},
    {"MixedSeparatorsUnified", "a\\b/c", "d/e", "d\\e\\a\\b\\c"},
};

class GetPathFromTest : public ::testing::TestWithParam<PathFromCase> {};

TEST_P(GetPathFromTest, MatchesExpected)
{
    const PathFromCase& c = GetParam();
    EXPECT_EQ(Talvo::GetPathFrom(c.relPath, c.dir), c.expected);
}

INSTANTIATE_TEST_SUITE_P(PathHelpers, GetPathFromTest, ::testing::ValuesIn(kPathFromCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PathHelpers, SetAppDataFolderEndsItWithASeparator)
{
    Talvo::SetAppDataFolder("/home/u/.local/share");
    EXPECT_EQ(Talvo::GetAppDataFolder(), "/home/u/.local/share/");
    Talvo::SetAppDataFolder("/home/u/data/");
    EXPECT_EQ(Talvo::GetAppDataFolder(), "/home/u/data/");
    Talvo::SetAppDataFolder("");
    EXPECT_EQ(Talvo::GetAppDataFolder(), "");
}

// Sets or clears one environment variable for the life of the object.
class ScopedEnv {
public:
    // The name pointer is kept as it is, so the text must outlive the object; the string literals
    // used here do.
    ScopedEnv(const char* name, const char* value) : mName(name)
    {
        // The old value is copied before setenv runs, which may invalidate the pointer from
        // getenv.
        if (const char* old = std::getenv(name))
            mOld = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        // An empty optional means the variable did not exist, so it is removed again.
        if (mOld)
            setenv(mName, mOld->c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    const char*                mName;
    std::optional<std::string> mOld;
};

TEST(PathHelpers, UserAppDataFolderFollowsXdgDataHome)
{
    ScopedEnv home("HOME", "/home/u");
    {
        ScopedEnv data("XDG_DATA_HOME", "/data/here");
        EXPECT_EQ(Talvo::GetUserAppDataFolder(), "/data/here");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(Talvo::GetUserAppDataFolder(), "/home/u/.local/share");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", "");
        EXPECT_EQ(Talvo::GetUserAppDataFolder(), "/home/u/.local/share");
    }
}

} // namespace
