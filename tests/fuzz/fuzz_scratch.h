#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fuzzing {

/// The target's own scratch folder, made on first use and removed when the run ends: memory-backed where there is
/// one, since every input is written out as a file, and named by the target and the process, so targets run side by
/// side never share one. libFuzzer may end a timed run without the exit handlers, so the runner names a folder of
/// its own in FLAGFALL_FUZZ_SCRATCH to put it in, and removes that afterwards.
inline const std::filesystem::path& scratchFolder(std::string_view target) {
    static const std::filesystem::path dir = [target] {
        namespace fs = std::filesystem;
        const char* given = std::getenv("FLAGFALL_FUZZ_SCRATCH");
        const fs::path base = given && *given          ? fs::path(given)
                              : fs::exists("/dev/shm") ? fs::path("/dev/shm")
                                                       : fs::temp_directory_path();
        fs::path d = base / ("flagfall-fuzz-" + std::string(target) + "-" + std::to_string(::getpid()));
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(scratchFolder({}), ec);
        });
        return d;
    }();
    return dir;
}

} // namespace fuzzing
