#pragma once

namespace app {

/// Registers the headless scene "BattleLab": four bases (one player, one bot, two neutral), the world battle's
/// controller and a director that starts three transfers, shows an aiming arrow and a hover ring, then lets both
/// sides attack at random every 2.5 s and the player drag attacks from their base. Its seeded battle is the engine's
/// determinism check.
void registerBattleLab();

} // namespace app
