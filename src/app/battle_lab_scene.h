#pragma once

namespace app {

/// Registers the headless scene "BattleLab": four bases (one player, one bot, two neutral), the world battle's
/// controller and a director that starts three transfers and shows an aiming arrow and a hover ring.
void registerBattleLab();

} // namespace app
