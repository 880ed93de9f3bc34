#include "tests/integration/scene/SceneFiles.h"

#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "tests/integration/scene/SceneScreen.h"

#include <jpeglib.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace TalvoTest {

namespace {

uint32_t Packed(const Talvo::Color& c)
{
    return 0xFF000000u | (static_cast<uint32_t>(c.mRed) << 16) | (static_cast<uint32_t>(c.mGreen) << 8) |
           static_cast<uint32_t>(c.mBlue);
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WritePng(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& pixel)
{
    ImageLib::Image image;
    image.mWidth = width;
    image.mHeight = height;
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
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_RGB);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = static_cast<JSAMPLE>(color.mRed);
        row[x * 3 + 1] = static_cast<JSAMPLE>(color.mGreen);
        row[x * 3 + 2] = static_cast<JSAMPLE>(color.mBlue);
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(file) == 0;
}

std::string Le16(uint32_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

std::string Le32(uint32_t v)
{
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}

std::vector<int16_t> Tone(int frames, int rate, double hz)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(12000.0 * std::sin(2.0 * std::numbers::pi * hz * i / rate));
    return samples;
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate)
{
    std::string data;
    for (int16_t s : samples)
        data += Le16(static_cast<uint16_t>(s));
    const std::string fmt = Le16(1) + Le16(1) + Le32(static_cast<uint32_t>(rate)) +
                            Le32(static_cast<uint32_t>(rate) * 2) + Le16(2) + Le16(16);
    const std::string body = "WAVE" + std::string("fmt ") + Le32(static_cast<uint32_t>(fmt.size())) + fmt +
                             "data" + Le32(static_cast<uint32_t>(data.size())) + data;
    return WriteBytes(path, "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body);
}

bool WriteOgg(const std::string& path, const std::vector<int16_t>& samples, int rate)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        std::fclose(out);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 77);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
        std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
    }

    size_t done = 0;
    bool end = false;
    while (!end) {
        const size_t chunk = std::min<size_t>(1024, samples.size() - done);
        if (chunk == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i)
                buffer[0][i] = samples[done + i] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (!end && ogg_stream_pageout(&stream, &page) != 0) {
                    std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
                    std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
                    end = ogg_page_eos(&page) != 0;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return std::fclose(out) == 0;
}

// Descriptors are UTF-16LE after a byte-order mark.
bool WriteDescriptor(const std::string& path, const std::string& text)
{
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
    std::error_code ec;
    for (const char* sub : {"properties", "images", "fonts", "sounds"})
        fs::create_directories(fs::path(folder) / sub, ec);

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
    if (!WriteBytes(folder + "/properties/resources.xml", manifest))
        return fail("the manifest");

    const int size = Scene::kSpriteSize;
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
    if (!WritePng(folder + "/images/glow_alpha.png", glow, glow, [&](int x, int) {
            return x < Scene::kGlowHalfFrom ? 0xFFFFFFFFu : x < Scene::kGlowClearFrom ? half : 0xFF000000u;
        }))
        return fail("the glow's alpha");
    if (!WritePng(folder + "/images/glow_keyed.png", glow, glow,
                  [](int x, int) { return x < Scene::kGlowClearFrom ? 0xFFFFFFFFu : 0xFF000000u; }))
        return fail("the keyed glow's alpha");

    const int gw = Scene::kGlyphWidth;
    const int gh = Scene::kGlyphHeight;
    if (!WritePng(folder + "/fonts/glyphs.png", 2 * gw, gh, [](int, int) { return 0xFFFFFFFFu; }))
        return fail("the glyph sheet");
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

    if (!WriteWav(folder + "/sounds/click.wav", Tone(2205, 22050, 880.0), 22050))
        return fail("the click");
    if (!WriteOgg(folder + "/sounds/chime.ogg", Tone(4410, 22050, 440.0), 22050))
        return fail("the chime");
    return true;
}

} // namespace TalvoTest
