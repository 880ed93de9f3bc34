#pragma once
#include <string>

namespace Talvo {

/// Writes bytes to a temporary file beside path, flushes it to the disk and
/// renames it over path, so a reader finds the old file or the new one,
/// never half of one. False, with the old file untouched and no temporary
/// file left, when any step fails.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

} // namespace Talvo
