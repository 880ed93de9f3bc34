#pragma once
#include "PakLib/CFileFind.h"         // _WIN32_FIND_DATA is filled by the pack search
#include "PakLib/PakInterfaceBase.h"

#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace Talvo {
struct PakRecord;
}

/// An open data file: a plain file, or a record inside a registered pack.
struct PFILE {
    Talvo::PakRecord* mEntry = nullptr;  // null for a plain file
    int               mPos = 0;          // read position within mEntry
    FILE*             mFile = nullptr;   // null for a pack record
};

// The file functions every module reads its data through. They open plain
// files: the name as given, else under the resource folder.
PFILE* p_fopen(const char* name, const char* mode);
int    p_fclose(PFILE* f);
int    p_fread(void* buffer, int size, int count, PFILE* f);
int    p_fseek(PFILE* f, long offset, int origin);
long   p_ftell(PFILE* f);
int    p_fgetc(PFILE* f);
int    p_ungetc(int c, PFILE* f);
char*  p_fgets(char* buffer, int size, PFILE* f);
int    p_feof(PFILE* f);

namespace Talvo {

/// Every byte of a pack, header and table included, is stored XORed with this.
constexpr uint8_t  kPakMask = 0xF7;
constexpr uint32_t kPakMagic = 0xBAC04AC0;
constexpr uint32_t kPakVersion = 0;

/// One registered pack. Its bytes are held whole, still masked.
struct PakCollection {
    FILE*                mPackFile = nullptr;  // open until the layer goes
    int                  mSpareHandle = 0;
    std::vector<uint8_t> mBytes;
};

/// One file inside a pack; mDataStart + mDataSize never exceed the pack's size.
struct PakRecord {
    PakCollection* mPack = nullptr;
    std::string    mEntryName;
    uint64_t       mEntryTime = 0;  // the desktop API's file time, kept as stored
    int            mDataStart = 0;
    int            mDataSize = 0;
};

/// A search over the packs that goes on with the plain files.
struct PFindData {
    CFileFind*  mPlainSearch = nullptr;
    std::string mLastKey;
    std::string mCriteria;
    bool        mFoundAny = false;  // mLastKey holds a key (possibly the empty one)
};

/// The key a name is looked up by: separators become one backslash each,
/// leading ".." components go back over the previous one, letters are upper-cased.
std::string FixFileName(const std::string& name);

/// Reads files out of registered packs, and plain files otherwise.
/// Packs are only added; their records live as long as the layer.
class PakInterface final : public PakInterfaceBase {
public:
    PakInterface() = default;
    ~PakInterface();
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    /// Registers a pack and reads its table. False, with nothing registered,
    /// when it cannot be opened or its magic or version is wrong (checked
    /// before the pack is read whole); false when its table is truncated or
    /// names bytes past the file's end (the pack stays listed with its own
    /// record and no entries).
    bool AddPakFile(const std::string& name);

    using PakInterfaceBase::FGetS;
    using PakInterfaceBase::FOpen;
    PFILE* FOpen(const char* name, const char* mode) override;
    int    FClose(PFILE* f) override;
    int    FSeek(PFILE* f, long offset, int origin) override;
    long   FTell(PFILE* f) override;
    int    FRead(void* buffer, int size, int count, PFILE* f) override;
    int    FGetC(PFILE* f) override;
    int    UnGetC(int c, PFILE* f) override;
    char*  FGetS(char* buffer, int size, PFILE* f) override;
    int    FEof(PFILE* f) override;
    /// The handle is a PFindData; null when neither packs nor folder match.
    void*  FindFirstFile(const char* pattern, _WIN32_FIND_DATA* out) override;
    bool   FindNextFile(void* handle, _WIN32_FIND_DATA* out) override;
    bool   FindClose(void* handle) override;

private:
    bool PFindNext(PFindData* find, _WIN32_FIND_DATA* out);

    std::list<PakCollection>         mPacks;    // a list: records point into it
    std::map<std::string, PakRecord> mEntries;  // by upper-cased name
};

/// The one pack layer, created before the program's main work; never deleted.
extern PakInterface* gPakInterface;

/// The layer the file functions route to: none, so they always read plain files.
PakInterfaceBase* GetPakPtr();

} // namespace Talvo
