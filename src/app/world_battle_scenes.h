#pragma once

namespace app {

/// Builds the world battle "MainScene": the world map, the controller with the cell and projectile templates and
/// the flag-painting decorators, and the tutorial hand the controller shows on level 0.
void buildMainScene();

/// Registers the world battle "MainScene".
void registerWorldBattleScenes();

} // namespace app
