#pragma once

#include "engine/component.h"
#include "engine/scene.h"

namespace game {

/// Places a copy of `sprite` on the current world map as a marker at the centre of "France".
class AddSprite : public engine::Component {
public:
    engine::ObjectTemplate sprite; // the object to copy; set by scene setup

    /// Adds the marker once: scale 0.01 of the map's width, no pointer events, no automatic scaling. Without a map,
    /// a country "France" or a sprite it logs one line and adds nothing.
    void awake() override;
};

} // namespace game
