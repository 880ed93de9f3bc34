/*
 * Builds the message for a failed check and ends the process with it.
 */
#include "talvoappframework/core/TalvoAssert.h"

#include <cstdio>
#include <cstdlib>

namespace Talvo {

std::string FailedCheckText(const char* file, unsigned line, const char* expression)
{
    return std::string(file) + ":" + std::to_string(line) + ": failed assertion `" + expression + "'";
}

void AssertFailed(const char* file, unsigned line, const char* expression)
{
    std::fprintf(stderr, "%s\n", FailedCheckText(file, line, expression).c_str());
    // abort need not flush open streams, so the text is pushed out first.
    std::fflush(stderr);
    std::abort();
}

} // namespace Talvo
