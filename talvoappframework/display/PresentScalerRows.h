// The two passes of the present's enlargement, on rows of 0xAARRGGBB words
// and of 16-bit channel sums (blue, green, red, alpha per pixel). The
// vector forms give bit for bit what the one-pixel loops give; which vector
// sets run is VectorSets.h's.
#pragma once
#include <cstdint>

namespace Talvo::PresentRows {

/// n entries of the horizontal pass: entry x's four sums are
/// w0 × channel of row[first[x]] + (257 − w0) × channel of row[first[x] + 1]
/// (so that a sum fits 16 bits), w0 from 0 to 257 held four times over in
/// weights[4x] .. [4x + 3]. The row has `texels` words, first[x] + 1 below.
void MixColumns(uint16_t* out, const uint32_t* row, int texels, const int32_t* first, const uint16_t* weights,
                int n);

/// n pixels of the vertical pass: each channel (w0 × a + (256 − w0) × b)
/// >> 16 of the entries' sums, w0 from 0 to 256; alpha 0xFF whatever the
/// sums say, as a present shows every pixel whole.
void MixLines(uint32_t* d, const uint16_t* a, const uint16_t* b, uint32_t w0, int n);

} // namespace Talvo::PresentRows
