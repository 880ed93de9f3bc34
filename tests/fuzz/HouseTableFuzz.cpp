// A land's house table from raw bytes: the house and its upgrade pieces, then
// the image of each looked up by name the way the hub draws them.
#include "game/campaign/CampaignHub.h"

#include "game/res/Res.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/GameFuzzWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The hub places pieces at half their offset from the house: positions stay
// screen-sized so that the offsets cannot overflow.
bool OnScreenScale(int v)
{
    return v > -10000 && v < 10000;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)TalvoFuzz::GameWorld();
    const int land = size > 0 ? data[0] % Talvo::CampaignHub::kLands : 0;
    const std::string name = "Data/HouseUpgrades" + std::to_string(land) + ".txt";
    (void)TalvoFuzz::WriteInput(data, size, name.c_str());

    Talvo::HouseTable table;
    if (!table.Load(land))
        std::abort();  // the file is there
    if (!OnScreenScale(table.x) || !OnScreenScale(table.y))
        std::abort();
    volatile int found = Talvo::GetIdByStringId(table.house.c_str());
    for (const Talvo::HouseTable::Piece& piece : table.pieces) {
        if (piece.upgrade < 1 || piece.upgrade > Talvo::CampaignHub::kUpgradesPerLand || !OnScreenScale(piece.x) ||
            !OnScreenScale(piece.y))
            std::abort();
        found = found + Talvo::GetIdByStringId(piece.image.c_str());
    }
    return 0;
}
