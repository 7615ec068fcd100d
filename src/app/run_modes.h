#pragma once

#include "app/options.h"

#include <filesystem>
#include <memory>

namespace platform {
class SaveDatabase;
}

namespace app {

/// The data folder of a run: --data-dir, else the platform default; an autoplay run without --data-dir keeps its
/// own folder inside the default one, so it never touches a player's campaign.
std::filesystem::path runDataFolder(const Options& options);

/// Once the log and the preference store are open: analytics on `save`, the save database the store keeps its
/// values in (in memory when it is null, as the store then is), the data folder, test mode, the owner palette and
/// the ad network. With --events it prints the recorded events and returns false: the run ends there.
bool prepareRun(const Options& options, const std::filesystem::path& dataDir,
                std::shared_ptr<platform::SaveDatabase> save);

/// Once the engine exists, before the first scene: the end of a capture run and the scripted player of --autoplay.
void startRunModes(const Options& options);

} // namespace app
