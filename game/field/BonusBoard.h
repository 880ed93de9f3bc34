#pragma once
#include "game/field/Board.h"  // base class

#include <cstdint>

namespace Talvo {

class CPowerBonus;

/// The bonus round's play field. So far only the counts and the counter
/// icons its top bar shows; the round itself comes later.
class BonusBoard : public Board {
public:
    using Board::Board;
    bool IsBonus() const override { return true; }

    CPowerBonus* mCounterIcons[3][3] = {};  // row = kind; made by the round
};

} // namespace Talvo
