/*
 * Copies drawing state by plain assignment, pointers included, and defines the shared fallback
 * image.
 */
#include "talvoappframework/graphics/GraphicsState.h"

#include "talvoappframework/graphics/Image.h"

namespace Talvo {

Image GraphicsState::mStaticImage;

void GraphicsState::CopyStateFrom(const GraphicsState* state)
{
    *this = *state;
}

} // namespace Talvo
