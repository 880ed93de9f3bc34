#pragma once
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/display/DDInterface.h"

namespace TalvoTest {

/// Gives `app` a display interface with the 32-bit pixel format and no
/// window: images then decode into memory images and boxes draw into them.
/// The application owns it.
inline void GiveMemoryDisplay(Talvo::TalvoAppBase& app)
{
    auto* display = new Talvo::DDInterface(&app);
    display->mPixelBits = 32;
    display->mRedMask = 0x00FF0000;
    display->mGreenMask = 0x0000FF00;
    display->mBlueMask = 0x000000FF;
    display->mRedBits = display->mGreenBits = display->mBlueBits = 8;
    display->mRedShift = 16;
    display->mGreenShift = 8;
    display->mBlueShift = 0;
    app.mDDInterface = display;
}

} // namespace TalvoTest
