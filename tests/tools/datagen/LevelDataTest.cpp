// The generated levels, paths and designer tables, read through the game's
// own readers from the data folder the build wrote.

#include "game/engine/CLevel.h"

#include "PakLib/ResourceFolder.h"
#include "game/field/CSkullOfDoom.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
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
