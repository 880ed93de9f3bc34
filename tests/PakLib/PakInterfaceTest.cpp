#include "PakLib/PakInterface.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

TEST(FileFunctions, MissingFileGivesNull)
{
    EXPECT_EQ(p_fopen("no/such/file.txt", "rb"), nullptr);
}

TEST(FileFunctions, ReadsPlainFileLineByLine)
{
    const std::string path = TalvoTest::MakeTempDir("pfile") + "/a.txt";
    ASSERT_TRUE(TalvoTest::WriteFile(path, "ab\nc"));
    PFILE* f = p_fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char line[16];
    ASSERT_NE(p_fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "ab\n");
    ASSERT_NE(p_fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "c");
    EXPECT_EQ(p_fgets(line, sizeof line, f), nullptr);
    EXPECT_NE(p_feof(f), 0);
    EXPECT_EQ(p_fclose(f), 0);
}
