/*
 * Declares the painters for particles, powerups and small screen sprites. They share one contract:
 * the caller supplies a canvas to draw into and a spec with the picture's size and cel count, and
 * the painter adds its shapes to it. Nothing is returned, so a caller gets no sign of failure from
 * these calls.
 */
#pragma once

namespace DataGen {

// Forward declarations are enough here because both types are passed by reference, which keeps
// cairo out of this header.
class Canvas;
struct ImageSpec;

// Particles, the powerups with their icons, looks on the aim and flashes,
// and the small animated sprites of the screens.
void PaintParticleRock(Canvas& canvas, const ImageSpec& spec, int k, bool strike);
// k sets both the size and the outline seed of the dark shard, while the two glows stay the same.
void PaintParticleFire(Canvas& canvas, const ImageSpec& spec, int k);
void PaintParticleHouse(Canvas& canvas, const ImageSpec& spec);
void PaintParticleFlash1(Canvas& canvas, const ImageSpec& spec);
void PaintParticleFlash1Core(Canvas& canvas, const ImageSpec& spec);
void PaintParticleFlash2(Canvas& canvas, const ImageSpec& spec);
// Fills each of the cels in spec.mCols, so one call gives the whole animation strip.
void PaintParticleStardust(Canvas& canvas, const ImageSpec& spec);
void PaintParticleStardustCore(Canvas& canvas, const ImageSpec& spec);
void PaintParticleGlare(Canvas& canvas, const ImageSpec& spec);
void PaintParticleNewSmoke(Canvas& canvas, const ImageSpec& spec);
void PaintParticleSmoke2(Canvas& canvas, const ImageSpec& spec);
void PaintParticleJungleDust(Canvas& canvas, const ImageSpec& spec);
void PaintParticleFireballSpark(Canvas& canvas, const ImageSpec& spec);
void PaintParticleRingFire(Canvas& canvas, const ImageSpec& spec);
void PaintParticleSpearTail(Canvas& canvas, const ImageSpec& spec);
void PaintMapFlare(Canvas& canvas, const ImageSpec& spec);
void PaintEndScreenSpark(Canvas& canvas, const ImageSpec& spec);
// A higher k gives a stronger beam; the shape does not change.
void PaintParticleSunBeam(Canvas& canvas, const ImageSpec& spec, int k);
void PaintParticleDust(Canvas& canvas, const ImageSpec& spec, int k);
/// kind: 0 fireball, 1 stop, 2 multicolour, 3 crush ball, 4 spear, 5 cloud,
/// 6 strike, 7 pteranodon.
void PaintPowerupIcon(Canvas& canvas, const ImageSpec& spec, int kind);
// Paints one image and ignores the cel count, unlike the progress and lightning strips that
// follow.
void PaintPowerupSpearCart(Canvas& canvas, const ImageSpec& spec);
void PaintPowerupProgress(Canvas& canvas, const ImageSpec& spec);
void PaintPowerupLightning(Canvas& canvas, const ImageSpec& spec);
void PaintPowerupLightningFlash(Canvas& canvas, const ImageSpec& spec);
void PaintPowerupPaintCloudCart(Canvas& canvas, const ImageSpec& spec);
void PaintPowerupLightningGrad(Canvas& canvas, const ImageSpec& spec);
void PaintPowerupFrame(Canvas& canvas, const ImageSpec& spec);
void PaintPowerupGlare(Canvas& canvas, const ImageSpec& spec);
void PaintPowerupGlow(Canvas& canvas, const ImageSpec& spec);
void PaintPowerupStrikeFlash(Canvas& canvas, const ImageSpec& spec);
void PaintPowerupStrikeCloud(Canvas& canvas, const ImageSpec& spec);
void PaintPowerupPaintCloud(Canvas& canvas, const ImageSpec& spec);
void PaintPowerupShowerBullet(Canvas& canvas, const ImageSpec& spec);
void PaintPoweraimSpear(Canvas& canvas, const ImageSpec& spec);
void PaintPoweraimFireball(Canvas& canvas, const ImageSpec& spec);
void PaintPoweraimColorcloud(Canvas& canvas, const ImageSpec& spec);
// k must be zero or more here and in PaintSprite, since both use its remainder as a table index.
void PaintAtom(Canvas& canvas, const ImageSpec& spec, int k);
void PaintBeam(Canvas& canvas, const ImageSpec& spec, int k);
void PaintSprite(Canvas& canvas, const ImageSpec& spec, int k);
void PaintWziew(Canvas& canvas, const ImageSpec& spec);

} // namespace DataGen
