// The three tuning files from the same raw bytes: the balance, the ranks and
// the campaign map, each through its own line rules; then the tables are
// asked what the game asks of them.
#include "game/app/TuningTables.h"

#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/GameFuzzWorld.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)TalvoFuzz::GameWorld();
    (void)TalvoFuzz::WriteInput(data, size, "Data/BalansParams.txt");
    (void)TalvoFuzz::WriteInput(data, size, "Data/ranks.txt");
    (void)TalvoFuzz::WriteInput(data, size, "Data/ProgressMap.txt");

    auto tables = std::make_unique<Talvo::TuningTables>();
    tables->LoadBalanseParams();
    tables->LoadRanks();
    tables->LoadProgressMap("Data\\ProgressMap.txt");

    volatile double sum = 0;
    for (unsigned value : {0u, 1u, 7u, 100u, 32767u, 32768u, 65535u})
        sum = sum + static_cast<double>(tables->GetRank(static_cast<unsigned short>(value)).size());
    for (const Talvo::ProgressPoint& point : tables->m_ProgressPoints)
        sum = sum + point.position.mX + point.position.mY + point.dot + (point.bonus ? 1 : 0);
    for (int campaign = 0; campaign < 2; ++campaign)
        for (int difficulty = 0; difficulty < 4; ++difficulty)
            sum = sum + tables->m_SpeedParams[campaign][difficulty].factor +
                  tables->m_ScoreParams[campaign][difficulty].offset;
    for (const auto& rules : tables->m_ChainRules)
        for (const Talvo::ChainRule& rule : rules)
            sum = sum + rule.op + rule.count;
    sum = sum + tables->m_StrategyTimers[0] + tables->m_StrategyTimers[1];
    return 0;
}
