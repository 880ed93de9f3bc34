// The play field's banner queue, progress-boost flights and banner requests.
#include "game/engine/CManager.h"
#include "game/app/TaggedSound.h"
#include "game/field/Board.h"
#include "game/field/BonusInfo.h"
#include "game/field/CUpperGuiBar.h"
#include "game/res/Res.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"

#include <cstdio>

namespace Talvo {

// The board owns its queued banners and the bar. Clearing the list and the pointer makes a second
// call harmless and lets the null check in UpdateFlingBonusesF work.
void Board::DeleteBannersAndBar()
{
    for (BonusInfo* banner : mBonusInfos)
        delete banner;
    mBonusInfos.clear();
    delete mUpperGuiBar;
    mUpperGuiBar = nullptr;
}

// A quadratic Bezier curve with b as control point. It runs backwards: t = 0 gives c and t = 1
// gives a. At 0.5 the weights are a quarter a, half b and a quarter c.
void Board::SampleSplineSegment2D(TPoint<double>* out, const TPoint<double>& a, const TPoint<double>& b,
                                  const TPoint<double>& c, float t)
{
    const double u = 1.0 - t;
    out->mX = t * t * a.mX + 2 * t * u * b.mX + u * u * c.mX;
    out->mY = t * t * a.mY + 2 * t * u * b.mY + u * u * c.mY;
}

void Board::AddComboInfo(int kind)
{
    BonusInfo* banner = nullptr;
    int priority = 0;
    switch (kind) {
    case COMBO_AVALANCHE: banner = new AvalancheBonusInfo("Avalanche!", 325); priority = 5; break;
    case COMBO_RUMBLE: banner = new AvalancheBonusInfo("Rumble!", 326); priority = 6; break;
    case CHAIN_GOOD: banner = new ChainBonusInfo("Good!", ChainBonusInfo::FromLeft, 327); priority = 1; break;
    case CHAIN_SOLID: banner = new ChainBonusInfo("Solid!", ChainBonusInfo::FromRight, 328); priority = 2; break;
    case CHAIN_ASTONISHING:
        banner = new ChainBonusInfo("Astonishing!", ChainBonusInfo::Dropping, 329);
        priority = 3;
        break;
    case CHAIN_SMASHTASTIC:
        banner = new ChainBonusInfo("Smashtastic!", ChainBonusInfo::Dropping, 330);
        priority = 4;
        break;
    case CLEAR_BONUS: banner = new ClearScreenBonusinfo("Clear Bonus!", 331); priority = 8; break;
    case GEM_CATCHER: {
        char gems[40];
        std::snprintf(gems, sizeof gems, "Gems: %d", mBonusRunGemsCaught);
        banner = new GemCatchBonusInfo("Gem Catcher!", gems, ChainBonusInfo::Dropping, 332);
        priority = 0;
        break;
    }
    case LEVEL_COMPLETE:
        banner = new ChainBonusInfo("Level Complete!", ChainBonusInfo::FromRight, 336);
        priority = 0;
        break;
    default: return;
    }
    banner->mPriority = static_cast<uint16_t>(priority);
    // Three queued banners are enough; the level's end always gets in.
    if (mBonusInfos.size() >= 3 && kind != LEVEL_COMPLETE) {
        delete banner;
        return;
    }
    InsertBonusInfo(banner);
}

void Board::InsertBonusInfo(BonusInfo* banner)
{
    for (auto it = mBonusInfos.begin(); it != mBonusInfos.end(); ++it) {
        // Goes before the first waiting banner of equal or lower priority: a 3 put into waiting 5,
        // 2 gives 5, 3, 2, and among equals the newest comes first. Active banners are passed
        // over, so they stay together at the front, which the update and draw loops rely on when
        // they stop at the first inactive one.
        if (!(*it)->mActive && (*it)->mPriority <= banner->mPriority) {
            mBonusInfos.insert(it, banner);
            return;
        }
    }
    mBonusInfos.push_back(banner);
}

void Board::UpdatePteroRound(float dt)
{
    if (mBonusInfos.empty())
        return;
    mBonusInfos.front()->mActive = true;
    // The second banner may start while the first is still showing, once the first sets mRelease.
    if (mBonusInfos.size() > 1 && mBonusInfos.front()->mRelease)
        (*std::next(mBonusInfos.begin()))->mActive = true;
    auto it = mBonusInfos.begin();
    while (it != mBonusInfos.end() && (*it)->mActive) {
        // False means the banner has finished. It is deleted before its entry is erased, since the
        // list holds plain pointers.
        if ((*it)->UpdateF(dt)) {
            ++it;
        } else {
            delete *it;
            it = mBonusInfos.erase(it);
        }
    }
}

void Board::DrawPterRound(Graphics* g)
{
    for (BonusInfo* banner : mBonusInfos) {
        if (!banner->mActive)
            break;
        banner->Draw(g);
    }
}

void Board::UpdateFlingBonusesF(float dt)
{
    for (auto it = mFlyingAddBonuses.begin(); it != mFlyingAddBonuses.end();) {
        FlyingAddBonus& icon = *it;
        icon.UpdateF(dt);
        if (icon.mFrame % 2 == 0) {
            const TPoint<double> at = icon.Position();
            EmitStarDust(static_cast<int>(at.mX + 20), static_cast<int>(at.mY), 4, 0, 1.5f, false);
        }
        // The icon's UpdateF caps progress at exactly 1, so every flight ends here and pays out
        // once before it is erased.
        if (icon.mProgress < 1) {
            ++it;
            continue;
        }
        if (CManager* manager = mLevelManager) {
            const int target = manager->GetTargetBalls();
            // Below 80 percent the boost adds 15 percent of the target, rounded down: 7 balls for
            // a target of 50. From 80 percent on it fills the bar outright.
            if (manager->mProgress < 0.8)
                manager->mDestroyed += static_cast<int>(0.15 * target);
            else
                manager->mDestroyed = target;
            // A bar made full here gets its full-bar signal from the controller's next update.
            if (target > 0 && static_cast<double>(manager->mDestroyed) / target < 1)
                PlayTaggedSound(SOUND_PROGRESS_BAR_FULL, 359);
        }
        if (mUpperGuiBar != nullptr)
            mUpperGuiBar->ShowGlow();
        EmitBonusCatchEffect(static_cast<int>(icon.mEnd.mX + 20), static_cast<int>(icon.mEnd.mY + 20), 3, 0, 1.0f,
                             false);
        it = mFlyingAddBonuses.erase(it);
    }
}

void Board::DrawFlingAddBonuses(Graphics* g)
{
    for (FlyingAddBonus& icon : mFlyingAddBonuses)
        icon.Draw(g);
}

} // namespace Talvo
