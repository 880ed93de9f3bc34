/*
 * Draws trophies into a recording image and checks the resulting blits, then checks how an award
 * advances, how large a trophy is and which texts it gives. The drawing tests share a fixture that
 * points the global trophy images at local ones and names them for the recorder, so a blit can be
 * traced back to its image. Its Draw helper wraps the recorder in a Graphics, runs the trophy's
 * own Draw and hands back the log. Progress comes either from UpdateF or from setting
 * m_AwardProgress directly. The text tests run without the fixture and take their grades from
 * literals or from a CUserProfile.
 */
#include "game/app/CTrophy.h"

#include "game/app/CUserProfile.h"
#include "game/res/Res.h"
#include "talvoappframework/core/TalvoMatrix3.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using Talvo::CTrophy;
using Talvo::CUserProfile;
using Talvo::TPoint;

// Has a size but no pixels. That is enough here, since the recorder logs which image was passed
// and does not read its contents.
class SizedImage : public Talvo::Image {
public:
    SizedImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
};

// One logged draw call. The position is rounded to whole pixels, and the colour and mode are those
// passed to the blit.
struct Blit {
    std::string name;
    int x, y;
    int red, green, blue, alpha;
    int mode;
    // Set for a blit that came through BltMatrix. For a plain BltF it is false, and angle and
    // scale keep their defaults of 0 and 1.
    bool transformed;
    double angle = 0;  // of a matrix blit, radians
    double scale = 1;
};

/// Logs the sub-pixel and matrix blits a trophy makes.
class BlitRecorder : public Talvo::Image {
public:
    BlitRecorder()
    {
        mWidth = 800;
        mHeight = 600;
    }
    void BltF(Talvo::Image* image, float x, float y, const Talvo::TRect<int>&, const Talvo::TRect<int>&,
              const Talvo::Color& color, int drawMode) override
    {
        // The two rectangles are dropped, so a change in clipping or source area would not show up
        // in these tests.
        Add(image, x, y, color, drawMode, false);
    }
    void BltMatrix(Talvo::Image* image, float x, float y, const Talvo::TalvoMatrix3& m, const Talvo::TRect<int>&,
                   const Talvo::Color& color, int drawMode, const Talvo::TRect<int>&, bool) override
    {
        Add(image, x, y, color, drawMode, true);
        // Add must have run first, as back() is the entry it pushed. For a turn by a at scale s,
        // the first row holds s cos a and s sin a, so atan2 gives a whatever s is. The length of
        // the first column gives s: with 2 and 0 in it the scale is 2.
        mBlits.back().angle = std::atan2(m.m[0][1], m.m[0][0]);
        mBlits.back().scale = std::hypot(m.m[0][0], m.m[1][0]);
    }

    std::map<Talvo::Image*, std::string> mNames;
    std::vector<Blit>                    mBlits;

private:
    void Add(Talvo::Image* image, float x, float y, const Talvo::Color& c, int mode, bool transformed)
    {
        // Looks the image up with count before using the index operator, which would otherwise
        // insert an empty name for an unknown image. Such an image is logged as "?". Rounding
        // instead of truncating keeps a float such as 99.9999 at 100.
        mBlits.push_back({mNames.count(image) != 0 ? mNames[image] : "?", static_cast<int>(std::lround(x)),
                          static_cast<int>(std::lround(y)), c.mRed, c.mGreen, c.mBlue, c.mAlpha, mode, transformed});
    }
};

/// Binds the bag's three images (trophy 1) and the flare, and unbinds them.
class CTrophyTest : public ::testing::Test {
protected:
    // The globals point into this fixture object, so they are valid just as long as it lives. The
    // destructor clears them, or a later test could follow a dangling pointer.
    CTrophyTest()
    {
        Talvo::IMAGE_BAG_A = &mA;
        Talvo::IMAGE_BAG_B = &mB;
        Talvo::IMAGE_BAG_C = &mC;
        Talvo::IMAGE_MAP_FLARE = &mFlare;
        mScreen.mNames = {{&mA, "A"}, {&mB, "B"}, {&mC, "C"}, {&mFlare, "flare"}};
    }
    ~CTrophyTest() override
    {
        Talvo::IMAGE_BAG_A = Talvo::IMAGE_BAG_B = Talvo::IMAGE_BAG_C = Talvo::IMAGE_MAP_FLARE = nullptr;
    }

    // Clears the log first, so the result holds the blits of this one call. It also checks that
    // the trophy leaves the Graphics with colorizing on and an alpha of 255 after drawing.
    std::vector<Blit> Draw(CTrophy& trophy)
    {
        mScreen.mBlits.clear();
        Talvo::Graphics g(&mScreen);
        trophy.Draw(&g);
        EXPECT_TRUE(g.GetColorizeImages());
        EXPECT_EQ(g.GetColor().mAlpha, 255);
        return mScreen.mBlits;
    }

    // The three grade images differ in size, so a size or a centre point shows which of them was
    // used.
    SizedImage   mA{40, 60}, mB{50, 70}, mC{60, 80}, mFlare{10, 10};
    BlitRecorder mScreen;
};

struct PresentedCase {
    const char* name;
    int level;
    bool highlight;
    // Goes into m_Alpha and acts as an upper limit. The grey image's own alpha of 120 stays 120
    // under a limit of 255 but falls to 100 under a limit of 100.
    int alphaLimit;
    std::vector<std::string> blits;  // "image r,g,b,a mode"
};
// Grade 0 shows image A in grey. A highlight adds a second blit in mode 1, which uses image A even
// over B or C, at alpha 120 or the limit if that is lower, as with 80. A grade above 3 draws
// nothing, highlighted or not.
const PresentedCase kPresented[] = {
    {"NotEarnedIsGrey", 0, false, 255, {"A 150,150,150,120 0"}},
    {"NotEarnedFadingKeepsItsAlpha", 0, false, 100, {"A 150,150,150,100 0"}},
    {"NotEarnedHighlighted", 0, true, 255, {"A 150,150,150,120 0", "A 150,150,150,120 1"}},
    {"GradeOne", 1, false, 255, {"A 255,255,255,255 0"}},
    {"GradeTwoHighlighted", 2, true, 255, {"B 255,255,255,255 0", "A 255,255,255,120 1"}},
    {"GradeThreeFading", 3, true, 80, {"C 255,255,255,80 0", "A 255,255,255,80 1"}},
    {"UnknownGradeDrawsNothing", 4, true, 255, {}},
};

class PresentedTrophyTest : public CTrophyTest, public ::testing::WithParamInterface<PresentedCase> {};

TEST_P(PresentedTrophyTest, DrawsItsGrade)
{
    const PresentedCase& c = GetParam();
    // The third argument marks the trophy as already shown, so Draw takes the resting picture and
    // not the award animation.
    CTrophy trophy(1, c.level, true, TPoint<double>(100, 50));
    trophy.m_Highlight = c.highlight;
    trophy.m_Alpha = c.alphaLimit;
    std::vector<std::string> blits;
    for (const Blit& b : Draw(trophy)) {
        EXPECT_EQ(b.x, 100);
        EXPECT_EQ(b.y, 50);
        blits.push_back(b.name + " " + std::to_string(b.red) + "," + std::to_string(b.green) + "," +
                        std::to_string(b.blue) + "," + std::to_string(b.alpha) + " " + std::to_string(b.mode));
    }
    // Comparing the whole list checks the number and order of the blits too, which is what makes
    // the empty list for an unknown grade a real check.
    EXPECT_EQ(blits, c.blits);
}

INSTANTIATE_TEST_SUITE_P(CTrophy, PresentedTrophyTest, ::testing::ValuesIn(kPresented),
                         [](const auto& i) { return std::string(i.param.name); });

// The award lasts 100 units, so a step of 50 stops it halfway. The flares come first in the log
// and so lie beneath both images.
TEST_F(CTrophyTest, AwardToGradeTwoCrossFadesUnderTwoFlares)
{
    CTrophy trophy(1, 2, false, TPoint<double>(100, 50));
    trophy.UpdateF(50);
    const std::vector<Blit> blits = Draw(trophy);
    ASSERT_EQ(blits.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(blits[i].name, "flare");
        EXPECT_TRUE(blits[i].transformed);
        EXPECT_EQ(blits[i].mode, 1);
        EXPECT_EQ(blits[i].alpha, 200);
        // Image A is 40 by 60 at 100,50, so its centre is 120,80. The larger image B would have
        // put it at 125,85.
        EXPECT_EQ(blits[i].x, 120) << "centred on the grade-1 image";
        EXPECT_EQ(blits[i].y, 80);
    }
    EXPECT_EQ(blits[2].name, "A");
    EXPECT_EQ(blits[3].name, "B");
    // Half of 255 is 127.5, so the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(blits[2].alpha, 127, 1);
    EXPECT_NEAR(blits[3].alpha, 127, 1);
    EXPECT_EQ(blits[2].mode, 0);
}

TEST_F(CTrophyTest, TheTwoFlaresTurnAgainstEachOtherAlongTheAward)
{
    // 1.0 + 6.3 p and -0.5 - 6.3 p radians, at twice the flare's size.
    for (const float progress : {0.0f, 0.25f, 0.5f}) {
        SCOPED_TRACE(progress);
        CTrophy trophy(1, 1, false, TPoint<double>(100, 50));
        trophy.UpdateF(100 * progress);
        const std::vector<Blit> blits = Draw(trophy);
        ASSERT_GE(blits.size(), 2u);
        const double expected[2] = {1.0 + 6.3 * progress, -0.5 - 6.3 * progress};
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(blits[i].transformed);
            // atan2 answers within half a turn either side of zero, while the expected angle grows
            // past that: at progress 0.5 it is 4.15, read back as about -2.13. Taking the
            // remainder by a full turn makes the two compare equal.
            EXPECT_NEAR(std::remainder(blits[i].angle - expected[i], 2 * M_PI), 0.0, 1e-3) << "flare " << i;
            EXPECT_NEAR(blits[i].scale, 2.0, 1e-4);
        }
    }
}

TEST_F(CTrophyTest, AwardAnimationFadesAlongItsProgress)
{
    // The cross-fade is not linear: at 0.1 a linear one would give about 229 and 25. The values
    // fit half a cosine wave, (1 - cos(pi p)) / 2, which is 0.0245 at 0.1 and gives 6. The flares
    // rise to 200 in the middle and fall again symmetrically.
    const struct { float progress; int flare, oldAlpha, newAlpha; } steps[] = {
        {0.0f, 0, 255, 0}, {0.1f, 100, 249, 6}, {0.5f, 200, 127, 127}, {0.9f, 100, 6, 249},
    };
    for (const auto& step : steps) {
        CTrophy trophy(1, 3, false, TPoint<double>(0, 0));
        // Set directly, so the fade is checked apart from the stepping in UpdateF.
        trophy.m_AwardProgress = step.progress;
        const std::vector<Blit> blits = Draw(trophy);
        ASSERT_EQ(blits.size(), 4u) << step.progress;
        EXPECT_NEAR(blits[0].alpha, step.flare, 1) << step.progress;
        EXPECT_EQ(blits[2].name, "B");
        EXPECT_NEAR(blits[2].alpha, step.oldAlpha, 1) << step.progress;
        EXPECT_EQ(blits[3].name, "C");
        EXPECT_NEAR(blits[3].alpha, step.newAlpha, 1) << step.progress;
    }
}

// Grade 1 has no earlier image to fade from. Two tinted copies of image A, brown and then black,
// are drawn between the flares and the coloured image, which makes five blits.
TEST_F(CTrophyTest, AwardOfGradeOneEmergesFromABrownShadow)
{
    CTrophy trophy(1, 1, false, TPoint<double>(0, 0));
    trophy.m_AwardProgress = 0.5f;
    const std::vector<Blit> blits = Draw(trophy);
    ASSERT_EQ(blits.size(), 5u);
    EXPECT_EQ(blits[2].name + " " + std::to_string(blits[2].red) + "," + std::to_string(blits[2].green) + "," +
                  std::to_string(blits[2].blue),
              "A 139,69,19");
    EXPECT_NEAR(blits[2].alpha, 60, 1);
    EXPECT_EQ(blits[3].red + blits[3].green + blits[3].blue, 0);
    EXPECT_NEAR(blits[3].alpha, 45, 1);
    EXPECT_EQ(blits[4].red, 255);
    EXPECT_NEAR(blits[4].alpha, 127, 1);

    CTrophy none(1, 0, false, TPoint<double>(0, 0));
    none.m_AwardProgress = 0.5f;
    const std::vector<Blit> flares = Draw(none);
    ASSERT_EQ(flares.size(), 2u) << "grade 0 shows only the flares";
    EXPECT_EQ(flares[1].name, "flare");
}

TEST_F(CTrophyTest, AwardLasts100StepUnits)
{
    CTrophy trophy(1, 2, false, TPoint<double>(0, 0));
    // The first step reaches 0.6 and leaves the trophy unshown. The second would reach 1.2, but
    // progress stops at 1.0 and the trophy counts as shown.
    trophy.UpdateF(60);
    EXPECT_FALSE(trophy.GetShown());
    EXPECT_FLOAT_EQ(trophy.m_AwardProgress, 0.6f);
    trophy.UpdateF(60);
    EXPECT_TRUE(trophy.GetShown());
    EXPECT_FLOAT_EQ(trophy.m_AwardProgress, 1.0f);

    CTrophy quick(1, 2, false, TPoint<double>(0, 0));
    quick.UpdateF(150);
    EXPECT_TRUE(quick.GetShown());
    EXPECT_FLOAT_EQ(quick.m_AwardProgress, 1.0f);

    // A trophy that starts as shown ignores UpdateF, so its progress stays at 0.
    CTrophy shown(1, 2, true, TPoint<double>(0, 0));
    shown.UpdateF(50);
    EXPECT_FLOAT_EQ(shown.m_AwardProgress, 0.0f);
}

TEST_F(CTrophyTest, SizeIsThatOfTheShownGradesImage)
{
    // Grade 0 and the unknown grade 7 both fall back to the size of image A.
    const struct { int level; double width, height; } sizes[] = {{0, 40, 60}, {1, 40, 60}, {2, 50, 70}, {3, 60, 80},
                                                                 {7, 40, 60}};
    for (const auto& s : sizes) {
        const TPoint<double> size = CTrophy(1, s.level, true, TPoint<double>(0, 0)).GetSize();
        EXPECT_DOUBLE_EQ(size.mX, s.width) << s.level;
        EXPECT_DOUBLE_EQ(size.mY, s.height) << s.level;
    }
    // An unknown id, unlike an unknown grade, has no image at all: its width is 0 and it draws
    // nothing.
    CTrophy unknown(9, 1, true, TPoint<double>(0, 0));
    EXPECT_DOUBLE_EQ(unknown.GetSize().mX, 0.0);
    EXPECT_TRUE(Draw(unknown).empty());
}

struct TextCase {
    int id, level;
    const char* award;
};
// Grade 0 gets a tip as well: for id 7 it names 100 powerups, the threshold of the first grade. A
// known id with grade 4 and an unknown id both give "UnknownTrophy".
const TextCase kAwardTexts[] = {
    {0, 0, "Awarded for completing 30 levels in Classic mode!."},
    {0, 3, "Awarded for completing Classic mode on SkillMaster difficulty!"},
    {1, 2, "Awarded for gathering 400 diamonds!"},
    {2, 3, "Awarded for completing the game during one session!"},
    {3, 1, "Awarded for surviving 10 rounds in survival mode!"},
    {4, 2, "Awarded for gaining 50 powerups through bonus rounds!"},
    {5, 3, "Awarded for getting 5000000 points!"},
    {6, 2, "Awarded for completing Strategy mode!"},
    {7, 0, "Awarded for using 100 powerups!"},
    {7, 4, "UnknownTrophy"},
    {8, 1, "UnknownTrophy"},
};

TEST(CTrophyTextTest, AwardTipsByIdAndGrade)
{
    for (const TextCase& c : kAwardTexts)
        EXPECT_EQ(CTrophy(c.id, c.level, true, TPoint<double>(0, 0)).GetAwardTip(), c.award) << c.id << "/" << c.level;
}

TEST(CTrophyTextTest, NamesAndFlavourLines)
{
    // The position in the array is the trophy id. The static GetName takes the id, and the member
    // form must agree with it.
    const char* const names[] = {"Kravella Cup",   "Bag o'Jewels",     "Persistent Goddess", "Weapon of Choice",
                                 "Magickal Stone", "Reason for Pride", "The Invention",      "Shamanistic Doodad"};
    for (int id = 0; id < 8; ++id)
        EXPECT_EQ(CTrophy::GetName(id), names[id]);
    EXPECT_EQ(CTrophy::GetName(8), "UnknownTrophy");
    EXPECT_EQ(CTrophy(5, 0, true, TPoint<double>(0, 0)).GetName(), "Reason for Pride");
    EXPECT_EQ(CTrophy(0, 0, true, TPoint<double>(0, 0)).GetFluff(), "Great for making your neighbors jealous!");
    EXPECT_EQ(CTrophy(7, 0, true, TPoint<double>(0, 0)).GetFluff(),
              "I have no idea how to use this, but it sure looks cool!");
    EXPECT_EQ(CTrophy(-1, 0, true, TPoint<double>(0, 0)).GetFluff(), "UnknownTrophy");
}

TEST(CTrophyTextTest, RecordAndNextAwardFollowTheProfile)
{
    CUserProfile p;
    p.m_DiamondsGathered = 450;
    p.m_SurvivalRounds[70] = 12;
    p.m_BestScore = 6000000;
    // With 450 gems the next grade is at 1000, so 550 are missing; with 12 rounds it is at 20, so
    // 8 are missing. A score past the last threshold leaves nothing to reach and gives an empty
    // text. Ids 0 and 6 have no counter, so both of their texts are empty.
    const struct { int id; const char* record; const char* next; } cases[] = {
        {1, "450", "550"}, {3, "12", "8"}, {5, "6000000", ""}, {7, "0", "100"},
        {0, "", ""}, {6, "", ""}, {12, "UnknownTrophy", "UnknownTrophy"},
    };
    for (const auto& c : cases) {
        // The grade comes from the same profile that is passed below, so the record and the next
        // threshold belong together.
        const CTrophy trophy(c.id, p.GetTrophy(c.id), true, TPoint<double>(0, 0));
        EXPECT_EQ(trophy.GetCurrRecord(p), c.record) << c.id;
        EXPECT_EQ(trophy.GetNextAward(p), c.next) << c.id;
    }
    EXPECT_EQ(p.GetTrophy(1), 2);
}

} // namespace
