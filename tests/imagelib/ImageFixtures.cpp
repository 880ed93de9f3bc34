/*
 * Builds small GIF, TGA, JPEG, PNG and JPEG 2000 files from pixel values for the reader tests. GIF
 * and TGA bytes are put together by hand, while the other formats go through libjpeg, libpng and
 * OpenJPEG. For a GIF frame, GifCodes compresses the indices, PackGifCodes packs the codes into
 * bits and SubBlocks cuts the bytes up. The first two count table entries separately and must stay
 * in step. WriteJpeg2000 writes its file directly, while the other encoders hand back the bytes.
 */
#include "tests/imagelib/ImageFixtures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <zlib.h>

namespace ImageLibTest {

namespace {

// Both GIF and TGA store the low byte first: 0x0102 goes out as 02 01.
void PutU16(std::string* out, unsigned value)
{
    out->push_back(static_cast<char>(value & 0xFF));
    out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

std::string ColorTable(const std::vector<uint32_t>& palette)
{
    std::string out;
    for (uint32_t rgb : palette) {
        out.push_back(static_cast<char>((rgb >> 16) & 0xFF));
        out.push_back(static_cast<char>((rgb >> 8) & 0xFF));
        out.push_back(static_cast<char>(rgb & 0xFF));
    }
    return out;
}

/// The packed-flags size field for a table of n entries (n = 2^(field+1)).
int TableSizeField(size_t entries)
{
    // 2 entries give 0, 4 give 1 and 256 give 7. ColorTable adds no padding, so a count that is no
    // power of two would declare more entries than are written.
    int field = 0;
    while ((size_t(2) << field) < entries)
        ++field;
    return field;
}

void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

} // namespace

std::string SubBlocks(const std::string& data)
{
    std::string out;
    // 300 bytes become a block of 255 and one of 45; empty input gives the terminator alone.
    for (size_t pos = 0; pos < data.size(); pos += 255) {
        const size_t n = std::min<size_t>(255, data.size() - pos);
        out.push_back(static_cast<char>(n));
        out.append(data, pos, n);
    }
    out.push_back('\0');
    return out;
}

std::string PackGifCodes(const std::vector<int>& codes, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    int size = minCodeSize + 1;
    int mask = (1 << size) - 1;
    // clear + 1 is the end code, so table entries start at clear + 2. With minCodeSize 8 these are
    // 257 and 258, and codes start 9 bits wide.
    int nextFree = clear + 2;
    bool first = true;
    std::string data;
    uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
        // Codes fill bytes from the low bit up. At most 7 bits are left over from before, so 7 +
        // 12 fit the 32-bit buffer.
        bits |= uint32_t(code & mask) << count;
        count += size;
        while (count >= 8) {
            data.push_back(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
        // Mirror the decoder: it adds a table entry for every code after the first.
        if (code == clear) {
            // The clear code itself has gone out at the old width; the reset counts from the next
            // code on.
            size = minCodeSize + 1;
            mask = (1 << size) - 1;
            nextFree = clear + 2;
            first = true;
        } else if (code == clear + 1) {
        } else if (first) {
            first = false;
        } else if (nextFree < 4096) {
            ++nextFree;
            // The width grows once the next free entry no longer fits: at 512 the mask 511 becomes
            // 1023 and codes take 10 bits. At 4096 it stays at 12 bits, the GIF limit.
            if ((nextFree & mask) == 0 && nextFree < 4096) {
                ++size;
                mask += nextFree;
            }
        }
    }
    if (count > 0)
        data.push_back(static_cast<char>(bits & 0xFF));
    return std::string(1, static_cast<char>(minCodeSize)) + SubBlocks(data);
}

// Greedy LZW: current is the code of the longest known string so far. Indices 0, 0, 0 with
// minCodeSize 2 give 4, 0, 6, 5: clear, a single 0, the new entry for the pair, end. Indices must
// be below 1 << minCodeSize, or they would collide with the control codes.
std::vector<int> GifCodes(const std::vector<uint8_t>& indices, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    std::vector<int> codes{clear};
    if (indices.empty()) {
        codes.push_back(clear + 1);
        return codes;
    }
    std::unordered_map<int, int> table;
    int nextCode = clear + 2;
    int current = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        // Indices stay below 256, so this key is distinct for each pair of prefix code and index.
        const int key = current * 256 + indices[i];
        auto found = table.find(key);
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        codes.push_back(current);
        if (nextCode < 4096) {
            table[key] = nextCode++;
        } else {
            // Entry 4095 is taken, so both sides start afresh. The pending index is not lost: it
            // becomes current below.
            codes.push_back(clear);
            table.clear();
            nextCode = clear + 2;
        }
        current = indices[i];
    }
    codes.push_back(current);
    codes.push_back(clear + 1);
    return codes;
}

GifBuilder::GifBuilder(const char* signature, int screenWidth, int screenHeight, const std::vector<uint32_t>& palette)
{
    mBytes.append(signature, 6);
    PutU16(&mBytes, static_cast<unsigned>(screenWidth));
    PutU16(&mBytes, static_cast<unsigned>(screenHeight));
    // The top bit announces a colour table and the low three bits give its size: 256 entries make
    // 0x87.
    const int flags = palette.empty() ? 0 : 0x80 | TableSizeField(palette.size());
    mBytes.push_back(static_cast<char>(flags));
    mBytes.push_back('\0');  // background
    mBytes.push_back('\0');  // aspect
    mBytes += ColorTable(palette);
}

// Applies to the frame that follows, so call it before Frame. The four bytes are flags, a two-byte
// delay of zero and the index.
GifBuilder& GifBuilder::GraphicControl(int transparentIndex)
{
    std::string data(4, '\0');
    data[0] = transparentIndex >= 0 ? 1 : 0;
    data[3] = static_cast<char>(transparentIndex >= 0 ? transparentIndex : 0);
    return Extension(0xF9, data);
}

GifBuilder& GifBuilder::Extension(uint8_t label, const std::string& data)
{
    mBytes.push_back('!');
    mBytes.push_back(static_cast<char>(label));
    mBytes += SubBlocks(data);
    return *this;
}

GifBuilder& GifBuilder::Frame(int width, int height, const std::vector<uint8_t>& indices, bool interlaced,
                              const std::vector<uint32_t>& localPalette, int minCodeSize)
{
    std::vector<uint8_t> stored = indices;
    // Reorders rows into the four GIF passes: with height 8 they are stored as 0, 4, 2, 6, 1, 3,
    // 5, 7. indices must hold width × height entries, since whole rows are copied from it.
    if (interlaced) {
        stored.clear();
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < height; y += kStep[pass])
                stored.insert(stored.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
    }
    mBytes.push_back(',');
    PutU16(&mBytes, 3);  // offsets are ignored by the reader
    PutU16(&mBytes, 5);
    PutU16(&mBytes, static_cast<unsigned>(width));
    PutU16(&mBytes, static_cast<unsigned>(height));
    int flags = interlaced ? 0x40 : 0;
    if (!localPalette.empty())
        flags |= 0x80 | TableSizeField(localPalette.size());
    mBytes.push_back(static_cast<char>(flags));
    mBytes += ColorTable(localPalette);
    mBytes += PackGifCodes(GifCodes(stored, minCodeSize), minCodeSize);
    return *this;
}

// codeStream goes in verbatim, so the caller supplies the sub-block lengths and terminator too,
// and can pass streams that GifCodes would not produce. The zero flags byte means no local palette
// and no interlacing.
GifBuilder& GifBuilder::RawFrame(int width, int height, const std::string& codeStream)
{
    mBytes.push_back(',');
    PutU16(&mBytes, 0);
    PutU16(&mBytes, 0);
    PutU16(&mBytes, static_cast<unsigned>(width));
    PutU16(&mBytes, static_cast<unsigned>(height));
    mBytes.push_back('\0');
    mBytes += codeStream;
    return *this;
}

GifBuilder& GifBuilder::Trailer()
{
    // Bytes does not add this, so a file ends without a trailer unless the test asks for one.
    mBytes.push_back(';');
    return *this;
}

std::string MakeTga(int width, int height, const Pixels& pixels, int bitsPerPixel, int descriptor,
                    const std::string& imageId, int colorMapEntries)
{
    std::string out;
    out.push_back(static_cast<char>(imageId.size()));
    out.push_back(static_cast<char>(colorMapEntries > 0 ? 1 : 0));
    out.push_back(2);  // uncompressed true colour
    PutU16(&out, 0);
    PutU16(&out, static_cast<unsigned>(colorMapEntries));
    out.push_back(static_cast<char>(colorMapEntries > 0 ? 24 : 0));
    PutU16(&out, 0);
    PutU16(&out, 0);
    PutU16(&out, static_cast<unsigned>(width));
    PutU16(&out, static_cast<unsigned>(height));
    out.push_back(static_cast<char>(bitsPerPixel));
    out.push_back(static_cast<char>(descriptor));
    out += imageId;
    out.append(static_cast<size_t>(colorMapEntries) * 3, '\x7F');
    // Low byte first gives blue, green, red, alpha: 0xFF0000AA becomes AA 00 00 FF. At 24 bits the
    // alpha byte is left out.
    for (uint32_t p : pixels)
        for (int byte = 0; byte < bitsPerPixel / 8; ++byte)
            out.push_back(static_cast<char>((p >> (8 * byte)) & 0xFF));
    return out;
}

std::string EncodeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    // jpeg_set_defaults would choose YCbCr for RGB input. Keeping the input space avoids the
    // rounding of that conversion.
    jpeg_set_colorspace(&cinfo, cinfo.in_color_space);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // buffer and size are final only after jpeg_finish_compress. libjpeg allocated the buffer with
    // malloc, so it is copied and then freed here.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::string EncodePng(const PngSpec& spec)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by a longjmp to this point, so a failed encode returns an empty
    // string.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height),
                 spec.bitDepth, spec.colorType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(spec.palette.data()),
                     static_cast<int>(spec.palette.size() / 3));
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
    png_write_info(png, info);
    // The row length comes from the data itself, so depths below 8 bits need no extra arithmetic;
    // height must not be zero.
    const size_t rowBytes = spec.rows.size() / static_cast<size_t>(spec.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(const_cast<png_bytep>(spec.rows.data() + rowBytes * y));
    // Runs the Adam7 passes itself, so the rows stay in plain order even when interlaced.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool WriteJpeg2000(const std::string& path, int width, int height, int components,
                   const std::vector<uint8_t>& samples, bool jp2Boxes, int opacityComponent)
{
    std::vector<opj_image_cmptparm_t> parms(static_cast<size_t>(components));
    for (opj_image_cmptparm_t& p : parms) {
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(width);
        p.h = static_cast<OPJ_UINT32>(height);
        p.prec = 8;
    }
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(components), parms.data(),
                                          components <= 2 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    // opj_image_create leaves the image extent unset, and the encoder takes the size from it.
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    if (opacityComponent >= 0)
        image->comps[opacityComponent].alpha = 1;
    const size_t plane = size_t(width) * height;
    for (int c = 0; c < components; ++c)
        for (size_t i = 0; i < plane; ++i)
            image->comps[c].data[i] = samples[c * plane + i];

    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.numresolution = 1;  // tiny images have no room for more levels
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0;   // lossless
    params.cp_disto_alloc = 1;
    // The transform mixes the first three components, so it is on only when there are exactly
    // three.
    params.tcp_mct = components == 3 ? 1 : 0;

    opj_codec_t* codec = opj_create_compress(jp2Boxes ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    const bool ok = codec != nullptr && stream != nullptr && opj_setup_encoder(codec, &params, image) &&
                    opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
    // Destroying the stream closes the file, so the caller can read it once this returns.
    if (stream != nullptr)
        opj_stream_destroy(stream);
    if (codec != nullptr)
        opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok;
}

// 0x0102 becomes 01 02 when bigEndian and 02 01 otherwise. offset + 1 must lie inside the string.
void PatchU16(std::string* bytes, size_t offset, unsigned value, bool bigEndian)
{
    (*bytes)[offset + (bigEndian ? 1 : 0)] = static_cast<char>(value & 0xFF);
    (*bytes)[offset + (bigEndian ? 0 : 1)] = static_cast<char>((value >> 8) & 0xFF);
}

void FixPngChunkCrc(std::string* bytes, size_t offset)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes->data()) + offset;
    const uint32_t length = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    // The CRC covers the type and the data but not the length field. For IHDR at offset 8 with
    // length 13 it sits at 8 + 8 + 13 = 29.
    const uLong crc = crc32(0, p + 4, 4 + length);
    const size_t at = offset + 8 + length;
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
}

} // namespace ImageLibTest
