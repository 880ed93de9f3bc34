#pragma once
#include <functional>
#include <string>

namespace DataGen {

class Canvas;
struct ImageSpec;

/// Draws a whole image (every cel) into a canvas of its catalogue entry's size.
using Painter = std::function<void(Canvas&, const ImageSpec&)>;

/// What one image resource is: its size, its cel layout, its file form and
/// the function that draws it.
struct ImageSpec {
    int         mWidth = 0;   // the whole image
    int         mHeight = 0;
    int         mCols = 1;
    int         mRows = 1;
    bool        mJpeg = false;     // opaque and large: JPEG instead of PNG
    std::string mExtraAttributes;  // further manifest attributes, written as is
    Painter     mPaint;

    int CelWidth() const { return mWidth / mCols; }
    int CelHeight() const { return mHeight / mRows; }
};

/// The spec of an image resource by its string id; false for an id the
/// catalogue does not know, which stops the generator (every image of the
/// table must be drawn).
bool FindImageSpec(const std::string& stringId, ImageSpec* spec);

} // namespace DataGen
