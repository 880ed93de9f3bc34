/*
 * Prepares the game application for tests with sound off and a single RecordingSoundManager,
 * reachable both as the base's mSoundManager and under its own type.
 */
#include "tests/support/TestGameApp.h"

#include "tests/support/RecordingSoundManager.h"

namespace TalvoTest {

TestGameApp::TestGameApp()
{
    mProductTitle = "Kravella!";
    mWindowTitle = mProductTitle;
    mRegKey = "Quorrin\\TalvoAppFramework\\Kravella";
    mWidth = 800;
    mHeight = 600;
    mLoadOnStart = false;
    mDisplayPacedUpdates = true;
    mNoSound = true;
    mRecordingSounds = new RecordingSoundManager();
    mSoundManager = mRecordingSounds;
}

} // namespace TalvoTest
