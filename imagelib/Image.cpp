/*
 * Frees the pixel array that an image owns when it dies.
 */
#include "imagelib/Image.h"

namespace ImageLib {

Image::~Image()
{
    delete[] mBits;
}

} // namespace ImageLib
