/*
 * Runs the registration functions of the separate scene groups from one place; a new group needs
 * its own call here to be registered with them.
 */
#include "app/scenes.h"

#include "app/battle_lab_scene.h"
#include "app/battle_load_scene.h"
#include "app/campaign_scene.h"
#include "app/demo_scene.h"
#include "app/map_scenes.h"
#include "app/province_scenes.h"
#include "app/world_battle_scenes.h"

namespace app {

void registerScenes() {
    registerDemoScene();
    registerBattleLab();
    registerBattleLoad();
    registerMapScenes();
    registerWorldBattleScenes();
    registerCampaignScene();
    registerProvinceScenes();
}

} // namespace app
