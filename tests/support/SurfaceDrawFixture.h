#pragma once
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "tests/support/DrawTestApp.h"
#include "tests/support/DisplayFixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TalvoTest {

/// A surface image that remembers the deepest lock it reached.
class DepthImage : public Talvo::DDImage {
public:
    using Talvo::DDImage::DDImage;
    bool LockSurface() override
    {
        const bool locked = Talvo::DDImage::LockSurface();
        ++mLockCalls;
        mDeepest = std::max(mDeepest, mLockCount);
        return locked;
    }
    int mDeepest = 0;
    int mLockCalls = 0;
};

/// Every route the surface images took since the fixture began, as
/// "primitive:path".
inline std::vector<std::string>& SeenRoutes()
{
    static std::vector<std::string> routes;
    return routes;
}

inline void RecordRoute(const Talvo::DDImage*, const char* primitive, const char* path)
{
    SeenRoutes().push_back(std::string(primitive) + ":" + path);
}

/// A window's display drawing without 3-D (set mIs3D before InitDisplay for
/// the hardware screen), and surface images on it.
class SurfaceDrawFixture : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        mApp = std::make_unique<DrawTestApp>();
        mApp->mWidth = kWidth;
        mApp->mHeight = kHeight;
        mDisplay = std::make_unique<Talvo::DDInterface>(mApp.get());
        SeenRoutes().clear();
        Talvo::gDDImageRouteObserver = &RecordRoute;
    }
    void TearDown() override
    {
        Talvo::gDDImageRouteObserver = nullptr;
        mDisplay.reset();
        mApp.reset();
        DisplayFixture::TearDown();
    }

    void InitDisplay(bool is3D)
    {
        mDisplay->mIs3D = is3D;
        ASSERT_EQ(mDisplay->Init(mWindow, true), Talvo::DDInterface::RESULT_OK);
        ASSERT_EQ(mDisplay->mIs3D, is3D);
    }

    /// An opaque image of one colour that already lives on its surface.
    std::unique_ptr<DepthImage> MakeSurfaceImage(int width, int height, uint32_t value)
    {
        auto image = std::make_unique<DepthImage>(mDisplay.get());
        SetPixels(*image, SolidPixels(width, height, value), width, height);
        EXPECT_NE(image->GetSurface(), nullptr);
        return image;
    }

    static uint32_t Pixel(const Talvo::DDImage& image, int x, int y)
    {
        return image.mSurface->GetPixels()[static_cast<size_t>(y) * image.mWidth + x];
    }

    /// The pixels that no longer hold background, in row order.
    static std::vector<std::pair<int, int>> Changed(const Talvo::DDImage& image, uint32_t background)
    {
        std::vector<std::pair<int, int>> points;
        for (int y = 0; y < image.mHeight; ++y)
            for (int x = 0; x < image.mWidth; ++x)
                if (Pixel(image, x, y) != background)
                    points.emplace_back(x, y);
        return points;
    }

    std::unique_ptr<DrawTestApp>        mApp;
    std::unique_ptr<Talvo::DDInterface> mDisplay;
};

} // namespace TalvoTest
