#include "talvoappframework/platform/EmulatedGLContext.h"

#include "talvoappframework/platform/DisplayHost.h"
#include "talvoappframework/platform/GLRenderer.h"
#include "talvoappframework/platform/IDirect3DDevice8.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/TextureAtlas.h"

#include <SDL2/SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace Talvo {

namespace {

EmulatedGLContext* gCurrent = nullptr;
void (*gFlushQueuedDraws)() = nullptr;

void FlushQueuedDraws()
{
    if (gFlushQueuedDraws != nullptr)
        gFlushQueuedDraws();
}

// Texture names released while their context was not current, by context.
// The loading thread releases surfaces too, hence the lock.
std::mutex gPendingLock;
std::map<void*, std::vector<GLuint>> gPendingDeletes;
std::atomic<bool> gAnyPending{false};

void DeletePendingOf(void* context)
{
    std::vector<GLuint> names;
    {
        std::lock_guard<std::mutex> lock(gPendingLock);
        const auto it = gPendingDeletes.find(context);
        if (it == gPendingDeletes.end())
            return;
        names.swap(it->second);
        gPendingDeletes.erase(it);
        gAnyPending = !gPendingDeletes.empty();
    }
    FlushQueuedDraws();
    glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}

// A GL that rasterises on the processor takes frames far faster than it
// draws them and keeps every queued frame's commands in memory (a busy level
// piled up over a gigabyte). After each swap the frame before it must be
// drawn: one frame may be in flight. Main thread only, as swaps are.
//
// It also keeps every change of state a frame makes, tens of kilobytes each:
// a frame of very many draws (four times the stones of a busy level) is
// drawn to its end before the next begins, so that two such frames are
// never held at once.
constexpr uint64_t kDrawsOfAHeavyFrame = 600;
// Bounded, so that a driver that never signals cannot stop the game.
constexpr GLuint64 kPatienceNs = 250'000'000;

struct FrameFences {
    PFNGLFENCESYNCPROC      mFence = nullptr;
    PFNGLCLIENTWAITSYNCPROC mWait = nullptr;
    PFNGLDELETESYNCPROC     mDelete = nullptr;
    bool                    mLooked = false;
    bool                    mOnTheProcessor = false;  // the renderer rasterises on the processor
    uint64_t                mDrawsBefore = 0;         // the draw count at the last swap
    std::map<void*, GLsync> mLast;  // the last swapped frame's fence, by host context
};
FrameFences gFences;

void WaitForFrameBefore(void* context)
{
    if (context == nullptr)
        return;
    if (!gFences.mLooked) {
        gFences.mLooked = true;
        gFences.mOnTheProcessor = IsSoftwareRasterizer(CurrentGLRenderer());
        if (SDL_GL_ExtensionSupported("GL_ARB_sync")) {
            gFences.mFence = reinterpret_cast<PFNGLFENCESYNCPROC>(SDL_GL_GetProcAddress("glFenceSync"));
            gFences.mWait = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(SDL_GL_GetProcAddress("glClientWaitSync"));
            gFences.mDelete = reinterpret_cast<PFNGLDELETESYNCPROC>(SDL_GL_GetProcAddress("glDeleteSync"));
        }
    }
    if (gFences.mFence == nullptr || gFences.mWait == nullptr || gFences.mDelete == nullptr)
        return;
    GLsync& last = gFences.mLast[context];
    if (last != nullptr) {
        gFences.mWait(last, GL_SYNC_FLUSH_COMMANDS_BIT, kPatienceNs);
        gFences.mDelete(last);
    }
    last = gFences.mFence(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    const uint64_t draws = IDirect3DDevice8::GetWorkCounts().mDrawCalls;
    const bool heavy = draws - gFences.mDrawsBefore > kDrawsOfAHeavyFrame;
    gFences.mDrawsBefore = draws;
    if (heavy && gFences.mOnTheProcessor && last != nullptr)
        gFences.mWait(last, GL_SYNC_FLUSH_COMMANDS_BIT, kPatienceNs);
}

} // namespace

EmulatedGLContext::EmulatedGLContext(HostWindow* window) : mWindow(window) {}

EmulatedGLContext::~EmulatedGLContext()
{
    if (gCurrent == this)
        gCurrent = nullptr;
}

void EmulatedGLContext::SetViewport(int x, int y, int width, int height)
{
    mViewport[0] = x;
    mViewport[1] = y;
    mViewport[2] = width;
    mViewport[3] = height;
    if (gCurrent == this) {
        FlushQueuedDraws();
        Apply();
    }
}

void EmulatedGLContext::SetOrtho(double left, double right, double bottom, double top, double zNear,
                                 double zFar)
{
    mOrtho[0] = left;
    mOrtho[1] = right;
    mOrtho[2] = bottom;
    mOrtho[3] = top;
    mOrtho[4] = zNear;
    mOrtho[5] = zFar;
    if (gCurrent == this) {
        FlushQueuedDraws();
        Apply();
    }
}

void EmulatedGLContext::FitPicture(int width, int height)
{
    mPictureWidth = width;
    mPictureHeight = height;
    if (mWindow != nullptr)
        mWindow->SetPictureSize(width, height);
    FollowDrawable();
}

void EmulatedGLContext::FollowDrawable()
{
    if (mPictureWidth <= 0 || mPictureHeight <= 0)
        return;
    int drawableWidth = 0;
    int drawableHeight = 0;
    DisplayHost::Get().GetDrawableSize(mWindow, &drawableWidth, &drawableHeight);
    if (drawableWidth <= 0 || drawableHeight <= 0)
        return;  // minimised: the picture comes back where it was
    int x = 0, y = 0, width = 0, height = 0;
    FitViewport(drawableWidth, drawableHeight, mPictureWidth, mPictureHeight, &x, &y, &width, &height);
    if (x != mViewport[0] || y != mViewport[1] || width != mViewport[2] || height != mViewport[3])
        SetViewport(x, y, width, height);

    // The bars belong to no frame and nothing draws there; the buffer a
    // swap hands back may hold anything, so they are cleared in it.
    if (gCurrent != this || SDL_GL_GetCurrentContext() != mWindow->GetGLContext() ||
        (x <= 0 && y <= 0 && width >= drawableWidth && height >= drawableHeight))
        return;
    GLfloat clearColor[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    const int bars[4][4] = {{0, 0, x, drawableHeight},
                            {x + width, 0, drawableWidth - x - width, drawableHeight},
                            {x, 0, width, y},
                            {x, y + height, width, drawableHeight - y - height}};
    for (const auto& bar : bars) {
        if (bar[2] <= 0 || bar[3] <= 0)
            continue;
        glScissor(bar[0], bar[1], bar[2], bar[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (scissored == GL_FALSE)
        glDisable(GL_SCISSOR_TEST);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
}

bool EmulatedGLContext::MakeCurrent()
{
    if (mWindow == nullptr)
        return false;
    // SDL keeps the context current per thread; asking again is cheap and
    // right for a call from a thread that had none.
    const bool otherHost = SDL_GL_GetCurrentContext() != mWindow->GetGLContext();
    if (otherHost || gCurrent != this)
        FlushQueuedDraws();
    if (otherHost && !mWindow->MakeCurrent())
        return false;
    if (gCurrent != this) {
        gCurrent = this;
        Apply();
    }
    if (gAnyPending)
        DeletePendingOf(SDL_GL_GetCurrentContext());
    return true;
}

void EmulatedGLContext::SwapBuffers()
{
    if (mWindow == nullptr)
        return;
    FlushQueuedDraws();
    mWindow->SwapBuffers();
    WaitForFrameBefore(SDL_GL_GetCurrentContext());
    // The desktop may have resized the window (full screen arrives late on
    // some desktops): the next frame is fitted to what the window is now.
    FollowDrawable();
}

bool EmulatedGLContext::DrawsOneToOne() const
{
    return std::abs(mOrtho[1] - mOrtho[0]) == mViewport[2] && std::abs(mOrtho[3] - mOrtho[2]) == mViewport[3];
}

bool EmulatedGLContext::LastFrameMayBeDrawing()
{
    const auto it = gFences.mLast.find(SDL_GL_GetCurrentContext());
    if (it == gFences.mLast.end() || it->second == nullptr || gFences.mWait == nullptr)
        return false;
    return gFences.mWait(it->second, 0, 0) == GL_TIMEOUT_EXPIRED;
}

EmulatedGLContext* EmulatedGLContext::GetCurrent()
{
    return gCurrent;
}

bool EmulatedGLContext::AnyContextCurrent()
{
    return SDL_GL_GetCurrentContext() != nullptr;
}

void* EmulatedGLContext::CurrentHostContext()
{
    return SDL_GL_GetCurrentContext();
}

void EmulatedGLContext::DeleteTexture(unsigned int name, void* owner)
{
    if (name == 0 || owner == nullptr)
        return;
    if (SDL_GL_GetCurrentContext() == owner) {
        FlushQueuedDraws();
        const GLuint texture = name;
        glDeleteTextures(1, &texture);
        return;
    }
    std::lock_guard<std::mutex> lock(gPendingLock);
    gPendingDeletes[owner].push_back(name);
    gAnyPending = true;
}

void EmulatedGLContext::ForgetHostContext(void* owner)
{
    TextureAtlas::ForgetHostContext(owner);
    {
        std::lock_guard<std::mutex> lock(gPendingLock);
        gPendingDeletes.erase(owner);
        gAnyPending = !gPendingDeletes.empty();
    }
    gFences.mLast.erase(owner);  // the fence goes with its context
}

void EmulatedGLContext::SetQueuedDrawFlusher(void (*flush)())
{
    gFlushQueuedDraws = flush;
}

void EmulatedGLContext::FitViewport(int drawableWidth, int drawableHeight, int pictureWidth,
                                    int pictureHeight, int* x, int* y, int* width, int* height)
{
    *x = 0;
    *y = 0;
    *width = drawableWidth;
    *height = drawableHeight;
    if (pictureWidth <= 0 || pictureHeight <= 0 || drawableWidth <= 0 || drawableHeight <= 0)
        return;
    // Compare the ratios in 64 bits: the products of two sizes may not fit in 32.
    const long long wide = static_cast<long long>(drawableWidth) * pictureHeight;
    const long long tall = static_cast<long long>(drawableHeight) * pictureWidth;
    if (wide > tall)
        *width = static_cast<int>(tall / pictureHeight);
    else
        *height = static_cast<int>(wide / pictureWidth);
    *x = (drawableWidth - *width) / 2;
    *y = (drawableHeight - *height) / 2;
}

void EmulatedGLContext::Apply()
{
    glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(mOrtho[0], mOrtho[1], mOrtho[2], mOrtho[3], mOrtho[4], mOrtho[5]);
    glMatrixMode(GL_MODELVIEW);
}

} // namespace Talvo
