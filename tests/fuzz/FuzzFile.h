#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The readers take file names, so each fuzz input goes to a file first.
namespace TalvoFuzz {

/// Writes the input to fileName inside this process's own temporary folder
/// (removed at exit) and returns the full path; aborts when it cannot.
std::string WriteInput(const uint8_t* data, size_t size, const char* fileName);

/// This process's own temporary folder (made on first use, removed at exit).
std::string TempFolder();

/// Whether a name read from a data file stays below the folder it is taken
/// in: not empty, no root and no ".." step (either separator).
bool StaysBelowFolder(const std::string& name);

/// Reads every pixel so that a reader leaving memory unset or short is seen.
uint32_t Checksum(const uint32_t* bits, size_t count);

} // namespace TalvoFuzz
