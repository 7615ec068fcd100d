#pragma once

namespace engine {
class GameObject;
}

namespace game {
class FairStart;
class ResultScreen;
} // namespace game

namespace app {

// Both builders add components to an object the battle has anyway (its controller's), never objects of their own:
// a battle's projectiles then take the same object slots as without them, so contacts are met in the same order
// and every battle runs as it did.

/// True when the battle's start count and result panel are shown: the game draws pictures. A run without them (a
/// measurement, a test of the rules) has no one to count for or to press Continue, and its battles flow as ever.
bool showsBattleFlow();

/// Adds the start count to `host`: a large centred figure and a clear cover that keeps the pointer off the field
/// (the pause control stays above it). The caller says when the field is ready and the camera settled.
game::FairStart& addFairStart(engine::GameObject& host);

/// Adds the result panel to `host`, hidden until the battle's outcome: a dimmed field, a card with the title, five
/// lines of recap and the Continue control, and the confetti of a win. `pauseMenu` (may be nullptr) is put away
/// while the panel shows. The caller points the ResultScreen at its controller.
game::ResultScreen& addResultScreen(engine::GameObject& host, engine::GameObject* pauseMenu);

} // namespace app
