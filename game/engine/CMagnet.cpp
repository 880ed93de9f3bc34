/*
 * Finds the stone the launcher aims at, then animates and draws the beam between the two.
 * CManager::UpdateMagnet scans the chains for the lowest stone in the launcher's column, sets
 * marks on stones, switches the launcher on or off, picks the powerup look and eases the beam's
 * far end towards its target, all of it kept in CMagnet's public fields. CManager::DrawMagnet
 * reads those fields, settles which kind of stone to show and hands over to DrawArrowUp or
 * DrawArrowDown. CMagnet::UpdateF moves the powerup looks by elapsed time, while CMagnet::Update
 * counts calls for the arrow cels. The scan uses the power mode and beam end left by the call
 * before it, so the order of steps in UpdateMagnet matters.
 */
#include "game/engine/CMagnet.h"

#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CManager.h"
#include "game/engine/SCurve.h"
#include "game/engine/StoneKinds.h"
#include "game/res/Res.h"
#include "talvoappframework/core/Transform.h"
#include "talvoappframework/core/TriVertex.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <cmath>
#include <cstdlib>

namespace Talvo {

namespace {

// Compared with the front chain's wave state: while that chain is in this state and no stone is in
// focus, UpdateMagnet keeps the launcher disabled.
constexpr int kToStart = 10;
constexpr int kNormal = 0;
constexpr int kAdditive = 1;
// Shrinks the beam and arrow pictures alike. A 32-pixel arrow becomes 24, which is also the fixed
// spacing of the arrows in DrawArrowDown, so the two must change together.
constexpr float kBeamScale = 0.75f;

// Cuts towards zero, so 2.7 gives 2 and -2.7 gives -2. It is not a floor: left of or above the
// origin, positions round the other way.
int Truncate(double v)
{
    return static_cast<int>(v);
}

/// Cel `cel` of a 12-cel strip as a square of side `side`, upside down
/// when `flipped` (the downward beam turns the upward arrows round).
void DrawArrowCel(Graphics* g, Image* image, float left, float top, float side, int cel, bool flipped)
{
    if (image == nullptr)
        return;
    // The cels lie side by side, each a twelfth of the texture wide: cel 3 spans u from 0.25 to
    // 0.333. The cel must stay within 0..11, which Update ensures for mAnimFrame.
    const float u0 = static_cast<float>(cel) / 12;
    const float u1 = static_cast<float>(cel + 1) / 12;
    const float vTop = flipped ? 1.0f : 0.0f;
    const float vBottom = flipped ? 0.0f : 1.0f;
    const TriVertex tl(left, top, u0, vTop);
    const TriVertex tr(left + side, top, u1, vTop);
    const TriVertex br(left + side, top + side, u1, vBottom);
    const TriVertex bl(left, top + side, u0, vBottom);
    // The square is two triangles that share the diagonal from top left to bottom right.
    const TriVertex triangles[2][3] = {{tl, tr, br}, {tl, br, bl}};
    g->DrawTrianglesTex(image, triangles, 2);
}

// Draws nothing for a missing picture or an empty size. The beam's height goes negative when its
// far end lies below the launcher, and this test is what drops it then.
void Stretch(Graphics* g, Image* image, int x, int y, int w, int h)
{
    if (image != nullptr && w > 0 && h > 0)
        g->DrawImage(image, x, y, w, h);
}

// Integer division, so a 55-pixel picture gives 27. A missing picture counts as 0 wide.
int HalfWidth(const Image* image)
{
    return image != nullptr ? image->GetWidth() / 2 : 0;
}

int HalfHeight(const Image* image)
{
    return image != nullptr ? image->GetHeight() / 2 : 0;
}

} // namespace

// The inherited position stays at 0, 0, because the drawing goes by mBeamStart and mBeamEnd.
CMagnet::CMagnet() : TObject(0, 0) {}

float CMagnet::CloudRingLimit() const
{
    const Image* cloud = IMAGE_POWERAIM_COLORCLOUD;
    // The limit is the scale at which half the picture measures 112 pixels, plus a tenth. A
    // picture 112 wide has a half of 56 and a limit of 2.2; one 224 wide gives 1.1. The 112
    // matches the colour cloud's reach in UpdateMagnet, where its square, 12544, is used.
    const int half = cloud != nullptr ? cloud->GetWidth() / 2 : 0;
    // Without the picture the rings keep to the cloud's own radius.
    return half > 0 ? 112.0f / static_cast<float>(half) * 1.1f : 1.1f;
}

// Turns the stone's image id into a look and resets that look's animation only when the look
// changes. UpdateMagnet calls this on each pass with a held stone, so without the early return the
// animation would start over each time and never advance. Kinds other than the four shots give
// kNoPower.
void CMagnet::SetPower(int kind)
{
    int mode = kNoPower;
    switch (kind) {
    case StoneKind::kSpearShot: mode = kSpear; break;
    case StoneKind::kFireballShot: mode = kFireball; break;
    case StoneKind::kLightningShot: mode = kLightning; break;
    case StoneKind::kCloudShot: mode = kColourCloud; break;
    default: break;
    }
    if (mode == mPowerMode)
        return;
    mPowerMode = mode;
    switch (mode) {
    case kSpear:
        // With no quarters counted the target angle in UpdateF is 0, so the spear stays still
        // until mSpearQuarters is raised.
        mSpearQuarters = 0;
        mSpearAngle = 0;
        break;
    case kFireball:
        mFireballAngle = 0;
        // Starts at the smallest radius UpdateF allows, so the ring opens from its closed state.
        mFireballRadius = 20;
        break;
    case kLightning:
        mLightningVariant = rand() % 4;
        mLightningTimer = 3.5f;
        break;
    case kColourCloud: {
        mCloudSize = 0.2f;
        // Spreads the three rings evenly over the growth range. With a limit of 1.1 the step is
        // 0.3 and the rings start at 0.2, 0.5 and 0.8, so they fade in and out one after another.
        const float s = (CloudRingLimit() - 0.2f) / 3;
        mCloudRings[0] = 0.2f;
        mCloudRings[1] = 0.2f + s;
        mCloudRings[2] = 0.2f + 2 * s;
        break;
    }
    default: break;
    }
}

// Advances only the look now shown; the others keep their values until SetPower resets them. A
// focus count other than -1 means UpdateMagnet found a stone, which opens the fireball ring and
// the cloud; otherwise both shrink back.
void CMagnet::UpdateF(float dt)
{
    const bool focus = mNrFocusBall != -1;
    switch (mPowerMode) {
    case kSpear: {
        // One quarter turn in radians per count, so two quarters aim at about 3.14159. The angle
        // climbs by dt / 20 and is capped at the target, which takes about 31.4 units of dt for a
        // quarter. It never turns back here.
        const float target = static_cast<float>(mSpearQuarters) * 1.570795f;
        if (mSpearAngle < target)
            mSpearAngle = std::fmin(mSpearAngle + dt / 20, target);
        break;
    }
    case kFireball:
        mFireballAngle += dt / 45;
        // Moves by 2 per unit of dt between 20 and 128, so opening fully takes 54 units. The upper
        // end equals the fireball's reach in UpdateMagnet, whose square is 16384, so the open ring
        // shows the radius of that test.
        mFireballRadius = focus ? std::fmin(mFireballRadius + 2 * dt, 128.0f) : std::fmax(mFireballRadius - 2 * dt, 20.0f);
        break;
    case kLightning:
        mLightningTimer -= dt;
        if (mLightningTimer < 0) {
            // Draws again until the variant differs from the current one, so each change of bolt
            // can be seen. Three of the four values always qualify, so the loop ends quickly.
            int next = rand() % 4;
            while (next == mLightningVariant)
                next = rand() % 4;
            mLightningVariant = next;
            mLightningTimer = 5.5f;
        }
        break;
    case kColourCloud: {
        // The whole way between 0.2 and 1.0 takes 24 units of dt.
        mCloudSize = focus ? std::fmin(mCloudSize + dt / 30, 1.0f) : std::fmax(mCloudSize - dt / 30, 0.2f);
        const float limit = CloudRingLimit();
        for (float& ring : mCloudRings) {
            ring += dt / 140;
            // A ring past the limit begins again at 0.2. DrawArrowUp feeds the same curve input,
            // 0, at both ends of the range, so the jump does not change the ring's opacity
            // abruptly.
            if (ring > limit)
                ring = 0.2f;
        }
        break;
    }
    default: break;
    }
}

// Shows the next cel on each eighth call. A round of 12 cels therefore takes 96 calls, and the
// rainbow phase moves once per round. mAnimFrame stays within 0..11, which the wobble formulas
// rely on: their divisor (13 - mAnimFrame) * 2 is then at least 4.
void CMagnet::Update()
{
    if (++mAnimTick < 8)
        return;
    mAnimTick = 0;
    if (++mAnimFrame >= 12) {
        mAnimFrame = 0;
        mRainbowPhase = (mRainbowPhase + 1) % 6;
    }
}

// Draws the band and the arrows twice to cross-fade between two kinds: the shown kind with mAlpha
// and the current one with the rest of 255. At mAlpha 55 the old look has 55 and the new one 200.
// When UpdateMagnet swaps the shown kind it sets mAlpha to 10, so both passes then draw the new
// look, with 10 and 245, and nothing jumps.
void CMagnet::DrawArrowDown(Graphics* g, TPoint<double>* start, TPoint<double>* end, int kind)
{
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, 255));
    // The white picture's width serves for the coloured bands too. If it is missing the width is 0
    // and Stretch skips all of the bands.
    const double w = (IMAGE_AIM_WHITE_REC != nullptr ? IMAGE_AIM_WHITE_REC->GetWidth() : 0) * kBeamScale;
    const int bx = Truncate(end->mX + 3 - w / 2);
    const int by = Truncate(end->mY);
    const int bh = Truncate(start->mY - end->mY + 5);
    const int bw = Truncate(w);
    // The white band gets half the alpha of a coloured one. Coloured bands are looked up by kind,
    // so kind 2 takes image id 28.
    auto band = [&](int bandKind, int alpha) {
        if (bandKind == -1) {
            g->SetColor(Color(255, 255, 255, alpha / 2));
            Stretch(g, IMAGE_AIM_WHITE_REC, bx, by, bw, bh);
        } else {
            g->SetColor(Color(255, 255, 255, alpha));
            Stretch(g, GetImageById(bandKind + 26), bx, by, bw, bh);
        }
    };
    // A faint white layer lies under both passes and does not depend on the fade.
    g->SetColor(Color(255, 255, 255, 64));
    Stretch(g, IMAGE_AIM_WHITE_REC, bx, by, bw, bh);
    band(mShownKind, mAlpha);
    band(kind, 255 - mAlpha);

    const float t = 32 * kBeamScale;
    const int   x = Truncate(end->mX + 3 - t / 2);
    // The wobble that shifts the arrows as the cels run: about 0.12 at cel 0, rising to 0.71 at
    // cel 11, or 2.7 to 15.6 pixels once multiplied by 22. Both the arrow count and the positions
    // use it and have to agree.
    const double b = std::sin(3.1415 / ((13 - mAnimFrame) * 2));
    // The sum is cut to an integer before the integer division. For a beam 400 long at cel 0 that
    // is 378 / 24 = 15, plus 2, so 17 arrows, the topmost about 376 above the launcher's end.
    const int n = Truncate(start->mY - end->mY + 5 - 24 - 22 * b) / 24 + 2;
    auto pass = [&](int passKind, int alpha) {
        for (int j = 0; j < n; ++j) {
            const float top = static_cast<float>(start->mY + 5 + 22 * b - 24.0 * j);
            // The white look is the additive glow alone at half alpha. A coloured kind needs its
            // picture in normal mode first and the glow added on top, from image ids 7 and 13
            // above the kind.
            if (passKind == -1) {
                g->SetColor(Color(255, 255, 255, alpha / 2));
                g->SetDrawMode(kAdditive);
                DrawArrowCel(g, IMAGE_ARROW_UP_BLUE_GLOW, static_cast<float>(x), top, t, mAnimFrame, true);
            } else {
                g->SetColor(Color(255, 255, 255, alpha));
                g->SetDrawMode(kNormal);
                DrawArrowCel(g, GetImageById(passKind + 7), static_cast<float>(x), top, t, mAnimFrame, true);
                g->SetDrawMode(kAdditive);
                DrawArrowCel(g, GetImageById(passKind + 13), static_cast<float>(x), top, t, mAnimFrame, true);
            }
        }
    };
    pass(mShownKind, mAlpha);
    pass(kind, 255 - mAlpha);
    // Colour, draw mode and colorizing belong to the shared Graphics, so they are put back for
    // whatever is drawn next.
    g->SetColor(Color(255, 255, 255, 255));
    g->SetDrawMode(kNormal);
    g->SetColorizeImages(false);
}

// Works in two stages: first the beam with its arrows, which lightning leaves out because it draws
// a whole column of its own, then the powerup's figure at the beam's far end. Without a powerup
// the second stage draws nothing.
void CMagnet::DrawArrowUp(Graphics* g, TPoint<double>* start, TPoint<double>* end, int kind)
{
    const double x0 = start->mX + 3;
    const double y0 = start->mY;
    const double x1 = end->mX + 3;
    const double y1 = end->mY;
    if (mPowerMode != kLightning) {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, 255));
        g->SetDrawMode(kNormal);
        const int w = Truncate((IMAGE_AIM_WHITE != nullptr ? IMAGE_AIM_WHITE->GetWidth() : 0) * kBeamScale);
        const int h = Truncate(y0 - y1) + 10;
        const int bx = Truncate(x1 - w / 2.0);
        const int by = Truncate(y1);
        g->SetColor(Color(255, 255, 255, 64));
        Stretch(g, IMAGE_AIM_WHITE, bx, by, w, h);
        if (mPowerMode == kNoPower && kind == StoneKind::kMultiColour) {
            g->SetColor(Color(255, 255, 255, 128));
            Stretch(g, IMAGE_AIM_MULTI, bx, by, w, h);
        } else {
            g->SetColor(Color(255, 255, 255, 255));
            // The plain white beam serves held powerups, a kind of -1 and kPusher. Other stones
            // take a coloured beam, 19 ids above their kind.
            const bool white = mPowerMode != kNoPower || kind == StoneKind::kPusher || kind == -1;
            Stretch(g, white ? IMAGE_AIM_WHITE : GetImageById(kind + 19), bx, by, w, h);
        }

        const double t = (IMAGE_ARROW_UP_BLUE != nullptr ? IMAGE_ARROW_UP_BLUE->GetHeight() : 0) * kBeamScale;
        const int    ti = Truncate(t);
        const int    x = Truncate(x0) - Truncate(t / 2);
        const double b = std::sin(3.1415 / ((13 - mAnimFrame) * 2));
        // A missing arrow picture makes ti 0; the count of -1 then keeps the loop below from
        // running and avoids a division by zero. With h 410, ti 24 and cel 0 the result is 383 /
        // 24 = 15, so 16 arrows are drawn.
        const int    n = ti > 0 ? Truncate(h - ti - 22 * b) / ti : -1;
        int rainbow = mRainbowPhase;
        for (int i = 1; i <= n + 1; ++i) {
            const double yi = y0 - 22 * b - i * t;
            // Sizes the arrows by their distance from the launcher. The curve starts near 0.95,
            // reaches 1 a fifth of the way along h - 20 and falls to about 0.31 at its end. With h
            // 410 that is full size 78 pixels up and under a third at 390.
            const double q = std::cos((y0 - yi) * 3.1415 / ((h - 20) * 2.0) - 0.31415);
            const double size = t * q;
            // Half of what the arrow lost in size is added on the left, so the shrinking arrows
            // stay centred on the beam.
            const float left = static_cast<float>(Truncate((t - size) / 2) + x);
            const float top = static_cast<float>(yi);
            const float side = static_cast<float>(size);
            g->SetDrawMode(kNormal);
            switch (mPowerMode) {
            case kSpear:
                g->SetColor(Color(40, 40, 40, 160));
                DrawArrowCel(g, IMAGE_ARROW_UP_GREY, left, top, side, mAnimFrame, false);
                break;
            case kFireball:
                if (IMAGE_POWERAIM_FIREBALL != nullptr) {
                    // The fireballs shrink as at the first cel's wobble.
                    const double b0 = std::sin(3.1415 / 26);
                    const double y = y0 - 22 * b0 - i * t;
                    const double q0 = std::cos((y0 - y) * 3.1415 / ((h - 20) * 2.0) - 0.31415);
                    g->SetColor(Color(255, 255, 255, 255));
                    Transform transform;
                    transform.Scale(static_cast<float>(q0), static_cast<float>(q0));
                    // Each fireball spins five radians for every radian the ring turns; the ring
                    // at the beam's end uses the same factor.
                    transform.RotateRad(-5 * mFireballAngle);
                    transform.Translate(static_cast<float>(IMAGE_POWERAIM_FIREBALL->GetWidth()) / 2,
                                        static_cast<float>(IMAGE_POWERAIM_FIREBALL->GetHeight()) / 2);
                    g->DrawImageTransformF(IMAGE_POWERAIM_FIREBALL, transform, static_cast<float>(x - 4), top);
                }
                break;
            case kColourCloud:
                g->SetColor(mColor);
                DrawArrowCel(g, IMAGE_ARROW_UP_GREY, left, top, side, mAnimFrame, false);
                break;
            default:
                if (kind == -1 || kind == StoneKind::kPusher) {
                    // The white arrows carry the fade value, so they dim and return as the focus
                    // kind changes, while the coloured ones stay at full alpha.
                    g->SetColor(Color(255, 255, 255, mAlpha));
                    DrawArrowCel(g, IMAGE_ARROW_UP_BLUE, left, top, side, mAnimFrame, false);
                    g->SetDrawMode(kAdditive);
                    DrawArrowCel(g, IMAGE_ARROW_UP_BLUE_GLOW, left, top, side, mAnimFrame, false);
                } else if (kind == StoneKind::kMultiColour) {
                    g->SetColor(Color(255, 255, 255, 255));
                    DrawArrowCel(g, GetImageById(65 + rainbow), left, top, side, mAnimFrame, false);
                    g->SetDrawMode(kAdditive);
                    DrawArrowCel(g, GetImageById(71 + rainbow), left, top, side, mAnimFrame, false);
                    // Each arrow further up takes the colour one step back, wrapping from 0 to 5.
                    // As mRainbowPhase goes up by one per round, the second arrow then gets the
                    // colour the first had, and the colours appear to climb the beam.
                    rainbow = rainbow == 0 ? 5 : rainbow - 1;
                } else {
                    g->SetColor(Color(255, 255, 255, 255));
                    DrawArrowCel(g, GetImageById(kind + 7), left, top, side, mAnimFrame, false);
                    g->SetDrawMode(kAdditive);
                    DrawArrowCel(g, GetImageById(kind + 13), left, top, side, mAnimFrame, false);
                }
                break;
            }
        }
        g->SetColorizeImages(false);
        g->SetDrawMode(kNormal);
    }

    switch (mPowerMode) {
    case kSpear:
        if (IMAGE_POWERAIM_SPEAR != nullptr)
            g->DrawImageRotatedF(IMAGE_POWERAIM_SPEAR, static_cast<float>(x1 - HalfWidth(IMAGE_POWERAIM_SPEAR) - 1),
                                 static_cast<float>(y1 - HalfHeight(IMAGE_POWERAIM_SPEAR)), -mSpearAngle, nullptr);
        break;
    case kFireball:
        if (IMAGE_POWERAIM_FIREBALL != nullptr)
            for (int k = 0; k < 10; ++k) {
                // 0.628318 is a tenth of a full turn, so the ten pictures sit evenly on the
                // circle: k = 5 lies opposite k = 0. Subtracting the angle turns the whole ring.
                const double theta = 0.628318 * k - mFireballAngle;
                g->DrawImageRotatedF(
                    IMAGE_POWERAIM_FIREBALL,
                    static_cast<float>(mFireballRadius * std::sin(theta) + x1 - HalfWidth(IMAGE_POWERAIM_FIREBALL)),
                    static_cast<float>(mFireballRadius * std::cos(theta) + y1 - HalfHeight(IMAGE_POWERAIM_FIREBALL)),
                    -5 * mFireballAngle, nullptr);
            }
        break;
    case kLightning: {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, 170));
        // The height check matters because the height is the loop's step: a step of 0 would never
        // end.
        if (IMAGE_POWERUP_LIGHTNING_GRAD != nullptr && IMAGE_POWERUP_LIGHTNING_GRAD->GetHeight() > 0)
            for (int y = 30; y <= 559; y += IMAGE_POWERUP_LIGHTNING_GRAD->GetHeight())
                g->DrawImage(IMAGE_POWERUP_LIGHTNING_GRAD, Truncate(x1 - HalfWidth(IMAGE_POWERUP_LIGHTNING_GRAD)), y);
        // The four variants are one strip mirrored across, upside down, both or neither. A
        // negative vertical scale needs a negative top: -510 * -1.1 puts one end at 561, and 480
        // rows of source bring the other to 33.
        static constexpr float kScales[4][2] = {{1 / 3.0f, 1.1f}, {-1 / 3.0f, 1.1f}, {1 / 3.0f, -1.1f}, {-1 / 3.0f, -1.1f}};
        static constexpr int   kTops[4] = {35, 35, -510, -510};
        const int variant = mLightningVariant & 3;
        const float sx = kScales[variant][0];
        if (IMAGE_POWERUP_LIGHTNING != nullptr) {
            g->SetScale(sx, kScales[variant][1], 0, 0);
            // The scale applies to positions too, so x is given three times as large, with its
            // sign turned for a mirrored strip. For x1 = 156.5 the plain strip gets 442, which
            // lands at about 147 and is 20 pixels wide.
            const int x = sx > 0 ? Truncate(3 * x1 - 27) : Truncate(-3 * x1 - 27);
            g->DrawImage(IMAGE_POWERUP_LIGHTNING, x, kTops[variant], TRect<int>(240, 0, 60, 480));
            g->SetColor(Color(255, 255, 255, 40));
            g->DrawImage(IMAGE_POWERUP_LIGHTNING, x, kTops[variant], TRect<int>(360, 0, 60, 480));
            // The scale would otherwise carry over to later drawing.
            g->SetScale(1, 1, 0, 0);
        }
        g->SetColor(Color(255, 255, 255, 255));
        g->SetColorizeImages(false);
        break;
    }
    case kColourCloud: {
        Image* cloud = IMAGE_POWERAIM_COLORCLOUD;
        // Leaves before colorizing is switched on, so there is no state to put back.
        if (cloud == nullptr)
            break;
        g->SetColorizeImages(true);
        const float span = (CloudRingLimit() - 0.2f) / 2;
        const float middle = 0.2f + span;
        const float w = static_cast<float>(cloud->GetWidth());
        const float h = static_cast<float>(cloud->GetHeight());
        for (float r : mCloudRings) {
            // The curve's input runs from 0 at growth 0.2 up to 1 in the middle and back to 0 at
            // the limit. With a limit of 1.1 the middle is 0.65. The result scales an alpha of
            // 180, so rings are strongest halfway.
            const float shape = r < middle ? Smooth::SCurve((r - 0.2f) / span) : Smooth::SCurve(1 - (r - middle) / span);
            Color colour = mColor;
            colour.mAlpha = Truncate(180 * shape);
            g->SetColor(colour);
            // Ring growth times cloud size, so all three rings shrink together when UpdateF closes
            // the cloud.
            const float k = r * mCloudSize;
            Stretch(g, cloud, Truncate(x1 - (w / 2) * k), Truncate(y1 - (h / 2) * k), Truncate(w * k), Truncate(h * k));
        }
        g->SetColor(Color(255, 255, 255, 255));
        g->SetColorizeImages(false);
        break;
    }
    default: break;
    }
}

// Draws the beam from the state UpdateMagnet left. The upward beam needs a held stone and is
// skipped without one; the downward beam goes by the focus stone alone.
void CManager::DrawMagnet(Graphics* g, bool up)
{
    if (mMagnet == nullptr)
        return;
    CMagnet& aim = *mMagnet;
    if (up) {
        if (mBallOnMachine == nullptr)
            return;
        int kind = mBallOnMachine->mImageID;
        // The multicolour test comes first, so such a stone keeps its rainbow look even as a
        // powerup or with kPusher in focus.
        if (kind != StoneKind::kMultiColour && (mBallOnMachine->mPowerUp || aim.mFocusKind == StoneKind::kPusher))
            kind = -1;
        aim.DrawArrowUp(g, &aim.mBeamStart, &aim.mBeamEnd, kind);
        return;
    }
    int kind = aim.mFocusKind;
    // UpdateMagnet already stores -1 for kCrush, kCracked and kBomb; kPusher and kMultiColour are
    // turned to white only here.
    if (kind == StoneKind::kPusher || kind == StoneKind::kMultiColour || kind == StoneKind::kCrush ||
        kind == StoneKind::kCracked || kind == StoneKind::kBomb)
        kind = -1;
    aim.DrawArrowDown(g, &aim.mBeamStart, &aim.mBeamEnd, kind);
}

// One pass per call: scan the stones, set focus and launcher state, choose the powerup look, fade
// the shown kind, move the beam's far end, and publish the beam. Without an aim or a launcher
// nothing changes, not even the arrow animation.
void CManager::UpdateMagnet()
{
    if (mMagnet == nullptr || mMachine == nullptr)
        return;
    CMagnet& aim = *mMagnet;
    CBall*   held = mBallOnMachine;
    // The column that is searched is also where the beam is drawn. With the launcher at x 100 it
    // is 156.5.
    const double cx = mMachine->mPosX + 56.5;

    float reach = held != nullptr ? 32.0f : 16.0f;
    if (held != nullptr && held->mPowerUp && aim.mPowerMode == CMagnet::kSpear)
        reach = 17;
    // A spear in flight keeps marking what it passes.
    const bool clearFocus = !(held != nullptr && held->mImageID == StoneKind::kSpearShot && held->GetCanMove());

    float  focusY = 0;
    bool   found = false;
    int    focusKind = -1;
    bool   waveActive = false;
    CBall* focus = nullptr;
    unsigned counted = 0;
    // Read before SetPower runs below, so a newly held powerup affects reach and marks from the
    // next call on.
    const int mode = aim.mPowerMode;
    for (CWave& wave : mWaves) {
        for (CBall& stone : wave.mBallsList) {
            // Counts the stones of all chains. The aim's focus number is thus the total, not an
            // index, and the code here only compares it with -1.
            ++counted;
            if (clearFocus)
                stone.mFocused = false;
            stone.mInReach = false;
            // Stones of colour -1 and those at or past the end of their path cannot become the
            // focus.
            const bool candidate = std::fabs(stone.mPosX - cx) < reach && stone.mBallColor != -1 &&
                                   stone.mPosInCurve < stone.mPathLength;
            // A stone must lie more than one pixel lower than the best so far, so near ties keep
            // the earlier one: 300.8 does not replace 300. Stones under a cover are passed over
            // unless they are on the upper layer.
            if (candidate && stone.mPosY > focusY && stone.mPosY - focusY > 1 &&
                (stone.mUpperLayer || !CheckCollisionWithCovers(stone.mPosX, stone.mPosY))) {
                focusY = stone.mPosY;
                found = true;
                focusKind = stone.mImageID;
                waveActive = wave.GetActiveWave();
                focus = &stone;
            }
            if (mode == CMagnet::kLightning) {
                // The lightning column goes by the held stone: at x 200 it takes stones above 184
                // and up to 260 inclusive.
                if (held != nullptr && held->mPosX - 16 < stone.mPosX && stone.mPosX <= held->mPosX + 60)
                    stone.mInReach = true;
            } else if (mode == CMagnet::kFireball || mode == CMagnet::kColourCloud) {
                const double dx = stone.mPosX - aim.mBeamEnd.mX;
                // The circle's centre lies 16 pixels below the beam end of the previous call.
                // Squared distances are compared, against 128 for the fireball and 112 for the
                // colour cloud.
                const double dy = stone.mPosY - aim.mBeamEnd.mY - 16;
                if (dx * dx + dy * dy <= (mode == CMagnet::kFireball ? 16384.0 : 12544.0))
                    stone.mInReach = true;
            }
        }
    }
    if (focusKind == StoneKind::kCrush || focusKind == StoneKind::kCracked || focusKind == StoneKind::kBomb)
        focusKind = -1;

    if (found && focusY != 0) {
        if (mMachine->mHolding)
            mFocusY = focusY;
        // With a stone in focus the launcher follows that stone's chain: it works only while the
        // chain is active.
        if (waveActive)
            mMachine->EnableMachine();
        else
            mMachine->DisableMachine();
        aim.SetNrFocusBall(counted);
        const bool plain = focus->mBallColor != -1;
        // An empty launcher marks the stone in focus, unless it has taken crush hits or is a bomb
        // or cracked stone.
        if (held == nullptr && plain && focus->mCrushHits == 0 && focus->mImageID != StoneKind::kBomb &&
            focus->mImageID != StoneKind::kCracked)
            focus->mFocused = true;
        if (clearFocus && held != nullptr && held->mImageID == StoneKind::kSpearShot && plain)
            focus->mFocused = true;
    } else {
        if (mMachine->mHolding)
            mFocusY = -100;
        aim.mNrFocusBall = -1;
        // With nothing in focus the front chain decides, and an empty field disables the launcher.
        if (!mWaves.empty() && mWaves.front().GetWaveState() != kToStart)
            mMachine->EnableMachine();
        else
            mMachine->DisableMachine();
    }

    if (held != nullptr) {
        aim.SetPower(held->mImageID);
        if (aim.mPowerMode == CMagnet::kColourCloud)
            aim.mColor = held->GetObjectColor();
    } else {
        // Set directly, without SetPower. Picking up the same powerup later then counts as a
        // change and starts its animation afresh.
        aim.mPowerMode = CMagnet::kNoPower;
    }
    // Without a focus the beam of a held stone heads for y 50, while a spear's beam stays where it
    // is. With an empty launcher focusY is still 0, so the beam goes to the top.
    if (!found && held != nullptr)
        focusY = aim.mPowerMode == CMagnet::kSpear ? aim.mAimY : 50;

    if (aim.mShownKind == focusKind) {
        aim.mAlpha = static_cast<int16_t>(std::min(aim.mAlpha + 20, 255));
    } else {
        // Fades the old kind out in steps of 20 and swaps once it reaches 9 or less. From 255 the
        // twelfth step gives 15 and the thirteenth triggers the swap.
        aim.mAlpha = static_cast<int16_t>(aim.mAlpha - 20);
        if (aim.mAlpha <= 9) {
            aim.mShownKind = focusKind;
            aim.mAlpha = 10;
        }
    }

    // Beyond 128 pixels the beam's end moves 30 per call; closer in, the curve slows it. The floor
    // of 0.01 keeps at least 0.3 pixels per call, so the approach does not stall.
    const float d = focusY - aim.mAimY;
    if (std::fabs(d) <= 128)
        aim.mAimSpeed = std::fmax(Smooth::SCurve(std::fabs(d) / 128), 0.01f);
    else
        aim.mAimSpeed = 1;
    if (d != 0)
        aim.mAimY += (d > 0 ? 1.0f : -1.0f) * aim.mAimSpeed * 30;

    // Published after the easing, so DrawMagnet sees both ends from the same call.
    aim.mBeamStart = TPoint<double>(cx, mMachine->mPosY + 10);
    aim.mBeamEnd = TPoint<double>(cx, aim.mAimY);
    aim.mFocusKind = focusKind;
    aim.Update();
}

} // namespace Talvo
