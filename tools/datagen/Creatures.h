#pragma once

namespace DataGen {

class Canvas;
struct ImageSpec;

// The launcher dinosaur and its parts, the pteranodon, the skull and the
// bones and eggs of the scenery.
void PaintMachine(Canvas& canvas, const ImageSpec& spec);
/// crouch 0..1 lowers the head; open: the jaws wait for a stone.
void PaintDinoHead(Canvas& canvas, const ImageSpec& spec, double crouch, bool open);
void PaintDinoMachineCrouch(Canvas& canvas, const ImageSpec& spec, double crouch);
/// step 0..13 of the walk cycle.
void PaintDinoMachineMove(Canvas& canvas, const ImageSpec& spec, int step);
void PaintDinoSun(Canvas& canvas, const ImageSpec& spec, int frame);
void PaintDinoShadow(Canvas& canvas, const ImageSpec& spec);
void PaintDinoRope(Canvas& canvas, const ImageSpec& spec);
void PaintPteronodon(Canvas& canvas, const ImageSpec& spec, bool shadow);
void PaintDoomskullBottom(Canvas& canvas, const ImageSpec& spec);
/// frame 0 closed .. 5 wide open.
void PaintDoomskullUp(Canvas& canvas, const ImageSpec& spec, int frame);
void PaintDinoEggs(Canvas& canvas, const ImageSpec& spec);
void PaintDinoFoot(Canvas& canvas, const ImageSpec& spec);
void PaintDinoSkeleton(Canvas& canvas, const ImageSpec& spec);
void PaintPlatformJungle(Canvas& canvas, const ImageSpec& spec);

} // namespace DataGen
