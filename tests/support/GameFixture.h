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
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace TalvoTest {

/// The one seed of rand() for every engine test.
constexpr unsigned kGameTestSeed = 20240611;

/// Writes the straight four-point fixture path, (100, 100) to (400, 100),
/// as folder/Paths/line.dat and gives its name under the resource folder.
inline std::string WriteStraightPath(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "Paths");
    const std::vector<std::pair<float, float>> straight = {{100, 100}, {200, 100}, {300, 100}, {400, 100}};
    float count = 4;
    std::string bytes(reinterpret_cast<const char*>(&count), 4);
    for (const auto& [x, y] : straight) {
        bytes.append(reinterpret_cast<const char*>(&x), 4);
        bytes.append(reinterpret_cast<const char*>(&y), 4);
    }
    std::ofstream(folder / "Paths" / "line.dat", std::ios::binary) << bytes;
    return "Paths\\line.dat";
}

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
