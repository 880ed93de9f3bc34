#include "game/screens/HiScoreScreen.h"

#include "game/app/HiScoreTables.h"
#include "game/app/TuningTables.h"
#include "game/app/CUserProfile.h"
#include "game/campaign/CEndGameWidget.h"
#include "game/controls/CButton3.h"
#include "game/controls/CFrameButton.h"
#include "game/res/Res.h"
#include "game/screens/YesNoWidget.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/sound/SoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"
#include "talvoappframework/widgets/KeyCodes.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFont.h"
#include "tests/support/WidgetTestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Talvo::CHiScore;
using Talvo::HiScoreScreen;

/// Hands out the group "HiScoreScreen" as sized memory images without
/// reading a file, and records what is loaded and unloaded.
class ScreenResources : public Talvo::ResourceManager {
public:
    ScreenResources() : Talvo::ResourceManager(nullptr) {}

    // The call is logged even when mLoadSucceeds makes it report failure. The flag has to be set
    // before the screen is built, since the load happens during construction.
    bool LoadResources(const std::string& group) override
    {
        mCalls.push_back("load " + group);
        return mLoadSucceeds;
    }
    void DeleteResources(const std::string& group) override { mCalls.push_back("delete " + group); }
    // An image is made on the first request for its id and kept in mImages, so later requests for
    // that id get the same object. The returned reference is set from a raw pointer while the map
    // keeps ownership.
    Talvo::SharedImageRef GetImageThrow(const std::string& id) override
    {
        // A reference to the map's slot, not a copy: operator[] inserts an empty pointer for a new
        // id, and the assignment below fills that slot.
        std::unique_ptr<Talvo::MemoryImage>& image = mImages[id];
        if (image == nullptr) {
            image = std::make_unique<Talvo::MemoryImage>();
            image->mWidth = 64;
            image->mHeight = 32;
        }
        Talvo::SharedImageRef ref;
        ref = image.get();
        return ref;
    }

    bool                                                        mLoadSucceeds = true;
    std::vector<std::string>                                    mCalls;
    std::map<std::string, std::unique_ptr<Talvo::MemoryImage>> mImages;
};

// Writes pan, volume and play calls to a log shared by all instances, each entry headed by the
// sound id. The log is borrowed and has to outlive the instance.
class RecordingInstance : public Talvo::SoundInstance {
public:
    RecordingInstance(std::vector<std::string>* log, int id) : mLog(log), mId(id) {}
    void   Release() override {}
    void   SetBaseVolume(double) override {}
    void   SetBasePan(int) override {}
    void   AdjustPitch(double) override {}
    // std::to_string writes six decimals, so 0.8 becomes "0.800000" and the first three characters
    // give "0.8".
    void   SetVolume(double volume) override { Log("volume " + std::to_string(volume).substr(0, 3)); }
    void   SetPan(int pan) override { Log("pan " + std::to_string(pan)); }
    bool   Play(bool looping, bool autoRelease) override
    {
        // Play(false, true) is logged as "play once release"; the last word appears only when
        // autoRelease is set.
        Log(std::string("play ") + (looping ? "loop" : "once") + (autoRelease ? " release" : ""));
        return true;
    }
    void   Stop() override {}
    bool   IsPlaying() override { return false; }
    bool   IsReleased() override { return false; }
    double GetVolume() override { return 1.0; }

private:
    void Log(const std::string& what) { mLog->push_back(std::to_string(mId) + " " + what); }
    std::vector<std::string>* mLog;
    int                       mId;
};

class RecordingSounds : public Talvo::SoundManager {
public:
    bool                  Initialized() override { return true; }
    bool                  LoadSound(unsigned int, const std::string&) override { return false; }
    int                   LoadSound(const std::string&) override { return -1; }
    void                  ReleaseSound(unsigned int) override {}
    void                  SetVolume(double) override {}
    bool                  SetBaseVolume(unsigned int, double) override { return true; }
    bool                  SetBasePan(unsigned int, int) override { return true; }
    // Each request creates a new instance, even for an id used before. The manager keeps
    // ownership, and because the vector holds pointers, its growth does not move instances already
    // handed out.
    Talvo::SoundInstance* GetSoundInstance(unsigned int id) override
    {
        mInstances.push_back(std::make_unique<RecordingInstance>(&mLog, static_cast<int>(id)));
        return mInstances.back().get();
    }
    void   ReleaseSounds() override {}
    void   ReleaseChannels() override {}
    double GetMasterVolume() override { return 1.0; }
    void   SetMasterVolume(double) override {}
    void   Flush() override {}
    void   SetCooperativeWindow(OpaqueWindowPtr*, bool) override {}
    void   StopAllSounds() override {}
    int    GetFreeSoundId() override { return 0; }
    int    GetNumSounds() override { return 0; }

    // Declared before mInstances, so it is destroyed after the instances that point to it.
    std::vector<std::string>                        mLog;
    std::vector<std::unique_ptr<RecordingInstance>> mInstances;
};

/// Logs every text drawn with it.
class RecordingFont : public TalvoTest::TestFont {
public:
    // Position across, colour and clip are ignored. The y value is stored exactly as received, so
    // it is in whatever coordinates the caller's graphics context passes on.
    void DrawString(Talvo::Graphics*, int, int y, const std::string& text, const Talvo::Color&,
                    const Talvo::TRect<int>&) override
    {
        mTexts.push_back(text);
        mBaselines[text] = y;
    }
    std::vector<std::string>   mTexts;
    std::map<std::string, int> mBaselines;  // of each text's last drawing
};

// The handles the screen reads besides its own group: frame tiles, buttons,
// the font and the two button sounds.
struct BoundImage {
    // The address of a global image pointer, so that the fixture can redirect the global itself.
    Talvo::Image** handle;
    int width, height;
};

// Owns everything the global handles point to during a test. A test's screen is a local variable
// and is therefore gone before the fixture restores the handles and frees its objects.
class HiScoreScreenTest : public ::testing::Test {
protected:
    HiScoreScreenTest()
    {
        // All handles are saved before the first one is overwritten below; saving later would
        // preserve the fixture's own pointers.
        for (int id = 0; id < Talvo::kResourceCount; ++id)
            mSavedHandles.push_back(SaveHandle(id));
        // The tile sizes feed the frame checks: corners of 30 and edges of 80 give a width of 30 +
        // 6 * 80 + 30 = 540 and a height of 30 + 3 * 80 + 30 = 300.
        const BoundImage images[] = {
            {&Talvo::IMAGE_FRAME_1_1, 30, 30}, {&Talvo::IMAGE_FRAME_1_2, 80, 30}, {&Talvo::IMAGE_FRAME_1_3, 30, 30},
            {&Talvo::IMAGE_FRAME_2_1, 30, 80}, {&Talvo::IMAGE_FRAME_2_2, 30, 80}, {&Talvo::IMAGE_FRAME_3_1, 30, 30},
            {&Talvo::IMAGE_FRAME_3_2, 80, 30}, {&Talvo::IMAGE_FRAME_3_3, 30, 30}, {&Talvo::IMAGE_FRAME_BCG, 100, 100},
            {&Talvo::IMAGE_FRAME_TITLE, 200, 40}, {&Talvo::IMAGE_FRAME_BUTTON_LEFT, 20, 40},
            {&Talvo::IMAGE_FRAME_BUTTON_MIDDLE, 20, 40}, {&Talvo::IMAGE_FRAME_BUTTON_RIGHT, 20, 40},
            {&Talvo::IMAGE_SMALLBUTTON_NORMAL, 120, 60}, {&Talvo::IMAGE_SMALLBUTTON_DIM, 10, 10},
        };
        for (const BoundImage& b : images) {
            mImages.push_back(std::make_unique<Talvo::MemoryImage>());
            mImages.back()->mWidth = b.width;
            mImages.back()->mHeight = b.height;
            *b.handle = mImages.back().get();
        }
        Talvo::FONT_DEFAULT = &mFont;
        // The two ids differ so that the log tells hovering (11) from pressing (12).
        Talvo::SOUND_CURS_OVER_BUTTON = 11;
        Talvo::SOUND_CURS_PRESS_BUTTON = 12;

        // The application already holds a resource manager, which must be freed before its pointer
        // is replaced.
        delete mApp.mResourceManager;
        mApp.mResourceManager = mResources = new ScreenResources();
        mApp.mSoundManager = mSounds = new RecordingSounds();  // the application deletes both
        mTables.m_HiScoreFolder = TalvoTest::MakeTempDir("hiscore-screen");
        // Table resets draw from std::rand, so a fixed seed makes each test start from the same
        // sequence.
        std::srand(3);
    }
    // The body runs before any member is destroyed, so the globals stop pointing at mImages and
    // mFont while those still exist.
    ~HiScoreScreenTest() override
    {
        for (int id = 0; id < Talvo::kResourceCount; ++id)
            RestoreHandle(id, mSavedHandles[static_cast<size_t>(id)]);
    }

    // Reads the current value of one global through its address in gResources. Sounds are int ids
    // and the rest are pointers; both are widened to an integer so that one vector can hold them,
    // indexed by resource id.
    static std::uintptr_t SaveHandle(int id)
    {
        if (Talvo::GetResourceKind(id) == Talvo::ResourceKind::Sound)
            return static_cast<std::uintptr_t>(*static_cast<int*>(Talvo::gResources[id]));
        return reinterpret_cast<std::uintptr_t>(*static_cast<void**>(Talvo::gResources[id]));
    }
    // The reverse of SaveHandle: the kind decides whether the value is written back as an int or
    // as a pointer. Entries of kind None are left untouched.
    static void RestoreHandle(int id, std::uintptr_t value)
    {
        if (Talvo::GetResourceKind(id) == Talvo::ResourceKind::Sound)
            *static_cast<int*>(Talvo::gResources[id]) = static_cast<int>(value);
        else if (Talvo::GetResourceKind(id) != Talvo::ResourceKind::None)
            *static_cast<void**>(Talvo::gResources[id]) = reinterpret_cast<void*>(value);
    }

    // The leave callback only notes the screen's address in mLeft. The returned unique_ptr remains
    // the owner, so a test can go on using the screen after it has asked to leave.
    std::unique_ptr<HiScoreScreen> MakeScreen()
    {
        return std::make_unique<HiScoreScreen>(&mTables, &mTuning, [this](HiScoreScreen* s) { mLeft.push_back(s); });
    }

    // Clears the text log first, so the result holds just the texts of this one drawing. The
    // baselines are not cleared here and carry over from earlier drawings.
    std::vector<std::string> DrawnTexts(HiScoreScreen& screen)
    {
        mFont.mTexts.clear();
        TalvoTest::RecordingImage image(800, 600);
        Talvo::Graphics g(&image);
        screen.Draw(&g);
        return mFont.mTexts;
    }

    static bool Has(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    std::string File(const char* name) const { return mTables.m_HiScoreFolder + "/" + name; }

    // Saves through a separate HiScoreTables on the same folder, which leaves the list in mTables
    // alone. A failed ASSERT_EQ here ends only this helper, not the calling test.
    void WriteTable(const char* name, const std::vector<CHiScore>& entries)
    {
        Talvo::HiScoreTables writer;
        writer.m_HiScoreFolder = mTables.m_HiScoreFolder;
        writer.m_HiScores.assign(entries.begin(), entries.end());
        ASSERT_EQ(writer.SaveHiScore(name), 0);
    }

    // This and ButtonsDisabled are not opposites: when some of the four buttons are disabled and
    // others are not, both return false, so a half-finished switch fails either check.
    bool ButtonsEnabled(const HiScoreScreen& screen) const
    {
        return !screen.m_ClearButton->mDisabled && !screen.m_DoneButton->mDisabled &&
               !screen.m_NextButton->mDisabled && !screen.m_PrevButton->mDisabled;
    }
    bool ButtonsDisabled(const HiScoreScreen& screen) const
    {
        return screen.m_ClearButton->mDisabled && screen.m_DoneButton->mDisabled &&
               screen.m_NextButton->mDisabled && screen.m_PrevButton->mDisabled;
    }

    // Declared first, so the host fakes are in place before the application is built and are
    // removed after it is destroyed.
    TalvoTest::ScopedHostFakes                       mFakes;
    TalvoTest::WidgetTestApp                         mApp;
    std::vector<std::uintptr_t>                      mSavedHandles;
    std::vector<std::unique_ptr<Talvo::MemoryImage>> mImages;
    RecordingFont                                    mFont;
    // Borrowed, like mSounds: the application owns both objects, and the tests use these pointers
    // to read the logs.
    ScreenResources*                                 mResources = nullptr;
    RecordingSounds*                                 mSounds = nullptr;
    Talvo::HiScoreTables                             mTables;
    Talvo::TuningTables                              mTuning;
    std::vector<HiScoreScreen*>                      mLeft;
};

TEST_F(HiScoreScreenTest, OpensOnStrategyAndBrowsesClassicSurvivalStrategy)
{
    auto screen = MakeScreen();
    EXPECT_EQ(mResources->mCalls, std::vector<std::string>{"load HiScoreScreen"});
    EXPECT_EQ(screen->mWidth, 800);
    EXPECT_EQ(screen->m_FrameWidth, 30 + 6 * 80 + 30);
    EXPECT_EQ(screen->m_FrameHeight, 30 + 3 * 80 + 30);
    // The button's right edge is 10 pixels left of the middle of the 800 wide screen.
    EXPECT_EQ(screen->m_PrevButton->mX + screen->m_PrevButton->mWidth, 390);
    EXPECT_EQ(mTables.m_HiScores.size(), 10u);
    EXPECT_TRUE(std::filesystem::exists(File("HiScoreSt.dat"))) << "a missing table is written as the default";
    EXPECT_TRUE(Has(DrawnTexts(*screen), "STRATEGY GAME MODE"));

    // Button 2 goes forward and button 3 back through a ring of three modes. Three steps each way
    // return to Strategy, which covers the wrap at both ends.
    const struct { int button; const char* title; const char* file; } steps[] = {
        {2, "CLASSIC GAME MODE", "HiScoreC.dat"}, {2, "SURVIVAL GAME MODE", "HiScoreSu.dat"},
        {2, "STRATEGY GAME MODE", "HiScoreSt.dat"}, {3, "SURVIVAL GAME MODE", "HiScoreSu.dat"},
        {3, "CLASSIC GAME MODE", "HiScoreC.dat"}, {3, "STRATEGY GAME MODE", "HiScoreSt.dat"},
    };
    for (const auto& step : steps) {
        screen->ButtonDepress(step.button);
        EXPECT_TRUE(Has(DrawnTexts(*screen), step.title)) << step.title;
        EXPECT_TRUE(std::filesystem::exists(File(step.file)));
        EXPECT_EQ(mTables.m_HiScores.size(), 10u) << "the list holds one table at a time";
    }
}

TEST_F(HiScoreScreenTest, ButtonsPlayTheirSounds)
{
    auto screen = MakeScreen();
    screen->ButtonMouseEnter(3);
    screen->ButtonDepress(2);
    // The whole log is compared, so order counts and nothing else may sound. Hovering sets no
    // volume, while pressing sets 0.8 before it plays.
    EXPECT_EQ(mSounds->mLog, (std::vector<std::string>{"11 pan 0", "11 play once release", "12 pan 0",
                                                        "12 volume 0.8", "12 play once release"}));
}

TEST_F(HiScoreScreenTest, ClearThenCancelLeavesTheTable)
{
    auto screen = MakeScreen();
    // Building the screen has already written the default Strategy table, so there is a file to
    // compare with.
    const std::string before = TalvoTest::ReadFile(File("HiScoreSt.dat"));
    const std::string firstName = mTables.m_HiScores.front().m_Name;
    screen->ButtonDepress(0);
    ASSERT_NE(screen->m_YesNoWidget, nullptr);
    EXPECT_EQ(screen->m_YesNoWidget->m_Line1, "Strategy record will be lost");
    EXPECT_EQ(screen->m_YesNoWidget->m_Line2, "Are you sure?");
    EXPECT_TRUE(ButtonsDisabled(*screen));

    // Answer(0) declines. The screen clears m_YesNoWidget during the call, so the box must not be
    // used afterwards.
    screen->m_YesNoWidget->Answer(0);
    EXPECT_EQ(screen->m_YesNoWidget, nullptr);
    EXPECT_TRUE(ButtonsEnabled(*screen));
    EXPECT_EQ(TalvoTest::ReadFile(File("HiScoreSt.dat")), before);
    EXPECT_EQ(mTables.m_HiScores.front().m_Name, firstName);
}

TEST_F(HiScoreScreenTest, ClearThenYesOnSurvivalResetsAndWritesTheTable)
{
    std::vector<CHiScore> full;
    for (int i = 0; i < 10; ++i) {
        CHiScore e;
        // The last argument is the number of rounds, here falling from 99 to 90, so the entries
        // are written in descending order.
        e.SetSurvivalHiScore("Old" + std::to_string(i), 50000, 30, 900, 99 - i);
        full.push_back(e);
    }
    WriteTable("HiScoreSu.dat", full);
    auto screen = MakeScreen();
    screen->ButtonDepress(3);  // Strategy → Survival
    // Proves that the prepared file was loaded; without this, the default names found later would
    // not show that a reset took place.
    ASSERT_EQ(mTables.m_HiScores.front().m_Name, "Old0");
    screen->ButtonDepress(0);
    EXPECT_EQ(screen->m_YesNoWidget->m_Line1, "Survival record will be lost");
    screen->m_YesNoWidget->Answer(1);
    EXPECT_TRUE(ButtonsEnabled(*screen));

    int i = 0;
    for (const CHiScore& e : mTables.m_HiScores) {
        EXPECT_EQ(e.m_Name, "Player " + std::to_string(i + 1));
        EXPECT_EQ(e.m_Rounds, 0);
        EXPECT_EQ(e.m_Level, 0);
        EXPECT_EQ(e.m_Difficulty, 0);
        // Entry i scores between 10000 - 1000 i and 999 more: 10000 to 10999 for the first, 1000
        // to 1999 for the tenth. The ranges do not overlap, so the scores fall from row to row
        // whatever the random draws are.
        EXPECT_GE(e.m_Score, 10000 - 1000 * i);
        EXPECT_LE(e.m_Score, 10999 - 1000 * i);
        ++i;
    }
    const std::vector<std::string> texts = DrawnTexts(*screen);
    EXPECT_TRUE(Has(texts, "Jun-1"));
    EXPECT_TRUE(Has(texts, "Rounds"));

    // Written: a Survival result of one round now heads the table.
    mTables.m_HiScores.clear();
    Talvo::CUserProfile p;
    p.SetUserName("Ann");
    p.SetGameMode(2);
    // One round is more than the zero rounds of every reset entry, but fewer than the 90 to 99
    // rounds of the table written at the start.
    p.m_SurvivalRounds[0] = 1;
    EXPECT_EQ(mTables.UpdateHiScore(&p), 0);
}

TEST_F(HiScoreScreenTest, ClearOnClassicDrawsDifficultyLevelAndScoreInThatOrder)
{
    auto screen = MakeScreen();
    screen->ButtonDepress(2);  // Classic
    screen->ButtonDepress(0);
    // The expected values are drawn here in the order the reset must use: difficulty, level,
    // score. Swapping any two draws in the reset would give the first entry other values.
    std::srand(11);
    const int difficulty = std::rand() % 3;
    const int level = std::rand() % 75;
    const int score = 10000 + std::rand() % 1000;
    // Rewinds the generator to the same sequence. No call to std::rand may come between this line
    // and the answer, or the two runs would drift apart.
    std::srand(11);
    screen->m_YesNoWidget->Answer(1);
    const CHiScore& top = mTables.m_HiScores.front();
    EXPECT_EQ(top.m_Name, "Player 1");
    EXPECT_EQ(top.m_Difficulty, difficulty);
    EXPECT_EQ(top.m_Level, level);
    EXPECT_EQ(top.m_Score, score);
    // A second object reads the file, so the last check sees what was saved and not the list in
    // memory.
    Talvo::HiScoreTables reader;
    reader.m_HiScoreFolder = mTables.m_HiScoreFolder;
    reader.LoadHiScore("HiScoreC.dat");
    EXPECT_EQ(reader.m_HiScores.front().m_Level, level) << "the reset is written";
}

TEST_F(HiScoreScreenTest, DoneAndEscapeLeaveOtherKeysDoNot)
{
    auto screen = MakeScreen();
    screen->ButtonDepress(1);
    screen->KeyDown(Talvo::KEYCODE_ESCAPE);
    screen->KeyDown(static_cast<Talvo::KeyCode>(13));
    // One entry from the Done button and one from Escape; key 13 adds none.
    EXPECT_EQ(mLeft, (std::vector<HiScoreScreen*>{screen.get(), screen.get()}));
}

TEST_F(HiScoreScreenTest, EndGameBoxOpensOnceAndReleasesTheButtons)
{
    auto screen = MakeScreen();
    screen->AddEndGameWidget();
    Talvo::CEndGameWidget* box = screen->m_EndGameWidget;
    // The second call has to keep the open box: the pointer stays the same and the widget count
    // stays at five.
    screen->AddEndGameWidget();
    EXPECT_EQ(screen->m_EndGameWidget, box);
    EXPECT_EQ(screen->mWidgets.size(), 5u) << "four buttons and one box";
    EXPECT_TRUE(ButtonsDisabled(*screen));
    // Closing the box makes the screen drop its pointer and enable the buttons again, so box is
    // not touched after this line.
    box->Close();
    EXPECT_EQ(screen->m_EndGameWidget, nullptr);
    EXPECT_TRUE(ButtonsEnabled(*screen));
}

TEST_F(HiScoreScreenTest, DeletingTheScreenUnloadsItsGroupAndEmptiesTheList)
{
    auto screen = MakeScreen();
    screen->ButtonDepress(0);  // an open box is deleted with the screen, once
    screen->AddEndGameWidget();
    // The application and the resource log outlive the screen, so the unload can still be read
    // after the deletion.
    screen.reset();
    EXPECT_EQ(mResources->mCalls.back(), "delete HiScoreScreen");
    EXPECT_TRUE(mTables.m_HiScores.empty());
}

TEST_F(HiScoreScreenTest, TableCellsShowLevelsDifficultiesAndShortNames)
{
    // The arguments are name, score, level and difficulty. Levels count from 0 but are shown from
    // 1 within their group: 0 appears as Jun-1, 16 as Des-2 and 75 as Vol-1. The third name has 26
    // characters and is cut to 17 plus three dots.
    WriteTable("HiScoreC.dat", {CHiScore("Ann", 900, 75, 3), CHiScore("Bob", 800, 16, 0),
                                CHiScore("ThisNameIsMuchTooLongToFit", 700, 0, 7)});
    auto screen = MakeScreen();
    screen->ButtonDepress(2);
    const std::vector<std::string> texts = DrawnTexts(*screen);
    for (const char* text : {"CLASSIC GAME MODE", "Profile", "Score", "Level", "Difficulty", "1.", "Ann", "900",
                             "Vol-1", "Skill Master!", "Des-2", "Easy", "Jun-1", "ThisNameIsMuchToo...", "Game",
                             "Mode"})
        EXPECT_TRUE(Has(texts, text)) << text;
    // The Rounds heading belongs to the Survival table, so it must be absent from the Classic one.
    EXPECT_FALSE(Has(texts, "Rounds"));
}

TEST_F(HiScoreScreenTest, SurvivalShowsRoundsAndTheRankOfTheTotal)
{
    // Each rank covers a range of totals. Ann's total of 150 lies in 100 to 1000 and gives Cave
    // Legend; Stone Rookie, for 0 to 99, has to come from another row. Her level 12 is shown as
    // Jun-13.
    mTuning.m_Ranks.push_back({"Stone Rookie", 0, 99});
    mTuning.m_Ranks.push_back({"Cave Legend", 100, 1000});
    CHiScore e;
    e.SetSurvivalHiScore("Ann", 4321, 12, 150, 17);
    WriteTable("HiScoreSu.dat", {e});
    auto screen = MakeScreen();
    screen->ButtonDepress(3);
    const std::vector<std::string> texts = DrawnTexts(*screen);
    for (const char* text : {"Rounds", "Rank", "17", "Cave Legend", "Jun-13", "Stone Rookie"})
        EXPECT_TRUE(Has(texts, text)) << text;
    EXPECT_FALSE(Has(texts, "4321")) << "the Survival score is kept, not shown";
}

TEST_F(HiScoreScreenTest, RowBandsAndRowsKeepTheirPitch)
{
    // The data set's frame tiles: corners 64, edges 96 across, 110 down.
    auto size = [](Talvo::Image* image, int width, int height) {
        // Changes the images already bound to the globals. This has to happen before MakeScreen,
        // because the constructor works out the frame from the tile sizes.
        image->mWidth = width;
        image->mHeight = height;
    };
    for (Talvo::Image* corner : {Talvo::IMAGE_FRAME_1_1, Talvo::IMAGE_FRAME_1_3, Talvo::IMAGE_FRAME_3_1,
                                 Talvo::IMAGE_FRAME_3_3})
        size(corner, 64, 64);
    size(Talvo::IMAGE_FRAME_1_2, 96, 64);
    size(Talvo::IMAGE_FRAME_3_2, 96, 64);
    size(Talvo::IMAGE_FRAME_2_1, 64, 110);
    size(Talvo::IMAGE_FRAME_2_2, 64, 110);
    std::vector<CHiScore> ten;
    for (int i = 1; i <= 10; ++i)
        ten.emplace_back("P" + std::to_string(i), 1000 - i, 0, 1);
    WriteTable("HiScoreSt.dat", ten);
    auto screen = MakeScreen();
    // Drops older positions, so each baseline checked below comes from the drawing that follows.
    mFont.mBaselines.clear();
    TalvoTest::RecordingImage image(800, 600);
    Talvo::Graphics g(&image);
    screen->Draw(&g);

    // Five grey bands 34 high, 45 + 62 k below the table's top (which lies
    // at 60 + 30 on the screen, 28 + 35 across, clipped at 702 on the right).
    std::vector<std::string> bands;
    // Keeps only the fills that are 34 high with alpha 100; the drawing's other log lines do not
    // matter here.
    for (const std::string& line : image.mLog)
        if (line.rfind("FillRect", 0) == 0 && line.find(",34 a=100") != std::string::npos)
            bands.push_back(line);
    // The first band starts at 60 + 30 + 45 = 135 and the fifth at 135 + 4 * 62 = 383. The left
    // edge is 28 + 35 = 63, and clipping at 702 leaves a width of 639.
    const std::vector<std::string> expected = {
        "FillRect 63,135,639,34 a=100", "FillRect 63,197,639,34 a=100", "FillRect 63,259,639,34 a=100",
        "FillRect 63,321,639,34 a=100", "FillRect 63,383,639,34 a=100"};
    EXPECT_EQ(bands, expected);
    // Row n on the line 31 n + 40 of the table (the font hears the table's
    // own coordinates): the odd rows inside a band.
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        // Stops at a row that was never drawn; otherwise operator[] below would insert it with a
        // baseline of 0.
        ASSERT_EQ(mFont.mBaselines.count(std::to_string(n) + "."), 1u);
        // Row 1 lands at 71, inside the first band from 45 to 79. Row 2 lands at 102, in the gap
        // before the next band begins at 107, and row 3 at 133 is inside that one.
        EXPECT_EQ(mFont.mBaselines[std::to_string(n) + "."], 31 * n + 40);
    }
    // The mode plaque's words lie below the last row on the screen.
    EXPECT_GT(mFont.mBaselines["Game"], 90 + 31 * 10 + 40 + 14);
    // The check above needs Game to lie beyond 90 + 310 + 40 + 14 = 454, which is 14 below the
    // tenth row's baseline on the screen; Mode then has to follow further down.
    EXPECT_GT(mFont.mBaselines["Mode"], mFont.mBaselines["Game"]);
}

struct ShortNameCase {
    // Also serves as the suffix of the generated test name, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    std::string text;
    float maxWidth;
    std::string expected;
};
// At 8 pixels a byte, 160 pixels hold 20 bytes, and a text of exactly that width is kept whole. A
// longer one gives up 24 pixels to the dots, leaving 136 for 17 letters. With a limit of 24 only
// the dots remain, and with 23 the result is empty. The last text has 17 letters and three
// characters of two bytes, 23 bytes or 184 pixels, so it is cut too.
const ShortNameCase kShortNames[] = {
    {"FitsUnchanged", "Ann", 160, "Ann"},
    {"ExactFitUnchanged", std::string(20, 'a'), 160, std::string(20, 'a')},
    {"CutWithDots", std::string(25, 'a'), 160, std::string(17, 'a') + "..."},
    {"OnlyDotsFit", "abcdef", 24, "..."},
    {"DotsTooWide", "abcdef", 23, ""},
    {"WholeCharactersOnly", "abcdefghijklmnopq\xC3\xA4\xC3\xB6\xC3\xBC", 160, "abcdefghijklmnopq..."},
};

class MakeShortNameTest : public ::testing::TestWithParam<ShortNameCase> {};

TEST_P(MakeShortNameTest, FitsTheWidthWithItsDots)
{
    const ShortNameCase& c = GetParam();
    TalvoTest::TestFont font(8);  // 8 pixels a byte
    const std::string result = HiScoreScreen::MakeShortName(c.text, &font, c.maxWidth);
    EXPECT_EQ(result, c.expected);
    EXPECT_LE(font.StringWidth(result), c.maxWidth);
    // Without a font nothing can be measured, so the text has to come back unchanged, even one
    // that is too wide.
    EXPECT_EQ(HiScoreScreen::MakeShortName(c.text, nullptr, c.maxWidth), c.text);
}

INSTANTIATE_TEST_SUITE_P(HiScoreScreen, MakeShortNameTest, ::testing::ValuesIn(kShortNames),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(HiScoreScreenTest, FailedGroupEndsTheProgram)
{
    mResources->mLoadSucceeds = false;
    // The constructor runs in a child process, so the exit it causes does not end the test run.
    // Building the screen is enough to trigger it.
    EXPECT_EXIT(MakeScreen(), ::testing::ExitedWithCode(1), "");
}

} // namespace
