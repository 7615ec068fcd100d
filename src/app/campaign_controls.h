#pragma once

#include "engine/ui.h"

namespace engine {
class GameObject;
}

namespace app {

/// A "Community" control under `parent` that opens the configured community link; hidden when none is set.
engine::GameObject& addCommunityControl(engine::GameObject& parent, const engine::UiRect& rect, int layer);

/// A marker at the centre of France on the current map (a small flag pin), placed by an AddSprite on `parent`.
void addFranceMarker(engine::GameObject& parent);

} // namespace app
