/*
 * Creates chains of folders and deletes files and empty folders with POSIX calls. Both creating
 * functions go through the path from left to right and carry in parent the folder that takes the
 * next level; a failed creation leaves parent as it was. Folders are made with mode 0777, which
 * the process umask narrows.
 */
#include "talvoappframework/core/FolderFunctions.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace Talvo {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool Exists(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& parent, const std::string& name)
{
    if (parent.empty())
        return name;
    return parent.back() == '/' ? parent + name : parent + "/" + name;
}

// Creates name inside parent; on success the new folder becomes the parent.
void CreateLevel(std::string& parent, const std::string& name)
{
    if (name.empty())
        return;
    const std::string path = Join(parent, name);
    if (mkdir(path.c_str(), 0777) == 0)
        parent = path;
}

} // namespace

void MkDir(const std::string& path)
{
    // The existence test reads backslashes as separators too, so that a
    // second run over a backslash path finds the levels the first one made.
    std::string hostPath = path;
    for (char& c : hostPath)
        if (c == '\\')
            c = '/';

    std::string parent;
    size_t start = 0;
    // For "/srv/a/b" with only /srv present, "/srv" becomes parent, "/srv/a" is missing and gets
    // created, and the call after the loop adds b, which has no separator behind it.
    for (size_t p = 0; p < path.size(); ++p) {
        if (!IsSeparator(path[p]))
            continue;
        const std::string prefix = hostPath.substr(0, p);
        if (Exists(prefix))
            parent = prefix;
        else
            CreateLevel(parent, path.substr(start, p - start));
        start = p + 1;
    }
    CreateLevel(parent, path.substr(start));
}

void CreateDirectory(const std::string& path, void*)
{
    // The added slash closes the last component, so the loop treats it like the others, and it
    // makes work[0] valid for an empty path.
    std::string work = path + "/";
    if (work[0] == '/')
        work.erase(0, 1);

    std::string parent = "/";
    size_t start = 0;
    for (size_t slash = work.find('/'); slash != std::string::npos;
         start = slash + 1, slash = work.find('/', start)) {
        const std::string component = work.substr(start, slash - start);
        // Doubled slashes produce empty components, which name no level.
        if (component.empty())
            continue;
        const std::string folder = Join(parent, component);
        // An existing level counts as success; errno is read only after mkdir has failed, when it
        // is meaningful.
        if (mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST)
            parent = folder;
    }
}

bool DeleteFile(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

bool RemoveDirectory(const std::string& path)
{
    return rmdir(path.c_str()) == 0;
}

} // namespace Talvo
