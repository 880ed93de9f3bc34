#pragma once
#include "talvoappframework/graphics/Image.h"  // base class

#include <cstdint>
#include <vector>

namespace Talvo {

class NativeDisplay;
class TalvoAppBase;
class TextureData;

/// Written after the last pixel of every mBits array; a write past the end
/// is caught at the next BitsChanged.
constexpr uint32_t MEMORYCHECK_ID = 0x4BEEFADE;

/// Exact palette builder: colours numbered by first appearance, false on the
/// 257th distinct value. Entries the image does not use are set to entry 0.
bool Quantize8Bit(const uint32_t* src, int width, int height, unsigned char* indices, uint32_t* table);

/// The part of srcRect, in an image of width × height whose pixels of
/// alpha 0 all lie outside visible, that can change what the image is
/// blended onto by its alpha: srcRect cut to visible with a pixel round it,
/// for filtered fetches. Empty when nothing would show; srcRect itself when
/// it reaches past the image, where the fetches read wrapped pixels.
TRect<int> TrimToVisible(const TRect<int>& srcRect, const TRect<int>& visible, int width, int height);

/// Words a blitter derives from an image's pixels, with the image's pixel
/// generation they were made at (0: never made).
struct DerivedWords {
    std::vector<uint32_t> mWords;
    uint64_t              mGeneration = 0;
};

/// The software image: pixels in main memory as 32-bit 0xAARRGGBB words or
/// as a 256-colour palette with index bytes, plus derived data (native
/// premultiplied pixels, run-length tables) built on first use and dropped
/// by BitsChanged. Registered with its application for its whole life.
class MemoryImage : public Image {
public:
    explicit MemoryImage(TalvoAppBase* app);
    MemoryImage();
    ~MemoryImage() override;

    void Init();

    // Drawing (software).
    void FillRect(const TRect<int>& rect, const Color& color, int drawMode) override;
    void ClearRect(const TRect<int>& rect) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  int drawMode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                    int drawMode) override;
    void FillScanLinesWithCoverage(Span* spans, int count, const Color& color, int drawMode,
                                   const unsigned char* coverage, int coverX, int coverY, int coverWidth,
                                   int coverHeight) override;
    void Blt(Image* image, int x, int y, const TRect<int>& srcRect, const Color& theColor,
             int drawMode) override;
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

    // Storage.
    virtual uint32_t*      GetNativeAlphaData(NativeDisplay* display);
    virtual unsigned char* GetRLAlphaData();
    virtual unsigned char* GetRLAdditiveData(NativeDisplay* display);
    virtual void           PurgeBits();
    virtual void           DeleteSWBuffers();
    virtual void           Delete3DBuffers();
    virtual void           DeleteExtraBuffers();
    virtual void           ReInit();
    /// Every writer of pixels calls this after writing.
    virtual void           BitsChanged();
    virtual void           CommitBits();
    virtual void           DeleteNativeData();
    virtual void           Clear();
    /// Copies width × height words; the caller keeps its array.
    virtual void           SetBits(const uint32_t* bits, int width, int height, bool commitBits);
    virtual void           Create(int width, int height);
    /// The 32-bit pixels, made on demand. A caller that writes into them
    /// calls BitsChanged afterwards.
    virtual uint32_t*      GetBits();
    virtual void           SetImageMode(bool hasTrans, bool hasAlpha);
    virtual void           SetVolatile(bool isVolatile);
    virtual bool           Palletize();

    /// Moves the pixel generation on: every change of the pixels, and every
    /// making or dropping of the arrays that hold them, calls it.
    void                   PixelsMoved() { ++mPixelGeneration; }
    /// One word per pixel, read through the palette of a palettised image
    /// (which keeps its palette form). Rebuilt after any change of the
    /// pixels; null when the image has none.
    const uint32_t*        GetExpandedBits();
    /// The pixels with each colour channel c of alpha a made (a × c) >> 8,
    /// the alpha byte kept: what the white additive blit of a source with
    /// alpha adds. Rebuilt after any change of the pixels; null when the
    /// image has none.
    const uint32_t*        GetPremultipliedBits();
    /// The smallest rectangle holding every pixel whose alpha is not 0;
    /// empty when there is none. Rebuilt after any change of the pixels.
    TRect<int>             GetVisibleRect();
    /// What of srcRect can change what this image is drawn onto (see the
    /// free TrimToVisible); srcRect itself for an image without alpha.
    TRect<int>             TrimToVisible(const TRect<int>& srcRect);

    /// The matrix and triangle blits into any 32-bit buffer: pixels with a
    /// row pitch in bytes, format 0x8888 (with alpha) or 0x888 (opaque).
    /// The buffer has this image's size; neither gets the pixels nor calls
    /// BitsChanged.
    void BltMatrixHelper(Image* image, float x, float y, const TalvoMatrix3& matrix, const TRect<int>& clipRect,
                         const Color& color, int drawMode, const TRect<int>& srcRect, void* surfaceBits, int pitch,
                         int pixelFormat, bool blend);
    void BltTrianglesTexHelper(Image* texture, const TriVertex (*vertices)[3], int numTriangles,
                               const TRect<int>& clipRect, const Color& color, int drawMode, void* surfaceBits,
                               int pitch, int pixelFormat, float tx, float ty, bool blend);

    // The software blitters behind the slots above.
    void NormalBlt(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color);
    void AdditiveBlt(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color);

    bool BltRotatedClipHelper(float& x, float& y, const TRect<int>& srcRect, const TRect<int>& clipRect,
                              double rot, TRect<double>& destRect, float rotCenterX, float rotCenterY);

    bool StretchBltClipHelper(const TRect<int>& srcRect, const TRect<int>& clipRect, const TRect<int>& destRect,
                              TRect<double>& newSrcRect, TRect<int>& newDestRect);
    bool StretchBltMirrorClipHelper(const TRect<int>& srcRect, const TRect<int>& clipRect,
                                    const TRect<int>& destRect, TRect<double>& newSrcRect,
                                    TRect<int>& newDestRect);
    void FastStretchBlt(Image* image, const TRect<int>& destRect, const TRect<double>& srcRect,
                        const Color& color, int drawMode);
    void SlowStretchBlt(Image* image, const TRect<int>& destRect, const TRect<double>& srcRect,
                        const Color& color, int drawMode);

    void NormalDrawLine(double startX, double startY, double endX, double endY, const Color& color);
    void AdditiveDrawLine(double startX, double startY, double endX, double endY, const Color& color);
    void NormalDrawLineAA(double startX, double startY, double endX, double endY, const Color& color);
    void AdditiveDrawLineAA(double startX, double startY, double endX, double endY, const Color& color);

    uint32_t*      mBits;              // owned; width × height + 1 words
    int            mBitsChangedCount;  // the hardware path rebuilds textures when it moves
    TextureData*   mD3DData;           // owned by the hardware renderer
    int            mD3DFlags;          // texture options; read by the hardware path only
    uint32_t*      mColorTable;        // owned; 256 words
    unsigned char* mColorIndices;      // owned; width × height bytes
    bool           mForcedMode;        // CommitBits keeps mHasTrans and mHasAlpha
    bool           mHasTrans;          // some pixel has alpha 0
    bool           mHasAlpha;          // some pixel has alpha strictly between 0 and 255
    bool           mIsVolatile;
    bool           mPurgeBits;
    bool           mWantPal;
    uint32_t*      mNativeAlphaData;   // owned; derived
    unsigned char* mRLAlphaData;       // owned; derived
    unsigned char* mRLAdditiveData;    // owned; derived
    bool           mBitsChanged;
    uint64_t       mPixelGeneration;   // see PixelsMoved
    DerivedWords   mExpandedBits;      // derived; valid at mPixelGeneration only
    DerivedWords   mPremultipliedBits; // derived; valid at mPixelGeneration only
    TRect<int>     mVisibleRect;       // derived; valid at mVisibleGeneration == mPixelGeneration
    uint64_t       mVisibleGeneration;
    TalvoAppBase*  mApp;               // borrowed
};

} // namespace Talvo
