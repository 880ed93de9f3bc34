#include "talvoappframework/platform/HostCursor.h"

#include "talvoappframework/platform/DisplayHost.h"
#include "talvoappframework/platform/EmulatedGLContext.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/WindowShell.h"

#include <SDL2/SDL.h>

#include <cmath>

namespace Talvo {

namespace {

class SdlHostCursor : public HostCursor {
public:
    void SetShape(CursorShape shape) override
    {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
            return;  // no pointer to shape; starting video here would be a surprise
        // SDL frees every cursor when video stops; one that is no longer
        // current may be gone, so it is only ever compared, never freed.
        const bool ours = mCursor != nullptr && SDL_GetCursor() == mCursor;
        if (ours && shape == mShape)
            return;
        SDL_Cursor* made = SDL_CreateSystemCursor(ToSdl(shape));
        if (made == nullptr)
            return;  // drivers without cursors (offscreen) keep what they have
        SDL_SetCursor(made);
        if (ours)
            SDL_FreeCursor(mCursor);
        mCursor = made;
        mShape = shape;
    }

private:
    static SDL_SystemCursor ToSdl(CursorShape shape)
    {
        switch (shape) {
        case CursorShape::PointingHand: return SDL_SYSTEM_CURSOR_HAND;
        // SDL has no closed hand; the four-way arrow is its dragging shape.
        case CursorShape::ClosedHand: return SDL_SYSTEM_CURSOR_SIZEALL;
        case CursorShape::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
        case CursorShape::NotAllowed: return SDL_SYSTEM_CURSOR_NO;
        case CursorShape::Arrow: break;
        }
        return SDL_SYSTEM_CURSOR_ARROW;
    }

    SDL_Cursor* mCursor = nullptr;  // made here; SDL frees it when video stops
    CursorShape mShape = CursorShape::Arrow;
};

SdlHostCursor gSdlHostCursor;
HostCursor*   gHostCursor = &gSdlHostCursor;

} // namespace

void HostCursor::Warp(int x, int y)
{
    SetCursorPos(x, y);
}

void HostCursor::SetDetached(bool detached)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SetMouseDetached(detached);
}

void HostCursor::SetVisible(bool visible)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SetSystemCursorVisible(visible);
}

bool HostCursor::IsVisible()
{
    return SDL_WasInit(SDL_INIT_VIDEO) == 0 || IsSystemCursorVisible();
}

HostCursor& HostCursor::Get()
{
    return *gHostCursor;
}

void HostCursor::Set(HostCursor* cursor)
{
    gHostCursor = cursor != nullptr ? cursor : &gSdlHostCursor;
}

void HostCursor::MapWindowToPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight, int* x,
                                    int* y)
{
    int left = 0, bottom = 0, width = 0, height = 0;
    EmulatedGLContext::FitViewport(windowWidth, windowHeight, pictureWidth, pictureHeight, &left, &bottom, &width,
                                   &height);
    if (width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return;
    // The viewport's origin is GL's bottom-left; pointer rows count from the top.
    const int top = windowHeight - bottom - height;
    *x = static_cast<int>(std::floor(static_cast<double>(*x - left) * pictureWidth / width));
    *y = static_cast<int>(std::floor(static_cast<double>(*y - top) * pictureHeight / height));
}

namespace {

/// The picture's place in the window's drawable, rows from the top; false
/// while the window shows no picture.
bool PictureArea(HostWindow* window, int* left, int* top, int* width, int* height)
{
    if (window == nullptr || window->GetPictureWidth() <= 0 || window->GetPictureHeight() <= 0)
        return false;
    int drawableWidth = 0;
    int drawableHeight = 0;
    DisplayHost::Get().GetDrawableSize(window, &drawableWidth, &drawableHeight);
    int bottom = 0;
    EmulatedGLContext::FitViewport(drawableWidth, drawableHeight, window->GetPictureWidth(),
                                   window->GetPictureHeight(), left, &bottom, width, height);
    *top = drawableHeight - bottom - *height;
    return *width > 0 && *height > 0;
}

} // namespace

void HostCursor::MapWindowToPicture(HostWindow* window, int* x, int* y)
{
    int drawableWidth = 0;
    int drawableHeight = 0;
    if (window == nullptr || window->GetPictureWidth() <= 0 || window->GetPictureHeight() <= 0)
        return;
    DisplayHost::Get().GetDrawableSize(window, &drawableWidth, &drawableHeight);
    MapWindowToPicture(drawableWidth, drawableHeight, window->GetPictureWidth(), window->GetPictureHeight(), x, y);
}

void HostCursor::MapPictureToWindow(HostWindow* window, int* x, int* y)
{
    int left = 0, top = 0, width = 0, height = 0;
    if (!PictureArea(window, &left, &top, &width, &height))
        return;
    // The centre of the picture's pixel, so that mapping back gives the pixel.
    *x = left + static_cast<int>(std::floor((*x + 0.5) * width / window->GetPictureWidth()));
    *y = top + static_cast<int>(std::floor((*y + 0.5) * height / window->GetPictureHeight()));
}

} // namespace Talvo
