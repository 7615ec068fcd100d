/*
 * Turns the stored campaign position into what the screen shows, then hands the player's choice to
 * the battle through the shared GameInstance and the preferences. In a normal run awake reads the
 * level and enemy index, brings both into range, and only then picks the two countries, because
 * the later steps index the level and country tables without checking. The enemy is chosen after
 * the player's country, the next enemy after the enemy, and the map is painted and framed last.
 * Afterwards the buttons change only the player's country until startGame stores it and requests a
 * scene.
 */
#include "screens/choose_country_main_controller.h"

#include "ads/interstitial_ads.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "mapkit/world_map.h"
#include "platform/analytics.h"
#include "platform/prefs_store.h"
#include "state/game_instance.h"
#include "state/stored_keys.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

namespace game {

namespace {

// Both the resting colour of every campaign country and the second colour of the blink, so the
// current level blinks against the same grey as its neighbours.
const engine::Color kLevelGrey = engine::Color::bytes(0xCC, 0xCC, 0xCC);
const engine::Color kBlinkGrey{0.5f, 0.5f, 0.5f, 1};
constexpr float kBlinkSeconds = 100;
constexpr float kBlinkSpeed = 1.5f;
const engine::Color kLevelOutline = engine::Color::bytes(255, 200, 60);
constexpr float kLevelOutlinePixels = 3;

// Gives the flag for a country's iso code, lower-cased to match the resource path: "DE" loads
// "flags/w1280/de". A null country or an empty code gives no texture. The cast to unsigned char is
// needed because std::tolower is undefined for negative values, which a plain char can hold.
std::shared_ptr<engine::Texture> flagOf(const mapkit::Country* country) {
    if (!country || country->iso.empty()) {
        return nullptr;
    }
    std::string code = country->iso;
    for (char& ch : code) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return engine::Resources::loadTexture("flags/w1280/" + code);
}

// Lives outside the controller, so the warning is logged once per process and not again each time
// the screen is created.
bool missingAdsLogged = false;

} // namespace

// Asks the scene's map when there is one and otherwise searches the shared map data by exact name,
// so the panels can be filled even without a map. An unknown name in the shared data gives
// nullptr, which showCountry and chooseEnemyCountry both accept.
const mapkit::Country* ChooseCountryMainController::countryByName(std::string_view name) const {
    if (const mapkit::WorldMap* worldMap = map.get()) {
        return worldMap->getCountry(name);
    }
    for (const mapkit::Country& country : mapkit::WorldMap::sharedData()->countries) {
        if (country.name == name) {
            return &country;
        }
    }
    return nullptr;
}

void ChooseCountryMainController::awake() {
    gameInstance = &GameInstance::getInstance();
    platform::PrefsStore& store = platform::prefs();
    const int32_t levels = static_cast<int32_t>(GameInstance::validCountriesForLevel.size());
    // A test run past the last level ends here: the level goes back to 0 in the preferences and in
    // memory, so the next run starts afresh, and the early return leaves panels, adverts and map
    // untouched.
    if (GameInstance::TEST_MODE) {
        if (gameInstance->currentLevel >= levels) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(engine::Time::realtimeSinceStartup()));
            engine::log::info(std::string("Test Finished in ") + seconds + "s");
            StoredKeys::storeCurrentLevel(store, 0);
            gameInstance->currentLevel = 0;
            if (onTestFinished) {
                onTestFinished();
            }
            return;
        }
        startGame(); // the battle starts after this frame; the steps below still choose its countries
    }
    // A stored value of another kind or out of its range is logged by the reader and left unused.
    if (const auto level = StoredKeys::readCurrentLevel(store)) {
        // Without a readable stored level the one already in GameInstance stays, so the range
        // check below covers both sources.
        gameInstance->currentLevel = *level;
    }
    if (gameInstance->currentLevel < 0 || gameInstance->currentLevel >= levels) {
        engine::log::warn("Stored \"currentLevel\" " + std::to_string(gameInstance->currentLevel) +
                          " is not a campaign level; playing level 0");
        gameInstance->currentLevel = 0;
    }
    if (const auto enemy = StoredKeys::readCurrentEnemyIndex(store)) {
        currentEnemyIndex = *enemy;
    }
    // Both ends are checked because the index goes straight into allCountries: with ten entries 0
    // to 9 pass, while 10 or -1 restarts the sequence at 0.
    if (currentEnemyIndex >= static_cast<int32_t>(allCountries.size()) || currentEnemyIndex < 0) {
        currentEnemyIndex = 0;
    }

    engine::GameObject* ads = engine::Scene::current().findWithTag("Ads");
    adsController = ads;
    interstitialAds = ads ? ads->getComponent<InterstitialAds>() : nullptr;
    if (InterstitialAds* interstitial = interstitialAds.get()) {
        interstitial->onCampaignScreen = true; // adverts missed before may be shown now
    }
    if (!interstitialAds && !missingAdsLogged) {
        missingAdsLogged = true;
        engine::log::warn("Campaign screen: no \"Ads\" object with interstitials; the screen runs without adverts");
    }
    // The count is tested before it is raised: a visit that finds 0 asks for no advert and leaves
    // 1, and the next visit finds 1 and asks for one. Test runs ask for none but still count.
    if (gameInstance->amountOfPlayedGames % 2 == 1 && !GameInstance::TEST_MODE) {
        if (InterstitialAds* interstitial = interstitialAds.get()) {
            interstitial->ShowInterstitialAd();
        }
    }
    ++gameInstance->amountOfPlayedGames;
    // Published before the enemy is chosen; chooseEnemyCountry writes it again if it has to skip
    // the player's own country.
    gameInstance->currentEnemyIndex = currentEnemyIndex;

    setOwnCountry(StoredKeys::readCountryIndex(store).value_or(0));
    chooseEnemyCountry();
    setNextEnemyCountry();
    colorMap();
    if (mapkit::WorldMap* worldMap = map.get()) {
        // The region's camera position is set first, since frameCurrentLevel starts from the
        // viewing window it finds and narrows or widens that.
        GameInstance::setCameraPosByHighLevel(*worldMap, GameInstance::getHighLevel(gameInstance->currentLevel));
        frameCurrentLevel();
    }
}

void ChooseCountryMainController::onDestroy() {
    // The "Ads" object stays for the next scene, a battle: no advert may cover it.
    if (InterstitialAds* interstitial = interstitialAds.get()) {
        interstitial->onCampaignScreen = false;
    }
}

// Unites the main-region bounds of the level's countries and centres the viewing window on them.
// Names that give no country or no regions are left out of both the bounds and the outlines; if
// none remain, the window, outlines and focus stay as they were.
void ChooseCountryMainController::frameCurrentLevel() {
    mapkit::WorldMap* worldMap = map.get();
    if (!worldMap || !worldMap->hasViewingWindow()) {
        return;
    }
    std::optional<mapkit::PlaneRect> level;
    std::vector<int> indices;
    for (std::string_view name :
         GameInstance::validCountriesForLevel[static_cast<std::size_t>(gameInstance->currentLevel)]) {
        const int index = worldMap->getCountryIndex(name);
        const mapkit::Country* country = worldMap->getCountry(index);
        if (country && !country->regions.empty()) {
            // Main regions only: France's overseas departments are not part of a European level.
            const mapkit::PlaneRect& bounds = country->regions.front().bounds;
            level = level ? mapkit::unite(*level, bounds) : bounds;
            indices.push_back(index);
        }
    }
    if (!level) {
        return;
    }
    // The frame moves to have the level in its middle. It keeps the region's size, so the screen still shows the
    // neighbourhood, but no more than twice the level's, and never less than the level with a margin.
    const mapkit::PlaneRect region = worldMap->viewingWindow();
    // For a region 100 wide, a level 20 wide gives min(100, 40) = 40, twice the level; a level 90
    // wide gives min(100, 180) = 100, raised to 117 by the margin. Height is worked out
    // separately, so the window's proportions can differ from the region's.
    const float width = std::max(std::min(region.width, level->width * 2), level->width * 1.3f);
    const float height = std::max(std::min(region.height, level->height * 2), level->height * 1.3f);
    const mapkit::PlanePoint centre = mapkit::rectCentre(*level);
    worldMap->setViewingWindow({centre.x - width * 0.5f, centre.y - height * 0.5f, width, height});

    // An outline of a few pixels whatever the zoom and however the screen changes size (a browser's page starts on
    // a small canvas), and the level lifted above the dimmed rest of the map.
    for (int index : indices) {
        worldMap->setCountryOutlinePixels(index, true, kLevelOutlinePixels, kLevelOutline);
    }
    worldMap->dimUnfocused = 0.22f; // gently: the conquered flags are the player's pride
    worldMap->setFocusCountries(indices);
}

void ChooseCountryMainController::startGame() {
    platform::analytics().customEvent("Level Start",
                                      {{"Level Start", "level " + std::to_string(gameInstance->currentLevel)}});
    // The choice is stored here and not while stepping through the list, so leaving the screen
    // without a battle keeps the earlier stored country.
    StoredKeys::storeCountryIndex(platform::prefs(), currentCountryIndex);
    if (GAME_MODE == "province") {
        engine::SceneManager::loadScene("SingleCountry");
        gameInstance->gameMode = GameInstance::GameMode::SINGLE_COUNTRY;
    } else {
        gameInstance->gameMode = GameInstance::GameMode::MULTI_COUNTRY;
        engine::SceneManager::loadScene("MainScene");
    }
}

void ChooseCountryMainController::nextCountry() {
    const int32_t last = static_cast<int32_t>(countries.size()) - 1;
    // Wraps from the last entry, 10, to 0; previousCountry does the reverse.
    currentCountryIndex = currentCountryIndex < last ? currentCountryIndex + 1 : 0;
    setOwnCountry(currentCountryIndex);
    forgetProvinceProgress();
}

void ChooseCountryMainController::previousCountry() {
    currentCountryIndex =
        currentCountryIndex <= 0 ? static_cast<int32_t>(countries.size()) - 1 : currentCountryIndex - 1;
    setOwnCountry(currentCountryIndex);
    forgetProvinceProgress();
}

void ChooseCountryMainController::forgetProvinceProgress() {
    // The province battle fights the country its last win moved on to; once the player picks another country of
    // their own, that one is fought instead.
    gameInstance->singleChosenCountry = nullptr;
}

// Updates the index, GameInstance and the panel together, so callers need not keep them in step.
// Nothing is written to the preferences. The chosen country can be null if its name is not found,
// and the panel then keeps its old content.
void ChooseCountryMainController::setOwnCountry(int32_t countryIndex) {
    if (countryIndex < 0 || countryIndex >= static_cast<int32_t>(countries.size())) {
        engine::log::warn("Stored \"countryIndex\" " + std::to_string(countryIndex) +
                          " names no playable country; playing " + std::string(countries[0]));
        countryIndex = 0;
    }
    currentCountryIndex = countryIndex;
    gameInstance->choosenCountry = countryByName(countries[static_cast<std::size_t>(countryIndex)]);
    showCountry(gameInstance->choosenCountry, ownCountryObj.get());
}

// One step is enough to avoid the player's country, because no name occurs twice in allCountries.
// A player with Germany at index 0 meets France at 1; one with Finland at the last index, 9, wraps
// to Germany. The moved index is copied to GameInstance so the battle sees the same position.
void ChooseCountryMainController::chooseEnemyCountry() {
    std::string_view name = allCountries[static_cast<std::size_t>(currentEnemyIndex)];
    if (gameInstance->choosenCountry && name == gameInstance->choosenCountry->name) {
        currentEnemyIndex =
            currentEnemyIndex + 1 < static_cast<int32_t>(allCountries.size()) ? currentEnemyIndex + 1 : 0;
        gameInstance->currentEnemyIndex = currentEnemyIndex;
        name = allCountries[static_cast<std::size_t>(currentEnemyIndex)];
    }
    gameInstance->enemyCountry = countryByName(name);
    showCountry(gameInstance->enemyCountry, enemyCountryObj.get());
}

void ChooseCountryMainController::setNextEnemyCountry() {
    // Counts from the index after any skip made by chooseEnemyCountry, so it must run after that.
    const int32_t next = currentEnemyIndex + 1 < static_cast<int32_t>(allCountries.size()) ? currentEnemyIndex + 1 : 0;
    showCountry(countryByName(allCountries[static_cast<std::size_t>(next)]), nextEnemyCountryObj.get());
}

void ChooseCountryMainController::showCountry(const mapkit::Country* country, engine::GameObject* panel) {
    if (!country || !panel) {
        return;
    }
    const auto images = panel->getComponentsInChildren<engine::TextureImage>();
    // The flag goes into the second image, so a panel with fewer than two is left without one; the
    // name is set independently of that.
    if (images.size() > 1) {
        images[1]->texture = flagOf(country);
    }
    if (auto* name = panel->getComponentInChildren<engine::Text>()) {
        name->text = country->name;
    }
}

// Paints in three passes whose order matters, since a later one covers an earlier: grey for every
// level's countries, the player's flag for levels already won, then the blink for the current one.
// At level 2, levels 0 and 1 carry the flag and level 2 blinks; at level 0 no flags are painted.
void ChooseCountryMainController::colorMap() {
    mapkit::WorldMap* worldMap = map.get();
    if (!worldMap) {
        return;
    }
    for (const auto& level : GameInstance::validCountriesForLevel) {
        for (std::string_view name : level) {
            worldMap->setCountrySurface(name, true, kLevelGrey);
        }
    }
    const auto flag = flagOf(gameInstance->choosenCountry);
    for (int32_t level = 0; level < gameInstance->currentLevel; ++level) {
        for (std::string_view name : GameInstance::validCountriesForLevel[static_cast<std::size_t>(level)]) {
            worldMap->setCountrySurface(worldMap->getCountryIndex(name), true, engine::Color{1, 1, 1, 1}, flag, true);
        }
    }
    for (std::string_view name :
         GameInstance::validCountriesForLevel[static_cast<std::size_t>(gameInstance->currentLevel)]) {
        worldMap->blinkCountry(name, kBlinkGrey, kLevelGrey, kBlinkSeconds, kBlinkSpeed);
    }
}

} // namespace game
