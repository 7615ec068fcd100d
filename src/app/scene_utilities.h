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

/// A battle's pause control: a small button in the top left corner and the panel it opens ("Paused", "Resume",
/// "Leave battle"), sized in points so a finger finds them on a phone.
engine::GameObject& addPauseMenu();

} // namespace app
