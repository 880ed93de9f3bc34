#pragma once
#include "talvoappframework/core/Color.h"

#include <cstdint>
#include <string>

namespace Talvo {

class Board;
class BonusBoard;
class CManager;
class Graphics;

/// The head-up display across the top of a play field: the score counting
/// up, the progress bar with its glows and the level caption; in a bonus
/// round also the two panels with the monolith and powerup counts.
class CUpperGuiBar {
public:
    explicit CUpperGuiBar(Board* board);
    explicit CUpperGuiBar(BonusBoard* board);
    ~CUpperGuiBar();
    CUpperGuiBar(const CUpperGuiBar&) = delete;
    CUpperGuiBar& operator=(const CUpperGuiBar&) = delete;

    void UpdateF(float dt);
    /// The background pass draws the bonus panels, the foreground the bar.
    void Draw(Graphics* g, bool foreground);

    void  SetY(float y) { mY = static_cast<int32_t>(y); }
    int   GetY() const { return mY; }
    void  ShowGlow() { mGlow = 1.5f; }
    float GetCurrnetProgress() const { return mProgress; }

    int32_t     mX = 0;
    int32_t     mY = -90;
    int32_t     mWidth = 800;
    int32_t     mHeight = 90;
    std::string mLevelName;
    int32_t     mLevelNumber = 0;
    int32_t     mKind = 0;  // 0 Classic, 1 Strategy, 2 Survival, 3 bonus round
    Board*      mBoard = nullptr;
    BonusBoard* mBonusBoard = nullptr;
    float       mPrevProgress = 0;
    float       mProgress = 0;
    float       mShownProgress = 0;
    bool        mFullSignalled = false;
    float       mGlow = 0;
    Color       mPanelColor1;
    Color       mPanelColor2;
    int32_t     mStartScore = 0;
    int32_t     mShownScore = 0;
    float       mScoreStep = 0;
    float       mScoreGlow = 0;
    float       mGain = 0;
    float       mGainGlow = 0;

private:
    void      SetUpFrom(Board* owner);
    CManager* Manager() const;
    Board*    Owner() const;
    void      DrawPanels(Graphics* g);
    void      DrawBar(Graphics* g);
};

} // namespace Talvo
