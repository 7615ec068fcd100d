#include "app/run_modes.h"

#include "app/autoplay.h"
#include "controllers/bot_policy.h"
#include "engine/data_folder.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "platform/ad_network.h"
#include "platform/analytics.h"
#include "platform/config.h"
#include "platform/prefs_store.h"
#include "platform/save_database.h"
#include "screens/choose_country_main_controller.h"
#include "state/game_instance.h"
#include "state/owner_palette.h"
#include "state/stored_keys.h"

#include <cstdio>
#include <vector>

namespace app {

namespace {

/// The owners' colours of this run: the stored palette (an unusable stored value is logged by its reader and
/// leaves the standard one), or the one --palette names, for this run only and never stored.
void chooseOwnerPalette(const Options& options) {
    game::GameSettings& settings = game::GameInstance::getInstance().gameSettings;
    settings.ownerPalette =
        game::StoredKeys::readOwnerPalette(platform::prefs()).value_or(game::OwnerPalette::Standard);
    if (const auto named = game::paletteFromFlagName(options.palette)) {
        settings.ownerPalette = *named;
    }
}

} // namespace

std::filesystem::path runDataFolder(const Options& options) {
    if (!options.dataDir.empty()) {
        return options.dataDir;
    }
    return options.autoplay ? defaultDataDir() / "autoplay" : defaultDataDir();
}

bool prepareRun(const Options& options, const std::filesystem::path& dataDir,
                std::shared_ptr<platform::SaveDatabase> save) {
    engine::setDataFolder(dataDir);
    platform::setConfig(platform::Config::load(dataDir / platform::Config::kFileName));
    engine::Time::realtimeSinceStartup(); // starts the wall clock that the test run's closing line reports
    if (options.events) {
        const std::vector<platform::AnalyticsEvent> events =
            save ? platform::SqliteAnalytics::read(*save)
                 : platform::SqliteAnalytics::read(dataDir / platform::SaveDatabase::kFileName);
        for (const platform::AnalyticsEvent& event : events) {
            std::printf("%s\n", platform::formatEvent(event).c_str());
        }
        std::fflush(stdout);
        return false;
    }
    // The events go to the save database only when the preference store has it open: a file this run could not
    // use as a store is no place for them either.
    std::unique_ptr<platform::Analytics> service;
    if (save) {
        service = platform::SqliteAnalytics::open(std::move(save));
    }
    if (!service) {
        engine::log::warn("Analytics events of this run are kept in memory only");
    }
    platform::setAnalytics(std::move(service));

    game::GameInstance::TEST_MODE = options.captureLevels;
    game::ChooseCountryMainController::GAME_MODE = options.gameMode;
    chooseOwnerPalette(options);
    // Headless runs cannot press an advert's Skip or Close, so their adverts complete at once unless the settings
    // say otherwise.
    platform::setAds(
        std::make_unique<platform::AdNetwork>(platform::AdSettings::fromConfig(platform::config(), options.headless)));
    if (options.autoplay) {
        // Every autoplay run starts the campaign afresh, at level 0 unless told otherwise.
        game::StoredKeys::storeCurrentLevel(platform::prefs(), options.level.value_or(0));
        if (options.ownCountry) {
            game::StoredKeys::storeCountryIndex(platform::prefs(), *options.ownCountry);
        }
    }
    return true;
}

void startRunModes(const Options& options) {
    game::ChooseCountryMainController::onTestFinished = [] {
        if (engine::Engine::exists()) {
            engine::Engine::get().quit(); // the unattended capture run ends here
        }
    };
    if (!options.autoplay) {
        return;
    }
    engine::GameObject& object = engine::Scene::current().create("Autoplay");
    object.persistent = true;
    auto& autoplay = object.addComponent<Autoplay>();
    autoplay.battleLimit = options.battles.value_or(0);
    if (options.playerPolicy != "scripted") {
        autoplay.playerOpponent = game::opponentNamed(options.playerPolicy);
    }
    if (!options.botPolicy.empty()) {
        game::opponentOverride = game::opponentNamed(options.botPolicy);
    }
    autoplay.report = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
}

} // namespace app
