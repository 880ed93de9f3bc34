// The three screen transitions over plain screens, tick by tick.
#include "game/app/GameApp.h"
#include "game/screens/FadeWidget.h"
#include "game/screens/Przesuwacz.h"
#include "game/screens/WideScrennBars.h"
#include "game/screens/Zwieracz.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/support/ScopedHostFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Talvo::Widget;

// Turns sound off, and its ChangeDirHook reports success without touching the working directory.
class HeadlessGameApp : public Talvo::GameApp {
public:
    HeadlessGameApp() { mNoSound = true; }
    bool ChangeDirHook(const char* /*dir*/) override { return true; }
};

// Sets the caller's flag from its destructor, so a test can tell a deleted screen from one merely
// taken off the manager. The flag must outlive the screen, hence fixture members and not locals in
// the tests.
class WitnessScreen : public Widget {
public:
    explicit WitnessScreen(bool* deleted) : mDeleted(deleted) { Resize(0, 0, 800, 600); }
    ~WitnessScreen() override { *mDeleted = true; }

private:
    bool* mDeleted;
};

// Each test starts with mOld shown and mNew still outside the manager. No main loop runs, so the
// tests tick an overlay by calling Update and carry out deferred deletions by calling
// ProcessSafeDeleteList themselves.
class TransitionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mApp = std::make_unique<HeadlessGameApp>();
        mOld = new WitnessScreen(&mOldDeleted);
        mNew = new WitnessScreen(&mNewDeleted);
        mApp->AddScreen(mOld);
    }
    void TearDown() override
    {
        if (!mNewDeleted && !Shown(mNew))
            delete mNew;  // never handed over
        // Reset here and not left to the member destructors: the flags are declared after mApp and
        // would end before it, while a screen dying with the app still writes to its flag.
        mApp.reset();
    }

    bool Shown(Widget* screen) const { return mApp->mWidgetManager->HasWidget(screen); }
    /// Screens lie below every overlay.
    bool BelowTheOverlays(Widget* screen) const
    {
        // Only m_WideScrennBars is compared; the order of the other overlays is not checked.
        return mApp->mWidgetManager->IsBelow(screen, mApp->m_WideScrennBars);
    }

    // Declared before mApp, so the fakes are in place when the app is built and outlast it.
    TalvoTest::ScopedHostFakes       mFakes;
    std::unique_ptr<HeadlessGameApp> mApp;
    WitnessScreen*                   mOld = nullptr;  // owned by the manager while shown
    WitnessScreen*                   mNew = nullptr;
    bool                             mOldDeleted = false;
    bool                             mNewDeleted = false;
    bool                             mThirdDeleted = false;
};

TEST_F(TransitionsTest, FadeGoesToBlackSwapsThenClearsAndDefersTheOldScreensDeletion)
{
    Talvo::FadeWidget& fade = *mApp->m_FadeWidget;
    EXPECT_FALSE(fade.mMouseVisible) << "idle, the fade lets the mouse through";
    fade.RunTrasition(mOld, mNew);
    EXPECT_TRUE(fade.mMouseVisible) << "running, it takes the clicks";
    EXPECT_EQ(fade.GetAlpha(), 0);

    // Counting from 1 makes kFadeTicks - 1 updates, one short of the swap.
    for (int tick = 1; tick < Talvo::FadeWidget::kFadeTicks; ++tick)
        fade.Update();
    EXPECT_GT(fade.GetAlpha(), 240);
    EXPECT_TRUE(Shown(mOld));
    EXPECT_FALSE(Shown(mNew));

    fade.Update();  // full black: the swap
    EXPECT_FALSE(Shown(mOld));
    EXPECT_FALSE(mOldDeleted) << "handed to the deferred deletion";
    ASSERT_TRUE(Shown(mNew));
    EXPECT_TRUE(BelowTheOverlays(mNew));
    EXPECT_EQ(mApp->mWidgetManager->mFocusWidget, mNew);
    EXPECT_EQ(fade.GetAlpha(), 255);
    // The old screen left the manager at the swap, but its destructor runs only in this call.
    mApp->ProcessSafeDeleteList();
    EXPECT_TRUE(mOldDeleted);

    // Clearing takes as many ticks as darkening did, so this full count ends at alpha 0.
    for (int tick = 0; tick < Talvo::FadeWidget::kFadeTicks; ++tick)
        fade.Update();
    EXPECT_FALSE(fade.IsRunning());
    EXPECT_EQ(fade.GetAlpha(), 0);
    EXPECT_FALSE(fade.mMouseVisible);
    EXPECT_FALSE(mNewDeleted);
}

/// A screen that gives the focus to one of its controls as it joins, as a
/// name-entry box does.
class ScreenWithField : public WitnessScreen {
public:
    explicit ScreenWithField(bool* deleted) : WitnessScreen(deleted)
    {
        mField = new Widget();
        mField->Resize(100, 100, 200, 30);
        AddWidget(mField);
    }
    ~ScreenWithField() override { RemoveAllWidgets(true, false); }
    void AddedToManager(Talvo::WidgetManager* manager) override
    {
        // The base call comes first, so the screen has joined the manager before the focus is
        // moved to its field.
        Widget::AddedToManager(manager);
        manager->SetFocus(mField);
    }
    Widget* mField;
};

// The fade test expects the focus on the new screen itself, since a WitnessScreen sets none. Here
// the screen picks its field while joining, and the transition must not take the focus back
// afterwards. mNew is not used, so TearDown deletes it.
TEST_F(TransitionsTest, AScreenShownKeepsTheFocusItGaveToItsOwnControl)
{
    auto* screen = new ScreenWithField(&mThirdDeleted);
    Talvo::Przesuwacz& slide = *mApp->m_Przesuwacz;
    slide.RunTrasition(mOld, screen, true);
    // The tick limit keeps a slide that never ends from hanging the test; normally IsRunning stops
    // the loop first.
    for (int tick = 0; tick <= Talvo::Przesuwacz::kSlideTicks + 2 && slide.IsRunning(); ++tick)
        slide.Update();
    ASSERT_TRUE(Shown(screen));
    EXPECT_EQ(mApp->mWidgetManager->mFocusWidget, screen->mField);
}

TEST_F(TransitionsTest, ShutterDeletesTheOldScreenAtOnceWhenItCloses)
{
    Talvo::Zwieracz& shutter = *mApp->m_Zwieracz;
    shutter.RunTrasition(mOld, mNew);
    // Makes kMoveTicks - 1 updates, so the shutters are one tick short of meeting and the old
    // screen must still exist.
    for (int tick = 1; tick < Talvo::Zwieracz::kMoveTicks; ++tick)
        shutter.Update();
    EXPECT_LT(shutter.GetClosed(), 1.0f);
    EXPECT_FALSE(mOldDeleted);

    // No ProcessSafeDeleteList call follows: unlike the fade and the slide, the shutter runs the
    // destructor within this Update. From here on mOld must not be dereferenced.
    shutter.Update();
    EXPECT_TRUE(mOldDeleted) << "deleted when the shutters meet, not deferred";
    EXPECT_TRUE(Shown(mNew));
    EXPECT_TRUE(BelowTheOverlays(mNew));
    EXPECT_FLOAT_EQ(shutter.GetClosed(), 1.0f);

    // What remains is the hold while closed and then the opening, which takes kMoveTicks just as
    // the closing did.
    for (int tick = 0; tick < Talvo::Zwieracz::kHoldTicks + Talvo::Zwieracz::kMoveTicks; ++tick)
        shutter.Update();
    EXPECT_FALSE(shutter.IsRunning());
    EXPECT_FLOAT_EQ(shutter.GetClosed(), 0.0f);
    EXPECT_FALSE(shutter.mMouseVisible);
}

class SlideTest : public TransitionsTest, public ::testing::WithParamInterface<bool> {};

// Both screens move together and stay 800 apart, the picture's width. From the left the new one
// goes from -800 to 0 while the old one is pushed right; from the right the signs are mirrored.
TEST_P(SlideTest, NewScreenFollowsTheStoneInAndTheOldOneGoesWhenItHasCrossed)
{
    const bool fromLeft = GetParam();
    Talvo::Przesuwacz& slide = *mApp->m_Przesuwacz;
    slide.RunTrasition(mOld, mNew, fromLeft);
    ASSERT_TRUE(Shown(mNew)) << "the new screen shows behind the stone from the start";
    EXPECT_TRUE(BelowTheOverlays(mNew));
    EXPECT_EQ(mNew->mX, fromLeft ? -800 : 800);
    EXPECT_EQ(mOld->mX, 0);

    for (int tick = 0; tick < Talvo::Przesuwacz::kSlideTicks / 2; ++tick)
        slide.Update();
    // Halfway across 800 the stone is at 400 in both directions. From the left, the new screen is
    // at -800 + 400 = -400 and the old one at 0 + 400 = 400.
    EXPECT_EQ(slide.GetStoneX(), 400);
    EXPECT_EQ(mNew->mX, fromLeft ? -400 : 400);
    EXPECT_EQ(mOld->mX, fromLeft ? 400 : -400);

    // Starts where the first loop stopped, so the two make exactly kSlideTicks updates however the
    // halving rounds.
    for (int tick = Talvo::Przesuwacz::kSlideTicks / 2; tick < Talvo::Przesuwacz::kSlideTicks; ++tick)
        slide.Update();
    EXPECT_FALSE(slide.IsRunning());
    EXPECT_EQ(mNew->mX, 0);
    EXPECT_FALSE(Shown(mOld));
    EXPECT_FALSE(mOldDeleted);
    mApp->ProcessSafeDeleteList();
    EXPECT_TRUE(mOldDeleted);
}

INSTANTIATE_TEST_SUITE_P(Transitions, SlideTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "FromLeft" : "FromRight"); });

TEST_F(TransitionsTest, ASecondTransitionFinishesTheFirstSwapAtOnce)
{
    auto* third = new WitnessScreen(&mThirdDeleted);
    Talvo::FadeWidget& fade = *mApp->m_FadeWidget;
    fade.RunTrasition(mOld, mNew);
    fade.Update();
    // The first fade has had one tick and is far from its swap. It must make that swap now, or
    // mNew, the screen this second transition leaves, would not be in the manager.
    fade.RunTrasition(mNew, third);
    EXPECT_FALSE(Shown(mOld));
    EXPECT_TRUE(Shown(mNew)) << "the first swap was made";
    // Runs just to the second swap, not to the end of the fade. Both replaced screens are then out
    // of the manager, and one ProcessSafeDeleteList call is enough for them.
    for (int tick = 0; tick < Talvo::FadeWidget::kFadeTicks; ++tick)
        fade.Update();
    EXPECT_FALSE(Shown(mNew));
    EXPECT_TRUE(Shown(third));
    mApp->ProcessSafeDeleteList();
    EXPECT_TRUE(mOldDeleted);
    EXPECT_TRUE(mNewDeleted);
    EXPECT_FALSE(mThirdDeleted);
}

struct RepaintCase {
    const char* name;
    int         kind;  // 0 shutter, 1 slide, 2 fade
};

class RepaintTest : public TransitionsTest, public ::testing::WithParamInterface<RepaintCase> {};

// The manager draws only dirty screens: one the overlay uncovers must be
// marked every tick, the tick the overlay vanishes included.
TEST_P(RepaintTest, EveryTickMarksTheScreensBehindDirty)
{
    Widget* overlay = nullptr;
    // The Widget pointer is enough for Update, but IsRunning is asked through each overlay's own
    // class, so every case supplies its own check.
    std::function<bool()> running;
    switch (GetParam().kind) {
    case 0:
        mApp->m_Zwieracz->RunTrasition(mOld, mNew);
        overlay = mApp->m_Zwieracz;
        running = [this] { return mApp->m_Zwieracz->IsRunning(); };
        break;
    case 1:
        mApp->m_Przesuwacz->RunTrasition(mOld, mNew, true);
        overlay = mApp->m_Przesuwacz;
        running = [this] { return mApp->m_Przesuwacz->IsRunning(); };
        break;
    default:
        mApp->m_FadeWidget->RunTrasition(mOld, mNew);
        overlay = mApp->m_FadeWidget;
        running = [this] { return mApp->m_FadeWidget->IsRunning(); };
        break;
    }
    int ticks = 0;
    while (running() && ticks < 1000) {
        // Wiping the flags before each tick means that a dirty screen below was marked by this
        // very Update.
        for (Widget* w : mApp->mWidgetManager->mWidgets)
            w->mDirty = false;
        overlay->Update();
        ++ticks;
        // Walks the manager's own list, so a screen already removed or deleted is never read. The
        // check also follows the Update that ends the transition, because running() is asked only
        // before it.
        for (Widget* shown : mApp->mWidgetManager->mWidgets) {
            if (shown == mOld || shown == mNew) {
                EXPECT_TRUE(shown->mDirty) << "tick " << ticks;
            }
        }
    }
    EXPECT_FALSE(running());
    // Guards against an empty pass: a transition that ended at once would have checked almost
    // nothing.
    EXPECT_GT(ticks, 10);
}

const RepaintCase kRepaintCases[] = {{"Shutter", 0}, {"Slide", 1}, {"Fade", 2}};
INSTANTIATE_TEST_SUITE_P(Transitions, RepaintTest, ::testing::ValuesIn(kRepaintCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransitionsTest, OverlaysNeverTakeTheMouseWhenIdle)
{
    // The element type is spelled out because the four pointers are of different classes, which a
    // bare braced list could not deduce.
    for (Widget* overlay : std::initializer_list<Widget*>{mApp->m_WideScrennBars, mApp->m_FadeWidget,
                                                          mApp->m_Przesuwacz, mApp->m_Zwieracz})
        EXPECT_FALSE(overlay->mMouseVisible);
}

} // namespace
