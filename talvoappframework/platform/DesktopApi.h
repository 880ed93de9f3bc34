#pragma once
#include "talvoappframework/platform/MessageBoxHost.h"
#include "talvoappframework/platform/WindowTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Talvo {

// Desktop-API services under their familiar names.

/// Milliseconds since the host started, wrapping at 32 bits. Any thread.
uint32_t GetTickCount();
/// Exactly GetTickCount().
uint32_t timeGetTime();
/// Blocks the calling thread for ms milliseconds; Sleep(0) returns at once.
void Sleep(uint32_t ms);
/// The calling thread's host id (never 0, so 0 can mean "not set").
int32_t GetCurrentThreadId();

/// Main thread. WM_COMMAND with kFrameworkCommandCode reaches the window
/// procedure at the next event pump as message lParam, with no parameters;
/// nothing receives any other message. Returns 0.
int PostMessage(HWND window, int msg, int wParam, int lParam);
/// As PostMessage, but delivered at once; returns the procedure's result, or
/// kHostEventNotHandled for messages nothing receives.
int SendMessage(HWND window, int msg, int wParam, int lParam);

/// The box MessageBox shows for a desktop box type.
MessageBoxRequest BuildMessageBoxRequest(const char* text, const char* caption, int type);
/// A modal box through HostServices' box host; `owner` is ignored. Returns 1
/// OK, 2 Cancel, or for types whose button code is above 1, 6 and 7 (Yes, No
/// on a Yes/No box). The text is shown whole; the caption is cut at 255.
/// When no box can be shown the default button's answer is returned.
int MessageBox(HWND owner, const char* text, const char* caption, int type);

/// The argument vector LaunchURL runs: xdg-open and the text as one
/// argument; empty for an empty text.
std::vector<std::string> BuildLaunchURLArguments(const char* text);
/// Opens a web address or a file with the user's default application,
/// without a shell and without waiting. Main thread.
void LaunchURL(const char* text);

/// The resource folder, without a trailing separator: TALVO_RESOURCE_DIR when
/// set, else "Resources" beside the executable; made absolute.
std::string GetDefaultResourceFolder();
/// With a name: that file directly in the resource folder; with null: the
/// folder itself. When it exists and its absolute path fits in `size` bytes
/// with the terminator, writes it and returns true; else false, buffer untouched.
bool GetResourcePath(const char* name, char* buffer, int size);

} // namespace Talvo
