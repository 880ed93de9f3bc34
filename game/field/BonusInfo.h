#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Talvo {

class Font;
class Graphics;

/// An animated text banner of the play field's banner queue. The queue
/// marks it active, runs it while UpdateF gives true and deletes it after.
class BonusInfo {
public:
    BonusInfo() = default;
    virtual ~BonusInfo() = default;
    BonusInfo(const BonusInfo&) = delete;
    BonusInfo& operator=(const BonusInfo&) = delete;

    /// Advances the banner by dt ticks of 10 ms; false once it has ended.
    virtual bool UpdateF(float dt) = 0;
    virtual void Draw(Graphics* g) = 0;

    /// The volume of a banner sound by its resource number.
    static float GetSampleVolume(int soundId);

    bool     mActive = false;
    uint16_t mPriority = 0;
    bool     mRelease = false;
    bool     mSoundPlayed = false;
    int      mSoundId = 0;

protected:
    /// On the first call plays the banner's sound once, centred.
    void StartSound();
};

/// One letter of a one-line banner.
struct LetterInfo {
    enum State { Waiting = 0, Entering = 1, Settling = 2, Resting = 3, Leaving = 4, Gone = 5 };

    LetterInfo(int state, float x, float progress) : mState(state), mX(x), mProgress(progress) {}

    int   mState;
    float mX;          // its place on the line
    float mProgress;   // of the current state, 0..1
    float mLeaveY = 300;
};

/// The places of a line's letters, centred on x 400, and the pitch between
/// them. A missing font counts as a font of zero width.
std::vector<float> LayOutLetters(Font* font, const std::string& text, int* pitch, int* width);

/// Letters drop in at random, wave and fall away ("Avalanche!", "Rumble!").
class AvalancheBonusInfo : public BonusInfo {
public:
    AvalancheBonusInfo(std::string text, int soundId);

    bool UpdateF(float dt) override;
    void Draw(Graphics* g) override;

    float W(float x) const;

    float                   mStartTimer = 0;
    float                   mClock = 0;
    float                   mBaseY = 315;
    std::string             mText;
    std::vector<LetterInfo> mLetters;
};

/// Letters come in one after another from the left, the right or above.
class ChainBonusInfo : public BonusInfo {
public:
    enum Type { FromLeft = 0, FromRight = 1, Dropping = 2 };

    ChainBonusInfo(std::string text, Type type, int soundId);

    bool UpdateF(float dt) override;
    void Draw(Graphics* g) override;

    float W(float x) const;

    float                   mPitch = 0;
    float                   mTotalWidth = 0;
    float                   mStartTimer = 0;
    float                   mClock = 0;
    float                   mBaseY = 315;
    float                   mRestScale = 1.0f;
    Type                    mType;
    std::string             mText;
    std::vector<LetterInfo> mLetters;
};

/// "Gem Catcher!" with the count line below and two sweeping flares.
class GemCatchBonusInfo : public ChainBonusInfo {
public:
    GemCatchBonusInfo(std::string text, std::string text2, Type type, int soundId);

    bool UpdateF(float dt) override;
    void Draw(Graphics* g) override;

    bool                    mFlareOn = false;
    float                   mFlare = 0;
    float                   mPitch2 = 0;
    float                   mStartTimer2 = 0;
    std::string             mText2;
    std::vector<LetterInfo> mLetters2;
};

/// Letters fly in on curves from random points and back out to new ones.
class ClearScreenBonusinfo : public BonusInfo {
public:
    struct LetterInfo2 {
        enum State { Waiting = 0, Arriving = 1, Resting = 2, Leaving = 3, Gone = 4 };

        LetterInfo2(int state, float x, float progress, float fromX, float fromY, bool bendAcross)
            : mFromX(fromX), mFromY(fromY), mState(state), mX(x), mProgress(progress), mBendAcross(bendAcross)
        {
        }

        float mFromX;
        float mFromY;
        int   mState;
        float mX;
        float mProgress;
        bool  mBendAcross;
    };

    ClearScreenBonusinfo(std::string text, int soundId);

    bool UpdateF(float dt) override;
    void Draw(Graphics* g) override;

    float                    mBaseY = 315;
    float                    mStartTimer = 0;
    std::string              mText;
    std::vector<LetterInfo2> mLetters;
};

/// The flying reptile that drops one or two lines of text as it passes.
class PteroBonusInfo : public BonusInfo {
public:
    PteroBonusInfo(std::string line1, std::string line2);
    explicit PteroBonusInfo(int round);

    bool UpdateF(float dt) override;
    void Draw(Graphics* g) override;

    std::string                        mText1;
    std::vector<std::pair<bool, float>> mLetters1;  // released, life
    std::vector<float>                 mX1;
    std::string                        mText2;
    std::vector<std::pair<bool, float>> mLetters2;
    std::vector<float>                 mX2;
    float                              mFlight = 1.0f;
    float                              mClock = 0;
    float                              mFrameTimer = 0;
    int16_t                            mFrame = 0;
    bool                               mShouted = false;
};

} // namespace Talvo
