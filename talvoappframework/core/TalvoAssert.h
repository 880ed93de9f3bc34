#pragma once

#include <string>

namespace Talvo {

/// "file:line: failed assertion `expr'", the text of a failed check.
std::string FailedCheckText(const char* file, unsigned line, const char* expression);

/// Prints "file:line: failed assertion `expr'" to standard error and stops.
[[noreturn]] void AssertFailed(const char* file, unsigned line, const char* expression);

} // namespace Talvo

// Always on: a broken invariant must stop the program in release builds too.
#define TALVO_ASSERT(expr) \
    ((expr) ? static_cast<void>(0) : ::Talvo::AssertFailed(__FILE__, __LINE__, #expr))
