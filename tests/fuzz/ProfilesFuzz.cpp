// A profiles file from raw bytes, read by the profile manager. A list read
// is asked a little of each profile, written back, read again and compared
// record for record.
#include "game/app/CProfileManager.h"

#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/GameFuzzWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

std::string Records(const Talvo::CProfileManager& manager)
{
    std::ostringstream out(std::ios::binary);
    for (const Talvo::CUserProfile& profile : manager.m_Profiles)
        profile.SaveProfile(out);
    return out.str();
}

long long Ask(const Talvo::CUserProfile& profile)
{
    long long sum = static_cast<long long>(profile.GetGameLevel()) + profile.GetGameScore() + profile.GetDifficult();
    sum += profile.GetBonusLvl() ? 1 : 0;
    sum += profile.HasActiveUpgrade() ? 1 : 0;
    sum += profile.IsSavedInGame(profile.GetGameMode()) ? 1 : 0;
    for (int id = 0; id < Talvo::CUserProfile::kTrophies; ++id)
        sum += static_cast<long long>(profile.GetTrophy(id)) + profile.TrophyCounter(id);
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)TalvoFuzz::GameWorld();
    TalvoFuzz::ResetFolder("Profiles");
    (void)TalvoFuzz::WriteInput(data, size, "Profiles/Profiles.dat");

    Talvo::CProfileManager manager;
    manager.m_DataPath = TalvoFuzz::DataFolder();
    if (manager.LoadProfiles() == 0) {
        volatile long long answers = 0;
        for (const Talvo::CUserProfile& profile : manager.m_Profiles)
            answers = answers + Ask(profile);
        const std::string first = Records(manager);
        const int count = manager.GetNrOfProfiles();
        // What was read must survive the writer and the reader unchanged.
        if (manager.SaveProfiles() != 0 || manager.LoadProfiles() != 0 || manager.GetNrOfProfiles() != count ||
            Records(manager) != first)
            std::abort();
        if (count > 0)
            (void)manager.UserExist(manager.m_Profiles.front().m_UserName);
    }
    return 0;
}
