/*
 * Assembles the single-country battle scene and registers its builder by name. The controller's
 * object also carries the speed control and, when the battle flow is shown, the fair start and the
 * result screen. These parts reach each other through callbacks holding handles that are tested at
 * each call. At the start control passes along a chain: the controller reports its clock, the fair
 * start begins its count, and its onStart tells the result screen.
 */
#include "app/province_scenes.h"

#include "app/battle_flow_setup.h"
#include "app/pause_menu_setup.h"
#include "app/sound_setup.h"
#include "battle/battle_templates.h"
#include "controllers/fair_start.h"
#include "controllers/result_screen.h"
#include "controllers/single_country_main_controller.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "mapkit/world_map.h"
#include "platform/prefs_store.h"
#include "state/game_instance.h"
#include "state/play_settings.h"

#include <memory>

namespace app {

void buildSingleCountryScene() {
    engine::Scene& scene = engine::Scene::current();
    // Battle after battle fights another country with other flags: keep only this battle's flags decoded, about
    // 4 MB each, instead of every country's met so far.
    engine::Resources::clear();
    addSoundEffects();
    mapkit::WorldMap& map = mapkit::WorldMap::create();

    engine::GameObject& object = scene.create("SingleCountryMainController");
    auto& controller = object.addComponent<game::SingleCountryMainController>();
    controller.map = &map;
    controller.cellTemplate = game::makeCellTemplate();
    controller.tapToSelect = game::PlaySettings::read(platform::prefs()).tapsSelect();
    addBattleSounds(object, [c = engine::Ref<game::SingleCountryMainController>(&controller)] {
        const game::SingleCountryMainController* battle = c.get();
        // 0 stands in for the result once the controller is gone.
        return battle ? static_cast<int>(battle->getGameResult()) : 0;
    });
    playSceneMusic(game::MusicTrack::Battle);

    // The battle's own way on to another country, for a player who would rather not finish this one.
    engine::GameObject& next = scene.create("NextCountry");
    auto& button = next.addComponent<engine::Button>();
    button.rect = engine::UiRect::at({1, 1}, {-100, -40}, {180, 48});
    button.color = engine::Color{0.16f, 0.22f, 0.32f, 0.85f};
    engine::Ref<game::SingleCountryMainController> handle(controller);
    button.onClick = [handle] {
        if (game::SingleCountryMainController* c = handle.get()) {
            c->nextCountry();
        }
    };
    // Has to follow the setting of button.rect, which it reads. The speed control lies in the same
    // rows as the pause button, so the top inset covers both.
    controller.controlInsets = {insetsOf(pauseButtonRect()).top, insetsOf(button.rect).bottom};
    auto& caption = next.addComponent<engine::Text>();
    caption.rect = button.rect;
    caption.text = "Next country";
    caption.fontSize = 22;
    caption.color = {1, 1, 1, 1};
    // With the controller gone this answers false: no outcome was counted.
    engine::GameObject& pause = addPauseMenu([handle] {
        game::SingleCountryMainController* c = handle.get();
        return c && c->countOutcomeOnLeave();
    });
    addBattleSpeed(object, pause);
    // Pause, speed and "Next country" exist either way; without the battle flow the controller's
    // onClockStarts is left unset, so no count is attached to its clock.
    if (!showsBattleFlow()) {
        return;
    }
    game::FairStart& start = addFairStart(object);
    // The controller starts its clock once the camera has settled on the country; the count holds it right there.
    controller.onClockStarts = [start = engine::Ref<game::FairStart>(&start)] {
        if (game::FairStart* s = start.get()) {
            s->begin();
        }
    };
    start.ready = [handle] {
        const game::SingleCountryMainController* c = handle.get();
        return c && c->clockRunning();
    };
    game::ResultScreen& result = addResultScreen(object, &pause);
    result.watch(controller);
    result.hideWhenShown.emplace_back(&next);
    start.onStart = [r = engine::Ref<game::ResultScreen>(&result)] {
        if (game::ResultScreen* shown = r.get()) {
            shown->battleClockStarted();
        }
    };
    // The chosen country is looked up when the recap is made, not while the scene is built; with
    // none chosen the name is empty.
    result.describeBattle = [](game::BattleRecap& recap) {
        const mapkit::Country* fought = game::GameInstance::getInstance().singleChosenCountry;
        recap.country = fought ? fought->name : "";
    };
}

// The replay code loads province battles by this same string and compares the active scene's name
// with it, so a rename has to be made there too.
void registerProvinceScenes() {
    engine::SceneManager::registerScene("SingleCountry", buildSingleCountryScene);
}

} // namespace app
