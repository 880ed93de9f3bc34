/*
 * Checks the bar at the top of the screen, which shows score, progress and a caption for level,
 * survival and bonus play. The constructor reads the mode, level and scores from the board's
 * manager and the profile, so a test sets these up before it builds a bar. UpdateF then follows
 * the manager's live values and lets the shown score, fill and glows catch up. Draw has a
 * foreground pass for score, fill and caption and a background pass for the bonus panels. Bonus
 * tests hand the same manager over to a second board and give it back at the end.
 */
#include "game/field/CUpperGuiBar.h"

#include "game/app/GameApp.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/field/BonusBoard.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "tests/game/field/BannerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Talvo::CUpperGuiBar;
using TalvoTest::BannerFixture;

/// Hands out the group "BonusRound" without reading a file, and records
/// what is loaded and unloaded.
class BonusResources : public Talvo::ResourceManager {
public:
    BonusResources() : Talvo::ResourceManager(nullptr) {}

    // The request is recorded before the result is given, so a refused load shows up in the list
    // as well.
    bool LoadResources(const std::string& group) override
    {
        mCalls.push_back("load " + group);
        return mLoadSucceeds;
    }
    void DeleteResources(const std::string& group) override { mCalls.push_back("delete " + group); }
    // An empty reference binds a null handle: no display is needed.
    Talvo::SharedImageRef GetImageThrow(const std::string& /*id*/) override { return {}; }

    std::vector<std::string> mCalls;
    bool                     mLoadSucceeds = true;
};

class CUpperGuiBarTest : public BannerFixture {
protected:
    CUpperGuiBarTest()
    {
        mImages.SetAll(20, 20);
        // The width of 200 makes the fill easy to check, as a quarter of it is 50 pixels.
        mImages.Set(43, 200, 16);  // IMAGE_GUI_PROGRESS_BAR
        mBoard.mLevelManager = mManager = new Talvo::CManager();
        delete mManager->mLevel;  // the controller's own, replaced by the fixture's
        mManager->mLevel = &mLevel;
        // Gains grow with the number of stones, so the expected gains below depend on this 100.
        mManager->mTargetBalls = 100;
    }
    // The level is a member of this fixture and is destroyed before the base fixture's parts, so
    // the manager has to let go of the pointer first.
    ~CUpperGuiBarTest() override { mManager->mLevel = nullptr; }

    void Run(CUpperGuiBar& bar, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            bar.UpdateF(1);
    }

    /// The caption the foreground pass draws (the texts after the score).
    TalvoTest::DrawnText Caption(CUpperGuiBar& bar)
    {
        // Older texts are dropped so that the last entry is sure to come from this draw. The
        // caption is found by its place at the end, so it has to remain the last text in this
        // font.
        mBarFont.mDrawn.clear();
        bar.Draw(&mGraphics, true);
        return mBarFont.mDrawn.back();
    }

    Talvo::CLevel    mLevel;
    Talvo::CManager* mManager;
};

TEST_F(CUpperGuiBarTest, ABarStartsHiddenAboveTheScreenWithTheLevelsState)
{
    mLevel.SetActualLevel(17);
    mManager->mGameMode = 1;
    mManager->mStats.mScore = 1234;
    mApp.m_UserProfile.SetGameScore(50000);
    CUpperGuiBar bar(&mBoard);
    EXPECT_EQ(bar.GetY(), -90);
    EXPECT_EQ(bar.mWidth, 800);
    EXPECT_EQ(bar.mHeight, 90);
    EXPECT_EQ(bar.mKind, 1);
    EXPECT_EQ(bar.mLevelNumber, 17);
    EXPECT_EQ(bar.mLevelName, Talvo::TuningTables::GetLevelName(17));
    EXPECT_EQ(bar.mStartScore, mApp.m_UserProfile.GetGameScore());
    // The bar takes over the score already made in the level at once instead of counting up to it
    // from 0.
    EXPECT_EQ(bar.mShownScore, 1234);
    EXPECT_FALSE(bar.mFullSignalled);
    bar.SetY(-12.7f);
    // The position is cut toward zero; rounding down would give -13.
    EXPECT_EQ(bar.GetY(), -12);
}

TEST_F(CUpperGuiBarTest, TheScoreCountsUpFastWhenFarBehindAndSlowsNearTheEnd)
{
    CUpperGuiBar bar(&mBoard);
    mManager->mStats.mScore = 5000;
    bar.UpdateF(1);
    EXPECT_EQ(bar.mShownScore, 37);  // 38 points of step, one kept back as the carry
    EXPECT_FLOAT_EQ(bar.mScoreStep, 1);
    EXPECT_FLOAT_EQ(bar.mScoreGlow, 0.03f);
    int last = 0;
    int ticks = 1;
    while (bar.mShownScore < 5000 && ticks < 1000) {
        const int before = bar.mShownScore;
        bar.UpdateF(1);
        ++ticks;
        // The variable keeps the increase of the last tick that began more than 20 points short,
        // so the slow finish does not overwrite it.
        if (5000 - before > 20)
            last = bar.mShownScore - before;
    }
    EXPECT_EQ(bar.mShownScore, 5000);
    EXPECT_EQ(last, 8);
    EXPECT_FLOAT_EQ(bar.mScoreStep, 0);
    // With nothing left to count the glow fades out, and the shown score must not run past its
    // goal.
    Run(bar, 100);
    EXPECT_FLOAT_EQ(bar.mScoreGlow, 0);
    EXPECT_EQ(bar.mShownScore, 5000);
}

TEST_F(CUpperGuiBarTest, AProgressRiseGainsAndFillsForItsTicks)
{
    CUpperGuiBar bar(&mBoard);
    mManager->mProgress = 0.4;
    // The first rise has to be fully over, in fill and in gain, or its remains would mix with the
    // small rise measured next. The two ASSERT lines end the test if it is not.
    Run(bar, 300);
    ASSERT_FLOAT_EQ(bar.mShownProgress, 0.4f);
    ASSERT_FLOAT_EQ(bar.mGain, 0);
    mManager->mProgress = 0.5;
    bar.UpdateF(1);
    EXPECT_FLOAT_EQ(bar.mPrevProgress, 0.4f);
    EXPECT_FLOAT_EQ(bar.mProgress, 0.5f);
    EXPECT_NEAR(bar.mGain, 0.8f - 0.01f, 1e-5);  // 0.1 × 100 stones × 0.08, less a tick of decay
    int ticks = 1;
    // The exact comparison works because the fill lands on the target value itself and does not
    // just come near it. A rise of 0.1 takes about ten ticks, and the update before the loop is
    // the first of them.
    while (bar.mShownProgress != bar.mProgress && ticks < 100) {
        bar.UpdateF(1);
        ++ticks;
    }
    EXPECT_NEAR(ticks, 10, 1);
    EXPECT_GT(bar.mGainGlow, 0);
    EXPECT_FLOAT_EQ(bar.GetCurrnetProgress(), 0.5f);
}

TEST_F(CUpperGuiBarTest, AFullBarIsSignalledOnce)
{
    CUpperGuiBar bar(&mBoard);
    mManager->mProgress = 1.0;
    // The progress stays full over five updates, so a signal sent on more than one of them would
    // show up as a second sound or a second board call.
    Run(bar, 5);
    const auto sounds = Sounds().InstancesOf(SoundOf(353));
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]->mTag, 353);
    EXPECT_EQ(sounds[0]->mPan, 0);
    EXPECT_EQ(mBoard.CallsOf("EmitFullBar").size(), 1u);
    EXPECT_TRUE(bar.mFullSignalled);
}

TEST_F(CUpperGuiBarTest, AResumedFullBarGivesNoSecondFullBarSound)
{
    // Both values must be in place before the bar is built, because its constructor decides from
    // them whether the signal counts as already given.
    mBoard.mLoadedGame = true;
    mManager->mProgress = 1.0;
    CUpperGuiBar bar(&mBoard);
    EXPECT_TRUE(bar.mFullSignalled);
    Run(bar, 5);
    EXPECT_TRUE(Sounds().InstancesOf(SoundOf(353)).empty());
    EXPECT_TRUE(mBoard.CallsOf("EmitFullBar").empty());
    // A resumed game that was not full yet still gets its signal.
    mManager->mProgress = 0.5;
    CUpperGuiBar notFull(&mBoard);
    EXPECT_FALSE(notFull.mFullSignalled);
}

TEST_F(CUpperGuiBarTest, ASurvivalBarEmptiesAtOnceWithoutGlowAndWithoutFullSignal)
{
    mManager->mGameMode = 2;
    CUpperGuiBar bar(&mBoard);
    mManager->mProgress = 1.0;
    Run(bar, 200);
    EXPECT_FLOAT_EQ(bar.mShownProgress, 1);
    EXPECT_TRUE(Sounds().InstancesOf(SoundOf(353)).empty());
    EXPECT_TRUE(mBoard.CallsOf("EmitFullBar").empty());
    // The gain is read just before the fall. Comparing with it afterwards shows that falling
    // progress adds none, while the normal decay may still lower it.
    const float gain = bar.mGain;
    mManager->mProgress = 0.1;
    bar.UpdateF(1);
    EXPECT_FLOAT_EQ(bar.mProgress, 0.1f);
    // In survival mode a single tick takes the fill from 1 to 0.1; it does not slide down as it
    // slid up.
    EXPECT_FLOAT_EQ(bar.mShownProgress, 0.1f);
    EXPECT_LE(bar.mGain, gain);
}

struct CaptionCase {
    const char* mName;
    int         mMode;
    bool        mBonus;
    int         mLevel;
    int         mRound;
    // The number before "of 15" is the level's place in its land, counted from 1: level 17 gives
    // 17 mod 15 + 1 = 3, and level 29 gives 15. Survival rounds are stored from 0 and also shown
    // one higher.
    std::string mCaption;  // "%s" stands for the level's land name
    int         mCentre;
};

class CaptionTest : public CUpperGuiBarTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionTest, TheCaptionNamesTheLevelTheRoundOrTheBonus)
{
    const CaptionCase& c = GetParam();
    mManager->mGameMode = c.mMode;
    mManager->mSurvivalRound = c.mRound;
    mLevel.SetActualLevel(c.mLevel);
    // The profile's flag alone brings up the bonus caption, even on an ordinary board in mode 0.
    mApp.m_UserProfile.SetBonusLvl(c.mBonus);
    CUpperGuiBar bar(&mBoard);
    bar.SetY(0);
    std::string expected = c.mCaption;
    if (const auto at = expected.find("%s"); at != std::string::npos)
        expected.replace(at, 2, Talvo::TuningTables::GetLevelName(c.mLevel));
    const TalvoTest::DrawnText caption = Caption(bar);
    EXPECT_EQ(caption.mText, expected);
    // The test font counts 10 pixels a character, and the text starts half its width left of the
    // centre. "Round: 1" has 8 characters, so it starts at 620 − 40 = 580.
    EXPECT_EQ(caption.mX, c.mCentre - static_cast<int>(expected.size()) * 10 / 2);
    EXPECT_EQ(caption.mY, 29);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CaptionTest,
    ::testing::Values(CaptionCase{"ClassicFirstLevel", 0, false, 0, 0, "%s 1 of 15", 610},
                      CaptionCase{"StrategyLevel17", 1, false, 17, 0, "%s 3 of 15", 610},
                      CaptionCase{"ClassicLastOfALand", 0, false, 29, 0, "%s 15 of 15", 610},
                      CaptionCase{"SurvivalFirstRound", 2, false, 4, 0, "Round: 1", 620},
                      CaptionCase{"SurvivalRoundSix", 2, false, 4, 5, "Round: 6", 620},
                      CaptionCase{"BonusFlagSet", 0, true, 4, 0, "Bonus", 620}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.mName); });

TEST_F(CUpperGuiBarTest, TheScoreShowsTheGameScorePlusTheCountedLevelScore)
{
    mApp.m_UserProfile.SetGameScore(1000);
    mManager->mStats.mScore = 250;
    CUpperGuiBar bar(&mBoard);
    bar.SetY(0);
    bar.mScoreGlow = 0.5f;
    mBarFont.mDrawn.clear();
    bar.Draw(&mGraphics, true);
    ASSERT_GE(mBarFont.mDrawn.size(), 4u);
    EXPECT_EQ(mBarFont.mDrawn[0].mText, "SCORE: ");
    EXPECT_EQ(mBarFont.mDrawn[0].mX, 50);
    // The sum uses the start score held by the bar, since that is the part the bar adds to the
    // counted level score.
    const std::string number = std::to_string(bar.mStartScore + 250);
    EXPECT_EQ(mBarFont.mDrawn[1].mText, number);
    // "SCORE: " has seven characters of 10 pixels, so the number starts 70 pixels further right.
    EXPECT_EQ(mBarFont.mDrawn[1].mX, 50 + 70);
    EXPECT_EQ(mBarFont.mDrawn[2].mText, number);  // the glow, added
    EXPECT_EQ(mBarFont.mDrawn[2].mDrawMode, 1);
    EXPECT_NEAR(mBarFont.mDrawn[2].mAlpha, 80, 1);
    // A level bar draws no bonus panels in the background pass.
    mCanvas.mCalls.clear();
    bar.Draw(&mGraphics, false);
    EXPECT_TRUE(mCanvas.mCalls.empty());
}

TEST_F(CUpperGuiBarTest, TheFillShowsItsShareAndAFullBarGlows)
{
    CUpperGuiBar bar(&mBoard);
    bar.SetY(0);
    bar.mShownProgress = 0.25f;
    bar.Draw(&mGraphics, true);
    auto fills = mCanvas.CallsOf(43);
    ASSERT_EQ(fills.size(), 1u);
    // A quarter of the 200 pixel image is cut from the left and drawn at its full height.
    EXPECT_EQ(fills[0].mSrc, Talvo::TRect<int>(0, 0, 50, 16));
    EXPECT_TRUE(mCanvas.CallsOf(44).empty());
    mCanvas.mCalls.clear();
    bar.mShownProgress = 1;
    bar.ShowGlow();
    bar.Draw(&mGraphics, true);
    // A full bar is drawn with image 44 in place of the partial fill, so no call for 43 may
    // remain.
    EXPECT_TRUE(mCanvas.CallsOf(43).empty());
    const auto glows = mCanvas.CallsOf(44);
    ASSERT_EQ(glows.size(), 2u);  // the full bar, then ShowGlow's glow
    EXPECT_EQ(glows[1].mColor.mAlpha, 255);
}

TEST_F(CUpperGuiBarTest, TheGainGlowRisesToFullOverExactlyOneHundredAndTwelveTicks)
{
    // 0.009 a tick: 111 ticks leave the overlay short of full, the 112th
    // reaches it. 0.008 or 0.010 a tick would miss one of the two.
    CUpperGuiBar bar(&mBoard);
    bar.SetY(0);
    bar.mShownProgress = 0.5f;
    // The same image serves for the fill and for the glow laid over it, so with a gain running
    // there are two calls and the second carries the glow's alpha.
    auto overlayAlpha = [&] {
        mCanvas.mCalls.clear();
        bar.Draw(&mGraphics, true);
        const auto fills = mCanvas.CallsOf(43);
        return fills.size() == 2 ? fills[1].mColor.mAlpha : -1;
    };
    // The gain has to outlast the 112 ticks, as the glow rises while there is gain left.
    bar.mGain = 2;  // lasts 200 ticks
    bar.mProgress = 0.5f;
    Run(bar, 111);
    EXPECT_LT(bar.mGainGlow, 1);
    EXPECT_GT(bar.mGainGlow, 0.99f);
    // After 111 ticks the glow stands near 0.999, and 160 times that is still below 160. One tick
    // more would make 1.008, which is capped at 1.
    EXPECT_LT(overlayAlpha(), 160);
    Run(bar, 1);
    EXPECT_FLOAT_EQ(bar.mGainGlow, 1);
    EXPECT_EQ(overlayAlpha(), 160);
}

class BonusBarTest : public CUpperGuiBarTest {
protected:
    BonusBarTest()
    {
        // The app's pointer is about to be overwritten, so the old manager has to be deleted while
        // it can still be reached.
        delete mApp.mResourceManager;
        mApp.mResourceManager = mResources = new BonusResources();
        mApp.m_UserProfile.SetBonusLvl(true);
        mRound.mLevelManager = mManager;
        // Two boards must not hold the same manager, so the ordinary board lets go of it while the
        // bonus board has it.
        mBoard.mLevelManager = nullptr;
        // The progress and the "Left" count are taken out of these 10.
        mLevel.mNumMonolits = 10;
    }
    ~BonusBarTest() override
    {
        mRound.mLevelManager = nullptr;  // the play field keeps its ownership
        mBoard.mLevelManager = mManager;
    }

    BonusResources*   mResources;
    Talvo::BonusBoard mRound;
};

TEST_F(BonusBarTest, ABonusBarLoadsItsGroupShowsItsCountsAndUnloadsIt)
{
    {
        mLevel.SetActualLevel(33);
        CUpperGuiBar bar(&mRound);
        EXPECT_EQ(bar.mKind, 3);
        EXPECT_EQ(bar.mHeight, 200);
        EXPECT_EQ(mResources->mCalls, (std::vector<std::string>{"load BonusRound"}));
        EXPECT_FALSE(mApp.mLoadingFailed);
        EXPECT_EQ(bar.mPanelColor1, Talvo::Color(20, 180, 40, 120));
        EXPECT_EQ(bar.mPanelColor2, Talvo::Color(20, 40, 180, 120));
        mRound.mMonolithsDone = 3;
        mRound.mMonolithHits = 2;
        mRound.mPowerRewards[1] = 4;
        bar.UpdateF(1);
        // Bonus progress is the share of monoliths done, 3 of 10, and does not come from the
        // manager's progress value.
        EXPECT_FLOAT_EQ(bar.mProgress, 0.3f);
        // A monolith weighs 0.4, where a stone weighs 0.08: 0.3 × 10 × 0.4 = 1.2, less one tick of
        // decay, leaves 1.19.
        EXPECT_NEAR(bar.mGain, 0.3f * 10 * 0.4f - 0.01f, 1e-5);
        bar.SetY(0);
        mSmallFont.mDrawn.clear();
        bar.Draw(&mGraphics, false);
        std::vector<std::string> texts = mSmallFont.Texts();
        // The first panel gives the hits and 10 − 3 = 7 monoliths left. The second lists a count
        // and then its label for each power, so the 4 stored at index 1 stands before "xSpear".
        EXPECT_EQ(texts, (std::vector<std::string>{"Hits: 2", "Left: 7", "0", "xFireball", "4", "xSpear", "0",
                                                   "xLightning"}));
        EXPECT_EQ(Caption(bar).mText, "Bonus");
        // No ShowGlow glow over a bonus bar.
        bar.ShowGlow();
        mCanvas.mCalls.clear();
        bar.Draw(&mGraphics, true);
        EXPECT_TRUE(mCanvas.CallsOf(44).empty());
    }
    EXPECT_EQ(mResources->mCalls, (std::vector<std::string>{"load BonusRound", "delete BonusRound"}));
}

TEST_F(BonusBarTest, CountsOfSeveralDigitsStayClearOfTheirLabels)
{
    CUpperGuiBar bar(&mRound);
    bar.SetY(0);
    const int rewards[3] = {7, 12, 123};
    for (int k = 0; k < 3; ++k)
        mRound.mPowerRewards[k] = rewards[k];
    mSmallFont.mDrawn.clear();
    bar.Draw(&mGraphics, false);
    const std::vector<TalvoTest::DrawnText>& drawn = mSmallFont.mDrawn;
    // The fixed places used below need exactly this layout, and a missing text ends the test here
    // before the list is read past its end.
    ASSERT_EQ(drawn.size(), 8u);  // the two counts of panel 1, then count and label per row
    for (int k = 0; k < 3; ++k) {
        // Row k has its count at 2 + 2k and its label right after it, so row 2 uses entries 6 and
        // 7.
        const TalvoTest::DrawnText& count = drawn[2 + 2 * k];
        const TalvoTest::DrawnText& label = drawn[3 + 2 * k];
        EXPECT_EQ(count.mText, std::to_string(rewards[k]));
        // The count 123 is 30 pixels wide and must end at least 4 pixels before its label. A wide
        // count therefore has to start further left than a narrow one.
        EXPECT_LE(count.mX + 10 * static_cast<int>(count.mText.size()), label.mX - 4) << count.mText;  // 10 pixels a character
        EXPECT_LE(count.mX, 450 + 150) << "a short count keeps its place";
        EXPECT_GT(count.mX, 450 + 20) << "inside the panel's clip";
    }
}

TEST_F(BonusBarTest, PanelTintsGoByLevelNumber)
{
    struct Case {
        int          mLevel;
        Talvo::Color mColor1;
        Talvo::Color mColor2;
    };
    // A multiple of 15 still belongs to the lower band: 15 and 16 get different colours, and so do
    // 60 and 61. Level 45 has the same pair as level 33 in the test above, and the pair of level
    // 15 returns at 60.
    for (const Case& c : {Case{15, {128, 90, 23, 120}, {20, 180, 40, 120}}, Case{16, {158, 90, 23, 120}, {140, 110, 40, 120}},
                          Case{45, {20, 180, 40, 120}, {20, 40, 180, 120}}, Case{60, {128, 90, 23, 120}, {20, 180, 40, 120}},
                          Case{61, {140, 110, 40, 120}, {158, 90, 23, 120}}}) {
        // The colours are checked without an update, so the level must be set before the bar is
        // built.
        mLevel.SetActualLevel(c.mLevel);
        CUpperGuiBar bar(&mRound);
        EXPECT_EQ(bar.mPanelColor1, c.mColor1) << c.mLevel;
        EXPECT_EQ(bar.mPanelColor2, c.mColor2) << c.mLevel;
    }
}

TEST_F(BonusBarTest, AGroupThatWillNotLoadMarksTheLoadingFailed)
{
    // The refusal has to be set before the bar exists, because the group is loaded in the
    // constructor. The bar is still built, and the failure is passed on through the app's flag.
    mResources->mLoadSucceeds = false;
    CUpperGuiBar bar(&mRound);
    EXPECT_TRUE(mApp.mLoadingFailed);
}

} // namespace
