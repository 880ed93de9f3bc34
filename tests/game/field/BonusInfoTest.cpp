/*
 * Checks the on-screen bonus banners: letter layout, the order and sides in which letters come and
 * go, how long they rest, the fade, and the one sound each banner plays. Most tests let a board
 * build a banner and take it over; a few construct one directly. Tests then either step UpdateF(1)
 * in a capped loop and watch letter states, or force a letter's state by hand and read what Draw
 * leaves in the recording font and canvas. Those recordings pile up across Draw calls, so counts
 * and indexes depend on how often Draw has run.
 */
#include "game/field/Board.h"
#include "game/field/BonusInfo.h"
#include "tests/game/field/BannerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Talvo::BonusInfo;
using Talvo::ChainBonusInfo;
using Talvo::LetterInfo;
using TalvoTest::BannerFixture;

class BonusInfoTest : public BannerFixture {
protected:
    // The body runs after mField has been built, so the images are registered once the board
    // exists but before any banner is made.
    BonusInfoTest()
    {
        mImages.Set(228, 17 * 60, 50, 17, 1);  // IMAGE_PTERONODON, cel width 60
        mImages.Set(229, 17 * 60, 50, 17, 1);
        mImages.Set(143, 16, 16);              // IMAGE_MAP_FLARE
    }

    /// The banner the field makes for a kind, taken out of its queue.
    std::unique_ptr<BonusInfo> Make(int kind)
    {
        // The queue holds raw pointers. The unique_ptr takes ownership first, and pop_back then
        // drops the queue's own pointer, so the board is not left pointing at a banner the test
        // will delete.
        mField.AddComboInfo(kind);
        std::unique_ptr<BonusInfo> banner(mField.mBonusInfos.back());
        mField.mBonusInfos.pop_back();
        return banner;
    }

    Talvo::Board mField;
};

// Letters of any one-line banner kind, as state and place.
std::vector<LetterInfo>* LettersOf(BonusInfo* banner)
{
    // The casts also match derived kinds, so chain-like banners with extra parts land here.
    // Anything else gives null, which callers dereference unchecked; only pass kinds that one of
    // the two casts covers.
    if (auto* chain = dynamic_cast<ChainBonusInfo*>(banner))
        return &chain->mLetters;
    if (auto* avalanche = dynamic_cast<Talvo::AvalancheBonusInfo*>(banner))
        return &avalanche->mLetters;
    return nullptr;
}

TEST(BonusInfoVolumeTest, TheVolumesGoByResourceNumber)
{
    // The last two ids, 0 and -4, are not positive and still expect full volume rather than
    // silence.
    const std::vector<std::pair<int, float>> cases = {{325, 0.8f}, {326, 0.9f}, {327, 0.5f}, {328, 0.6f},
                                                      {329, 0.8f}, {330, 1.0f}, {331, 0.8f}, {332, 0.7f},
                                                      {336, 1.0f}, {368, 1.0f}, {0, 1.0f},   {-4, 1.0f}};
    for (const auto& [id, volume] : cases)
        EXPECT_FLOAT_EQ(BonusInfo::GetSampleVolume(id), volume) << id;
}

TEST_F(BonusInfoTest, LettersAreCentredOnTheMiddleOfTheScreen)
{
    // 20-pixel letters: pitch 30, "Good!" spans 140 pixels from x 330.
    auto banner = Make(Talvo::Board::CHAIN_GOOD);
    // The unchecked cast relies on this kind being built as a ChainBonusInfo. Five letters at
    // pitch 30 span 5 * 30 - 10 = 140, so the first sits at 400 - 70 = 330.
    auto* chain = static_cast<ChainBonusInfo*>(banner.get());
    std::vector<float> places;
    for (const LetterInfo& letter : chain->mLetters)
        places.push_back(letter.mX);
    EXPECT_EQ(places, (std::vector<float>{330, 360, 390, 420, 450}));
    EXPECT_FLOAT_EQ(chain->mPitch, 30);
    // The stored width is one pitch more than the visible span: 140 + 30 = 170.
    EXPECT_FLOAT_EQ(chain->mTotalWidth, 170);
    // The gem count line uses the small font: 10-pixel letters, pitch 20.
    mField.mBonusRunGemsCaught = 4;
    // The count has to be set before the banner is made for it to show in the text. Seven letters
    // at pitch 20 span 130, which puts the first at 400 - 65 = 335.
    auto gems = Make(Talvo::Board::GEM_CATCHER);
    auto* gem = static_cast<Talvo::GemCatchBonusInfo*>(gems.get());
    ASSERT_EQ(gem->mLetters2.size(), 7u);  // "Gems: 4"
    EXPECT_FLOAT_EQ(gem->mLetters2.front().mX, 400 - (20 * 7 - 10) / 2);
    EXPECT_FLOAT_EQ(gem->mPitch2, 20);
}

TEST_F(BonusInfoTest, AnEmptyTextEndsAtOnce)
{
    ChainBonusInfo banner("", ChainBonusInfo::FromLeft, 327);
    EXPECT_TRUE(banner.mLetters.empty());
    EXPECT_FALSE(banner.UpdateF(1));
    // With no text there is still the flight to finish, and it takes about 400 ticks. After 399
    // steps it must still run; the last step of 2 goes past the end, so float rounding cannot
    // decide the result.
    Talvo::PteroBonusInfo ptero("", "");
    for (int i = 0; i < 399; ++i)
        ASSERT_TRUE(ptero.UpdateF(1));
    EXPECT_FALSE(ptero.UpdateF(2));
}

// The order in which a banner's letters start, by index.
std::vector<int> StartOrder(BonusInfo* banner)
{
    std::vector<LetterInfo>* letters = LettersOf(banner);
    std::vector<int> order;
    // The cap makes a banner that never starts all its letters return a short list, which fails
    // the comparison instead of hanging. Letters starting in the same tick are recorded by rising
    // index.
    for (int tick = 0; tick < 2000 && order.size() < letters->size(); ++tick) {
        banner->UpdateF(1);
        for (size_t k = 0; k < letters->size(); ++k)
            if ((*letters)[k].mState != LetterInfo::Waiting &&
                std::find(order.begin(), order.end(), static_cast<int>(k)) == order.end())
                order.push_back(static_cast<int>(k));
    }
    return order;
}

TEST_F(BonusInfoTest, GoodFillsFromTheRightAndTheOthersFromTheLeft)
{
    // The temporary banner lives until the end of the full expression, so the raw pointer stays
    // valid throughout StartOrder.
    EXPECT_EQ(StartOrder(Make(Talvo::Board::CHAIN_GOOD).get()), (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(StartOrder(Make(Talvo::Board::CHAIN_SOLID).get()), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    const std::vector<int> complete = StartOrder(Make(Talvo::Board::LEVEL_COMPLETE).get());
    // Sorted alone would also hold for a short list. Since StartOrder records no index twice, the
    // size check below is what proves that all 15 letters started.
    EXPECT_TRUE(std::is_sorted(complete.begin(), complete.end()));
    EXPECT_EQ(complete.size(), 15u);
    // Avalanche letters start in a random order, every one of them once.
    std::vector<int> avalanche = StartOrder(Make(Talvo::Board::COMBO_AVALANCHE).get());
    // This has to come before the sort, which overwrites the order. Afterwards the list must equal
    // 0 to 9, so no letter is missing.
    EXPECT_FALSE(std::is_sorted(avalanche.begin(), avalanche.end()));
    std::sort(avalanche.begin(), avalanche.end());
    EXPECT_EQ(avalanche, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

struct SideCase {
    const char* mName;
    int         mKind;
    int         mEnterSide;  // -1 from the left, +1 from the right, 0 from above
    int         mLeaveSide;  // -1 to the left, +1 to the right, 0 falling down
};

// Adding the parameter interface to the fixture lets TEST_P run one body per SideCase and keep
// Make and the board.
class BannerSideTest : public BonusInfoTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(BannerSideTest, LettersComeAndGoOnTheirSide)
{
    const SideCase& c = GetParam();
    auto banner = Make(c.mKind);
    // Only this letter is moved out of its initial state; the others stay undrawn, which is why
    // exactly one text is expected after the first Draw.
    LetterInfo& letter = (*LettersOf(banner.get()))[1];
    const int place = static_cast<int>(letter.mX);
    letter.mState = LetterInfo::Entering;
    letter.mProgress = 0.3f;
    banner->Draw(&mGraphics);
    ASSERT_EQ(mLetterFont.mDrawn.size(), 1u);
    // Copied rather than referenced, because the next Draw appends to mDrawn.
    const TalvoTest::DrawnText in = mLetterFont.mDrawn.back();
    if (c.mEnterSide == 0) {
        EXPECT_EQ(in.mX, place);
        EXPECT_LT(in.mY, 200);
    } else {
        // Reduces the offset to a sign: for "Good!" the letter rests at 360, so any drawn x below
        // that counts as coming from the left.
        EXPECT_EQ(in.mX < place ? -1 : +1, c.mEnterSide) << in.mX;
        EXPECT_GT(in.mY, 300);
    }
    letter.mState = LetterInfo::Leaving;
    // The state is forced, so the height the letter leaves from is supplied too. A falling letter
    // must then be drawn clearly below it, past 330.
    letter.mLeaveY = 315;
    // Avalanche letters count their leaving progress down from 1.
    letter.mProgress = c.mKind <= Talvo::Board::COMBO_RUMBLE ? 0.7f : 0.3f;
    banner->Draw(&mGraphics);
    ASSERT_EQ(mLetterFont.mDrawn.size(), 2u);
    const TalvoTest::DrawnText out = mLetterFont.mDrawn.back();
    if (c.mLeaveSide == 0) {
        EXPECT_EQ(out.mX, place);
        EXPECT_GT(out.mY, 330);
    } else {
        EXPECT_EQ(out.mX < place ? -1 : +1, c.mLeaveSide) << out.mX;
    }
}

// The names become part of the test names, so they must be unique and alphanumeric. Kind 6 is
// absent; a kind added here must be one LettersOf can return.
INSTANTIATE_TEST_SUITE_P(Kinds, BannerSideTest,
                         ::testing::Values(SideCase{"Good", 2, -1, +1}, SideCase{"Solid", 3, +1, -1},
                                           SideCase{"LevelComplete", 8, +1, -1},
                                           SideCase{"Astonishing", 4, 0, 0}, SideCase{"Smashtastic", 5, 0, 0},
                                           SideCase{"GemCatcher", 7, 0, 0}, SideCase{"Avalanche", 0, 0, 0},
                                           SideCase{"Rumble", 1, 0, 0}),
                         [](const ::testing::TestParamInfo<SideCase>& info) { return std::string(info.param.mName); });

// Leaving and gone letters of a banner, of n.
int OutCount(BonusInfo* banner, int* n)
{
    // This kind keeps its own letter type, so it is handled before LettersOf. Both counts use >=
    // and so rely on the states after Leaving in the enum meaning the letter is on its way out or
    // gone.
    if (auto* clear = dynamic_cast<Talvo::ClearScreenBonusinfo*>(banner)) {
        *n = static_cast<int>(clear->mLetters.size());
        return static_cast<int>(std::count_if(clear->mLetters.begin(), clear->mLetters.end(), [](const auto& l) {
            return l.mState >= Talvo::ClearScreenBonusinfo::LetterInfo2::Leaving;
        }));
    }
    std::vector<LetterInfo>* letters = LettersOf(banner);
    *n = static_cast<int>(letters->size());
    return static_cast<int>(std::count_if(letters->begin(), letters->end(),
                                          [](const LetterInfo& l) { return l.mState >= LetterInfo::Leaving; }));
}

class BannerTimelineTest : public BonusInfoTest, public ::testing::WithParamInterface<int> {};

TEST_P(BannerTimelineTest, ReleasesAtAFifthAndEndsWhenAllLettersAreGonePlayingItsSoundOnce)
{
    auto banner = Make(GetParam());
    const int soundId = banner->mSoundId;
    int ticks = 0;
    bool running = true;
    while (running && ticks < 5000) {
        // Read before the update, so the tick on which mRelease flips can be told apart from later
        // ones.
        const bool releasedBefore = banner->mRelease;
        running = banner->UpdateF(1);
        ++ticks;
        int n = 0;
        const int out = OutCount(banner.get(), &n);
        if (!releasedBefore && banner->mRelease) {
            // Together the two checks pin the release to the first count that reaches a fifth.
            // With 12 letters the threshold is 2.4: 3 passes, since 3 >= 2.4 and 2 < 2.4, while 4
            // would be too late.
            EXPECT_GE(out, 0.2 * n);
            EXPECT_LT(out - 1, 0.2 * n);
        }
        if (!banner->mRelease) {
            EXPECT_LT(out, 0.2 * n);
        }
    }
    int n = 0;
    // Fails if the loop stopped at the 5000-tick cap instead of at the banner's own end.
    EXPECT_FALSE(running);
    EXPECT_EQ(OutCount(banner.get(), &n), n);
    EXPECT_TRUE(banner->mRelease);
    const auto sounds = Sounds().InstancesOf(SoundOf(soundId));
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]->mPlays, 1);
    EXPECT_EQ(sounds[0]->mPan, 0);
    EXPECT_FALSE(sounds[0]->mLooping);
    EXPECT_NEAR(sounds[0]->mVolume, BonusInfo::GetSampleVolume(soundId), 1e-6);
    // Nothing else sounds; the boards' own shake sounds (tag 363) aside.
    EXPECT_EQ(std::count_if(Sounds().mInstances.begin(), Sounds().mInstances.end(),
                            [](const auto& instance) { return instance->mTag != 363; }),
              1);
}

// The end of Range is excluded, so this runs kinds 0 to 8.
INSTANTIATE_TEST_SUITE_P(Kinds, BannerTimelineTest, ::testing::Range(0, 9));

// Ticks letter k spends resting.
int RestTicks(BonusInfo* banner, int k)
{
    std::vector<LetterInfo>* letters = LettersOf(banner);
    int resting = 0;
    // The update that returns false ends the loop before its tick is counted.
    for (int tick = 0; tick < 5000 && banner->UpdateF(1); ++tick)
        if ((*letters)[k].mState == LetterInfo::Resting)
            ++resting;
    return resting;
}

TEST_F(BonusInfoTest, GemCatcherRestsTwiceAsLongAsSmashtastic)
{
    const int smash = RestTicks(Make(Talvo::Board::CHAIN_SMASHTASTIC).get(), 0);
    const int gem = RestTicks(Make(Talvo::Board::GEM_CATCHER).get(), 0);
    EXPECT_NEAR(smash, 125, 1);
    // The tolerance is 2 because doubling the first measurement also doubles its possible one-tick
    // error.
    EXPECT_NEAR(gem, 2 * smash, 2);
}

TEST_F(BonusInfoTest, GemCatcherFlaresOnlyAfterEveryLetterHasArrived)
{
    auto banner = Make(Talvo::Board::GEM_CATCHER);
    auto* gem = static_cast<Talvo::GemCatchBonusInfo*>(banner.get());
    bool sawFlare = false;
    for (int tick = 0; tick < 3000 && gem->UpdateF(1); ++tick) {
        // Cleared every tick so that the flare count covers one Draw only.
        mCanvas.mCalls.clear();
        gem->Draw(&mGraphics);
        const size_t flares = mCanvas.CallsOf(143).size();
        if (!gem->mFlareOn) {
            EXPECT_EQ(flares, 0u);
            EXPECT_FLOAT_EQ(gem->mFlare, 0);
            continue;
        }
        EXPECT_EQ(flares, 2u);
        // Letters are checked only on the first flare tick, since they may move on to leaving
        // while the flare is still drawn.
        if (!sawFlare) {
            for (const LetterInfo& letter : gem->mLetters)
                EXPECT_TRUE(letter.mState == LetterInfo::Settling || letter.mState == LetterInfo::Resting);
            sawFlare = true;
        }
    }
    // Without this the test would pass for a banner that never flares.
    EXPECT_TRUE(sawFlare);
    EXPECT_FLOAT_EQ(gem->mFlare, 1);
}

TEST_F(BonusInfoTest, AClearBannerFliesFromItsRandomPointsIntoPlace)
{
    auto banner = Make(Talvo::Board::CLEAR_BONUS);
    auto* clear = static_cast<Talvo::ClearScreenBonusinfo*>(banner.get());
    ASSERT_EQ(clear->mLetters.size(), 12u);
    // The start points lie in a box symmetric about the screen centre: 400 ± 320 across and 300 ±
    // 220 down, upper bounds excluded.
    for (const auto& letter : clear->mLetters) {
        EXPECT_GE(letter.mFromX, 80);
        EXPECT_LT(letter.mFromX, 720);
        EXPECT_GE(letter.mFromY, 80);
        EXPECT_LT(letter.mFromY, 520);
    }
    // A reference, so the changes reach the banner. Progress 0 must draw at the random point with
    // alpha 0, and progress 1 at the resting place, fully opaque; the invisible letter is still
    // recorded as drawn.
    auto& letter = clear->mLetters[3];
    letter.mState = Talvo::ClearScreenBonusinfo::LetterInfo2::Arriving;
    letter.mProgress = 0;
    clear->Draw(&mGraphics);
    letter.mProgress = 1;
    clear->Draw(&mGraphics);
    ASSERT_EQ(mLetterFont.mDrawn.size(), 2u);
    EXPECT_EQ(mLetterFont.mDrawn[0].mX, static_cast<int>(letter.mFromX));
    EXPECT_EQ(mLetterFont.mDrawn[0].mY, static_cast<int>(letter.mFromY));
    EXPECT_EQ(mLetterFont.mDrawn[0].mAlpha, 0);
    EXPECT_EQ(mLetterFont.mDrawn[1].mX, static_cast<int>(letter.mX));
    EXPECT_EQ(mLetterFont.mDrawn[1].mY, 315);
    EXPECT_EQ(mLetterFont.mDrawn[1].mAlpha, 255);
}

TEST_F(BonusInfoTest, ARoundBannersLettersAppearAfterTheReptileFromRightToLeft)
{
    Talvo::PteroBonusInfo banner(3);
    EXPECT_EQ(banner.mText1, "Round 3");
    EXPECT_TRUE(banner.mText2.empty());
    EXPECT_EQ(banner.mPriority, 0);
    std::vector<int> order;
    int ticks = 0;
    while (banner.UpdateF(1) && ticks < 2000) {
        ++ticks;
        // The first half of each pair turns true once the letter has appeared; the second is a
        // countdown that must have reached 0 by the end.
        for (size_t k = 0; k < banner.mLetters1.size(); ++k)
            if (banner.mLetters1[k].first && std::find(order.begin(), order.end(), static_cast<int>(k)) == order.end())
                order.push_back(static_cast<int>(k));
        // The shout comes once the flight is below 0.9 (after about 40 ticks).
        if (ticks < 40 || ticks > 41) {
            // The flight drops by about 1/400 a tick, so 40 ticks land right on 0.9 and rounding
            // decides which tick triggers the shout. Ticks 40 and 41 are therefore left unchecked.
            EXPECT_EQ(Sounds().InstancesOf(SoundOf(368)).size(), ticks > 41 ? 1u : 0u) << ticks;
        }
    }
    EXPECT_EQ(order, (std::vector<int>{6, 5, 4, 3, 2, 1, 0}));
    EXPECT_FLOAT_EQ(banner.mFlight, 0);
    for (const auto& letter : banner.mLetters1)
        EXPECT_FLOAT_EQ(letter.second, 0);
    ASSERT_EQ(Sounds().InstancesOf(SoundOf(368)).size(), 1u);
    EXPECT_DOUBLE_EQ(Sounds().InstancesOf(SoundOf(368))[0]->mVolume, 1.0);  // the sound's own volume
    EXPECT_EQ(Sounds().InstancesOf(SoundOf(368))[0]->mPan, 0);
}

TEST_F(BonusInfoTest, AReptileLettersFadeInStayAndFadeOut)
{
    Talvo::PteroBonusInfo banner("Ab", "");
    // The countdown runs down, so the larger value is the earlier moment. Half of 255 is 127.5,
    // which truncates to 127 for both letters.
    banner.mLetters1 = {{true, 2.25f}, {true, 0.375f}};
    // With the clock at 0 the wave depends on x alone, so the expected height needs no time term
    // and stays within 6 pixels of 315.
    banner.mClock = 0;
    banner.Draw(&mGraphics);
    ASSERT_EQ(mLetterFont.mDrawn.size(), 2u);
    EXPECT_EQ(mLetterFont.mDrawn[0].mAlpha, 127);  // halfway into its fade-in
    EXPECT_EQ(mLetterFont.mDrawn[1].mAlpha, 127);  // halfway out
    // One line rests on ascent / 2 + 300.
    EXPECT_EQ(mLetterFont.mDrawn[0].mY, static_cast<int>(315 + 6 * std::sin(mLetterFont.mDrawn[0].mX / 30.0f)));
}

} // namespace
