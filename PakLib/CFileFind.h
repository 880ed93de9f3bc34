#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Talvo {

/// What a search reports of one item, in the desktop API's shape.
struct _WIN32_FIND_DATA {
    uint32_t    attributes = 0;  // 16 = folder, 0 = file
    uint32_t    fileSize = 0;    // filled only by the pack search
    std::string fileName;
};

/// One folder search with a wildcard name. The folder's items are taken once
/// when the search starts, so later changes to the folder do not show.
/// "*" is the only wildcard and never backtracks: it stops at the first
/// occurrence of the character that follows it.
class CFileFind {
public:
    CFileFind() = default;

    /// pattern is a folder path, "/", then a wildcard name. False when the
    /// folder is the root or cannot be read.
    bool FindFile(const std::string& pattern);

    /// Examines the next item; true when its name fits the pattern.
    bool FindNextFile();

    bool IsDone() const { return mNextItem >= mItems.size(); }
    bool IsDirectory() const { return mIsDirectory; }
    const std::string& GetFileName() const { return mCurrentName; }

    /// Whether name fits the pattern given to FindFile; letters compare
    /// without regard to case, except the one right after a "*".
    bool checkWildcardFit(const std::string& name) const;

private:
    struct Item {
        std::string name;
        bool        isDirectory;
    };

    size_t            mNextItem = 0;
    std::vector<Item> mItems;
    std::string       mCurrentName;
    std::string       mPattern;
    bool              mIsDirectory = false;
};

/// Starts a search and fills out with the first fitting item. Null (nothing
/// kept) when the search cannot start or nothing fits; release with FindClose.
CFileFind* FindFirstFile(const std::string& pattern, _WIN32_FIND_DATA* out);

/// Fills out with the next fitting item; false when none is left or handle is null.
bool FindNextFile(CFileFind* handle, _WIN32_FIND_DATA* out);

/// Releases a search; accepts null. Returns 0.
int FindClose(CFileFind* handle);

} // namespace Talvo
