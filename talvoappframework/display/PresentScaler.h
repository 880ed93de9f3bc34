#pragma once
#include "talvoappframework/platform/PictureScaler.h"  // base class

#include <cstdint>
#include <vector>

namespace Talvo {

/// The display's stretch for presents that enlarge the frame: the samples
/// and weights of the software images' filtered stretch, over the frame
/// taken as opaque (the direct-surface draws leave top bytes 0, while a
/// present shows every pixel whole), in two passes of fixed taps worked
/// out once per pair of sizes.
class PresentScaler : public PictureScaler {
public:
    PresentScaler();
    ~PresentScaler() override;

    const uint32_t* Scale(const uint32_t* pixels, int pitch, int width, int height, int destWidth,
                          int destHeight, int firstRow, int rowCount) override;

private:
    void MakeTaps(int width, int height, int destWidth, int destHeight);
    /// The horizontal pass over source row r, into one of the two held rows.
    const uint16_t* MixedRow(const uint32_t* pixels, int pitch, int r);

    int                   mWidth = 0;  // the sizes the taps are for
    int                   mHeight = 0;
    int                   mDestWidth = 0;
    int                   mDestHeight = 0;
    std::vector<int32_t>  mColumnFirst;    // per output column: its left texel
    std::vector<uint16_t> mColumnWeights;  // and that texel's weight, of 257, four times over
    std::vector<int32_t>  mLineFirst;      // per output row: its upper source row
    std::vector<int32_t>  mLineSecond;     // its lower one (the same at the bottom)
    std::vector<uint16_t> mLineWeight;     // the upper one's weight, of 256
    std::vector<uint16_t> mMixed[2];       // two source rows through the horizontal pass
    int                   mMixedRow[2] = {-1, -1};
    const uint32_t*       mMixedFrom = nullptr;  // the frame they are of, and
    int                   mNextRow = 0;          // the band that may follow
    uint32_t              mNarrow[2] = {0, 0};  // a one-pixel row, doubled
    std::vector<uint32_t> mScaled;         // the band Scale hands out
};

} // namespace Talvo
