#pragma once
#include <cstdio>

struct PakRecord;

/// An open data file: a plain file, or a record inside a registered pack.
struct PFILE {
    PakRecord* mEntry = nullptr;  // null for a plain file
    int        mPos = 0;          // read position within mEntry
    FILE*      mFile = nullptr;   // null for a pack record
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
