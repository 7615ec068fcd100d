#include "app/province_scenes.h"

#include "app/pause_menu_setup.h"
#include "app/sound_setup.h"
#include "battle/battle_templates.h"
#include "controllers/single_country_main_controller.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "mapkit/world_map.h"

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
    addBattleSounds(object, [c = engine::Ref<game::SingleCountryMainController>(&controller)] {
        const game::SingleCountryMainController* battle = c.get();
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
    auto& caption = next.addComponent<engine::Text>();
    caption.rect = button.rect;
    caption.text = "Next country";
    caption.fontSize = 22;
    caption.color = {1, 1, 1, 1};
    addPauseMenu();
}

void registerProvinceScenes() {
    engine::SceneManager::registerScene("SingleCountry", buildSingleCountryScene);
}

} // namespace app
