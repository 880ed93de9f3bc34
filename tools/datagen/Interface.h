#pragma once

namespace DataGen {

class Canvas;
struct ImageSpec;

// The interface: frames, buttons and controls, the top bar and loading
// pieces, the menu and campaign screens, trophies and tutorial pictures.
void PaintCursorIdle(Canvas& canvas, const ImageSpec& spec);
/// part 0 left, 1 middle, 2 right.
void PaintFrameButton(Canvas& canvas, const ImageSpec& spec, int part);
/// One tile of a nine-tile frame: row and column 1..3 (corners, edges).
void PaintFrameTile(Canvas& canvas, const ImageSpec& spec, int row, int col, bool small);
void PaintFrameBcg(Canvas& canvas, const ImageSpec& spec);
void PaintFrameTitle(Canvas& canvas, const ImageSpec& spec);
void PaintLoaderBar(Canvas& canvas, const ImageSpec& spec);
void PaintWelcome(Canvas& canvas, const ImageSpec& spec);
void PaintEndScreen(Canvas& canvas, const ImageSpec& spec, bool strategy);
void PaintEndScreenBtn(Canvas& canvas, const ImageSpec& spec);
void PaintSliderTrack(Canvas& canvas, const ImageSpec& spec);
void PaintSliderThumb(Canvas& canvas, const ImageSpec& spec);
void PaintCheckbox(Canvas& canvas, const ImageSpec& spec);
void PaintCheckboxChecked(Canvas& canvas, const ImageSpec& spec);
void PaintButtonNormal(Canvas& canvas, const ImageSpec& spec);
void PaintSmallButtonNormal(Canvas& canvas, const ImageSpec& spec);
void PaintSmallButtonDim(Canvas& canvas, const ImageSpec& spec);
void PaintZefish(Canvas& canvas, const ImageSpec& spec);
void PaintInfobarBase(Canvas& canvas, const ImageSpec& spec);
void PaintInfobarMiddle(Canvas& canvas, const ImageSpec& spec);
void PaintInfobarLeft(Canvas& canvas, const ImageSpec& spec);
void PaintInfobarRight(Canvas& canvas, const ImageSpec& spec);
void PaintProgressBar(Canvas& canvas, const ImageSpec& spec);
void PaintProgressBarGlow(Canvas& canvas, const ImageSpec& spec);
void PaintLoadingHandle(Canvas& canvas, const ImageSpec& spec);
void PaintLoadingBall(Canvas& canvas, const ImageSpec& spec);
void PaintLoadingBallBlik(Canvas& canvas, const ImageSpec& spec);
void PaintLoadingBallText(Canvas& canvas, const ImageSpec& spec);
void PaintLoadingBallShadow(Canvas& canvas, const ImageSpec& spec);
void PaintBonusArrow(Canvas& canvas, const ImageSpec& spec);
/// kind 0..7 in the trophy table's order; grade 0 A, 1 B, 2 C.
void PaintTrophy(Canvas& canvas, const ImageSpec& spec, int kind, int grade);
void PaintLevelLock(Canvas& canvas, const ImageSpec& spec);
void PaintGrad(Canvas& canvas, const ImageSpec& spec, bool up);
void PaintTrophyStand(Canvas& canvas, const ImageSpec& spec);
void PaintStatsWindow(Canvas& canvas, const ImageSpec& spec);
void PaintMainMenu(Canvas& canvas, const ImageSpec& spec);
void PaintStatEye(Canvas& canvas, const ImageSpec& spec, bool right);
/// Where each land lies on the campaign map (800 × 600), its centre and
/// half-extent: the campaign's level points belong inside their land.
struct MapLand {
    double mX, mY, mRx, mRy;
};
extern const MapLand kMapLands[5];
void PaintMap(Canvas& canvas, const ImageSpec& spec);
/// land 0..4; bonus: the dot of a level with its bonus taken.
void PaintMapDot(Canvas& canvas, const ImageSpec& spec, int land, bool bonus);
void PaintMapHouseIcon(Canvas& canvas, const ImageSpec& spec);
void PaintMapCheck(Canvas& canvas, const ImageSpec& spec);
void PaintMapBar(Canvas& canvas, const ImageSpec& spec);
void PaintBar(Canvas& canvas, const ImageSpec& spec);
void PaintStoneBack(Canvas& canvas, const ImageSpec& spec);
/// part 0 left, 1 middle, 2 right.
void PaintUpperFrame(Canvas& canvas, const ImageSpec& spec, int part);
void PaintPnacze(Canvas& canvas, const ImageSpec& spec, int k);
void PaintFrameBar(Canvas& canvas, const ImageSpec& spec);
/// k in the order boost, colour, fireball, lightning, meteor, multicolour,
/// pteranodon, spear, stop.
void PaintTutorial(Canvas& canvas, const ImageSpec& spec, int k);

} // namespace DataGen
