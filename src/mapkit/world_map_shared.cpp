#include "engine/log.h"
#include "engine/notice.h"
#include "mapkit/map_asset.h"
#include "mapkit/world_map.h"

#include <filesystem>
#include <map>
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

std::shared_ptr<const MapData> WorldMap::lightData(const std::string& path) {
    // One per path, kept until the process ends like the full map.
    static auto& loaded = *new std::map<std::string, std::shared_ptr<const MapData>>();
    if (auto it = loaded.find(path); it != loaded.end()) {
        return it->second;
    }
    std::shared_ptr<const MapData>& data = loaded[path];
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return data; // no light map in this build
    }
    std::string error;
    if (std::optional<MapData> map = loadMapAsset(path, error)) {
        data = std::make_shared<const MapData>(std::move(*map));
    } else {
        engine::log::warn("The light world map could not be read (" + error + ")");
    }
    return data;
}

const std::string& WorldMap::sharedDataError() {
    return shared().error;
}

void WorldMap::setSharedDataPath(std::string path) {
    shared().path = std::move(path);
}

} // namespace mapkit
