/*
 * Writes a small resource folder from values stated in code: WriteSceneFiles makes the subfolders,
 * then writes the manifest, the images, the font and the sounds in turn, stopping at the first one
 * that fails. The helpers above it write one file format apiece and report success as a bool,
 * which WriteSceneFiles turns into the text in *error. Sizes and colours come from the Scene
 * constants that SceneScreen also draws with, so a change there alters the files and the expected
 * picture together.
 */
#include "tests/integration/scene/SceneFiles.h"

#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "tests/integration/scene/SceneScreen.h"
#include "tests/support/SoundFixtures.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace TalvoTest {

namespace {

// Makes an opaque 0xAARRGGBB pixel: the ring colour (230, 120, 30) gives 0xFFE6781E. Channels must
// lie in 0 to 255, as nothing masks them and a larger one would spill into its neighbour.
uint32_t Packed(const Talvo::Color& c)
{
    return 0xFF000000u | (static_cast<uint32_t>(c.mRed) << 16) | (static_cast<uint32_t>(c.mGreen) << 8) |
           static_cast<uint32_t>(c.mBlue);
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps a 0x0A byte inside samples or UTF-16 text from being expanded to two bytes
    // on Windows.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state and the write then does nothing, so this
    // one test covers both cases.
    return static_cast<bool>(out);
}

bool WritePng(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& pixel)
{
    ImageLib::Image image;
    image.mWidth = width;
    image.mHeight = height;
    // Both factors are widened before they are multiplied, so the product is not formed in int.
    image.mBits = new uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.mBits[y * width + x] = pixel(x, y);
    return ImageLib::WritePNGImage(path, &image);
}

// Quality 100 with RGB kept untransformed and unsubsampled: a flat colour
// decodes to itself.
bool WriteJpeg(const std::string& path, int width, int height, const Talvo::Color& color)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // jpeg_set_defaults picks its settings from in_color_space and would choose YCbCr for RGB
    // input, so the input space is set before it and the file's colour space is overridden after
    // it.
    jpeg_set_colorspace(&cinfo, JCS_RGB);
    // Quality 100 makes the quantisation steps 1. A flat block of red 60 has the single
    // coefficient 8 * (60 - 128) = -544, which survives a step of 1 unrounded.
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // The colour is flat, so one row is built and handed over again for every scanline.
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = static_cast<JSAMPLE>(color.mRed);
        row[x * 3 + 1] = static_cast<JSAMPLE>(color.mGreen);
        row[x * 3 + 2] = static_cast<JSAMPLE>(color.mBlue);
    }
    // jpeg_write_scanlines advances next_scanline itself; the loop needs no counter of its own.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing flushes what libjpeg still buffers, so it must come before the file is closed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Closing writes out stdio's own buffer, so a full disk may show up only here.
    return std::fclose(file) == 0;
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate)
{
    return WriteBytes(path, WavBuilder()
                                .Fmt(1, 1, static_cast<uint32_t>(rate), 16)
                                .Chunk("data", SampleBytes(samples))
                                .Bytes());
}

// Descriptors are UTF-16LE after a byte-order mark.
bool WriteDescriptor(const std::string& path, const std::string& text)
{
    // Widening a char by a zero byte is right for ASCII, which is what the descriptor holds: 'A'
    // becomes 0x41 0x00.
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return WriteBytes(path, bytes);
}

} // namespace

bool WriteSceneFiles(const std::string& folder, std::string* error)
{
    namespace fs = std::filesystem;
    // With an error code the call does not throw, and folders that already exist are fine. A
    // folder that could not be made shows up as a failed write into it.
    std::error_code ec;
    for (const char* sub : {"properties", "images", "fonts", "sounds"})
        fs::create_directories(fs::path(folder) / sub, ec);

    // Returns false so that a caller can write "return fail(...)"; error must not be null.
    const auto fail = [&](const std::string& what) {
        *error = "could not write " + what;
        return false;
    };

    // Paths use the game's backslashes; the file functions turn them round.
    const std::string manifest =
        "<?xml version=\"1.0\"?>\n"
        "<ResourceManifest>\n"
        "  <Resources id=\"" + std::string(kSceneGroup) + "\">\n"
        "    <SetDefaults path=\"images\" idprefix=\"IMAGE_\"/>\n"
        "    <Image id=\"SPRITE\" path=\"sprite.png\"/>\n"
        "    <Image id=\"GLOW\" path=\"glow.jpg\" alphaimage=\"glow_alpha.png\"/>\n"
        "    <Image id=\"GLOW_KEYED\" path=\"glow.jpg\" variant=\"keyed\" alphaimage=\"glow_keyed.png\"/>\n"
        "    <SetDefaults path=\"fonts\" idprefix=\"FONT_\"/>\n"
        "    <Font id=\"TEXT\" path=\"text.txt\"/>\n"
        "    <SetDefaults path=\"sounds\" idprefix=\"SOUND_\"/>\n"
        "    <Sound id=\"CLICK\" path=\"click\"/>\n"
        "    <Sound id=\"CHIME\" path=\"chime\" volume=\"0.5\"/>\n"
        "  </Resources>\n"
        "</ResourceManifest>\n";
    // The prefixes complete the ids, so SPRITE is looked up by SceneScreen as IMAGE_SPRITE. Both
    // glow entries share one JPEG and differ in their alpha image.
    if (!WriteBytes(folder + "/properties/resources.xml", manifest))
        return fail("the manifest");

    const int size = Scene::kSpriteSize;
    // With a sprite of 40 and a core of 20, low is 10 and high is 30: the core fills pixels 10 to
    // 29 both ways inside a ring 10 wide.
    const int low = (Scene::kSpriteSize - Scene::kSpriteCore) / 2;
    const int high = low + Scene::kSpriteCore;
    const uint32_t ring = Packed(Scene::kSpriteRing);
    const uint32_t core = Packed(Scene::kSpriteCoreColor);
    if (!WritePng(folder + "/images/sprite.png", size, size, [&](int x, int y) {
            return x >= low && x < high && y >= low && y < high ? core : ring;
        }))
        return fail("the sprite");

    const int glow = Scene::kGlowSize;
    if (!WriteJpeg(folder + "/images/glow.jpg", glow, glow, Scene::kGlowColor))
        return fail("the glow");
    // An alpha image gives each pixel its blue byte as alpha: opaque, half
    // and clear columns, and for the keyed variant only opaque and clear.
    const uint32_t half = 0xFF000000u | static_cast<uint32_t>(Scene::kGlowHalfAlpha) * 0x010101u;
    // The multiplication above copies 128 into three channels, giving 0xFF808080. Columns 0 to 10
    // are opaque, 11 to 21 half and 22 to 31 clear.
    if (!WritePng(folder + "/images/glow_alpha.png", glow, glow, [&](int x, int) {
            return x < Scene::kGlowHalfFrom ? 0xFFFFFFFFu : x < Scene::kGlowClearFrom ? half : 0xFF000000u;
        }))
        return fail("the glow's alpha");
    // The clear edge is the same as above, so the two glows differ only in columns 11 to 21.
    if (!WritePng(folder + "/images/glow_keyed.png", glow, glow,
                  [](int x, int) { return x < Scene::kGlowClearFrom ? 0xFFFFFFFFu : 0xFF000000u; }))
        return fail("the keyed glow's alpha");

    const int gw = Scene::kGlyphWidth;
    const int gh = Scene::kGlyphHeight;
    if (!WritePng(folder + "/fonts/glyphs.png", 2 * gw, gh, [](int, int) { return 0xFFFFFFFFu; }))
        return fail("the glyph sheet");
    // The sheet holds two cells side by side: A at (0, 0, 8, 12) and B at (8, 0, 8, 12). The width
    // of 10 exceeds the cell's 8, which leaves a gap of 2 pixels between letters.
    const std::string descriptor =
        "CreateLayer Main;\n"
        "LayerSetImage Main 'glyphs.png';\n"
        "LayerSetImageMap Main ('A', 'B') ((0, 0, " + std::to_string(gw) + ", " + std::to_string(gh) + "), (" +
        std::to_string(gw) + ", 0, " + std::to_string(gw) + ", " + std::to_string(gh) + "));\n"
        "LayerSetCharWidths Main ('A', 'B') (" + std::to_string(Scene::kGlyphAdvance) + ", " +
        std::to_string(Scene::kGlyphAdvance) + ");\n"
        "LayerSetAscent Main " + std::to_string(gh) + ";\n";
    if (!WriteDescriptor(folder + "/fonts/text.txt", descriptor))
        return fail("the font descriptor");

    // 2205 samples at 22050 a second last 0.1 seconds; the chime's 4410 last 0.2.
    if (!WriteWav(folder + "/sounds/click.wav", Tone(2205, 1, 22050, 880.0), 22050))
        return fail("the click");
    if (!WriteOgg(folder + "/sounds/chime.ogg", Tone(4410, 1, 22050, 440.0), 1, 22050))
        return fail("the chime");
    return true;
}

} // namespace TalvoTest
