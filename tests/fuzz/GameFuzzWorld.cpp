/*
 * Builds the surroundings the game's readers need, once per process. GameWorld installs the silent
 * message box, empties the game's folders and registers the resource folder before it constructs
 * the application, so all of these are in place when the constructor runs.
 */
#include "tests/fuzz/GameFuzzWorld.h"

#include "PakLib/ResourceFolder.h"
#include "talvoappframework/platform/HostServices.h"
#include "talvoappframework/platform/MessageBoxHost.h"
#include "tests/fuzz/FuzzFile.h"

#include <filesystem>

namespace TalvoFuzz {

namespace {

// Designer warnings and error boxes must never wait for a player.
class SilentMessageBox : public Talvo::MessageBoxHost {
public:
    int Show(const Talvo::MessageBoxRequest&) override { return 1; }
};

class FuzzGameApp : public Talvo::GameApp {
public:
    FuzzGameApp()
    {
        mProductTitle = "Kravella!";
        mRegKey = "Quorrin\\TalvoAppFramework\\Kravella";
        mNoSound = true;
    }
    // Reports success without changing the current folder.
    bool ChangeDirHook(const char* /*dir*/) override { return true; }
};

} // namespace

std::string DataFolder()
{
    return TempFolder();
}

void ResetFolder(const char* name)
{
    const std::filesystem::path folder = std::filesystem::path(DataFolder()) / name;
    std::error_code ignored;
    // Removal errors are ignored, but create_directories throws if the folder cannot be made.
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
}

Talvo::GameApp& GameWorld()
{
    // Static because the host is given its address, which must stay valid after this call returns.
    static SilentMessageBox box;
    static FuzzGameApp* app = [] {
        Talvo::HostServices::SetMessageBoxHost(&box);
        for (const char* name : {"Data", "Levels", "Paths", "Profiles"})
            ResetFolder(name);
        Talvo::SetResourceFolder(DataFolder() + "/");
        return new FuzzGameApp();  // never deleted: the readers may reach it up to exit
    }();
    return *app;
}

} // namespace TalvoFuzz
