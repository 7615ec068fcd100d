#include "app/world_battle_scenes.h"

#include "app/battle_templates.h"
#include "controllers/main_controller.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "mapkit/world_map.h"
#include "platform/prefs_store.h"
#include "presentation/country_decorator.h"
#include "state/game_instance.h"
#include "state/stored_keys.h"

#include <cstdio>
#include <memory>
#include <string>

namespace app {

namespace {

const mapkit::Country* sharedCountry(std::string_view name) {
    for (const mapkit::Country& country : mapkit::WorldMap::sharedData()->countries) {
        if (country.name == name) {
            return &country;
        }
    }
    return nullptr;
}

} // namespace

void CampaignStandIn::awake() {
    game::GameInstance& instance = game::GameInstance::getInstance();
    ++instance.amountOfPlayedGames;
    platform::PrefsStore& store = platform::prefs();
    // A stored value of another kind or out of range is logged and left unused.
    if (const auto level = game::StoredKeys::readInt(store, "currentLevel")) {
        instance.currentLevel = *level;
    }
    if (const auto enemy = game::StoredKeys::readInt(store, "currentEnemyIndex")) {
        instance.currentEnemyIndex = *enemy;
    }
    const int levels = static_cast<int>(game::GameInstance::validCountriesForLevel.size());
    if (game::GameInstance::TEST_MODE && instance.currentLevel >= levels) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", engine::Time::realtimeSinceStartup());
        engine::log::info(std::string("Test Finished in ") + seconds + "s");
        store.setInt("currentLevel", 0);
        instance.currentLevel = 0;
        if (engine::Engine::exists()) {
            engine::Engine::get().quit(); // the unattended run ends here
        }
        return;
    }
    if (instance.currentLevel < 0 || instance.currentLevel >= levels) {
        engine::log::warn("Stored level " + std::to_string(instance.currentLevel) +
                          " is not a campaign level; starting at level 0");
        instance.currentLevel = 0;
    }
    if (!instance.choosenCountry) {
        instance.choosenCountry = sharedCountry("Germany");
    }
    if (!instance.enemyCountry) {
        instance.enemyCountry = sharedCountry("France");
    }
    instance.gameMode = game::GameInstance::GameMode::MULTI_COUNTRY;
    startRoutine(startBattle());
}

engine::Routine CampaignStandIn::startBattle() {
    if (pauseSeconds > 0 && !game::GameInstance::TEST_MODE) {
        co_await engine::seconds(pauseSeconds);
    }
    engine::SceneManager::loadScene("MainScene");
}

void buildMainScene() {
    engine::Scene& scene = engine::Scene::current();
    mapkit::WorldMap& map = mapkit::WorldMap::create();

    engine::GameObject& hand = scene.create("HandIcon");
    auto& hint = hand.addComponent<engine::Text>();
    hint.text = "\u261D  Press on your blue base, drag to another base and let go";
    hint.fontSize = 26;
    hint.color = {1, 1, 1, 1};
    // As wide as the screen allows, so a portrait screen shrinks the line instead of cutting it.
    hint.rect = engine::UiRect{{0.04f, 1.0f}, {0.96f, 1.0f}, {0, -62}, {0, -18}};
    hand.setActive(false); // the controller shows it on the first level

    engine::GameObject& object = scene.create("MainController");
    auto& controller = object.addComponent<game::MainController>();
    controller.map = &map;
    controller.cellTemplate = makeCellTemplate();
    controller.handIcon = &hand;
    controller.makeCountryDecorator = [](mapkit::WorldMap* worldMap, const mapkit::Country* country) {
        return std::make_shared<game::CountryDecorator>(worldMap, country);
    };
}

void registerWorldBattleScenes() {
    engine::SceneManager::registerScene("MainScene", buildMainScene);
    engine::SceneManager::registerScene("ChooseCountry", [] {
        engine::Scene& scene = engine::Scene::current();
        engine::GameObject& screen = scene.create("ChooseCountry");
        if (CampaignStandIn::pauseSeconds > 0) {
            auto& title = screen.addComponent<engine::Text>();
            const int level = game::GameInstance::getInstance().currentLevel;
            title.text = "Level " + std::to_string(level + 1);
            title.fontSize = 48;
            title.color = {1, 1, 1, 1};
            title.rect = engine::UiRect::at({0.5f, 0.5f}, {0, 0}, {600, 80});
        }
        screen.addComponent<CampaignStandIn>();
    });
}

} // namespace app
