#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Encoders for tiny image files, so tests state their pixels in code rather
// than keep opaque binaries.
namespace ImageLibTest {

using Pixels = std::vector<uint32_t>;  // 0xAARRGGBB words, rows top to bottom

/// Packs LZW codes into GIF data sub-blocks (minimum code size byte first,
/// terminator last), choosing each code's width as the decoder will.
std::string PackGifCodes(const std::vector<int>& codes, int minCodeSize);

/// LZW-compresses palette indices into codes: a clear first, a clear
/// whenever the table is full, the end code last.
std::vector<int> GifCodes(const std::vector<uint8_t>& indices, int minCodeSize);

/// Builds a GIF file block by block.
class GifBuilder {
public:
    /// palette: 0xRRGGBB entries (a power of two, 2..256), empty for no global table.
    GifBuilder(const char* signature, int screenWidth, int screenHeight, const std::vector<uint32_t>& palette);

    GifBuilder& GraphicControl(int transparentIndex);  // -1: flag off
    GifBuilder& Extension(uint8_t label, const std::string& data);
    GifBuilder& Frame(int width, int height, const std::vector<uint8_t>& indices, bool interlaced = false,
                      const std::vector<uint32_t>& localPalette = {}, int minCodeSize = 8);
    /// A frame whose code stream is given whole (minimum code size byte included).
    GifBuilder& RawFrame(int width, int height, const std::string& codeStream);
    GifBuilder& Trailer();
    std::string Bytes() const { return mBytes; }

private:
    std::string mBytes;
};

/// Sub-blocks of at most 255 bytes and the terminator.
std::string SubBlocks(const std::string& data);

/// An uncompressed TGA file; pixels written as their blue, green, red, alpha bytes.
std::string MakeTga(int width, int height, const Pixels& pixels, int bitsPerPixel = 32, int descriptor = 0x28,
                    const std::string& imageId = "", int colorMapEntries = 0);

/// A baseline JPEG at quality 100. components: 1 grey, 3 RGB stored without
/// colour transform (exact for flat 8 × 8 blocks), 4 CMYK.
std::string EncodeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples);

/// A PNG file of the given colour type and depth from packed row bytes.
struct PngSpec {
    int                  width = 0;
    int                  height = 0;
    int                  colorType = 0;  // PNG_COLOR_TYPE_*
    int                  bitDepth = 8;
    bool                 interlaced = false;
    std::vector<uint8_t> rows;           // height rows of packed samples
    std::vector<uint8_t> palette;        // r, g, b per entry
    std::vector<uint8_t> transparency;   // tRNS alpha per palette entry
};
std::string EncodePng(const PngSpec& spec);

/// A lossless JPEG 2000 file (codestream or JP2 boxes) from 8-bit samples,
/// components planar: all of component 0, then 1, ... With JP2 boxes, a
/// component flagged as opacity is named so in a channel definition box.
bool WriteJpeg2000(const std::string& path, int width, int height, int components,
                   const std::vector<uint8_t>& samples, bool jp2Boxes, int opacityComponent = -1);

/// Replaces a little-endian (big when bigEndian) 16-bit field.
void PatchU16(std::string* bytes, size_t offset, unsigned value, bool bigEndian);

/// Recomputes the CRC of the PNG chunk that starts (length field) at offset.
void FixPngChunkCrc(std::string* bytes, size_t offset);

} // namespace ImageLibTest
