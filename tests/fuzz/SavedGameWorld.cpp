/*
 * Writes a one-level game to the data folder once per process, points the application at it, and
 * builds play fields ready to load a saved game. SavedGameWorld prepares the disk files and swaps
 * in a resource manager that binds nothing, then resets the player's profile on every call.
 * NewSavedGameField calls it first, so a caller can ask for a field without any setup of its own.
 */
#include "tests/fuzz/SavedGameWorld.h"

#include "game/app/GameApp.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CManager.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "tests/fuzz/GameFuzzWorld.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace TalvoFuzz {

namespace {

// Binds every group's members to nothing: the readers need the level's
// description and paths, not its pictures.
class AllGroups : public Talvo::ResourceManager {
public:
    explicit AllGroups(Talvo::TalvoAppBase* app) : ResourceManager(app) {}
    bool LoadResources(const std::string& /*group*/) override { return true; }
    void DeleteResources(const std::string& /*group*/) override {}
    Talvo::SharedImageRef GetImageThrow(const std::string& /*id*/) override { return {}; }
    int GetSoundThrow(const std::string& /*id*/) override { return 0; }
};

// The leading 4 matches the four points that follow, all at height 100. That makes nine floats, 36
// bytes in the machine's own byte order.
void WritePath(const std::filesystem::path& file)
{
    std::string bytes;
    auto put = [&bytes](float value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
    put(4);
    for (float x : {100.0f, 200.0f, 300.0f, 400.0f}) {
        put(x);
        put(100);
    }
    std::ofstream(file, std::ios::binary) << bytes;
}

// The application's own manager, set aside while the world lives.
Talvo::ResourceManager* gSetAside = nullptr;

} // namespace

Talvo::GameApp& SavedGameWorld()
{
    Talvo::GameApp& app = GameWorld();
    static const bool ready = [&app] {
        const std::filesystem::path data = DataFolder();
        WritePath(data / "Paths" / "line.dat");
        WritePath(data / "Paths" / "linea.dat");
        std::ofstream(data / "Levels" / "Level1Set.txt")
            << "Path=line.dat\nSecondPath=1\nWaveLength=20\nBall=IMAGE_BALL_BLUE\nBall=IMAGE_BALL_RED\n"
               "Ball=IMAGE_BALL_GREEN\nBallsRequiredClassic=50\n";
        gSetAside = app.mResourceManager;
        app.mResourceManager = new AllGroups(&app);  // never deleted, like the world
        app.m_DataPath = DataFolder();
        app.m_ProfileManager.m_DataPath = DataFolder();
        return true;
    }();
    (void)ready;
    // Kept outside the once-only block because the application outlives each input: whatever a
    // resumed game did to the profile is undone here before the next field is built.
    app.m_UserProfile.SetUserName(kSavedGamePlayer);
    app.m_UserProfile.SetGameMode(0);
    app.m_UserProfile.SetBonusLvl(false);
    app.m_UserProfile.SetGame(0);
    app.m_UserProfile.SavedInGame(0, true);
    return app;
}

std::unique_ptr<Talvo::Board> NewSavedGameField()
{
    Talvo::GameApp& app = SavedGameWorld();
    auto field = std::make_unique<Talvo::Board>(&app);
    auto* manager = new Talvo::CManager(&app);
    field->mLevelManager = manager;
    manager->LoadMachine();
    manager->mMagnet = new Talvo::CMagnet();
    manager->mGameMode = 0;
    // The manager keeps a plain pointer to the board. It stays valid when the unique_ptr is
    // returned, since only the pointer moves and not the board, but it must not be used after the
    // field is destroyed.
    manager->mBoard = field.get();
    manager->mLevel->SetActualLevel(0);
    return field;
}

} // namespace TalvoFuzz
