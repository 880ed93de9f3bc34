#include "tests/support/BoardPlayer.h"

#include "game/engine/CBall.h"
#include "game/engine/CMachine.h"
#include "game/engine/CManager.h"
#include "game/field/BonusBoard.h"
#include "game/field/CMonolit.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/WindowShell.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/support/FakeEventSource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace TalvoTest {

namespace {

constexpr uint32_t kWindowId = 77;
// Horizontal reach of the aim: a take finds the lowest stone within 16
// pixels of the launcher's middle, a shot the lowest within about 30.
constexpr double kTakeReach = 16;
constexpr double kShotReach = 28;
constexpr int kAimSlack = 3;
// A shot starts with its middle 2 pixels right of the launcher's middle at
// y 543 and flies a stone's 10 pixels a frame.
constexpr double kShotOffsetX = 2;
constexpr double kShotStartY = 543;
constexpr double kShotSpeed = 10;
constexpr int kBonusPatience = 100;  // ticks a held stone waits for its obelisk

int32_t IgnoreMessages(Talvo::HWND /*window*/, uint32_t /*message*/, uint32_t /*wParam*/, int32_t /*lParam*/)
{
    return 0;
}

struct Stone {
    const void* id;
    double x, y, fraction;
    double vx;  // pixels per tick since the last look
    int colour;
    int sameNeighbours;  // touching stones of its chain with its colour
};

std::vector<Stone> Stones(const Talvo::CManager& m)
{
    std::vector<Stone> stones;
    for (const Talvo::CWave& wave : m.mWaves) {
        const Talvo::CBall* previous = nullptr;
        for (auto it = wave.mBallsList.begin(); it != wave.mBallsList.end(); ++it) {
            const Talvo::CBall& b = *it;
            auto next = std::next(it);
            int same = 0;
            if (previous != nullptr && previous->GetBallColor() == b.GetBallColor())
                ++same;
            if (next != wave.mBallsList.end() && next->GetBallColor() == b.GetBallColor())
                ++same;
            previous = &b;
            // Stones under the scenery's covers cannot be hit or taken.
            if (b.GetBallColor() < 0 || b.mPosInCurve >= b.mPathLength || b.mPosInCurve <= 0 ||
                (!b.mUpperLayer && m.CheckCollisionWithCovers(b.GetPosX(), b.GetPosY())))
                continue;
            const double fraction = b.mPathLength > 0 ? b.mPosInCurve / b.mPathLength : 0;
            stones.push_back({&b, b.GetPosX(), b.GetPosY(), fraction, 0, b.GetBallColor(), same});
        }
    }
    return stones;
}

/// The lowest stone on screen within `reach` of x, as the aim finds it.
const Stone* LowestAt(const std::vector<Stone>& stones, double x, double reach)
{
    const Stone* lowest = nullptr;
    for (const Stone& s : stones)
        if (std::fabs(s.x - x) < reach && s.y < 500 && (lowest == nullptr || s.y > lowest->y))
            lowest = &s;
    return lowest;
}

/// How good a shot of `colour` at stone s is, -1 when the shot would hit
/// another stone first or a stone of another colour: a pair of its colour
/// beats a single stone, lower (a shorter flight) beats higher, and nearer
/// the skull beats further away.
double ShotValue(const std::vector<Stone>& stones, const Stone& s, int colour)
{
    if (LowestAt(stones, s.x, kShotReach) != &s || (colour >= 0 && s.colour != colour))
        return -1;
    return (colour >= 0 ? 1 + s.sameNeighbours : 0) + s.y / 300 + s.fraction / 10;
}

/// Where to shoot `colour` from, or -1 when nowhere fits: under the best
/// stone, ahead of it by as far as it moves while the shot flies.
int BestShot(const std::vector<Stone>& stones, int colour, double* value)
{
    int best = -1;
    *value = -1;
    for (const Stone& s : stones) {
        const double v = ShotValue(stones, s, colour);
        if (v <= *value)
            continue;
        const double flight = (kShotStartY - s.y) / kShotSpeed;
        *value = v;
        best = std::clamp(static_cast<int>(std::lround(s.x + s.vx * flight - kShotOffsetX)), 16, 784);
    }
    return best;
}

/// The held stone sits 14 pixels left of the launcher's middle, placed there
/// by the frame after the launcher moved; a shot leaves from where it sits.
/// The chains move on while the launcher gets there: near enough counts.
bool SeatedAt(const Talvo::CBall& held, int x, int slack = kAimSlack)
{
    return std::fabs(held.GetPosX() + 14 - static_cast<float>(x)) <= static_cast<float>(slack);
}

} // namespace

BoardPlayer::BoardPlayer(Talvo::WidgetManager* manager, FakeEventSource* events)
    : mManager(manager), mEvents(events), mWindow(kWindowId, IgnoreMessages)
{
    Talvo::EventShell::Get().AddWindow(&mWindow);
    mEvents->PushWindowEvent(kWindowId, SDL_WINDOWEVENT_FOCUS_GAINED);
    Talvo::PumpHostEvents();
}

BoardPlayer::~BoardPlayer()
{
    Talvo::EventShell::Get().RemoveWindow(&mWindow);
}

void BoardPlayer::MoveTo(int x)
{
    const int dx = x - mBoard->mMouseX;
    if (dx != 0)
        mEvents->PushMotion(kWindowId, 400, 300, dx, 0);
    Talvo::PumpHostEvents();
}

template <typename S>
void BoardPlayer::Track(std::vector<S>* stones)
{
    std::unordered_map<const void*, double> seen;
    for (S& s : *stones) {
        auto last = mLastX.find(s.id);
        if (last != mLastX.end())
            s.vx = s.x - last->second;
        seen[s.id] = s.x;
    }
    mLastX.swap(seen);
}

void BoardPlayer::Decide(int* targetX, bool* press)
{
    *targetX = mBoard->mMouseX;
    *press = false;
    Talvo::CManager* m = mBoard->GetLevelManager();
    if (mStyle == Style::Idle || m->mMachine == nullptr)
        return;
    std::vector<Stone> stones = Stones(*m);
    Track(&stones);
    const Talvo::CBall* held = m->mBallOnMachine;
    if (held == nullptr) {
        // Take the stone whose colour has the best shot elsewhere.
        double bestValue = -2;
        for (const Stone& s : stones) {
            const int x = std::clamp(static_cast<int>(std::lround(s.x)), 16, 784);
            const Stone* focus = LowestAt(stones, x, kTakeReach);
            if (focus == nullptr)
                continue;
            double value = 0;
            BestShot(stones, focus->colour, &value);
            if (value > bestValue) {
                bestValue = value;
                *targetX = x;
            }
        }
        *press = true;  // held until the stone comes down
        return;
    }
    if (held->GetCanMove() || m->mMachine->mBallArriving)
        return;  // in flight, or still on its way down
    double value = 0;
    const int colour = held->mPowerUp ? -1 : held->GetBallColor();
    int x = BestShot(stones, colour, &value);
    if (x < 0)
        x = BestShot(stones, -1, &value);  // no match anywhere: at the most urgent stone
    if (x < 0)
        return;
    *targetX = x;
    // The lead wobbles with the chains' speed; the longer the launcher
    // chases it, the nearer counts as near enough.
    *press = SeatedAt(*held, x, kAimSlack + mChaseTicks / 20);
    mChaseTicks = *press ? 0 : mChaseTicks + 1;
}

void BoardPlayer::DecideBonus(int* targetX, bool* press)
{
    auto* round = static_cast<Talvo::BonusBoard*>(mBoard);
    *targetX = mBoard->mMouseX;
    *press = false;
    Talvo::CManager* m = mBoard->GetLevelManager();
    if (mStyle == Style::Idle || m->mMachine == nullptr)
        return;
    std::vector<const Talvo::CMonolit*> shown;
    for (const Talvo::CMonolit* o : round->Monoliths(10))
        if (o->mActive && o->mRising && o->IsMaxShowed() && o->mImage != nullptr)
            shown.push_back(o);
    const std::vector<Stone> stones = Stones(*m);
    const Talvo::CBall* held = m->mBallOnMachine;
    if (held == nullptr) {
        // Take only a stone of a raised obelisk's colour.
        for (const Stone& s : stones) {
            const int x = std::clamp(static_cast<int>(std::lround(s.x)), 16, 784);
            const Stone* focus = LowestAt(stones, x, kTakeReach);
            if (focus != nullptr && std::any_of(shown.begin(), shown.end(), [&](const Talvo::CMonolit* o) {
                    return o->mColor == focus->colour;
                })) {
                *targetX = x;
                *press = true;
                break;
            }
        }
        return;
    }
    if (held->GetCanMove() || m->mMachine->mBallArriving || shown.empty())
        return;
    // The stone's top-left must land inside the obelisk's hit band; the
    // held stone sits 14 pixels left of the launcher's middle.
    const Talvo::CMonolit* target = nullptr;
    for (const Talvo::CMonolit* o : shown)
        if (o->mColor == held->mImageID)
            target = o;
    // With no obelisk of its colour up, the stone waits a while for one to
    // rise, then is spent on a miss so that the round goes on.
    if (target == nullptr && ++mBonusWait < kBonusPatience)
        return;
    mBonusWait = 0;
    if (target == nullptr)
        target = shown.front();
    const float left = target->GetPosX() - static_cast<float>(target->mHitMargin);
    const float right = left + static_cast<float>(target->mImage->mWidth - target->mHitMargin);
    *targetX = std::clamp(static_cast<int>(std::lround((left - 32 + right) / 2 + 14)), 16, 784);
    *press = SeatedAt(*held, *targetX);
}

void BoardPlayer::Step()
{
    Act();
    mManager->UpdateFrame();
    mManager->UpdateFrameF(1.0f);
    if (mGraphics != nullptr && mBoard != nullptr && mBoard->mLevelEnd && mManager->HasWidget(mBoard))
        mBoard->Draw(mGraphics);
    ++mTicks;
}

void BoardPlayer::Act()
{
    Talvo::CManager* m = mBoard != nullptr ? mBoard->GetLevelManager() : nullptr;
    const bool playing = m != nullptr && !mBoard->mLevelEnd && !mBoard->mPaused && m->mIntroCountdown <= 0 &&
                         !m->mIntroRunning && mBoard->mWidgets.empty();
    int targetX = mBoard != nullptr ? mBoard->mMouseX : 400;
    bool press = false;
    if (playing) {
        if (mBoard->IsBonus())
            DecideBonus(&targetX, &press);
        else
            Decide(&targetX, &press);
        const bool held = m->mBallOnMachine != nullptr;
        if (held && !mHeldBefore)
            ++mTakes;
        mHeldBefore = held;
    }
    if (mBoard != nullptr)
        MoveTo(targetX);
    // A press waits for the next tick, so the button goes up one tick later;
    // it goes up once the field has used it, also where the shot was spent
    // at once (a lightning strike) and nothing is left on the launcher:
    // a press kept down would never count again.
    if (mLeftDown && (!press || (m != nullptr && !mBoard->mLeftClick))) {
        mBoard->MouseUp(targetX, 300, 1);
        mLeftDown = false;
    } else if (press && !mLeftDown) {
        if (m->mBallOnMachine != nullptr)
            ++mShots;
        mBoard->MouseDown(targetX, 300, 1);
        mLeftDown = true;
    }
    const bool speedUp = mSpeedUp && playing;
    if (speedUp != mRightDown && mBoard != nullptr) {
        if (speedUp)
            mBoard->MouseDown(targetX, 300, -1);
        else
            mBoard->MouseUp(targetX, 300, -1);
        mRightDown = speedUp;
    }
}

bool BoardPlayer::PlayUntil(const std::function<bool()>& done, int maxTicks)
{
    for (int i = 0; i < maxTicks; ++i) {
        if (done())
            return true;
        Step();
    }
    return done();
}

} // namespace TalvoTest
