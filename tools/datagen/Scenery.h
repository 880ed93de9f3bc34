#pragma once

namespace DataGen {

class Canvas;
struct ImageSpec;

/// The land (0 jungle .. 4 volcano) of a level 1..75: fifteen levels each.
int LandOfLevel(int level);

// Level backgrounds, bonus maps, covers, scenery pieces and the houses.
void PaintLevel(Canvas& canvas, const ImageSpec& spec, int level);
void PaintBonusMap(Canvas& canvas, const ImageSpec& spec, int k);
/// A cover over the track of a level; seed tells covers of one level apart.
void PaintCover(Canvas& canvas, const ImageSpec& spec, int level, int seed);
void PaintMushroomOlive(Canvas& canvas, const ImageSpec& spec);
void PaintLog(Canvas& canvas, const ImageSpec& spec);
void PaintWheel(Canvas& canvas, const ImageSpec& spec);
void PaintLiana(Canvas& canvas, const ImageSpec& spec, bool left);
void PaintBridge1(Canvas& canvas, const ImageSpec& spec);
void PaintFern(Canvas& canvas, const ImageSpec& spec);
void PaintCactusBottom(Canvas& canvas, const ImageSpec& spec);
void PaintCactusUp(Canvas& canvas, const ImageSpec& spec);
void PaintBigLeaf(Canvas& canvas, const ImageSpec& spec, int k);
void PaintBigLeafShadow(Canvas& canvas, const ImageSpec& spec);
void PaintHeadStone(Canvas& canvas, const ImageSpec& spec);
void PaintHorGateBack(Canvas& canvas, const ImageSpec& spec);
void PaintHorGateFront(Canvas& canvas, const ImageSpec& spec);
void PaintHorGateGlow(Canvas& canvas, const ImageSpec& spec);
void PaintObelisk2(Canvas& canvas, const ImageSpec& spec);
void PaintObelisk(Canvas& canvas, const ImageSpec& spec);
void PaintMonolit(Canvas& canvas, const ImageSpec& spec);
void PaintRedFlower(Canvas& canvas, const ImageSpec& spec);
void PaintJungleShadow(Canvas& canvas, const ImageSpec& spec);
void PaintCloud1(Canvas& canvas, const ImageSpec& spec);
void PaintRock(Canvas& canvas, const ImageSpec& spec, bool big);
void PaintSlab1(Canvas& canvas, const ImageSpec& spec);
void PaintHouse(Canvas& canvas, const ImageSpec& spec, int land);
/// upgrade 1..6 of a land's house; piece 0 for a single picture, else the
/// stage number of a multi-piece upgrade.
void PaintHouseUpgrade(Canvas& canvas, const ImageSpec& spec, int land, int upgrade, int piece);

} // namespace DataGen
