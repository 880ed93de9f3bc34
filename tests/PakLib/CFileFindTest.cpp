/*
 * Checks file searching in two ways: a table of patterns is put directly to the wildcard matcher,
 * and a small real folder is searched through the find-first, find-next and close functions. The
 * matcher takes its pattern from the FindFile call before it, so that call has to come first. The
 * folder tests compare whole sets of name and attribute pairs, which makes a missing item, an
 * extra one or a wrong flag fail alike.
 */
#include "PakLib/CFileFind.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

struct WildcardCase {
    const char* name;
    const char* pattern;
    const char* fileName;
    bool        fits;
};

// The star does not try again further on: with image*.png and image1.2.png it ends at the first
// dot, then 2 meets p and the name is refused, although the second dot would fit.
const WildcardCase kWildcardCases[] = {
    {"StarFitsNameWithDot", "*", "a.txt", true},
    {"StarFitsNameWithoutDot", "*", "README", true},
    {"StarDotStarFitsNameWithDot", "*.*", "a.txt", true},
    {"StarDotStarFitsNameWithoutDot", "*.*", "README", true},
    {"PrefixAndExtension", "image*.png", "image12.png", true},
    {"LettersIgnoreCase", "image*.png", "IMAGE3.PNG", true},
    {"NoBacktrackingAfterStar", "image*.png", "image1.2.png", false},
    {"ExtensionOnly", "*.dat", "Profiles.dat", true},
    {"OtherExtension", "*.dat", "Profiles.txt", false},
    {"ExactName", "Settings.dat", "settings.DAT", true},
    {"NameLongerThanPattern", "abc", "abcd", false},
    {"NameShorterThanPattern", "abcd", "abc", false},
    {"TrailingStarFitsRest", "ab*", "abcdef", true},
    {"TrailingStarFitsNothing", "ab*", "ab", true},
};

class WildcardTest : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardTest, FitsAsExpected)
{
    // Static, so all cases share one folder. No file is written there: FindFile succeeds without a
    // match, unlike FindFirstFile below.
    static const std::string dir = TalvoTest::MakeTempDir("wildcard");
    const WildcardCase& c = GetParam();
    Talvo::CFileFind find;
    ASSERT_TRUE(find.FindFile(dir + "/" + c.pattern));
    EXPECT_EQ(find.checkWildcardFit(c.fileName), c.fits);
}

INSTANTIATE_TEST_SUITE_P(CFileFind, WildcardTest, ::testing::ValuesIn(kWildcardCases),
                         [](const auto& i) { return std::string(i.param.name); });

class FolderSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = TalvoTest::MakeTempDir("search");
        for (const char* name : {"a.dat", "b.dat", "c.txt", ".hidden"})
            ASSERT_TRUE(TalvoTest::WriteFile(mDir + "/" + name, "x"));
        // The folder's name ends in .dat so that it fits the same pattern as the files and only
        // its flag sets it apart.
        std::filesystem::create_directory(mDir + "/sub.dat");
    }

    // Every item a search reports, with its folder flag.
    std::set<std::pair<std::string, uint32_t>> Search(const std::string& pattern)
    {
        std::set<std::pair<std::string, uint32_t>> found;
        Talvo::_WIN32_FIND_DATA data;
        Talvo::CFileFind* handle = Talvo::FindFirstFile(mDir + "/" + pattern, &data);
        // Null means nothing was found, so data holds no item and there is no handle to close.
        if (handle == nullptr)
            return found;
        // The first item is already in data, so it is stored before the next one is asked for.
        do
            found.insert({data.fileName, data.attributes});
        while (Talvo::FindNextFile(handle, &data));
        EXPECT_EQ(Talvo::FindClose(handle), 0);
        return found;
    }

    std::string mDir;
};

TEST_F(FolderSearchTest, ReportsFittingItemsWithFolderFlag)
{
    // 16 marks a folder, 0 a plain file.
    const std::set<std::pair<std::string, uint32_t>> expected = {
        {"a.dat", 0}, {"b.dat", 0}, {"sub.dat", 16}};
    EXPECT_EQ(Search("*.dat"), expected);
}

TEST_F(FolderSearchTest, StarIncludesHiddenItemsButNotDotEntries)
{
    const std::set<std::pair<std::string, uint32_t>> expected = {
        {"a.dat", 0}, {"b.dat", 0}, {"c.txt", 0}, {".hidden", 0}, {"sub.dat", 16}};
    EXPECT_EQ(Search("*"), expected);
}

TEST_F(FolderSearchTest, SearchesThatCannotStartOrFindNothingGiveNull)
{
    Talvo::_WIN32_FIND_DATA data;
    EXPECT_EQ(Talvo::FindFirstFile(mDir + "/*.png", &data), nullptr);
    EXPECT_EQ(Talvo::FindFirstFile(mDir + "/missing/*", &data), nullptr);
    // Here a plain file stands where the folder should be.
    EXPECT_EQ(Talvo::FindFirstFile(mDir + "/a.dat/*", &data), nullptr);
    EXPECT_EQ(Talvo::FindFirstFile("/*", &data), nullptr);  // root: cannot start
    EXPECT_EQ(Talvo::FindFirstFile("*", &data), nullptr);   // no folder
    EXPECT_FALSE(Talvo::FindNextFile(nullptr, &data));
    EXPECT_EQ(Talvo::FindClose(nullptr), 0);
}

TEST_F(FolderSearchTest, NamesLongerThanSixtyThreeCharactersComeWhole)
{
    const std::string longName(100, 'n');
    ASSERT_TRUE(TalvoTest::WriteFile(mDir + "/" + longName, "x"));
    Talvo::_WIN32_FIND_DATA data;
    Talvo::CFileFind* handle = Talvo::FindFirstFile(mDir + "/n*", &data);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(data.fileName, longName);
    Talvo::FindClose(handle);
}

} // namespace
