#pragma once
#include "tools/datagen/Canvas.h"

namespace DataGen {

/// Stone colours in the game's colour order (blue, red, green, yellow, grey,
/// violet). Besides the hue they differ in lightness, so that they stay
/// apart for colour-blind players, and each has its own shape mark.
enum class Mark { Ring, Triangle, Diamond, Star, Square, Cross };

struct StoneColour {
    Rgb  mBody;
    Mark mMark;
};

constexpr StoneColour kStoneColours[6] = {
    {FromBytes(30, 90, 215), Mark::Ring},       // blue, dark
    {FromBytes(214, 48, 40), Mark::Triangle},   // red, mid
    {FromBytes(90, 200, 60), Mark::Diamond},    // green, mid-light
    {FromBytes(255, 204, 0), Mark::Star},       // yellow, light
    {FromBytes(212, 216, 226), Mark::Square},   // grey, light, cool and unsaturated
    {FromBytes(206, 92, 206), Mark::Cross},     // violet, an orchid: mid-light
};

/// The five lands in campaign order: 0 jungle, 1 desert, 2 glacier, 3 swamp,
/// 4 volcano. Every picture of a land takes its colours from here.
struct LandPalette {
    Rgb mGround;     // the main floor
    Rgb mGroundDark; // shade and cracks
    Rgb mAccent;     // plants, ice, lava...
    Rgb mAccentDark;
    Rgb mRock;       // stones, covers, house walls
    Rgb mSky;        // map and distant parts
    Rgb mTrack;      // the bed of the stones' track
};

constexpr LandPalette kLands[5] = {
    {FromBytes(86, 120, 48), FromBytes(44, 68, 28), FromBytes(40, 150, 60), FromBytes(20, 86, 34),
     FromBytes(128, 118, 96), FromBytes(150, 200, 120), FromBytes(112, 88, 56)},
    {FromBytes(214, 178, 110), FromBytes(160, 120, 70), FromBytes(196, 140, 72), FromBytes(140, 90, 46),
     FromBytes(176, 140, 100), FromBytes(246, 220, 160), FromBytes(150, 112, 70)},
    {FromBytes(196, 220, 236), FromBytes(128, 160, 190), FromBytes(150, 200, 240), FromBytes(70, 120, 170),
     FromBytes(150, 166, 186), FromBytes(230, 244, 252), FromBytes(110, 140, 170)},
    {FromBytes(88, 96, 62), FromBytes(46, 54, 36), FromBytes(70, 110, 90), FromBytes(36, 62, 56),
     FromBytes(104, 100, 84), FromBytes(150, 170, 130), FromBytes(70, 62, 44)},
    {FromBytes(70, 52, 48), FromBytes(34, 24, 24), FromBytes(250, 120, 30), FromBytes(180, 40, 10),
     FromBytes(92, 80, 76), FromBytes(120, 70, 50), FromBytes(46, 36, 34)},
};

/// The interface's own colours: warm carved wood and gold over dark stone.
constexpr Rgb kUiWood = FromBytes(120, 78, 40);
constexpr Rgb kUiWoodDark = FromBytes(62, 38, 18);
constexpr Rgb kUiGold = FromBytes(236, 190, 80);
constexpr Rgb kUiStone = FromBytes(92, 84, 72);
constexpr Rgb kUiPanel = FromBytes(52, 40, 30);

} // namespace DataGen
