#pragma once
#include "talvoappframework/fonts/ActiveFontLayer.h"  // mActiveLayers holds them by value
#include "talvoappframework/fonts/Font.h"             // base class

#include <list>
#include <string>
#include <vector>

namespace Talvo {

class FontData;
class Image;
class TalvoAppBase;

/// The bitmap font: draws text from the glyph images of the layers of a
/// shared font description. Its point size, scale and tags choose the active
/// layers, each prepared once at the current size; drawing queues one glyph
/// draw per character and layer and sends them by draw order to the context.
///
/// Narrow text is widened byte by byte with sign extension first, so bytes
/// 0x80..0xFF are negative codes that no font defines.
class ImageFont : public Font {
public:
    /// Loads a font descriptor. A descriptor that fails leaves the
    /// description uninitialised: the font measures 0 and draws nothing.
    ImageFont(TalvoAppBase* app, const std::string& descriptorPath);
    /// A legacy font from a glyph strip and a width file; the caller keeps
    /// the image.
    ImageFont(Image* image, const std::string& widthFilePath);
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    using Font::CharWidthKern;
    using Font::StringWidth;
    int   StringWidth(const std::string& text) override;
    int   CharWidth(wchar_t ch) override;
    void  DrawStringWide(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                         const TRect<int>& clipRect) override;
    void  DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                     const TRect<int>& clipRect) override;
    Font* Duplicate() override;

    virtual void GenerateActiveFontLayers();
    /// clip is not used: clipping is the context's. drawnAreas (may be null)
    /// receives one rectangle per queued glyph draw, width (may be null) the
    /// advance of the whole text.
    virtual void DrawStringEx(Graphics* g, int x, int y, const std::string& text, const Color& color,
                              const TRect<int>* clip, std::list<TRect<int>>* drawnAreas, int* width);
    virtual int  CharWidth(char ch);
    virtual int  CharWidthKern(wchar_t ch, wchar_t previous);
    virtual int  StringWidthWide(const std::wstring& text);
    virtual void SetPointSize(int pointSize);
    virtual int  GetPointSize();
    virtual void SetScale(double scale);
    virtual int  GetDefaultPointSize();
    /// Tags are compared in upper case. False when already there.
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    virtual std::string GetDefine(const std::string& name);
    virtual void Prepare();
    virtual void PrepareWide();
    virtual void GenerateActiveFontLayersWide();
    virtual void DrawStringExWide(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                                  const TRect<int>* clip, std::list<TRect<int>>* drawnAreas, int* width);

    FontData*                  mFontData;                   // shared; one reference held
    int                        mPointSize;
    std::vector<std::string>   mTags;                       // upper case
    bool                       mActiveLayersValid = false;
    std::list<ActiveFontLayer> mActiveLayers;
    double                     mScale = 1.0;
    bool                       mWhitenScaledImages = false;
};

/// The shared conversions of Common.h over whole strings: narrowing keeps
/// each character's low byte and ends at a 0 byte or after 1023 characters.
std::wstring toWideString(const std::string& text);
std::string  toNarrowString(const std::wstring& text);

} // namespace Talvo
