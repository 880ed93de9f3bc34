/*
 * Decodes grey and RGB JPEG files with libjpeg into opaque 0xAARRGGBB pixels. GetJPEGImage opens
 * and closes the file, and ReadJpeg runs the decoder between the two. libjpeg fetches its input
 * through the PakSource callbacks, one buffer at a time. Its fatal errors don't return:
 * my_error_exit jumps back to the setjmp in ReadJpeg, which releases the decoder and the pixels,
 * so the file is still closed by the caller.
 */
#include "imagelib/ImageReaders.h"

#include "imagelib/Image.h"
#include "PakLib/PakInterface.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>

// libjpeg's headers need FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace ImageLib {

namespace {

constexpr size_t kInputBufferSize = 4096;

/// libjpeg source manager over the file functions.
struct PakSource {
    // Must stay the first member: libjpeg knows only this part, and the callbacks cast its pointer
    // back to PakSource.
    jpeg_source_mgr pub;
    PFILE*          file;
    JOCTET*         buffer;
    boolean         startOfFile;
};

void init_source(j_decompress_ptr cinfo)
{
    reinterpret_cast<PakSource*>(cinfo->src)->startOfFile = TRUE;
}

boolean fill_input_buffer(j_decompress_ptr cinfo)
{
    PakSource* src = reinterpret_cast<PakSource*>(cinfo->src);
    int count = p_fread(src->buffer, 1, static_cast<int>(kInputBufferSize), src->file);
    if (count <= 0) {
        // ERREXIT doesn't come back, so a file without a single byte fails instead of decoding as
        // an empty picture.
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A file that ends early decodes as if an end-of-image marker followed.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        count = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(count);
    src->startOfFile = FALSE;
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    // With 4096 bytes buffered, skipping 5000 refills once and then steps over 904. The loop ends
    // even past the end of the file, because each refill supplies at least the two marker bytes.
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        fill_input_buffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

void term_source(j_decompress_ptr) {}

void jpeg_pak_src(j_decompress_ptr cinfo, PFILE* file)
{
    // The permanent pool lives until the decoder is destroyed, so nothing here is freed by hand.
    if (cinfo->src == nullptr) {
        cinfo->src = static_cast<jpeg_source_mgr*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(PakSource)));
        PakSource* src = reinterpret_cast<PakSource*>(cinfo->src);
        src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kInputBufferSize * sizeof(JOCTET)));
    }
    PakSource* src = reinterpret_cast<PakSource*>(cinfo->src);
    src->pub.init_source = init_source;
    src->pub.fill_input_buffer = fill_input_buffer;
    src->pub.skip_input_data = skip_input_data;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = term_source;
    // An empty buffer makes libjpeg call fill_input_buffer at its first read.
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->file = file;
}

/// The error manager: a fatal error jumps back into ReadJpeg. It also holds
/// the pixel array, so the jump's landing site can free it.
struct ErrorManager {
    // First for the same reason as in PakSource: my_error_exit casts cinfo->err back to
    // ErrorManager.
    jpeg_error_mgr pub;
    jmp_buf        landing;
    uint32_t* volatile bits;  // volatile: set after setjmp, read after the jump
};

void my_error_exit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    // libjpeg requires that error_exit never returns to it.
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->landing, 1);
}

// Everything between setjmp and the jump is plain C data: a long jump must
// not skip a destructor.
Image* ReadJpeg(PFILE* file)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = my_error_exit;
    err.bits = nullptr;
    // Set before the first libjpeg call that can fail, and after err.bits is null, so an early
    // error deletes nothing.
    if (setjmp(err.landing) != 0) {
        jpeg_destroy_decompress(&cinfo);
        delete[] err.bits;
        return nullptr;
    }

    jpeg_create_decompress(&cinfo);
    jpeg_pak_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    // Checked before jpeg_start_decompress, which allocates working memory by the image size.
    if (!IsAcceptedSize(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    jpeg_start_decompress(&cinfo);

    // Grey and RGB only; CMYK and other layouts are refused.
    const int components = cinfo.output_components;
    const size_t width = cinfo.output_width;
    const size_t height = cinfo.output_height;
    if ((components != 1 && components != 3) || !IsAcceptedSize(width, height)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }

    // Kept in err rather than in a local, so that an error while reading rows can free it.
    err.bits = new uint32_t[width * height];
    // One row from the image pool, which libjpeg frees itself.
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                static_cast<JDIMENSION>(width * components), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        uint32_t* out = err.bits + size_t(cinfo.output_scanline) * width;
        jpeg_read_scanlines(&cinfo, row, 1);
        const JSAMPLE* in = row[0];
        if (components == 1) {
            for (size_t x = 0; x < width; ++x) {
                const uint32_t g = in[x];
                out[x] = 0xFF000000u | (g << 16) | (g << 8) | g;
            }
        } else {
            for (size_t x = 0; x < width; ++x, in += 3)
                out[x] = 0xFF000000u | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | uint32_t(in[2]);
        }
    }

    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    // Made only after the last call that can jump, so the landing code can't free pixels an Image
    // already owns.
    Image* image = new Image;
    image->mWidth = static_cast<int>(width);
    image->mHeight = static_cast<int>(height);
    image->mBits = err.bits;
    return image;
}

} // namespace

Image* GetJPEGImage(const std::string& fileName)
{
    PFILE* file = p_fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    Image* image = ReadJpeg(file);
    p_fclose(file);
    return image;
}

} // namespace ImageLib
