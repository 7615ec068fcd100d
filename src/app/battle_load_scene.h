#pragma once

namespace app {

/// Registers the scene "BattleLoad": rows of endless transfers that keep about 2,000 projectiles in flight (a fourth
/// of the lanes meet head-on), framed whole by the camera, for measuring a loaded battle frame where it is shown
/// (a window, a browser) as the battle benchmark measures it headless.
void registerBattleLoad();

} // namespace app
