/*
 * Finds files by the number in their names: the listing walks the folder through a wildcard search
 * and keeps the number of each name that the prefix reader accepts.
 */
#include "talvoappframework/app/NumberedFiles.h"

#include "PakLib/CFileFind.h"

#include <cstdio>

namespace Talvo {

bool ReadNumberAfterPrefix(const std::string& name, const std::string& prefix, int* number)
{
    // The prefix is compared, not put into a format: a '%' in it stays text.
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    // With prefix "image", "image7.png" gives 7. "%d" also takes leading spaces and a sign, so
    // "image-3.png" gives -3.
    return std::sscanf(name.c_str() + prefix.size(), "%d", number) == 1;
}

std::vector<int> ListFileNumbers(const std::string& folder, const std::string& prefix,
                                 const std::string& extension)
{
    std::vector<int> numbers;
    _WIN32_FIND_DATA data;
    CFileFind* find = FindFirstFile(folder + prefix + "*" + extension, &data);
    bool more = find != nullptr;
    while (more) {
        int number = 0;
        // Attribute bit 16 marks a directory; those are skipped even when their name fits.
        if ((data.attributes & 16) == 0 && ReadNumberAfterPrefix(data.fileName, prefix, &number))
            numbers.push_back(number);
        more = FindNextFile(find, &data);
    }
    FindClose(find);
    return numbers;
}

} // namespace Talvo
