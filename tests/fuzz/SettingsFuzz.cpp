// A settings file from raw bytes, applied to the game application. Values
// read are written back and read again: the same settings, volumes within
// the one percent the writer cuts.
#include "game/app/UserSettings.h"

#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/GameFuzzWorld.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Applied {
    double music, sfx;
    int    mute, x, y;
    bool   windowed, vsync;
};

Applied Read(const Talvo::TalvoAppBase& app)
{
    return {app.mMusicVolume, app.mSfxVolume, app.mMuteCount, app.mPreferredX, app.mPreferredY, app.mIsWindowed,
            app.mWaitForVSync};
}

bool InRange(double volume)
{
    return volume >= 0.0 && volume <= 1.0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Talvo::GameApp& app = TalvoFuzz::GameWorld();
    (void)TalvoFuzz::WriteInput(data, size, "Settings.dat");
    const std::string folder = TalvoFuzz::DataFolder();
    if (Talvo::ReadUserSettings(&app, folder) != 0)
        return 0;
    const Applied first = Read(app);
    if (!InRange(first.music) || !InRange(first.sfx) || (first.mute != 0 && first.mute != 1))
        std::abort();
    if (Talvo::SaveUserSettings(&app, folder) != 0 || Talvo::ReadUserSettings(&app, folder) != 0)
        std::abort();
    const Applied again = Read(app);
    if (std::fabs(again.music - first.music) > 0.011 || std::fabs(again.sfx - first.sfx) > 0.011 ||
        again.mute != first.mute || again.x != first.x || again.y != first.y || again.windowed != first.windowed ||
        again.vsync != first.vsync)
        std::abort();
    return 0;
}
