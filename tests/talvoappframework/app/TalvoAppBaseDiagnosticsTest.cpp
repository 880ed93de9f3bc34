/*
 * Tests two helpers of a fully initialised application: the screenshot key and the clipboard. The
 * key test sends a window message, lets the application process its deferred queue and then looks
 * for the numbered PNG on disk. No real drawing takes place; DrawScreen puts a known image where
 * the display keeps its frame, and TearDown removes it again. The clipboard tests go through the
 * application's 8-bit text calls and, where a demo is involved, check the host's clipboard
 * directly.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "talvoappframework/platform/Clipboard.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestApp.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace Talvo;
using TalvoTest::TestApp;

class DiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removed before Init so that settings stored by an earlier run cannot affect this one.
        // Removing a file that does not exist is no error here.
        std::filesystem::remove(PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
        mApp.Init();
        ASSERT_NE(mApp.mDDInterface, nullptr);
    }

    // The frame as the screen image holds it after a draw.
    void DrawScreen()
    {
        auto* screen = new DDImage(mApp.mDDInterface);
        screen->Create(800, 600);
        uint32_t* bits = screen->GetBits();
        for (int i = 0; i < 800 * 600; ++i)
            bits[i] = 0xFF000000u | (static_cast<uint32_t>(i) * 7919u & 0xFFFFFFu);
        screen->BitsChanged();
        // The test allocated this image and frees it in TearDown, so a test may call this helper
        // only once.
        mApp.mDDInterface->mScreenImage = screen;
    }
    void TearDown() override
    {
        if (mApp.mDDInterface != nullptr) {
            delete mApp.mDDInterface->mScreenImage;
            // Cleared after the delete, because the application and its display are destroyed
            // later and must not find a dangling pointer.
            mApp.mDDInterface->mScreenImage = nullptr;
        }
    }

    void PressF11()
    {
        // The window procedure only queues the key, so nothing happens until the deferred messages
        // are processed.
        TalvoAppBase::WindowProc(mApp.mWindow, WM_KEYDOWN, 122, 0);
        mApp.ProcessDeferredMessages(false);
    }

    TalvoTest::ScopedHostFakes mFakes;
    TestApp mApp;
};

TEST_F(DiagnosticsTest, F11WithDebugKeysWritesTheNextNumberedShotOfTheFrame)
{
    const std::string folder = GetUserAppDataFolder() + "/_screenshots/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The files 7 and 12 make 13 the next number; a count of the files would give 3.
    ASSERT_TRUE(TalvoTest::WriteFile(folder + "image7.png", "x"));
    ASSERT_TRUE(TalvoTest::WriteFile(folder + "image12.png", "x"));
    DrawScreen();

    PressF11();
    EXPECT_FALSE(std::filesystem::exists(folder + "image13.png")) << "debug keys are off";

    mApp.mDebugKeysEnabled = true;
    // A backlog is planted so that the check below can see the shot clear it.
    mApp.mTimeBank = 120.0;
    PressF11();
    EXPECT_EQ(mApp.mTimeBank, 0.0) << "the time spent writing is no backlog";
    std::unique_ptr<ImageLib::Image> shot(ImageLib::GetImage(folder + "image13.png", false));
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->mWidth, 800);
    ASSERT_EQ(shot->mHeight, 600);
    const uint32_t* frame = mApp.mDDInterface->mScreenImage->GetBits();
    // Compares all 480000 pixels with alpha included, which works because DrawScreen made them
    // opaque.
    EXPECT_TRUE(std::equal(frame, frame + 800 * 600, shot->mBits));

    // The modifier is read from the widget manager's key state and not from the message, so it is
    // set there directly.
    mApp.mWidgetManager->mKeysDown[KEYCODE_SHIFT] = true;
    PressF11();
    EXPECT_FALSE(std::filesystem::exists(folder + "image14.png")) << "Shift+F11 takes no shot";
}

TEST_F(DiagnosticsTest, NoShotBeforeAnythingWasDrawn)
{
    const std::string folder = GetUserAppDataFolder() + "/_screenshots/";
    std::filesystem::remove_all(folder);
    mApp.TakeScreenshot();
    EXPECT_FALSE(std::filesystem::exists(folder)) << "no screen image, no folder, no file";
}

TEST_F(DiagnosticsTest, TextRoundTripsThroughTheHostClipboard)
{
    mApp.CopyToClipboard("abc");
    EXPECT_EQ(mApp.GetClipboard(), "abc");
    // The literal is split before the 5 because a hex escape takes in all hex digits that follow
    // it.
    mApp.CopyToClipboard("caf\xE9 \xA3" "5");
    EXPECT_EQ(mApp.GetClipboard(), "caf\xE9 \xA3" "5") << "8-bit text survives the host's UTF-8";
    // The explicit length puts the zero byte and the text after it into the string; the plain
    // literal would already end at ab.
    mApp.CopyToClipboard(std::string("ab\0cd", 5));
    EXPECT_EQ(mApp.GetClipboard(), "ab") << "a zero byte ends the text";
}

TEST_F(DiagnosticsTest, ALargePasteComesBackWhole)
{
    // Longer than the 16-bit length of the demo stream's strings.
    std::string text(70000, 'x');
    text[69999] = 'y';
    mApp.CopyToClipboard(text);
    EXPECT_EQ(mApp.GetClipboard(), text);
}

TEST_F(DiagnosticsTest, CopyingWhileADemoPlaysLeavesTheClipboardAlone)
{
    mApp.CopyToClipboard("before");
    mApp.mDemoPlaying = true;
    mApp.CopyToClipboard("during");
    // Playback is switched off before the check, and the text is read from the host itself, so the
    // result does not depend on how the application reads its clipboard during a demo.
    mApp.mDemoPlaying = false;
    std::string text;
    ASSERT_TRUE(GetHostClipboardText(&text));
    EXPECT_EQ(text, "before");
}

} // namespace
