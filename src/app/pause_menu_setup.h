#pragma once

#include "controllers/battle_framing.h"
#include "engine/ui.h"

#include <functional>

namespace engine {
class GameObject;
}

namespace app {

/// Where the pause control sits: the top left corner, 40 points across.
engine::UiRect pauseButtonRect();

/// What a control anchored to the top or the bottom edge of the screen covers there, in pixels (nothing for one
/// anchored elsewhere).
game::ScreenInsets insetsOf(const engine::UiRect& rect);

/// A battle's pause control: a small button in the top left corner and the panel it opens ("Paused", "Resume",
/// "Leave battle"), sized in points so a finger finds them on a phone. Leaving first calls `countDecidedOutcome`,
/// which counts an outcome the battle has already decided and says whether it had one.
engine::GameObject& addPauseMenu(std::function<bool()> countDecidedOutcome);

} // namespace app
