#pragma once
#include "talvoappframework/MemoryImage.h"  // base class
#include "talvoappframework/platform/DDrawTypes.h"  // mLockedDesc is held by value

#include <functional>

namespace Talvo {

class DDImage;
class DDInterface;
class DIRECTDRAWSURFACE3;

/// Told which path a routed primitive took ("3d", "software", "direct",
/// "surface", "temporary" or "none"); only tests set it.
using DDImageRouteObserver = void (*)(const DDImage* image, const char* primitive, const char* path);
extern DDImageRouteObserver gDDImageRouteObserver;

/// The surface image: a software image plus one emulated surface in the
/// display's format, generated from the pixels on demand or wrapped around
/// a surface the display owns. It routes every primitive: the 3-D screen
/// image to the hardware renderer, others to the software code. (The
/// direct-surface blitters are not built yet; their primitives draw in
/// software meanwhile.)
class DDImage : public MemoryImage {
public:
    DDImage();
    explicit DDImage(DDInterface* theDisplay);
    ~DDImage() override;

    /// True for the screen image of a display drawing in 3-D.
    static bool Check3D(DDImage* image);
    static bool Check3D(Image* image);

    bool PolyFill3D(const TPoint<int>* points, int numPoints, const TRect<int>* clipRect, const Color& color,
                    int drawMode, int tx, int ty, bool convex) override;
    void FillRect(const TRect<int>& rect, const Color& color, int drawMode) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  int drawMode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                    int drawMode) override;
    void FillScanLinesWithCoverage(Span* spans, int count, const Color& color, int drawMode,
                                   const unsigned char* coverage, int coverX, int coverY, int coverWidth,
                                   int coverHeight) override;
    void Blt(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color, int drawMode) override;
    void BltF(Image* image, float x, float y, const TRect<int>& srcRect, const TRect<int>& clipRect,
              const Color& color, int drawMode) override;
    void BltRotated(Image* image, float x, float y, const TRect<int>& srcRect, const TRect<int>& clipRect,
                    const Color& color, int drawMode, double rot, float rotCenterX, float rotCenterY) override;
    void StretchBlt(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect,
                    const TRect<int>& clipRect, const Color& color, int drawMode, bool fastStretch) override;
    void BltMatrix(Image* image, float x, float y, const TalvoMatrix3& matrix, const TRect<int>& clipRect,
                   const Color& color, int drawMode, const TRect<int>& srcRect, bool blend) override;
    void BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int numTriangles,
                         const TRect<int>& clipRect, const Color& color, int drawMode, float tx, float ty,
                         bool blend) override;
    void BltMirror(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color, int drawMode) override;
    void StretchBltMirror(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect,
                          const TRect<int>& clipRect, const Color& color, int drawMode, bool fastStretch) override;

    void      PurgeBits() override;
    void      DeleteExtraBuffers() override;
    void      ReInit() override;
    void      BitsChanged() override;
    void      CommitBits() override;
    void      DeleteNativeData() override;
    void      Create(int width, int height) override;
    uint32_t* GetBits() override;
    bool      Palletize() override;

    virtual void SetVideoMemory(bool inVideoMemory);
    virtual void RehupFirstPixelTrans();
    /// A counted lock of the surface, at most 7 deep; false for the 3-D
    /// screen image and when the surface cannot be had.
    virtual bool LockSurface();
    virtual bool UnlockSurface();
    /// Wraps a surface someone else owns: it is detached, never released,
    /// by this image.
    virtual void SetSurface(DIRECTDRAWSURFACE3* theSurface);

    DIRECTDRAWSURFACE3* GetSurface();
    bool GenerateDDSurface();
    void DeleteDDSurface();
    void DeleteAllNonSurfaceData();

    DDInterface*        mDDInterface;  // borrowed
    DIRECTDRAWSURFACE3* mSurface = nullptr;  // owned unless mExternalSurface
    bool                mExternalSurface = false;
    bool                mLockDisabled = false;
    bool                mInVideoMemory = false;
    bool                mWantSurface = false;
    bool                mFirstPixelTrans = false;
    int32_t             mLockCount = 0;
    DDSURFACEDESC       mLockedDesc;

protected:
    void NoteRoute(const char* primitive, const char* path) const
    {
        if (gDDImageRouteObserver != nullptr)
            gDDImageRouteObserver(this, primitive, path);
    }

private:
    void Init();
    void DropSurface();
    /// Stands in for the direct-surface blitters until they exist: draws in
    /// software on the bits read back from the surface and writes the
    /// changed pixels back, so the surface keeps what was drawn.
    void DrawThroughBits(const std::function<void()>& draw);

    bool mKeepSurfaceOnChange = false;
};

} // namespace Talvo
