// A bonus round's powerup set file from raw bytes, read for a round whose
// map asks for a number of obelisks taken from the first byte (-4..43);
// the queue read is then used up by the obelisk waves of three obelisks.
#include "game/field/BonusBoard.h"

#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/field/CMonolit.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/GameFuzzWorld.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

bool ValidPower(int id)
{
    return id >= 0 && id <= 3;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)TalvoFuzz::GameWorld();
    (void)TalvoFuzz::WriteInput(data, size, "Levels/BonusSetPower3.txt");
    const int wanted = size > 0 ? data[0] % 48 - 4 : 0;

    std::srand(20240611);
    auto round = std::make_unique<Talvo::BonusBoard>();
    round->mGameLevel = 15;
    round->mLevelManager = new Talvo::CManager();
    Talvo::CLevel& level = *round->mLevelManager->mLevel;
    level.mNumMonolits = wanted;
    level.mMaxMonolits = 2;
    if (round->LoadPowerUps() != 0)
        std::abort();
    if (!std::all_of(round->mPowerQueue.begin(), round->mPowerQueue.end(), ValidPower))
        std::abort();
    if (wanted > 0 && round->mPowerQueue.size() < static_cast<size_t>(std::min(wanted, 1000)))
        std::abort();

    for (int i = 0; i < 3; ++i) {
        auto* monolith = new Talvo::CMonolit();
        monolith->SetPosXY(static_cast<float>(60 + 120 * i), 300);
        monolith->mRiseSpeed = 0.78f;
        monolith->mFrameCount = 3;
        level.mLayers[10].push_back(monolith);
    }
    round->mFreeMonoliths = {1, 2};
    round->SetUpFirstMonolith();
    round->mMonolithPhase = true;
    for (int tick = 0; tick < 3000 && !round->mLevelEnd; ++tick) {
        round->UpdateMonolits(1, 10);
        for (const Talvo::CMonolit* monolith : round->Monoliths(10))
            if (monolith->mActive && !ValidPower(monolith->mPowerId))
                std::abort();
    }
    return 0;
}
