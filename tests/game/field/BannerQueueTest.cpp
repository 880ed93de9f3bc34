/*
 * Drives the play field's banner list through its life: requests enter by AddComboInfo or
 * InsertBonusInfo, UpdatePteroRound runs one pass over the list, DrawPterRound draws it, and the
 * field deletes what is left when it goes. Where a test needs a fixed order it pushes banners
 * straight into mBonusInfos, past the priority and limit rules. Scripted banners write each
 * update, draw and deletion into one shared log, so that the order of events can be compared as a
 * list of strings.
 */
#include "game/field/Board.h"
#include "game/field/BonusInfo.h"
#include "tests/game/field/BannerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Talvo::BonusInfo;
using Talvo::ChainBonusInfo;
using TalvoTest::BannerFixture;

/// A banner that releases and ends after scripted numbers of updates and
/// records its updates, draws and deletion.
class ScriptedBanner : public BonusInfo {
public:
    ScriptedBanner(std::string name, std::vector<std::string>* log, int releaseAfter, int endAfter,
                   int priority = 0)
        : mName(std::move(name)), mLog(log), mReleaseAfter(releaseAfter), mEndAfter(endAfter)
    {
        mPriority = static_cast<uint16_t>(priority);
    }
    // Writes to the log even at deletion, so the log must outlive every banner that points to it.
    ~ScriptedBanner() override { mLog->push_back("delete " + mName); }

    bool UpdateF(float /*dt*/) override
    {
        // Counted before both comparisons, so a limit of 1 is already met by the first update.
        // With limits 2 and 4 the banner releases on its second update and returns false on its
        // fourth.
        ++mUpdates;
        mLog->push_back("update " + mName);
        if (mUpdates >= mReleaseAfter)
            mRelease = true;
        // False tells the field that the banner has ended; the tests expect its deletion in that
        // same pass.
        return mUpdates < mEndAfter;
    }
    void Draw(Talvo::Graphics* /*g*/) override { mLog->push_back("draw " + mName); }

    std::string               mName;
    std::vector<std::string>* mLog;
    int                       mReleaseAfter;
    int                       mEndAfter;
    int                       mUpdates = 0;
};

class BannerQueueTest : public BannerFixture {
protected:
    // Runs one pass and returns only that pass's events, since the log is emptied first.
    std::vector<std::string> Step()
    {
        mLog.clear();
        mField.UpdatePteroRound(1);
        return mLog;
    }

    // The queue from front to back as text, with an "a" after the priority of an active banner: an
    // active 1 before a waiting 5 reads "1a", "5".
    std::vector<std::string> Priorities() const
    {
        std::vector<std::string> names;
        for (BonusInfo* banner : mField.mBonusInfos)
            names.push_back(std::to_string(banner->mPriority) + (banner->mActive ? "a" : ""));
        return names;
    }

    // Declared before mField on purpose: members are destroyed in reverse order, so the field can
    // still log the deletion of its queued banners.
    std::vector<std::string> mLog;
    Talvo::Board             mField;
};

// ---------------------------------------------------------------- requests

struct ComboCase {
    int         mKind;
    const char* mText;
    const char* mClass;
    int         mType;  // -1 for the kinds without one
    int         mPriority;
    int         mSoundId;
};

class AddComboInfoKindTest : public BannerQueueTest, public ::testing::WithParamInterface<ComboCase> {};

// The gem banner is tested first because it also passes a cast to a base class: TextOf has no
// branch for it, yet the table expects its text. Testing the base first would report the wrong
// class.
std::string ClassOf(BonusInfo* banner)
{
    if (dynamic_cast<Talvo::GemCatchBonusInfo*>(banner) != nullptr)
        return "GemCatchBonusInfo";
    if (dynamic_cast<ChainBonusInfo*>(banner) != nullptr)
        return "ChainBonusInfo";
    if (dynamic_cast<Talvo::AvalancheBonusInfo*>(banner) != nullptr)
        return "AvalancheBonusInfo";
    if (dynamic_cast<Talvo::ClearScreenBonusinfo*>(banner) != nullptr)
        return "ClearScreenBonusinfo";
    return "?";
}

std::string TextOf(BonusInfo* banner)
{
    if (auto* chain = dynamic_cast<ChainBonusInfo*>(banner))
        return chain->mText;
    if (auto* avalanche = dynamic_cast<Talvo::AvalancheBonusInfo*>(banner))
        return avalanche->mText;
    if (auto* clear = dynamic_cast<Talvo::ClearScreenBonusinfo*>(banner))
        return clear->mText;
    return "";
}

TEST_P(AddComboInfoKindTest, MakesTheBannerOfTheTable)
{
    const ComboCase& c = GetParam();
    // Set before the request, because the text "Gems: 17" is checked without any update in
    // between.
    mField.mBonusRunGemsCaught = 17;
    mField.AddComboInfo(c.mKind);
    // Stops the test here on failure, as front() on an empty list is undefined.
    ASSERT_EQ(mField.mBonusInfos.size(), 1u);
    BonusInfo* banner = mField.mBonusInfos.front();
    EXPECT_EQ(ClassOf(banner), c.mClass);
    EXPECT_EQ(TextOf(banner), c.mText);
    EXPECT_EQ(banner->mPriority, c.mPriority);
    EXPECT_EQ(banner->mSoundId, c.mSoundId);
    EXPECT_FALSE(banner->mActive);
    EXPECT_FALSE(banner->mRelease);
    // The cast decides whether the type is compared, so the -1 in rows without a type is never
    // checked.
    if (auto* chain = dynamic_cast<ChainBonusInfo*>(banner)) {
        EXPECT_EQ(chain->mType, c.mType);
    }
    if (auto* gems = dynamic_cast<Talvo::GemCatchBonusInfo*>(banner)) {
        EXPECT_EQ(gems->mText2, "Gems: 17");
        EXPECT_FLOAT_EQ(gems->mRestScale, 0.5f);
    }
}

// The expected sound is the resource number, such as 325, not the loaded number 125 that the
// fixture binds to it. Kinds 4 and 5 share type 2 and differ only in text, priority and sound.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AddComboInfoKindTest,
    ::testing::Values(ComboCase{0, "Avalanche!", "AvalancheBonusInfo", -1, 5, 325},
                      ComboCase{1, "Rumble!", "AvalancheBonusInfo", -1, 6, 326},
                      ComboCase{2, "Good!", "ChainBonusInfo", 0, 1, 327},
                      ComboCase{3, "Solid!", "ChainBonusInfo", 1, 2, 328},
                      ComboCase{4, "Astonishing!", "ChainBonusInfo", 2, 3, 329},
                      ComboCase{5, "Smashtastic!", "ChainBonusInfo", 2, 4, 330},
                      ComboCase{6, "Clear Bonus!", "ClearScreenBonusinfo", -1, 8, 331},
                      ComboCase{7, "Gem Catcher!", "GemCatchBonusInfo", 2, 0, 332},
                      ComboCase{8, "Level Complete!", "ChainBonusInfo", 1, 0, 336}));

// Takes the nearest values on either side of the valid kinds 0 to 8.
TEST_F(BannerQueueTest, KindsOutsideTheTableMakeNothing)
{
    mField.AddComboInfo(-1);
    mField.AddComboInfo(9);
    EXPECT_TRUE(mField.mBonusInfos.empty());
}

TEST_F(BannerQueueTest, AFourthBannerIsDroppedButTheLevelEndAlwaysGetsIn)
{
    mField.AddComboInfo(Talvo::Board::COMBO_AVALANCHE);
    mField.AddComboInfo(Talvo::Board::COMBO_RUMBLE);
    mField.AddComboInfo(Talvo::Board::CHAIN_GOOD);
    // Priority 4 would belong between 5 and 1, but three banners are already queued, so the
    // request leaves the list unchanged.
    mField.AddComboInfo(Talvo::Board::CHAIN_SMASHTASTIC);
    EXPECT_EQ(Priorities(), (std::vector<std::string>{"6", "5", "1"}));
    mField.AddComboInfo(Talvo::Board::LEVEL_COMPLETE);
    // Asked for twice to show that neither the limit nor an equal banner already waiting keeps it
    // out.
    mField.AddComboInfo(Talvo::Board::LEVEL_COMPLETE);
    EXPECT_EQ(Priorities(), (std::vector<std::string>{"6", "5", "1", "0", "0"}));
    EXPECT_EQ(TextOf(mField.mBonusInfos.back()), "Level Complete!");
}

TEST_F(BannerQueueTest, AClearBonusGoesBeforeAWaitingGoodAndANewGoodBeforeTheOldOne)
{
    mField.InsertBonusInfo(new ScriptedBanner("running", &mLog, 100, 100, 0));
    // Marked by hand because no pass runs in this test; otherwise the clear bonus, at 8, would go
    // before this priority 0 banner.
    mField.mBonusInfos.front()->mActive = true;
    mField.AddComboInfo(Talvo::Board::CHAIN_GOOD);
    BonusInfo* firstGood = mField.mBonusInfos.back();
    mField.AddComboInfo(Talvo::Board::CLEAR_BONUS);
    EXPECT_EQ(Priorities(), (std::vector<std::string>{"0a", "8", "1"}));
    EXPECT_EQ(TextOf(*std::next(mField.mBonusInfos.begin())), "Clear Bonus!");
    // The list holds plain pointers, so the banner has to be deleted before its entry is popped.
    delete mField.mBonusInfos.front();  // the running one ends: room under the limit of three
    mField.mBonusInfos.pop_front();
    mField.AddComboInfo(Talvo::Board::CHAIN_GOOD);
    ASSERT_EQ(mField.mBonusInfos.size(), 3u);
    EXPECT_EQ(Priorities(), (std::vector<std::string>{"8", "1", "1"}));
    // Both waiting banners read "1", so only the pointer shows that the older one was pushed back.
    EXPECT_EQ(mField.mBonusInfos.back(), firstGood);
}

struct InsertCase {
    const char*              mName;
    std::vector<int>         mQueue;   // priorities; 100 + p for an active banner of priority p
    int                      mNew;
    std::vector<std::string> mAfter;
};

class InsertBonusInfoTest : public BannerQueueTest, public ::testing::WithParamInterface<InsertCase> {};

// With 5 going into {101, 6, 4}, the walk passes the active 1 whatever its priority, passes the
// higher 6 and stops before 4.
TEST_P(InsertBonusInfoTest, WalksPastActiveAndHigherWaitingBanners)
{
    const InsertCase& c = GetParam();
    for (int priority : c.mQueue) {
        // Splits the coded number: 102 becomes priority 2 and active, 6 stays 6 and waiting.
        // Priorities must therefore stay below 100.
        mField.mBonusInfos.push_back(new ScriptedBanner("old", &mLog, 100, 100, priority % 100));
        mField.mBonusInfos.back()->mActive = priority >= 100;
    }
    mField.InsertBonusInfo(new ScriptedBanner("new", &mLog, 100, 100, c.mNew));
    EXPECT_EQ(Priorities(), c.mAfter);
}

// The closing lambda names each case after mName, which must be unique and free of spaces for the
// test framework to accept it.
INSTANTIATE_TEST_SUITE_P(
    Walks, InsertBonusInfoTest,
    ::testing::Values(InsertCase{"EmptyQueue", {}, 3, {"3"}},
                      InsertCase{"PastAnActiveLowerOne", {101}, 5, {"1a", "5"}},
                      InsertCase{"BeforeALowerWaitingOne", {101, 2}, 5, {"1a", "5", "2"}},
                      InsertCase{"PastHigherWaitingOnes", {101, 6, 4}, 5, {"1a", "6", "5", "4"}},
                      InsertCase{"NewestFirstAmongEquals", {5, 5}, 5, {"5", "5", "5"}},
                      InsertCase{"AtTheBackBehindHigherOnes", {8, 6}, 0, {"8", "6", "0"}},
                      InsertCase{"PastTwoActiveOnes", {100, 102}, 5, {"0a", "2a", "5"}}),
    [](const ::testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.mName); });

// -------------------------------------------------------------- the queue

TEST_F(BannerQueueTest, AnEmptyQueueUpdatesAndDrawsNothing)
{
    mField.UpdatePteroRound(1);
    mField.DrawPterRound(&mGraphics);
    EXPECT_TRUE(mField.mBonusInfos.empty());
    EXPECT_TRUE(mCanvas.mCalls.empty());
}

TEST_F(BannerQueueTest, AQueueOfThreeRunsTheFrontTwoAtMost)
{
    // First releases after 2 updates and ends after 4; second releases after 3, ends after 6.
    mField.mBonusInfos.push_back(new ScriptedBanner("1", &mLog, 2, 4));
    mField.mBonusInfos.push_back(new ScriptedBanner("2", &mLog, 3, 6));
    mField.mBonusInfos.push_back(new ScriptedBanner("3", &mLog, 1, 1));

    EXPECT_EQ(Step(), (std::vector<std::string>{"update 1"}));
    EXPECT_EQ(Step(), (std::vector<std::string>{"update 1"}));  // releases now
    // The release in the previous pass lets the second banner in only now, so two run side by
    // side.
    EXPECT_EQ(Step(), (std::vector<std::string>{"update 1", "update 2"}));
    // Drawing does not go through Step, so the log is emptied by hand. The third banner is still
    // waiting and is not drawn.
    mLog.clear();
    mField.DrawPterRound(&mGraphics);
    EXPECT_EQ(mLog, (std::vector<std::string>{"draw 1", "draw 2"}));
    // The first ends; the second moves up but the third waits for its release.
    EXPECT_EQ(Step(), (std::vector<std::string>{"update 1", "delete 1", "update 2"}));
    EXPECT_EQ(Step(), (std::vector<std::string>{"update 2"}));  // second releases at its third update
    // The third banner starts and ends within one pass, since both its limits are 1.
    EXPECT_EQ(Step(), (std::vector<std::string>{"update 2", "update 3", "delete 3"}));
    // The second banner remains, with four of its six updates done.
    EXPECT_EQ(mField.mBonusInfos.size(), 1u);
}

TEST_F(BannerQueueTest, ABannerThatEndsAtOnceLetsTheNextActiveOneRunInTheSamePass)
{
    mField.mBonusInfos.push_back(new ScriptedBanner("1", &mLog, 1, 1));
    mField.mBonusInfos.push_back(new ScriptedBanner("2", &mLog, 1, 5));
    // The second banner was still waiting when the first ended, so it gets no update in this pass
    // and starts in the next. A banner already running would have been updated after the deletion,
    // as in the test above.
    EXPECT_EQ(Step(), (std::vector<std::string>{"update 1", "delete 1"}));
    EXPECT_EQ(Step(), (std::vector<std::string>{"update 2"}));
}

TEST_F(BannerQueueTest, TheFieldDeletesTheBannersStillQueued)
{
    {
        // A field of its own in an inner scope, so that it is destroyed before the log is
        // compared. No pass runs, which leaves only the deletions, front to back.
        Talvo::Board field;
        field.mBonusInfos.push_back(new ScriptedBanner("a", &mLog, 1, 1));
        field.mBonusInfos.push_back(new ScriptedBanner("b", &mLog, 1, 1));
    }
    EXPECT_EQ(mLog, (std::vector<std::string>{"delete a", "delete b"}));
}

} // namespace
