#pragma once

#include <filesystem>

namespace engine {

/// The application's data folder (save database, log, test pictures beside it). Set once by the app at start-up;
/// until then the current directory.
const std::filesystem::path& dataFolder();
void setDataFolder(std::filesystem::path folder);

/// The folder of the game's read-only files (baked map, flags): the installed one beside the running binary when
/// there is one, else the source tree's assets folder compiled in. Looked up once.
const std::filesystem::path& assetsFolder();

/// The lookup behind assetsFolder: `installed` taken relative to the folder of `executable` (an absolute path is
/// taken as is) when that folder holds the baked map, else `builtIn`. So an installed game reads its share/ folder
/// wherever it was installed, and a binary in a build folder reads the tree it was built from.
std::filesystem::path findAssetsFolder(const std::filesystem::path& executable, const std::filesystem::path& installed,
                                       const std::filesystem::path& builtIn);

} // namespace engine
