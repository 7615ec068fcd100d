#pragma once

#include "app/campaign_scene.h"
#include "app/world_battle_scenes.h"
#include "battle/action_registry.h"
#include "battle/cell.h"
#include "controllers/main_controller.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/random.h"
#include "mapkit/world_map.h"
#include "platform/analytics.h"
#include "platform/memory_prefs_store.h"
#include "platform/prefs_store.h"
#include "state/game_instance.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>

namespace game::testing {

/// The real "MainScene" on the real map, headless without pictures, one tick per displayed frame, with an empty
/// in-memory store and analytics, and the game instance set for one battle.
class WorldBattleFixture : public ::testing::Test {
protected:
    explicit WorldBattleFixture(bool render = false)
        : engine_{engine::EngineConfig{.headless = true, .render = render, .fixedDt = engine::kTickSeconds}} {
        ActionRegistry<WorldBattle>::actionList.clear();
        platform::setPrefs(std::make_unique<platform::MemoryPrefsStore>());
        auto analytics = std::make_unique<platform::MemoryAnalytics>();
        analytics_ = analytics.get();
        platform::setAnalytics(std::move(analytics));
        engine::Random::seed(7);
        app::registerWorldBattleScenes();
        app::registerCampaignScene();
    }
    ~WorldBattleFixture() override {
        ActionRegistry<WorldBattle>::actionList.clear();
        GameInstance& instance = GameInstance::getInstance();
        instance.choosenCountry = nullptr;
        instance.enemyCountry = nullptr;
        instance.currentLevel = 0;
        instance.currentEnemyIndex = 0;
        GameInstance::TEST_MODE = false;
        platform::setPrefs(nullptr);
        platform::setAnalytics(nullptr);
    }

    static const mapkit::Country* country(std::string_view name) {
        return name.empty() ? nullptr : mapkit::WorldMap::sharedData()->countries.data() + index(name);
    }
    static int index(std::string_view name) {
        const auto& list = mapkit::WorldMap::sharedData()->countries;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].name == name) {
                return static_cast<int>(i);
            }
        }
        ADD_FAILURE() << "no country " << name;
        return 0;
    }

    /// Loads "MainScene" for `level` with the player's and the enemy's country ("" for none) and runs two ticks:
    /// the controller builds the field in the first, the bases start in the second.
    MainController& start(int level, std::string_view player, std::string_view enemy) {
        GameInstance& instance = GameInstance::getInstance();
        instance.currentLevel = level;
        instance.choosenCountry = country(player);
        instance.enemyCountry = country(enemy);
        instance.gameMode = GameInstance::GameMode::MULTI_COUNTRY;
        engine::SceneManager::loadScene("MainScene");
        ticks(2);
        auto found = engine_.scene().componentsOfType<MainController>();
        EXPECT_EQ(found.size(), 1u);
        controller_ = found.front();
        return *controller_;
    }

    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            engine_.frame();
        }
    }

    mapkit::WorldMap& map() { return *controller_->map; }
    Cell* base(std::string_view name) {
        auto it = controller_->countryIndexToCell.find(map().getCountryIndex(name));
        return it == controller_->countryIndexToCell.end() ? nullptr : MainController::cellOf(it->second);
    }
    /// The screen pixel showing a point of the map's local plane.
    engine::Vec2 screenOf(mapkit::PlanePoint p) {
        return engine_.scene().camera().worldToScreen(map().planeToWorld(p));
    }
    engine::Vec2 screenOf(const Cell& cell) {
        return engine_.scene().camera().worldToScreen(cell.transform().position());
    }

    void pointer(engine::PointerEvent::Type type, engine::Vec2 at) {
        engine::PointerEvent event;
        event.type = type;
        event.position = at;
        engine::Input::push(event);
        ticks(1);
    }
    void press(engine::Vec2 at) { pointer(engine::PointerEvent::Type::Down, at); }
    void release(engine::Vec2 at) { pointer(engine::PointerEvent::Type::Up, at); }

    /// Hands a base to an owner as a conquest would (0 neutral, 1 player, 2 bot).
    static void setOwner(Cell& cell, int32_t owner) {
        cell.playerNumber = owner;
        cell.isPlayer = owner != 0;
        cell.isBot = owner == 2;
    }

    engine::Engine engine_;
    platform::MemoryAnalytics* analytics_ = nullptr;
    MainController* controller_ = nullptr;
};

} // namespace game::testing
