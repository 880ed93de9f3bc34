/*
 * Animates text banners letter by letter, with one sound for the banner. A constructor turns the
 * text into one x position per character through LayOutLetters, and from then on characters and
 * letter records are matched by index. UpdateF scales dt by 1/100, advances the clocks and moves
 * letters through their states; Draw only reads that state and changes none of it. In most banners
 * mProgress is reused by successive states, so a transition has to leave it at the value the next
 * state starts from. mRelease goes up while letters are still leaving, whereas UpdateF returns
 * false only once the whole banner is over.
 */
#include "game/field/BonusInfo.h"

#include "game/engine/SCurve.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/sound/SoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using Smooth::SCurve;

namespace Talvo {

namespace {

const Color kWhite(255, 255, 255);

// rand() scaled to 0..1 as the banners draw their chances: rand() / 2^31.
double RandomFraction()
{
    // With a RAND_MAX of 2147483647 the largest result is just under 1, so scaling it by a count
    // stays below that count.
    return static_cast<double>(rand()) / 2147483648.0;
}

// Truncates rather than rounds, so 0.5 gives 127. Nothing is clamped here; values outside 0..1 are
// left to the callers' clamp.
int Alpha(float value)
{
    return static_cast<int>(value * 255);
}

// Plays a sound by resource number once, centred; volume < 0 keeps the
// sound's own volume.
void PlayOnce(int resourceId, double volume)
{
    // Each missing piece, from the app object to the sound instance, ends the call quietly, so a
    // banner still runs its course without sound.
    if (gTalvoAppBase == nullptr || gTalvoAppBase->mSoundManager == nullptr)
        return;
    const int sound = GetSoundById(resourceId);
    if (sound < 0)
        return;
    SoundInstance* instance = gTalvoAppBase->mSoundManager->GetSoundInstance(static_cast<unsigned int>(sound));
    if (instance == nullptr)
        return;
    instance->SetPan(0);
    if (volume >= 0)
        instance->SetVolume(volume);
    instance->Play(false, true);
}

// Coordinates are cut to whole pixels, so slow wave motion moves in single-pixel steps. The clamp
// keeps alpha valid when an easing value strays outside 0..1.
void DrawLetter(Graphics* g, char letter, float x, float y, int alpha)
{
    g->SetColor(Color(255, 255, 255, std::clamp(alpha, 0, 255)));
    g->DrawString(std::string(1, letter), static_cast<int>(x), static_cast<int>(y));
}

void BeginLetters(Graphics* g, Font* font)
{
    g->SetFont(font);
    g->SetColor(kWhite);
    g->SetColorizeImages(true);
}

// Leaving and gone letters reaching a fifth of the line let the next banner start.
template <typename Letters, typename IsOut>
bool ReleaseReached(const Letters& letters, IsOut isOut)
{
    // The comparison is in floats, so the count needed rounds up: 7 letters give 1.4 and the
    // second one out triggers it, while 10 letters need 2. An empty banner compares 0 with 0 and
    // is released at once.
    const auto out = std::count_if(letters.begin(), letters.end(), isOut);
    return static_cast<float>(out) >= 0.2f * static_cast<float>(letters.size());
}

// Height of the rippling text line at x: at most 6 pixels either side of baseY. One ripple spans
// about 188 pixels (30 * 2 pi) and passes a fixed x in about 1.26 clock units (2 pi / 5).
float Wave(float baseY, float x, float clock)
{
    return baseY + 6 * std::sin(x / 30 + 5 * clock);
}

} // namespace

// Keyed by the same resource number that StartSound hands to PlayOnce. A number not listed plays
// at 1.0, so a new sound needs an entry only if it should be quieter.
float BonusInfo::GetSampleVolume(int soundId)
{
    switch (soundId) {
    case 325:
    case 329:
    case 331: return 0.8f;
    case 326: return 0.9f;
    case 327: return 0.5f;
    case 328: return 0.6f;
    case 332: return 0.7f;
    default: return 1.0f;
    }
}

// Called on every update and guarded by the flag, so the sound belongs to the first update, not to
// construction. The flag is set before playing, so a sound that could not start is not tried
// again.
void BonusInfo::StartSound()
{
    if (mSoundPlayed)
        return;
    mSoundPlayed = true;
    PlayOnce(mSoundId, GetSampleVolume(mSoundId));
}

// Spaces letters evenly by the average character width plus a gap of 10, centred on x = 400. For 3
// characters averaging 30 wide, pitch is 40 and x0 is 400 - (120 - 10) / 2 = 345, giving 345, 385
// and 425, with the last ending at 455. Spaces take a place too, so the result has exactly one
// entry per character.
std::vector<float> LayOutLetters(Font* font, const std::string& text, int* pitch, int* width)
{
    std::vector<float> places;
    const int n = static_cast<int>(text.size());
    // Must come before the division by n below. The outputs are still set, so callers can use them
    // for an empty text.
    if (n == 0) {
        *pitch = 10;
        *width = 0;
        return places;
    }
    // Integer division drops the remainder. Without a font the average is 0 and letters sit 10
    // apart.
    const int w = (font != nullptr ? font->StringWidth(text) : 0) / n;
    *pitch = w + 10;
    *width = w;
    const int x0 = 400 - (*pitch * n - 10) / 2;
    for (int k = 0; k < n; ++k)
        places.push_back(static_cast<float>(x0 + k * *pitch));
    return places;
}

// ---------------------------------------------------------------- Avalanche

AvalancheBonusInfo::AvalancheBonusInfo(std::string text, int soundId) : mText(std::move(text))
{
    mSoundId = soundId;
    int pitch = 0;
    int width = 0;
    // Reads mText, not text, because the parameter has already been moved from.
    for (float x : LayOutLetters(FONT_START_LEVEL, mText, &pitch, &width))
        mLetters.emplace_back(LetterInfo::Waiting, x, 0.0f);
}

float AvalancheBonusInfo::W(float x) const
{
    return Wave(mBaseY, x, mClock);
}

// Letters start in random order, drop onto the waving line, ride it for a while, then fall away.
// Returns false once all are Gone, which for an empty text is the very first call.
bool AvalancheBonusInfo::UpdateF(float dt)
{
    const float t = dt / 100;
    mStartTimer += t;
    mClock += t;
    StartSound();
    // The timer restarts from 0 instead of keeping the excess, so one update starts at most one
    // letter however large dt is.
    if (mStartTimer > 0.04f) {
        mStartTimer = 0;
        // These pointers into mLetters hold only because the vector is not resized before they are
        // used.
        std::vector<LetterInfo*> waiting;
        for (LetterInfo& letter : mLetters)
            if (letter.mState == LetterInfo::Waiting)
                waiting.push_back(&letter);
        if (!waiting.empty()) {
            const int count = static_cast<int>(waiting.size());
            // The min keeps the index inside the list even if the fraction were to reach 1.
            const int index = std::min(static_cast<int>(RandomFraction() * count), count - 1);
            waiting[index]->mState = LetterInfo::Entering;
        }
    }
    int gone = 0;
    for (LetterInfo& letter : mLetters) {
        switch (letter.mState) {
        case LetterInfo::Entering:
            letter.mProgress = std::min(1.0f, letter.mProgress + 2.5f * t);
            // Ends the drop when the letter meets the moving line. The left side tops out at 315 +
            // 6 = 321 where SCurve gives 1, so a base line lower on screen than about 315 could
            // leave letters stuck in Entering. Change it together with the 321 used in Draw.
            if (315 * SCurve(letter.mProgress) + 6 >= W(letter.mX))
                letter.mState = LetterInfo::Settling;
            break;
        case LetterInfo::Settling:
            // Progress carries on from where the drop stopped instead of restarting, because Draw
            // still derives the fade-in from it while the letter already rides the wave.
            letter.mProgress += 2.5f * t;
            if (letter.mProgress >= 1) {
                letter.mState = LetterInfo::Resting;
                letter.mProgress = 0;
            }
            break;
        case LetterInfo::Resting:
            // Progress now only measures the hold: at 0.7 per clock unit it lasts about 1.43
            // units.
            letter.mProgress += 0.7f * t;
            if (letter.mProgress >= 1) {
                // Leaving counts down from 1 to 0 in this banner, so progress is set to 1 here;
                // the chain banner counts up instead. Draw therefore fades with p and falls with 1
                // - p.
                letter.mProgress = 1;
                // Freezes the wave height at this moment, so the fall starts where the letter was
                // last seen and does not keep rippling.
                letter.mLeaveY = W(letter.mX);
                letter.mState = LetterInfo::Leaving;
            }
            break;
        case LetterInfo::Leaving:
            letter.mProgress -= 2.5f * t;
            if (letter.mProgress <= 0) {
                letter.mProgress = 0;
                letter.mState = LetterInfo::Gone;
            }
            break;
        default: break;
        }
        if (letter.mState == LetterInfo::Gone)
            ++gone;
    }
    // The >= test relies on the enum order: Gone has to come after Leaving, and the earlier states
    // before it.
    if (ReleaseReached(mLetters, [](const LetterInfo& l) { return l.mState >= LetterInfo::Leaving; }))
        mRelease = true;
    return gone < static_cast<int>(mLetters.size());
}

void AvalancheBonusInfo::Draw(Graphics* g)
{
    BeginLetters(g, FONT_START_LEVEL);
    for (size_t k = 0; k < mLetters.size(); ++k) {
        const LetterInfo& letter = mLetters[k];
        const float p = letter.mProgress;
        switch (letter.mState) {
        case LetterInfo::Entering: DrawLetter(g, mText[k], letter.mX, 321 * SCurve(p), Alpha(SCurve(p))); break;
        case LetterInfo::Settling: DrawLetter(g, mText[k], letter.mX, W(letter.mX), Alpha(SCurve(p))); break;
        case LetterInfo::Resting: DrawLetter(g, mText[k], letter.mX, W(letter.mX), 255); break;
        case LetterInfo::Leaving:
            DrawLetter(g, mText[k], letter.mX, letter.mLeaveY + 300 * SCurve(1 - p), Alpha(SCurve(p)));
            break;
        default: break;
        }
    }
    g->SetColor(kWhite);
}

// -------------------------------------------------------------------- Chain

ChainBonusInfo::ChainBonusInfo(std::string text, Type type, int soundId) : mType(type), mText(std::move(text))
{
    mSoundId = soundId;
    int pitch = 0;
    int width = 0;
    for (float x : LayOutLetters(FONT_START_LEVEL, mText, &pitch, &width))
        mLetters.emplace_back(LetterInfo::Waiting, x, 0.0f);
    mPitch = static_cast<float>(pitch);
    // One pitch per letter plus one average width. Draw uses it to place the off-screen starting
    // points.
    mTotalWidth = static_cast<float>(static_cast<int>(mLetters.size()) * pitch + width);
}

float ChainBonusInfo::W(float x) const
{
    return Wave(mBaseY, x, mClock);
}

// Releases letters in sequence instead of at random, and lets mType choose the order and the way
// they arrive. Returns false when all letters are Gone.
bool ChainBonusInfo::UpdateF(float dt)
{
    const float t = dt / 100;
    mStartTimer += t;
    mClock += t;
    StartSound();
    if (mStartTimer > 0.08f) {
        mStartTimer = 0;
        auto isWaiting = [](const LetterInfo& l) { return l.mState == LetterInfo::Waiting; };
        // Letters coming from the left start with the last one, which has its place furthest
        // right, so later letters line up behind it. The other types start with the first letter.
        if (mType == FromLeft) {
            const auto it = std::find_if(mLetters.rbegin(), mLetters.rend(), isWaiting);
            if (it != mLetters.rend())
                it->mState = LetterInfo::Entering;
        } else {
            const auto it = std::find_if(mLetters.begin(), mLetters.end(), isWaiting);
            if (it != mLetters.end())
                it->mState = LetterInfo::Entering;
        }
    }
    int gone = 0;
    for (LetterInfo& letter : mLetters) {
        switch (letter.mState) {
        case LetterInfo::Entering:
            letter.mProgress += 2.5f * t;
            if (letter.mProgress >= 1) {
                letter.mProgress = 1;
                // Sliding letters finish when progress is full. They enter Settling with progress
                // at 1, so that state passes on the next update; only dropping letters spend real
                // time in it.
                if (mType != Dropping)
                    letter.mState = LetterInfo::Settling;
            }
            // Dropping letters are caught by the waving line instead, usually before progress is
            // full. The clamp above lets this test repeat until the line is met.
            if (mType == Dropping && 315 * SCurve(letter.mProgress) + 6 >= W(letter.mX))
                letter.mState = LetterInfo::Settling;
            break;
        case LetterInfo::Settling:
            letter.mProgress += 2.5f * t;
            if (letter.mProgress >= 1) {
                letter.mState = LetterInfo::Resting;
                letter.mProgress = 0;
            }
            break;
        case LetterInfo::Resting:
            // A smaller mRestScale lengthens the hold: at 0.5 progress gains 0.4 per clock unit
            // and the hold lasts 2.5 units, against 1.25 at a scale of 1.
            letter.mProgress += mRestScale * 0.8f * t;
            if (letter.mProgress >= 1) {
                letter.mState = LetterInfo::Leaving;
                letter.mProgress = 0;
                letter.mLeaveY = W(letter.mX);
            }
            break;
        case LetterInfo::Leaving:
            letter.mProgress += 2.5f * t;
            if (letter.mProgress >= 1)
                letter.mState = LetterInfo::Gone;
            break;
        default: break;
        }
        if (letter.mState == LetterInfo::Gone)
            ++gone;
    }
    if (ReleaseReached(mLetters, [](const LetterInfo& l) { return l.mState >= LetterInfo::Leaving; }))
        mRelease = true;
    return gone < static_cast<int>(mLetters.size());
}

void ChainBonusInfo::Draw(Graphics* g)
{
    BeginLetters(g, FONT_START_LEVEL);
    const float n = static_cast<float>(std::max<size_t>(mLetters.size(), 1));
    for (size_t k = 0; k < mLetters.size(); ++k) {
        const LetterInfo& letter = mLetters[k];
        const float p = letter.mProgress;
        const float x = letter.mX;
        // Starting x off the left edge. With 3 letters, pitch 40 and width 30, mTotalWidth is 150
        // and the starts are -150, -110 and -70. The value is negative for every k, which is why
        // fabs(a) + x below equals the full distance from a to x.
        const float a = static_cast<float>(k) * mPitch - mTotalWidth;
        // Matching points from x = 800 rightwards: the same 3 letters get 800, 850 and 900.
        const float s = static_cast<float>(k) * mTotalWidth / n + 800;
        const char ch = mText[k];
        switch (letter.mState) {
        case LetterInfo::Entering: {
            const int alpha = Alpha(SCurve(p));
            if (mType == FromLeft) {
                // Runs from a, where SCurve gives 0, to x, where it gives 1. Height is taken at
                // the travelling cx, so the letter follows the ripple on its way in.
                const float cx = (std::fabs(a) + x) * SCurve(p) + a;
                DrawLetter(g, ch, cx, W(cx), alpha);
            } else if (mType == FromRight) {
                const float cx = (s - x) * SCurve(1 - p) + x;
                DrawLetter(g, ch, cx, W(cx), alpha);
            } else {
                DrawLetter(g, ch, x, 321 * SCurve(p), alpha);
            }
            break;
        }
        case LetterInfo::Settling: DrawLetter(g, ch, x, W(x), Alpha(SCurve(p))); break;
        case LetterInfo::Resting:
            DrawLetter(g, ch, x, W(x), 255);
            // A second pass over the same letter in draw mode 1 makes it pulse once per hold:
            // strength rises until p = 0.5 and falls symmetrically, so p = 0.25 and p = 0.75 both
            // use SCurve(0.5). The mode must go back to 0 before the next letter.
            g->SetDrawMode(1);
            DrawLetter(g, ch, x, W(x), static_cast<int>(200 * (p < 0.5f ? SCurve(p / 0.5f) : SCurve((1 - p) / 0.5f))));
            g->SetDrawMode(0);
            break;
        case LetterInfo::Leaving: {
            const int alpha = Alpha(SCurve(1 - p));
            // Letters leave on the side opposite to their entry: those from the left run on to s,
            // those from the right to a.
            if (mType == FromLeft) {
                const float cx = (s - x) * SCurve(p) + x;
                DrawLetter(g, ch, cx, W(cx), alpha);
            } else if (mType == FromRight) {
                const float cx = (std::fabs(a) + x) * SCurve(1 - p) + a;
                DrawLetter(g, ch, cx, W(cx), alpha);
            } else {
                DrawLetter(g, ch, x, letter.mLeaveY + 300 * SCurve(p), alpha);
            }
            break;
        }
        default: break;
        }
    }
    g->SetColor(kWhite);
}

// ---------------------------------------------------------------- Gem catch

GemCatchBonusInfo::GemCatchBonusInfo(std::string text, std::string text2, Type type, int soundId)
    : ChainBonusInfo(std::move(text), type, soundId), mText2(std::move(text2))
{
    // The base update reads this as it runs, so setting it after the base constructor is early
    // enough. It keeps the main line up longer.
    mRestScale = 0.5f;
    int pitch = 0;
    int width = 0;
    for (float x : LayOutLetters(FONT_DEFAULT, mText2, &pitch, &width))
        mLetters2.emplace_back(LetterInfo::Waiting, x, 0.0f);
    mPitch2 = static_cast<float>(pitch);
}

// Runs the main line through the base class, then a second, smaller line and a flare. The main
// line alone decides the end: when it is gone this returns false at once, whatever state the
// second line is in.
bool GemCatchBonusInfo::UpdateF(float dt)
{
    if (!ChainBonusInfo::UpdateF(dt))
        return false;
    const float t = dt / 100;
    mStartTimer2 += t;
    if (mStartTimer2 > 0.08f) {
        mStartTimer2 = 0;
        const auto it = std::find_if(mLetters2.begin(), mLetters2.end(),
                                     [](const LetterInfo& l) { return l.mState == LetterInfo::Waiting; });
        if (it != mLetters2.end())
            it->mState = LetterInfo::Entering;
    }
    for (LetterInfo& letter : mLetters2) {
        switch (letter.mState) {
        case LetterInfo::Entering:
            letter.mProgress += 2.5f * t;
            if (letter.mProgress > 1) {
                letter.mState = LetterInfo::Resting;
                letter.mProgress = 0;
            }
            break;
        case LetterInfo::Resting:
            letter.mProgress += 0.8f * t;
            if (letter.mProgress > 1) {
                letter.mState = LetterInfo::Leaving;
                letter.mProgress = 0;
            }
            break;
        case LetterInfo::Leaving:
            letter.mProgress += 2.5f * t;
            if (letter.mProgress > 1)
                letter.mState = LetterInfo::Gone;
            break;
        default: break;
        }
    }
    // Needs every main letter settled or resting in the same update. A text so long that its first
    // letter leaves before its last one settles never gets the flare. The else means mFlare starts
    // to grow one update after the flag is set, and it is full after one clock unit.
    if (!mFlareOn && std::all_of(mLetters.begin(), mLetters.end(), [](const LetterInfo& l) {
            return l.mState == LetterInfo::Settling || l.mState == LetterInfo::Resting;
        }))
        mFlareOn = true;
    else if (mFlareOn)
        mFlare = std::min(1.0f, mFlare + t);
    return true;
}

void GemCatchBonusInfo::Draw(Graphics* g)
{
    ChainBonusInfo::Draw(g);
    g->SetDrawMode(0);
    BeginLetters(g, FONT_DEFAULT);
    for (size_t k = 0; k < mLetters2.size(); ++k) {
        const LetterInfo& letter = mLetters2[k];
        // The same ripple as the main line, 40 pixels lower, so both lines move together.
        const float y = mBaseY + 40 + 6 * std::sin(letter.mX / 30 + 5 * mClock);
        switch (letter.mState) {
        case LetterInfo::Entering: DrawLetter(g, mText2[k], letter.mX, y, Alpha(SCurve(letter.mProgress))); break;
        case LetterInfo::Resting: DrawLetter(g, mText2[k], letter.mX, y, 255); break;
        case LetterInfo::Leaving:
            DrawLetter(g, mText2[k], letter.mX, y, Alpha(SCurve(1 - letter.mProgress)));
            break;
        default: break;
        }
    }
    g->SetColor(kWhite);
    if (!mFlareOn)
        return;
    const float f = mFlare;
    float strength = 1;
    // Fades in over the first tenth of the run and out over the last: f = 0.05 and f = 0.95 both
    // give SCurve(0.5).
    if (f <= 0.1f)
        strength = SCurve(10 * f);
    else if (f >= 0.9f)
        strength = SCurve(10 * (1 - f));
    g->SetDrawMode(1);
    g->SetColor(Color(255, 255, 255, std::clamp(Alpha(strength), 0, 255)));
    float start = 100;
    float span = 100;
    if (!mLetters.empty()) {
        // The sweep runs from 30 left of the first letter to the x of the last. With letters from
        // 345 to 425, start is 315 and span 110, so one flare goes from 315 to 425 and the other
        // back from 425 to 315.
        start = mLetters.front().mX - 30;
        span = mLetters.back().mX - start;
    }
    if (IMAGE_MAP_FLARE != nullptr) {
        const float x1 = start + SCurve(f) * span;
        const float y1 = 6 * std::sin(x1 / 30 + 5 * mClock) + mBaseY - 75;
        // 6.28 is close to 2 pi, so the flare makes about one turn during its run; the second one
        // turns the other way.
        g->DrawImageRotatedF(IMAGE_MAP_FLARE, x1, y1, f * 6.28, nullptr);
        const float x2 = start + span - SCurve(f) * span;
        const float y2 = 6 * std::sin(x2 / 30 + 5 * mClock) + mBaseY - 34;
        g->DrawImageRotatedF(IMAGE_MAP_FLARE, x2, y2, -f * 6.28, nullptr);
    }
    g->SetColor(kWhite);
    g->SetDrawMode(0);
}

// ------------------------------------------------------------- Clear screen

namespace {

// Gives 80 to 720; RandomFromY gives 80 to 520.
float RandomFromX()
{
    return static_cast<float>(RandomFraction() * 640 + 80);
}

float RandomFromY()
{
    return static_cast<float>(RandomFraction() * 440 + 80);
}

} // namespace

ClearScreenBonusinfo::ClearScreenBonusinfo(std::string text, int soundId) : mText(std::move(text))
{
    mSoundId = soundId;
    int pitch = 0;
    int width = 0;
    for (float x : LayOutLetters(FONT_START_LEVEL, mText, &pitch, &width)) {
        // The draws go flag, y, x.
        const bool bendAcross = (rand() & 1) != 0;
        // Separate statements fix the order of the random draws. As arguments of one call, their
        // order of evaluation would be unspecified in C++.
        const float fromY = RandomFromY();
        const float fromX = RandomFromX();
        mLetters.emplace_back(LetterInfo2::Waiting, x, 0.0f, fromX, fromY, bendAcross);
    }
}

// Letters fly in from random points in text order, hold, then fly out to new random points. Each
// of the three stages lasts about 0.91 clock units (1 / 1.1).
bool ClearScreenBonusinfo::UpdateF(float dt)
{
    const float t = dt / 100;
    mStartTimer += t;
    if (mStartTimer > 0.08f) {
        mStartTimer = 0;
        const auto it = std::find_if(mLetters.begin(), mLetters.end(),
                                     [](const LetterInfo2& l) { return l.mState == LetterInfo2::Waiting; });
        if (it != mLetters.end())
            it->mState = LetterInfo2::Arriving;
    }
    StartSound();
    int gone = 0;
    for (LetterInfo2& letter : mLetters) {
        switch (letter.mState) {
        case LetterInfo2::Arriving:
            letter.mProgress += 1.1f * t;
            if (letter.mProgress >= 1) {
                letter.mState = LetterInfo2::Resting;
                letter.mProgress = 0;
            }
            break;
        case LetterInfo2::Resting:
            letter.mProgress += 1.1f * t;
            if (letter.mProgress >= 1) {
                letter.mProgress = 0;
                // Reuses the starting point as the exit point, so it may change only now, when the
                // arrival path no longer needs it. Here x is drawn before y, the reverse of the
                // constructor.
                letter.mFromX = RandomFromX();
                letter.mFromY = RandomFromY();
                letter.mState = LetterInfo2::Leaving;
            }
            break;
        case LetterInfo2::Leaving:
            letter.mProgress += 1.1f * t;
            if (letter.mProgress >= 1)
                letter.mState = LetterInfo2::Gone;
            break;
        default: break;
        }
        if (letter.mState == LetterInfo2::Gone)
            ++gone;
    }
    if (ReleaseReached(mLetters, [](const LetterInfo2& l) { return l.mState >= LetterInfo2::Leaving; }))
        mRelease = true;
    return gone < static_cast<int>(mLetters.size());
}

void ClearScreenBonusinfo::Draw(Graphics* g)
{
    BeginLetters(g, FONT_START_LEVEL);
    for (size_t k = 0; k < mLetters.size(); ++k) {
        const LetterInfo2& letter = mLetters[k];
        const float p = letter.mProgress;
        const TPoint<double> from(letter.mFromX, letter.mFromY);
        const TPoint<double> place(letter.mX, mBaseY);
        // Middle point that curves the path. From (100, 200) to a place at (300, 400) it is (200,
        // 200) when bending across and (100, 300) otherwise, so the letter sets off either
        // sideways or straight up or down.
        const TPoint<double> bend = letter.mBendAcross
                                        ? TPoint<double>(letter.mFromX + (letter.mX - letter.mFromX) / 2, letter.mFromY)
                                        : TPoint<double>(letter.mFromX, letter.mFromY + (mBaseY - letter.mFromY) / 2);
        TPoint<double> at;
        switch (letter.mState) {
        case LetterInfo2::Arriving:
            // Runs from the random point (s = 0) to the letter's place (s = 1).
            Board::SampleSplineSegment2D(&at, place, bend, from, SCurve(p));
            DrawLetter(g, mText[k], static_cast<float>(at.mX), static_cast<float>(at.mY), Alpha(SCurve(p)));
            break;
        case LetterInfo2::Resting:
            DrawLetter(g, mText[k], letter.mX, mBaseY, 255);
            g->SetDrawMode(1);
            DrawLetter(g, mText[k], letter.mX, mBaseY,
                       static_cast<int>(240 * (p < 0.5f ? SCurve(2 * p) : SCurve(2 * (1 - p)))));
            g->SetDrawMode(0);
            break;
        case LetterInfo2::Leaving:
            // The outer points are swapped compared with the arrival, so the letter now runs from
            // its place to the random point.
            Board::SampleSplineSegment2D(&at, from, bend, place, SCurve(p));
            DrawLetter(g, mText[k], static_cast<float>(at.mX), static_cast<float>(at.mY), Alpha(SCurve(1 - p)));
            break;
        default: break;
        }
    }
    g->SetColor(kWhite);
}

// -------------------------------------------------------------- Pteranodon

PteroBonusInfo::PteroBonusInfo(std::string line1, std::string line2)
    : mText1(std::move(line1)), mText2(std::move(line2))
{
    mSoundId = 368;  // SOUND_PTERANODON_SHOUT
    int pitch = 0;
    int width = 0;
    mX1 = LayOutLetters(FONT_START_LEVEL, mText1, &pitch, &width);
    // The flag tells whether the letter has been revealed; the number is the time it has left,
    // which counts down only after that.
    mLetters1.assign(mX1.size(), {false, 2.5f});
    mX2 = LayOutLetters(FONT_START_LEVEL, mText2, &pitch, &width);
    mLetters2.assign(mX2.size(), {false, 2.5f});
}

namespace {

std::string RoundText(int round)
{
    char text[48];
    std::snprintf(text, sizeof text, "%s %d", "Round", round);
    return text;
}

int CelWidth(Image* image)
{
    return image != nullptr ? image->GetCelWidth() : 0;
}

} // namespace

// Delegates so that round banners share the letter setup; round 3 shows "Round 3".
PteroBonusInfo::PteroBonusInfo(int round) : PteroBonusInfo(RoundText(round), "") {}

// The flight across the screen reveals the letters, and each then lives out its own countdown of
// 2.5 clock units. Returns false only when all countdowns are at 0 and the flight is over too, so
// the picture is never cut off midway.
bool PteroBonusInfo::UpdateF(float dt)
{
    const float t = dt / 100;
    mClock += t;
    mFlight = std::max(0.0f, mFlight - t / 4);
    // Its own flag delays the shout until a tenth of the flight range is used up. Setting
    // mSoundPlayed as well keeps StartSound from playing it again.
    if (mFlight < 0.9f && !mShouted) {
        mShouted = true;
        mSoundPlayed = true;
        PlayOnce(mSoundId, -1);
    }
    const float c = static_cast<float>(CelWidth(IMAGE_PTERONODON));
    // Reveal edge, moving right to left from 800 to -2c. For a cel 100 wide and an SCurve value of
    // 0.5 it is 1000 * 0.5 - 200 = 300, so letters beyond x = 300 are shown. Draw uses the same
    // formula with - c, one cel further right; keep the two in step.
    const float b = (2 * c + 800) * SCurve(mFlight) - 2 * c;
    bool allLow = true;
    bool allDone = true;
    auto run = [&](std::vector<std::pair<bool, float>>& letters, const std::vector<float>& places) {
        for (size_t k = 0; k < letters.size(); ++k) {
            if (places[k] > b)
                letters[k].first = true;
            if (letters[k].first)
                letters[k].second = std::max(0.0f, letters[k].second - t);
            allLow = allLow && letters[k].second <= 0.5f;
            allDone = allDone && letters[k].second <= 0;
        }
    };
    run(mLetters1, mX1);
    run(mLetters2, mX2);
    mFrameTimer += t;
    if (mFrameTimer > 0.03f) {
        mFrameTimer = 0;
        // Cycles through cels 0 to 16, 17 in all.
        mFrame = static_cast<int16_t>(mFrame >= 16 ? 0 : mFrame + 1);
    }
    // Letters not yet revealed still hold 2.5, so the release waits until the last one is down to
    // 0.5.
    if (allLow)
        mRelease = true;
    return !(allDone && mFlight <= 0);
}

// Drawing order sets the layers: shadow, then text, then the creature over both.
void PteroBonusInfo::Draw(Graphics* g)
{
    const int c = CelWidth(IMAGE_PTERONODON);
    const int h = IMAGE_PTERONODON != nullptr ? IMAGE_PTERONODON->GetHeight() : 0;
    const float bx = (2.0f * c + 800) * SCurve(mFlight) - c;
    const float by = 3 * std::sin(bx / 53) + 300 - static_cast<float>(h / 2);
    if (IMAGE_PTERONODON_SHADOW != nullptr) {
        // The negative x scale mirrors the cel and 1.5 enlarges it. The scale has to be put back
        // to 1 afterwards, or the text that follows would be affected.
        g->SetScale(-1.5f, 1.5f, bx + 10, by + 10);
        g->DrawImageCel(IMAGE_PTERONODON_SHADOW, static_cast<int>(bx + 10), static_cast<int>(by + 10), mFrame);
        g->SetScale(1, 1, bx + 10, by + 10);
    }
    Font* font = FONT_START_LEVEL;
    BeginLetters(g, font);
    const int ascent = font != nullptr ? font->GetAscent() : 0;
    const bool both = !mText1.empty() && !mText2.empty();
    // Two lines sit around the middle, a single one on it. For an ascent of 40, two lines go to
    // 295 and 345, while a lone line goes to 320 whichever slot it is in.
    const float y1 = both ? 295.0f : static_cast<float>(ascent / 2 + 300);
    const float y2 = both ? static_cast<float>(ascent + 305) : static_cast<float>(ascent / 2 + 300);
    auto draw = [&](const std::string& text, const std::vector<std::pair<bool, float>>& letters,
                    const std::vector<float>& places, float lineY) {
        for (size_t k = 0; k < letters.size(); ++k) {
            if (!letters[k].first)
                continue;
            const float life = letters[k].second;
            int alpha = 255;
            // Fades in over the first 0.5 units and out over the last 0.75: a life of 2.25 or of
            // 0.375 gives SCurve(0.5) either way, with full strength between.
            if (life > 2.0f)
                alpha = Alpha(SCurve((2.5f - life) / 0.5f));
            else if (life < 0.75f)
                alpha = Alpha(SCurve(life / 0.75f));
            DrawLetter(g, text[k], places[k], lineY + 6 * std::sin(places[k] / 30 + 5 * mClock), alpha);
        }
    };
    draw(mText1, mLetters1, mX1, y1);
    draw(mText2, mLetters2, mX2, y2);
    // Must precede the image: colorizing is still on from BeginLetters, and the last letter's
    // alpha would otherwise carry over.
    g->SetColor(kWhite);
    if (IMAGE_PTERONODON != nullptr) {
        g->SetScale(-1.5f, 1.5f, bx, by);
        g->DrawImageCel(IMAGE_PTERONODON, static_cast<int>(bx), static_cast<int>(by), mFrame);
        g->SetScale(1, 1, bx, by);
    }
}

} // namespace Talvo
