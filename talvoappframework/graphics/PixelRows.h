// Packed and vector forms of the software blitters' inner loops, on rows of
// 0xAARRGGBB words. Each gives bit for bit what the plain per-pixel loop
// beside its caller gives; those loops stay as the reference, run instead
// when gReferenceBlitters is set. Which vector sets run is VectorSets.h's.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Talvo {

/// Set by the tests and the raster fuzz target to draw through the plain
/// per-pixel loops, so that both forms can be compared; never in the game.
extern bool gReferenceBlitters;

namespace PixelRows {

/// Whether a saturation table holds min(i, 255) at every index a sum of two
/// channels can reach: the packed adds saturate by themselves and can
/// stand in for such a table only.
bool IsAddClampTable(const unsigned char* table);  // 512 entries
bool IsAddClampTable(const int* table);            // 511 entries

/// What an additive row adds to each colour channel of the destination,
/// before saturation; s is the source channel, sa the source alpha, c the
/// channel's factor.
enum class AddKind {
    Plain,              // s
    SourceAlpha,        // (sa × s) >> 8
    Tinted,             // (c × s) >> 8
    TintedSourceAlpha,  // (sa × c × s) >> 16; blue ((sa × ((c × s) >> 8)) >> 8)
};

/// The added channel factors, for the tinted kinds.
struct AddFactors {
    uint32_t mRed, mGreen, mBlue;
};

/// n pixels: each destination channel becomes min(255, channel + added).
/// The destination's alpha byte is kept, or set to 0xFF with opaqueAlpha.
/// Step -1 writes d, d − 1, … while reading s, s + 1, … (mirrored).
/// Without opaqueAlpha, words that add nothing are not rewritten. room,
/// when above n, is how many words from d (against Step) and s on may be
/// read and written back unchanged, so that a short run needs no one-word
/// tail.
template <int Step>
void AddRow(uint32_t* d, const uint32_t* s, int n, AddKind kind, const AddFactors& factors, bool opaqueAlpha,
            int room = 0);

/// One row of width pixels of the surface's additive blit (Plain or
/// Tinted): each word with colour is added and its alpha set to 0xFF, each
/// word without is left alone. That is what the reference walk over the
/// source's additive runs does, those runs being made from the same words.
template <int Step>
void AddColoured(uint32_t* d, const uint32_t* s, int width, AddKind kind, const AddFactors& factors);

/// n pixels of the normal blend of a straight source over a destination of
/// any alpha: sa = Sa (0 skips); na = Da + ((255 − Da) × sa) / 255;
/// f = (sa × 255) / na; channels ((((256 − f) × d) >> 8) + ((f × s) >> 8))
/// with red and green rounded once, blue twice, as the word formulas do.
void OverRow(uint32_t* d, const uint32_t* s, int n);

/// n words of a colour-keyed copy: each source word with an alpha byte
/// (above 0x00FFFFFF) is copied, the others leave their pixel.
void CopyKeyedRow(uint32_t* d, const uint32_t* s, int n);

/// n pixels of the normal blend onto an opaque destination: a source alpha
/// of 0 leaves the pixel, 255 copies the source word, any other a blends
/// with ia = 256 − a: red and green (ia × d + a × s) >> 8, blue
/// ((ia × d) >> 8) + ((a × s) >> 8), alpha 255.
void OverOpaqueRow(uint32_t* d, const uint32_t* s, int n);

/// n words set to value: an opaque fill's row.
void FillRow(uint32_t* d, int n, uint32_t value);

/// n pixels of a translucent fill: with na and f looked up by the
/// destination's alpha, channels ((256 − f) × d + f × c) >> 8, alpha na.
void FillOverRow(uint32_t* d, int n, uint32_t color, const uint32_t* naOf, const uint32_t* fOf);

/// The filtered stretch's output step for n pixels: entries holds four
/// accumulators (blue, green, red, alpha) per pixel; each shifted right by
/// 16 gives B, G, R, A, and with ia = 256 − A a pixel becomes alpha
/// ((255 − Da) × A) / 255 + Da and channels ((ia × d) >> 8) + ((C × A) >> 8).
/// A of 0 leaves the pixel.
void ComposeResampledRow(uint32_t* d, const int32_t* entries, int n);

/// n entries of the filtered stretch's enlarging pass: entry k's four
/// accumulators are w0[k] × channel of row[first[k]] + w1[k] × channel of
/// row[second[k]].
void MixTexelPairs(int32_t* out, const uint32_t* row, const int* first, const int* second, const int32_t* w0,
                   const int32_t* w1, int n);

/// MixTexelPairs where every entry's second texel is the one after its
/// first and both weights fit 16 bits: weights[k] holds entry k's w0 in
/// its low half and w1 in its high half, each as a signed 16-bit number.
void MixNeighbourTexels(int32_t* out, const uint32_t* row, const int* first, const uint32_t* weights, int n);

/// n pixels of the bilinear blend of an upright (unturned) draw onto a
/// surface row: pixel i samples top[i], top[i + 1], bottom[i] and
/// bottom[i + 1] with the fixed weights w00, w10, w01, w11 (each below
/// 65536); each texel's share is (weight × its alpha) >> 16, each channel
/// (sum of texel × share) >> 8 plus (destination × (256 − the shares))
/// >> 8, the alpha byte 0.
void UprightBilinearRow(uint32_t* d, const uint32_t* top, const uint32_t* bottom, int n, uint32_t w00, uint32_t w10,
                        uint32_t w01, uint32_t w11);

/// The same blend for a turned draw: pixel i samples texels[0..3][i] (the
/// texels at x, x + 1 of its row and of the next) with fractions fx[i] and
/// fy[i] (1 to 65535), the weights ((65536 − fx) × (65536 − fy)) >> 16,
/// ((65536 − fy) × fx) >> 16, ((65536 − fx) × fy) >> 16 and (fx × fy) >> 16.
void TurnedBilinearRow(uint32_t* d, const uint32_t* const* texels, const uint32_t* fx, const uint32_t* fy, int n);

/// A turned draw's row sampled straight from the source: pixel i takes
/// the texel at column (sx + i × dx) >> 16 and row (sy + i × dy) >> 16 of
/// bits (height rows of stride words), the ones beside and below it, and
/// the fractions (position & 0xFFFE) + 1, blended as TurnedBilinearRow
/// blends. Every pixel's 2 × 2 texels lie inside bits.
void TurnedBilinearSpan(uint32_t* d, int n, const uint32_t* bits, ptrdiff_t stride, int height, int32_t sx,
                        int32_t sy, int32_t dx, int32_t dy);

} // namespace PixelRows
} // namespace Talvo
