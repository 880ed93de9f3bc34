// Writes the binary seeds of the game's fuzz targets with the game's own
// writers (profiles, settings, hi-score tables, saved games) and path files
// as the level reader expects them, each valid one also cut short.
// Usage: game_fuzz_seeds SEED_FOLDER
#include "game/app/CProfileManager.h"
#include "game/app/HiScoreTables.h"
#include "game/app/UserSettings.h"
#include "game/engine/CBall.h"
#include "game/engine/CManager.h"
#include "game/engine/CWave.h"
#include "game/field/Board.h"
#include "tests/fuzz/GameFuzzWorld.h"
#include "tests/fuzz/SavedGameWorld.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const fs::path& folder, const std::string& name, const std::string& bytes)
{
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out << bytes;
    if (!out) {
        std::perror((folder / name).c_str());
        std::exit(1);
    }
}

// The whole file and its first part, cut inside the last record.
void PutWithCut(const fs::path& folder, const std::string& name, const std::string& bytes, size_t cutBy)
{
    Put(folder, name, bytes);
    Put(folder, name + "-cut", bytes.substr(0, bytes.size() > cutBy ? bytes.size() - cutBy : 0));
}

void WriteProfiles(const fs::path& seeds, const std::string& data)
{
    Talvo::CProfileManager manager;
    manager.m_DataPath = data;
    manager.SaveProfiles();
    Put(seeds, "empty-list", ReadAll(data + "/Profiles/Profiles.dat"));

    Talvo::CUserProfile first;
    first.SetUserName("Ann");
    first.SetGameMode(0);
    first.SetGame(12);
    first.SetGameScore(45600);
    const int gems[4] = {3, 1, 4, 1};
    first.SetDiamonds(gems);
    Talvo::CUserProfile second;
    second.SetUserName("Bj\xC3\xB8rn 2");
    second.SetGameMode(2);
    second.SetDifficult(2);
    second.SetRound(5, 9);
    second.SavedInGame(2, true);
    manager.m_Profiles = {first, second};
    manager.SaveProfiles();
    PutWithCut(seeds, "two-players", ReadAll(data + "/Profiles/Profiles.dat"), 100);
}

void WriteSettings(const fs::path& seeds, Talvo::GameApp& app, const std::string& data)
{
    app.mMusicVolume = 0.85;
    app.mSfxVolume = 0.29;
    app.mMuteCount = 3;
    app.mIsWindowed = true;
    app.mPreferredX = 120;
    app.mPreferredY = -40;
    app.mWaitForVSync = true;
    Talvo::SaveUserSettings(&app, data);
    PutWithCut(seeds, "windowed", ReadAll(data + "/Settings.dat"), 3);
    app.mIsWindowed = false;
    app.mMuteCount = 0;
    app.mWaitForVSync = false;
    Talvo::SaveUserSettings(&app, data);
    Put(seeds, "full-screen", ReadAll(data + "/Settings.dat"));
}

void WriteHiScores(const fs::path& seeds, const std::string& data)
{
    Talvo::HiScoreTables tables;
    tables.m_HiScoreFolder = data + "/Profiles";
    std::srand(20240611);
    tables.LoadHiScore("HiScoreC.dat");  // no file: the default table, written
    PutWithCut(seeds, "default-table", ReadAll(data + "/Profiles/HiScoreC.dat"), 30);
    tables.m_HiScores.clear();
    tables.m_HiScores.emplace_back("Longer name of twenty", 9999999, 75, 3);
    tables.m_HiScores.back().m_Rounds = 40;
    tables.m_HiScores.emplace_back("", 0, 0, 0);
    tables.SaveHiScore("HiScoreSu.dat");
    Put(seeds, "two-entries", ReadAll(data + "/Profiles/HiScoreSu.dat"));
}

// A path file: the count as a little-endian float, then x, y per point.
std::string PathBytes(const std::vector<std::pair<float, float>>& points)
{
    std::string bytes;
    auto put = [&bytes](float value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
    put(static_cast<float>(points.size()));
    for (const auto& [x, y] : points) {
        put(x);
        put(y);
    }
    return bytes;
}

void WritePaths(const fs::path& seeds)
{
    PutWithCut(seeds, "straight", PathBytes({{100, 100}, {200, 100}, {300, 100}, {400, 100}}), 5);
    const std::string curve =
        PathBytes({{50, 500}, {50, 300}, {250, 100}, {400, 120}, {550, 140}, {760, 300}, {700, 480}});
    Put(seeds, "two-segments", curve);
    Put(seeds, "two-segments-two-paths", curve + "x");  // odd length: also the second path
}

// A fresh level of two chains, then the same with a held stone, a queued
// stone, a pteranodon and a falling gem.
void WriteSavedGames(const fs::path& seeds, const std::string& data)
{
    std::srand(20240611);
    auto field = TalvoFuzz::NewSavedGameField();
    field->LoadGame(TalvoFuzz::kSavedGamePlayer);
    Talvo::CManager& manager = *field->GetLevelManager();
    manager.InitMap();
    // As if rolled in for a while: the stones a pitch apart, the head well on.
    for (Talvo::CWave& wave : manager.mWaves) {
        double pos = 1000;
        for (Talvo::CBall& stone : wave.mBallsList) {
            stone.SetPosInCurve(pos > 0 ? pos : 0);
            pos -= 116.36;
        }
    }
    const std::string file = data + "/" + TalvoFuzz::kSavedGameFile;
    if (!field->SaveGame(TalvoFuzz::kSavedGamePlayer)) {
        std::perror(file.c_str());
        std::exit(1);
    }
    PutWithCut(seeds, "two-chains", ReadAll(file), 60);

    manager.mBallOnMachine = new Talvo::CBall(manager.mWaves.front().mBallsList.front());
    manager.mMachineQueue.push_back(new Talvo::CBall(manager.mWaves.back().mBallsList.front()));
    manager.AddPteranodon(6);
    field->EmitBonuses(400, 300);
    field->mBonusPosInPath1 = 300;
    if (!field->SaveGame(TalvoFuzz::kSavedGamePlayer)) {
        std::perror(file.c_str());
        std::exit(1);
    }
    PutWithCut(seeds, "held-queued-pteranodon-gem", ReadAll(file), 100);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path seeds = argv[1];
    Talvo::GameApp& app = TalvoFuzz::GameWorld();
    const std::string data = TalvoFuzz::DataFolder();
    WriteProfiles(seeds / "profiles", data);
    WriteSettings(seeds / "settings", app, data);
    WriteHiScores(seeds / "hiscore", data);
    WritePaths(seeds / "path_file");
    WriteSavedGames(seeds / "saved_game", data);
    return 0;
}
