#include "engine/log.h"
#include "engine/time.h"
#include "mapkit/checked_index.h"
#include "mapkit/world_map.h"

#include <algorithm>
#include <cmath>

namespace mapkit {

bool WorldMap::setCountrySurface(int countryIndex, bool visible, engine::Color color) {
    return setCountrySurface(countryIndex, visible, color, nullptr, false);
}

bool WorldMap::setCountrySurface(std::string_view name, bool visible, engine::Color color) {
    return setCountrySurface(getCountryIndex(name), visible, color, nullptr, false);
}

bool WorldMap::setCountrySurface(int countryIndex, bool visible, engine::Color color,
                                 std::shared_ptr<engine::Texture> texture, bool allRegions) {
    const Country* country = getCountry(countryIndex);
    return country && paint(countrySurfaces_, country->regions, countryIndex,
                            {visible, color, std::move(texture), allRegions, true, color});
}

bool WorldMap::setProvinceSurface(int provinceIndex, bool visible, engine::Color color) {
    return setProvinceSurface(provinceIndex, visible, color, nullptr, false);
}

bool WorldMap::setProvinceSurface(const Province* province, bool visible, engine::Color color) {
    return setProvinceSurface(getProvinceIndex(province), visible, color, nullptr, false);
}

bool WorldMap::setProvinceSurface(int provinceIndex, bool visible, engine::Color color,
                                  std::shared_ptr<engine::Texture> texture, bool allRegions) {
    const Province* province = getProvince(provinceIndex);
    return province && paint(provinceSurfaces_, province->regions, provinceIndex,
                             {visible, color, std::move(texture), allRegions, true, color});
}

void WorldMap::markDirty(const std::vector<Region>& regions) {
    dirty_ = true;
    if (wholeCacheDirty_) {
        return;
    }
    for (const Region& region : regions) {
        dirtyArea_ = dirtyArea_ ? unite(*dirtyArea_, region.bounds) : region.bounds;
    }
}

bool WorldMap::paint(std::vector<SurfaceState>& surfaces, const std::vector<Region>& regions, int index,
                     SurfaceState state) {
    SurfaceState* surface = at(surfaces, index);
    if (!surface) {
        return false;
    }
    if (!state.texture) {
        state.baseColor = state.color;
    } else if (surface->painted) {
        state.baseColor = surface->texture ? surface->baseColor : surface->color;
    } else {
        state.baseColor = defaultColor;
    }
    *surface = std::move(state);
    markDirty(regions);
    return true;
}

const SurfaceState* WorldMap::surfaceOf(int countryIndex) const {
    return at(countrySurfaces_, countryIndex);
}

const SurfaceState* WorldMap::provinceSurfaceOf(int provinceIndex) const {
    return at(provinceSurfaces_, provinceIndex);
}

bool WorldMap::setCountryOutline(int countryIndex, bool visible, std::shared_ptr<engine::Texture> texture, float width,
                                 engine::Color tint, float tiling, float animationSpeed) {
    OutlineState* outline = at(outlines_, countryIndex);
    if (!outline) {
        return false;
    }
    *outline = OutlineState{
        visible, std::isfinite(width) ? std::max(width, 0.0f) : 0.0f, tint, std::move(texture), tiling, animationSpeed};
    markDirty(data_->countries[static_cast<std::size_t>(countryIndex)].regions);
    return true;
}

const OutlineState* WorldMap::outlineOf(int countryIndex) const {
    return at(outlines_, countryIndex);
}

bool WorldMap::blinkCountry(std::string_view name, engine::Color first, engine::Color second, float duration,
                            float speed) {
    return blinkCountry(getCountryIndex(name), first, second, duration, speed);
}

bool WorldMap::blinkCountry(int countryIndex, engine::Color first, engine::Color second, float duration, float speed) {
    if (!getCountry(countryIndex) || !(duration > 0) || !std::isfinite(duration)) {
        return false;
    }
    if (!(speed > 0) || !std::isfinite(speed)) {
        speed = 1;
    }
    blinks_[countryIndex] = Blink{first, second, engine::Time::timePrecise(), duration, speed};
    return true;
}

bool WorldMap::isBlinking(int countryIndex) const {
    return blinks_.contains(countryIndex);
}

std::optional<engine::Color> WorldMap::blinkColor(int countryIndex) const {
    auto it = blinks_.find(countryIndex);
    if (it == blinks_.end()) {
        return std::nullopt;
    }
    const Blink& b = it->second;
    double elapsed = engine::Time::timePrecise() - b.start;
    double cycle = elapsed * static_cast<double>(b.speed);
    return cycle - std::floor(cycle) < 0.5 ? b.first : b.second;
}

} // namespace mapkit
