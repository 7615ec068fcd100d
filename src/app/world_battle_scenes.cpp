#include "app/world_battle_scenes.h"

#include "app/battle_flow_setup.h"
#include "app/owner_log.h"
#include "app/pause_menu_setup.h"
#include "app/sound_setup.h"
#include "battle/battle_templates.h"
#include "battle/cell.h"
#include "controllers/fair_start.h"
#include "controllers/main_controller.h"
#include "controllers/result_screen.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "mapkit/world_map.h"
#include "platform/prefs_store.h"
#include "state/game_instance.h"
#include "state/play_settings.h"

#include <algorithm>
#include <memory>
#include <string>

namespace app {

void buildMainScene() {
    engine::Scene& scene = engine::Scene::current();
    addSoundEffects();
    mapkit::WorldMap& map = mapkit::WorldMap::create();

    engine::GameObject& hand = scene.create("HandIcon");
    auto& hint = hand.addComponent<engine::Text>();
    const bool taps = game::PlaySettings::read(platform::prefs()).tapsSelect();
    hint.text = taps ? "\u261D  Drag from your blue base to another, or tap one, then the other"
                     : "\u261D  Press on your blue base, drag to another base and let go";
    hint.fontSize = 26;
    hint.color = {1, 1, 1, 1};
    // As wide as the screen allows, so a portrait screen shrinks the line instead of cutting it.
    hint.rect = engine::UiRect{{0.04f, 1.0f}, {0.96f, 1.0f}, {0, -62}, {0, -18}};
    hand.setActive(false); // the controller shows it on the first level

    engine::GameObject& object = scene.create("MainController");
    auto& controller = object.addComponent<game::MainController>();
    controller.map = &map;
    controller.cellTemplate = game::makeCellTemplate();
    controller.tapToSelect = taps;
    controller.handIcon = &hand;
    controller.controlInsets = insetsOf(pauseButtonRect());
    controller.hintInsets = insetsOf(hint.rect);
    addBattleSounds(object, [c = engine::Ref<game::MainController>(&controller)] {
        const game::MainController* battle = c.get();
        return battle ? static_cast<int>(battle->getGameResult()) : 0;
    });
    playSceneMusic(game::MusicTrack::Battle);
    scene.create("OwnerLog").addComponent<OwnerLog>();
    engine::GameObject& pause = addPauseMenu([handle = engine::Ref<game::MainController>(controller)] {
        game::MainController* c = handle.get();
        return c && c->countOutcomeOnLeave();
    });
    addBattleSpeed(object, pause);

    engine::Ref<game::MainController> handle(&controller);
    if (game::GameInstance::TEST_MODE || !showsBattleFlow()) {
        return; // the level capture pictures each starting field as it is; without pictures battles flow as ever
    }
    game::FairStart& start = addFairStart(object);
    // The bases are made in the controller's first tick and start in the next; the clock stops after that.
    start.ready = [handle] {
        const game::MainController* c = handle.get();
        return c && !c->allCells.empty() && std::all_of(c->allCells.begin(), c->allCells.end(), [](const auto& h) {
                   const game::Cell* cell = game::cellOf(h);
                   return !cell || cell->isInvoking("increaseAmount");
               });
    };
    start.settled = [map = engine::Ref<mapkit::WorldMap>(&map)] {
        const mapkit::WorldMap* m = map.get();
        return !m || !m->isFlying();
    };

    game::ResultScreen& result = addResultScreen(object, &pause);
    result.watch(controller);
    result.hideWhenShown.emplace_back(&hand);
    start.onStart = [r = engine::Ref<game::ResultScreen>(&result)] {
        if (game::ResultScreen* shown = r.get()) {
            shown->battleClockStarted();
        }
    }; // the first level's hint has nothing more to say
    result.describeBattle = [](game::BattleRecap& recap) {
        recap.level = game::GameInstance::getInstance().currentLevel;
    };
}

void registerWorldBattleScenes() {
    engine::SceneManager::registerScene("MainScene", buildMainScene);
}

} // namespace app
