#pragma once

namespace Talvo {

class HostWindow;

/// The system cursor shapes the framework asks for.
enum class CursorShape { Arrow, PointingHand, ClosedHand, IBeam, NotAllowed };

/// The host's pointer: which system cursor shape is shown, and where a
/// pointer position in a full-screen window falls on the picture shown
/// there. The SDL implementation is in place from the start; tests put in a
/// recording fake. Main thread only.
class HostCursor {
public:
    virtual ~HostCursor() = default;

    /// Shows the shape on the pointer; cheap when it is already shown.
    virtual void SetShape(CursorShape shape) = 0;

    // The system cursor itself, for screens that steer by relative motion.
    // The defaults are the window shell's SDL forms; nothing happens before
    // SDL's video has started.
    /// Warps the pointer to (x, y) of the front window's content.
    virtual void Warp(int x, int y);
    /// Detached: the pointer is kept inside the window during play.
    virtual void SetDetached(bool detached);
    virtual void SetVisible(bool visible);
    virtual bool IsVisible();

    static HostCursor& Get();
    /// Borrowed, must outlive its use; null puts the SDL implementation back.
    static void Set(HostCursor* cursor);

    /// Maps (*x, *y) in a window of windowWidth × windowHeight pixels onto
    /// the pictureWidth × pictureHeight picture scaled and centred in it, as
    /// the full-screen display shows it. Points on the bars left and right
    /// or above and below fall outside the picture; nothing is clamped.
    static void MapWindowToPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight, int* x,
                                   int* y);
    /// The same for the picture the display shows in `window` now, fitted
    /// into its drawable as the display fits it; unchanged while the window
    /// shows no picture.
    static void MapWindowToPicture(HostWindow* window, int* x, int* y);
    /// The other way: where the picture's point (*x, *y) is in the window.
    static void MapPictureToWindow(HostWindow* window, int* x, int* y);
};

} // namespace Talvo
