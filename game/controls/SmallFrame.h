#pragma once

namespace Talvo {
class Graphics;

/// The small nine-tile frame of the name-entry box and the list box,
/// cols × rows tiles with its top-left corner at (0, 0).
void DrawSmallFrame(Graphics* g, int cols, int rows);

} // namespace Talvo
