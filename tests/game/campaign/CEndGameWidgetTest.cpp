// The end-of-game box over a real hi-score screen in the widget manager:
// its keys close it and the table gets its buttons and keys back.
#include "game/campaign/CEndGameWidget.h"

#include "game/controls/CFrameButton.h"
#include "game/screens/HiScoreScreen.h"
#include "talvoappframework/widgets/KeyCodes.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/game/campaign/CampaignFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Talvo::CEndGameWidget;
using Talvo::HiScoreScreen;

// A key that must close the box, with the name its test gets.
struct CloseCase {
    const char*     name;
    Talvo::KeyCode  key;
};

const CloseCase kCloseCases[] = {
    {"Enter", Talvo::KEYCODE_RETURN},
    {"Escape", Talvo::KEYCODE_ESCAPE},
};

class CEndGameWidgetTest : public TalvoTest::CampaignFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CEndGameWidgetTest, AKeyClosesTheBoxAndTheTableTakesItsKeysBack)
{
    int left = 0;
    // The callback counts how often the table is left. It holds a reference to the local counter,
    // so the screen must not outlive this test body.
    auto* screen = new HiScoreScreen(mApp.get(), mApp.get(), [&left](HiScoreScreen*) { ++left; });
    screen->AddEndGameWidget();
    CEndGameWidget* box = screen->m_EndGameWidget;
    ASSERT_NE(box, nullptr);
    // The box is added before the screen joins the manager, so the focus check below covers the
    // joining itself.
    mApp->AddScreen(screen);
    Talvo::WidgetManager& manager = *mApp->mWidgetManager;
    EXPECT_EQ(manager.mFocusWidget, box) << "the box takes the keys as the screen joins";
    EXPECT_TRUE(screen->m_NextButton->mDisabled);

    // Keys go through the manager and reach the widget with the focus: the box now, the table on
    // the second press.
    manager.KeyDown(GetParam().key);
    EXPECT_EQ(screen->m_EndGameWidget, nullptr);
    // After closing, the box pointer is only compared and nothing is read through it.
    EXPECT_FALSE(screen->HasWidget(box));
    EXPECT_FALSE(screen->m_NextButton->mDisabled);
    // This matters most in the Escape case, where the same key would also leave the table if it
    // were handled twice.
    EXPECT_EQ(left, 0) << "the key that closed the box did not leave the table";
    EXPECT_EQ(manager.mFocusWidget, screen);

    manager.KeyDown(Talvo::KEYCODE_ESCAPE);
    EXPECT_EQ(left, 1) << "Escape now leaves the table";
    mApp->mWidgetManager->RemoveWidget(screen);
    delete screen;
    mApp->ProcessSafeDeleteList();
}

INSTANTIATE_TEST_SUITE_P(EndGame, CEndGameWidgetTest, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
