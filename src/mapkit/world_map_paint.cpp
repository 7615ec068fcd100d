/*
 * Records how countries and provinces are painted, outlined, blinked and brought into focus, and
 * marks the picture stale where that changes. Setters resolve an index, write the state kept under
 * it and call markDirty, with the regions touched when the change is local and without any when it
 * concerns the whole map. Nothing is drawn here: the renderer reads the state back later through
 * the queries. Blink and dimming colours are not stored but worked out when asked for, from the
 * clock and the present focus.
 */
#include "engine/log.h"
#include "engine/time.h"
#include "mapkit/checked_index.h"
#include "mapkit/world_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    // An unknown country stops at the first operand, before its regions are used. The last two
    // values are provisional: paint stores true for painted and settles the base colour itself.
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
    blinkLayer_.dirty = true;
    // When the whole cache is due anyway, an area would add nothing.
    if (wholeCacheDirty_) {
        return;
    }
    for (const Region& region : regions) {
        // All changes since the last redraw share one rectangle, so two distant countries also
        // redraw what lies between them.
        dirtyArea_ = dirtyArea_ ? unite(*dirtyArea_, region.bounds) : region.bounds;
    }
}

bool WorldMap::paint(std::vector<SurfaceState>& surfaces, const std::vector<Region>& regions, int index,
                     SurfaceState state) {
    SurfaceState* surface = at(surfaces, index);
    if (!surface) {
        return false;
    }
    // The base colour is what shows through the transparent parts of a texture. Paint a country
    // red, then give it one flag and then another: the first flag takes red from the plain colour,
    // the second inherits it from the first. A surface not painted before uses defaultColor.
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

// Replaces the whole outline, so a pixel width set earlier is lost. A negative or non-finite width
// becomes 0.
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

bool WorldMap::setCountryOutlinePixels(int countryIndex, bool visible, float pixels, engine::Color tint) {
    // This call comes first because it replaces the entire state; a pixel width written before it
    // would be wiped. Its success also proves the index valid for the direct access below.
    if (!setCountryOutline(countryIndex, visible, nullptr, 0, tint)) {
        return false;
    }
    outlines_[static_cast<std::size_t>(countryIndex)].pixels = std::isfinite(pixels) ? std::max(pixels, 0.0f) : 0.0f;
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
    // The negated test rejects a NaN duration along with zero and negative ones. An endless blink
    // is refused too, since blinks are removed only when their duration has passed.
    if (!getCountry(countryIndex) || !(duration > 0) || !std::isfinite(duration)) {
        return false;
    }
    if (!(speed > 0) || !std::isfinite(speed)) {
        speed = 1;
    }
    // A country has one blink at a time: a second call replaces the first and restarts its cycle.
    blinks_[countryIndex] = Blink{first, second, engine::Time::timePrecise(), duration, speed};
    markDirty(data_->countries[static_cast<std::size_t>(countryIndex)].regions); // the cache shows its second colour
    return true;
}

// When colours, start and speed agree, one weight serves all blinks and they can be faded as a
// single texture. Durations may differ, because a finished blink leaves the map without changing
// the beat of the rest.
bool WorldMap::blinksShareABeat() const {
    if (blinks_.empty()) {
        return false;
    }
    const Blink& a = blinks_.begin()->second;
    return std::all_of(blinks_.begin(), blinks_.end(), [&](const auto& entry) {
        const Blink& b = entry.second;
        return b.first == a.first && b.second == a.second && b.start == a.start && b.speed == a.speed;
    });
}

float WorldMap::blinkWeight(const Blink& blink) const {
    // A smooth pulse rather than a hard swap: full first colour at the start of each cycle, full second halfway.
    const double cycle = (engine::Time::timePrecise() - blink.start) * static_cast<double>(blink.speed);
    // Only the fraction of the cycle enters the cosine: 0 gives weight 1, 0.25 gives 0.5 and 0.5
    // gives 0, then it climbs back.
    return static_cast<float>(0.5 + 0.5 * std::cos(2 * std::numbers::pi * (cycle - std::floor(cycle))));
}

void WorldMap::setFocusCountries(const std::vector<int>& countryIndices) {
    std::vector<char> focused(data_->countries.size(), 0);
    for (int index : countryIndices) {
        // Indices out of range are ignored and duplicates set the same flag again.
        if (index >= 0 && static_cast<std::size_t>(index) < focused.size()) {
            focused[static_cast<std::size_t>(index)] = 1;
        }
    }
    // Flags are compared, not the list, so the same countries in another order cause no redraw.
    if (focused == focused_) {
        return;
    }
    focused_ = std::move(focused);
    anyFocus_ = std::find(focused_.begin(), focused_.end(), 1) != focused_.end();
    markDirty();
}

// A negative index, as for a province without a country, is simply not in focus.
bool WorldMap::isFocused(int countryIndex) const {
    return anyFocus_ && countryIndex >= 0 && static_cast<std::size_t>(countryIndex) < focused_.size() &&
           focused_[static_cast<std::size_t>(countryIndex)] != 0;
}

void WorldMap::setProvinceBorders(bool visible, engine::Color color) {
    if (provinceBorders_ == visible && provinceBorderColor_ == color) {
        return;
    }
    provinceBorders_ = visible;
    provinceBorderColor_ = color;
    markDirty();
}

engine::Color WorldMap::shownColor(int countryIndex, engine::Color color) const {
    if (!anyFocus_ || isFocused(countryIndex) || !(dimUnfocused > 0)) {
        return color;
    }
    // Dimming mixes towards one average sea colour, not the shade at the country's own latitude.
    // With dimUnfocused at 0.5, a red of 0.8 over a sea red of 0.2 becomes 0.5; alpha is left
    // alone.
    const engine::Color sea = seaShown()
                                  ? engine::Color{(seaTop.r + seaBottom.r) * 0.5f, (seaTop.g + seaBottom.g) * 0.5f,
                                                  (seaTop.b + seaBottom.b) * 0.5f, 1}
                                  : engine::Color{0.07f, 0.11f, 0.18f, 1};
    const float k = std::clamp(dimUnfocused, 0.0f, 1.0f);
    return {color.r + (sea.r - color.r) * k, color.g + (sea.g - color.g) * k, color.b + (sea.b - color.b) * k, color.a};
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
    // Weight 1 is the first colour and 0 the second, with alpha mixed like the other channels.
    const float w = blinkWeight(b);
    return engine::Color{b.second.r + (b.first.r - b.second.r) * w, b.second.g + (b.first.g - b.second.g) * w,
                         b.second.b + (b.first.b - b.second.b) * w, b.second.a + (b.first.a - b.second.a) * w};
}

} // namespace mapkit
