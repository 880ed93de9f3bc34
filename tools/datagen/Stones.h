#pragma once

namespace DataGen {

class Canvas;
struct ImageSpec;

// The stones and what belongs to them: rolling strips of 32-pixel cels, the
// shadow, glow and highlight drawn with them, the aim's bands and arrows,
// the gems and the pusher that closes every chain.
void PaintBallColour(Canvas& canvas, const ImageSpec& spec, int colour);
void PaintBallMcolor(Canvas& canvas, const ImageSpec& spec);
void PaintBallCrush(Canvas& canvas, const ImageSpec& spec, bool cracked);
void PaintBallBomb(Canvas& canvas, const ImageSpec& spec);
void PaintBallBlack(Canvas& canvas, const ImageSpec& spec);
void PaintBallGlow(Canvas& canvas, const ImageSpec& spec);
void PaintBlik(Canvas& canvas, const ImageSpec& spec);
void PaintHaloBall(Canvas& canvas, const ImageSpec& spec);
/// colour 0..5; glow: the additive light drawn over the arrow.
void PaintArrowUp(Canvas& canvas, const ImageSpec& spec, int colour, bool glow);
/// colour 0..5, -1 white, -2 rainbow; rec: the wide band of the take.
void PaintAim(Canvas& canvas, const ImageSpec& spec, int colour, bool rec);
void PaintDiamond(Canvas& canvas, const ImageSpec& spec, int kind);
void PaintSpychacz(Canvas& canvas, const ImageSpec& spec);
void PaintSpychaczShadow(Canvas& canvas, const ImageSpec& spec);

} // namespace DataGen
