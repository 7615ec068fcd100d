#pragma once

#include "engine/component.h"

namespace app {

/// Stand-in for the campaign screen "ChooseCountry" until it is built: on entry it restores the campaign position
/// from the store, plays Germany against France, ends an unattended capture run after the last level, and starts
/// the world battle.
class CampaignStandIn : public engine::Component {
public:
    /// Seconds the screen shows the coming level before the battle starts (0: at once).
    static inline float pauseSeconds = 0;

    void awake() override;

private:
    engine::Routine startBattle();
};

/// Builds the world battle "MainScene": the world map, the controller with the cell and projectile templates and
/// the flag-painting decorators, and the tutorial hand the controller shows on level 0.
void buildMainScene();

/// Registers "MainScene" and the "ChooseCountry" stand-in.
void registerWorldBattleScenes();

} // namespace app
