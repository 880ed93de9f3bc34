#pragma once
#include <cstdio>
#include <string>

namespace Talvo {

/// Sets the folder that read-only data falls back to. Start-up sets it before
/// the loading thread exists; afterwards it is only read.
void SetResourceFolder(const std::string& folder);

/// The resource folder; empty when none was set.
const std::string& GetResourceFolder();

/// Opens name unchanged; failing that, opens it under the resource folder with
/// every backslash turned into a slash and its leading dots dropped.
/// Null when both fail or no resource folder is set.
FILE* Mac_fopen(const char* name, const char* mode);

} // namespace Talvo
