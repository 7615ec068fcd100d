#pragma once

#include "engine/ref.h"
#include "engine/ui.h"

namespace mapkit {
class WorldMap;
} // namespace mapkit

namespace game {

/// A layout group over the map (a bar, a control's panel) that keeps the map's country names from showing cut under
/// it: each frame it hands its rectangle to the map as a cover that leaves out the names under it (the map lets a
/// cover go once it is not handed again, so the group needs nothing of the map when it goes).
class LabelCoverGroup : public engine::UiGroup {
public:
    using engine::UiGroup::UiGroup;

    engine::Ref<mapkit::WorldMap> map;

    void render(engine::Renderer& renderer, const engine::Camera& camera) override;
};

} // namespace game
