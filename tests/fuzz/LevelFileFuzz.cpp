// A level description file from raw bytes, read for a Classic, a Strategy
// (with chain rules) and a Survival bonus-round player. A level read gives
// its powerups from a fixed seed and drops its layers.
#include "game/engine/CLevel.h"

#include "game/app/TuningTables.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/GameFuzzWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct Player {
    int  mode, difficulty;
    bool bonus;
};

const Player kPlayers[] = {{0, 0, false}, {1, 2, false}, {2, 1, true}};

// Fills the application's tuning tables in code on the first call; later inputs reuse the same
// values.
Talvo::GameApp& Tuned()
{
    Talvo::GameApp& app = TalvoFuzz::GameWorld();
    static const bool tuned = [&app] {
        for (int campaign = 0; campaign < 2; ++campaign)
            for (int difficulty = 0; difficulty < 4; ++difficulty) {
                // For campaign 1 and difficulty 2 this gives speed values 1.2 and 0.5, and the
                // next line score values 1.1 and 3.0.
                app.m_SpeedParams[campaign][difficulty] = {1.0f + 0.1f * difficulty, 0.5f * campaign};
                app.m_ScoreParams[campaign][difficulty] = {1.5f - 0.2f * difficulty, 3.0f};
            }
        // Index 2 is the difficulty of the Strategy entry in kPlayers.
        app.m_ChainRules[2] = {{Talvo::ChainRule::REM_MIN, 2}, {Talvo::ChainRule::MOV_MAX, 3},
                               {Talvo::ChainRule::REM_MAX, 1}};
        return true;
    }();
    (void)tuned;
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Talvo::GameApp& app = Tuned();
    (void)TalvoFuzz::WriteInput(data, size, "Levels/Level1Set.txt");

    for (const Player& player : kPlayers) {
        // The profile is set before the level is loaded, so that each pass reads the same file as
        // a different player.
        app.m_UserProfile.SetGameMode(player.mode);
        app.m_UserProfile.SetDifficult(player.difficulty);
        app.m_UserProfile.SetBonusLvl(player.bonus);
        auto level = std::make_unique<Talvo::CLevel>();
        // A refused file is a normal outcome. The loop goes on, so the remaining players still try
        // the same bytes.
        if (level->LoadParametersForLvl("Levels\\Level1Set.txt") != 0)
            continue;
        // Seeded again for each player, so a player's picks do not depend on how many random
        // numbers earlier passes used.
        std::srand(20240611);
        const int kinds = static_cast<int>(level->mPowerups.size());
        for (int i = 0; i < 40; ++i) {
            // The second argument runs from 0 to 0.975. A pick is either -1 or an index into
            // mPowerups, so with no powerups only -1 is accepted.
            const int pick = level->GetPowerup(player.mode, static_cast<float>(i) / 40.0f, 0.25f);
            if (pick < -1 || pick >= kinds)
                std::abort();
        }
        // Resizing comes before the layers are cleared, so it works on whatever the load put in
        // them.
        level->ResizeLevel(0.5f);
        for (int layer = 0; layer < Talvo::CLevel::kLayerCount; ++layer)
            level->ClearLayer(layer);
    }
    return 0;
}
