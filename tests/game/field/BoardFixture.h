#pragma once
#include "PakLib/ResourceFolder.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CManager.h"
#include "game/engine/TObject.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/platform/HostCursor.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/MemoryDisplay.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace TalvoTest {

/// The system cursor as the play field leaves it, with every call in order.
class RecordingCursor : public Talvo::HostCursor {
public:
    void SetShape(Talvo::CursorShape /*shape*/) override {}
    void Warp(int x, int y) override { mCalls.push_back("Warp " + std::to_string(x) + "," + std::to_string(y)); }
    void SetDetached(bool detached) override
    {
        mDetached = detached;
        mCalls.push_back(detached ? "Detach" : "Attach");
    }
    void SetVisible(bool visible) override
    {
        mVisible = visible;
        mCalls.push_back(visible ? "Show" : "Hide");
    }
    bool IsVisible() override { return mVisible; }

    std::vector<std::string> mCalls;
    bool mVisible = true;
    bool mDetached = false;
};

/// Loads every group at once and binds its members to no picture.
class LevelResources : public Talvo::ResourceManager {
public:
    explicit LevelResources(Talvo::TalvoAppBase* app) : ResourceManager(app) {}
    bool LoadResources(const std::string& group) override
    {
        mLoaded.push_back(group);
        return true;
    }
    void DeleteResources(const std::string& /*group*/) override {}
    Talvo::SharedImageRef GetImageThrow(const std::string& /*id*/) override { return {}; }
    int GetSoundThrow(const std::string& /*id*/) override { return 0; }
    std::vector<std::string> mLoaded;
};

/// A scenery sprite that writes its name into a log when drawn, and draws
/// its marker image so that the canvas shows where it came.
class LoggingSprite : public Talvo::TObject {
public:
    LoggingSprite(std::vector<std::string>* log, std::string name, Talvo::Image* marker = nullptr)
        : mLog(log), mName(std::move(name)), mMarker(marker)
    {
    }
    void Draw(Talvo::Graphics* g) override
    {
        mLog->push_back(mName);
        if (mMarker != nullptr)
            g->DrawImage(mMarker, 0, 0);
    }

private:
    std::vector<std::string>* mLog;
    std::string               mName;
    Talvo::Image*             mMarker;
};

/// The real play field with its effects recorded (RecordingBoard), the
/// drawing steps of other parts written into a log, and its saves counted.
class LoggedBoard : public RecordingBoard {
public:
    void DrawSkullOfDoomBootm(Talvo::Graphics* /*g*/) override { mLog.push_back("skull bottom"); }
    void DrawSkullOfDoom(Talvo::Graphics* /*g*/, short /*path*/) override { mLog.push_back("skulls"); }
    void DrawMeteors(Talvo::Graphics* /*g*/) override { mLog.push_back("meteors"); }
    void DrawWeather(Talvo::Graphics* /*g*/) override { mLog.push_back("weather"); }
    void DrawBallsInLayerUpper(Talvo::Graphics* g) override
    {
        mLog.push_back("upper stones");
        Board::DrawBallsInLayerUpper(g);
    }
    void DrawGame(Talvo::Graphics* g) override
    {
        mLog.push_back("game");
        Board::DrawGame(g);
    }
    void ExitSave() override { ++mSaves; }

    std::vector<std::string> mLog;
    int mSaves = 0;
};

/// Fixture data: the straight path (1111 points to the skull), level 1 of
/// three colours with a target of 99 stones, and bonus round 1 on the same
/// path; the recording cursor in place of the system one; the player in
/// Classic at level 0.
class BoardFixture : public GameFixture {
protected:
    BoardFixture() : mSavedFolder(Talvo::GetResourceFolder())
    {
        mImages.SetAll(16, 16);
        mFolder = std::filesystem::temp_directory_path() / ("kravella-board-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder / "Levels");
        Talvo::SetResourceFolder(mFolder.string() + "/");
        WriteStraightPath(mFolder);
        WriteLevel("Level1Set.txt", "");
        WriteLevel("Bonus1Set.txt", "");
        mSavedResources = mApp.mResourceManager;
        mResources = new LevelResources(&mApp);
        mApp.mResourceManager = mResources;
        Talvo::HostCursor::Set(&mCursor);
        int handle = 140;
        for (int* sound : {&Talvo::SOUND_BALL_SHOOT, &Talvo::SOUND_BALL_TAKE, &Talvo::SOUND_USE_SPEAR,
                           &Talvo::SOUND_USE_BULLET, &Talvo::SOUND_MATCH_NORMAL, &Talvo::SOUND_ROCK_HIT,
                           &Talvo::SOUND_PROGRESS_BAR_FULL, &Talvo::SOUND_PTERANODON_SHOUT,
                           &Talvo::SOUND_SCREEN_SHAKE})
            *sound = handle++;
        GiveMemoryDisplay();
        Talvo::CUserProfile& p = mApp.m_UserProfile;
        p.SetUserName("Tester");
        p.SetGameMode(0);
        p.SetDifficult(1);
        p.m_ClassicLevel = 0;
    }
    ~BoardFixture() override
    {
        for (Talvo::Board* board : mBoards) {
            if (mApp.mWidgetManager->HasWidget(board))
                mApp.mWidgetManager->RemoveWidget(board);
            delete board;
        }
        mApp.mResourceManager = mSavedResources;
        delete mResources;
        Talvo::HostCursor::Set(nullptr);
        Talvo::SetResourceFolder(mSavedFolder);
        std::filesystem::remove_all(mFolder);
    }

    /// The boxes and result screens make images, which need the display's
    /// 32-bit pixel format but no window.
    void GiveMemoryDisplay()
    {
        TalvoTest::GiveMemoryDisplay(mApp);
    }

    void WriteLevel(const std::string& name, const std::string& extra)
    {
        std::ofstream(mFolder / "Levels" / name, std::ios::binary)
            << "Path=line.dat\n"
               "Ball=IMAGE_BALL_BLUE\nBall=IMAGE_BALL_RED\nBall=IMAGE_BALL_GREEN\n"
               "BallsRequiredClassic=99\n"
               "PowerupProb=0.2\n"
               "WaveLength=20\n"
               "WaveSpawn=2\n"
            << extra;
    }

    /// A board made as the screens make it, not yet shown.
    template <typename B = LoggedBoard>
    B* Make()
    {
        B* board = new B();
        board->mApp = &mApp;
        mBoards.push_back(board);
        return board;
    }

    /// A board that has joined the widget manager: its level is loaded and
    /// the intro armed.
    template <typename B = LoggedBoard>
    B* Join(bool retry = false)
    {
        B* board = Make<B>();
        board->mRetry = retry;
        mApp.mWidgetManager->AddWidget(board);
        return board;
    }

    void Tick(Talvo::Board* board, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            board->Update();
            board->UpdateF(1);
        }
    }

    /// Runs the fade, the launcher's slide and the path preview.
    void PlayIntro(Talvo::Board* board)
    {
        for (int i = 0; i < 2000 && !(board->mShowPathDone && !board->GetLevelManager()->mIntroRunning); ++i)
            Tick(board);
        ASSERT_TRUE(board->mShowPathDone);
        ASSERT_FALSE(board->GetLevelManager()->mIntroRunning);
    }

    std::string                  mSavedFolder;
    std::filesystem::path        mFolder;
    LevelResources*              mResources = nullptr;
    Talvo::ResourceManager*      mSavedResources = nullptr;
    RecordingCursor              mCursor;
    std::vector<Talvo::Board*>   mBoards;  // owned
};

} // namespace TalvoTest
