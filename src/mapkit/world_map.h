#pragma once

#include "engine/math.h"
#include "engine/renderable.h"
#include "engine/signal.h"
#include "engine/sprite.h"
#include "mapkit/hit_grid.h"
#include "mapkit/map_asset.h"
#include "mapkit/map_data.h"
#include "mapkit/map_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
struct Affine;
struct PixelRect;
class GameObject;
class Texture;
class Camera;
class Renderer;
} // namespace engine

namespace mapkit {

/// How a country's or province's surface is shown.
struct SurfaceState {
    bool visible = true;
    engine::Color color;
    std::shared_ptr<engine::Texture> texture; ///< tinted by `color`; nullptr: plain colour
    bool allRegions = false; ///< texture over every region's own bounds; otherwise over the main region only
    bool painted = false;    ///< set by any colour or texture call; unpainted entities show the default look
    /// Plain colour drawn under a texture, so its transparent pixels show the entity's own surface and not the sea:
    /// the colour it was last painted in without a texture (the default look if never).
    engine::Color baseColor;
};

struct OutlineState {
    bool visible = false;
    float width = 0; ///< world units; drawn at least one pixel wide
    engine::Color color{0, 0, 0, 1};
    std::shared_ptr<engine::Texture> texture;
    float tiling = 1;
    float animationSpeed = 0;
    float pixels = 0; ///< > 0: drawn this many pixels wide whatever the zoom and the screen, in place of `width`

    /// How many pixels wide it is drawn at this scale.
    float pixelWidth(float pixelsPerUnit) const { return pixels > 0 ? pixels : width * pixelsPerUnit; }
};

/// A country's label, drawn at its label point plus `offset`. Changes show after WorldMap::redraw().
struct LabelSettings {
    bool visible = true;
    PlanePoint offset;             ///< local-plane units
    bool fontSizeOverride = false; ///< use `fontSize` instead of the size derived from the country's extent
    float fontSize = 1;            ///< world units of text height, when overridden
};

/// A disc that country labels keep clear of (a battle's base): centre on the local plane, radius in world units,
/// drawn at least `minPixels` wide but never more than `maxGrowth` times its own size.
struct LabelObstacle {
    PlanePoint centre;
    float radius = 0;
    float minPixels = 0;
    float maxGrowth = 3;
};

/// A rectangle of the screen, in pixels, that something drawn over the map hides (a name tag, a bar): a label that
/// would fall under it moves just above or below it, or is left out when neither place is free or `leaveOut` is set.
struct LabelCover {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool leaveOut = false;
};

/// Where a label is drawn: its middle in screen pixels, its box and its font size in pixels.
struct LabelBox {
    engine::Vec2 centre;
    engine::Vec2 size;
    float pixels = 0;
};

/// The world map: an engine component on a scene object of 200 × 100 world units (use create()). Its local plane
/// spans -0.5..0.5 on both axes (x = longitude / 360, y = latitude / 180). It owns the per-map look of every
/// country and province (the records themselves are shared and immutable), drives the scene camera, and turns
/// the engine's pointer events into country and province events.
///
/// Indices are those of the data: countries alphabetical by name, provinces in the data's order. Everything is
/// on the engine's main thread.
class WorldMap : public engine::Renderable {
public:
    static constexpr float kWidth = MapView::kMapWidth;
    static constexpr float kHeight = MapView::kMapHeight;

    /// A map over the process-wide map asset (loaded on first use and kept).
    WorldMap();
    /// A map over the given data (tests, tools).
    explicit WorldMap(std::shared_ptr<const MapData> data);
    ~WorldMap() override;

    /// A new scene object "WorldMap" scaled to 200 × 100 with this component and a collider covering it.
    static WorldMap& create(std::shared_ptr<const MapData> data = nullptr);
    /// The map of the running scene, or nullptr.
    static WorldMap* current();
    /// The process-wide map data: loaded from the baked asset once; a missing or bad asset is told to the player
    /// once (log, stderr and on screen) and gives an empty map.
    static std::shared_ptr<const MapData> sharedData();
    /// Why the process-wide map asset could not be read; empty when it loaded or has not been needed yet.
    static const std::string& sharedDataError();
    /// Makes sharedData() read `path` instead of the baked asset; only before its first call (tests).
    static void setSharedDataPath(std::string path);
    /// A lighter map to draw the world with while the full one is still on its way: the same countries, in the same
    /// order, with the same names, codes and centres, drawn with fewer points and without provinces. Read once from
    /// `path` (default: the light asset beside the baked map) and kept, so records taken from it stay valid; nullptr
    /// where there is none (the desktop) or it cannot be read (logged once). A picture only: battles use sharedData().
    static std::shared_ptr<const MapData> lightData(const std::string& path = defaultLightMapAssetPath());

    void awake() override;
    void earlyUpdate() override;
    void update() override;
    void onDestroy() override;
    void render(engine::Renderer& renderer, const engine::Camera& camera) override;

    // --- Model ---------------------------------------------------------------------------------------------

    const MapData& data() const { return *data_; }
    const std::vector<Country>& countries() const { return data_->countries; }
    const std::vector<Province>& provinces() const { return data_->provinces; }
    int countryCount() const { return static_cast<int>(data_->countries.size()); }

    /// -1 when no country has this exact name.
    int getCountryIndex(std::string_view name) const;
    /// The record's index; -1 for a record of another map.
    int getCountryIndex(const Country* country) const;
    const Country* getCountry(std::string_view name) const;
    /// nullptr outside 0..countryCount()-1.
    const Country* getCountry(int index) const;
    const Province* getProvince(int index) const;
    int getProvinceIndex(const Province* province) const;
    /// The provinces of a country, in the data's order.
    std::vector<const Province*> provincesOf(const Country& country) const;

    /// The country under a local-plane point (hidden countries excluded); the smaller one where two overlap.
    MapHit countryHitAt(PlanePoint p) const;
    const Country* getCountryAt(PlanePoint p) const;
    /// The province under a local-plane point; provinces of hidden countries are excluded.
    MapHit provinceHitAt(PlanePoint p) const;
    const Province* getProvinceAt(PlanePoint p) const;

    // --- Per-map state of countries --------------------------------------------------------------------------

    /// The label settings of a country, to read and write; applied by redraw(). nullptr outside the list.
    LabelSettings* labelSettings(int countryIndex);
    const LabelSettings* labelSettings(int countryIndex) const;
    /// A hidden country draws nothing and takes no pointer events.
    void setHidden(int countryIndex, bool hidden);
    bool isHidden(int countryIndex) const;
    /// Sets (or with a zero radius removes) the disc under `key` that labels keep clear of; labels move below, above
    /// or beside it. Redraws the cached surfaces when it changed.
    void setLabelObstacle(std::uintptr_t key, LabelObstacle obstacle);
    /// Sets (or with nullopt removes) the screen rectangle under `key` that labels keep out of. Redraws the cached
    /// surfaces when it changed. What sets a cover sets it again every frame: one not set again since the map's last
    /// picture goes at its next (so a control that goes away, or stops drawing, takes its cover with it).
    void setLabelCover(std::uintptr_t key, std::optional<LabelCover> cover);
    /// Where a country's label is drawn for this camera, clear of the obstacles where there is room; nullopt when
    /// it is not drawn (hidden, too small, outside the view).
    std::optional<LabelBox> labelBox(int countryIndex, engine::Renderer& renderer, const engine::Camera& camera) const;
    /// Every label drawn for this camera, as labelBox() places it, larger names first; a smaller name that would run
    /// into one before it moves just below or above it when that place is free, else it is left out.
    std::vector<std::pair<int, LabelBox>> labelLayout(engine::Renderer& renderer, const engine::Camera& camera) const;
    /// The obstacles' discs on screen for this camera: centre and radius in pixels.
    std::vector<std::pair<engine::Vec2, float>> obstacleDiscs(const engine::Camera& camera) const;
    /// Applies changed label settings and redraws the cached surfaces.
    void redraw();

    // --- Painting --------------------------------------------------------------------------------------------

    /// Shows (or hides, visible = false) a country's surface in a plain colour. False for an unknown country.
    bool setCountrySurface(int countryIndex, bool visible, engine::Color color);
    bool setCountrySurface(std::string_view name, bool visible, engine::Color color);
    /// As above with a texture tinted by `color`: over each region's own bounds when `allRegions`, else over the
    /// main region with the other regions in the plain colour. A null texture paints the plain colour.
    bool setCountrySurface(int countryIndex, bool visible, engine::Color color,
                           std::shared_ptr<engine::Texture> texture, bool allRegions);
    bool setProvinceSurface(int provinceIndex, bool visible, engine::Color color);
    bool setProvinceSurface(const Province* province, bool visible, engine::Color color);
    bool setProvinceSurface(int provinceIndex, bool visible, engine::Color color,
                            std::shared_ptr<engine::Texture> texture, bool allRegions);
    /// Last applied surface; nullptr outside the list.
    const SurfaceState* surfaceOf(int countryIndex) const;
    const SurfaceState* provinceSurfaceOf(int provinceIndex) const;

    /// Draws (or removes) a country's outline; width in world units.
    bool setCountryOutline(int countryIndex, bool visible, std::shared_ptr<engine::Texture> texture, float width,
                           engine::Color tint, float tiling = 1, float animationSpeed = 0);
    /// Draws (or removes) a plain outline that stays `pixels` wide whatever the zoom and the screen size.
    bool setCountryOutlinePixels(int countryIndex, bool visible, float pixels, engine::Color tint);
    const OutlineState* outlineOf(int countryIndex) const;

    /// Alternates a country's surface between two colours for `duration` seconds, `speed` full cycles per second;
    /// then it shows its own surface again. False for an unknown country or a duration that is not positive.
    bool blinkCountry(std::string_view name, engine::Color first, engine::Color second, float duration, float speed);
    bool blinkCountry(int countryIndex, engine::Color first, engine::Color second, float duration, float speed);
    bool isBlinking(int countryIndex) const;
    /// The colour a blinking country shows now, if it blinks.
    std::optional<engine::Color> blinkColor(int countryIndex) const;

    /// The next paint of a country's (or province's) surface wipes in from `from` (local plane) as a growing disc over
    /// `seconds` of game time, over the look it has now; the wipe pauses with the game clock. False for an unknown
    /// entity or a duration that is not positive.
    bool revealCountrySurface(int countryIndex, PlanePoint from, float seconds);
    bool revealProvinceSurface(int provinceIndex, PlanePoint from, float seconds);
    /// How far the running wipe of a country or province has come, 0..1; nullopt when none runs.
    std::optional<float> countryRevealProgress(int countryIndex) const;
    std::optional<float> provinceRevealProgress(int provinceIndex) const;

    // --- Look ------------------------------------------------------------------------------------------------

    /// The sea, a gradient from the top of the screen to its bottom drawn into the cached picture, so it costs
    /// nothing per frame and the picture covers the screen. A transparent `seaTop` leaves the sea to whatever is
    /// drawn under the map.
    engine::Color seaTop = engine::Color::bytes(30, 56, 88);
    engine::Color seaBottom = engine::Color::bytes(11, 22, 40);
    /// The countries a scene is about: with any set, they stand lifted on a soft shadow, the plain-coloured
    /// surfaces on them (and on their provinces) lit from above, and every other country is mixed `dimUnfocused`
    /// of the way towards the sea. Changes redraw the cached picture. Unknown indices are skipped.
    void setFocusCountries(const std::vector<int>& countryIndices);
    bool isFocused(int countryIndex) const;
    float dimUnfocused = 0.45f;
    /// Draws the borders between provinces of the countries shown (a province battle), in this colour.
    void setProvinceBorders(bool visible, engine::Color color = engine::Color{0.25f, 0.25f, 0.28f, 0.55f});

    /// Colour of countries and provinces nobody painted.
    engine::Color defaultColor = engine::Color::bytes(214, 205, 180);
    /// Thin outline drawn around every visible country.
    engine::Color defaultOutlineColor = engine::Color::bytes(120, 112, 96);
    bool drawDefaultOutlines = true;
    engine::Color labelColor = engine::Color::bytes(40, 40, 40);

    // --- Camera ----------------------------------------------------------------------------------------------

    /// Frames the view on `window` (local plane; see MapView for how it combines with the zoom) and centres it
    /// there; the same window again changes nothing.
    /// A rectangle with no area is refused with a log line.
    void setViewingWindow(PlaneRect window);
    /// The window in force; the whole plane when none was set.
    PlaneRect viewingWindow() const;
    bool hasViewingWindow() const { return view_.window.has_value(); }
    /// Lets the view go anywhere again, keeping its zoom and what is at the middle of the screen.
    void clearViewingWindow();
    /// Sets the zoom at once: a fraction (0..1] of the distance at which the whole map fits. Stops a flight.
    void setZoomLevel(float zoom);
    float zoomLevel() const { return view_.zoom; }
    /// Zoom level at which the country (all regions, or only its main one) fills the view; 1 for an unknown one.
    /// A country cut at ±180° longitude counts, for all regions, only the regions on its main region's side.
    float getZoomExtents(int countryIndex, bool mainRegionOnly) const;
    /// Moves the camera to the middle of the country's regions (for a country cut at ±180°, those on its main
    /// region's side) and to `zoom` over `duration` seconds.
    bool flyToCountry(int countryIndex, float duration, float zoom);
    /// Moves the camera to a local-plane point and to `zoom` over `duration` seconds (at once for 0). False, and no
    /// change, for a point or zoom that is not usable.
    bool flyTo(PlanePoint target, float duration, float zoom);
    bool isFlying() const { return flight_.has_value(); }
    /// Pixels at the top and bottom of the screen that the scene's own bars cover: the window, zoom and focus
    /// apply to the band between them (see MapView::Insets). 0 and 0 (the default) frame the whole screen.
    void setScreenInsets(float topPixels, float bottomPixels);
    /// The local-plane point at the middle of the view and the view height in world units, as last applied.
    MapView::Frame viewFrame() const { return frame_; }
    /// Writes the view into the scene camera for its current viewport (done every frame).
    void applyCamera();

    // --- Conversions -----------------------------------------------------------------------------------------

    engine::Vec3 planeToWorld(PlanePoint p) const;
    PlanePoint worldToPlane(engine::Vec3 world) const;

    // --- Markers ---------------------------------------------------------------------------------------------

    /// Puts `marker` under the map at a local-plane point. `scale` is in map widths (0.01 = 2 world units);
    /// with `autoScale` the marker keeps its size on screen as the zoom changes. With `events` the marker gets a
    /// collider so it receives pointer clicks. Returns the marker.
    engine::GameObject& addMarker2DSprite(engine::GameObject& marker, engine::Vec3 position, float scale, bool events,
                                          bool autoScale);
    /// A new marker object showing `sprite`.
    engine::GameObject& addMarker2DSprite(const engine::Sprite& sprite, engine::Vec3 position, float scale, bool events,
                                          bool autoScale);

    // --- Pointer -----------------------------------------------------------------------------------------------

    /// The pointer on the map's local plane (z = 0), as of the event being delivered or the last one seen.
    engine::Vec3 getPointerLocation() const { return {pointer_.x, pointer_.y, 0}; }

    /// When set, a country index (>= 0) it returns for the pointer's local-plane point counts as the country under
    /// the pointer for the enter and exit events, over the polygons there (a battle's base disc over a neighbour).
    std::function<int(PlanePoint)> pointerOverride;
    /// The same for provinces: a province index (>= 0) it returns counts as the province under the pointer for the
    /// enter event.
    std::function<int(PlanePoint)> provinceOverride;

    /// (country index, region index)
    engine::Signal<int, int> onCountryEnter;
    engine::Signal<int, int> onCountryExit;
    /// (province index, region index)
    engine::Signal<int, int> onProvinceEnter;
    /// (x, y on the local plane, button)
    engine::Signal<float, float, int> onPointerDown;
    engine::Signal<float, float, int> onPointerUp;

    /// Number of times the cached surfaces were drawn (tests, benchmarks).
    std::uint64_t cacheRedraws() const { return cacheRedraws_; }
    /// Of those, the redraws limited to the area that changed (a base changing hands repaints one country).
    std::uint64_t partialCacheRedraws() const { return partialCacheRedraws_; }
    bool cacheDirty() const { return dirty_; }

private:
    struct Blink {
        engine::Color first;
        engine::Color second;
        double start = 0;
        float duration = 0;
        float speed = 1;
    };
    struct Flight {
        PlanePoint fromFocus, toFocus;
        float fromZoom = 1, toZoom = 1;
        double start = 0;
        float duration = 0;
    };
    struct Marker {
        engine::Ref<engine::GameObject> object;
        float scale = 0;
    };

    struct Reveal {
        bool province = false;
        int index = -1;
        SurfaceState before; // drawn in the cache until the wipe ends
        PlanePoint from;
        double start = 0;
        float duration = 0;
        float reach = 0; // world units from `from` to the farthest corner of the entity
    };

    void buildIndex();
    bool startReveal(bool province, int index, PlanePoint from, float seconds);
    std::optional<float> revealProgress(bool province, int index) const;
    /// The look the cache shows for an entity: its state before a running wipe, else its own.
    const SurfaceState& cachedSurface(bool province, std::size_t index) const;
    void stepReveals();
    template <class ToScreen>
    std::optional<LabelBox> placeLabel(int countryIndex, engine::Renderer& renderer, const engine::Camera& camera,
                                       const ToScreen& toScreen, const PlaneRect& view,
                                       const std::vector<std::pair<engine::Vec2, float>>& discs) const;
    void drawReveals(engine::Renderer& renderer, const engine::Camera& camera);
    void updateHover();
    void updateCountryHover();
    void stepAnimations();
    float labelHeight(int countryIndex) const;
    /// Draws the surfaces, outlines and labels; with `area`, only surfaces and outlines that touch it (local plane).
    void renderCache(engine::Renderer& renderer, const engine::Camera& camera, const PlaneRect* area = nullptr);
    void drawBlinks(engine::Renderer& renderer, const engine::Camera& camera);
    /// The cache pixels that dirtyArea_ covers, padded for outlines and anti-aliasing.
    engine::PixelRect dirtyPixels(const engine::Affine& world, const engine::Camera& camera) const;
    PlaneRect pixelsToPlane(const engine::PixelRect& pixels, const engine::Affine& world,
                            const engine::Camera& camera) const;
    /// Everything must be drawn again.
    void markDirty() {
        dirty_ = true;
        wholeCacheDirty_ = true;
        blinkLayer_.dirty = true;
    }
    /// Only what lies over these regions must be drawn again.
    void markDirty(const std::vector<Region>& regions);
    /// Records a surface's new paint (false for an index outside the list) and schedules a redraw of its area.
    bool paint(std::vector<SurfaceState>& surfaces, const std::vector<Region>& regions, int index, SurfaceState state);

    std::shared_ptr<const MapData> data_;
    std::unordered_map<std::string_view, int> byName_;
    struct Grids {
        std::optional<HitGrid> countries; // built on the first hit test that needs it
        std::optional<HitGrid> provinces;
    };
    const HitGrid& countryGrid() const;
    const HitGrid& provinceGrid() const;
    std::shared_ptr<Grids> grids_;     // shared by every map over the same data: built once per data set
    std::vector<int> provinceCountry_; // owning country of each province, -1 if none

    std::vector<SurfaceState> countrySurfaces_;
    std::vector<SurfaceState> provinceSurfaces_;
    std::vector<OutlineState> outlines_;
    std::vector<LabelSettings> labels_;        // as written by callers
    std::vector<LabelSettings> appliedLabels_; // as drawn (copied by redraw)
    std::vector<char> hidden_;
    std::vector<char> provinceHidden_;
    std::unordered_map<int, Blink> blinks_;
    std::vector<Reveal> reveals_;
    std::unordered_map<std::uintptr_t, LabelObstacle> labelObstacles_;
    std::unordered_map<std::uintptr_t, LabelCover> labelCovers_;
    std::unordered_map<std::uintptr_t, std::uint64_t> labelCoversSeen_; // the picture each cover was last set for
    std::uint64_t pictures_ = 0;                                        // render() calls so far
    std::vector<char> focused_;
    bool anyFocus_ = false;
    bool provinceBorders_ = false;
    engine::Color provinceBorderColor_;

    /// The cached picture of the blinking countries in their first colour with their outlines, laid over the
    /// cache with the blink's weight each frame: one textured quad instead of every triangle of those countries.
    struct BlinkLayer {
        std::shared_ptr<engine::Texture> texture;
        int x = 0, y = 0, w = 0, h = 0; // where it lies on the screen, in pixels
        bool dirty = true;
    };
    BlinkLayer blinkLayer_;
    void drawBlinkLayer(engine::Renderer& renderer, const engine::Camera& camera, bool viewChanged);
    /// How much of its first colour a blinking country shows now, 0..1 (a smooth pulse).
    float blinkWeight(const Blink& blink) const;
    /// The colour an entity's plain surface is drawn in: dimmed when a focus is set and it lies outside it.
    engine::Color shownColor(int countryIndex, engine::Color color) const;
    void drawSea(engine::Renderer& renderer, const engine::PixelRect& rows, int screenHeight) const;
    bool seaShown() const { return seaTop.a > 0; }
    /// True when every blink runs on the same beat in the same colours, so one layer shows them all.
    bool blinksShareABeat() const;
    void drawLabel(engine::Renderer& renderer, std::size_t countryIndex, const LabelBox& box, engine::Vec2 shift) const;

    MapView view_;
    MapView::Frame frame_;
    float insetTopPixels_ = 0;
    float insetBottomPixels_ = 0;
    std::optional<Flight> flight_;

    std::vector<Marker> markers_;

    PlanePoint pointer_;
    engine::Vec2 pointerScreen_;
    bool pointerSeen_ = false;
    MapHit hoveredCountry_;
    int hoveredProvince_ = -1;
    unsigned pressedButtons_ = 0; // presses that began on the map, so their release is delivered

    std::shared_ptr<engine::Texture> cache_;
    bool dirty_ = true;
    bool wholeCacheDirty_ = true;
    std::optional<PlaneRect> dirtyArea_; // union of what changed since the last redraw, unless the whole is dirty
    engine::Vec2 cachedCenter_;
    float cachedHeight_ = 0;
    int cachedWidth_ = 0;
    int cachedPixelsHigh_ = 0;
    engine::Vec3 cachedOrigin_;
    std::uint64_t cacheRedraws_ = 0;
    std::uint64_t partialCacheRedraws_ = 0;
};

} // namespace mapkit
