#pragma once
#include <cstdint>

namespace Talvo {

/// Scales a frame on the processor for a present that enlarges it. Where
/// GL rasterises on the processor too, its filtered quad costs several
/// times what the framework's own stretch does; the display layer, which
/// owns that stretch, lends one to the display object.
class PictureScaler {
public:
    virtual ~PictureScaler() = default;

    /// Rows firstRow .. firstRow + rowCount − 1 of the width × height words
    /// at `pixels` (rows `pitch` words apart) filtered to destWidth ×
    /// destHeight, no smaller, with every top byte taken as opaque:
    /// destWidth words a row, valid until the next call. A frame is asked
    /// for in bands from the top down, so that each band can go on while it
    /// is still in the cache. Null when it cannot.
    virtual const uint32_t* Scale(const uint32_t* pixels, int pitch, int width, int height, int destWidth,
                                  int destHeight, int firstRow, int rowCount) = 0;
};

} // namespace Talvo
