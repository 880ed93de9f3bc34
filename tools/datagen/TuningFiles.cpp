// The designer tables under "Data/": balance, ranks, the campaign map's
// points and each land's house-upgrade layout.

#include "tools/datagen/TuningFiles.h"

#include "tools/datagen/Interface.h"
#include "tools/datagen/ResourceList.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace DataGen {

namespace {

// Replaces the file's whole content. A failed open leaves the stream in a failed state, so the
// single test after the write covers that case too. error is written only on failure and must not
// be null.
bool WriteText(const std::filesystem::path& file, const std::string& text, std::string* error)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        *error = file.string() + ": not written";
        return false;
    }
    return true;
}

std::string BalanceText()
{
    // Easy slows the chains and asks for fewer stones, Skill Master the
    // reverse; Strategy plays a little slower and cuts the long runs.
    static const char* const difficulties[4] = {"EASY", "NORMAL", "CHALLENGE", "MASTER"};
    // The first index is the campaign and the second the difficulty, in the order of the two name
    // arrays, so a reordering must touch all four tables. For c = 1 and d = 0 the loop writes
    // "STRATEGY, SPEED, EASY, 0.75, 0".
    static const double speed[2][4] = {{0.8, 1.0, 1.15, 1.3}, {0.75, 0.9, 1.05, 1.2}};
    static const double score[2][4] = {{0.75, 1.0, 1.2, 1.4}, {0.7, 0.9, 1.1, 1.3}};
    static const char* const campaigns[2] = {"CLASSIC", "STRATEGY"};
    std::ostringstream out;
    out << "// Balance: a level's value v becomes v * factor + offset\n";
    out << "// campaign, SPEED or SCORE, difficulty, factor, offset\n";
    for (int c = 0; c < 2; ++c)
        for (int d = 0; d < 4; ++d) {
            out << campaigns[c] << ", SPEED, " << difficulties[d] << ", " << speed[c][d] << ", 0\n";
            out << campaigns[c] << ", SCORE, " << difficulties[d] << ", " << score[c][d] << ", 0\n";
        }
    out << "STRATEGY_TIMERS, 0.9, 0.7\n";
    out << "// Strategy chains: fewer short runs on Normal, shorter long runs above\n";
    out << "CHAIN, NORMAL, REM_MIN, 1\n";
    out << "CHAIN, CHALLENGE, REM_MIN, 1\n";
    out << "CHAIN, CHALLENGE, MOV_MAX, 1\n";
    out << "CHAIN, MASTER, REM_MAX, 1\n";
    out << "CHAIN, MASTER, MOV_MAX, 2\n";
    return out.str();
}

std::string RanksText()
{
    // Survival titles by the player's total of best rounds.
    struct RankRow {
        const char* name;
        int         min, max;
    };
    // Each row starts one above the previous row's end, so every total from 0 to 65535 falls in
    // exactly one row: 24 is a Stone Roller, 25 a Chain Breaker. Keep this when changing a bound.
    static const RankRow ranks[] = {
        {"Pebble Kicker", 0, 9},    {"Stone Roller", 10, 24},   {"Chain Breaker", 25, 49},
        {"Skull Tamer", 50, 99},    {"Dino Rider", 100, 199},   {"Temple Keeper", 200, 399},
        {"Volcano Lord", 400, 65535},
    };
    std::ostringstream out;
    out << "// name, lowest total, highest total\n";
    for (const RankRow& r : ranks)
        out << r.name << "," << r.min << "," << r.max << "\n";
    return out.str();
}

std::string ProgressMapText()
{
    std::ostringstream out;
    out << "// level, bonus (a bonus round comes first), land dot, x, y (the dot's top left)\n";
    for (int level = 0; level < 75; ++level) {
        // 75 levels make five lands of 15. Level 22 is land 1, j = 7, which gives row 1 and col 4
        // - 2 = 2, the middle of the land.
        const int land = level / 15, j = level % 15;
        const MapLand& m = kMapLands[land];
        // Three rows of five winding through the land, inside its outline.
        const int row = j / 5, col = (row % 2 == 0) ? j % 5 : 4 - j % 5;
        // Odd rows run backwards, so the path turns at the side it has reached: levels 4 and 5
        // both have col 4 and u = 0.62, one row apart.
        const double u = -0.62 + 1.24 * col / 4, v = -0.5 + 0.5 * row;
        // The sine and cosine shift the dots by up to 6 and 5 pixels to break the grid. They
        // depend on j alone, so the output is the same on every run.
        const double x = m.mX + u * m.mRx + 6 * std::sin(j * 1.7);
        const double y = m.mY + v * m.mRy * 0.9 + 5 * std::cos(j * 2.3);
        // Levels 5, 10, 15 and so on up to 70 carry a bonus round; level 0 is divisible by 5 too
        // and is excluded by the first test.
        const bool bonus = level > 0 && level % 5 == 0;
        out << level << "," << (bonus ? 1 : 0) << "," << land << "," << std::lround(x - 10) << ","
            << std::lround(y - 10) << "\n";
    }
    return out.str();
}

/// Where upgrade k's pieces go around a house drawn at (hx, hy), 400 × 320:
/// the fence along the front, the garden on the left, the totem on the
/// right, the roof ornament on top, lanterns at the corners, treasures at
/// the door.
void PiecePlace(int upgrade, int piece, int pieces, double hx, double hy, double* x, double* y)
{
    // Runs from 0 for the first piece to 1 for the last. A lone piece takes the middle, which also
    // avoids dividing by zero. Three pieces of upgrade 1 with hx = 200 land at x = 180, 352 and
    // 524.
    const double f = pieces > 1 ? static_cast<double>(piece) / (pieces - 1) : 0.5;
    switch (upgrade) {
    case 1: *x = hx - 20 + 344 * f; *y = hy + 250; break;
    case 2: *x = hx - 90 + 40 * std::sin(f * 6); *y = hy + 20 + 230 * f; break;
    case 3: *x = hx + 380; *y = hy + 40 + 150 * f; break;
    case 4: *x = hx + 152 + 60 * (f - 0.5); *y = hy - 60; break;
    // Lanterns go in pairs: the integer division gives pieces 0 and 1 the same height, pieces 2
    // and 3 one 40 pixels lower, with even ones on the left.
    case 5: *x = (piece % 2 == 0) ? hx - 30 : hx + 334; *y = hy + 60 + 40 * (piece / 2); break;
    default: *x = hx + 90 + 130 * f; *y = hy + 200 + 20 * std::sin(f * 9); break;
    }
}

} // namespace

std::string HouseTableName(int land) { return "HouseUpgrades" + std::to_string(land) + ".txt"; }

bool WriteTuningFiles(const std::string& out, const std::vector<ResourceRow>& rows, std::string* error)
{
    const std::filesystem::path data = std::filesystem::path(out) / "Data";
    std::error_code ec;
    // The overload with an error code does not throw, and the code is not read here: without the
    // directory the first WriteText fails and supplies the message.
    std::filesystem::create_directories(data, ec);
    // Stops at the first failure, so error names that file. Files written before it stay on disk.
    if (!WriteText(data / "BalansParams.txt", BalanceText(), error) ||
        !WriteText(data / "ranks.txt", RanksText(), error) ||
        !WriteText(data / "ProgressMap.txt", ProgressMapText(), error))
        return false;
    static const char* const lands[5] = {"Jungle", "Desert", "Glacier", "Swamp", "Volcano"};
    const double hx = 200, hy = 150;
    for (int land = 0; land < 5; ++land) {
        // The land's group holds its house and the pieces of its six upgrades.
        std::string group;
        for (const ResourceRow& row : rows)
            if (row.mStringId == "IMAGE_HOUSE_" + std::to_string(land))
                group = row.mGroup;
        // Seven lists so that the upgrade number is the index; list 0 stays empty. Pieces keep the
        // order of the resource rows, and that order decides each one's place.
        std::vector<std::string> pieces[7];
        for (const ResourceRow& row : rows) {
            const size_t at = row.mStringId.find("_UPG");
            if (row.mGroup != group || at == std::string::npos || at + 4 >= row.mStringId.size())
                continue;
            // The character right after the four of "_UPG": for a name holding "_UPG3" this is 3.
            // Only this one digit is read, and characters other than 1 to 6 fail the range test
            // below.
            const int upgrade = row.mStringId[at + 4] - '0';
            if (upgrade >= 1 && upgrade <= 6)
                pieces[upgrade].push_back(row.mStringId);
        }
        std::ostringstream text;
        text << "// " << lands[land] << " house: the house, then each upgrade's pieces\n";
        text << "// House=image,x,y   Upgrade=number 1..6,image,x,y   (screen pixels, top left)\n";
        text << "House=IMAGE_HOUSE_" << land << "," << hx << "," << hy << "\n";
        for (int u = 1; u <= 6; ++u) {
            // An upgrade without pieces ends the whole run. This land's table is not written then,
            // while those of earlier lands already are.
            if (pieces[u].empty()) {
                *error = "no pieces for upgrade " + std::to_string(u) + " of house " + std::to_string(land);
                return false;
            }
            const int n = static_cast<int>(pieces[u].size());
            for (int p = 0; p < n; ++p) {
                double x = 0, y = 0;
                PiecePlace(u, p, n, hx, hy, &x, &y);
                text << "Upgrade=" << u << "," << pieces[u][static_cast<size_t>(p)] << "," << std::lround(x) << ","
                     << std::lround(y) << "\n";
            }
        }
        if (!WriteText(data / HouseTableName(land), text.str(), error))
            return false;
    }
    return true;
}

} // namespace DataGen
