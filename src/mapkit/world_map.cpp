/*
 * Keeps the state of one interactive map over shared, read-only map data. Paint, outlines, labels
 * and hidden flags sit in lists parallel to the countries or provinces, so a record's index is
 * also the key to its state. Painting stores that state and marks an area dirty. Camera calls
 * change view_ and then run applyCamera(), which derives frame_, the engine camera and the marker
 * sizes from it. earlyUpdate() steps animations and applies the camera before it turns pointer
 * positions into hover and press events, since that conversion depends on the camera.
 */
#include "mapkit/world_map.h"

#include "engine/colliders.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"

#include <algorithm>
#include <cmath>

namespace mapkit {

namespace {

// The map current() returns. A constructor fills it only when it is empty, while create() replaces
// whatever is there.
WorldMap* gCurrent = nullptr;

// Gives null for an index outside the list, so the -1 of a failed name lookup can be passed
// straight in.
template <class T> T* at(std::vector<T>& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? &list[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}
template <class T> const T* at(const std::vector<T>& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? &list[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

// Eases in and out: 0.25 gives about 0.16 and 0.5 gives 0.5. The clamp makes a frame that comes
// after the end land on 1 instead of overshooting.
float smoothstep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

PlanePoint rectCentre(const PlaneRect& r) {
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

PlaneRect unite(const PlaneRect& a, const PlaneRect& b) {
    float x0 = std::min(a.x, b.x);
    float y0 = std::min(a.y, b.y);
    float x1 = std::max(a.x + a.width, b.x + b.width);
    float y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

/// The extent a camera frames for a whole country: every region's bounds united, except for a country that lies
/// across ±180° longitude (Russia's far east, the USA's western Aleutians, Fiji, New Zealand's Chatham Islands),
/// where that union would be about the whole world: such a country is framed on the regions on its main region's
/// side of the meridian. A country lies across it when its regions, with the western ones moved one plane width
/// east, span less than they do where they are.
PlaneRect framingBounds(const Country& country) {
    // Needs at least one region; both callers check for an empty list first.
    const Region& main = country.regions.front();
    PlaneRect all = main.bounds;
    PlaneRect wrapped = main.bounds;
    // Moving western regions one plane width east makes neighbours across the meridian adjacent.
    // Regions spanning 0.4..0.5 and -0.5..-0.45 unite to a width of 1 as they are, but to 0.15
    // (0.4..0.55) once the second is moved.
    wrapped.x += rectCentre(main.bounds).x < 0 ? 1.0f : 0.0f;
    for (const Region& r : country.regions) {
        all = unite(all, r.bounds);
        PlaneRect moved = r.bounds;
        moved.x += rectCentre(r.bounds).x < 0 ? 1.0f : 0.0f;
        wrapped = unite(wrapped, moved);
    }
    // Moving the regions gained nothing, so the country does not lie across the meridian and the
    // plain union is right.
    if (wrapped.width >= all.width) {
        return all;
    }
    const bool mainEast = rectCentre(main.bounds).x >= 0;
    PlaneRect side = main.bounds;
    for (const Region& r : country.regions) {
        if ((rectCentre(r.bounds).x >= 0) == mainEast) {
            side = unite(side, r.bounds);
        }
    }
    return side;
}

} // namespace

// Null data is replaced by an empty map, so data_ is never null and the methods below use it
// unchecked.
WorldMap::WorldMap(std::shared_ptr<const MapData> data)
    : engine::Renderable(engine::layer::kMap), data_(data ? std::move(data) : std::make_shared<const MapData>()) {
    receivesUpdates_ = true; // fly-to and blinking advance every frame
    buildIndex();
    if (!gCurrent) {
        gCurrent = this;
    }
}

WorldMap::~WorldMap() {
    // A newer map may have become the current one already, so the pointer is cleared only if it
    // still names this map.
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

WorldMap& WorldMap::create(std::shared_ptr<const MapData> data) {
    engine::GameObject& object = engine::Scene::current().create("WorldMap");
    // The local plane is one unit wide and high, so this scale is what gives the map its size in
    // world units.
    object.transform().localScale = {kWidth, kHeight, 1};
    // Without data the default constructor is used, which takes the process-wide shared map.
    WorldMap& map = data ? object.addComponent<WorldMap>(std::move(data)) : object.addComponent<WorldMap>();
    auto& collider = object.addComponent<engine::Collider>();
    collider.size = {1, 1}; // the whole local plane
    // The constructor leaves an existing current map in place; a map made here takes over from it.
    gCurrent = &map;
    return map;
}

WorldMap* WorldMap::current() {
    return gCurrent;
}

// Prepares the lookups and gives every country and province its starting state. The state lists
// must stay as long as the data lists, because the same index is used in both.
void WorldMap::buildIndex() {
    const auto& countries = data_->countries;
    const auto& provinces = data_->provinces;
    byName_.reserve(countries.size());
    for (std::size_t i = 0; i < countries.size(); ++i) {
        byName_.emplace(countries[i].name, static_cast<int>(i)); // the first of two equal names wins
    }
    // Every scene makes a new map over the same shared data; its grids take tens of milliseconds to build.
    static std::weak_ptr<const MapData> cachedData;
    static std::shared_ptr<const Grids> cachedGrids;
    // The grids are reused only while the data they were built from is still alive and is this
    // map's data. The weak pointer allows that test without keeping old data in memory; other data
    // replaces the cached grids.
    if (cachedGrids && cachedData.lock() == data_) {
        grids_ = cachedGrids;
    } else {
        auto grids = std::make_shared<Grids>();
        std::vector<HitGrid::Entity> countryEntities;
        for (std::size_t i = 0; i < countries.size(); ++i) {
            // The list position is the entity's number, which lets the index of a hit be used
            // directly with getCountry().
            countryEntities.push_back({static_cast<int>(i), countries[i].regions});
        }
        std::vector<HitGrid::Entity> provinceEntities;
        for (std::size_t i = 0; i < provinces.size(); ++i) {
            provinceEntities.push_back({static_cast<int>(i), provinces[i].regions});
        }
        grids->countries = HitGrid(countryEntities);
        grids->provinces = HitGrid(provinceEntities);
        grids_ = grids;
        cachedData = data_;
        cachedGrids = grids_;
    }

    // Maps each province back to its country. -1 remains for a province that no country lists; if
    // two countries list it, the later one wins. Indices outside the province list are skipped.
    provinceCountry_.assign(provinces.size(), -1);
    for (std::size_t c = 0; c < countries.size(); ++c) {
        for (int p : countries[c].provinces) {
            if (p >= 0 && static_cast<std::size_t>(p) < provinces.size()) {
                provinceCountry_[static_cast<std::size_t>(p)] = static_cast<int>(c);
            }
        }
    }

    SurfaceState unpainted;
    unpainted.color = defaultColor;
    countrySurfaces_.assign(countries.size(), unpainted);
    // Provinces start visible in the default colour but not yet painted, a difference paint()
    // relies on when it picks a base colour.
    provinceSurfaces_.assign(provinces.size(), SurfaceState{true, defaultColor, nullptr, false, false, defaultColor});
    outlines_.assign(countries.size(), OutlineState{});
    labels_.assign(countries.size(), LabelSettings{});
    appliedLabels_ = labels_;
    hidden_.assign(countries.size(), 0);
    provinceHidden_.assign(provinces.size(), 0);
}

void WorldMap::awake() {
    // Asks the scene for earlyUpdate() calls, where the pointer is handled, and sets the camera at
    // once instead of waiting for the first of them.
    engine::Scene::current().requestEarlyUpdate(*this);
    applyCamera();
}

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

int WorldMap::getCountryIndex(const Country* country) const {
    const auto& list = data_->countries;
    // Subtracting pointers is only defined within one array, so the record must be shown to lie in
    // this map's list before its position is computed.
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
        // A record from another copy of the data is matched by id, which is unique over the map
        // and stable across bakes.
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
    // Indices that point outside the province list are left out, so the result can be shorter than
    // the country's own list and holds no nulls.
    for (int p : country.provinces) {
        if (const Province* province = getProvince(p)) {
            out.push_back(province);
        }
    }
    return out;
}

MapHit WorldMap::countryHitAt(PlanePoint p) const {
    return grids_->countries.query(p, &hidden_);
}

const Country* WorldMap::getCountryAt(PlanePoint p) const {
    return getCountry(countryHitAt(p).index);
}

MapHit WorldMap::provinceHitAt(PlanePoint p) const {
    return grids_->provinces.query(p, &provinceHidden_);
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
    // An unknown index or an unchanged flag ends here, which saves a needless redraw.
    if (!flag || static_cast<bool>(*flag) == hidden) {
        return;
    }
    *flag = hidden ? 1 : 0;
    // Provinces follow their country, so that province hits are queried with the same hidden state
    // as country hits. The index was checked by at() above.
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

// Edits made through labelSettings() go to labels_ only; this call copies them to appliedLabels_
// and marks the map dirty.
void WorldMap::redraw() {
    appliedLabels_ = labels_;
    markDirty();
}

// --- Painting ----------------------------------------------------------------------------------------------------

bool WorldMap::setCountrySurface(int countryIndex, bool visible, engine::Color color) {
    return setCountrySurface(countryIndex, visible, color, nullptr, false);
}

bool WorldMap::setCountrySurface(std::string_view name, bool visible, engine::Color color) {
    return setCountrySurface(getCountryIndex(name), visible, color, nullptr, false);
}

// The shorter overloads end here with no texture and `allRegions` off. False means the index is
// unknown. The last `color` is a first value for the base colour, which paint() settles.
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
    // The base colour is the flat colour beneath a texture. Paint a country red and then give it a
    // texture, and the base is red; a second texture keeps red, as the first one's tint is not a
    // base. A surface never painted uses the default colour. The old surface must be read here,
    // before it is overwritten below.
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

// Replaces the whole outline state, so settings from an earlier call do not carry over. A negative
// or non-finite width becomes 0, and an unknown index gives false.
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
    // Written as !(duration > 0) so that NaN is refused as well. An infinite duration is refused
    // because stepAnimations() ends a blink by its elapsed time and would never remove it.
    if (!getCountry(countryIndex) || !(duration > 0) || !std::isfinite(duration)) {
        return false;
    }
    if (!(speed > 0) || !std::isfinite(speed)) {
        speed = 1;
    }
    // A second call for the same country replaces its blink and starts the clock again.
    blinks_[countryIndex] = Blink{first, second, engine::Time::timePrecise(), duration, speed};
    return true;
}

bool WorldMap::isBlinking(int countryIndex) const {
    return blinks_.contains(countryIndex);
}

// The first colour shows in the first half of each cycle and the second in the other half. At
// speed 2, an elapsed time of 0.3 is cycle 0.6 and gives the second colour; 0.6 is cycle 1.2 and
// gives the first. Nothing is returned for a country that is not blinking.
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

// --- Camera --------------------------------------------------------------------------------------------------------

void WorldMap::setViewingWindow(PlaneRect window) {
    if (!isValidRect(window)) {
        engine::log::warn("WorldMap: viewing window without area refused");
        return;
    }
    const auto& w = view_.window;
    // Setting the same window again must not recentre the focus or stop a flight that is under
    // way.
    if (w && w->x == window.x && w->y == window.y && w->width == window.width && w->height == window.height) {
        return;
    }
    view_.window = window;
    view_.focus = rectCentre(window);
    // A flight left running would overwrite the new focus at the next stepAnimations().
    flight_.reset();
    applyCamera();
}

PlaneRect WorldMap::viewingWindow() const {
    return view_.window.value_or(PlaneRect{-0.5f, -0.5f, 1, 1});
}

void WorldMap::setZoomLevel(float zoom) {
    if (!std::isfinite(zoom) || zoom <= 0) {
        engine::log::warn("WorldMap: zoom level must be a positive fraction; kept " + std::to_string(view_.zoom));
        return;
    }
    // Values above 1 are accepted and become 1, the whole map. Ending the flight below also stops
    // its movement, so the focus stays where it had got to.
    view_.zoom = std::clamp(zoom, MapView::kMinZoom, 1.0f);
    flight_.reset();
    applyCamera();
}

// Gives 1, the whole map, for an unknown country or one without regions. With `mainRegionOnly`
// distant islands do not widen the view. Without a scene there is no camera to ask, so 16:9 is
// assumed.
float WorldMap::getZoomExtents(int countryIndex, bool mainRegionOnly) const {
    const Country* country = getCountry(countryIndex);
    if (!country || country->regions.empty()) {
        return 1;
    }
    const PlaneRect bounds = mainRegionOnly ? country->regions.front().bounds : framingBounds(*country);
    float aspect = engine::Scene::exists() ? engine::Scene::current().camera().aspect() : 16.0f / 9.0f;
    return MapView::zoomToFit(bounds, aspect);
}

bool WorldMap::flyToCountry(int countryIndex, float duration, float zoom) {
    const Country* country = getCountry(countryIndex);
    if (!country || !std::isfinite(zoom) || zoom <= 0) {
        return false;
    }
    // The stored centre serves only a country without regions; otherwise the target is the middle
    // of the same bounds that getZoomExtents() fits by default for a whole country.
    PlanePoint target = country->centre;
    if (!country->regions.empty()) {
        target = rectCentre(framingBounds(*country));
    }
    zoom = std::clamp(zoom, MapView::kMinZoom, 1.0f);
    // A duration that is zero, negative, NaN or infinite means an immediate jump, and any flight
    // under way is dropped.
    if (!(duration > 0) || !std::isfinite(duration)) {
        view_.focus = target;
        view_.zoom = zoom;
        flight_.reset();
    } else {
        flight_ = Flight{frame_.center, target, view_.zoom, zoom, engine::Time::timePrecise(), duration};
        view_.focus = frame_.center; // start from what is on screen
    }
    applyCamera();
    return true;
}

// Pixels are stored instead of shares, so applyCamera() can divide by the current viewport height
// and follow a resize. Negative or non-finite values count as 0.
void WorldMap::setScreenInsets(float topPixels, float bottomPixels) {
    insetTopPixels_ = std::isfinite(topPixels) ? std::max(topPixels, 0.0f) : 0.0f;
    insetBottomPixels_ = std::isfinite(bottomPixels) ? std::max(bottomPixels, 0.0f) : 0.0f;
    applyCamera();
}

void WorldMap::applyCamera() {
    if (!engine::Scene::exists()) {
        return;
    }
    engine::Camera& camera = engine::Scene::current().camera();
    const auto height = static_cast<float>(camera.viewportHeight());
    // On a viewport 1000 pixels high, a 100 pixel bar covers a share of 0.1. A height of 0 gives
    // infinite or NaN shares, which frame() treats as no bar.
    frame_ = view_.frame(camera.aspect(), {insetTopPixels_ / height, insetBottomPixels_ / height});
    engine::Vec3 centre = planeToWorld(frame_.center);
    camera.center = {centre.x, centre.y};
    // frame_ assumes the map's normal height of kHeight. If the map object is scaled to twice
    // that, the camera must see twice as much to show the same part. A zero scale would leave no
    // view at all, so the unscaled height is used then.
    camera.viewHeight = frame_.viewHeight * std::abs(transform().lossyScale().y) / kHeight;
    if (!(camera.viewHeight > 0)) {
        camera.viewHeight = frame_.viewHeight;
    }
    for (Marker& marker : markers_) {
        // The reference gives null once the marker's object is gone, so a marker may be destroyed
        // without telling the map.
        engine::GameObject* object = marker.object.get();
        if (!object) {
            continue;
        }
        // World size shrinks along with the view height, so the marker keeps its size on screen:
        // at half the fitted height it is half as large in the world.
        float worldSize = marker.scale * kWidth * frame_.viewHeight / MapView::fittedHeight(camera.aspect());
        engine::Vec3 parentScale = transform().lossyScale();
        // The marker is a child of the map and inherits its uneven scale; dividing by that scale
        // cancels it and keeps the marker undistorted.
        object->transform().localScale = {worldSize / (parentScale.x != 0 ? parentScale.x : 1),
                                          worldSize / (parentScale.y != 0 ? parentScale.y : 1), 1};
    }
}

// Progress is worked out from the clock and the start time, not added up per call, so running this
// from both earlyUpdate() and update() does not double the speed.
void WorldMap::stepAnimations() {
    double now = engine::Time::timePrecise();
    if (flight_) {
        float t = flight_->duration > 0 ? static_cast<float>((now - flight_->start) / flight_->duration) : 1.0f;
        float s = smoothstep(t);
        view_.focus = {flight_->fromFocus.x + (flight_->toFocus.x - flight_->fromFocus.x) * s,
                       flight_->fromFocus.y + (flight_->toFocus.y - flight_->fromFocus.y) * s};
        view_.zoom = flight_->fromZoom + (flight_->toZoom - flight_->fromZoom) * s;
        // The flight is dropped only after its end values have been written above, so the view
        // finishes on the target.
        if (t >= 1) {
            flight_.reset();
        }
    }
    std::erase_if(blinks_, [now](const auto& entry) { return now - entry.second.start >= entry.second.duration; });
}

// --- Conversions -----------------------------------------------------------------------------------------------------

engine::Vec3 WorldMap::planeToWorld(PlanePoint p) const {
    return transform().transformPoint({p.x, p.y, 0});
}

PlanePoint WorldMap::worldToPlane(engine::Vec3 world) const {
    engine::Vec3 local = transform().inverseTransformPoint(world);
    return {local.x, local.y};
}

// --- Markers -------------------------------------------------------------------------------------------------------

engine::GameObject& WorldMap::addMarker2DSprite(engine::GameObject& marker, engine::Vec3 position, float scale,
                                                bool events, bool autoScale) {
    marker.transform().setParent(&transform(), false);
    // A position in the map's local plane, x and y in -0.5..0.5, not in world units.
    marker.transform().localPosition = position;
    // The scale is a share of the map's width, so the fallback of 0.01 makes a marker one
    // hundredth of the map wide.
    if (!std::isfinite(scale) || scale <= 0) {
        scale = 0.01f;
    }
    float worldSize = scale * kWidth;
    engine::Vec3 parentScale = transform().lossyScale();
    marker.transform().localScale = {worldSize / (parentScale.x != 0 ? parentScale.x : 1),
                                     worldSize / (parentScale.y != 0 ? parentScale.y : 1), 1};
    if (events && !marker.getComponent<engine::Collider>()) {
        marker.addComponent<engine::Collider>();
    }
    // Registered markers are resized by applyCamera() whenever the view changes. Others keep their
    // world size and so look larger as the camera moves in.
    if (autoScale) {
        markers_.push_back({engine::Ref<engine::GameObject>(marker), scale});
        applyCamera();
    }
    return marker;
}

engine::GameObject& WorldMap::addMarker2DSprite(const engine::Sprite& sprite, engine::Vec3 position, float scale,
                                                bool events, bool autoScale) {
    engine::GameObject& object = engine::Scene::current().create("Marker");
    auto& renderer = object.addComponent<engine::SpriteRenderer>(engine::layer::kWorld);
    renderer.sprite = sprite;
    return addMarker2DSprite(object, position, scale, events, autoScale);
}

// --- Pointer ---------------------------------------------------------------------------------------------------------

void WorldMap::earlyUpdate() {
    stepAnimations();
    applyCamera();
    const engine::Camera& camera = engine::Scene::current().camera();
    // Until an event brings a position, the input's current one is used, so hover works before the
    // pointer first moves.
    if (!pointerSeen_) {
        pointerScreen_ = engine::Input::pointerPosition();
        pointerSeen_ = true;
    }
    pointer_ = worldToPlane(camera.screenToWorld(pointerScreen_));
    // The view may have moved under a still pointer (a flight): hover follows what is under it now.
    updateHover();
    for (const engine::PointerEvent& event : engine::Input::events()) {
        // A press that began on the map has its bit set in pressedButtons_, so its release gets
        // through even over a control. A press that began on a control sets no bit, and its
        // release there is skipped. The range test comes first because shifting by 32 or more is
        // undefined.
        bool releaseOfMapPress = event.type == engine::PointerEvent::Type::Up && event.button >= 0 &&
                                 event.button < 32 && (pressedButtons_ & (1u << event.button));
        if (event.overUi && !releaseOfMapPress) {
            continue;
        }
        pointerScreen_ = event.position;
        pointer_ = worldToPlane(camera.screenToWorld(pointerScreen_));
        // Hover is brought up to date before the button is handled, so enter and exit handlers run
        // ahead of the press or release at the same point.
        updateHover();
        // Buttons outside 0..31 get an empty mask: their events are still delivered, but their
        // presses are not remembered.
        unsigned bit = event.button >= 0 && event.button < 32 ? (1u << event.button) : 0;
        if (event.type == engine::PointerEvent::Type::Down) {
            pressedButtons_ |= bit;
            onPointerDown(pointer_.x, pointer_.y, event.button);
        } else if (event.type == engine::PointerEvent::Type::Up) {
            // A release is delivered even off the map or over a control, so that a drag begun on the map ends.
            pressedButtons_ &= ~bit;
            onPointerUp(pointer_.x, pointer_.y, event.button);
        }
    }
}

void WorldMap::updateHover() {
    MapHit country = countryHitAt(pointer_);
    // The override can name a country other than the one the grid found, which is then reported
    // with region 0. A negative answer keeps the grid's result.
    if (pointerOverride) {
        if (int index = pointerOverride(pointer_); index >= 0 && index != country.index) {
            country = MapHit{index, 0};
        }
    }
    // Only the country index is compared, so moving between two regions of one country raises no
    // event.
    if (country.index != hoveredCountry_.index) {
        MapHit left = hoveredCountry_;
        // Stored before the handlers run, so a handler that reads the hover state sees the new
        // country. The exit of the old one comes before the enter of the new.
        hoveredCountry_ = country;
        if (left) {
            onCountryExit(left.index, left.region);
        }
        if (country) {
            onCountryEnter(country.index, country.region);
        }
    }
    MapHit province = provinceHitAt(pointer_);
    if (province.index != hoveredProvince_) {
        // A miss is stored as well, so leaving a province and coming back raises its enter event
        // again.
        hoveredProvince_ = province.index;
        if (province) {
            onProvinceEnter(province.index, province.region);
        }
    }
}

// Repeats the camera step of earlyUpdate() so that view changes made since then, such as a flight
// started by a pointer handler, are taken up.
void WorldMap::update() {
    stepAnimations();
    applyCamera();
}

} // namespace mapkit
