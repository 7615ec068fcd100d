/*
 * Turns a country into a resource path and the path into a texture; failure at either step ends in
 * a null result.
 */
#include "presentation/flag_texture.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "mapkit/map_data.h"

#include <cctype>
#include <set>

namespace game {

std::string flagTexturePath(const mapkit::Country& country) {
    if (country.iso.empty()) {
        return "";
    }
    std::string path = "flags/w1280/";
    for (char c : country.iso) {
        // The inner cast is needed because tolower is undefined for negative char values other
        // than EOF. "FR" gives "flags/w1280/fr".
        path += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return path;
}

std::shared_ptr<engine::Texture> loadFlagTexture(const mapkit::Country* country) {
    if (!country) {
        return nullptr;
    }
    std::string path = flagTexturePath(*country);
    std::shared_ptr<engine::Texture> texture = path.empty() ? nullptr : engine::Resources::loadTexture(path);
    if (!texture) {
        static std::set<std::string> reported;
        // insert yields true only for a new name, so repainting the same country does not repeat
        // the warning.
        if (reported.insert(country->name).second) {
            engine::log::warn("No flag for " + country->name + (path.empty() ? " (no ISO code)" : " at " + path) +
                              "; painting without a texture");
        }
    }
    return texture;
}

} // namespace game
