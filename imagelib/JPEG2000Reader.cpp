/*
 * Decodes JPEG 2000 files with OpenJPEG into 0xAARRGGBB pixels. GetJPEG2000Image reads the whole
 * file into memory, picks the codec from the first bytes and lets the library pull its data
 * through the three Stream callbacks, which share one MemoryStream. The header is checked before
 * the costly decode. Convert then chooses the colour and opacity components and scales each sample
 * to a byte. Failures on the way give null, with the library's objects released at one common
 * exit.
 */
#include "imagelib/ImageReaders.h"

#include "imagelib/Image.h"
#include "PakLib/PakInterface.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <openjpeg.h>

namespace ImageLib {

namespace {

// The importer decides by content, not by name: ".j2k" files may hold a JP2
// box structure and the other way round.
const uint8_t kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
const uint8_t kCodestreamSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};

// Colour images use at most three components plus opacity; refusing more
// keeps a damaged header from making the decoder allocate thousands of planes.
constexpr OPJ_UINT32 kMaxComponents = 4;

// A view of bytes owned elsewhere, which must outlive the stream. The callbacks keep pos between 0
// and size, so size - pos can't wrap.
struct MemoryStream {
    const uint8_t* data;
    OPJ_SIZE_T     size;
    OPJ_SIZE_T     pos;
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user)
{
    MemoryStream* s = static_cast<MemoryStream*>(user);
    const OPJ_SIZE_T left = s->size - s->pos;
    // OpenJPEG takes -1, not 0, as the end of the data.
    if (left == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    count = std::min(count, left);
    std::memcpy(buffer, s->data + s->pos, count);
    s->pos += count;
    return count;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user)
{
    MemoryStream* s = static_cast<MemoryStream*>(user);
    // Moves are cut at either end of the data and the distance really moved is returned: skipping
    // -10 at pos 4 moves to 0 and returns -4.
    if (count < 0) {
        const OPJ_SIZE_T back = std::min<OPJ_SIZE_T>(static_cast<OPJ_SIZE_T>(-count), s->pos);
        s->pos -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    const OPJ_SIZE_T ahead = std::min<OPJ_SIZE_T>(static_cast<OPJ_SIZE_T>(count), s->size - s->pos);
    s->pos += ahead;
    return static_cast<OPJ_OFF_T>(ahead);
}

OPJ_BOOL StreamSeek(OPJ_OFF_T pos, void* user)
{
    MemoryStream* s = static_cast<MemoryStream*>(user);
    if (pos < 0 || static_cast<OPJ_SIZE_T>(pos) > s->size)
        return OPJ_FALSE;
    s->pos = static_cast<OPJ_SIZE_T>(pos);
    return OPJ_TRUE;
}

bool ReadWholeFile(const std::string& fileName, std::vector<uint8_t>* bytes)
{
    PFILE* file = p_fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        return false;
    bool ok = p_fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? p_ftell(file) : -1;
    // An empty file is refused, and the size must fit the int count that p_fread takes here.
    ok = ok && size > 0 && size <= INT_MAX && p_fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes->resize(static_cast<size_t>(size));
        ok = p_fread(bytes->data(), 1, static_cast<int>(size), file) == static_cast<int>(size);
    }
    p_fclose(file);
    return ok;
}

/// One sample scaled from the component's precision to 0..255.
uint32_t ToByte(const opj_image_comp_t& comp, OPJ_INT32 value)
{
    // 64 bits leave room for the multiplication by 255 below, since the precision may be up to 31
    // bits.
    int64_t v = value;
    // Signed samples are centred on zero; adding half the range moves them up, so 8-bit -128
    // becomes 0 and 127 becomes 255.
    if (comp.sgnd)
        v += int64_t(1) << (comp.prec - 1);
    const int64_t maxValue = (int64_t(1) << comp.prec) - 1;
    v = std::clamp<int64_t>(v, 0, maxValue);
    // Half the divisor is added to round to nearest: a 12-bit 2048 gives (522240 + 2047) / 4095 =
    // 128.
    return static_cast<uint32_t>((v * 255 + maxValue / 2) / maxValue);
}

bool IsUsable(const opj_image_comp_t& comp)
{
    // ToByte and Convert rely on these limits: precision 0 would make ToByte divide by zero, and
    // an empty plane has no sample to read.
    return comp.data != nullptr && comp.w > 0 && comp.h > 0 && comp.prec >= 1 && comp.prec <= 31;
}

// Channel definition types (the decoder copies them into `alpha`).
constexpr OPJ_UINT16 kOpacity = 1;
constexpr OPJ_UINT16 kPremultipliedOpacity = 2;

/// The opacity component: the one a channel definition box names, else the
/// fourth of four (as RGBA; not in CMYK); -1 for none.
int OpacityComponent(const opj_image_t* decoded)
{
    // An explicit definition wins over the position, so the opacity may be any component, even the
    // first.
    for (OPJ_UINT32 c = 0; c < decoded->numcomps; ++c)
        if (decoded->comps[c].alpha == kOpacity || decoded->comps[c].alpha == kPremultipliedOpacity)
            return static_cast<int>(c);
    if (decoded->numcomps == 4 && decoded->color_space != OPJ_CLRSPC_CMYK)
        return 3;
    return -1;
}

Image* Convert(const opj_image_t* decoded)
{
    // The coordinates are unsigned, so the differences below would wrap to huge sizes if this
    // order were not checked first.
    if (decoded->x1 <= decoded->x0 || decoded->y1 <= decoded->y0)
        return nullptr;
    const size_t width = decoded->x1 - decoded->x0;
    const size_t height = decoded->y1 - decoded->y0;
    if (!IsAcceptedSize(width, height))
        return nullptr;

    // Red, green and blue (or grey alone) are the components that are not
    // the opacity, in file order.
    const int opacity = OpacityComponent(decoded);
    std::vector<const opj_image_comp_t*> channels;
    for (OPJ_UINT32 c = 0; c < decoded->numcomps && channels.size() < 3; ++c)
        if (static_cast<int>(c) != opacity)
            channels.push_back(&decoded->comps[c]);
    if (channels.empty())
        return nullptr;
    // Two colour components can't make RGB, so only the first is kept, as grey.
    channels.resize(channels.size() >= 3 ? 3 : 1);
    // The opacity goes last, after one or three colours, which is why its sample is found at
    // v[colours].
    if (opacity >= 0)
        channels.push_back(&decoded->comps[opacity]);
    for (const opj_image_comp_t* comp : channels)
        if (!IsUsable(*comp))
            return nullptr;
    const bool hasAlpha = opacity >= 0;
    const bool premultiplied = hasAlpha && decoded->comps[opacity].alpha == kPremultipliedOpacity;
    const size_t colours = channels.size() - (hasAlpha ? 1 : 0);

    // Left uninitialised because the loops below write every pixel.
    uint32_t* bits = new uint32_t[width * height];
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            uint32_t v[4];
            for (size_t c = 0; c < channels.size(); ++c) {
                // Subsampled components are stretched to the full image.
                const opj_image_comp_t& comp = *channels[c];
                // With a plane 50 wide and an image 100 wide, x = 99 reads column 49; the result
                // stays below comp.w because x is below width.
                const size_t cx = x * comp.w / width;
                const size_t cy = y * comp.h / height;
                v[c] = ToByte(comp, comp.data[cy * comp.w + cx]);
            }
            const uint32_t alpha = hasAlpha ? v[colours] : 255;
            if (colours == 1)
                v[1] = v[2] = v[0];
            // Our pixels hold plain colours, so the multiplication by alpha is undone: 64 at alpha
            // 128 gives (16320 + 64) / 128 = 128. Alpha 0 has no colour to recover, and rounding
            // or bad data could pass 255, hence the cap.
            if (premultiplied)
                for (int c = 0; c < 3; ++c)
                    v[c] = alpha == 0 ? 0 : std::min<uint32_t>(255, (v[c] * 255 + alpha / 2) / alpha);
            bits[y * width + x] = (alpha << 24) | (v[0] << 16) | (v[1] << 8) | v[2];
        }
    }

    Image* image = new Image;
    image->mWidth = static_cast<int>(width);
    image->mHeight = static_cast<int>(height);
    image->mBits = bits;
    return image;
}

} // namespace

Image* GetJPEG2000Image(const std::string& fileName)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, &bytes))
        return nullptr;

    OPJ_CODEC_FORMAT format;
    if (bytes.size() >= sizeof kJp2Signature && std::memcmp(bytes.data(), kJp2Signature, sizeof kJp2Signature) == 0)
        format = OPJ_CODEC_JP2;
    else if (bytes.size() >= sizeof kCodestreamSignature &&
             std::memcmp(bytes.data(), kCodestreamSignature, sizeof kCodestreamSignature) == 0)
        format = OPJ_CODEC_J2K;
    else
        return nullptr;

    MemoryStream memory = {bytes.data(), bytes.size(), 0};
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (stream == nullptr)
        return nullptr;
    // No free function is given: the vector keeps the bytes and must live until the stream is
    // destroyed.
    opj_stream_set_user_data(stream, &memory, nullptr);
    // The library needs the total length to work out how many bytes are left.
    opj_stream_set_user_data_length(stream, memory.size);
    opj_stream_set_read_function(stream, StreamRead);
    opj_stream_set_skip_function(stream, StreamSkip);
    opj_stream_set_seek_function(stream, StreamSeek);

    opj_codec_t* codec = opj_create_decompress(format);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* decoded = nullptr;
    Image* image = nullptr;
    // The order matters: each step needs the one before it, and the component count and size are
    // checked between the header and opj_decode, before the planes are decoded. A failed
    // opj_end_decompress also refuses the image.
    if (codec != nullptr && opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &decoded) &&
        decoded->numcomps >= 1 && decoded->numcomps <= kMaxComponents &&
        decoded->x1 > decoded->x0 && decoded->y1 > decoded->y0 &&
        IsAcceptedSize(decoded->x1 - decoded->x0, decoded->y1 - decoded->y0) &&
        opj_decode(codec, stream, decoded) && opj_end_decompress(codec, stream))
        image = Convert(decoded);

    // Reached on success and failure alike; decoded may still be null here, which
    // opj_image_destroy accepts.
    opj_image_destroy(decoded);
    if (codec != nullptr)
        opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    return image;
}

} // namespace ImageLib
