/*
 * Turns a point size, a scale and a set of tags into a list of active glyph layers, and measures
 * and draws text from that list. The layer descriptions sit in a reference-counted FontData shared
 * between copies of a font, while size, scale, tags and the active list belong to each font.
 * Changing a setting marks the list stale, and PrepareWide rebuilds it before the next measuring
 * or drawing. Narrow strings are widened and take the same path. Drawing first queues the glyphs
 * of the whole string by order, then sends them from the lowest order up, so layering holds across
 * neighbouring characters.
 */
#include "talvoappframework/fonts/ImageFont.h"

#include "talvoappframework/core/AutoCrit.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/core/Common.h"
#include "talvoappframework/core/CritSect.h"
#include "talvoappframework/fonts/FontData.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/fonts/RenderCommand.h"
#include "talvoappframework/app/TalvoAppBase.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Talvo {

// The glyph draws of one call are queued here and sent by draw order; the
// pool and buckets are global, so drawing holds the lock throughout.
CritSect      gRenderCritSec;
RenderCommand gRenderCommandPool[4096];
// Each bucket is a singly linked list through mNext; keeping its tail lets a glyph be appended
// without walking the list.
RenderCommand* gRenderHead[256];
RenderCommand* gRenderTail[256];

namespace {

// Must equal the length of gRenderCommandPool. A command is used per character and active layer,
// so with three active layers 1365 characters nearly fill it.
constexpr int kPoolSize = 4096;
// A scaled layer image larger than this is not made: a designer's point
// size far beyond the layer's would otherwise exhaust memory.
constexpr int64_t kMaxScaledPixels = int64_t{1} << 22;

// Positions and widths are summed in 64 bits and narrowed here, so 3000000000 becomes 2147483647
// instead of wrapping to a negative number.
int ClampToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Truncation toward zero, held to the int range (NaN gives 0).
int TruncToInt(double v)
{
    // Casting NaN or a value outside the int range is undefined in C++, so these cases must be
    // turned away before the cast below. Ordinary values lose their fraction: 7.9 gives 7 and -7.9
    // gives -7.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// A character the layer lacks gets one shared empty record. It is static, so the returned
// reference outlives the call, and the lookup adds nothing to the layer that other fonts share.
const CharData& CharOf(const FontLayer* layer, wchar_t ch)
{
    static const CharData kEmpty;
    auto it = layer->mCharDataMap.find(ch);
    return it != layer->mCharDataMap.end() ? it->second : kEmpty;
}

TalvoAppBase* AppOf(const FontData* data)
{
    // Legacy descriptions have no application of their own.
    return data->mApp != nullptr ? data->mApp : gTalvoAppBase;
}

} // namespace

std::wstring toWideString(const std::string& text)
{
    return toWideString(text.c_str(), static_cast<int>(text.length()));
}

std::string toNarrowString(const std::wstring& text)
{
    return toNarrowString(text.c_str(), static_cast<int>(std::min<size_t>(text.size(), INT_MAX)));
}

// A new FontData counts no references, so Ref makes this font its first holder. The default point
// size has to be taken before the layers are generated, because it decides which of them apply. If
// the descriptor did not load, mInitialized stays false, no layers are built and text measures as
// 0.
ImageFont::ImageFont(TalvoAppBase* app, const std::string& descriptorPath) : mFontData(new FontData())
{
    mFontData->Ref();
    mFontData->Load(app, descriptorPath);
    mPointSize = mFontData->mDefaultPointSize;
    GenerateActiveFontLayersWide();
    mActiveLayersValid = true;
    mWhitenScaledImages = false;
}

ImageFont::ImageFont(Image* image, const std::string& widthFilePath) : mFontData(new FontData())
{
    mFontData->Ref();
    mFontData->LoadLegacy(image, widthFilePath);
    mPointSize = mFontData->mDefaultPointSize;
    GenerateActiveFontLayersWide();
    mActiveLayersValid = true;
    mWhitenScaledImages = false;
}

// The copy shares the description through another reference but has its own size, scale, tags and
// active list. A stale list is not worth copying: the flag is copied as false and the next
// PrepareWide builds a fresh one.
ImageFont::ImageFont(const ImageFont& other)
    : Font(other),
      mFontData(other.mFontData),
      mPointSize(other.mPointSize),
      mTags(other.mTags),
      mActiveLayersValid(other.mActiveLayersValid),
      mScale(other.mScale),
      mWhitenScaledImages(other.mWhitenScaledImages)
{
    mFontData->Ref();
    if (mActiveLayersValid) {
        for (const ActiveFontLayer& layer : other.mActiveLayers)
            mActiveLayers.push_back(layer);
    }
}

ImageFont::~ImageFont()
{
    // Active layers point into the layer list of mFontData, so they go before the reference that
    // may delete it.
    mActiveLayers.clear();
    mFontData->DeRef();
}

Font* ImageFont::Duplicate()
{
    return new ImageFont(*this);
}

// Marks the active layers stale without rebuilding them, so several changes in a row cost a single
// rebuild at the next measuring or drawing.
void ImageFont::SetPointSize(int pointSize)
{
    mPointSize = pointSize;
    mActiveLayersValid = false;
}

int ImageFont::GetPointSize()
{
    return mPointSize;
}

void ImageFont::SetScale(double scale)
{
    mScale = scale;
    mActiveLayersValid = false;
}

int ImageFont::GetDefaultPointSize()
{
    return mFontData->mDefaultPointSize;
}

// Tags are kept in upper case and without duplicates, so "bold" after "BOLD" returns false and
// leaves the active layers valid. The layers' own tags are upper case too, which is why they can
// be compared directly.
bool ImageFont::AddTag(const std::string& tag)
{
    if (HasTag(tag))
        return false;
    mTags.push_back(StringToUpper(tag));
    mActiveLayersValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    auto it = std::find(mTags.begin(), mTags.end(), StringToUpper(tag));
    if (it == mTags.end())
        return false;
    mTags.erase(it);
    mActiveLayersValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag)
{
    return std::find(mTags.begin(), mTags.end(), StringToUpper(tag)) != mTags.end();
}

// Gives an empty string when the name has no value, so a caller cannot tell a missing define from
// an empty one.
std::string ImageFont::GetDefine(const std::string& name)
{
    DataElement* value = mFontData->Dereference(name);
    return value != nullptr ? mFontData->DataElementToString(value) : std::string();
}

void ImageFont::Prepare()
{
    PrepareWide();
}

void ImageFont::PrepareWide()
{
    if (!mActiveLayersValid) {
        GenerateActiveFontLayersWide();
        mActiveLayersValid = true;
    }
}

void ImageFont::GenerateActiveFontLayers()
{
    GenerateActiveFontLayersWide();
}

// Picks the layers that fit the current point size and tags, gives each an image and glyph
// rectangles at the final size, and gathers the font-wide metrics from them. Layers are taken in
// list order, which later decides which glyph covers another of equal draw order.
void ImageFont::GenerateActiveFontLayersWide()
{
    // Without a loaded description the list and the metrics stay as they are.
    if (!mFontData->mInitialized)
        return;
    mActiveLayers.clear();
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;
    bool first = true;

    for (FontLayer& layer : mFontData->mFontLayerList) {
        // Both bounds are inclusive: a layer for 10 to 14 serves sizes 10 and 14. A minimum of -1
        // passes ordinary sizes by plain comparison, but a maximum of -1 needs its own test, or it
        // would reject them.
        if (mPointSize < layer.mMinPointSize)
            continue;
        if (mPointSize > layer.mMaxPointSize && layer.mMaxPointSize != -1)
            continue;
        // A layer without required tags passes, since all_of is true for an empty list; one
        // excluded tag set on the font is enough to drop the layer.
        const bool required = std::all_of(layer.mRequiredTags.begin(), layer.mRequiredTags.end(),
                                          [&](const std::string& t) { return HasTag(t); });
        const bool excluded = std::any_of(mTags.begin(), mTags.end(), [&](const std::string& t) {
            return std::find(layer.mExcludedTags.begin(), layer.mExcludedTags.end(), t) !=
                   layer.mExcludedTags.end();
        });
        if (!required || excluded)
            continue;

        mActiveLayers.emplace_back();
        ActiveFontLayer& active = mActiveLayers.back();
        active.mLayer = &layer;
        double reference = 1.0;
        double target = mScale;
        // Captures target and reference by reference, so the values set further down for a sized
        // layer apply to the glyphs and metrics alike. With a layer size of 20, a font size of 10
        // and scale 1, a length of 15 gives 15 * 10 / 20 = 7.5, cut to 7.
        const auto scaled = [&](int length) { return TruncToInt(length * target / reference); };

        // At its natural size a layer uses the original sheet and rectangles directly, with no new
        // image to make.
        if (mScale == 1.0 && (layer.mPointSize == 0 || layer.mPointSize == mPointSize)) {
            active.mImage = layer.mImage;
            active.mOwnsImage = false;
            for (const auto& [ch, data] : layer.mCharDataMap)
                active.mCharRects[ch] = data.mImageRect;
        } else {
            if (layer.mPointSize != 0) {
                reference = layer.mPointSize;
                target = mScale * mPointSize;
            }
            // A negative size gives glyphs no pixels rather than a negative image.
            int64_t x = 0;
            int h = 0;
            // Scaled glyphs are laid side by side in one row, in character order. Widths 8, 6 and
            // 7 start at 0, 8 and 14, giving a sheet 21 wide and as high as the tallest glyph.
            for (const auto& [ch, data] : layer.mCharDataMap) {
                const int w = std::max(0, scaled(data.mImageRect.mWidth));
                const int gh = std::max(0, scaled(data.mImageRect.mHeight));
                active.mCharRects[ch] = TRect<int>(ClampToInt(x), 0, w, gh);
                x += w;
                h = std::max(h, gh);
            }
            auto* image = new MemoryImage(AppOf(mFontData));
            active.mImage = image;
            active.mOwnsImage = true;
            if (x * h <= kMaxScaledPixels) {
                image->Create(static_cast<int>(x), h);
                Image* source = layer.mImage;
                if (source != nullptr) {
                    Graphics g(image);
                    for (const auto& [ch, data] : layer.mCharDataMap)
                        g.DrawImage(source, active.mCharRects[ch], data.mImageRect);
                }
                if (mWhitenScaledImages) {
                    uint32_t* bits = image->GetBits();
                    const int64_t count = static_cast<int64_t>(image->mWidth) * image->mHeight;
                    // Sets the three colour channels to full and keeps the alpha in the top byte,
                    // so a glyph's shape survives while its colour comes from the tint.
                    for (int64_t i = 0; i < count; ++i)
                        bits[i] |= 0x00FFFFFF;
                    image->BitsChanged();
                }
                image->Palletize();
            } else {
                // Too large to make: the glyphs keep their places and draw nothing.
                active.mCharRects.clear();
            }
        }

        // The font must have room for its largest layer, so ascent and height take the maximum.
        const int ascent = scaled(layer.mAscent);
        mAscent = std::max(mAscent, ascent);
        mHeight = std::max(mHeight, scaled(layer.mHeight != 0 ? layer.mHeight : layer.mDefaultHeight));
        const int padding = scaled(layer.mAscentPadding);
        // The first layer sets the value outright. Starting the minimum from 0 would lose positive
        // paddings: 3 and 5 must give 3. The line spacing below needs the same care for its
        // maximum, where -3 and -5 give -3, not 0.
        mAscentPadding = first ? padding : std::min(mAscentPadding, padding);
        const int spacing = scaled(layer.mLineSpacingOffset);
        mLineSpacingOffset = first ? spacing : std::max(mLineSpacingOffset, spacing);
        first = false;
    }
}

// The widest layer decides the advance. At font size 10 and scale 1, a layer of size 20 with width
// 15 gives 7 and an unsized layer with width 9 gives 9, so the result is 9. With no active layers
// it is 0.
int ImageFont::CharWidthKern(wchar_t ch, wchar_t)
{
    Prepare();
    const double target = mScale * mPointSize;
    int result = 0;
    for (const ActiveFontLayer& active : mActiveLayers) {
        const int size = active.mLayer->mPointSize;
        const int width = CharOf(active.mLayer, ch).mWidth;
        const int advance = size == 0 ? TruncToInt(mScale * width) : TruncToInt(width * target / size);
        result = std::max(result, advance);
    }
    return result;
}

int ImageFont::CharWidth(wchar_t ch)
{
    return CharWidthKern(ch, 0);
}

int ImageFont::CharWidth(char ch)
{
    return CharWidthKern(static_cast<wchar_t>(static_cast<signed char>(ch)), 0);
}

int ImageFont::StringWidthWide(const std::wstring& text)
{
    int64_t width = 0;
    wchar_t previous = 0;
    for (wchar_t ch : text) {
        width += CharWidthKern(ch, previous);
        previous = ch;
    }
    return ClampToInt(width);
}

int ImageFont::StringWidth(const std::string& text)
{
    return StringWidthWide(toWideString(text));
}

void ImageFont::DrawStringWide(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                               const TRect<int>& clipRect)
{
    DrawStringExWide(g, x, y, text, color, &clipRect, nullptr, nullptr);
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                           const TRect<int>& clipRect)
{
    DrawStringExWide(g, x, y, toWideString(text), color, &clipRect, nullptr, nullptr);
}

void ImageFont::DrawStringEx(Graphics* g, int x, int y, const std::string& text, const Color& color,
                             const TRect<int>* clip, std::list<TRect<int>>* drawnAreas, int* width)
{
    DrawStringExWide(g, x, y, toWideString(text), color, clip, drawnAreas, width);
}

// Works in two passes under the lock: the first places each glyph and queues it, the second draws
// the queue by order. The caller gets back one area per queued glyph, and a width made of pen
// advances, not of the pixels covered.
void ImageFont::DrawStringExWide(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                                 const TRect<int>*, std::list<TRect<int>>* drawnAreas, int* width)
{
    AutoCrit lock(gRenderCritSec);
    // The buckets still point at the previous call's commands, so they are emptied first. The pool
    // needs no clearing, because the fields used are written again when a command is taken.
    std::fill(std::begin(gRenderHead), std::end(gRenderHead), nullptr);
    std::fill(std::begin(gRenderTail), std::end(gRenderTail), nullptr);
    int used = 0;
    if (drawnAreas != nullptr)
        drawnAreas->clear();
    if (!mFontData->mInitialized) {
        if (width != nullptr)
            *width = 0;
        return;
    }

    PrepareWide();
    // Colorizing, colour and draw mode are put back before returning. The early return above comes
    // before any of them changes.
    const bool oldColorize = g->GetColorizeImages();
    g->SetColorizeImages(true);

    int64_t penX = x;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        const wchar_t next = i + 1 < text.size() ? text[i + 1] : 0;
        // Every layer of a character starts at the same pen position, and the pen then moves to
        // the furthest end. Advances of 9 and 7 move it by 9; a negative advance cannot pull it
        // back.
        int64_t furthest = penX;
        for (const ActiveFontLayer& active : mActiveLayers) {
            const FontLayer* layer = active.mLayer;
            int64_t layerX = penX;
            const CharData& data = CharOf(layer, ch);
            // The exact ratio of the point sizes, as measuring uses.
            double scale = mScale;
            if (layer->mPointSize != 0)
                scale = mScale * mPointSize / layer->mPointSize;

            int64_t left;
            int64_t top;
            int64_t advance;
            int64_t spacing = 0;
            // The height of the glyph's top above y. Ascent 20 with offsets 2 and 3 gives 15, so
            // at y 100 the top is 85; at scale 0.5 the 7.5 is cut to 7 and the top is 93.
            const int64_t rise = static_cast<int64_t>(layer->mAscent) - layer->mOffset.mY - data.mOffset.mY;
            if (scale == 1.0) {
                left = layerX + layer->mOffset.mX + data.mOffset.mX;
                top = y - rise;
                advance = data.mWidth;
            } else {
                // The offsets are added before scaling so that the fraction is cut once: 3 and 5
                // at scale 0.5 give 4, where cutting each first would give 3.
                left = TruncToInt((static_cast<double>(data.mOffset.mX) + layer->mOffset.mX) * scale) + layerX;
                top = y - static_cast<int64_t>(TruncToInt(static_cast<double>(rise) * scale));
                advance = TruncToInt(data.mWidth * scale);
                if (next != 0)
                    spacing = TruncToInt(layer->mSpacing * scale);
            }

            // Channels held to 0..255 on the way in and out, so no value a
            // descriptor or caller gives can make an invalid colour.
            const Color& mult = layer->mColorMult;
            const Color& add = layer->mColorAdd;
            const int in[4] = {color.mRed, color.mGreen, color.mBlue, color.mAlpha};
            const int m[4] = {mult.mRed, mult.mGreen, mult.mBlue, mult.mAlpha};
            const int a[4] = {add.mRed, add.mGreen, add.mBlue, add.mAlpha};
            int out[4];
            // Each channel is multiplied, then added to, then capped. A caller's red of 200 with
            // multiplier 128 and addend 20 gives 200 * 128 / 255 = 100, then 120.
            for (int c = 0; c < 4; ++c)
                out[c] = std::min(std::clamp(in[c], 0, 255) * std::clamp(m[c], 0, 255) / 255 +
                                      std::clamp(a[c], 0, 255),
                                  255);
            const Color glyph(out[0], out[1], out[2], out[3]);

            const int64_t order = static_cast<int64_t>(layer->mBaseOrder) + data.mOrder;
            // Orders -128 to 127 map to buckets 0 to 255, so order 0 lands in bucket 128. Orders
            // beyond that share the end buckets: -200 goes to bucket 0.
            const int bucket = static_cast<int>(std::clamp<int64_t>(order + 128, 0, 255));

            if (used == kPoolSize)
                break;
            RenderCommand& command = gRenderCommandPool[used++];
            command.mImage = active.mImage;
            command.mDestX = ClampToInt(left);
            command.mDestY = ClampToInt(top);
            auto rect = active.mCharRects.find(ch);
            command.mSrcRect = rect != active.mCharRects.end() ? rect->second : TRect<int>();
            command.mDrawMode = layer->mDrawMode;
            command.mColor = glyph;
            command.mNext = nullptr;
            // Appending at the tail keeps queue order within a bucket, so of two glyphs with equal
            // order the later one is drawn on top.
            if (gRenderTail[bucket] != nullptr)
                gRenderTail[bucket]->mNext = &command;
            else
                gRenderHead[bucket] = &command;
            gRenderTail[bucket] = &command;
            if (drawnAreas != nullptr)
                drawnAreas->push_back(TRect<int>(command.mDestX, command.mDestY, command.mSrcRect.mWidth,
                                                 command.mSrcRect.mHeight));

            layerX += advance + spacing;
            furthest = std::max(furthest, layerX);
        }
        penX = furthest;
    }
    if (width != nullptr)
        *width = ClampToInt(penX - x);

    const Color oldColor = g->GetColor();
    // Buckets run from the lowest order to the highest, so a shadow layer with a lower order stays
    // beneath the neighbouring letters as well as its own.
    for (RenderCommand* head : gRenderHead) {
        for (RenderCommand* command = head; command != nullptr; command = command->mNext) {
            // The mode is saved and restored around each command, so a command with -1 gets the
            // context's own mode and not the one its predecessor set.
            const int oldMode = g->GetDrawMode();
            if (command->mDrawMode != -1)
                g->SetDrawMode(command->mDrawMode);
            g->SetColor(command->mColor);
            // A layer without a glyph sheet still advances the pen but has no image to draw.
            if (command->mImage != nullptr)
                g->DrawImage(command->mImage, command->mDestX, command->mDestY, command->mSrcRect);
            g->SetDrawMode(oldMode);
        }
    }
    g->SetColor(oldColor);
    g->SetColorizeImages(oldColorize);
}

} // namespace Talvo
