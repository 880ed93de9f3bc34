/*
 * Covers the parts of taking a screenshot that need no display: reading the number from a file
 * name, choosing the next number, making the folder and writing the PNG. The next number comes
 * from scanning the folder for matching names, so the files on disk are the only counter. The
 * write test reads its file back and compares it pixel by pixel.
 */
#include "talvoappframework/app/Screenshot.h"

#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/app/NumberedFiles.h"
#include "talvoappframework/core/PathHelpers.h"
#include "tests/support/DrawTestApp.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace Talvo;

struct NameCase {
    const char* name;
    bool        read;
    // Compared only when read is true.
    int         number;
};
// The prefix must match in case, stand at the start and be followed directly by a digit. Leading
// zeros are dropped, so 007 reads as 7.
const NameCase kNameCases[] = {
    {"image7.png", true, 7},
    {"image007.png", true, 7},
    {"image12.png", true, 12},
    {"Image9.png", false, 0},
    {"myimage9.png", false, 0},
    {"imagex9.png", false, 0},
    {"image.png", false, 0},
};

TEST(ScreenshotNameTest, OnlyImageFollowedByADecimalNumberCounts)
{
    for (const NameCase& c : kNameCases) {
        int number = 0;
        EXPECT_EQ(ReadNumberAfterPrefix(c.name, "image", &number), c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(number, c.number) << c.name;
        }
    }
    int number = 0;
    EXPECT_TRUE(ReadNumberAfterPrefix("50%d5.dmo", "50%d", &number)) << "the prefix is text, not a format";
    EXPECT_EQ(number, 5);
}

TEST(ScreenshotNumberTest, NextIsOneAboveTheHighestMatchingFile)
{
    const std::string folder = TalvoTest::MakeTempDir("shots") + "/";
    EXPECT_EQ(GetNextScreenshotNumber(folder), 1);
    // Of these, image7.png and image12.png count. The others differ in extension, case or prefix,
    // so the highest number is 12 and the next is 13.
    for (const char* name : {"image7.png", "image12.png", "image99.jpg", "Image40.png", "picture50.png"})
        ASSERT_TRUE(TalvoTest::WriteFile(folder + name, "x"));
    std::filesystem::create_directory(folder + "image80.png");  // a folder is no shot
    EXPECT_EQ(GetNextScreenshotNumber(folder), 13);
    // A folder that does not exist is treated like an empty one.
    EXPECT_EQ(GetNextScreenshotNumber(folder + "missing/"), 1);

    ASSERT_TRUE(TalvoTest::WriteFile(folder + "image2147483647.png", "x"));
    EXPECT_EQ(GetNextScreenshotNumber(folder), 2147483647) << "no overflow past the largest number";
}

TEST(ScreenshotFolderTest, IsMadeInTheUsersDataFolder)
{
    const std::string folder = GetScreenshotFolder();
    EXPECT_EQ(folder, GetUserAppDataFolder() + "/_screenshots/");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(ScreenshotWriteTest, WritesThePixelsAndLeavesThemWithTheImage)
{
    TalvoTest::DrawTestApp app;  // images register with the application
    MemoryImage image;
    image.Create(3, 2);
    uint32_t* bits = image.GetBits();
    for (int i = 0; i < 6; ++i)
        bits[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x102030);
    const std::string path = TalvoTest::MakeTempDir("shotwrite") + "/image1.png";
    ASSERT_TRUE(WriteScreenshotPNG(path, &image));
    // The same pointer as before shows that writing neither took the pixel buffer nor replaced it.
    EXPECT_EQ(image.GetBits(), bits);

    std::unique_ptr<ImageLib::Image> read(ImageLib::GetImage(path, false));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->mWidth, 3);
    ASSERT_EQ(read->mHeight, 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(read->mBits[i], bits[i]) << i;

    // An image without a size has nothing to write, and the call reports that by returning false.
    MemoryImage empty;
    EXPECT_FALSE(WriteScreenshotPNG(path, &empty));
}

} // namespace
