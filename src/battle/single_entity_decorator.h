#pragma once

#include "engine/math.h"
#include "engine/ref.h"

namespace mapkit {
class WorldMap;
struct Country;
struct Province;
} // namespace mapkit

namespace game {

/// Ties a base to one map entity (a country or a province). A base's own decorator names the entity it stands on;
/// the decorator of its CellSetup stands for the owner and knows whose flag to paint. Holds the map and the kit's
/// records by reference and owns none of them; never changed after construction.
class SingleEntityDecorator {
public:
    virtual ~SingleEntityDecorator() = default;
    SingleEntityDecorator(const SingleEntityDecorator&) = delete;
    SingleEntityDecorator& operator=(const SingleEntityDecorator&) = delete;

    engine::Ref<mapkit::WorldMap> map;          // null once the map's scene object is gone
    const mapkit::Country* country = nullptr;   // for an owner decorator: the owner's country, whose flag is painted
    const mapkit::Province* province = nullptr; // province decorators only

    /// Paints the entity of `physicalLocationDecorator` with this decorator's owner flag, tinted by `color`.
    virtual void toggleSurface(const SingleEntityDecorator& physicalLocationDecorator, engine::Color color) = 0;
    /// As a location: the next paint of this entity wipes in from `worldFrom` over `seconds` of game time. Drawing
    /// only; an entity without a map does nothing.
    virtual void wipeNextPaintFrom(engine::Vec3 worldFrom, float seconds) const {
        (void)worldFrom;
        (void)seconds;
    }

    /// As a location: country labels keep clear of the base's disc standing at `worldCentre` (radius in world units,
    /// at least `minPixels` across on screen, grown at most `maxGrowth` times). Drawing only.
    virtual void keepLabelsClear(engine::Vec3 worldCentre, float worldRadius, float minPixels, float maxGrowth) const {
        (void)worldCentre;
        (void)worldRadius;
        (void)minPixels;
        (void)maxGrowth;
    }

protected:
    SingleEntityDecorator() = default;
};

} // namespace game
