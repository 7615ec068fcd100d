#include "engine/notice.h"
#include "mapkit/map_asset.h"
#include "mapkit/world_map.h"

#include <mutex>

namespace mapkit {

namespace {

struct Shared {
    std::string path = defaultMapAssetPath();
    std::string error;
};

Shared& shared() {
    static Shared s;
    return s;
}

} // namespace

WorldMap::WorldMap() : WorldMap(sharedData()) {}

std::shared_ptr<const MapData> WorldMap::sharedData() {
    // Kept until the process ends, never freed: freeing its hundreds of thousands of triangles at exit would cost
    // milliseconds and give nothing back.
    static auto& data = *new std::shared_ptr<const MapData>();
    static std::once_flag once;
    std::call_once(once, [] {
        Shared& s = shared();
        std::optional<MapData> loaded = loadMapAsset(s.path, s.error);
        if (loaded) {
            data = std::make_shared<const MapData>(std::move(*loaded));
        } else {
            if (s.error.empty()) {
                s.error = s.path + ": not loaded";
            }
            engine::notice::show("The world map could not be read (" + s.error + "); the map stays empty");
            data = std::make_shared<const MapData>();
        }
    });
    return data;
}

const std::string& WorldMap::sharedDataError() {
    return shared().error;
}

void WorldMap::setSharedDataPath(std::string path) {
    shared().path = std::move(path);
}

} // namespace mapkit
