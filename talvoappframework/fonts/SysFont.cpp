/*
 * Measures and draws single-byte text with FreeType, using DejaVu Sans files found in the usual
 * font folders. Init looks up a face to store the ascent and height; StringWidth and DrawString
 * fetch the face again through the same process-wide cache, which sets the size on each request.
 * The cache lock must be held from the request until the last use of the face, because another
 * font may set a different size on it. When no face is available, the width is 0 and nothing is
 * drawn.
 */
#include "talvoappframework/fonts/SysFont.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/app/TalvoAppBase.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace Talvo {

namespace {

// Indexed by 1 for bold plus 2 for oblique, the value FaceStyle returns; bold italic is 3 and
// picks the last name.
const char* const kStyleFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                    "DejaVuSans-BoldOblique.ttf"};

// The usual font folders, the user's first.
std::vector<std::filesystem::path> FontFolders()
{
    std::vector<std::filesystem::path> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome != nullptr && *dataHome != 0)
        folders.emplace_back(std::filesystem::path(dataHome) / "fonts");
    if (home != nullptr && *home != 0) {
        folders.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
        folders.emplace_back(std::filesystem::path(home) / ".fonts");
    }
    folders.emplace_back("/usr/local/share/fonts");
    folders.emplace_back("/usr/share/fonts");
    return folders;
}

std::string FindFontFile(const std::string& fileName)
{
    for (const auto& folder : FontFolders()) {
        // A folder that is missing or cannot be opened sets error, so its loop does not start and
        // the search goes on to the next one. The first match wins, so a user's copy takes
        // precedence over the system's.
        std::error_code error;
        auto it = std::filesystem::recursive_directory_iterator(
            folder, std::filesystem::directory_options::skip_permission_denied, error);
        for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->path().filename() == fileName && it->is_regular_file(error))
                return it->path().string();
        }
    }
    return std::string();
}

// FreeType faces are not thread-safe and their size is set per call, so
// all use goes through this one lock. Faces stay loaded for the whole run.
class FaceCache {
public:
    ~FaceCache()
    {
        // Faces go before the library, because FT_Done_FreeType also destroys the faces still open
        // and would leave these pointers dangling.
        for (FT_Face face : mFaces) {
            if (face != nullptr)
                FT_Done_Face(face);
        }
        if (mLibrary != nullptr)
            FT_Done_FreeType(mLibrary);
    }

    std::mutex mLock;

    /// The face for a style index (1 bold + 2 oblique) at the size, or null
    /// when no font file is found. Call with mLock held.
    FT_Face Get(int style, int pointSize)
    {
        // Marked before the attempt, so the folder walk runs at most once per style; a style whose
        // file was not found stays null until the program ends.
        if (!mTried[style]) {
            mTried[style] = true;
            if (mLibrary == nullptr && FT_Init_FreeType(&mLibrary) != 0)
                mLibrary = nullptr;
            const std::string path = FindFontFile(kStyleFiles[style]);
            if (mLibrary != nullptr && !path.empty() && FT_New_Face(mLibrary, path.c_str(), 0, &mFaces[style]) != 0)
                mFaces[style] = nullptr;
        }
        FT_Face face = mFaces[style];
        if (face == nullptr || pointSize <= 0 || pointSize > 4096)
            return nullptr;
        // Character sizes are in 1/64 point, and at 72 dots per inch a point is a pixel: size 12
        // passes 768 and gives 12 pixels per em. The face is shared by fonts of different sizes,
        // so the size is set on each call.
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pointSize) * 64, 72, 72) != 0)
            return nullptr;
        return face;
    }

private:
    FT_Library mLibrary = nullptr;
    FT_Face    mFaces[4] = {};
    bool       mTried[4] = {};
};

FaceCache& Faces()
{
    static FaceCache cache;
    return cache;
}

int FaceStyle(bool bold, bool italic)
{
    return (bold ? 1 : 0) + (italic ? 2 : 0);
}

// Software composition of one source pixel of alpha sa over dst.
uint32_t Compose(uint32_t dst, uint32_t rgb, uint32_t sa)
{
    // Besides saving work, this keeps na above 0 for the division below: na is 0 only when both
    // alphas are 0.
    if (sa == 0)
        return dst;
    const uint32_t da = dst >> 24;
    const uint32_t na = da + ((255 - da) * sa) / 255;
    // The share of the source in the result, scaled to 255. Over an empty pixel na equals sa and f
    // is 255; over an opaque one na is 255 and f is sa, so a coverage of 128 gives f 128.
    const uint32_t f = (sa * 255) / na;
    const auto mix = [&](int shift) {
        const uint32_t s = (rgb >> shift) & 0xFF;
        const uint32_t d = (dst >> shift) & 0xFF;
        return ((s * f + d * (256 - f)) >> 8) & 0xFF;
    };
    return (na << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
}

} // namespace

SysFont::SysFont(TalvoAppBase* app, const std::string& face, int pointSize, int script, bool bold, bool italic,
                 bool underline)
{
    Init(app, face, pointSize, script, bold, italic, underline, true);
}

SysFont::SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline)
{
    Init(gTalvoAppBase, face, pointSize, 0, bold, italic, underline, false);
}

SysFont::SysFont(const SysFont& other)
    : Font(),
      mBold(other.mBold),
      mItalic(other.mItalic),
      mUnderline(other.mUnderline),
      mPointSize(other.mPointSize),
      mFontFamily(other.mFontFamily)
{
    mAscent = other.mAscent;
    mHeight = other.mHeight;
}

SysFont::~SysFont() = default;

Font* SysFont::Duplicate()
{
    return new SysFont(*this);
}

int SysFont::Style() const
{
    return (mBold ? 1 : 0) + (mItalic ? 2 : 0) + (mUnderline ? 4 : 0);
}

void SysFont::Init(TalvoAppBase* app, const std::string&, int pointSize, int, bool bold, bool italic,
                   bool underline, bool)
{
    mApp = app;
    mBold = bold;
    mItalic = italic;
    mUnderline = underline;
    mPointSize = pointSize;
    mShadow = false;
    mEmulatedBold = false;
    FaceCache& faces = Faces();
    std::lock_guard<std::mutex> lock(faces.mLock);
    FT_Face face = faces.Get(FaceStyle(bold, italic), pointSize);
    mFontFamily = face != nullptr ? 0 : -1;
    if (face == nullptr)
        return;
    // Whole pixels: the ascender rounded up, the descender down.
    const int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    // The descender is negative and in 1/64 pixel: -200 becomes (200 + 63) >> 6 = 4 whole pixels.
    const int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    const int lineHeight = static_cast<int>((face->size->metrics.height + 63) >> 6);
    const int leading = std::max(0, lineHeight - ascent - descent);
    mAscent = ascent;
    mHeight = ascent + descent + leading;
}

int SysFont::StringWidth(const std::string& text)
{
    FaceCache& faces = Faces();
    std::lock_guard<std::mutex> lock(faces.mLock);
    FT_Face face = faces.Get(FaceStyle(mBold, mItalic), mPointSize);
    if (face == nullptr)
        return 0;
    int64_t width = 0;
    for (char c : text) {
        // The cast keeps bytes from 0x80 up as codes 128 to 255; a negative char would ask for a
        // wrong code. A glyph that fails to load adds no width, just as DrawString skips it
        // without moving the pen.
        if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_DEFAULT) == 0)
            width += face->glyph->advance.x >> 6;
    }
    return static_cast<int>(std::min<int64_t>(width, 1 << 30));
}

void SysFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                         const TRect<int>& clipRect)
{
    auto* image = dynamic_cast<DDImage*>(g->mDestImage);
    if (image == nullptr || image->mWidth <= 0 || image->mHeight <= 0)
        return;
    FaceCache& faces = Faces();
    std::lock_guard<std::mutex> lock(faces.mLock);
    FT_Face face = faces.Get(FaceStyle(mBold, mItalic), mPointSize);
    if (face == nullptr)
        return;
    uint32_t* bits = image->GetBits();
    if (bits == nullptr)
        return;

    // plot tests each pixel against this rectangle, and nothing else bounds the writes, so it must
    // stay inside the image.
    const TRect<int> clip = clipRect.Intersection(TRect<int>(0, 0, image->mWidth, image->mHeight));
    const uint32_t rgb = (static_cast<uint32_t>(std::clamp(color.mRed, 0, 255)) << 16) |
                         (static_cast<uint32_t>(std::clamp(color.mGreen, 0, 255)) << 8) |
                         static_cast<uint32_t>(std::clamp(color.mBlue, 0, 255));
    const auto plot = [&](int64_t px, int64_t py, uint32_t coverage) {
        if (px < clip.mX || py < clip.mY || px >= clip.mX + clip.mWidth || py >= clip.mY + clip.mHeight)
            return;
        uint32_t& dst = bits[py * image->mWidth + px];
        dst = Compose(dst, rgb, coverage);
    };

    // y is the baseline, not the top of the text. The translation is added before truncating
    // toward zero, so 10.5 + 3 starts at 13.
    const int64_t startX = static_cast<int64_t>(std::trunc(static_cast<double>(g->mTransX) + x));
    const int64_t baseY = static_cast<int64_t>(std::trunc(static_cast<double>(g->mTransY) + y));
    int64_t penX = startX;
    bool drew = false;
    for (char c : text) {
        if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                const unsigned char* line = bitmap.buffer + static_cast<int64_t>(row) * bitmap.pitch;
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    if (line[col] != 0) {
                        plot(penX + glyph->bitmap_left + col, baseY - glyph->bitmap_top + row, line[col]);
                        drew = true;
                    }
                }
            }
        }
        penX += glyph->advance.x >> 6;
    }
    if (mUnderline && penX > startX) {
        const int64_t thickness = std::max<int64_t>(1, FT_MulFix(face->underline_thickness, face->size->metrics.y_scale) >> 6);
        // The scaled position is in 1/64 pixel and negative below the baseline: -96 >> 6 is -2,
        // which puts the top row at baseY + 2.
        const int64_t top = baseY - (FT_MulFix(face->underline_position, face->size->metrics.y_scale) >> 6);
        for (int64_t py = top; py < top + thickness; ++py)
            for (int64_t px = startX; px < penX; ++px)
                plot(px, py, 255);
        drew = true;
    }
    // BitsChanged drops any surface built from the old pixels. Text that yields no covered pixel,
    // such as spaces without underline, leaves it alone.
    if (drew)
        image->BitsChanged();
}

} // namespace Talvo
