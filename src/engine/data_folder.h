#pragma once

#include <filesystem>

namespace engine {

/// The application's data folder (save database, log, test pictures beside it). Set once by the app at start-up;
/// until then the current directory.
const std::filesystem::path& dataFolder();
void setDataFolder(std::filesystem::path folder);

} // namespace engine
