#pragma once
#include "talvoappframework/graphics/Graphics.h"
#include "tests/support/RecordingBoard.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/RecordingSoundManager.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/StubImages.h"
#include "tests/support/TestGameApp.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace TalvoTest {

/// The one seed of rand() for every engine test.
constexpr unsigned kGameTestSeed = 20240611;

/// The engine's headless world: host fakes with the fake clock, the game
/// application with its recording sound manager (gGameApp), a recording
/// play field, a drawing context on a recording canvas, an empty resource
/// table to fill with stub images, and rand() seeded.
class GameFixture : public ::testing::Test {
protected:
    GameFixture()
    {
        srand(kGameTestSeed);
        // The board's construction stops the shake tags; tests read the
        // stops their own steps make.
        Sounds().mStopped.clear();
    }

    ScopedHostFakes  mHost;
    ScopedStubImages mImages;
    TestGameApp      mApp;
    RecordingBoard   mBoard;
    RecordingCanvas  mCanvas;
    Talvo::Graphics  mGraphics{&mCanvas};

    RecordingSoundManager& Sounds() { return *mApp.Sounds(); }
};

} // namespace TalvoTest
