/*
 * Prints a failed check to stderr and ends the process.
 */
#include "engine/check.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void checkFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: engine check failed: %s (%s)\n", file, line, message, condition);
    // abort() need not flush streams.
    std::fflush(stderr);
    std::abort();
}

} // namespace engine
