#pragma once

#include "battle/single_entity_decorator.h"

namespace game {

/// Stands for a country: as a location it names the country a base is on, as an owner it paints that country's
/// flag over the location's country.
class CountryDecorator : public SingleEntityDecorator {
public:
    CountryDecorator(mapkit::WorldMap* map, const mapkit::Country* country);

    /// Shows the location's country with this decorator's country flag on all its regions, tinted by `color`.
    /// Nothing happens when the map is gone or either country is unset.
    void toggleSurface(const SingleEntityDecorator& physicalLocationDecorator, engine::Color color) override;
    void wipeNextPaintFrom(engine::Vec3 worldFrom, float seconds) const override;
    void keepLabelsClear(engine::Vec3 worldCentre, float worldRadius, float minPixels, float maxGrowth) const override;
};

} // namespace game
