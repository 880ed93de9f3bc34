#pragma once
#include <cwchar>

struct PFILE;

namespace Talvo {

struct _WIN32_FIND_DATA;

/// What the file functions route to when a pack layer is in use. Search
/// handles are opaque to callers; each layer knows its own.
class PakInterfaceBase {
public:
    virtual PFILE* FOpen(const char* name, const char* mode) = 0;
    virtual PFILE* FOpen(const wchar_t*, const wchar_t*) { return nullptr; }
    virtual int    FClose(PFILE* f) = 0;
    virtual int    FSeek(PFILE* f, long offset, int origin) = 0;
    virtual long   FTell(PFILE* f) = 0;
    virtual int    FRead(void* buffer, int size, int count, PFILE* f) = 0;
    virtual int    FGetC(PFILE* f) = 0;
    virtual int    UnGetC(int c, PFILE* f) = 0;
    virtual char*  FGetS(char* buffer, int size, PFILE* f) = 0;
    virtual wchar_t* FGetS(wchar_t* buffer, int, PFILE*) { return buffer; }
    virtual int    FEof(PFILE* f) = 0;
    virtual void*  FindFirstFile(const char* pattern, _WIN32_FIND_DATA* out) = 0;
    virtual bool   FindNextFile(void* handle, _WIN32_FIND_DATA* out) = 0;
    virtual bool   FindClose(void* handle) = 0;

protected:
    // Layers are never deleted through this interface.
    ~PakInterfaceBase() = default;
};

} // namespace Talvo
