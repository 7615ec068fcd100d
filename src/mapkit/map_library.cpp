/*
 * Default-constructed WorldMaps share one immutable MapData, loaded from the default asset on
 * first use.
 */
#include "engine/log.h"
#include "mapkit/map_asset.h"
#include "mapkit/world_map.h"

#include <mutex>

namespace mapkit {

WorldMap::WorldMap() : WorldMap(sharedData()) {}

std::shared_ptr<const MapData> WorldMap::sharedData() {
    static std::shared_ptr<const MapData> shared;
    static std::once_flag once;
    // Concurrent first callers wait until the load ends. A failure also counts as done: the empty
    // map stays for the whole process, without another attempt.
    std::call_once(once, [] {
        std::string path = defaultMapAssetPath();
        std::string error;
        std::optional<MapData> loaded = loadMapAsset(path, error);
        if (loaded) {
            shared = std::make_shared<const MapData>(std::move(*loaded));
        } else {
            engine::log::error("Map asset " + path + " not loaded (" + error + "); showing an empty map");
            shared = std::make_shared<const MapData>();
        }
    });
    return shared;
}

} // namespace mapkit
