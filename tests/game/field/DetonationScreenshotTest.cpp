// The bonus round's detonation of many stones drawn by the software path
// with the game's own particle images: the picture through the fast span
// loops is the picture through the one-pixel reference loops, pixel for
// pixel. Kept as a PNG in the build folder for a person to look at.
#include "game/field/Board.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/PixelRows.h"
#include "tests/support/ScreenshotFixture.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace Talvo;

class DetonationScreenshotTest : public TalvoTest::ScreenshotFixture {
protected:
    DetonationScreenshotTest() : ScreenshotFixture(KRAVELLA_DATA_DIR) {}
    ~DetonationScreenshotTest() override { Talvo::gReferenceBlitters = false; }
};

TEST_F(DetonationScreenshotTest, FastLoopsDrawTheReferencePicture)
{
    ASSERT_NO_FATAL_FAILURE(Load({"Init", "Game"}));
    mApp->Set3DAcclerated(false, true);
    ASSERT_FALSE(mApp->Is3DAccelerated());

    // Stones of every colour exploding over the field, one update in: dust,
    // flashes and turned, tinted rocks of every size, many overlapping.
    Board board;
    srand(1234);
    for (int i = 0; i < 40; ++i)
        board.EmitBallExlosion(40 + (i * 37) % 720, 60 + (i * 53) % 480, 58 + i % 6);
    board.UpdateParticles(100.0f / 60);
    ASSERT_GT(board.mParticles.size(), 1000u);

    bool reference = false;
    mScreen = std::make_unique<TalvoTest::PictureWidget>([&](Graphics* g) {
        g->SetColor(Color(20, 30, 40));
        g->FillRect(TRect<int>(0, 0, 800, 600));
        Talvo::gReferenceBlitters = reference;
        board.DrawParticles(g);
        Talvo::gReferenceBlitters = false;
    });
    // Frame ten through the reference loops, the next one through the fast
    // loops; the particles do not move in between.
    TalvoTest::SceneApp& app = *mApp;
    std::vector<uint32_t> referenceFrame;
    app.mWidgetManager->AddWidget(mScreen.get());
    app.mAfterStep = [this] { mClock.Advance(1); };
    app.mOnUpdate = [&] {
        mScreen->MarkDirty();
        if (app.mUpdateCount == 10) {
            reference = true;
            app.CaptureNextPresent();
        } else if (app.mCaptures == 1 && referenceFrame.empty()) {
            referenceFrame = app.mFrame;
            reference = false;
            app.CaptureNextPresent();
        }
        if (app.mCaptures == 2 || app.mUpdateCount > 2000)
            app.Shutdown();
    };
    app.Start();
    ASSERT_EQ(app.mCaptures, 2) << "both frames were captured";
    Keep(std::string(SCREENSHOT_DIR) + "/detonation_software.png");
    EXPECT_TRUE(mBox.mShown.empty());

    ASSERT_EQ(referenceFrame.size(), app.mFrame.size());
    size_t differing = 0;
    for (size_t i = 0; i < referenceFrame.size(); ++i)
        differing += referenceFrame[i] != app.mFrame[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "pixels the fast loops draw otherwise";
    EXPECT_GT(ColoursIn(0, 0, 800, 600), 1000u) << "the particles are drawn";
    board.DeleteParticles();
}

} // namespace
