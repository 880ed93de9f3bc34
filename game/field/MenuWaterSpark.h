#pragma once
#include "game/field/CJungleDust.h"  // base class

namespace Talvo {

/// A water sparkle of the menus: a dust mote fading between 0 and 100.
class MenuWaterSpark : public CJungleDust {
public:
    MenuWaterSpark(const TRect<int>& area, int imageId) : CJungleDust(area, imageId) {}

    void Draw(Graphics* g) override;
};

} // namespace Talvo
