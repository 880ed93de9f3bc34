#pragma once
#include "game/app/GameApp.h"  // base class

namespace TalvoTest {

class RecordingSoundManager;

/// The game application without a window, a display or audio: the game's
/// constructor values, and a recording sound manager in place of the real
/// one. Sets gGameApp for as long as it lives. Build it inside
/// ScopedHostFakes so that time comes from the fake clock.
class TestGameApp : public Talvo::GameApp {
public:
    TestGameApp();

    bool ChangeDirHook(const char* /*dir*/) override { return true; }

    RecordingSoundManager* Sounds() const { return mRecordingSounds; }

private:
    RecordingSoundManager* mRecordingSounds;  // owned by the base as mSoundManager
};

} // namespace TalvoTest
