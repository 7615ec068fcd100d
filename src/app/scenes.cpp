#include "app/scenes.h"

#include "app/app.h"
#include "app/battle_lab_scene.h"
#include "app/map_scenes.h"

namespace app {

void registerScenes() {
    registerDemoScene();
    registerBattleLab();
    registerMapScenes();
}

} // namespace app
