#pragma once
// The image ids that make a stone what it is: the special stones of a chain
// and the shots the powerups seat on the launcher. Stones, level files and
// saved games carry these numbers, so they never change.

namespace Talvo::StoneKind {

constexpr int kPusher = 51;
constexpr int kMultiColour = 53;
constexpr int kCrush = 55;
constexpr int kCracked = 56;  // a crush stone hit once
constexpr int kBomb = 57;
constexpr int kFireballShot = 164;
constexpr int kSpearShot = 169;
constexpr int kCloudShot = 175;
constexpr int kLightningShot = 180;

} // namespace Talvo::StoneKind
