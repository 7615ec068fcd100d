#pragma once

#include "battle/single_entity_decorator.h"

namespace game {

/// Stands for a province: as a location it names the province a base is on; as an owner its country is the one
/// whose flag it paints.
class ProvinceDecorator : public SingleEntityDecorator {
public:
    ProvinceDecorator(mapkit::WorldMap* map, const mapkit::Province* province, const mapkit::Country* country);

    /// Shows the location's province with this decorator's country flag over its main region, tinted by `color`.
    /// Nothing happens when the map is gone or the location has no province.
    void toggleSurface(const SingleEntityDecorator& physicalLocationDecorator, engine::Color color) override;
    void wipeNextPaintFrom(engine::Vec3 worldFrom, float seconds) const override;
    void keepLabelsClear(engine::Vec3 worldCentre, float worldRadius, float minPixels, float maxGrowth) const override;
};

} // namespace game
