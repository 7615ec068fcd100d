#include "engine/data_folder.h"

#include <system_error>

#ifndef FLAGFALL_ASSETS_DIR
#define FLAGFALL_ASSETS_DIR "assets"
#endif
// Where an installed game keeps its files, relative to its binary's folder.
#ifndef FLAGFALL_INSTALLED_ASSETS
#define FLAGFALL_INSTALLED_ASSETS "../share/flagfall"
#endif

namespace engine {

namespace {
std::filesystem::path& folder() {
    static std::filesystem::path path = ".";
    return path;
}
} // namespace

const std::filesystem::path& dataFolder() {
    return folder();
}

void setDataFolder(std::filesystem::path path) {
    folder() = std::move(path);
}

std::filesystem::path findAssetsFolder(const std::filesystem::path& executable, const std::filesystem::path& installed,
                                       const std::filesystem::path& builtIn) {
    if (executable.empty() || installed.empty()) {
        return builtIn;
    }
    std::filesystem::path candidate = (executable.parent_path() / installed).lexically_normal();
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate / "baked" / "world.ffmap", ec)) {
        return candidate;
    }
    return builtIn;
}

const std::filesystem::path& assetsFolder() {
    static const std::filesystem::path path = [] {
        std::error_code ec;
        // The link names the binary itself, wherever it was started from and through whichever link.
        const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
        return findAssetsFolder(ec ? std::filesystem::path() : executable, FLAGFALL_INSTALLED_ASSETS,
                                FLAGFALL_ASSETS_DIR);
    }();
    return path;
}

} // namespace engine
