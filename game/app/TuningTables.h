#pragma once
#include "talvoappframework/core/TPoint.h"  // ProgressPoint holds one by value

#include <cstdint>
#include <string>
#include <vector>

namespace Talvo {

/// A value v of a level description becomes v × factor + offset.
struct BalanceParam {
    float factor = 1.0f;
    float offset = 0.0f;
};

/// A Strategy chain rule the level reader applies: op with its count.
struct ChainRule {
    enum Op : int16_t { REM_MIN = 1, REM_MAX = 2, MOV_MAX = 3 };
    int16_t op = 0;
    int16_t count = 0;
};

/// A rank name for the values min..max (compared as unsigned 16-bit numbers).
struct Rank {
    std::string name;
    int16_t     min = 0;
    int16_t     max = 0;
};

/// One point of the campaign map.
struct ProgressPoint {
    TPoint<double> position{0.0, 0.0};
    bool           bonus = false;
    int16_t        dot = 0;
};

/// The designer-tuned tables of the game and the fixed questions about
/// levels. The application object derives from it, so the tables are its
/// own members; the three Load operations read the designer files from the
/// resource folder. A missing file leaves its table as it was; a line that
/// names an index outside its table is ignored with a "Warning For
/// Designer" box.
class TuningTables {
public:
    static constexpr int kLevels = 75;
    static constexpr int kUpgradeLevels = 30;

    /// Empties the chain rules, then reads "Data\BalansParams.txt".
    void LoadBalanseParams();
    /// Reads campaign-map points from the file ("Data\ProgressMap.txt").
    void LoadProgressMap(const std::string& fileName);
    /// Appends the ranks of "Data\ranks.txt".
    void LoadRanks();

    static bool LevelHasUpgrade(int level);
    /// The land of a level: "Jungle", "Desert", "Glacier", "Swamp", "Volcano".
    static std::string GetLevelName(int level);
    /// The first rank in file order holding the value; empty if none.
    std::string GetRank(unsigned short value) const;

    std::vector<Rank>      m_Ranks;
    ProgressPoint          m_ProgressPoints[kLevels];
    BalanceParam           m_SpeedParams[2][4];  // campaign × difficulty
    BalanceParam           m_ScoreParams[2][4];
    float                  m_StrategyTimers[2] = {0.9f, 0.7f};
    std::vector<ChainRule> m_ChainRules[4];      // per difficulty, file order

    /// The campaign levels that carry a house upgrade, six per land.
    static const int16_t m_LevelHouseUpgrades[kUpgradeLevels];
};

} // namespace Talvo
