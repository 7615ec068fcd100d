#pragma once

namespace app {

/// Registers every scene the game knows with the scene manager.
void registerScenes();

} // namespace app
