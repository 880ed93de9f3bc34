#include "talvoappframework/core/TalvoAssert.h"

#include <cstdio>
#include <cstdlib>

namespace Talvo {

void AssertFailed(const char* file, unsigned line, const char* expression)
{
    std::fprintf(stderr, "%s:%u: failed assertion `%s'\n", file, line, expression);
    std::fflush(stderr);
    std::abort();
}

} // namespace Talvo
