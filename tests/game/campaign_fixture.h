/*
 * Drives the country-choice screen in tests without a window. The constructor swaps the
 * process-wide prefs, analytics and ads for test versions, resets the shared game state and
 * registers the scenes. A test then calls enter() to load the screen, moves time on with frames()
 * or seconds(), and reads results through settings(), panelName() and events(). The destructor
 * clears the same globals, because they outlive the fixture object and would leak into the next
 * test.
 */
#pragma once

#include "app/campaign_scene.h"
#include "app/world_battle_scenes.h"
#include "battle/action_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "mapkit/world_map.h"
#include "platform/ad_network.h"
#include "platform/analytics.h"
#include "platform/memory_prefs_store.h"
#include "platform/prefs_store.h"
#include "presentation/dont_destroy_on_load_unload.h"
#include "screens/choose_country_main_controller.h"
#include "screens/settings_controller.h"
#include "state/game_instance.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace game::testing {

/// The real "ChooseCountry" scene headless, one tick per displayed frame, with an in-memory store and analytics
/// and a simulated ad network whose loads take 1.5 s.
class CampaignFixture : public ::testing::Test {
protected:
    explicit CampaignFixture(platform::AdSettings ads = {})
        : engine_{engine::EngineConfig{.headless = true, .render = false, .fixedDt = engine::kTickSeconds}} {
        resetInstance();
        platform::setPrefs(std::make_unique<platform::MemoryPrefsStore>());
        auto analytics = std::make_unique<platform::MemoryAnalytics>();
        // Taken before the move, which leaves the local pointer null. The platform owns the
        // object, so analytics_ is only borrowed and is valid until the destructor calls
        // setAnalytics(nullptr).
        analytics_ = analytics.get();
        platform::setAnalytics(std::move(analytics));
        platform::setAds(std::make_unique<platform::AdNetwork>(ads));
        DontDestroyOnLoadUnload::obj = nullptr;
        app::registerWorldBattleScenes();
        app::registerCampaignScene();
    }
    ~CampaignFixture() override {
        // The action list is static, so entries left by a battle would still be there for the next
        // test in this process.
        ActionRegistry<WorldBattle>::actionList.clear();
        resetInstance();
        platform::setAds(nullptr);
        platform::setPrefs(nullptr);
        platform::setAnalytics(nullptr);
    }
    static void resetInstance() {
        GameInstance& g = GameInstance::getInstance();
        g.choosenCountry = g.enemyCountry = nullptr;
        g.currentLevel = g.currentEnemyIndex = g.amountOfPlayedGames = 0;
        g.gameSettings = GameSettings{};
        GameInstance::TEST_MODE = false;
    }

    /// Loads the campaign screen and runs two frames: built in the first, created in the second.
    ChooseCountryMainController& enter() {
        engine::SceneManager::loadScene("ChooseCountry");
        frames(2);
        auto found = engine_.scene().componentsOfType<ChooseCountryMainController>();
        EXPECT_EQ(found.size(), 1u);
        return *found.front();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine_.frame();
        }
    }
    // Rounds to whole frames at 60 per second: 1.5 s gives 90.5, which the cast cuts to 90.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    // Dereferences the tagged object at once, so the campaign scene must already be loaded through
    // enter().
    SettingsController& settings() {
        return *engine_.scene().findWithTag("SettingsController")->getComponent<SettingsController>();
    }
    // Identifies a panel by the first Text found in its children; a panel without one gives an
    // empty name.
    static std::string panelName(const engine::Ref<engine::GameObject>& panel) {
        auto* text = panel->getComponentInChildren<engine::Text>();
        return text ? text->text : "";
    }
    int events(std::string_view name) const {
        auto all = analytics_->events();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const auto& e) { return e.name == name; }));
    }

    engine::Engine engine_;
    platform::MemoryAnalytics* analytics_ = nullptr;
};

} // namespace game::testing
