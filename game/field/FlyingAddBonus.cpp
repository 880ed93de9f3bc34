/*
 * Flies a spinning icon from start to end. UpdateF advances progress and the cel, Position derives
 * the place from progress alone, and Draw uses both. The board's update loop also calls Position
 * for its star dust, so dust and icon stay together.
 */
#include "game/field/FlyingAddBonus.h"

#include "game/engine/SCurve.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using Smooth::SCurve;

namespace Talvo {

// A random first cel keeps icons launched together from spinning in step.
FlyingAddBonus::FlyingAddBonus(TPoint<double> start, TPoint<double> end)
    : mStart(start), mEnd(end), mFrame(static_cast<uint16_t>(rand() % 10))
{
}

void FlyingAddBonus::UpdateF(float dt)
{
    mProgress = std::min(1.0f, mProgress + 0.01f * dt);
    // The timer is never reset: from its fifth tick on the icon turns a cel per update.
    mFrameTimer += 0.01f * dt;
    if (mFrameTimer >= 0.05f)
        mFrame = static_cast<uint16_t>((mFrame + 1) % 10);
}

TPoint<double> FlyingAddBonus::Position() const
{
    const double s = SCurve(mProgress);
    // 9.42 is about three times pi, so the icon sways through one and a half waves of 25 pixels
    // and is back on the line at both ends.
    return TPoint<double>(mStart.mX + s * (mEnd.mX - mStart.mX) + 25 * std::sin(9.42 * mProgress),
                          mStart.mY + s * (mEnd.mY - mStart.mY));
}

void FlyingAddBonus::Draw(Graphics* g)
{
    Image* image = IMAGE_POWERUP_PROGRESS;
    if (image == nullptr)
        return;
    const float p = mProgress;
    int alpha = 255;
    // Fades in over the first fifth of the flight.
    if (p <= 0.2f)
        alpha = static_cast<int>(255 * SCurve(p / 0.2f));
    else if (p >= 0.9f)
        alpha = static_cast<int>(255 * SCurve(1 - p / 0.9f));
    g->SetColor(Color(255, 255, 255, std::clamp(alpha, 0, 255)));
    g->SetColorizeImages(true);
    const int width = image->GetWidth() / 10;
    // The image is a strip of ten cels: at 400 pixels wide, cel 3 starts at 120 and is 40 wide.
    const TRect<int> source(mFrame * image->GetWidth() / 10, 0, width, image->GetHeight());
    const TPoint<double> at = Position();
    g->DrawImageRotatedF(image, static_cast<float>(at.mX), static_cast<float>(at.mY), -6.28 * p, &source);
    g->SetColor(Color(255, 255, 255));
    g->SetColorizeImages(false);
}

} // namespace Talvo
