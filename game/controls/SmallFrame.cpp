/*
 * Builds the frame from six images: four corners, one horizontal edge tile used for both top and
 * bottom, and one vertical edge tile used for both sides. The middle is left undrawn. Positions
 * come from the images' own sizes, so the images must be loaded first.
 */
#include "game/controls/SmallFrame.h"

#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

namespace Talvo {

void DrawSmallFrame(Graphics* g, int cols, int rows)
{
    // Corners take one tile at each end: 5 × 4 tiles give three tiles along the top and two down
    // each side.
    const int n = cols - 2;
    const int m = rows - 2;
    const int w11 = IMAGE_SMALL_FRAME_1_1->GetWidth();
    const int h11 = IMAGE_SMALL_FRAME_1_1->GetHeight();
    const int w12 = IMAGE_SMALL_FRAME_1_2->GetWidth();
    const int h21 = IMAGE_SMALL_FRAME_2_1->GetHeight();
    g->DrawImage(IMAGE_SMALL_FRAME_1_1, 0, 0);
    g->DrawImage(IMAGE_SMALL_FRAME_1_3, w11 + n * w12, 0);
    for (int j = 0; j < n; ++j) {
        g->DrawImage(IMAGE_SMALL_FRAME_1_2, w11 + j * w12, 0);
        g->DrawImage(IMAGE_SMALL_FRAME_1_2, w11 + j * w12, h11 + m * h21 + 1);
    }
    for (int k = 0; k < m; ++k) {
        g->DrawImage(IMAGE_SMALL_FRAME_2_1, -1, h11 + k * h21);
        g->DrawImage(IMAGE_SMALL_FRAME_2_1, w11 + n * w12 + 5, h11 + k * h21);
    }
    g->DrawImage(IMAGE_SMALL_FRAME_3_1, 0, h11 + m * h21);
    g->DrawImage(IMAGE_SMALL_FRAME_3_3, w11 + n * w12, h11 + m * h21);
}

} // namespace Talvo
