/*
 * Checks which folder Mac_fopen opens a name from. The fixture fills two temporary folders with
 * files whose text tells where they came from, makes one the current folder and registers the
 * other as the resource folder. Both settings are process-wide, so they are changed again after
 * each test. A table drives the lookups with both folders in place, while two separate tests first
 * replace the resource folder.
 */
#include "PakLib/ResourceFolder.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Takes over the open file and closes it, so callers must not close it again. Text is gathered in
// chunks of up to 64 bytes until fread returns 0.
std::string ReadAll(FILE* file)
{
    std::string text;
    char buffer[64];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

// A resource folder and a working folder holding different files, so that
// each case shows which of the two a name was opened from.
class MacFopenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mResources = TalvoTest::MakeTempDir("resources");
        mWork = TalvoTest::MakeTempDir("work");
        std::filesystem::create_directories(mResources + "/Levels");
        std::filesystem::create_directories(mWork + "/Levels");
        ASSERT_TRUE(TalvoTest::WriteFile(mResources + "/Levels/Level1Set.txt", "resource level"));
        ASSERT_TRUE(TalvoTest::WriteFile(mResources + "/x", "resource x"));
        ASSERT_TRUE(TalvoTest::WriteFile(mResources + "/both.txt", "resource both"));
        // both.txt is the one name present in both folders, so its text shows which folder was
        // tried first.
        ASSERT_TRUE(TalvoTest::WriteFile(mWork + "/both.txt", "work both"));
        // Saved before the switch, because TearDown has to return to it.
        mOldWork = std::filesystem::current_path();
        std::filesystem::current_path(mWork);
        Talvo::SetResourceFolder(mResources);
    }

    void TearDown() override
    {
        std::filesystem::current_path(mOldWork);
        Talvo::SetResourceFolder("");
    }

    std::string mResources;
    std::string mWork;
    std::filesystem::path mOldWork;
};

struct OpenCase {
    const char* name;
    const char* fileName;
    const char* content;  // null: the open fails
};

// For "..\\x" the expected file is x directly in the resource folder, not one in its parent.
const OpenCase kOpenCases[] = {
    {"WorkingFolderFirst", "both.txt", "work both"},
    {"BackslashesBecomeSlashes", "Levels\\Level1Set.txt", "resource level"},
    {"LeadingDotsDropped", "..\\x", "resource x"},
    {"DotSlashPrefixDropped", "./Levels/Level1Set.txt", "resource level"},
    {"MissingEverywhere", "Levels\\Nothing.txt", nullptr},
};

class MacFopenCaseTest : public MacFopenTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(MacFopenCaseTest, OpensFromExpectedFolder)
{
    const OpenCase& c = GetParam();
    FILE* file = Talvo::Mac_fopen(c.fileName, "rb");
    if (c.content == nullptr) {
        EXPECT_EQ(file, nullptr);
        // EXPECT_EQ does not end the test, so a file opened against expectation still has to be
        // closed.
        if (file != nullptr)
            std::fclose(file);
        return;
    }
    // ASSERT_NE leaves the test here, since ReadAll cannot take a null file.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), c.content);
}

INSTANTIATE_TEST_SUITE_P(ResourceFolder, MacFopenCaseTest, ::testing::ValuesIn(kOpenCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MacFopenTest, WithoutResourceFolderOnlyTheNameAsGivenOpens)
{
    Talvo::SetResourceFolder("");
    // This file exists only below mResources, so a null result shows that folder is no longer
    // searched.
    EXPECT_EQ(Talvo::Mac_fopen("Levels\\Level1Set.txt", "rb"), nullptr);
    FILE* file = Talvo::Mac_fopen("both.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "work both");
}

TEST_F(MacFopenTest, ResourceFolderWithTrailingSlashIsNotDoubled)
{
    Talvo::SetResourceFolder(mResources + "/");
    FILE* file = Talvo::Mac_fopen("Levels\\Level1Set.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "resource level");
}

} // namespace
