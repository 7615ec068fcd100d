/*
 * Builds the per-map tables that lie over the shared, read-only map data and answers lookups, hit
 * tests and hide requests from them. The constructor sizes each table to the country or province
 * list, so one index addresses a record, its surface, its label and its hidden flag alike. Point
 * queries go through grids that maps over the same data share, filtered by this map's own hidden
 * flags. Changes to visibility or labels only mark the cached picture dirty. One file-level
 * pointer tracks the current map.
 */
#include "mapkit/world_map.h"

#include "engine/colliders.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "mapkit/checked_index.h"

#include <algorithm>
#include <cmath>

namespace mapkit {

namespace {

WorldMap* gCurrent = nullptr;

} // namespace

// Null data is replaced by an empty MapData, so data_ is never null and the other methods
// dereference it unchecked.
WorldMap::WorldMap(std::shared_ptr<const MapData> data)
    : engine::Renderable(engine::layer::kMap), data_(data ? std::move(data) : std::make_shared<const MapData>()) {
    receivesUpdates_ = true; // fly-to and blinking advance every frame
    buildIndex();
    // Takes the slot only when it is free, whereas create() takes it in any case.
    if (!gCurrent) {
        gCurrent = this;
    }
}

WorldMap::~WorldMap() {
    // Another map may have become current since, and its pointer must survive this one's end.
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

WorldMap& WorldMap::create(std::shared_ptr<const MapData> data) {
    engine::GameObject& object = engine::Scene::current().create("WorldMap");
    object.transform().localScale = {kWidth, kHeight, 1};
    // Null must not reach the one-argument constructor, which would make an empty map; the default
    // constructor uses the process-wide asset.
    WorldMap& map = data ? object.addComponent<WorldMap>(std::move(data)) : object.addComponent<WorldMap>();
    auto& collider = object.addComponent<engine::Collider>();
    collider.size = {1, 1}; // the whole local plane
    // Needed when an earlier map is still alive, because the constructor then leaves gCurrent
    // alone.
    gCurrent = &map;
    return map;
}

WorldMap* WorldMap::current() {
    return gCurrent;
}

void WorldMap::buildIndex() {
    const auto& countries = data_->countries;
    const auto& provinces = data_->provinces;
    byName_.reserve(countries.size());
    for (std::size_t i = 0; i < countries.size(); ++i) {
        byName_.emplace(countries[i].name, static_cast<int>(i)); // the first of two equal names wins
    }
    // Every scene makes a new map over the same shared data; its grids take tens of milliseconds to build, so
    // they are shared, and each is built when a hit test first needs it rather than before the first picture.
    static std::weak_ptr<const MapData> cachedData;
    static std::shared_ptr<Grids> cachedGrids;
    // The weak pointer does not keep old data alive. Once that data is gone lock() yields null,
    // which never equals data_, so new data gets fresh grids even at a reused address. Maps
    // already running keep the old grids through their own grids_.
    if (!cachedGrids || cachedData.lock() != data_) {
        cachedGrids = std::make_shared<Grids>();
        cachedData = data_;
    }
    grids_ = cachedGrids;

    provinceCountry_.assign(provinces.size(), -1);
    for (std::size_t c = 0; c < countries.size(); ++c) {
        for (int p : countries[c].provinces) {
            if (p >= 0 && static_cast<std::size_t>(p) < provinces.size()) {
                // If two countries list the same province, the later one in the data owns it; a
                // province nobody lists stays at -1.
                provinceCountry_[static_cast<std::size_t>(p)] = static_cast<int>(c);
            }
        }
    }

    SurfaceState unpainted;
    unpainted.color = defaultColor;
    countrySurfaces_.assign(countries.size(), unpainted);
    provinceSurfaces_.assign(provinces.size(), SurfaceState{true, defaultColor, nullptr, false, false, defaultColor});
    outlines_.assign(countries.size(), OutlineState{});
    labels_.assign(countries.size(), LabelSettings{});
    appliedLabels_ = labels_;
    hidden_.assign(countries.size(), 0);
    provinceHidden_.assign(provinces.size(), 0);
}

void WorldMap::awake() {
    engine::Scene::current().requestEarlyUpdate(*this);
    applyCamera();
}

// Clears the slot as the destructor does, so current() stops returning this map at whichever comes
// first.
void WorldMap::onDestroy() {
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

// --- Model -------------------------------------------------------------------------------------------------------

int WorldMap::getCountryIndex(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? -1 : it->second;
}

// A pointer into this map's own list gives its index by subtraction: the fourth record minus the
// start is 3. Null gives -1.
int WorldMap::getCountryIndex(const Country* country) const {
    const auto& list = data_->countries;
    if (!country || list.empty() || country < list.data() || country >= list.data() + list.size()) {
        // A record of another map instance (an earlier scene): find the same country by name.
        return country ? getCountryIndex(country->name) : -1;
    }
    return static_cast<int>(country - list.data());
}

const Country* WorldMap::getCountry(std::string_view name) const {
    return getCountry(getCountryIndex(name));
}

const Country* WorldMap::getCountry(int index) const {
    return at(data_->countries, index);
}

const Province* WorldMap::getProvince(int index) const {
    return at(data_->provinces, index);
}

int WorldMap::getProvinceIndex(const Province* province) const {
    const auto& list = data_->provinces;
    if (!province || list.empty() || province < list.data() || province >= list.data() + list.size()) {
        if (!province) {
            return -1;
        }
        // Records from another data set are matched by id in a linear scan, so pass this map's own
        // records where speed matters.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].id == province->id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    return static_cast<int>(province - list.data());
}

std::vector<const Province*> WorldMap::provincesOf(const Country& country) const {
    std::vector<const Province*> out;
    for (int p : country.provinces) {
        // Indices outside the province list are skipped, so the result can be shorter than
        // country.provinces.
        if (const Province* province = getProvince(p)) {
            out.push_back(province);
        }
    }
    return out;
}

namespace {

template <class Entities> HitGrid buildGrid(const Entities& list) {
    std::vector<HitGrid::Entity> entities;
    entities.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The list position becomes the entity's number, which lets a hit index both the data and
        // the hidden flags.
        entities.push_back({static_cast<int>(i), list[i].regions});
    }
    return HitGrid(entities);
}

} // namespace

// Fills the shared grids even though the method is const; there is no lock, so it relies on
// staying on the main thread.
const HitGrid& WorldMap::countryGrid() const {
    if (!grids_->countries) {
        grids_->countries.emplace(buildGrid(data_->countries));
    }
    return *grids_->countries;
}

const HitGrid& WorldMap::provinceGrid() const {
    if (!grids_->provinces) {
        grids_->provinces.emplace(buildGrid(data_->provinces));
    }
    return *grids_->provinces;
}

MapHit WorldMap::countryHitAt(PlanePoint p) const {
    // The flags are passed with each query, so hiding a country needs no new grid and does not
    // affect other maps sharing it.
    return countryGrid().query(p, &hidden_);
}

const Country* WorldMap::getCountryAt(PlanePoint p) const {
    return getCountry(countryHitAt(p).index);
}

MapHit WorldMap::provinceHitAt(PlanePoint p) const {
    return provinceGrid().query(p, &provinceHidden_);
}

const Province* WorldMap::getProvinceAt(PlanePoint p) const {
    return getProvince(provinceHitAt(p).index);
}

// --- Per-map state -------------------------------------------------------------------------------------------------

LabelSettings* WorldMap::labelSettings(int countryIndex) {
    return at(labels_, countryIndex);
}

const LabelSettings* WorldMap::labelSettings(int countryIndex) const {
    return at(labels_, countryIndex);
}

void WorldMap::setHidden(int countryIndex, bool hidden) {
    char* flag = at(hidden_, countryIndex);
    // An unknown index or an unchanged state ends here, without a redraw.
    if (!flag || static_cast<bool>(*flag) == hidden) {
        return;
    }
    *flag = hidden ? 1 : 0;
    // The unchecked index relies on the null test above, as hidden_ has one entry per country.
    for (int p : data_->countries[static_cast<std::size_t>(countryIndex)].provinces) {
        if (char* provinceFlag = at(provinceHidden_, p)) {
            *provinceFlag = *flag;
        }
    }
    markDirty();
}

bool WorldMap::isHidden(int countryIndex) const {
    const char* flag = at(hidden_, countryIndex);
    return flag && *flag;
}

void WorldMap::redraw() {
    // Edits made through labelSettings() reach the drawn copy only here; setHidden() also causes a
    // redraw but leaves them pending.
    appliedLabels_ = labels_;
    markDirty();
}

void WorldMap::update() {
    stepAnimations();
    // Runs after the animations have stepped, so the camera gets this frame's view and not the
    // last one's.
    applyCamera();
}

} // namespace mapkit
