// The generated levels, paths and designer tables, read through the game's
// own readers from the data folder the build wrote.

#include "game/engine/CLevel.h"

#include "PakLib/ResourceFolder.h"
#include "game/field/CSkullOfDoom.h"
#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TalvoTest::GameFixture;
using Point = Talvo::TPoint<double>;

/// A player in Classic on Normal, and the data folder as resource folder.
class LevelDataTest : public GameFixture {
protected:
    LevelDataTest() : mSavedFolder(Talvo::GetResourceFolder())
    {
        mImages.SetAll(16, 16);
        Talvo::SetResourceFolder(std::string(KRAVELLA_DATA_DIR) + "/");
        mApp.m_UserProfile.SetGameMode(0);
        mApp.m_UserProfile.SetDifficult(1);
    }
    ~LevelDataTest() override { Talvo::SetResourceFolder(mSavedFolder); }

    /// Texts of the boxes a designer or a player would have seen.
    std::vector<std::string> Complaints() const
    {
        std::vector<std::string> texts;
        for (const auto& box : mHost.mBox.mShown)
            if (box.mCaption == "Warning For Designer" || box.mCaption == "Error")
                texts.push_back(box.mCaption + ": " + box.mText);
        return texts;
    }

    std::string mSavedFolder;
};

struct Loaded {
    int   colours = 0;
    float speed = 0;
    int   target = 0;
    int   wave = 0;
};

/// Where a skull's jaws take the chain in: its sprite position moved to the
/// mouth on the side it faces.
Point Mouth(const Talvo::CSkullOfDoom& skull)
{
    const double s = 0.8;
    const double x = skull.mMirrored ? skull.GetPosX() - 13 * s : skull.GetPosX() + 130 * s;
    return {x, skull.GetPosY() + 70 * s};
}

double Dist(const Point& a, const Point& b) { return std::hypot(a.mX - b.mX, a.mY - b.mY); }

/// Checks a sampled path: on the field between the top bar and the
/// launcher's row (entering from off an edge), ending in its skull's mouth.
void ExpectPathOnField(const std::string& name, const Point* points, int drawn, const Talvo::CSkullOfDoom* skull)
{
    ASSERT_GT(drawn, 2000) << name << ": a path too short to play";
    for (int i = 0; i < drawn; ++i) {
        const Point& p = points[i];
        if (p.mX < -31 || p.mX > 831 || p.mY < 80 || p.mY > 462) {
            ADD_FAILURE() << name << ": point " << i << " (" << p.mX << ", " << p.mY << ") off the field";
            return;
        }
    }
    ASSERT_NE(skull, nullptr) << name;
    EXPECT_LT(Dist(points[drawn - 1], Mouth(*skull)), 4.0) << name << ": the path does not end in its skull";
    // The chain rolls on into the jaws, not out of them.
    const double dx = points[drawn - 1].mX - points[drawn - 40].mX;
    EXPECT_EQ(dx > 0, skull->mMirrored) << name << ": the skull faces away from its chain";
}

Loaded LoadAndCheck(LevelDataTest& test, Talvo::CLevel& level, const std::string& file, int musicId)
{
    (void)test;
    Loaded loaded;
    EXPECT_EQ(level.LoadParametersForLvl(file.c_str()), 0) << file;
    EXPECT_GT(level.LoadPath1FromGimp(), 0.0f) << file;
    EXPECT_EQ(level.GetMusicID(), musicId) << file;
    EXPECT_GE(level.GetActiveBalls(), 3) << file;
    EXPECT_LE(level.GetActiveBalls(), 6) << file;
    EXPECT_GT(level.mBallsRequired, 0) << file;
    // One skull per path.
    EXPECT_NE(level.mSkull1, nullptr) << file;
    EXPECT_EQ(level.mSecondPath, level.mSkull2 != nullptr) << file;
    ExpectPathOnField(file + " path 1", level.mPath1Points, level.GetPath1Length(false), level.mSkull1);
    if (level.mSecondPath)
        ExpectPathOnField(file + " path 2", level.mPath2Points, level.GetPath2Length(false), level.mSkull2);
    for (const Talvo::LayerPoint& stretch : level.mLayerPoints) {
        const int length = stretch.mPath == 0 ? level.GetPath1Length(false) : level.GetPath2Length(false);
        EXPECT_TRUE(stretch.mStart >= 0 && stretch.mStart < stretch.mEnd && stretch.mEnd < length) << file;
    }
    loaded.colours = level.GetActiveBalls();
    loaded.speed = level.GetLevelSpeed();
    loaded.target = level.mBallsRequired;
    loaded.wave = level.GetWaveLength();
    return loaded;
}

TEST_F(LevelDataTest, EveryCampaignLevelAndPathLoadsWithoutABox)
{
    std::vector<Loaded> levels;
    for (int n = 1; n <= 75; ++n) {
        Talvo::CLevel level;
        levels.push_back(LoadAndCheck(*this, level, "Levels\\Level" + std::to_string(n) + "Set.txt", 2 * ((n - 1) / 15)));
        // Every line the designer wrote was read: nothing outside the model.
        EXPECT_TRUE(Complaints().empty()) << "level " << n << ": " << Complaints().front();
        if (!Complaints().empty())
            return;
    }
    // Harder from land to land: colours 3 up to 6, faster, longer chains, more to clear.
    EXPECT_EQ(levels.front().colours, 3);
    EXPECT_EQ(levels.back().colours, 6);
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GE(levels[i].colours, levels[i - 1].colours) << "level " << i + 1;
        EXPECT_GE(levels[i].speed, levels[i - 1].speed - 0.45f) << "level " << i + 1;
    }
    for (int land = 1; land < 5; ++land) {
        EXPECT_GT(levels[static_cast<size_t>(15 * land)].speed, levels[static_cast<size_t>(15 * (land - 1))].speed);
        EXPECT_GT(levels[static_cast<size_t>(15 * land)].wave, levels[static_cast<size_t>(15 * (land - 1))].wave);
        EXPECT_GT(levels[static_cast<size_t>(15 * land)].target, levels[static_cast<size_t>(15 * (land - 1))].target);
    }
}

TEST_F(LevelDataTest, CrossingsRunOverABridgeAndUnderACover)
{
    int crossings = 0;
    for (int n = 1; n <= 75; ++n) {
        Talvo::CLevel level;
        ASSERT_EQ(level.LoadParametersForLvl(("Levels\\Level" + std::to_string(n) + "Set.txt").c_str()), 0);
        ASSERT_GT(level.LoadPath1FromGimp(), 0.0f);
        for (const Talvo::LayerPoint& stretch : level.mLayerPoints) {
            ++crossings;
            const Point* points = stretch.mPath == 0 ? level.mPath1Points : level.mPath2Points;
            const Point& middle = points[(stretch.mStart + stretch.mEnd) / 2];
            // The pass beneath: an earlier stretch of the same path through the same place.
            int under = -1;
            for (int i = 0; i < stretch.mStart - 400; ++i)
                if (Dist(points[i], middle) < 3) {
                    under = i;
                    break;
                }
            ASSERT_GE(under, 0) << "level " << n << ": a bridge stretch that crosses nothing";
            bool covered = false;
            for (const Talvo::CCollisionBox& box : level.mCollBoxes)
                covered = covered ||
                          box.IsInCollBox(static_cast<int>(points[under].mX), static_cast<int>(points[under].mY));
            EXPECT_TRUE(covered) << "level " << n << ": the pass under the bridge can be hit";
            // The bridge is a scenery sprite drawn over the chains.
            EXPECT_FALSE(level.mLayers[3].empty()) << "level " << n;
        }
    }
    EXPECT_GE(crossings, 15);
}

/// The power ids a bonus set file queues, read as the bonus round reads it.
std::vector<int> ReadPowerSet(const std::string& file)
{
    std::vector<int> ids;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::string clean;
        for (char c : line)
            if (c != ' ' && c != '\t' && c != '\r')
                clean += c;
        clean = clean.substr(0, clean.find_first_of("/\\"));
        if (clean.rfind("FIFO=", 0) != 0)
            continue;
        std::stringstream fields(clean.substr(5));
        std::string field;
        while (std::getline(fields, field, ','))
            if (!field.empty())
                ids.push_back(std::atoi(field.c_str()));
    }
    return ids;
}

TEST_F(LevelDataTest, BonusMapsRaiseObelisksAndEverySetFillsTheRound)
{
    int mostObelisks = 0;
    for (int n = 1; n <= 5; ++n) {
        mApp.m_UserProfile.SetBonusLvl(true);
        Talvo::CLevel level;
        LoadAndCheck(*this, level, "Levels\\Bonus" + std::to_string(n) + "Set.txt", 10);
        EXPECT_TRUE(Complaints().empty()) << "bonus " << n;
        EXPECT_GT(level.mMaxMonolits, 0);
        // The first obelisk stands alone; every wave needs free ones besides.
        EXPECT_GE(static_cast<int>(level.mLayers[10].size()), level.mMaxMonolits + 1);
        mostObelisks = std::max(mostObelisks, level.mNumMonolits);
    }
    // The round after level 5n reads set n.
    for (int n = 0; n <= 15; ++n) {
        const std::vector<int> ids =
            ReadPowerSet(std::string(KRAVELLA_DATA_DIR) + "/Levels/BonusSetPower" + std::to_string(n) + ".txt");
        EXPECT_GE(static_cast<int>(ids.size()), mostObelisks) << "set " << n;
        for (int id : ids)
            EXPECT_TRUE(id >= 0 && id <= 3) << "set " << n;
    }
}

} // namespace

namespace {

TEST_F(LevelDataTest, TuningTablesLoadWithoutAWarning)
{
    mApp.LoadBalanseParams();
    mApp.LoadProgressMap("Data\\ProgressMap.txt");
    mApp.LoadRanks();
    EXPECT_TRUE(Complaints().empty());
    // Harder difficulties are faster and ask for more in both campaigns.
    for (int c = 0; c < 2; ++c)
        for (int d = 1; d < 4; ++d) {
            EXPECT_GT(mApp.m_SpeedParams[c][d].factor, mApp.m_SpeedParams[c][d - 1].factor);
            EXPECT_GT(mApp.m_ScoreParams[c][d].factor, mApp.m_ScoreParams[c][d - 1].factor);
        }
    EXPECT_TRUE(mApp.m_ChainRules[0].empty());
    EXPECT_FALSE(mApp.m_ChainRules[3].empty());
    // Every Survival total has a rank, the highest too.
    for (unsigned value : {0u, 9u, 10u, 399u, 400u, 65535u})
        EXPECT_FALSE(mApp.GetRank(static_cast<unsigned short>(value)).empty()) << value;
    // 75 dots on the map picture, each its land's, none on top of another,
    // a bonus mark on every fifth.
    for (int i = 0; i < 75; ++i) {
        const Talvo::ProgressPoint& p = mApp.m_ProgressPoints[i];
        EXPECT_TRUE(p.position.mX > 0 && p.position.mX < 780 && p.position.mY > 0 && p.position.mY < 580) << i;
        EXPECT_EQ(p.dot, i / 15) << i;
        EXPECT_EQ(p.bonus, i > 0 && i % 5 == 0) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_GE(Dist(p.position, mApp.m_ProgressPoints[j].position), 20.0) << i << " and " << j;
    }
}

TEST_F(LevelDataTest, MenuDecorationLoadsThroughTheLevelReader)
{
    for (const char* file : {"Levels\\MainMenu.txt", "Levels\\StatScreen.txt"}) {
        Talvo::CLevel level;
        EXPECT_EQ(level.LoadParametersForLvl(file), 0) << file;
        EXPECT_TRUE(Complaints().empty()) << file;
        int sprites = 0;
        for (const auto& layer : level.mLayers)
            sprites += static_cast<int>(layer.size());
        EXPECT_GT(sprites, 2) << file;
    }
    // The demo chain's path crosses the menu along its bottom.
    Talvo::CLevel menu;
    ASSERT_EQ(menu.LoadParametersForLvl("Levels\\MainMenu.txt"), 0);
    ASSERT_GT(menu.LoadPath1FromGimp(), 0.0f);
    EXPECT_LT(menu.mPath1Points[0].mX, 0);
    EXPECT_GT(menu.mPath1Points[menu.GetPath1Length(false) - 1].mX, 800);
    EXPECT_TRUE(Complaints().empty());
}

TEST_F(LevelDataTest, HouseTablesPlaceEveryUpgradeOfTheirLand)
{
    for (int land = 0; land < 5; ++land) {
        std::ifstream in(std::string(KRAVELLA_DATA_DIR) + "/Data/HouseUpgrades" + std::to_string(land) + ".txt");
        ASSERT_TRUE(in) << land;
        std::string line;
        bool house = false;
        std::vector<int> upgrades;
        while (std::getline(in, line)) {
            if (line.rfind("//", 0) == 0)
                continue;
            const size_t eq = line.find('=');
            ASSERT_NE(eq, std::string::npos) << line;
            std::vector<std::string> f;
            std::stringstream fields(line.substr(eq + 1));
            std::string field;
            while (std::getline(fields, field, ','))
                f.push_back(field);
            const std::string key = line.substr(0, eq);
            const size_t image = key == "House" ? 0 : 1;
            ASSERT_EQ(f.size(), image + 3) << line;
            EXPECT_NE(Talvo::GetIdByStringId(f[image].c_str()), 623) << line;
            const int x = std::atoi(f[image + 1].c_str()), y = std::atoi(f[image + 2].c_str());
            EXPECT_TRUE(x >= 0 && x < 800 && y >= 0 && y < 600) << line;
            if (key == "House")
                house = f[0] == "IMAGE_HOUSE_" + std::to_string(land);
            else
                upgrades.push_back(std::atoi(f[0].c_str()));
        }
        EXPECT_TRUE(house) << land;
        for (int u = 1; u <= 6; ++u)
            EXPECT_NE(std::find(upgrades.begin(), upgrades.end(), u), upgrades.end()) << land << " upgrade " << u;
    }
}

/// A particle file's record as the emitter reads it, with its tag blocks.
struct PsiFile {
    std::vector<unsigned char> bytes;
    float F(size_t offset) const
    {
        float f = 0;
        std::memcpy(&f, bytes.data() + offset, 4);
        return f;
    }
    int32_t I(size_t offset) const
    {
        int32_t v = 0;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    }
};

TEST_F(LevelDataTest, ParticleFilesEmitForAWhileAndThenStop)
{
    for (const char* name : {"SkullSmoke", "FullBar", "ballsmoke"}) {
        std::ifstream in(std::string(KRAVELLA_DATA_DIR) + "/Particles/" + name + ".psi", std::ios::binary);
        ASSERT_TRUE(in) << name;
        PsiFile psi{std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {})};
        ASSERT_GE(psi.bytes.size(), 128u) << name;
        EXPECT_GT(psi.I(4), 0) << name << ": emission";
        EXPECT_GT(psi.F(8), 0.0f) << name << ": an endless emitter would never be deleted";
        EXPECT_LE(psi.F(8), 2.0f) << name;
        EXPECT_GT(psi.F(12), 0.0f) << name;
        EXPECT_GE(psi.F(16), psi.F(12)) << name;
        for (size_t c = 88; c < 128; c += 4)
            EXPECT_TRUE(psi.F(c) >= 0.0f && psi.F(c) <= 1.0f) << name << " at " << c;
        // Tagged blocks run exactly to the end of the file.
        size_t at = 128;
        while (at < psi.bytes.size()) {
            const unsigned char tag = psi.bytes[at++];
            ASSERT_EQ(tag, 0) << name << ": only the blend-mode tag is written";
            ++at;
        }
        EXPECT_EQ(at, psi.bytes.size()) << name;
    }
}

} // namespace
