#pragma once
#include "talvoappframework/app/HTTPTransfer.h"  // mSubmitReportTransfer is held by value

#include <cstdint>
#include <string>

namespace Talvo {

class TalvoAppBase;

/// Set while an assertion is being evaluated: the message dispatch skips
/// mouse, timer and paint messages meanwhile.
extern bool gInAssert;

/// What the host tells of an exception.
struct SEHExceptionInfo {
    int32_t  mKind = 0;     // the host's exception kind (gMsgTable)
    uint32_t mAddress = 0;  // the faulting address
};

struct SEHMsgEntry {
    int32_t     mKind;
    const char* mName;
};
/// Exception kind → name, ended by a row with kind -1.
extern const SEHMsgEntry gMsgTable[];

/// The crash catcher: turns a host exception into a crash text in
/// "crash.txt" and on the clipboard, saves a demo being recorded, shows the
/// text and ends the program. The handler routine exists but is never
/// installed with the host, so in this system no exception reaches it.
class SEHCatcher {
public:
    SEHCatcher();
    ~SEHCatcher();

    /// The routine the host would call; returns 0.
    static int32_t UnhandledExceptionFilter(const SEHExceptionInfo* info);
    static void DoHandleDebugEvent(const SEHExceptionInfo* info);
    /// The crash text's head: the exception line and the host version.
    static std::string GetExceptionText(const SEHExceptionInfo* info);
    static std::string GetSysInfo();
    /// Replaces "crash.txt" in the working folder with the text and a line end.
    static void WriteToFile(const std::string& text);
    /// Shows the box, then ends the process.
    [[noreturn]] static void ShowErrorDialog(const std::string& title, const std::string& text);
    static bool LoadImageHelp() { return true; }
    static void UnloadImageHelp() {}

    static TalvoAppBase* mApp;  // borrowed; set by the application's constructor
    static bool          mShowUI;
    static bool          mHasDemoFile;
    static std::string   mUploadFileName;
    static std::wstring  mCrashMessage;
    static std::wstring  mSubmitMessage;
    static std::wstring  mSubmitErrorMessage;
    static std::string   mSubmitHost;
    static std::string   mErrorTitle;
    static std::string   mErrorText;
    static std::string   mUserText;
    static HTTPTransfer  mSubmitReportTransfer;
    /// The handler routine: made by the constructor, cleared by the
    /// destructor, never given to the host.
    static int32_t (*ExceptionUPP)(const SEHExceptionInfo*);
};

extern SEHCatcher gSEHCatcher;

/// Debug text output; does nothing.
void OutputDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Talvo
