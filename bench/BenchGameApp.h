#pragma once
// The game application as the benchmarks run it: no sound card or music
// library, the working folder kept, the "Game" group loaded up front in
// place of the start-up screens; and the process's CPU clock beside the wall.
#include "game/app/GameApp.h"
#include "game/res/Res.h"
#include "game/screens/CommScreen.h"
#include "game/screens/Przesuwacz.h"
#include "game/screens/Zwieracz.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/sound/MACDIRECTSOUND.h"
#include "talvoappframework/sound/MusicInterface.h"
#include "talvoappframework/sound/SoundMixer.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <chrono>
#include <memory>
#include <string>

#include <ctime>

/// The game application without a sound card or music library: effects
/// mix into memory, and the working folder stays.
class BenchGameApp : public Talvo::GameApp {
public:
    BenchGameApp() { mNoSound = true; }

    bool ChangeDirHook(const char* /*dir*/) override { return true; }
    Talvo::SoundManager* CreateSoundManager(Talvo::HWND /*window*/, bool altLoader) override
    {
        return new Talvo::DSoundManager(altLoader, new MACDIRECTSOUND(mMixer));
    }
    Talvo::MusicInterface* CreateMusicInterface(Talvo::HWND /*window*/) override
    {
        return new Talvo::MusicInterface();
    }

    /// Init with or without 3-D; then the "Game" group loaded and bound
    /// and the logo screen gone. "" when all went well, else the reason.
    std::string InitWithGame(bool with3D)
    {
        // Without 3-D the game's own choice stands: software drawing over llvmpipe.
        if (with3D)
            mSoftwareOverSoftwareGL = false;
        Init();
        if (!mInitialized || mShutdown || mDDInterface == nullptr)
            return "Init failed";
        if (!with3D)
            Set3DAcclerated(false, true);
        if (Is3DAccelerated() != with3D)
            return "the display did not take the asked 3-D mode";
        if (!mResourceManager->LoadResources("Game") || !Talvo::ExtractResourcesByName(mResourceManager, "Game"))
            return "group Game: " + mResourceManager->GetErrorText();
        m_ResourcesLoaded = true;
        m_Przesuwacz->Init();
        m_Zwieracz->Init();
        if (m_CommScreen != nullptr) {
            mWidgetManager->RemoveWidget(m_CommScreen);
            SafeDeleteWidget(m_CommScreen);
            m_CommScreen = nullptr;
            ProcessSafeDeleteList();
        }
        return "";
    }

    /// The current player at Classic's `level`, with every help screen seen.
    static void MakeClassicPlayer(Talvo::CUserProfile& player, int level)
    {
        player.m_IsCurrent = 1;
        player.SetGameMode(0);
        player.m_ClassicLevel = level;
        player.m_LevelsAvailable = level + 1;
        player.m_ShowHowToPlay = player.m_ShowBonusRoundHelp = player.m_ShowStrategyHelp = 0;
        player.m_ShowAfterBonusHint = 0;
    }

    /// The stored player `name` (made when there is none) in Classic at
    /// level index `level`, past the help boxes; the window shown and the
    /// application running, as after the start-up screens.
    void StartClassicPlayer(const char* name, int level)
    {
        if (m_ProfileManager.GetNrOfProfiles() == 0)
            m_ProfileManager.AddProfile(name);
        m_UserProfile = m_ProfileManager.m_Profiles.front();
        MakeClassicPlayer(m_UserProfile, level);
        m_ProfileManager.UpdateProfile(m_UserProfile, true, false);
        mWindow->Show();
        mRunning = true;
    }

private:
    std::shared_ptr<Talvo::SoundMixer> mMixer = std::make_shared<Talvo::SoundMixer>();
};

/// Wall and process CPU time of a stretch, in milliseconds. The process's
/// CPU counts every thread, llvmpipe's workers among them.
struct Stamp {
    std::chrono::steady_clock::time_point mWall = std::chrono::steady_clock::now();
    double mCpu = CpuMs();

    static double CpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }
    double WallSince() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mWall).count();
    }
    double CpuSince() const { return CpuMs() - mCpu; }
};
