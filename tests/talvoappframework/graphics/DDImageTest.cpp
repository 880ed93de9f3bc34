/*
 * Checks how a DDImage keeps its pixels in two places, the bits in mBits and a surface made from
 * them on demand, and how it moves between the two. Images are built from pixel lists by
 * MakeImage, and GetSurface then makes the surface, or returns null when the pixels can't be held
 * in one. A surface has no partial alpha: clear pixels become a colour key, and opaque ones are
 * stored as they are. The other tests cover nested locks, surfaces borrowed from the display, and
 * the loss and return of a surface.
 */
#include "talvoappframework/graphics/DDImage.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "tests/support/DrawTestApp.h"
#include "tests/support/DisplayFixture.h"

#include <memory>
#include <vector>

namespace {

using namespace Talvo;
using TalvoTest::DisplayFixture;

class DDImageTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        mApp = std::make_unique<TalvoTest::DrawTestApp>();
        mApp->mWidth = kWidth;
        mApp->mHeight = kHeight;
        mDisplay = std::make_unique<DDInterface>(mApp.get());
        ASSERT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_OK);
    }
    void TearDown() override
    {
        // The display was built on a raw pointer to the app, so it has to go first.
        mDisplay.reset();
        mApp.reset();
        DisplayFixture::TearDown();
    }

    std::unique_ptr<DDImage> MakeImage(const std::vector<uint32_t>& pixels, int width, int height)
    {
        auto image = std::make_unique<DDImage>(mDisplay.get());
        TalvoTest::SetPixels(*image, pixels, width, height);
        return image;
    }

    std::unique_ptr<TalvoTest::DrawTestApp> mApp;
    std::unique_ptr<DDInterface>            mDisplay;
};

TEST_F(DDImageTest, RegistersWithItsDisplayForItsLife)
{
    // Compared with the count before and not with zero, as the display may hold images of its own.
    // The inner scope ends the image's life ahead of the second look.
    const size_t before = mDisplay->mDDImageSet.size();
    {
        DDImage image(mDisplay.get());
        EXPECT_EQ(mDisplay->mDDImageSet.count(&image), 1u);
    }
    EXPECT_EQ(mDisplay->mDDImageSet.size(), before);
}

TEST_F(DDImageTest, OpaqueImageGetsAnOpaqueSurfaceWithoutKey)
{
    auto image = MakeImage({0xFF102030u, 0xFF405060u}, 2, 1);
    DIRECTDRAWSURFACE3* surface = image->GetSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetPixels()[0], 0xFF102030u);
    EXPECT_EQ(surface->GetPixels()[1], 0xFF405060u);
    EXPECT_FALSE(surface->HasColorKey());
    EXPECT_TRUE(image->mWantSurface);
}

// Clear pixels lose their own colour: 0x00445566 is stored as the key, 0, just like the first
// pixel.
TEST_F(DDImageTest, TransparentPixelsBecomeTheColourKey)
{
    auto image = MakeImage({0x00000000u, 0xFF112233u, 0x00445566u}, 3, 1);
    DIRECTDRAWSURFACE3* surface = image->GetSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->HasColorKey());
    EXPECT_EQ(surface->GetColorKey(), 0x00000000u);
    EXPECT_EQ(surface->GetPixels()[2], 0x00000000u);
    EXPECT_EQ(surface->GetPixels()[1], 0xFF112233u);
}

// A key equal to a visible colour would make that colour vanish. The last pixel also has the
// colour 2, but it is clear and so does not block the value. The first pixel, once 0, must be
// rewritten to the key 2.
TEST_F(DDImageTest, KeyCollidingWithAnOpaqueColourMovesToAnUnusedOne)
{
    auto image = MakeImage({0x00000000u, 0xFF000000u, 0xFF000001u, 0x00000002u}, 4, 1);
    DIRECTDRAWSURFACE3* surface = image->GetSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetColorKey(), 2u);  // 0 and 1 are visible colours
    EXPECT_EQ(surface->GetPixels()[0], 2u);
}

// A failed lock must leave the count at 0, so a caller that gets false has nothing to unlock.
TEST_F(DDImageTest, SemiTransparentImageNeverGetsASurface)
{
    auto image = MakeImage({0x80FFFFFFu}, 1, 1);
    EXPECT_EQ(image->GetSurface(), nullptr);
    EXPECT_FALSE(image->LockSurface());
    EXPECT_EQ(image->mLockCount, 0);
}

// The surface knows the second pixel only as its key colour 0, so it comes back as opaque black
// and its transparency is lost. The buffer holds one word more than the image has pixels, and that
// word carries the check value.
TEST_F(DDImageTest, BitsReadBackFromTheSurfaceAreOpaque)
{
    auto image = MakeImage({0xFF123456u, 0x00000000u}, 2, 1);
    ASSERT_NE(image->GetSurface(), nullptr);
    image->DeleteAllNonSurfaceData();
    uint32_t* bits = image->GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0xFF123456u);
    EXPECT_EQ(bits[1], 0xFF000000u);
    EXPECT_EQ(bits[2], MEMORYCHECK_ID);
}

// The surface counts as changed only when the last of the seven locks is released. After six
// unlocks the count is 1 and the flag must still be down.
TEST_F(DDImageTest, NestedLocksLockOnceAndUnlockAtTheLast)
{
    auto image = MakeImage({0xFF000000u}, 1, 1);
    ASSERT_NE(image->GetSurface(), nullptr);
    image->mSurface->BindTexture();  // loads the pixels: not changed from here
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(image->LockSurface());
    EXPECT_EQ(image->mLockCount, 7);
    EXPECT_NE(image->mLockedDesc.lpSurface, nullptr);
    for (int i = 0; i < 6; ++i)
        image->UnlockSurface();
    EXPECT_FALSE(image->mSurface->IsChanged());
    image->UnlockSurface();
    EXPECT_EQ(image->mLockCount, 0);
    EXPECT_TRUE(image->mSurface->IsChanged());
}

// Seven locks are the deepest nesting allowed. The eighth is tried in a child process, so the
// count here stays at 7 and takes seven unlocks to clear.
TEST_F(DDImageTest, EighthNestedLockStops)
{
    auto image = MakeImage({0xFF000000u}, 1, 1);
    for (int i = 0; i < 7; ++i)
        image->LockSurface();
    // llvmpipe runs threads: the death test re-runs the binary instead of forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(image->LockSurface(), "mLockCount < 8");
    for (int i = 0; i < 7; ++i)
        image->UnlockSurface();
}

// The display owns the draw surface and the image only borrows it, taking its size from it.
// Neither DeleteDDSurface nor the end of the image's life may release it.
TEST_F(DDImageTest, LentSurfaceIsDetachedNotReleased)
{
    DIRECTDRAWSURFACE3* drawSurface = mDisplay->mDrawSurface;
    {
        DDImage reader(mDisplay.get());
        reader.SetSurface(drawSurface);
        EXPECT_EQ(reader.GetWidth(), kWidth);
        reader.PurgeBits();
        EXPECT_FALSE(reader.mPurgeBits);  // a wrapped surface is left alone
        reader.DeleteDDSurface();
    }
    EXPECT_NE(drawSurface->GetPixels(), nullptr);
}

// Passing false leaves the surface in place; it is the change to true that drops it. The pixels
// must be in mBits by then, because the next GetSurface builds the new surface from them.
TEST_F(DDImageTest, VideoMemorySwitchDropsTheSurfaceKeepingThePixels)
{
    auto image = MakeImage({0xFFABCDEFu}, 1, 1);
    ASSERT_NE(image->GetSurface(), nullptr);
    image->SetVideoMemory(false);
    EXPECT_NE(image->mSurface, nullptr);
    image->SetVideoMemory(true);
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->mBits, nullptr);
    EXPECT_EQ(image->mBits[0], 0xFFABCDEFu);
    ASSERT_NE(image->GetSurface(), nullptr);
    EXPECT_EQ(image->mSurface->GetPixels()[0], 0xFFABCDEFu);
}

// DeleteDDSurface takes the surface but not the wish for one, so ReInit builds it again from the
// bits without being asked through GetSurface.
TEST_F(DDImageTest, ReInitBringsBackTheSurfaceOfAnImageThatWantsOne)
{
    auto image = MakeImage({0xFF010203u}, 1, 1);
    ASSERT_TRUE(image->GenerateDDSurface());
    image->DeleteDDSurface();
    EXPECT_EQ(image->mSurface, nullptr);
    image->ReInit();
    ASSERT_NE(image->mSurface, nullptr);
    EXPECT_EQ(image->mSurface->GetPixels()[0], 0xFF010203u);
}

// The false result tells the caller that nothing was drawn and that it has to fill the polygon
// itself.
TEST_F(DDImageTest, PolyFill3DOffTheHardwareScreenLeavesItToTheCaller)
{
    auto image = MakeImage({0xFF000000u}, 1, 1);
    const TPoint<int> points[3] = {TPoint<int>(0, 0), TPoint<int>(1, 0), TPoint<int>(0, 1)};
    EXPECT_FALSE(image->PolyFill3D(points, 3, nullptr, Color::White, 0, 0, 0, true));
}

// Index 5 is pixel (1, 1), the first corner of the filled square, and index 0 lies outside it.
TEST_F(DDImageTest, DrawingOnASurfaceImageReachesItsSurface)
{
    auto image = MakeImage(std::vector<uint32_t>(16, 0xFF000000u), 4, 4);
    ASSERT_NE(image->GetSurface(), nullptr);
    image->FillRect(TRect<int>(1, 1, 2, 2), Color(255, 0, 0), 0);
    ASSERT_NE(image->mSurface, nullptr);
    EXPECT_EQ(image->mSurface->GetPixels()[5], 0xFFFE0000u);  // the direct fill's 255 → 254
    EXPECT_EQ(image->mSurface->GetPixels()[0], 0xFF000000u);
}

} // namespace
