/*
 * Holds one process-wide path in a function-local static, so it is ready even during other static
 * initialisation.
 */
#include "engine/data_folder.h"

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

} // namespace engine
