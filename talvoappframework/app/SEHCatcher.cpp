/*
 * Turns an exception record into a crash report and then ends the process. The handler first
 * notifies the application, then DoHandleDebugEvent builds the text, stores it on the clipboard
 * and in a file, closes a running demo recording and opens the error box. State is static and
 * shared, and the application pointer may be null, in which case the steps that need it are
 * skipped. The single global catcher object exists to set and clear the handler pointer.
 */
#include "talvoappframework/app/SEHCatcher.h"

#include "talvoappframework/core/Common.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/platform/DesktopApi.h"

#include <cstdio>
#include <cstdlib>
#include <sys/utsname.h>

namespace Talvo {

bool gInAssert = false;

// The search stops at the -1 row, so new kinds must go above it.
const SEHMsgEntry gMsgTable[] = {
    {0, "Unknown"},
    {1, "Illegal Instruction"},
    {2, "Trap"},
    {3, "Access"},
    {4, "Unmapped Memory"},
    {5, "Excluded Memory"},
    {6, "Read Only Memory"},
    {7, "Page Fault"},
    {8, "Privilege Violation"},
    {9, "Trace"},
    {10, "Instruction Breakpoint"},
    {11, "Data Breakpoint"},
    {12, "Integer"},
    {13, "Floating Point"},
    {14, "Stack Overflow"},
    {15, "Task Termination"},
    {16, "Task Creation"},
    {17, "Data Alignment"},
    {-1, nullptr},
};

TalvoAppBase* SEHCatcher::mApp = nullptr;
bool SEHCatcher::mShowUI = true;
bool SEHCatcher::mHasDemoFile = false;
std::string SEHCatcher::mUploadFileName;
std::wstring SEHCatcher::mCrashMessage = L"An unexpected error has occured!";
std::wstring SEHCatcher::mSubmitMessage =
    L"Please help out by providing as much information as you can about this crash.";
std::wstring SEHCatcher::mSubmitErrorMessage = L"Failed to connect to server.";
std::string SEHCatcher::mSubmitHost;
std::string SEHCatcher::mErrorTitle;
std::string SEHCatcher::mErrorText;
std::string SEHCatcher::mUserText;
HTTPTransfer SEHCatcher::mSubmitReportTransfer;
int32_t (*SEHCatcher::ExceptionUPP)(const SEHExceptionInfo*) = nullptr;

// Defined after the static members, so within this file they are constructed before it and
// destroyed after it.
SEHCatcher gSEHCatcher;

namespace {
constexpr int MB_ICONSTOP = 16;
} // namespace

SEHCatcher::SEHCatcher()
{
    ExceptionUPP = &SEHCatcher::UnhandledExceptionFilter;
}

SEHCatcher::~SEHCatcher()
{
    ExceptionUPP = nullptr;
}

// The return is reached only when mShowUI is false; otherwise the error box ends the process
// first.
int32_t SEHCatcher::UnhandledExceptionFilter(const SEHExceptionInfo* info)
{
    if (mApp != nullptr)
        mApp->SEHOccured();
    DoHandleDebugEvent(info);
    return 0;
}

// Kind 3 gives "Exception: Access (code 0x3)". Kind 18 is not in the table and gives "Unknown
// exception: (code 0x12)", while kind 0 does have a row and takes the first form.
std::string SEHCatcher::GetExceptionText(const SEHExceptionInfo* info)
{
    const char* name = nullptr;
    for (const SEHMsgEntry* entry = gMsgTable; entry->mKind != -1; ++entry) {
        if (entry->mKind == info->mKind) {
            name = entry->mName;
            break;
        }
    }
    const auto thread = static_cast<uint32_t>(GetCurrentThreadId());
    std::string text =
        name != nullptr
            ? StrFormat("Exception: %s (code 0x%x) at address %08X in thread %X\r\n", name,
                        static_cast<uint32_t>(info->mKind), info->mAddress, thread)
            : StrFormat("Unknown exception: (code 0x%x) at address %08X in thread %X\r\n",
                        static_cast<uint32_t>(info->mKind), info->mAddress, thread);
    return text + GetSysInfo();
}

std::string SEHCatcher::GetSysInfo()
{
    // The host's version as one number, a nibble per part after the major:
    // 6.1.0 gives 0x610.
    unsigned major = 0, minor = 0, patch = 0;
    utsname host {};
    if (uname(&host) == 0)
        std::sscanf(host.release, "%u.%u.%u", &major, &minor, &patch);
    // Minor and patch are capped at 15 so that neither spills into the digit beside it: 23.20.3
    // becomes 0x17f3. Parts that could not be read stay 0.
    const unsigned version = (major << 8) | ((minor > 15 ? 15 : minor) << 4) | (patch > 15 ? 15 : patch);
    return StrFormat("MacOS Version: %x", version) + "\r\n";
}

void SEHCatcher::DoHandleDebugEvent(const SEHExceptionInfo* info)
{
    std::string text = GetExceptionText(info);
    if (mApp != nullptr) {
        const std::string gameInfo = mApp->GetGameSEHInfo();
        if (!gameInfo.empty())
            text += "\r\n" + gameInfo;
        mApp->CopyToClipboard(text);
    }
    // Written before the demo is touched, so trouble in the steps below does not cost the report.
    WriteToFile(text);

    if (mApp != nullptr) {
        const bool recording = mApp->mDemoRecording;
        if (recording) {
            // The recording is ended with a timing block, a 0 bit and a five-bit idle command
            // before the buffer is written out.
            mApp->WriteDemoTimingBlock();
            mApp->mDemoBuffer.WriteNumBits(0, 1);
            mApp->mDemoBuffer.WriteNumBits(TalvoAppBase::DEMO_IDLE, 5);
            mApp->WriteDemoBuffer();
            mUploadFileName = mApp->mDemoFileName;
        }
        mHasDemoFile = recording;
        // Called while the recording flags still hold their old values. A file name it returns
        // replaces the demo's as the upload file, and sets mHasDemoFile even when nothing was
        // being recorded.
        const std::string extra = mApp->NotifyCrashHook();
        if (!extra.empty()) {
            mUploadFileName = extra;
            mHasDemoFile = true;
        }
        // Both flags are off before the error box opens.
        mApp->mDemoRecording = false;
        mApp->mDemoPlaying = false;
    }

    if (mShowUI)
        ShowErrorDialog("", text);
}

void SEHCatcher::WriteToFile(const std::string& text)
{
    FILE* file = std::fopen("crash.txt", "w");
    if (file == nullptr)
        return;
    // The text is passed as an argument, so a '%' in it is printed as it stands.
    std::fprintf(file, "%s\n", text.c_str());
    std::fclose(file);
}

void SEHCatcher::ShowErrorDialog(const std::string& title, const std::string& text)
{
    MessageBox(nullptr, text.c_str(), title.c_str(), MB_ICONSTOP);
    // _Exit runs no destructors or exit handlers and need not flush open streams, hence the
    // explicit flush of all of them first.
    std::fflush(nullptr);
    std::_Exit(1);
}

// Callers still evaluate their arguments.
void OutputDebug(const char* /*format*/, ...) {}

} // namespace Talvo
