#pragma once
#include <string>

namespace TalvoTest {

/// The temporary folder that HOME points at for this test process.
const std::string& TempHomeDir();

/// Makes a fresh, empty folder below the temporary home and returns its path.
std::string MakeTempDir(const std::string& name);

/// Writes bytes to a file, creating it; returns false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);

/// Reads a whole file; empty when it does not exist.
std::string ReadFile(const std::string& path);

} // namespace TalvoTest
