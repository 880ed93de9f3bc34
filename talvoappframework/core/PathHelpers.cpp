/*
 * Splits and joins paths purely as text, without consulting the disk, and holds the application's
 * data folder. Slash and backslash both separate components. SetAppDataFolder has to run before
 * GetAppDataFolder gives anything but an empty string; the stored folder ends in a separator, so a
 * file name can be appended directly.
 */
#include "talvoappframework/core/PathHelpers.h"

#include <cstdlib>

namespace Talvo {

std::string gAppDataFolder;

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

size_t LastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

bool HasDrive(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':';
}

} // namespace

std::string GetFileName(const std::string& path, bool noExtension)
{
    const size_t slash = LastSeparator(path);
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (noExtension) {
        const size_t dot = path.rfind('.');
        // The dot counts only inside the last component: "v1.2/readme" gives "readme" whole, and
        // "a.tar.gz" loses just ".gz".
        if (dot != std::string::npos && dot >= start)
            return path.substr(start, dot - start);
    }
    return path.substr(start);
}

std::string GetFileDir(const std::string& path, bool keepSlash)
{
    const size_t slash = LastSeparator(path);
    if (slash == std::string::npos)
        return {};
    return path.substr(0, keepSlash ? slash + 1 : slash);
}

std::string RemoveTrailingSlash(const std::string& path)
{
    // Just one separator is removed, so "/" becomes the empty string.
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string GetPathFrom(const std::string& relPath, const std::string& dir)
{
    if (HasDrive(relPath))
        return relPath;

    // A single backslash in either path switches the whole result to backslashes, including
    // separators that came in as slashes.
    const bool backslashes = relPath.find('\\') != std::string::npos ||
                             dir.find('\\') != std::string::npos;
    const char s = backslashes ? '\\' : '/';

    std::string drive;
    std::string newPath = dir;
    if (HasDrive(newPath)) {
        drive = newPath.substr(0, 2);
        newPath.erase(0, 2);
    }
    if (!newPath.empty() && !IsSeparator(newPath.back()))
        newPath += s;

    std::string rest = relPath;
    // For "../img/x.png" and dir "/app/data", newPath goes from "/app/data/" to "/app/" to
    // "/app/img/", and "x.png" stays in rest.
    while (!newPath.empty()) {
        const size_t slash = rest.find_first_of("/\\");
        if (slash == std::string::npos)
            break;
        const std::string component = rest.substr(0, slash);
        rest.erase(0, slash + 1);

        if (component == "..") {
            // newPath ends in a separator here; find where its last part starts.
            const size_t before = newPath.size() >= 2
                                      ? newPath.find_last_of("/\\", newPath.size() - 2)
                                      : std::string::npos;
            const size_t k = before == std::string::npos ? 0 : before + 1;
            // A base that already ends in ".." has no folder name to strip, so another level is
            // added: "../x" from ".." gives "../../x".
            if (newPath.substr(k, newPath.size() - 1 - k) == "..")
                newPath += std::string("..") + s;
            else
                newPath.resize(k);
            continue;
        }
        // A leading separator makes relPath rooted, so of dir only the drive survives: "\b" from
        // "C:\a" gives "C:\b".
        if (component.empty()) {
            newPath = std::string(1, s);
            break;
        }
        if (component == ".")
            continue;
        // The first ordinary name ends the walk; whatever follows it is kept as written, a later
        // ".." included.
        newPath += component + s;
        break;
    }

    std::string result = drive + newPath + rest;
    for (char& c : result)
        if (IsSeparator(c))
            c = s;
    return result;
}

void SetAppDataFolder(const std::string& path)
{
    // A slash, not the desktop API's backslash: the folder is a POSIX path,
    // where a backslash would become part of the next folder's name.
    gAppDataFolder = path;
    // An empty path stays empty, since a lone slash would mean the root.
    if (!path.empty() && !IsSeparator(path.back()))
        gAppDataFolder += '/';
}

std::string GetAppDataFolder()
{
    return gAppDataFolder;
}

std::string GetUserAppDataFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset and falls through to HOME.
    if (dataHome != nullptr && dataHome[0] != '\0')
        return dataHome;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share";
}

bool CheckFor98Mill()
{
    return false;
}

} // namespace Talvo
