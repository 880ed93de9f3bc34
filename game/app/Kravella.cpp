// The game's entry function.
#include "PakLib/ResourceFolder.h"
#include "game/app/GameApp.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "talvoappframework/platform/WindowShell.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Talvo {
/// The desktop API's instance handle: nothing on this host reads it, but
/// start-up sets it before anything else, as the desktop entry does.
void* gHInstance = nullptr;
} // namespace Talvo

namespace {

// The host falls back to a driver that shows nothing when no display can
// be reached; only someone who asks for it by name gets one.
bool DisplayCanBeShown(const std::string& driver)
{
    if (driver != "offscreen" && driver != "dummy")
        return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked != nullptr && driver == asked;
}

} // namespace

int main()
{
    Talvo::gHInstance = reinterpret_cast<void*>(0xDEADBEEF);

    if (!Talvo::InitHostVideo()) {
        std::fprintf(stderr, "kravella: no display can be opened: %s\n", Talvo::GetHostError().c_str());
        return 1;
    }
    const std::string driver = Talvo::GetHostVideoDriver();
    if (!DisplayCanBeShown(driver)) {
        std::fprintf(stderr, "kravella: no display can be opened (only the \"%s\" video driver, which shows nothing)\n",
                     driver.c_str());
        return 1;
    }
    Talvo::SetResourceFolder(Talvo::GetDefaultResourceFolder());

    auto* app = new Talvo::GameApp();
    app->Init();
    app->Start();
    // Read before the destructor: its saves may fail, which the player is
    // told of, but a run that ended by itself still succeeded.
    const int status = app->mExitStatus;
    delete app;
    return status;
}
