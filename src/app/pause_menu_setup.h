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

/// Where the speed control sits: beside the pause control, as large.
engine::UiRect speedButtonRect();

/// A battle's ×1 / ×2 control beside the pause control, at the stored battle speed, shown and working while the
/// pause control (`pauseMenu`, made by addPauseMenu) is. Its parts are components added to `host`, an object the
/// battle has anyway: a battle's projectiles then take the same object slots as without it.
void addBattleSpeed(engine::GameObject& host, engine::GameObject& pauseMenu);

} // namespace app
