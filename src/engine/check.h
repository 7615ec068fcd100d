#pragma once

namespace engine {

/// Reports a broken engine contract (file, line, what was expected and why) on stderr and aborts.
[[noreturn]] void checkFailed(const char* condition, const char* message, const char* file, int line);

} // namespace engine

/// Misuse of the engine's API (an empty handle dereferenced, no engine, a parenting cycle, a sweep inside a tick)
/// stops a test build at once with a message; release builds go on with the documented fallback.
#if FLAGFALL_CHECKS
#define ENGINE_CHECK(condition, message)                                                                               \
    ((condition) ? static_cast<void>(0) : ::engine::checkFailed(#condition, message, __FILE__, __LINE__))
#else
#define ENGINE_CHECK(condition, message) static_cast<void>(0)
#endif
