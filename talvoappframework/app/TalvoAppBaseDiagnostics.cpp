// TalvoAppBase: screenshots, clipboard, demo recording and playback, the
// command line, screen-saver mode and the crash and URL diagnostics. Kept
// apart from TalvoAppBase.cpp because none of it is on the main path.
#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/core/Common.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/app/DemoFile.h"
#include "talvoappframework/core/FolderFunctions.h"
#include "talvoappframework/core/MTRand.h"
#include "talvoappframework/sound/MusicInterface.h"
#include "talvoappframework/app/NumberedFiles.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/app/ScreenSaver.h"
#include "talvoappframework/app/Screenshot.h"
#include "talvoappframework/sound/SoundManager.h"
#include "talvoappframework/core/TalvoAssert.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "talvoappframework/platform/Clipboard.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "talvoappframework/platform/DisplayHost.h"
#include "talvoappframework/platform/HostWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Talvo {

namespace {

constexpr uint32_t SIZE_MINIMIZED_VALUE = 1;

// A name is relative unless it starts with a drive ("C:") or a root ("\\x\\").
bool IsRelativeName(const std::string& name)
{
    // The size checks keep both index reads in bounds. "demo3.dmo" is relative, while
    // "C:\demo3.dmo" and "C:demo3.dmo" are not, since a colon in second place is enough.
    return !(name.size() > 1 && name[1] == ':') && !(name.size() > 2 && name[2] == '\\');
}

} // namespace

// ---------------------------------------------------------------------------
// Screenshots and clipboard

void TalvoAppBase::TakeScreenshot()
{
    if (mDDInterface == nullptr)
        return;
    if (DDImage::Check3D(mDDInterface->GetScreenImage())) {
        // The back buffer is undefined once swapped, so draw a whole frame
        // now and have its present read it before the swap. Before the first
        // present nothing was drawn: no shot, as in 2-D.
        if (mPresentCount == 0 || mWidgetManager == nullptr || mInDrawScreen)
            return;
        // The request has to come before the frame is drawn and presented by Redraw, because that
        // present does the reading. mInDrawScreen is held during DrawScreen, and the check above
        // refuses a screenshot asked for from inside a draw.
        mDDInterface->RequestCapture();
        mWidgetManager->MarkAllDirty();
        mInDrawScreen = true;
        mWidgetManager->DrawScreen();
        mInDrawScreen = false;
        mDDInterface->Redraw(nullptr);
    }
    DDImage capture(mDDInterface);
    // Both 2-D and 3-D end up here. Capturing before the folder is looked up means a failed
    // capture leaves nothing on disk.
    if (!mDDInterface->CaptureScreen(&capture))
        return;  // nothing drawn yet: no folder, no file

    const std::string folder = GetScreenshotFolder();
    const std::string path = folder + "image" + StrFormat("%d.png", GetNextScreenshotNumber(folder));
    WriteScreenshotPNG(path, &capture);  // a failed write is not reported
    ClearUpdateBacklog(false);           // the time spent writing is no backlog
}

void TalvoAppBase::CopyToClipboard(const std::string& text)
{
    // Playback must not overwrite the clipboard of the person watching the demo.
    if (mDemoPlaying)
        return;
    SetHostClipboardText(text);
}

std::string TalvoAppBase::GetClipboard()
{
    // During playback the text starts out empty and DemoSyncString fills it from the stream, so
    // the run sees what was on the clipboard when recording. If the stream does not match, the
    // result stays empty and playback stops.
    std::string text;
    if (!mDemoPlaying)
        GetHostClipboardText(&text);
    DemoSyncString(&text);
    return text;
}

// ---------------------------------------------------------------------------
// Demo recording and playback

void TalvoAppBase::WriteDemoTimingBlock()
{
    // Each command in the stream starts with 4 bits counting the updates since the previous
    // command, then 1 bit for short or long, then a command number of 1 or 5 bits. This method
    // writes the count, and the caller must write the rest straight after it.
    TALVO_ASSERT(mPrimaryThreadId == 0 || GetCurrentThreadId() == mPrimaryThreadId);
    // Four bits hold at most 15, so longer gaps are bridged with idle commands. A gap of 40
    // updates gives two idles of 15 each, then a final count of 10 for the real command.
    while (mUpdateCount - mLastDemoUpdateCnt > 15) {
        mDemoBuffer.WriteNumBits(15, 4);
        mDemoBuffer.WriteNumBits(0, 1);
        mDemoBuffer.WriteNumBits(DEMO_IDLE, 5);
        mLastDemoUpdateCnt += 15;
    }
    mDemoBuffer.WriteNumBits(mUpdateCount - mLastDemoUpdateCnt, 4);
    mLastDemoUpdateCnt = mUpdateCount;
}

// Reads the head of the next command once and keeps it until its update comes, so it may be called
// repeatedly. Whoever consumes the command must set mDemoNeedsCommand again and read the whole
// payload, or the next head is read from the wrong bit. During playback mLastDemoUpdateCnt is the
// update at which the pending command is due.
bool TalvoAppBase::PrepareDemoCommand(bool required)
{
    if (mDemoNeedsCommand) {
        mLastDemoUpdateCnt += mDemoBuffer.ReadNumBits(4, false);
        mDemoIsShortCmd = mDemoBuffer.ReadNumBits(1, false) == 1;
        mDemoCmdNum = mDemoBuffer.ReadNumBits(mDemoIsShortCmd ? 1 : 5, false);
        mDemoNeedsCommand = false;
    }
    // Due means exactly this update. A command whose update has already passed would never become
    // due again, which is why DemoHoldsUpdates holds the count while one is waiting.
    const bool due = mUpdateCount == mLastDemoUpdateCnt;
    // A stream that does not match the run cannot be resynchronised: payload
    // sizes depend on the command. Stop playing rather than misread it.
    if (required && !due)
        mDemoPlaying = false;
    return due;
}

bool TalvoAppBase::DemoStreamEnded() const
{
    // The last byte's padding holds fewer bits than the shortest head (6).
    return mDemoNeedsCommand && mDemoBuffer.mBitLength - mDemoBuffer.mReadBit < 6;
}

bool TalvoAppBase::DemoHoldsUpdates()
{
    if (!mDemoPlaying)
        return false;
    // A command due at this update is still unread; ProcessDemo has to take it before the count
    // moves on.
    if (!DemoStreamEnded() && PrepareDemoCommand(false))
        return true;
    // The recording had finished loading by this update but this run has not, so updates wait for
    // the loader to keep both runs in step.
    return mDemoLoaderDone && !mLoaderFinished;
}

void TalvoAppBase::WriteDemoMessage(const tagMSG& msg)
{
    if (!mDemoRecording || mShutdown)
        return;
    // Writes the full head of a long command: time, a 0 for long, and the 5-bit number. The
    // payload, if the command has one, must follow at once, with the same widths that ProcessDemo
    // reads.
    const auto writeLong = [this](int command) {
        WriteDemoTimingBlock();
        mDemoBuffer.WriteNumBits(0, 1);
        mDemoBuffer.WriteNumBits(command, 5);
    };
    switch (msg.message) {
    case WM_ACTIVATEAPP:
        // Activation messages for other windows are left out of the stream.
        if (msg.hwnd == mWindow) {
            writeLong(DEMO_ACTIVATE_APP);
            mDemoBuffer.WriteNumBits(msg.wParam != 0 ? 1 : 0, 1);
        }
        return;
    case WM_SIZE:
        writeLong(DEMO_SIZE);
        // A whole byte for a yes or no; ProcessDemo treats exactly 1 as minimized.
        mDemoBuffer.WriteNumBits(msg.wParam == SIZE_MINIMIZED_VALUE ? 1 : 0, 8);
        return;
    case WM_KEYDOWN:
    case 260:  // system key down
        writeLong(DEMO_KEY_DOWN);
        mDemoBuffer.WriteNumBits(static_cast<int>(msg.wParam & 0xFF), 8);
        return;
    case WM_KEYUP:
    case 261:  // system key up
        writeLong(DEMO_KEY_UP);
        mDemoBuffer.WriteNumBits(static_cast<int>(msg.wParam & 0xFF), 8);
        return;
    case WM_CHAR:
        writeLong(DEMO_KEY_CHAR);
        mDemoBuffer.WriteNumBits(0, 1);  // always narrow
        mDemoBuffer.WriteNumBits(static_cast<int>(msg.wParam & 0xFF), 8);
        return;
    case WM_CLOSE:
        if (msg.hwnd == mWindow)
            writeLong(DEMO_CLOSE);
        return;
    case WM_MOUSEWHEEL:
        writeLong(DEMO_MOUSE_WHEEL);
        // The wheel distance is the signed upper half of wParam, with 120 units to a notch. A
        // distance of -240 is stored as -2, and playback reads the 8 bits back as signed.
        mDemoBuffer.WriteNumBits(static_cast<int16_t>(msg.wParam >> 16) / 120, 8);
        return;
    default:
        break;
    }
    // What remains is the mouse range, from a move through the left, right and middle buttons.
    // Anything outside it is not recorded.
    if (msg.message < WM_MOUSEMOVE || msg.message > WM_MBUTTONUP)
        return;

    // The casts to int16_t keep the sign of each coordinate: an lParam of 0x0064FFFB gives x = -5
    // and y = 100.
    const int x = static_cast<int16_t>(static_cast<uint32_t>(msg.lParam) & 0xFFFF);
    const int y = static_cast<int16_t>(static_cast<uint32_t>(msg.lParam) >> 16);
    // mDemoMouseX and mDemoMouseY hold the last position written, so the difference is exactly
    // what playback must add to its own copy.
    const int dx = x - mDemoMouseX;
    const int dy = y - mDemoMouseY;
    if (dx != 0 || dy != 0) {
        WriteDemoTimingBlock();
        // Six signed bits reach from -32 to 31, so a limit of 31 in both directions always fits.
        // Going from (100, 100) to (110, 95) stores 10 and -5 and takes 18 bits with its head,
        // against 34 for an absolute position.
        if (std::abs(dx) <= 31 && std::abs(dy) <= 31) {
            mDemoBuffer.WriteNumBits(1, 1);
            mDemoBuffer.WriteNumBits(DEMO_SHORT_MOUSE_MOVE, 1);
            mDemoBuffer.WriteNumBits(dx, 6);
            mDemoBuffer.WriteNumBits(dy, 6);
        } else {
            mDemoBuffer.WriteNumBits(0, 1);
            mDemoBuffer.WriteNumBits(DEMO_MOUSE_POSITION, 5);
            mDemoBuffer.WriteNumBits(x, 12);
            mDemoBuffer.WriteNumBits(y, 12);
        }
        mDemoMouseX = x;
        mDemoMouseY = y;
    }

    // The sign and size of clicks tell the button: 1 and 2 are a left click and double click, -1
    // and -2 the same for the right button, 3 the middle one. All of them fit in three signed
    // bits, which run from -4 to 3.
    int down = 0;
    int clicks = 0;
    switch (msg.message) {
    case WM_LBUTTONDOWN: down = 1; clicks = 1; break;
    case WM_LBUTTONUP: clicks = 1; break;
    case WM_LBUTTONDBLCLK: down = 1; clicks = 2; break;
    case WM_RBUTTONDOWN: down = 1; clicks = -1; break;
    case WM_RBUTTONUP: clicks = -1; break;
    case WM_RBUTTONDBLCLK: down = 1; clicks = -2; break;
    case WM_MBUTTONDOWN: down = 1; clicks = 3; break;
    case WM_MBUTTONUP: clicks = 3; break;
    default: return;  // a move records only the movement
    }
    // Button commands carry no coordinates; they act at the last recorded position, so any
    // movement has to be written first. After such a movement this block writes a count of 0,
    // since every command needs its own head.
    WriteDemoTimingBlock();
    mDemoBuffer.WriteNumBits(1, 1);
    mDemoBuffer.WriteNumBits(DEMO_SHORT_MOUSE_BUTTON, 1);
    mDemoBuffer.WriteNumBits(down, 1);
    mDemoBuffer.WriteNumBits(clicks, 3);
}

void TalvoAppBase::WriteDemoMouseCrossing(bool entered)
{
    if (!mDemoRecording || mShutdown)
        return;
    // A crossing has no payload. On exit, playback uses the last position it has replayed.
    WriteDemoTimingBlock();
    mDemoBuffer.WriteNumBits(0, 1);
    mDemoBuffer.WriteNumBits(entered ? DEMO_MOUSE_ENTER : DEMO_MOUSE_EXIT, 5);
}

void TalvoAppBase::ProcessDemo()
{
    // Several commands can share one update, so the loop runs until the next one lies in the
    // future, the stream ends or the application shuts down. Passing false means a command not yet
    // due simply waits.
    while (mDemoPlaying && !mShutdown && !DemoStreamEnded() && PrepareDemoCommand(false)) {
        // The command is marked as consumed before it is carried out, because a handler may itself
        // read from the stream, for example through GetClipboard, and must then find the next
        // head. For the same reason each payload is read before its handler is called.
        mDemoNeedsCommand = true;
        if (mDemoIsShortCmd) {
            if (mDemoCmdNum == DEMO_SHORT_MOUSE_MOVE) {
                mDemoMouseX += mDemoBuffer.ReadNumBits(6, true);
                mDemoMouseY += mDemoBuffer.ReadNumBits(6, true);
                // Remapping works on copies: later short moves add to the recorded position, which
                // must stay in recorded coordinates.
                int x = mDemoMouseX;
                int y = mDemoMouseY;
                mWidgetManager->RemapMouse(x, y);
                mWidgetManager->MouseMove(x, y);
            } else {
                // Same order as WriteDemoMessage: the down bit, then three signed bits, so that a
                // stored 110 comes back as -2.
                const bool down = mDemoBuffer.ReadNumBits(1, false) != 0;
                const int clicks = mDemoBuffer.ReadNumBits(3, true);
                int x = mDemoMouseX;
                int y = mDemoMouseY;
                mWidgetManager->RemapMouse(x, y);
                if (down)
                    mWidgetManager->MouseDown(x, y, clicks);
                else
                    mWidgetManager->MouseUp(x, y, clicks);
            }
            continue;
        }
        switch (mDemoCmdNum) {
        case DEMO_MOUSE_POSITION: {
            mDemoMouseX = mDemoBuffer.ReadNumBits(12, false);
            mDemoMouseY = mDemoBuffer.ReadNumBits(12, false);
            int x = mDemoMouseX;
            int y = mDemoMouseY;
            mWidgetManager->RemapMouse(x, y);
            mWidgetManager->MouseMove(x, y);
            break;
        }
        case DEMO_ACTIVATE_APP:
            mActive = mDemoBuffer.ReadNumBits(1, false) != 0;
            RehupFocus();
            if (mActive && !mIsWindowed)
                mWidgetManager->MarkAllDirty();
            // Losing activation while a URL is being opened is taken as the sign that it has
            // opened.
            if (mIsOpeningURL && !mActive)
                URLOpenSucceeded(mOpeningURL);
            break;
        case DEMO_SIZE: {
            const bool minimized = mDemoBuffer.ReadNumBits(8, false) == 1;
            // Acts only on a change of state, so each automatic Mute on minimizing is matched by
            // one Unmute on restoring. Repeated size messages would otherwise raise the mute count
            // more than once.
            if (!mShutdown && minimized != mMinimized) {
                mMinimized = minimized;
                if (minimized) {
                    Mute(true);
                } else {
                    Unmute(true);
                    mWidgetManager->MarkAllDirty();
                }
            }
            RehupFocus();
            break;
        }
        case DEMO_KEY_DOWN:
            mWidgetManager->KeyDown(static_cast<KeyCode>(mDemoBuffer.ReadNumBits(8, false)));
            break;
        case DEMO_KEY_UP:
            mWidgetManager->KeyUp(static_cast<KeyCode>(mDemoBuffer.ReadNumBits(8, false)));
            break;
        case DEMO_KEY_CHAR: {
            // The recorder writes only the narrow form, but a wide character is read at its full
            // 16 bits to keep the stream aligned; just its low byte is passed on.
            const bool wide = mDemoBuffer.ReadNumBits(1, false) != 0;
            const int c = mDemoBuffer.ReadNumBits(wide ? 16 : 8, false);
            mWidgetManager->KeyChar(static_cast<char>(c & 0xFF));
            break;
        }
        case DEMO_CLOSE:
            Shutdown();
            break;
        case DEMO_MOUSE_ENTER:
            // EnforceCursor looks at mMouseIn, so the flag has to be set first.
            mMouseIn = true;
            EnforceCursor();
            break;
        case DEMO_MOUSE_EXIT: {
            int x = mDemoMouseX;
            int y = mDemoMouseY;
            mWidgetManager->RemapMouse(x, y);
            mWidgetManager->MouseExit(x, y);
            mMouseIn = false;
            EnforceCursor();
            break;
        }
        case DEMO_LOADING_COMPLETE:
            // Read by DemoHoldsUpdates, which then holds the run until its own loader is done.
            mDemoLoaderDone = true;
            break;
        case DEMO_MOUSE_WHEEL:
            mWidgetManager->MouseWheel(mDemoBuffer.ReadNumBits(8, true));
            break;
        // The same two bytes that DemoSyncRefreshRate writes. ReadDemoVideoData takes such a
        // record when called for it directly; others met along the way are applied here.
        case DEMO_VIDEO_DATA:
            mIsWindowed = mDemoBuffer.ReadNumBits(8, false) != 0;
            mSyncRefreshRate = mDemoBuffer.ReadNumBits(8, false);
            break;
        // An idle has done its work once its head was read, by moving the due update forward.
        case DEMO_IDLE:
            break;
        default:
            // Undefined here, or one only a caller takes (settings, sync):
            // the rest of the stream cannot be read. Stop playing.
            mDemoPlaying = false;
            break;
        }
    }
    // The recording is over: the player takes over with live input.
    if (mDemoPlaying && DemoStreamEnded())
        mDemoPlaying = false;
}

// Makes outside data repeatable. Recording stores the buffer's bytes in the stream, playback
// replaces the buffer's contents with the stored ones, and otherwise the buffer is left alone. The
// call must come at the same update and in the same order in both runs.
void TalvoAppBase::DemoSyncBuffer(Buffer* buffer)
{
    if (mDemoRecording) {
        WriteDemoTimingBlock();
        mDemoBuffer.WriteNumBits(0, 1);
        mDemoBuffer.WriteNumBits(DEMO_SYNC, 5);
        mDemoBuffer.WriteLong(buffer->GetDataLen());
        mDemoBuffer.WriteBytes(buffer->GetDataPtr(), buffer->GetDataLen());
        return;
    }
    if (!mDemoPlaying || mManualShutdown)
        return;
    // Returning here leaves the caller's buffer as it was, so the run goes on with its live data.
    if (!PrepareDemoCommand(true) || mDemoIsShortCmd || mDemoCmdNum != DEMO_SYNC) {
        mDemoPlaying = false;  // the stream does not match this run
        return;
    }
    mDemoNeedsCommand = true;
    const int32_t length = mDemoBuffer.ReadLong();
    buffer->Clear();
    // Bounded by what the stream holds: a damaged length reads no further.
    for (int32_t i = 0; i < length && !mDemoBuffer.AtEnd(); ++i)
        buffer->WriteByte(mDemoBuffer.ReadByte());
}

void TalvoAppBase::DemoSyncString(std::string* text)
{
    // The buffer's strings carry a 16-bit length: outside a demo a long
    // text must not pass through it, or a large paste would come back cut.
    if (!mDemoRecording && !mDemoPlaying)
        return;
    // The text travels through a Buffer so that DemoSyncBuffer can either store it or swap it for
    // the recorded one. If playback stops on a mismatch, the buffer still holds what was passed
    // in.
    Buffer buffer;
    buffer.WriteString(*text);
    DemoSyncBuffer(&buffer);
    buffer.SeekFront();
    *text = buffer.ReadString();
}

void TalvoAppBase::DemoSyncRefreshRate()
{
    // A display that cannot tell its rate keeps the previous one: frame
    // lengths divide by it.
    if (mDDInterface != nullptr && mDDInterface->mRefreshRate > 0)
        mSyncRefreshRate = static_cast<int>(mDDInterface->mRefreshRate);
    // Only a recording writes here. Playback gets the values back through ReadDemoVideoData or
    // ProcessDemo.
    if (mDemoRecording) {
        WriteDemoTimingBlock();
        mDemoBuffer.WriteNumBits(0, 1);
        mDemoBuffer.WriteNumBits(DEMO_VIDEO_DATA, 5);
        mDemoBuffer.WriteNumBits(mIsWindowed ? 1 : 0, 8);
        mDemoBuffer.WriteNumBits(mSyncRefreshRate, 8);
    }
}

void TalvoAppBase::WriteDemoLoaderDone()
{
    if (!mDemoRecording)
        return;
    // Marks the update at which loading ended, so that playback can wait for its own loader at the
    // same point.
    WriteDemoTimingBlock();
    mDemoBuffer.WriteNumBits(0, 1);
    mDemoBuffer.WriteNumBits(DEMO_LOADING_COMPLETE, 5);
}

// Returns whether the demo has answered the read; false means no demo is playing and the caller
// must read for itself. When it returns true, found tells whether there is a value. On entry
// length is the room in data, and on success it becomes the size of the value.
bool TalvoAppBase::DemoReplayRegistryRead(uint32_t* type, unsigned char* data, uint32_t* length, bool* found)
{
    if (!mDemoPlaying)
        return false;
    *found = false;
    if (mManualShutdown)
        return true;  // the user has closed the window: reads fail, nothing is consumed
    // The record must be the next command and due now. Otherwise the read counts as not found, and
    // later reads are no longer answered from the stream.
    if (!PrepareDemoCommand(true) || mDemoIsShortCmd || mDemoCmdNum != DEMO_REGISTRY_READ) {
        mDemoPlaying = false;  // the stream does not match this run
        return true;
    }
    mDemoNeedsCommand = true;
    // A value that was missing when recorded is a single 0 bit, with no type, length or data after
    // it.
    if (mDemoBuffer.ReadNumBits(1, false) == 0)
        return true;
    const auto recordedType = static_cast<uint32_t>(mDemoBuffer.ReadLong());
    const auto recordedLength = static_cast<uint32_t>(mDemoBuffer.ReadLong());
    // The type is reported even if the value then turns out too long for the caller; length and
    // found change only on success.
    if (type != nullptr)
        *type = recordedType;
    if (recordedLength > *length) {
        // Too long for the caller: skip it, as a read into too small a buffer fails.
        for (uint32_t i = 0; i < recordedLength && !mDemoBuffer.AtEnd(); ++i)
            mDemoBuffer.ReadByte();
        return true;
    }
    mDemoBuffer.ReadBytes(data, static_cast<int>(recordedLength));
    *length = recordedLength;
    *found = true;
    return true;
}

void TalvoAppBase::DemoRecordRegistryRead(bool found, uint32_t type, const unsigned char* data, uint32_t length)
{
    if (!mDemoRecording)
        return;
    WriteDemoTimingBlock();
    mDemoBuffer.WriteNumBits(0, 1);
    mDemoBuffer.WriteNumBits(DEMO_REGISTRY_READ, 5);
    // Layout that DemoReplayRegistryRead expects: a found bit and, only if it is 1, the type, the
    // length and the raw bytes.
    mDemoBuffer.WriteNumBits(found ? 1 : 0, 1);
    if (!found)
        return;
    mDemoBuffer.WriteLong(static_cast<int32_t>(type));
    mDemoBuffer.WriteLong(static_cast<int32_t>(length));
    mDemoBuffer.WriteBytes(data, static_cast<int>(length));
}

// Works like DemoReplayRegistryRead: true means the demo has answered. Success starts as true and
// stays so after a manual shutdown or a mismatch; only a matching record can turn it to false.
bool TalvoAppBase::DemoReplayRegistryWrite(bool* success)
{
    if (!mDemoPlaying)
        return false;
    *success = true;
    if (mManualShutdown)
        return true;
    if (!PrepareDemoCommand(true) || mDemoIsShortCmd || mDemoCmdNum != DEMO_REGISTRY_WRITE) {
        mDemoPlaying = false;
        return true;
    }
    mDemoNeedsCommand = true;
    *success = mDemoBuffer.ReadNumBits(1, false) != 0;
    return true;
}

void TalvoAppBase::DemoRecordRegistryWrite(bool success)
{
    if (!mDemoRecording)
        return;
    WriteDemoTimingBlock();
    mDemoBuffer.WriteNumBits(0, 1);
    mDemoBuffer.WriteNumBits(DEMO_REGISTRY_WRITE, 5);
    mDemoBuffer.WriteNumBits(success ? 1 : 0, 1);
}

void TalvoAppBase::WriteDemoBuffer()
{
    if (!mDemoRecording)
        return;
    // The start seed and update count go in with the stream: ReadDemoBuffer needs the seed to
    // repeat the random numbers and the count to know how long the demo is.
    DemoFile file;
    file.mSeed = static_cast<uint32_t>(mStartSeed);
    file.mProductVersion = mProductVersion;
    file.mNameValueList = mDemoNameValueList;
    file.mUpdateCount = mUpdateCount;
    file.mStream = mDemoBuffer;
    const std::vector<uint8_t> bytes = file.Build();
    FILE* out = std::fopen(mDemoFileName.c_str(), "w+b");
    if (out == nullptr)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

bool TalvoAppBase::ReadDemoBuffer(std::string& error)
{
    // The unique_ptr closes the file on every way out, and does not call fclose if the open
    // failed.
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(mDemoFileName.c_str(), "rb"), &std::fclose);
    if (in == nullptr) {
        error = "Demo file not found: " + mDemoFileName;
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);

    DemoFile file;
    // Nothing in the application changes until the parse has succeeded, so a rejected file leaves
    // the seed and stream as they were.
    if (!file.Parse(bytes, mProductVersion, &error))
        return false;
    mStartSeed = static_cast<int>(file.mSeed);
    // Playback repeats the recorded run only if the random numbers start from the same seed.
    SRand(file.mSeed);
    // Appended, so pairs already in the list stay in front.
    mDemoNameValueList.insert(mDemoNameValueList.end(), file.mNameValueList.begin(), file.mNameValueList.end());
    mDemoTotalUpdates = file.mUpdateCount;
    mDemoBuffer = file.mStream;
    mDemoBuffer.SeekFront();
    return true;
}

// Returns the highest number among the demo files with this prefix, or 0 if there are none, so
// that a first recording gets number 1.
int TalvoAppBase::GetMaxDemoFileNum(const std::string& prefix, int keep, bool deleteOldest)
{
    const std::string folder = GetFileDir(prefix, true);
    const std::string namePrefix = GetFileName(prefix);
    std::vector<int> numbers = ListFileNumbers(folder.empty() ? "./" : folder, namePrefix, ".dmo");
    if (numbers.empty())
        return 0;
    std::sort(numbers.begin(), numbers.end());
    // Makes room for one more file. With keep at 5 and files 3 to 7 present, 4 < 5 holds and
    // number 3 is deleted; the recording then becomes number 8 and five files remain. With four
    // files nothing is deleted.
    if (deleteOldest && keep - 1 < static_cast<int>(numbers.size()))
        DeleteFile(prefix + StrFormat("%d.dmo", numbers.front()));
    return numbers.back();
}

void TalvoAppBase::ParseCmdLine(const std::string& line)
{
    std::string name;
    std::string value;
    bool quoted = false;
    bool inValue = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // The last character also ends a parameter, as no space need follow it.
        bool end = i + 1 == line.size();
        // A closing quote ends the parameter at once. In -demofile="my demo.dmo" -play the first
        // parameter is handled at the second quote, the space after it finds an empty name and
        // does nothing, and -play ends with the line.
        if (c == '"') {
            quoted = !quoted;
            if (!quoted)
                end = true;
        } else if (c == ' ' && !quoted) {
            // A run of spaces is harmless, because an empty name is never handled.
            end = true;
        } else if (c == '=' && !inValue) {
            // Only the first equals sign separates: -a=b=c has the name -a and the value b=c.
            inValue = true;
        } else {
            (inValue ? value : name).push_back(c);
        }
        if (end) {
            if (!name.empty())
                HandleCmdLineParam(name, value);
            name.clear();
            value.clear();
            inValue = false;
        }
    }
}

void TalvoAppBase::HandleCmdLineParam(const std::string& name, const std::string& value)
{
    // Relative names are placed in the application data folder; absolute ones are used unchanged.
    const auto inAppData = [](const std::string& file) {
        return IsRelativeName(file) ? GetAppDataFolder() + file : file;
    };
    // Recording and playing exclude each other. Parameters are handled from left to right, so the
    // last one to choose a mode wins.
    if (name == "-play") {
        mDemoPlaying = true;
        mDemoRecording = false;
    } else if (name == "-recnum") {
        // A missing or non-numeric value gives 0 from atoi and so falls back to five files.
        int keep = std::atoi(value.c_str());
        if (keep <= 0)
            keep = 5;
        const int number = GetMaxDemoFileNum(mDemoFilePrefix, keep, true) + 1;
        mDemoFileName = inAppData(mDemoFilePrefix + StrFormat("%d.dmo", number));
        mDemoRecording = true;
        mDemoPlaying = false;
    } else if (name == "-playnum") {
        // Counts back from the newest demo: no value, 0 or 1 plays the newest, and 2 the one
        // before it. With 7 as the highest number, a value of 3 gives back = 2 and plays number 5.
        const int back = std::max(std::atoi(value.c_str()) - 1, 0);
        mDemoFileName = mDemoFilePrefix + StrFormat("%d.dmo", GetMaxDemoFileNum(mDemoFilePrefix, back, false) - back);
        mDemoPlaying = true;
        mDemoRecording = false;
    } else if (name == "-record") {
        mDemoRecording = true;
        mDemoPlaying = false;
    } else if (name == "-demofile") {
        mDemoFileName = inAppData(value);
    } else if (name == "-screensaver") {
        mScreenSaverMode = true;
    } else if (name == "-changedir") {
        mStartDir = value;
    } else if (name == "-crash") {
        // Would exercise the crash catcher; the catcher is never installed here.
    } else {
        Popup(GetString("INVALID_COMMANDLINE_PARAM", "Invalid command line parameter: ") + name);
        // _Exit runs no destructors or exit handlers and may leave streams unflushed, so they are
        // flushed by hand first.
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

void TalvoAppBase::ToggleDemoSoundVolume()
{
    // Music and effects are switched separately, each by its own volume: one that is not 0 is
    // saved and silenced, one at 0 gets its saved value back.
    if (GetMusicVolume() != 0.0) {
        mSavedMusicVolume = GetMusicVolume();
        SetMusicVolume(0.0);
    } else {
        SetMusicVolume(mSavedMusicVolume);
    }
    if (GetSfxVolume() != 0.0) {
        mSavedSfxVolume = GetSfxVolume();
        SetSfxVolume(0.0);
    } else {
        SetSfxVolume(mSavedSfxVolume);
    }
}

void TalvoAppBase::StartDemoPlayback()
{
    std::string error;
    if (ReadDemoBuffer(error))
        return;
    // A demo that cannot be read ends the program after the message rather than starting a normal
    // game.
    mDemoPlaying = false;
    Popup(error);
    std::fflush(nullptr);
    std::_Exit(0);
}

void TalvoAppBase::ReadDemoVideoData()
{
    if (!mDemoPlaying)
        return;
    // The video record has to be the next command and due at the current update. If it is not,
    // playback stops and the window mode and refresh rate keep their values.
    if (!PrepareDemoCommand(true) || mDemoIsShortCmd || mDemoCmdNum != DEMO_VIDEO_DATA) {
        mDemoPlaying = false;  // not a demo of this framework's making
        return;
    }
    mDemoNeedsCommand = true;
    mIsWindowed = mDemoBuffer.ReadNumBits(8, false) != 0;
    mSyncRefreshRate = mDemoBuffer.ReadNumBits(8, false);
}

void TalvoAppBase::DemoPlaybackKeyChar(char c)
{
    // Turns a time before the end into an update number. With 10 ms frames and 20000 updates, key
    // 6 gives 20000 - 60000 / 10 = 14000. The max avoids a division by zero. A target already
    // passed causes no skip, as DemoFullSpeedStep only runs forward.
    const auto secondsBeforeEnd = [this](int ms) { mDemoSkipTarget = mDemoTotalUpdates - ms / std::max(mFrameTime, 1); };
    switch (c) {
    case '+': mSpeedFactor *= 1.5; break;
    case '-': mSpeedFactor /= 1.5; break;
    case '=': mSpeedFactor = 1.0; break;
    case 'P':
    case 'p':
        mHalted = !mHalted;
        // Restarting the clock and emptying the bank keeps the time spent halted from being made
        // up as extra updates.
        mLastBankTick = static_cast<int>(timeGetTime());
        mTimeBank = 0.0;
        break;
    case 'N':
    case 'n':
        // A single step is a skip of one update. mDemoStepDraw makes DemoFullSpeedStep draw it at
        // once and leave the sound on.
        mDemoSkipTarget = mUpdateCount + 1;
        mDemoStepDraw = true;
        break;
    case 'M':
    case 'm': mDemoSkipToEnd = true; break;
    case 'S':
    case 's': ToggleDemoSoundVolume(); break;
    case '4': secondsBeforeEnd(120000); break;
    case '5': secondsBeforeEnd(90000); break;
    case '6': secondsBeforeEnd(60000); break;
    case '7': secondsBeforeEnd(30000); break;
    case '8': secondsBeforeEnd(10000); break;
    case '9': secondsBeforeEnd(5000); break;
    case '0': mDemoSkipTarget = mDemoTotalUpdates; break;
    default: break;
    }
}

// Runs the demo as fast as it will go while a skip is wanted. False means there is nothing to skip
// and the caller should run at normal speed; true means this call has done the work.
bool TalvoAppBase::DemoFullSpeedStep(double ticksPerFrame)
{
    const auto skipping = [this] {
        return mDemoPlaying && !mShutdown && (mUpdateCount < mDemoSkipTarget || mDemoSkipToEnd);
    };
    if (!skipping()) {
        // Undoes only the mute made below. Sounds started during the skip are stopped first, or
        // they would all be heard when the volume returns.
        if (mDemoSkipMuted) {
            mDemoSkipMuted = false;
            if (mSoundManager != nullptr)
                mSoundManager->StopAllSounds();
            Unmute(true);
        }
        return false;
    }
    // The flag carries over between calls, so a long skip mutes only once and Unmute stays paired
    // with it.
    if (!mDemoSkipMuted && !mDemoStepDraw) {
        mDemoSkipMuted = true;
        Mute(true);
    }
    while (skipping()) {
        ClearUpdateBacklog(false);
        // Commands come before each update, here and in the inner loop, because they must be taken
        // at the very count they are due.
        ProcessDemo();
        if (!DoUpdateFrames())
            return true;
        ProcessSafeDeleteList();
        // One update is already done, so only the rest of the frame is added. At 2.5 ticks per
        // frame the fraction rises by 1.5: the first pass runs one more update and keeps 0.5, the
        // second reaches 2.0 and runs two more, which averages 2.5.
        mTickFraction += ticksPerFrame - 1.0;
        while (mTickFraction >= 1.0) {
            ProcessDemo();
            if (!DoUpdateFrames())
                break;
            ProcessSafeDeleteList();
            mTickFraction -= 1.0;
        }
        DoUpdateFramesF(static_cast<float>(ticksPerFrame));
        const uint32_t now = timeGetTime();
        // A long skip draws about once a second and then returns, so the caller regains control.
        // The unsigned difference stays right when the tick counter wraps.
        if (now - mDemoLastSkipDraw > 999 || mDemoStepDraw) {
            mDemoStepDraw = false;
            mDemoLastSkipDraw = now;
            DrawDirtyStuff();
            return true;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Screen-saver mode

bool TalvoAppBase::ScreenSaverWindowProc(HWND window, uint32_t message, uint32_t wParam, int32_t lParam,
                                         int32_t& result)
{
    return GetScreenSaverFilter().Filter(this, window, message, wParam, lParam, result);
}

void TalvoAppBase::LogScreenSaverError(const std::string& text)
{
    WriteScreenSaverLog("ScrError.txt", text, &mScreenSaverLogFirstTime, GetTickCount());
}

// ---------------------------------------------------------------------------
// Crash and URL diagnostics

void TalvoAppBase::SEHOccured()
{
    SetMusicVolume(0.0);
    if (mWindow != nullptr)
        mWindow->Hide();
    // Must be set before EnforceCursor, which then shows the plain arrow whatever cursor the
    // application had chosen or hidden.
    mCrashed = true;
    EnforceCursor();
}

std::string TalvoAppBase::GetGameSEHInfo()
{
    // Time since creation in whole seconds: 3725 is printed as 01:02:05.
    const uint32_t seconds = (GetTickCount() - mCreatedTick) / 1000;
    return "Product: " + mProductTitle + "\r\n" + "Version: " + mProductVersion + "\r\n" + "Time Loaded: " +
           StrFormat("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>((seconds / 60) % 60),
                     static_cast<int>(seconds % 60)) +
           "\r\nFullscreen: " + (mIsWindowed ? "No" : "Yes") + "\r\nPrimary ThreadId: " +
           StrFormat("%X", static_cast<uint32_t>(mPrimaryThreadId)) + "\r\n";
}

bool TalvoAppBase::OpenURL(const std::string& url, bool shutdownWhenOpened)
{
    // A repeated request for the URL already being opened launches nothing and leaves the earlier
    // shutdown choice in place.
    if (mIsOpeningURL && mOpeningURL == url)
        return true;
    // The state is recorded before the launch, so that a loss of activation that follows can be
    // matched to this URL. The result is true however the launch goes.
    mShutdownOnURLOpen = shutdownWhenOpened;
    mIsOpeningURL = true;
    mOpeningURL = url;
    mOpeningURLTime = GetTickCount();
    if (mURLLauncher != nullptr)
        mURLLauncher(url.c_str());
    else
        LaunchURL(url.c_str());
    return true;
}

void TalvoAppBase::DumpProgramInfo()
{
    DisplayHost::Get().DebuggerBreak();
}

void TalvoAppBase::ShowMemoryUsage()
{
    DisplayHost::Get().DebuggerBreak();
}

void TalvoAppBase::HandleGameAlreadyRunning()
{
    // Without the flag this returns and the second copy keeps running. With it the process ends at
    // once with code 0, skipping destructors, hence the flush before it.
    if (mExitIfAlreadyRunning) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

} // namespace Talvo
