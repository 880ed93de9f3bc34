// The play field's picture: the order of its layers, chains, launcher and
// effects in each state, the pause overlay, the upper-layer stones and the
// floating captions, against a recording drawing context.
#include "tests/game/field/BoardFixture.h"

#include "game/engine/CBall.h"
#include "game/screens/GameOptionWidget.h"
#include "talvoappframework/graphics/Graphics.h"

#include <algorithm>

namespace {

using Talvo::CBall;
using Talvo::CManager;
using TalvoTest::BoardFixture;
using TalvoTest::LoggedBoard;
using TalvoTest::LoggingSprite;

constexpr int kFirstMarker = 381;  // layer i draws image 381 + i
constexpr int kPlatformMarker = 395;
constexpr int kForegroundMarker = 396;

using Log = std::vector<std::string>;

class BoardDrawTest : public BoardFixture {
protected:
    /// One logging sprite per layer 0 to 13, and on layer 14 the platform
    /// followed by one more object.
    void Decorate(LoggedBoard* board)
    {
        Talvo::CLevel* level = board->GetLevelManager()->mLevel;
        for (int layer = 0; layer <= 13; ++layer)
            level->mLayers[layer].push_back(new LoggingSprite(&board->mLog, "layer " + std::to_string(layer),
                                                              Talvo::GetImageById(kFirstMarker + layer)));
        level->mLayers[14].push_back(
            new LoggingSprite(&board->mLog, "platform", Talvo::GetImageById(kPlatformMarker)));
        level->mLayers[14].push_back(
            new LoggingSprite(&board->mLog, "layer 14", Talvo::GetImageById(kForegroundMarker)));
    }

    Log Drawn(LoggedBoard* board)
    {
        board->mLog.clear();
        mCanvas.mCalls.clear();
        board->Draw(&mGraphics);
        return board->mLog;
    }

    static Log Layers(int first, int last)
    {
        Log names;
        for (int layer = first; layer <= last; ++layer)
            names.push_back("layer " + std::to_string(layer));
        return names;
    }

    static Log Join(std::initializer_list<Log> parts)
    {
        Log all;
        for (const Log& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    /// Position of the first canvas call of image `id`, or -1.
    int At(int id) const
    {
        const std::vector<int> ids = mCanvas.Ids();
        const auto it = std::find(ids.begin(), ids.end(), id);
        return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
    }

    /// Canvas positions of the chain stones (the level's three colours).
    std::vector<int> StonePositions() const
    {
        std::vector<int> at;
        const std::vector<int> ids = mCanvas.Ids();
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] >= 58 && ids[i] <= 60)
                at.push_back(static_cast<int>(i));
        return at;
    }
};

TEST_F(BoardDrawTest, EachStateDrawsItsLayersInOrder)
{
    LoggedBoard* board = TalvoTest::BoardFixture::Join();
    Decorate(board);
    const Log level = Join({{"skull bottom"}, Layers(0, 13)});

    // The fade: the level, the skulls, then black, then the foreground
    // but for the platform over the black.
    Tick(board);
    EXPECT_EQ(Drawn(board), Join({level, {"skulls", "layer 14"}}));
    const int black = static_cast<int>(
        std::find_if(mCanvas.mCalls.begin(), mCanvas.mCalls.end(),
                     [](const TalvoTest::DrawCall& c) { return c.mOp == "FillRect" && c.mColor.mRed == 0; }) -
        mCanvas.mCalls.begin());
    ASSERT_LT(black, static_cast<int>(mCanvas.mCalls.size()));
    EXPECT_GT(black, At(kFirstMarker + 13));
    EXPECT_LT(black, At(kForegroundMarker));
    EXPECT_TRUE(StonePositions().empty()) << "a fresh level shows no stones in the intro";

    // The slide: platform and launcher come before the skulls.
    for (int i = 0; i < 300 && board->GetLevelManager()->mIntroFade > 0; ++i)
        Tick(board);
    board->Update();
    EXPECT_EQ(Drawn(board), Join({level, {"platform", "skulls", "layer 14", "weather"}}));

    // Play: chains after layer 2, the launcher between the platform and the
    // rest of the foreground, the effects on top.
    PlayIntro(board);
    Tick(board, 5);
    const Log play = Join({{"game"}, level, {"skulls", "platform", "layer 14", "meteors", "weather"}});
    EXPECT_EQ(Drawn(board), play);
    const std::vector<int> stones = StonePositions();
    ASSERT_FALSE(stones.empty());
    EXPECT_GT(stones.front(), At(kFirstMarker + 2));
    EXPECT_LT(stones.back(), At(kFirstMarker + 3));
    EXPECT_GT(At(kForegroundMarker), At(kPlatformMarker) + 1) << "the launcher lies between";

    // The pause overlay: the game, then a dark veil.
    board->KeyDown(Talvo::KEYCODE_SPACE);
    ASSERT_TRUE(board->mPaused);
    EXPECT_EQ(Drawn(board), play);
    const TalvoTest::DrawCall& veil = mCanvas.mCalls.back();
    EXPECT_EQ(veil.mOp, "FillRect");
    EXPECT_EQ(veil.mDest, Talvo::TRect<int>(0, 0, 800, 600));
    EXPECT_EQ(veil.mColor, Talvo::Color(10, 10, 10, 120));
    board->KeyDown(Talvo::KEYCODE_SPACE);

    // The in-game menu's pause has no veil.
    board->KeyDown(Talvo::KEYCODE_ESCAPE);
    EXPECT_EQ(Drawn(board), play);
    EXPECT_TRUE(std::none_of(mCanvas.mCalls.begin(), mCanvas.mCalls.end(),
                             [](const TalvoTest::DrawCall& c) { return c.mOp == "FillRect"; }));
    board->mOptionsBox->Close(true, false);

    // A lost level: the scenery without stones.
    board->mLevelEnd = true;
    board->mLevelWon = false;
    EXPECT_EQ(Drawn(board), Join({level, {"skulls", "platform", "layer 14", "weather"}}));
    EXPECT_TRUE(StonePositions().empty());

    // The bonus run of a won level leaves layer 0 out.
    board->mLevelWon = true;
    board->GetLevelManager()->mMissionStatus = true;
    board->mBonusPosInPath1 = 600;
    board->mBonusRunPos1 = board->GetLevelManager()->mLevel->GetPath1Length(false) - 10;
    EXPECT_EQ(Drawn(board), Join({{"skull bottom"}, Layers(1, 13), {"skulls", "platform", "layer 14", "weather"}}));
    EXPECT_EQ(board->CallsOf("AddComboInfo"), std::vector<std::string>{"AddComboInfo 8"});
}

TEST_F(BoardDrawTest, StonesOnABridgeStretchAreDrawnInTheUpperPass)
{
    LoggedBoard* board = TalvoTest::BoardFixture::Join();
    PlayIntro(board);
    CManager* m = board->GetLevelManager();
    Talvo::CWave& wave = m->mWaves.front();
    ASSERT_GE(wave.mBallsList.size(), 3u);

    // Without stretches nothing is touched.
    wave.mBallsList.front().mUpperLayer = true;
    EXPECT_FALSE(board->SetBallsInUpperLayer());
    EXPECT_TRUE(wave.mBallsList.front().mUpperLayer);

    auto it = wave.mBallsList.begin();
    it->mPosInCurve = 300;
    (++it)->mPosInCurve = 200;  // exactly at the stretch's start: not upper
    (++it)->mPosInCurve = 250;
    m->mLevel->mLayerPoints.push_back(Talvo::LayerPoint{200, 320, 0});
    m->mLevel->mLayerPoints.push_back(Talvo::LayerPoint{0, 2000, 1});  // the other path's
    EXPECT_TRUE(board->SetBallsInUpperLayer());
    it = wave.mBallsList.begin();
    EXPECT_TRUE(it->mUpperLayer);
    EXPECT_FALSE((++it)->mUpperLayer);
    EXPECT_TRUE((++it)->mUpperLayer);

    board->mLog.clear();
    board->DrawGame(&mGraphics);
    EXPECT_NE(std::find(board->mLog.begin(), board->mLog.end(), "upper stones"), board->mLog.end());
}

// The game's own caption pass: a frame's update, then its drawing.
TEST_F(BoardDrawTest, ACaptionRisesForItsLifeFadingOverTheLastThirtyFrames)
{
    LoggedBoard* board = TalvoTest::BoardFixture::Join();
    board->mCaptions.clear();
    board->mCaptions.emplace_back(1, 10.0f, 300.0f, "+50", 100);
    std::vector<int> alphas;
    int frames = 0;
    while (!board->mCaptions.empty()) {
        board->DrawScoreCaption(&mGraphics);
        alphas.push_back(board->mCaptions.front().mColor.mAlpha);
        if (board->mCaptions.front().mLife == 0) {
            EXPECT_FLOAT_EQ(board->mCaptions.front().mY, 300 - 2 * 100);
        }
        board->UpdateCaptions(2);
        ++frames;
    }
    EXPECT_EQ(frames, 101) << "100 frames of motion, removed on the next";
    EXPECT_EQ(alphas[69], 255);  // life 31
    EXPECT_EQ(alphas[70], 240);  // life 30
    EXPECT_EQ(alphas[71], 232);
    EXPECT_EQ(alphas[99], 8);
    EXPECT_EQ(alphas[100], 0);
}

TEST_F(BoardDrawTest, ACaptionWithoutLifeGoesAtOnce)
{
    LoggedBoard* board = TalvoTest::BoardFixture::Join();
    board->mCaptions.clear();
    board->mCaptions.emplace_back(1, 100.0f, 200.0f, "+50", -3);
    board->DrawScoreCaption(&mGraphics);
    EXPECT_EQ(board->mCaptions.front().mColor.mAlpha, 0) << "no negative alpha";
    board->UpdateCaptions(1);
    EXPECT_TRUE(board->mCaptions.empty()) << "a caption below zero life would otherwise never go";
}

TEST_F(BoardDrawTest, CaptionsFadeOverTheirLast30FramesAndGoAtZero)
{
    LoggedBoard* board = TalvoTest::BoardFixture::Join();
    struct Case {
        int life;
        int alpha;
    };
    for (const Case c : {Case{31, 255}, Case{30, 240}, Case{1, 8}}) {
        board->mCaptions.clear();
        board->mCaptions.emplace_back(1, 100.0f, 200.0f, "+50", c.life);
        board->mCaptions.back().mColor = Talvo::Color(241, 184, 120, 255);
        board->DrawScoreCaption(&mGraphics);
        EXPECT_EQ(board->mCaptions.front().mColor.mAlpha, c.alpha) << "life " << c.life;
    }
    board->mCaptions.clear();
    board->mCaptions.emplace_back(1, 100.0f, 200.0f, "+50", 2);
    board->UpdateCaptions(3);
    EXPECT_FLOAT_EQ(board->mCaptions.front().mY, 197) << "mSpeedY -1 per tick";
    EXPECT_EQ(board->mCaptions.front().mLife, 1) << "one life a frame, whatever dt";
    board->UpdateCaptions(1);
    ASSERT_EQ(board->mCaptions.size(), 1u);
    board->UpdateCaptions(1);
    EXPECT_TRUE(board->mCaptions.empty());
}

} // namespace
