#pragma once

#include "mapkit/map_data.h"

#include <cstddef>
#include <optional>
#include <string>

namespace mapkit {

/// Reads a baked map file ("FFMAP", written by tools/mapbake). Every count, index and coordinate is checked, and the
/// payload checksum must match: a missing, truncated or corrupt file gives nullopt and a one-line reason in `error`.
/// Country and province `index` fields are set to their positions. Callable from any thread.
std::optional<MapData> loadMapAsset(const std::string& path, std::string& error);

/// As loadMapAsset, over `size` bytes already in memory; `path` only names them in `error`.
std::optional<MapData> readMapAsset(const unsigned char* bytes, std::size_t size, const std::string& path,
                                    std::string& error);

/// The baked world map in the game's assets folder: engine::assetsFolder() / "baked/world.ffmap".
std::string defaultMapAssetPath();

/// The light world map beside it, "baked/world-lite.ffmap": only builds that fetch the full map late carry one.
std::string defaultLightMapAssetPath();

} // namespace mapkit
