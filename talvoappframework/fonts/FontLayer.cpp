/*
 * Ties a new layer to its record; other members keep their defaults.
 */
#include "talvoappframework/fonts/FontLayer.h"

namespace Talvo {

FontLayer::FontLayer(FontData* owner) : mFontData(owner) {}

} // namespace Talvo
