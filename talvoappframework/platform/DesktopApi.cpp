/*
 * Answers desktop-style calls for time, window messages, message boxes, URL launching and resource
 * paths by passing them to the host services, the event shell or the operating system. The
 * functions hold no state of their own. Message boxes and launches each run in two steps: a
 * builder turns the arguments into plain data, and the caller then acts on it, so the mapping can
 * be examined without showing a box or starting a process.
 */
#include "talvoappframework/platform/DesktopApi.h"

#include "talvoappframework/platform/Clock.h"
#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/HostServices.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/Sleeper.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Talvo {

namespace {

constexpr size_t kMaxCaption = 255;

// The order of the tests decides the result. 0x30 contains both the 0x20 and 0x10 bits, so it has
// to be matched whole before either bit alone; 0x40 wins over all of them, and a type with none of
// these bits ends as Note.
AlertKind KindForType(int type)
{
    if ((type & 0x40) != 0)
        return AlertKind::Plain;
    if ((type & 0x30) == 0x30)
        return AlertKind::Note;
    if ((type & 0x20) != 0)
        return AlertKind::Caution;
    if ((type & 0x10) != 0)
        return AlertKind::Stop;
    return AlertKind::Note;
}

} // namespace

uint32_t GetTickCount()
{
    return HostServices::GetClock().GetMilliseconds();
}

uint32_t timeGetTime()
{
    return GetTickCount();
}

void Sleep(uint32_t ms)
{
    // A zero wait never reaches the sleeper.
    if (ms > 0)
        HostServices::GetSleeper().Sleep(ms);
}

int32_t GetCurrentThreadId()
{
    return static_cast<int32_t>(syscall(SYS_gettid));
}

int PostMessage(HWND window, int msg, int wParam, int lParam)
{
    // The command travels in lParam; wParam only marks the message as the framework's own.
    if (static_cast<uint32_t>(msg) == WM_COMMAND && static_cast<uint32_t>(wParam) == kFrameworkCommandCode)
        EventShell::Get().PostCommand(window, static_cast<uint32_t>(lParam));
    return 0;
}

int SendMessage(HWND window, int msg, int wParam, int lParam)
{
    if (static_cast<uint32_t>(msg) == WM_COMMAND && static_cast<uint32_t>(wParam) == kFrameworkCommandCode)
        return EventShell::Get().SendCommand(window, static_cast<uint32_t>(lParam));
    return kHostEventNotHandled;
}

MessageBoxRequest BuildMessageBoxRequest(const char* text, const char* caption, int type)
{
    MessageBoxRequest request;
    request.mKind = KindForType(type);
    request.mCaption = caption != nullptr ? caption : "";
    if (request.mCaption.size() > kMaxCaption)
        request.mCaption.resize(kMaxCaption);
    request.mText = text != nullptr ? text : "";
    // The low three bits choose the buttons, and their order matters: MessageBox turns the 1-based
    // position of the pressed one into its result.
    switch (type & 7) {
    case 0: request.mButtons = {"OK"}; break;
    case 4: request.mButtons = {"Yes", "No"}; break;
    default: request.mButtons = {"OK", "Cancel"}; break;
    }
    return request;
}

int MessageBox(HWND owner, const char* text, const char* caption, int type)
{
    MessageBoxRequest request = BuildMessageBoxRequest(text, caption, type);
    // A hidden window (the run is ending) would keep the box hidden with it.
    if (owner != nullptr && owner->IsVisible())
        request.mOwnerWindowId = owner->GetWindowId();
    int hit = HostServices::GetMessageBoxHost().Show(request);
    if (hit < 1 || hit > static_cast<int>(request.mButtons.size()))
        hit = 1;  // no box could be shown: answer as Return would have
    // For type 4, Yes is button 1 and gives 6, No is button 2 and gives 7. For type 1 the position
    // is returned as it is, so Cancel gives 2.
    return (type & 7) > 1 ? hit + 5 : hit;
}

std::vector<std::string> BuildLaunchURLArguments(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return {};
    std::string argument = text;
    // A leading '-' would make xdg-open read the text as one of its options.
    if (argument[0] == '-')
        argument = "./" + argument;
    return {"xdg-open", argument};
}

void LaunchURL(const char* text)
{
    const std::vector<std::string> arguments = BuildLaunchURLArguments(text);
    if (arguments.empty())
        return;
    // These pointers borrow the strings in arguments, which must stay alive and unchanged until
    // the spawn call returns.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return;
    // xdg-open may run as long as the browser does; reap it off the main thread.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

std::string GetDefaultResourceFolder()
{
    namespace fs = std::filesystem;
    fs::path folder;
    const char* fromEnvironment = std::getenv("TALVO_RESOURCE_DIR");
    if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
        folder = fromEnvironment;
    } else {
        std::error_code error;
        // If the link cannot be read, the current directory takes the place of the executable's
        // folder.
        const fs::path executable = fs::read_symlink("/proc/self/exe", error);
        folder = (error ? fs::current_path(error) : executable.parent_path()) / "Resources";
    }
    std::error_code error;
    folder = fs::absolute(folder, error).lexically_normal();
    std::string result = folder.string();
    // Normalizing keeps a trailing slash, so "/data/res/" is trimmed to "/data/res"; a lone "/"
    // stays.
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

bool GetResourcePath(const char* name, char* buffer, int size)
{
    std::string path = GetDefaultResourceFolder();
    if (name != nullptr && name[0] != '\0') {
        // Exactly a file of the folder: no subfolder, no way out of it.
        if (std::strchr(name, '/') != nullptr || std::strcmp(name, "..") == 0 || std::strcmp(name, ".") == 0)
            return false;
        path += "/";
        path += name;
    }
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return false;
    // size is checked for being positive first, because a negative value would become huge in the
    // cast. A path of 9 characters needs a size of at least 10.
    if (size <= 0 || path.size() + 1 > static_cast<size_t>(size))
        return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

} // namespace Talvo
