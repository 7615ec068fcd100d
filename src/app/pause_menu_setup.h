#pragma once

namespace engine {
class GameObject;
}

namespace app {

/// A battle's pause control: a small button in the top left corner and the panel it opens ("Paused", "Resume",
/// "Leave battle"), sized in points so a finger finds them on a phone.
engine::GameObject& addPauseMenu();

} // namespace app
