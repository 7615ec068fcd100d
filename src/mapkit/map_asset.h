#pragma once

#include "mapkit/map_data.h"

#include <optional>
#include <string>

namespace mapkit {

/// Reads a baked map file ("FFMAP", written by tools/mapbake). Every count, index and coordinate is checked, and the
/// payload checksum must match: a missing, truncated or corrupt file gives nullopt and a one-line reason in `error`.
/// Country and province `index` fields are set to their positions. Callable from any thread.
std::optional<MapData> loadMapAsset(const std::string& path, std::string& error);

/// The baked world map in the game's assets folder: FLAGFALL_ASSETS_DIR "/baked/world.ffmap".
std::string defaultMapAssetPath();

} // namespace mapkit
