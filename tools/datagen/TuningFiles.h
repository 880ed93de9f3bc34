#pragma once
#include <string>
#include <vector>

namespace DataGen {

struct ResourceRow;

/// The house-upgrade table of a land (0..4) under "Data/".
std::string HouseTableName(int land);

/// Writes "Data/": "BalansParams.txt", "ranks.txt", "ProgressMap.txt" and
/// the five house-upgrade tables (their pieces are the resource table's
/// "_UPG" images of each house's group). False with a message on failure.
bool WriteTuningFiles(const std::string& out, const std::vector<ResourceRow>& rows, std::string* error);

/// Writes "Levels/MainMenu.txt" and "Levels/StatScreen.txt" with the main
/// menu's demo path, and "Particles/": the three particle files.
bool WriteMenuAndParticleFiles(const std::string& out, std::string* error);

} // namespace DataGen
