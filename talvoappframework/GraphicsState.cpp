/*
 * Defines the shared static image and copies one state over another by assignment.
 */
#include "talvoappframework/GraphicsState.h"

#include "talvoappframework/Image.h"

namespace Talvo {

Image GraphicsState::mStaticImage;

void GraphicsState::CopyStateFrom(const GraphicsState* state)
{
    *this = *state;
}

} // namespace Talvo
