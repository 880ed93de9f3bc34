#pragma once
#include "talvoappframework/graphics/MemoryImage.h"  // base class
#include "talvoappframework/platform/DDrawTypes.h"  // mLockedDesc is held by value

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
/// image to the hardware renderer, images with transparent pixels (or any
/// image while 3-D runs) mostly to the software code, the rest straight
/// into their locked surface.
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

    // Direct-surface blits and stretches
    /// Unscaled blits into the locked surface. The caller has clipped: the
    /// source rectangle lies in the source, the drawn area in this image.
    /// Mirrored: source column mX + i lands in column x + mWidth − 1 − i.
    virtual void NormalBlt(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color);
    virtual void NormalBltMirror(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color);
    virtual void AdditiveBlt(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color);
    virtual void AdditiveBltMirror(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color);
    /// Whether NormalBlt would hand this draw to the surface interface's
    /// own copy (an uncoloured opaque or keyed source that has a surface).
    bool NormalBltCopiesSurface(Image* image, const Color& color);
    /// Point-sampled stretch of the source part `src` onto `dest` (both
    /// already clipped) straight into the surface; mirrored runs right to left.
    void DirectStretchBlt(Image* image, const TRect<int>& dest, const TRect<double>& src, const Color& color,
                          int drawMode, bool mirror);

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

    // Direct-surface rotated blit, fills and lines
    /// These write the locked 32-bit surface. Callers clip; pixels outside
    /// the surface are skipped all the same.
    virtual void NormalFillRect(const TRect<int>& rect, const Color& color);
    virtual void AdditiveFillRect(const TRect<int>& rect, const Color& color);
    virtual void NormalDrawLine(double startX, double startY, double endX, double endY, const Color& color);
    virtual void AdditiveDrawLine(double startX, double startY, double endX, double endY, const Color& color);
    virtual void NormalDrawLineAA(double startX, double startY, double endX, double endY, const Color& color);
    /// Draws nothing, as the surface has no additive anti-aliased line.
    virtual void AdditiveDrawLineAA(double startX, double startY, double endX, double endY, const Color& color);

protected:
    void NoteRoute(const char* primitive, const char* path) const
    {
        if (gDDImageRouteObserver != nullptr)
            gDDImageRouteObserver(this, primitive, path);
    }

private:
    void Init();
    void DropSurface();
    /// The software-path test: semi-transparent or transparent pixels, or a
    /// display drawing in 3-D, keep the image on MemoryImage's code.
    bool DrawsInSoftware() const;
    /// DrawLine and DrawLineAA: the 3-D renderer, the software image's line
    /// or the surface's own, by the same tests.
    void RouteLine(bool antialiased, double startX, double startY, double endX, double endY, const Color& color,
                   int drawMode);
    /// What StretchBlt and StretchBltMirror do first: the 3-D renderer's
    /// stretch, or the clip. True when the clipped draw is left to the
    /// caller in src and dest.
    bool StretchNeedsSurfacePath(bool mirror, Image* image, const TRect<int>& destRect, const TRect<int>& srcRect,
                                 const TRect<int>& clipRect, const Color& color, int drawMode, bool fastStretch,
                                 TRect<double>& src, TRect<int>& dest);
    void DirectBltRotated(Image* image, float x, float y, const TRect<int>& srcRect, const TRect<int>& clipRect,
                          const Color& color, int drawMode, double rot, float rotCenterX, float rotCenterY);
    void CoverageThroughTemporary(Span* spans, int count, const Color& color, int drawMode,
                                  const unsigned char* coverage, int coverX, int coverY, int coverWidth,
                                  int coverHeight);
    void CoverageOnSurface(const Span* spans, int count, const Color& color, const unsigned char* coverage,
                           int coverX, int coverY, int coverWidth, int coverHeight);
};

} // namespace Talvo
