#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/sound/MusicInterface.h"
#include "talvoappframework/sound/SoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "talvoappframework/platform/GLRenderer.h"
#include "talvoappframework/platform/HostCursor.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/WindowShell.h"

namespace Talvo {

namespace {

constexpr int kCursorCount = 13;
constexpr int kHiddenCursor = 11;

CursorShape ShapeOfCursor(int cursorNum)
{
    switch (cursorNum) {
    case 1: return CursorShape::PointingHand;
    case 2: return CursorShape::ClosedHand;
    case 3: return CursorShape::IBeam;
    case 4: return CursorShape::NotAllowed;
    default: return CursorShape::Arrow;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Cursor

void TalvoAppBase::SetCursor(int cursorNum)
{
    mCursorNum = cursorNum;
    EnforceCursor();
}

void TalvoAppBase::SetCursorImage(int cursorNum, Image* image)
{
    if (cursorNum < 0 || cursorNum >= kCursorCount)
        return;
    mCursorImages[cursorNum] = image;
    EnforceCursor();
}

void TalvoAppBase::EnableCustomCursors(bool /*enabled*/)
{
    mCustomCursorsEnabled = false;  // the host's cursor is always shown
    EnforceCursor();
}

void TalvoAppBase::EnforceCursor()
{
    if (mDDInterface == nullptr)
        return;

    if (mCrashed || !mMouseIn) {
        ShowCursor(true);
        HostCursor::Get().SetShape(CursorShape::Arrow);
    } else {
        // Image cursors would apply only with custom cursors on, which they
        // never are; the system cursor serves every number.
        if (mCursorNum != kHiddenCursor) {
            ShowCursor(true);
            HostCursor::Get().SetShape(ShapeOfCursor(mCursorNum));
        } else {
            ShowCursor(false);  // the shape stays as it was
        }
    }
    if (mDDInterface->SetCursorImage(nullptr))
        mCursorImageChanged = true;
}

void TalvoAppBase::StartCursorThread()
{
    mCursorThreadStarted = true;  // the host draws the cursor: no thread is needed
}

void TalvoAppBase::MapWindowPointToPicture(int* x, int* y) const
{
    // Through the display's own fit, full screen or a window the desktop
    // resized alike.
    HostCursor::MapWindowToPicture(mWindow, x, y);
}

// ---------------------------------------------------------------------------
// Volume and sound

void TalvoAppBase::SetMusicVolume(double volume)
{
    mMusicVolume = volume;
    if (mMusicInterface != nullptr)
        mMusicInterface->SetVolume(IsMuted() ? 0.0 : volume);
}

void TalvoAppBase::SetSfxVolume(double volume)
{
    mSfxVolume = volume;
    if (mSoundManager != nullptr)
        mSoundManager->SetVolume(IsMuted() ? 0.0 : volume);
}

double TalvoAppBase::GetMasterVolume()
{
    return mSoundManager != nullptr ? mSoundManager->GetMasterVolume() : 0.0;
}

void TalvoAppBase::SetMasterVolume(double volume)
{
    mSfxVolume = volume;
    if (mSoundManager != nullptr)
        mSoundManager->SetMasterVolume(volume);
}

void TalvoAppBase::Mute(bool autoMute)
{
    ++mMuteCount;
    if (autoMute)
        ++mAutoMuteCount;
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

void TalvoAppBase::Unmute(bool autoMute)
{
    if (mMuteCount > 0) {
        --mMuteCount;
        if (autoMute)
            --mAutoMuteCount;
    }
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

void TalvoAppBase::PlaySample(int soundId)
{
    SoundInstance* instance =
        mSoundManager != nullptr ? mSoundManager->GetSoundInstance(static_cast<unsigned int>(soundId)) : nullptr;
    if (instance != nullptr)
        instance->Play(false, true);
}

void TalvoAppBase::PlaySample(int soundId, int pan)
{
    SoundInstance* instance =
        mSoundManager != nullptr ? mSoundManager->GetSoundInstance(static_cast<unsigned int>(soundId)) : nullptr;
    if (instance == nullptr)
        return;
    instance->SetPan(pan);
    instance->Play(false, true);
}

// ---------------------------------------------------------------------------
// Screen mode and 3-D

void TalvoAppBase::SwitchScreenMode()
{
    SwitchScreenMode(mIsWindowed, Is3DAccelerated(), true);
}

void TalvoAppBase::SwitchScreenMode(bool wantWindowed)
{
    SwitchScreenMode(wantWindowed, Is3DAccelerated(), false);
}

void TalvoAppBase::SwitchScreenMode(bool wantWindowed, bool /*is3D*/, bool force)
{
    // Hardware 3-D is always asked for, whatever the caller wants, unless
    // the application chose software drawing over a software GL.
    const bool want3D = !SoftwareDrawingPreferred();
    if (mForceFullscreen)
        wantWindowed = false;
    if (wantWindowed == mIsWindowed && !force) {
        Set3DAcclerated(want3D, true);
        return;
    }
    Set3DAcclerated(want3D, false);  // MakeWindow initialises the display with it
    mIsWindowed = wantWindowed;
    MakeWindow();
    // Full screen hides the desktop's own bars by itself on this host.
    if (mWindow != nullptr)
        mWindow->Show();
    if (mSoundManager != nullptr)
        mSoundManager->SetCooperativeWindow(mWindow, mIsWindowed);
}

bool TalvoAppBase::Is3DAccelerated()
{
    return mDDInterface != nullptr && mDDInterface->mIs3D;
}

bool TalvoAppBase::Is3DAccelerationRecommended()
{
    return false;  // the display has no 3-D tester to ask
}

bool TalvoAppBase::SoftwareDrawingPreferred() const
{
    return mSoftwareOverSoftwareGL && IsSoftwareRasterizer(mGLRenderer);
}

std::string TalvoAppBase::QueryGLRenderer()
{
    return CurrentGLRenderer();
}

void TalvoAppBase::Set3DAcclerated(bool want3D, bool reinit)
{
    if (mDDInterface == nullptr || mDDInterface->mIs3D == want3D)
        return;
    m3DSettingChanged = true;
    mDDInterface->mIs3D = want3D;
    if (!reinit)
        return;

    const int result = InitDDInterface();
    if (want3D && result != DDInterface::RESULT_OK) {
        Set3DAcclerated(false, reinit);  // software drawing instead
        return;
    }
    if (result != DDInterface::RESULT_OK) {
        Popup(GetString("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
              DDInterface::ResultToString(result) + " " + mDDInterface->mErrorString);
        DoExit(1);
    }
    ReInitImages();
    mWidgetManager->mScreenImage = mDDInterface->GetScreenImage();
    mWidgetManager->MarkAllDirty();
}

void TalvoAppBase::SetAlphaDisabled(bool disabled)
{
    if (disabled == mAlphaDisabled)
        return;
    mAlphaDisabled = disabled;
    if (mDDInterface == nullptr)
        return;
    mDDInterface->SetVideoOnlyDraw(disabled);
    mWidgetManager->mScreenImage = mDDInterface->GetScreenImage();
    mWidgetManager->MarkAllDirty();
}

void TalvoAppBase::RestoreScreenResolution()
{
    // The application never sets a display mode or moves windows of its own:
    // full screen belongs to the display, which restores what it changed.
}

} // namespace Talvo
