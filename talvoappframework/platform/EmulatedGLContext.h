#pragma once

namespace Talvo {

class HostWindow;

/// One of the emulation's "contexts". Both the display object and the
/// rendering device draw into the window's single GL context; each keeps its
/// own viewport and projection, which making it current puts back in force.
/// Main thread only.
class EmulatedGLContext {
public:
    explicit EmulatedGLContext(HostWindow* window);
    ~EmulatedGLContext();

    EmulatedGLContext(const EmulatedGLContext&) = delete;
    EmulatedGLContext& operator=(const EmulatedGLContext&) = delete;

    /// Viewport in drawable pixels, origin bottom-left as GL has it.
    void SetViewport(int x, int y, int width, int height);
    void SetOrtho(double left, double right, double bottom, double top, double zNear, double zFar);
    /// Shows a width × height picture scaled into the window with its ratio
    /// kept, bars around it: the viewport follows the drawable's size from
    /// now on, checked at every swap, and the bars are kept black. The
    /// window learns the picture's size, for mapping the pointer.
    void FitPicture(int width, int height);

    /// Makes the window's context current and applies this bundle's
    /// viewport and projection when another bundle (or none) was in force.
    bool MakeCurrent();
    void SwapBuffers();

    HostWindow* GetWindow() const { return mWindow; }
    int GetViewportX() const { return mViewport[0]; }
    int GetViewportY() const { return mViewport[1]; }
    int GetViewportWidth() const { return mViewport[2]; }
    int GetViewportHeight() const { return mViewport[3]; }

    /// True when one unit of the projection is one pixel of the viewport:
    /// the picture is drawn at its own size, not scaled into the window.
    bool DrawsOneToOne() const;

    /// True while the GL may still be drawing the frame last swapped in the
    /// current host context; false once it is known drawn or when there is
    /// no way to know.
    static bool LastFrameMayBeDrawing();

    static EmulatedGLContext* GetCurrent();
    /// True when the calling thread has any GL context current.
    static bool AnyContextCurrent();
    /// The SDL_GLContext current on the calling thread; null for none.
    static void* CurrentHostContext();

    /// Deletes a texture made in the host GL context `owner`: at once when
    /// that context is current on the calling thread, otherwise the next
    /// time a bundle makes it current. Any thread may call it.
    static void DeleteTexture(unsigned int name, void* owner);
    /// The host GL context `owner` is about to go, and its textures with it:
    /// none of its pending names may be deleted in a context made later.
    static void ForgetHostContext(void* owner);

    /// Called before anything here that would let GL see or reorder draws a
    /// caller keeps queued: a switch of bundle, a new viewport or projection,
    /// a swap, a texture deletion.
    static void SetQueuedDrawFlusher(void (*flush)());

    /// The largest rectangle of the picture's ratio centred in the drawable:
    /// where a width × height picture goes on a display of another size.
    static void FitViewport(int drawableWidth, int drawableHeight, int pictureWidth, int pictureHeight,
                            int* x, int* y, int* width, int* height);

private:
    void Apply();
    void FollowDrawable();

    HostWindow* mWindow;  // borrowed
    int         mPictureWidth = 0;   // 0 while the viewport is set by hand
    int         mPictureHeight = 0;
    int         mViewport[4] = {0, 0, 0, 0};
    double      mOrtho[6] = {0, 1, 1, 0, -1, 1};
};

} // namespace Talvo
