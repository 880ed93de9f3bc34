#pragma once
#include <string>

namespace Talvo {

// The desktop API's folder and file calls over POSIX folders. Errors are
// not reported beyond the results below.

/// Creates every missing level of an absolute path; levels may be separated
/// by slashes or backslashes. Creation errors are ignored.
void MkDir(const std::string& path);

/// Creates every missing level of a "/" path, starting at the root (a path
/// without a leading "/" is taken from the root too). The second argument is
/// ignored. Creation errors are ignored: the next level goes into the last
/// folder that exists.
void CreateDirectory(const std::string& path, void* = nullptr);

/// Deletes a file (not a folder); true when it was deleted.
bool DeleteFile(const std::string& path);

/// Deletes an empty folder; true when it was deleted.
bool RemoveDirectory(const std::string& path);

} // namespace Talvo
