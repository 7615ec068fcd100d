#pragma once

#include <functional>

namespace engine {
class GameObject;
}

namespace app {

/// A battle's pause control: a small button in the top left corner and the panel it opens ("Paused", "Resume",
/// "Leave battle"), sized in points so a finger finds them on a phone. Leaving first calls `countDecidedOutcome`,
/// which counts an outcome the battle has already decided and says whether it had one.
engine::GameObject& addPauseMenu(std::function<bool()> countDecidedOutcome);

} // namespace app
