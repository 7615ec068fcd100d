#include "controllers/main_controller.h"

#include "battle/cell.h"
#include "controllers/base_pick.h"
#include "controllers/battle_recorder.h"
#include "controllers/bot_turn.h"
#include "engine/camera.h"
#include "engine/data_folder.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "mapkit/world_map.h"
#include "platform/analytics.h"
#include "platform/prefs_store.h"
#include "presentation/country_decorator.h"
#include "presentation/sound_effects.h"
#include "state/game_instance.h"
#include "state/stored_keys.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

namespace {

constexpr std::string_view kLevelGrey = "#CCCCCC";
constexpr float kOutlineWidth = 0.02f;
const engine::Color kOutlineColor{0, 0, 0, 1};
// Turns a level's zoom into base size: a zoom of 0.5 gives a scale of 4.
constexpr float kBaseScalePerZoom = 8;
constexpr std::string_view kDefaultPlayerCountry = "Germany"; // the first-run campaign choice
constexpr std::string_view kDefaultEnemyCountry = "France";

/// Bases of these countries stand off their country's centre, in local-plane units.
const std::map<std::string_view, std::pair<float, float>> kCellCorrections{
    {"Costa Rica", {0.001f, 0}},  {"Sweden", {-0.008f, 0}},
    {"Panama", {0, 0.003f}},      {"United Arab Emirates", {0, -0.004f}},
    {"Norway", {-0.017f, 0}},     {"Cameroon", {0.004f, 0}},
    {"Russia", {-0.17f, -0.05f}}, {"Guinea", {0, 0.006f}},
    {"Haiti", {0.002f, 0}},       {"Western Sahara", {0.002f, 0}},
    {"Vietnam", {0.005f, 0}},     {"Croatia", {0, 0.004f}},
    {"Cuba", {0, 0.002f}}};

/// "#RRGGBB" as an opaque colour; the parse result is not needed, so a bad text is plain white.
engine::Color parseHtmlColor(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') {
        return {1, 1, 1, 1};
    }
    unsigned value = static_cast<unsigned>(std::stoul(std::string(text.substr(1)), nullptr, 16));
    // The casts keep the lowest byte of each shift; for #CCCCCC all three channels become 0xCC, or
    // 204.
    return engine::Color::bytes(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                                static_cast<std::uint8_t>(value));
}

} // namespace

MainController::MainController() : gameInstance(&GameInstance::getInstance()) {}

Cell* MainController::cellOf(const engine::Ref<engine::GameObject>& base) {
    // The qualified name is needed: a plain cellOf would find this member and call itself without
    // end.
    return game::cellOf(base);
}

// Gives nullptr both for a country without a base in this level and for a base whose object is
// gone.
Cell* MainController::baseOfCountry(int countryIndex) const {
    auto it = countryIndexToCell.find(countryIndex);
    return it == countryIndexToCell.end() ? nullptr : cellOf(it->second);
}

bool MainController::levelHasCountry(std::string_view name) const {
    // Indexes the level table directly, so currentLevel must be in range; chooseDefaultCountries
    // sees to that before the field is built.
    const auto& level = GameInstance::validCountriesForLevel[static_cast<std::size_t>(gameInstance->currentLevel)];
    return std::find(level.begin(), level.end(), name) != level.end();
}

// Needs a map, which awake has checked. Choices already made are kept and gaps are filled one by
// one, so a chosen country can still meet the default enemy.
void MainController::chooseDefaultCountries() {
    mapkit::WorldMap* worldMap = map.get();
    if (!gameInstance->choosenCountry) {
        gameInstance->choosenCountry = worldMap->getCountry(kDefaultPlayerCountry);
        engine::log::info("World battle started without a campaign: playing as " + std::string(kDefaultPlayerCountry));
    }
    if (!gameInstance->enemyCountry) {
        gameInstance->enemyCountry = worldMap->getCountry(kDefaultEnemyCountry);
        engine::log::info("World battle started without a campaign: the enemy is " + std::string(kDefaultEnemyCountry));
    }
    const int levels = static_cast<int>(GameInstance::validCountriesForLevel.size());
    // Must come before the first lookup by level: labels, surfaces and base sizes all index tables
    // with this number.
    if (gameInstance->currentLevel < 0 || gameInstance->currentLevel >= levels) {
        engine::log::warn("World battle: level " + std::to_string(gameInstance->currentLevel) +
                          " is not a campaign level; playing level 0");
        gameInstance->currentLevel = 0;
    }
}

void MainController::awake() {
    mapkit::WorldMap* worldMap = map.get();
    if (!worldMap) {
        // A scene without a map (a lab) still gets the transfer registry, but no field, bot or outcome.
        engine::log::info("World battle without a map: only the transfer registry runs");
        invokeRepeating(
            "cleanActions", [] { ActionRegistry<WorldBattle>::cleanActions(); }, 0.0f, 2.0f);
        return;
    }
    chooseDefaultCountries();
    if (engine::GameObject* hand = handIcon.get(); hand && gameInstance->currentLevel == 0) {
        hand->setActive(true);
    }
    GameInstance::setCameraPosByLevel(*worldMap, gameInstance->currentLevel);
    fixMap();
    colorAllCountries();
    createFightField();
    framedScreen_.update(engine::Scene::current().camera());
    if (isPortrait(engine::Scene::current().camera())) {
        frameField();
    }

    invokeRepeating(
        "cleanActions", [] { ActionRegistry<WorldBattle>::cleanActions(); }, 0.0f, 2.0f);
    const GameSettings& settings = gameInstance->gameSettings;
    opponent = opponentOverride.value_or(
        opponentForLevel(settings.opponentLevel, settings.risingOpponents, gameInstance->currentLevel));
    const OpponentPlay play = opponentPlay(opponent, BattleKind::World);
    invokeRepeating("makeBotHit", &MainController::makeBotHit, play.firstTurn, play.period);
    invokeRepeating("checkWinner", &MainController::checkWinner, 3.0f, 2.0f);

    // The connections end with the controller; a handler is never called once it has been destroyed.
    hooks_.enter =
        worldMap->onCountryEnter.connect(*this, [this](int country, int region) { onCountryEnter(country, region); });
    hooks_.exit =
        worldMap->onCountryExit.connect(*this, [this](int country, int region) { onCountryExit(country, region); });
    hooks_.up =
        worldMap->onPointerUp.connect(*this, [this](float x, float y, int button) { onMouseRelease(x, y, button); });
    hooks_.down =
        worldMap->onPointerDown.connect(*this, [this](float x, float y, int button) { onMouseDown(x, y, button); });
    engine::Ref<MainController> self(this);
    // A base's disc wins the pointer over the countries under it, for hovering as for pressing and releasing.
    worldMap->pointerOverride = [self](mapkit::PlanePoint p) {
        MainController* c = self.get();
        const mapkit::Country* country = c ? c->countryUnderPointer(p) : nullptr;
        mapkit::WorldMap* m = c ? c->map.get() : nullptr;
        return country && m ? m->getCountryIndex(country) : -1;
    };

    if (GameInstance::TEST_MODE) {
        startRoutine(TakeScreenshotAndShare());
    }

    BattleReplay replay;
    replay.level = gameInstance->currentLevel;
    replay.ownCountry = gameInstance->choosenCountry ? gameInstance->choosenCountry->name : "";
    replay.enemyCountry = gameInstance->enemyCountry ? gameInstance->enemyCountry->name : "";
    replay.enemyDifficultyLevel = settings.enemyDifficultyLevel;
    replay.enemyInitialAmount = settings.enemyInitialAmount;
    replay.enemyProductionSpeed = settings.enemyProductionSpeed;
    replay.enemyMaxAmount = settings.enemyMaxAmount;
    replay.selectedWeapon = settings.selectedWeapon;
    replay.opponentLevel = settings.opponentLevel;
    replay.risingOpponents = settings.risingOpponents;
    replay.opponent = static_cast<int32_t>(opponent);
    BattleRecorder::begin(std::move(replay));
}

void MainController::update() {
    // A phone turned between portrait and landscape (or a resized window) gets the framing of its new shape.
    if (map.get() && framedScreen_.update(engine::Scene::current().camera())) {
        frameField();
    }
    calculateState();
    pictureSpread_.update(allCells, engine::Scene::current().camera());
    if (press_.held() && map.get() && press_.follow(pointerOnScreen())) {
        pressBecameDrag();
    }
    // A chosen base the bot takes sends nothing more for the player, nor does one in a battle already decided.
    if (Cell* chosen = selected_ ? cellOf(attackerCell) : nullptr;
        chosen && (!chosen->isPlayer || chosen->isBot || getGameResult() != GameState::InProgress)) {
        cancelAim(*chosen);
    } else if (selected_ && !chosen) {
        setSelected(false);
        attackerCell = nullptr;
    }
}

engine::Vec2 MainController::pointerOnScreen() const {
    const engine::Vec3 at = map->getPointerLocation();
    return engine::Scene::current().camera().worldToScreen(map->planeToWorld({at.x, at.y}));
}

void MainController::setSelected(bool selected) {
    if (Cell* attacker = cellOf(attackerCell)) {
        attacker->selected = selected;
    }
    selected_ = selected;
}

void MainController::pressBecameDrag() {
    if (!selected_) {
        return;
    }
    Cell* chosen = cellOf(attackerCell);
    Cell* pressed = cellOf(pressedBase_);
    if (!chosen || !pressed) {
        return; // pressed elsewhere: the chosen base's arrow follows, and the release says where it goes
    }
    // A drag from a base of the player's own: the chosen base steps back and the drag goes on from there.
    setSelected(false);
    if (pressed != chosen) {
        chosen->hideArrow();
        attackerCell = &pressed->gameObject();
        pressed->arrowFollowMouse = true;
    }
}

void MainController::frameField() {
    mapkit::WorldMap& worldMap = *map;
    if (isPortrait(engine::Scene::current().camera())) {
        ScreenInsets insets = controlInsets;
        if (engine::GameObject* hand = handIcon.get(); hand && hand->activeSelf()) {
            insets.top = std::max(insets.top, hintInsets.top);
            insets.bottom = std::max(insets.bottom, hintInsets.bottom);
        }
        if (frameBases(worldMap, allCells, insets, 0)) {
            return;
        }
    }
    // The level's own framing, from a fresh view as on creation.
    worldMap.setScreenInsets(0, 0);
    worldMap.clearViewingWindow();
    worldMap.setZoomLevel(1);
    GameInstance::setCameraPosByLevel(worldMap, gameInstance->currentLevel);
}

void MainController::onDestroy() {
    hooks_ = {};
    if (mapkit::WorldMap* worldMap = map.get()) {
        // The map may outlive the controller, so its callback is taken back here.
        worldMap->pointerOverride = nullptr;
    }
    actionList.clear();
}

void MainController::fixMap() {
    mapkit::WorldMap& worldMap = *map;
    for (const mapkit::Country& country : worldMap.countries()) {
        mapkit::LabelSettings* label = worldMap.labelSettings(country.index);
        if (!label) {
            continue;
        }
        if (!levelHasCountry(country.name)) {
            label->visible = false;
        } else if (country.name == "Russia") {
            label->fontSizeOverride = true;
            label->fontSize = 0.6f;
            // Added to the offset the label already has, not set in its place.
            label->offset.x += -0.17f;
            label->offset.y += -0.04f;
        }
    }
    // One redraw after the loop covers all the label changes.
    worldMap.redraw();
}

// Also called on entering and leaving a base's country, so the outline is set again there with the
// same width and colour.
void MainController::drawLevelOutline(int countryIndex) {
    if (mapkit::WorldMap* worldMap = map.get()) {
        worldMap->setCountryOutline(countryIndex, true, nullptr, kOutlineWidth, kOutlineColor, 1, 0);
    }
}

void MainController::colorAllCountries() {
    mapkit::WorldMap& worldMap = *map;
    const engine::Color grey = parseHtmlColor(kLevelGrey);
    std::vector<int> level;
    for (std::string_view name :
         GameInstance::validCountriesForLevel[static_cast<std::size_t>(gameInstance->currentLevel)]) {
        const int index = worldMap.getCountryIndex(name);
        worldMap.setCountrySurface(index, true, grey);
        drawLevelOutline(index);
        level.push_back(index);
    }
    // The battle's countries stand out from the rest of the world, which only frames them.
    worldMap.setFocusCountries(level);
}

// Works in two passes: first each level country gets a role and a flag in the plan, then
// createCell builds from it. The split lets the bot's role be reassigned once all roles are known.
// With neither chosen country in the level, the first level country becomes the player's and the
// second the bot's.
void MainController::createFightField() {
    mapkit::WorldMap& worldMap = *map;
    const std::string ownName = gameInstance->choosenCountry ? gameInstance->choosenCountry->name : "";
    const std::string enemyName = gameInstance->enemyCountry ? gameInstance->enemyCountry->name : "";
    const bool ownListed = levelHasCountry(ownName);
    const bool enemyListed = levelHasCountry(enemyName);
    const mapkit::Country* ownRecord = worldMap.getCountry(ownName);
    const mapkit::Country* enemyRecord = worldMap.getCountry(enemyName);

    struct Planned {
        const mapkit::Country* country;
        bool own;
        bool enemy;
        const mapkit::Country* owner;
    };
    std::vector<Planned> field;
    int64_t cellId = 1;
    for (const mapkit::Country& country : worldMap.countries()) {
        if (!levelHasCountry(country.name)) {
            continue;
        }
        // cellId counts only level countries, so 1 and 2 mean the first and second of them in map
        // order.
        const bool own = country.name == ownName || (!ownListed && cellId == 1);
        // Both flags can be true: if the enemy is the first level country and the player's country
        // is not listed, that base is own and enemy at once, and createCell then gives it to the
        // player.
        const bool enemy = country.name == enemyName || (!enemyListed && cellId == 2);
        const mapkit::Country* owner = &country;
        if (!ownListed && own) {
            owner = ownRecord;
        } else if (!enemyListed && enemy && !own) {
            // The player's base keeps its own flag even when it also falls on the bot's stand-in position.
            owner = enemyRecord;
        }
        // If the owner's record is null, the country the base stands on serves as owner.
        field.push_back({&country, own, enemy, owner ? owner : &country});
        ++cellId;
    }
    // The rules above leave no bot base when the player's base takes the bot's place; without a bot base a level
    // would be won with no fight, so the first neutral base takes the bot's role and the enemy's flag.
    const bool hasBot = std::any_of(field.begin(), field.end(), [](const Planned& p) { return p.enemy && !p.own; });
    if (!hasBot) {
        auto neutral = std::find_if(field.begin(), field.end(), [](const Planned& p) { return !p.own && !p.enemy; });
        if (neutral != field.end()) {
            neutral->enemy = true;
            neutral->owner = enemyRecord ? enemyRecord : neutral->country;
            engine::log::info("World battle: no base falls to the bot at level " +
                              std::to_string(gameInstance->currentLevel) + "; " + neutral->country->name +
                              " becomes the bot's");
        }
    }
    cellId = 1;
    for (const Planned& p : field) {
        createCell(*p.country, cellId, p.own, p.enemy, *p.owner);
        ++cellId;
    }
}

void MainController::createCell(const mapkit::Country& country, int64_t cellId, bool ownCountry, bool enemyCountry,
                                const mapkit::Country& ownerCountry) {
    mapkit::WorldMap& worldMap = *map;
    const float zoom = GameInstance::zoomLevels[static_cast<std::size_t>(gameInstance->currentLevel)];
    engine::GameObject& base = engine::Scene::current().instantiate(cellTemplate);
    base.transform().setParent(&worldMap.transform(), true);
    base.transform().localPosition = calculateCellPosition(country);
    base.transform().localScale = base.transform().localScale * (zoom * kBaseScalePerZoom);

    auto decorate = [&](const mapkit::Country& c) { return std::make_shared<CountryDecorator>(&worldMap, &c); };
    Cell* cell = base.getComponent<Cell>();
    if (!cell) {
        engine::log::error("World battle: the cell template carries no Cell; " + country.name + " gets no base");
        engine::Scene::current().destroy(base);
        return;
    }
    cell->id = cellId;
    cell->entityDecorator = decorate(country);
    cell->scale = zoom * kBaseScalePerZoom;
    const GameSettings& settings = gameInstance->gameSettings;
    if (ownCountry) {
        cell->isPlayer = true;
        cell->isBot = false;
        cell->playerNumber = 1;
        cell->amount = 25; // more than the setup's 20: the player starts ahead
        cell->cellSetup = std::make_shared<CellSetup>(20, 3, 50);
    } else if (enemyCountry) {
        cell->isPlayer = true;
        cell->isBot = true;
        cell->playerNumber = 2;
        cell->amount = settings.enemyInitialAmount;
        cell->cellSetup = std::make_shared<CellSetup>(settings.enemyInitialAmount, settings.enemyProductionSpeed,
                                                      settings.enemyMaxAmount);
        botMaxSimultanouesHits = 2;
    } else {
        cell->isPlayer = false;
        cell->isBot = false;
        cell->amount = 10;
        cell->cellSetup = std::make_shared<CellSetup>(10, 1, 20);
    }
    cell->cellSetup->entityDecorator = decorate(ownerCountry);
    cell->onCaptured = SoundEffects::takeoverSound(*cell);
    engine::Ref<engine::GameObject> handle(base);
    countryIndexToCell[worldMap.getCountryIndex(&country)] = handle;
    allCells.push_back(handle);
}

engine::Vec3 MainController::calculateCellPosition(const mapkit::Country& country) {
    engine::Vec3 position{country.centre.x, country.centre.y, 0};
    // Sweden's base, for example, has 0.008 taken off its x; countries without an entry stay on
    // their centre.
    if (auto it = kCellCorrections.find(country.name); it != kCellCorrections.end()) {
        position.x += it->second.first;
        position.y += it->second.second;
    }
    return position;
}

const mapkit::Country* MainController::countryUnderPointer(mapkit::PlanePoint planePoint) const {
    mapkit::WorldMap* worldMap = map.get();
    if (!worldMap) {
        return nullptr;
    }
    const Cell* base =
        baseAtPointer(allCells, worldMap->planeToWorld(planePoint), fingertipRadius(engine::Scene::current().camera()));
    // baseAtPointer skips bases without a decorator, so entityDecorator is set here.
    const mapkit::Country* country = base ? base->entityDecorator->country : nullptr;
    return country ? country : worldMap->getCountryAt(planePoint);
}

void MainController::onCountryEnter(int countryIndex, int /*regionIndex*/) {
    if (BattleRecorder::replaying) {
        return;
    }
    Cell* entered = baseOfCountry(countryIndex);
    if (!entered) {
        return;
    }
    entered->hover();
    if (Cell* attacker = cellOf(attackerCell)) {
        if (attacker != entered) {
            attacker->correctArrow(entered->gameObject());
        } else {
            attacker->arrowFollowMouse = true;
        }
    }
    drawLevelOutline(countryIndex);
    currentHoveredCountryIndex = countryIndex;
}

void MainController::onCountryExit(int countryIndex, int /*regionIndex*/) {
    if (BattleRecorder::replaying) {
        return;
    }
    Cell* left = baseOfCountry(countryIndex);
    if (!left) {
        return;
    }
    if (Cell* attacker = cellOf(attackerCell); attacker && countryIndex == currentHoveredCountryIndex) {
        attacker->arrowFollowMouse = true;
    }
    left->unhover();
    drawLevelOutline(countryIndex);
}

void MainController::onMouseDown(float /*x*/, float /*y*/, int /*buttonIndex*/) {
    if (BattleRecorder::replaying) {
        return;
    }
    mapkit::WorldMap* worldMap = map.get();
    if (!worldMap) {
        return;
    }
    const engine::Vec3 at = worldMap->getPointerLocation();
    press_.down(pointerOnScreen());
    const mapkit::Country* country = countryUnderPointer({at.x, at.y});
    Cell* base = country ? baseOfCountry(worldMap->getCountryIndex(country)) : nullptr;
    if (selected_ && cellOf(attackerCell)) {
        // A base is chosen: this press is either the tap that says where its units go or the start of a drag.
        pressedBase_ = base && base->isPlayer && !base->isBot ? &base->gameObject() : nullptr;
        return;
    }
    if (!country) {
        return;
    }
    setSelected(false);
    attackerCell = nullptr;
    if (!base) {
        return;
    }
    if (base->isPlayer && !base->isBot) {
        attackerCell = &base->gameObject();
        base->arrowFollowMouse = true;
    }
}

void MainController::cancelAim(Cell& attacker) {
    setSelected(false);
    attacker.hideArrow();
    attackerCell = nullptr;
}

void MainController::launchAttack(Cell& attacker, Cell& target, int targetCountryIndex) {
    setSelected(false);
    sendUnits(attacker, target);
    attackerCell = nullptr;
    onCountryExit(targetCountryIndex, 0);
}

void MainController::onMouseRelease(float /*x*/, float /*y*/, int /*buttonIndex*/) {
    if (BattleRecorder::replaying) {
        return;
    }
    mapkit::WorldMap* worldMap = map.get();
    const bool tap = worldMap && press_.up(pointerOnScreen());
    pressedBase_ = nullptr;
    if (getGameResult() != GameState::InProgress) {
        return;
    }
    Cell* attacker = cellOf(attackerCell);
    if (!attacker || !worldMap) {
        return;
    }
    if (!attacker->isPlayer || attacker->isBot) {
        // Taken by the bot while the player dragged from it: it sends nothing for the player.
        cancelAim(*attacker);
        return;
    }
    const engine::Vec3 at = worldMap->getPointerLocation();
    const mapkit::Country* country = countryUnderPointer({at.x, at.y});
    Cell* target = nullptr;
    int index = -1;
    if (country && levelHasCountry(country->name)) {
        index = worldMap->getCountryIndex(country);
        const int own = attacker->entityDecorator ? worldMap->getCountryIndex(attacker->entityDecorator->country) : -1;
        if (index == own) {
            if (tap && tapToSelect && !selected_) {
                // A tap on the player's own base chooses it: its arrow follows the pointer to the next tap.
                setSelected(true);
                engine::log::info("Base " + attacker->entityDecorator->country->name + " chosen by a tap");
                return;
            }
            cancelAim(*attacker); // a drag back onto its start, or a second tap on the chosen base
            onCountryExit(index, 0);
            return;
        }
        target = baseOfCountry(index);
    }
    if (!target) {
        cancelAim(*attacker);
        return;
    }
    launchAttack(*attacker, *target, index);
}

void MainController::sendUnits(Cell& attacker, Cell& target) {
    BattleRecorder::launch(attacker, target);
    attacker.hitAndHideArrow(target.gameObject());
    if (engine::GameObject* hand = handIcon.get(); hand && hand->activeSelf()) {
        hand->setActive(false);
    }
}

bool MainController::replayLaunch(int32_t source, int32_t target) {
    Cell* from = cellWithId(allCells, source);
    Cell* to = cellWithId(allCells, target);
    if (!from || !to) {
        return false;
    }
    sendUnits(*from, *to);
    return true;
}

void MainController::makeBotHit() {
    if (getGameResult() != GameState::InProgress) {
        return;
    }
    if (opponent == Opponent::Classic) {
        makeBotTurn(allCells, botMaxSimultanouesHits);
        return;
    }
    const OpponentPlay play = opponentPlay(opponent, BattleKind::World);
    takePolicyTurn(play.policy, allCells, actionList, launchPosition, 2, play.maxLaunches, play.limits);
}

// A side is alive while it holds a base or still has a transfer in the list, so a player whose
// last base fell can still win with units in flight. Neutral bases do not count. If neither side
// has anything left, the result is BotWon.
MainController::GameState MainController::getGameResult() const {
    bool hasPlayer = false;
    bool hasBot = false;
    for (const auto& handle : allCells) {
        const Cell* cell = cellOf(handle);
        if (cell && cell->isPlayer) {
            (cell->isBot ? hasBot : hasPlayer) = true;
        }
    }
    for (const auto& action : actionList) {
        (action->fromPlayerNumber == 1 ? hasPlayer : hasBot) = true;
    }
    if (hasPlayer && hasBot) {
        return GameState::InProgress;
    }
    return hasPlayer ? GameState::PlayerWon : GameState::BotWon;
}

void MainController::checkWinner() {
    const GameState result = getGameResult();
    if (result == GameState::InProgress) {
        return;
    }
    const bool won = result == GameState::PlayerWon;
    const auto report = [won] {
        platform::analytics().customEvent("Game Result", {{"Game Result", won ? "Player Won" : "Player Lost"}});
    };
    if (!actionList.empty()) {
        report();
        return; // asked again in 2 s, until the last transfers have landed and been pruned
    }
    // Asked once: the next scene may wait for the player (the result panel), and the win must not count twice.
    cancelInvoke("checkWinner");
    // The progress is written before the event: on a nearly full disk the level must get the room first.
    storeOutcome(won);
    report();
    engine::SceneManager::loadScene("ChooseCountry");
}

bool MainController::countOutcomeOnLeave() {
    const GameState result = getGameResult();
    if (result == GameState::InProgress) {
        return false;
    }
    // The outcome is final: the losing side has neither a base nor units in flight. The check that would count it
    // once the winner's last units have landed must not count it a second time.
    cancelInvoke("checkWinner");
    const bool won = result == GameState::PlayerWon;
    storeOutcome(won); // before the event, as above
    platform::analytics().customEvent("Game Result", {{"Game Result", won ? "Player Won" : "Player Lost"}});
    return true;
}

void MainController::storeOutcome(bool won) {
    if (won) {
        ++gameInstance->currentLevel;
        const int levels = static_cast<int>(GameInstance::validCountriesForLevel.size());
        if (gameInstance->currentLevel >= levels) {
            // The campaign starts over against the next enemy. Both values are stored as one: a crash between two
            // writes would leave level 0 against the same enemy, and the player would replay the whole pass.
            gameInstance->currentLevel = 0;
            StoredKeys::storeCurrentLevelAndEnemyIndex(platform::prefs(), 0, gameInstance->currentEnemyIndex + 1);
        } else {
            StoredKeys::storeCurrentLevel(platform::prefs(), gameInstance->currentLevel);
        }
    }
}

engine::Routine MainController::TakeScreenshotAndShare() {
    // Bases made in the creation handler start on a later tick; the picture waits until they show their owners
    // and counts (a started base runs its production timer).
    auto fieldStarted = [this] {
        return std::all_of(allCells.begin(), allCells.end(), [](const auto& handle) {
            const Cell* cell = cellOf(handle);
            return !cell || cell->isInvoking("increaseAmount");
        });
    };
    while (!fieldStarted()) {
        co_await engine::nextFrame();
    }
    co_await engine::endOfFrame();
    namespace fs = std::filesystem;
    const fs::path file =
        (engine::dataFolder() / ".." / "test_result" / ("img_" + std::to_string(gameInstance->currentLevel) + ".png"))
            .lexically_normal();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        engine::log::error("Level capture: cannot create " + file.parent_path().string() + ": " + ec.message());
    }
    // A picture that cannot be written is logged and the run goes on, so an unattended run always ends.
    if (engine::Engine::exists() && engine::Engine::get().capture(file.string())) {
        engine::log::info("Level capture written to " + file.string());
    } else {
        engine::log::error("Level capture of level " + std::to_string(gameInstance->currentLevel) +
                           " could not be written to " + file.string());
    }
    ++gameInstance->currentLevel;
    StoredKeys::storeCurrentLevel(platform::prefs(), gameInstance->currentLevel);
    engine::SceneManager::loadScene("ChooseCountry");
}

engine::Vec3 MainController::aimPoint(const Cell& cell) {
    return cell.picturePosition();
}

} // namespace game
