/*
 * Checks the counted handles to shared images and the application's registry that hands them out.
 * GetSharedImage looks up a record by name and variant without regard to letter case, and loads
 * the image if the record is new. Each handle on a record raises its count, and the last release
 * only sets a flag on the application. CleanSharedImages later removes the records nobody holds
 * and clears that flag, so a record can be taken up again in between. A handle may also refer to
 * an unshared image, which it neither counts nor owns.
 */
#include "talvoappframework/graphics/SharedImageRef.h"

#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/graphics/SharedImage.h"
#include "tests/support/TempHome.h"
#include "tests/support/DrawTestApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Talvo::DDImage;
using Talvo::Image;
using Talvo::MemoryImage;
using Talvo::SharedImage;
using Talvo::SharedImageRef;

class SharedImageRefTest : public ::testing::Test {
protected:
    // The handles are never given the application, yet the last release sets a flag on it, so it
    // must exist before any handle is used. A new one is made for each test, with the flag down.
    TalvoTest::DrawTestApp mApp;
};

TEST_F(SharedImageRefTest, NewReferenceIsNullEverywhere)
{
    SharedImageRef ref;
    EXPECT_EQ(static_cast<DDImage*>(ref), nullptr);
    EXPECT_EQ(static_cast<MemoryImage*>(ref), nullptr);
    EXPECT_EQ(static_cast<Image*>(ref), nullptr);
    EXPECT_EQ(ref.operator->(), nullptr);
}

TEST_F(SharedImageRefTest, CopiesCountAndTheLastReleaseRaisesTheFlag)
{
    // The record lives on the stack, so reaching a count of zero must not delete it.
    SharedImage record;
    SharedImageRef first(&record);
    {
        // The count goes 1, 2 with the copy, back to 1 with the first release, and to 0 when the
        // copy leaves its scope. The flag goes up at that last step and not before.
        SharedImageRef second(first);
        EXPECT_EQ(record.mRefCount, 2);
        first.Release();
        first.Release();  // a second release does nothing
        EXPECT_EQ(record.mRefCount, 1);
        EXPECT_FALSE(mApp.mSharedImagesReleased);
    }
    EXPECT_EQ(record.mRefCount, 0);
    EXPECT_TRUE(mApp.mSharedImagesReleased);
}

TEST_F(SharedImageRefTest, AssigningReleasesWhatWasHeld)
{
    SharedImage a, b;
    DDImage image;
    b.mImage = &image;
    SharedImageRef ref(&a);
    ref = &b;
    EXPECT_EQ(a.mRefCount, 0);
    EXPECT_EQ(b.mRefCount, 1);
    EXPECT_EQ(static_cast<DDImage*>(ref), &image);

    MemoryImage unshared;
    // Takes the handle off its record and points it at an image outside the registry. The DDImage
    // conversion serves shared records only, so it gives null from here on.
    ref = &unshared;
    EXPECT_EQ(b.mRefCount, 0);
    EXPECT_EQ(static_cast<MemoryImage*>(ref), &unshared);
    EXPECT_EQ(static_cast<Image*>(ref), &unshared);
    EXPECT_EQ(ref.operator->(), &unshared);
    EXPECT_EQ(static_cast<DDImage*>(ref), nullptr);

    SharedImageRef copy(ref);  // refers to the same unshared image
    EXPECT_EQ(static_cast<MemoryImage*>(copy), &unshared);
    SharedImageRef assigned(&a);
    // Assignment still releases the record held before, hence the count of zero, but unlike the
    // copy constructor it leaves the handle null.
    assigned = ref;  // an unshared image is not taken over
    EXPECT_EQ(static_cast<MemoryImage*>(assigned), nullptr);
    EXPECT_EQ(a.mRefCount, 0);
    ref.Release();
    copy.Release();
    EXPECT_EQ(mApp.mMemoryImageSet.count(&unshared), 1u);  // still alive
}

TEST_F(SharedImageRefTest, SelfAssignmentKeepsTheRecord)
{
    SharedImage record;
    SharedImageRef ref(&record);
    SharedImageRef& alias = ref;
    // Releasing before taking the new record would bring the count to zero for a moment and raise
    // the flag, which the second check would show.
    ref = alias;
    EXPECT_EQ(record.mRefCount, 1);
    EXPECT_FALSE(mApp.mSharedImagesReleased);
}

class ImageRegistryTest : public ::testing::Test {
protected:
    TalvoTest::DrawTestApp mApp;
};

TEST_F(ImageRegistryTest, LetterCaseSharesOneRecordUntilCleanedUp)
{
    bool isNew = false;
    SharedImageRef first = mApp.GetSharedImage("!Scratch", "v", &isNew);
    EXPECT_TRUE(isNew);
    SharedImageRef second = mApp.GetSharedImage("!SCRATCH", "V", &isNew);
    EXPECT_FALSE(isNew);
    ASSERT_NE(static_cast<DDImage*>(first), nullptr);
    EXPECT_EQ(static_cast<DDImage*>(first), static_cast<DDImage*>(second));
    EXPECT_EQ(first.mSharedImage->mRefCount, 2);
    EXPECT_EQ(static_cast<DDImage*>(first)->GetWidth(), 0);  // empty, for its user to fill

    // One handle is still held, so the first clean-up must keep the record. After the second
    // release it deletes the image too, which leaves both sets empty.
    first.Release();
    mApp.CleanSharedImages();
    EXPECT_EQ(mApp.mSharedImageMap.size(), 1u);
    second.Release();
    mApp.CleanSharedImages();
    EXPECT_TRUE(mApp.mSharedImageMap.empty());
    EXPECT_TRUE(mApp.mMemoryImageSet.empty());
    EXPECT_FALSE(mApp.mSharedImagesReleased);
}

TEST_F(ImageRegistryTest, RecordTakenAgainBeforeCleanUpSurvives)
{
    SharedImageRef ref = mApp.GetSharedImage("!A", "", nullptr);
    SharedImage* record = ref.mSharedImage;
    ref.Release();
    // The raw pointer is still valid because release leaves deletion to the clean-up. The flag is
    // up by now, so the clean-up has to go by the count of each record and not by the flag alone.
    ref = record;
    mApp.CleanSharedImages();
    EXPECT_EQ(mApp.mSharedImageMap.size(), 1u);
    EXPECT_NE(static_cast<DDImage*>(ref), nullptr);
}

TEST_F(ImageRegistryTest, FilesLoadOnceAndMissingFilesGiveNull)
{
    const std::string dir = TalvoTest::MakeTempDir("registry");
    ImageLib::Image decoded;
    decoded.mWidth = 2;
    decoded.mHeight = 1;
    decoded.mBits = new uint32_t[2]{0xFF102030, 0x80405060};
    ASSERT_TRUE(ImageLib::WritePNGImage(dir + "/pic.png", &decoded));

    SharedImageRef ref = mApp.GetSharedImage(dir + "/pic.png", "", nullptr);
    DDImage* image = ref;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mFilePath, dir + "/pic.png");
    EXPECT_EQ(image->GetBits()[0], 0xFF102030u);
    EXPECT_EQ(image->GetBits()[1], 0x80405060u);

    // Taken after the good load, so that equal sizes prove the failed load left no half-made image
    // registered.
    const size_t images = mApp.mMemoryImageSet.size();
    EXPECT_EQ(mApp.GetImage(dir + "/missing.png", true), nullptr);
    EXPECT_EQ(mApp.mMemoryImageSet.size(), images);
    // A failed load still returns a handle, one that converts to null, so callers must test the
    // image before using it.
    SharedImageRef missing = mApp.GetSharedImage(dir + "/missing.png", "", nullptr);
    EXPECT_EQ(static_cast<DDImage*>(missing), nullptr);
    EXPECT_EQ(static_cast<DDImage*>(mApp.GetSharedImage(dir + "/MISSING.png", "", nullptr)), nullptr);
}

TEST_F(ImageRegistryTest, CopyImageTakesTheRectangleThroughTheBlitter)
{
    DDImage source(mApp.mDDInterface);
    std::vector<uint32_t> pixels = TalvoTest::SolidPixels(50, 70, 0xFF000000);
    // Index 20 * 50 + 10 is pixel (10, 20), the corner of the rectangle, and so becomes pixel 0 of
    // the copy. The other pixels are black, which makes a wrong offset visible.
    pixels[20 * 50 + 10] = 0xFF00FF80;
    TalvoTest::SetPixels(source, pixels, 50, 70);
    source.mNumCols = 5;
    DDImage* copy = mApp.CopyImage(&source, Talvo::TRect<int>(10, 20, 30, 40));
    EXPECT_EQ(copy->GetWidth(), 30);
    EXPECT_EQ(copy->GetHeight(), 40);
    EXPECT_EQ(copy->mNumCols, 5);
    // Drawn onto transparent black: each channel c comes out (255 c) >> 8.
    EXPECT_EQ(copy->GetBits()[0], 0xFF00FE7Fu);
    // The caller owns the copy.
    delete copy;
}

// The file of a shared record loads outside the display's lock; a second
// request meanwhile must wait for the image instead of getting null.
class SlowLoadApp : public TalvoTest::DrawTestApp {
public:
    // Reports that loading has begun, then blocks until the test sets mRelease. The wait checks
    // its condition under the lock, so a release that comes early is not missed, and the lock is
    // dropped before the image is made.
    DDImage* GetImage(const std::string&, bool) override
    {
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mEntered = true;
            mChanged.notify_all();
            mChanged.wait(lock, [this] { return mRelease; });
        }
        return new DDImage(mDDInterface);
    }

    // Guards the two flags below. The loader and the test wait on the same condition variable for
    // different flags, hence notify_all.
    std::mutex              mMutex;
    std::condition_variable mChanged;
    bool                    mEntered = false;
    bool                    mRelease = false;
};

TEST(ImageRegistryConcurrencyTest, SecondRequestWaitsForTheLoadingOne)
{
    SlowLoadApp app;
    // Declared after the application, so the handles are destroyed before it.
    SharedImageRef firstRef, secondRef;
    std::thread loader([&] { firstRef = app.GetSharedImage("pic", "", nullptr); });
    {
        std::unique_lock<std::mutex> lock(app.mMutex);
        // Only once the loader is inside GetImage is the second request started, so it is sure to
        // meet a load in progress.
        app.mChanged.wait(lock, [&] { return app.mEntered; });
    }
    std::atomic<bool> secondDone{false};
    std::thread second([&] {
        secondRef = app.GetSharedImage("PIC", "", nullptr);
        secondDone = true;
    });
    // Time for a wrong early return to show; a correct run waits regardless.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A non-fatal check on purpose: returning here would destroy threads that are still joinable,
    // which ends the program.
    EXPECT_FALSE(secondDone);
    {
        std::lock_guard<std::mutex> lock(app.mMutex);
        app.mRelease = true;
    }
    app.mChanged.notify_all();
    // Both joins come before the handles are read, since the threads write them without a lock.
    loader.join();
    second.join();
    ASSERT_NE(static_cast<DDImage*>(secondRef), nullptr);
    EXPECT_EQ(static_cast<DDImage*>(secondRef), static_cast<DDImage*>(firstRef));
    firstRef.Release();
    secondRef.Release();
    app.CleanSharedImages();
}

} // namespace
