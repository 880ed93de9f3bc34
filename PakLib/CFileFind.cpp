/*
 * Lists one folder and hands out, one at a time, the items whose names fit a wildcard. FindFile
 * takes the listing and keeps what follows the last slash as the pattern; FindNextFile then
 * consumes one item per call and says whether it fits. The free functions wrap this in a handle:
 * NextFit skips the misfits and Fill copies the current item out.
 */
#include "PakLib/CFileFind.h"

#include <cctype>
#include <dirent.h>
#include <sys/stat.h>

namespace Talvo {

namespace {

// The pattern and name are walked as C strings: one past the end reads as 0.
char CharAt(const std::string& s, size_t i)
{
    return i < s.size() ? s[i] : '\0';
}

char Upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void Fill(const CFileFind& find, _WIN32_FIND_DATA* out)
{
    if (out == nullptr)
        return;
    out->fileName = find.GetFileName();
    out->attributes = find.IsDirectory() ? 16 : 0;
}

// Advances until an item fits or the folder's items are used up.
bool NextFit(CFileFind& find)
{
    while (!find.IsDone())
        if (find.FindNextFile())
            return true;
    return false;
}

} // namespace

bool CFileFind::FindFile(const std::string& pattern)
{
    // Cleared before the pattern is checked, so a failed start leaves IsDone true.
    mNextItem = 0;
    mItems.clear();

    const size_t slash = pattern.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    const std::string folder = pattern.substr(0, slash + 1);

    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isDirectory = entry->d_type == DT_DIR;
        // Some file systems give no type, and a link hides its target's, so stat decides; a broken
        // link counts as a file.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info;
            isDirectory = stat((folder + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        mItems.push_back({name, isDirectory});
    }
    closedir(dir);

    mPattern = pattern.substr(slash + 1);
    return true;
}

bool CFileFind::FindNextFile()
{
    if (IsDone())
        return false;
    const Item& item = mItems[mNextItem++];
    mIsDirectory = item.isDirectory;
    mCurrentName = item.name;
    return checkWildcardFit(mCurrentName);
}

bool CFileFind::checkWildcardFit(const std::string& name) const
{
    size_t p = 0;
    size_t n = 0;
    while (n < name.size()) {
        const char nc = name[n];
        const char pc = CharAt(mPattern, p);
        if (nc == pc || Upper(nc) == Upper(pc)) {
            ++p;
            ++n;
        } else if (pc != '*') {
            return false;
        } else {
            // With "*.txt" and "a.txt", 'a' is passed over at p = 0, then '.' moves p to 2 and
            // "txt" matches. "a.b.txt" fails, as 'b' meets 't' at p = 2.
            if (nc == CharAt(mPattern, p + 1))
                p += 2;
            ++n;
        }
    }
    if (p >= mPattern.size())
        return true;
    // The rest may stand for nothing if its "*" is last or precedes ".*", so "*.*" also fits
    // "readme".
    if (mPattern[p] != '*')
        return false;
    return p + 1 == mPattern.size() || mPattern.compare(p + 1, 2, ".*") == 0;
}

CFileFind* FindFirstFile(const std::string& pattern, _WIN32_FIND_DATA* out)
{
    CFileFind* find = new CFileFind;
    if (!find->FindFile(pattern) || !NextFit(*find)) {
        delete find;
        return nullptr;
    }
    Fill(*find, out);
    return find;
}

bool FindNextFile(CFileFind* handle, _WIN32_FIND_DATA* out)
{
    if (handle == nullptr || !NextFit(*handle))
        return false;
    Fill(*handle, out);
    return true;
}

int FindClose(CFileFind* handle)
{
    delete handle;
    return 0;
}

} // namespace Talvo
