#include "PakLib/PakInterface.h"

#include <string>

namespace {

// Placeholder until the full pack layer lands: plain files only.
FILE* OpenPlain(const char* name, const char* mode)
{
    return std::fopen(name, mode);
}

} // namespace

PFILE* p_fopen(const char* name, const char* mode)
{
    FILE* file = OpenPlain(name, mode);
    if (file == nullptr)
        return nullptr;
    PFILE* f = new PFILE;
    f->mFile = file;
    return f;
}

int p_fclose(PFILE* f)
{
    const int result = std::fclose(f->mFile);
    delete f;
    return result;
}

int p_fread(void* buffer, int size, int count, PFILE* f)
{
    return static_cast<int>(std::fread(buffer, size, count, f->mFile));
}

int p_fseek(PFILE* f, long offset, int origin) { return std::fseek(f->mFile, offset, origin); }
long p_ftell(PFILE* f) { return std::ftell(f->mFile); }
int p_fgetc(PFILE* f) { return std::fgetc(f->mFile); }
int p_ungetc(int c, PFILE* f) { return std::ungetc(c, f->mFile); }
char* p_fgets(char* buffer, int size, PFILE* f) { return std::fgets(buffer, size, f->mFile); }
int p_feof(PFILE* f) { return std::feof(f->mFile); }
