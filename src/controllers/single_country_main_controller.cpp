#include "controllers/single_country_main_controller.h"

#include "battle/cell.h"
#include "controllers/base_pick.h"
#include "controllers/battle_recorder.h"
#include "controllers/bot_turn.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "mapkit/world_map.h"
#include "presentation/province_decorator.h"
#include "presentation/sound_effects.h"
#include "state/game_instance.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace game {

namespace {

const engine::Color kProvinceGrey = engine::Color::bytes(0xCC, 0xCC, 0xCC); // "#CCCCCC"
// Bases grow with the zoom the country is framed at, so they keep their proportion to the view: a
// zoomLevel of 0.05 gives a factor of 0.4, one of 0.1 gives 0.8.
constexpr float kBaseScalePerZoom = 8;
constexpr float kFlightSeconds = 1.5f;
constexpr std::string_view kDefaultPlayerCountry = "Germany";
constexpr std::string_view kDefaultEnemyCountry = "Italy";

} // namespace

void SingleCountryMainController::awake() {
    gameInstance = &GameInstance::getInstance();
    // Launches join this battle's transfers also when the scene was started by name, without the campaign screen.
    gameInstance->gameMode = GameInstance::GameMode::SINGLE_COUNTRY;
    mapkit::WorldMap* worldMap = map.get();
    if (!worldMap) {
        // A scene without a map (a lab) still gets the transfer registry, but no field, bot or outcome.
        engine::log::info("Province battle without a map: only the transfer registry runs");
        clockRunning_ = true; // no camera flight to wait for
        invokeRepeating(
            "cleanActions", [] { ActionRegistry<ProvinceBattle>::cleanActions(); }, 0.0f, 2.0f);
        return;
    }
    // Looked up by name, then by index, in this scene's map.
    auto lookUp = [worldMap](std::string_view name) { return worldMap->getCountry(worldMap->getCountryIndex(name)); };
    if (!gameInstance->enemyCountry) {
        gameInstance->enemyCountry = lookUp(kDefaultEnemyCountry);
        gameInstance->choosenCountry = lookUp(kDefaultPlayerCountry);
        engine::log::info("Province battle started without a campaign: " + std::string(kDefaultPlayerCountry) +
                          " against " + std::string(kDefaultEnemyCountry));
    }
    if (!gameInstance->choosenCountry) {
        engine::log::warn("Province battle: no country chosen; fighting in " + std::string(kDefaultPlayerCountry));
        gameInstance->choosenCountry = lookUp(kDefaultPlayerCountry);
    }
    // A won battle stored the country to fight next; otherwise the player's own country is fought.
    const mapkit::Country* fought =
        gameInstance->singleChosenCountry ? gameInstance->singleChosenCountry : gameInstance->choosenCountry;
    currentCountryIndex = fought ? worldMap->getCountryIndex(fought->name) : -1;
    gameInstance->singleChosenCountry = worldMap->getCountry(currentCountryIndex);
    loadCountry();

    // The connections end with the controller; a handler is never called once it has been destroyed.
    hooks_.enter = worldMap->onProvinceEnter.connect(
        *this, [this](int province, int region) { onProvinceEnter(province, region); });
    hooks_.up =
        worldMap->onPointerUp.connect(*this, [this](float x, float y, int button) { onMouseRelease(x, y, button); });
    hooks_.down =
        worldMap->onPointerDown.connect(*this, [this](float x, float y, int button) { onMouseDown(x, y, button); });
    engine::Ref<SingleCountryMainController> self(this);
    // A base's disc, where it is drawn, wins the pointer over the provinces under it, for hovering as for pressing.
    worldMap->provinceOverride = [self](mapkit::PlanePoint p) {
        SingleCountryMainController* c = self.get();
        const mapkit::Province* province = c ? c->provinceUnderPointer(p) : nullptr;
        mapkit::WorldMap* m = c ? c->map.get() : nullptr;
        return province && m ? m->getProvinceIndex(province) : -1;
    };

    const GameSettings& settings = gameInstance->gameSettings;
    BattleReplay replay;
    replay.province = true;
    replay.ownCountry = gameInstance->choosenCountry ? gameInstance->choosenCountry->name : "";
    replay.enemyCountry = gameInstance->enemyCountry ? gameInstance->enemyCountry->name : "";
    replay.provinceCountry = gameInstance->singleChosenCountry ? gameInstance->singleChosenCountry->name : "";
    replay.enemyDifficultyLevel = settings.enemyDifficultyLevel;
    replay.enemyInitialAmount = settings.enemyInitialAmount;
    replay.enemyProductionSpeed = settings.enemyProductionSpeed;
    replay.enemyMaxAmount = settings.enemyMaxAmount;
    replay.selectedWeapon = settings.selectedWeapon;
    replay.opponentLevel = settings.opponentLevel;
    replay.risingOpponents = settings.risingOpponents;
    // The same choice the clock's start makes.
    replay.opponent =
        static_cast<int32_t>(opponentOverride.value_or(opponentForLevel(settings.opponentLevel, false, 0)));
    BattleRecorder::begin(std::move(replay));
}

void SingleCountryMainController::update() {
    // A phone turned between portrait and landscape (or a resized window) gets the framing of its new shape.
    if (map.get() && framedScreen_.update(engine::Scene::current().camera())) {
        frameField(0);
    }
    if (clockRunning_) {
        calculateState();
    }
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

engine::Vec2 SingleCountryMainController::pointerOnScreen() const {
    const engine::Vec3 at = map->getPointerLocation();
    return engine::Scene::current().camera().worldToScreen(map->planeToWorld({at.x, at.y}));
}

void SingleCountryMainController::setSelected(bool selected) {
    if (Cell* attacker = cellOf(attackerCell)) {
        attacker->selected = selected;
    }
    selected_ = selected;
}

void SingleCountryMainController::pressBecameDrag() {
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

void SingleCountryMainController::cancelAim(Cell& attacker) {
    setSelected(false);
    attacker.hideArrow();
    attackerCell = nullptr;
}

void SingleCountryMainController::launchAttack(Cell& attacker, Cell& target) {
    setSelected(false);
    sendUnits(attacker, target);
    attackerCell = nullptr;
}

void SingleCountryMainController::frameField(float duration) {
    mapkit::WorldMap& worldMap = *map;
    if (isPortrait(engine::Scene::current().camera()) && frameBases(worldMap, allCells, controlInsets, duration)) {
        framedTall_ = true;
        return;
    }
    if (framedTall_) {
        worldMap.setScreenInsets(0, 0);
        framedTall_ = false;
    }
    worldMap.flyToCountry(currentCountryIndex, duration, zoomLevel);
}

void SingleCountryMainController::onDestroy() {
    hooks_ = {};
    if (mapkit::WorldMap* worldMap = map.get()) {
        worldMap->provinceOverride = nullptr;
    }
    actionList.clear();
}

void SingleCountryMainController::loadCountry() {
    mapkit::WorldMap* worldMap = map.get();
    const mapkit::Country* country = gameInstance->singleChosenCountry;
    if (!worldMap || !country) {
        engine::log::error("Province battle: no country to fight");
        return;
    }
    currentCountryIndex = worldMap->getCountryIndex(country->name);
    for (const mapkit::Country& other : worldMap->countries()) {
        worldMap->setHidden(other.index, other.name != country->name);
    }
    worldMap->setFocusCountries({currentCountryIndex});
    worldMap->setProvinceBorders(true);
    worldMap->redraw();
    drawProvinces();
    zoomLevel = worldMap->getZoomExtents(currentCountryIndex, false) + 0.001f;
    engine::Camera& camera = engine::Scene::current().camera();
    framedScreen_.update(camera);
    if (!isPortrait(camera)) {
        frameField(kFlightSeconds);
    }
    createFightField();
    if (isPortrait(camera)) {
        frameField(kFlightSeconds); // the bases are needed for it
    }
    startRoutine(startClockWhenSettled());
}

engine::Routine SingleCountryMainController::startClockWhenSettled() {
    // The field shows during the camera's flight, but nothing moves on it until the player can see it.
    // A replay starts the clock on the tick the battle's did: a screen that changed shape during the flight (a
    // phone turned, a resized window) ends the flight at once.
    const std::optional<std::uint64_t> replayed = BattleRecorder::replayClockTick;
    while (map.get() && (replayed ? engine::Time::tickCount() < *replayed : map->isFlying())) {
        co_await engine::nextFrame();
    }
    clockRunning_ = true;
    BattleRecorder::clockStarts();
    invokeRepeating(
        "cleanActions", [] { ActionRegistry<ProvinceBattle>::cleanActions(); }, 0.0f, 2.0f);
    opponent = opponentOverride.value_or(opponentForLevel(gameInstance->gameSettings.opponentLevel, false, 0));
    const OpponentPlay play = opponentPlay(opponent, BattleKind::Province);
    invokeRepeating("makeBotHit", &SingleCountryMainController::makeBotHit, play.firstTurn, play.period);
    invokeRepeating("checkWinner", &SingleCountryMainController::checkWinner, 3.0f, 3.0f);
    for (const auto& handle : allCells) {
        if (Cell* cell = cellOf(handle)) {
            cell->startProduction();
        }
    }
    if (onClockStarts) {
        onClockStarts();
    }
}

void SingleCountryMainController::drawProvinces() {
    mapkit::WorldMap* worldMap = map.get();
    const mapkit::Country* country = gameInstance ? gameInstance->singleChosenCountry : nullptr;
    if (!worldMap || !country) {
        return;
    }
    for (const mapkit::Province* province : worldMap->provincesOf(*country)) {
        worldMap->setProvinceSurface(province, true, kProvinceGrey);
    }
}

// The modulo wraps the search: with 5 countries and index 3 it tries 4, 0, 1, 2 and finally 3
// itself, so a lone country with provinces is simply restarted.
void SingleCountryMainController::nextCountry() {
    mapkit::WorldMap* worldMap = map.get();
    const int count = worldMap ? worldMap->countryCount() : 0;
    // Past the last country the list starts again; countries without provinces have no field to fight on.
    for (int step = 1; step <= count; ++step) {
        const mapkit::Country* next = worldMap->getCountry((currentCountryIndex + step) % count);
        if (!worldMap->provincesOf(*next).empty()) {
            changeCountry(next->name);
            return;
        }
    }
}

void SingleCountryMainController::changeCountry(const std::string& countryName) {
    engine::log::info(countryName);
    mapkit::WorldMap* worldMap = map.get();
    const mapkit::Country* country = worldMap ? worldMap->getCountry(countryName) : nullptr;
    if (!country || worldMap->provincesOf(*country).empty()) {
        engine::log::warn("Province battle: \"" + countryName + "\" has no provinces to fight on; nothing changes");
        return;
    }
    clearField();
    if (BattleRecorder::recording()) {
        // A replay re-runs a battle from its scene's start; a field swapped in place mid-scene has no such start.
        engine::log::info("Province battle: the field changes in place; this battle is not kept for a replay");
        BattleRecorder::drop();
    }
    gameInstance->singleChosenCountry = country;
    loadCountry();
}

void SingleCountryMainController::clearField() {
    engine::Scene& scene = engine::Scene::current();
    for (const auto& handle : allCells) {
        if (engine::GameObject* base = handle.get()) {
            scene.destroy(*base); // its projectiles hang under it and go with it
        }
    }
    allCells.clear();
    provinceToCellMap.clear();
    attackerCell = nullptr;
    selected_ = false;
    lastProvinceIndex = -1;
    botMaxSimultanouesHits = 1;
    actionList.clear();
    cancelInvoke();
    stopAllRoutines(); // the previous country's flight no longer starts anything
    clockRunning_ = false;
}

// Ids follow the order of provincesOf and decide the roles in createCell, so a country with a
// single province gets no bot base.
void SingleCountryMainController::createFightField() {
    mapkit::WorldMap& worldMap = *map;
    int64_t cellId = 1;
    for (const mapkit::Province* province : worldMap.provincesOf(*gameInstance->singleChosenCountry)) {
        createCell(*province, cellId);
        ++cellId;
    }
}

std::shared_ptr<SingleEntityDecorator> SingleCountryMainController::decorate(const mapkit::Province& province,
                                                                             const mapkit::Country* country) {
    return std::make_shared<ProvinceDecorator>(map.get(), &province, country);
}

void SingleCountryMainController::createCell(const mapkit::Province& province, int64_t cellId) {
    mapkit::WorldMap& worldMap = *map;
    engine::GameObject& base = engine::Scene::current().instantiate(cellTemplate);
    base.transform().setParent(&worldMap.transform(), true);
    base.transform().localPosition = calculateCellPosition(province);
    base.transform().localScale = base.transform().localScale * (zoomLevel * kBaseScalePerZoom);
    Cell* cell = base.getComponent<Cell>();
    if (!cell) {
        engine::log::error("Province battle: the cell template carries no Cell; " + province.name + " gets no base");
        engine::Scene::current().destroy(base);
        return;
    }
    const mapkit::Country* own = gameInstance->singleChosenCountry;
    cell->id = cellId;
    cell->productionHeld = true; // until the camera has settled
    cell->entityDecorator = decorate(province, own);
    cell->scale = zoomLevel * kBaseScalePerZoom;
    if (cellId == 2) {
        cell->isPlayer = true;
        cell->isBot = true;
        cell->playerNumber = 2;
        cell->amount = 50;
        cell->cellSetup = std::make_shared<CellSetup>(20, 4, 50);
        botMaxSimultanouesHits = 3;
        cell->entityDecorator = decorate(province, gameInstance->enemyCountry);
        cell->cellSetup->entityDecorator = decorate(province, gameInstance->enemyCountry);
    } else if (cellId == 1) {
        cell->isPlayer = true;
        cell->isBot = false;
        cell->playerNumber = 1;
        cell->amount = 20;
        cell->cellSetup = std::make_shared<CellSetup>(20, 2, 50);
        cell->cellSetup->entityDecorator = decorate(province, own);
    } else {
        cell->isPlayer = false;
        cell->isBot = false;
        cell->amount = 10;
        cell->cellSetup = std::make_shared<CellSetup>(10, 1, 20);
        cell->cellSetup->entityDecorator = decorate(province, own);
    }
    cell->onCaptured = SoundEffects::takeoverSound(*cell);
    engine::Ref<engine::GameObject> handle(base);
    provinceToCellMap[province.id] = handle;
    allCells.push_back(handle);
}

engine::Vec3 SingleCountryMainController::calculateCellPosition(const mapkit::Province& province) {
    return {province.centre.x, province.centre.y, 0};
}

Cell* SingleCountryMainController::baseOfProvince(int provinceId) const {
    auto it = provinceToCellMap.find(provinceId);
    return it == provinceToCellMap.end() ? nullptr : cellOf(it->second);
}

const mapkit::Province* SingleCountryMainController::provinceUnderPointer(mapkit::PlanePoint planePoint) const {
    mapkit::WorldMap* worldMap = map.get();
    if (!worldMap) {
        return nullptr;
    }
    // The lifted picture only shows the hover: a release is meant for the base where it stands.
    const Cell* base = baseAtPointer(allCells, worldMap->planeToWorld(planePoint),
                                     fingertipRadius(engine::Scene::current().camera()), liftedBase(), lift());
    const mapkit::Province* province = base ? base->entityDecorator->province : nullptr;
    return province ? province : worldMap->getProvinceAt(planePoint);
}

Cell* SingleCountryMainController::liftedBase() const {
    mapkit::WorldMap* worldMap = map.get();
    const mapkit::Province* lifted =
        worldMap && lastProvinceIndex != -1 ? worldMap->getProvince(lastProvinceIndex) : nullptr;
    return lifted ? baseOfProvince(lifted->id) : nullptr;
}

engine::Vec3 SingleCountryMainController::aimPoint(const Cell& cell) const {
    const engine::Vec3 at = cell.picturePosition();
    return &cell == liftedBase() ? at - lift() : at;
}

// Asks for two provinces because the second one holds the bot's base; with one, getGameResult
// would report a win at once. The search ends on the starting country itself, and nullptr means
// that no country qualifies.
const mapkit::Country* SingleCountryMainController::nextPlayableCountry(int index) const {
    mapkit::WorldMap* worldMap = map.get();
    const int count = worldMap ? worldMap->countryCount() : 0;
    for (int step = 1; step <= count; ++step) {
        const mapkit::Country* next = worldMap->getCountry(((index + step) % count + count) % count);
        if (worldMap->provincesOf(*next).size() >= 2) {
            return next;
        }
    }
    return nullptr;
}

void SingleCountryMainController::onProvinceEnter(int provinceIndex, int /*regionIndex*/) {
    if (BattleRecorder::replaying) {
        return;
    }
    mapkit::WorldMap* worldMap = map.get();
    const mapkit::Province* province = worldMap ? worldMap->getProvince(provinceIndex) : nullptr;
    Cell* entered = province ? baseOfProvince(province->id) : nullptr;
    if (!entered) {
        return;
    }
    if (Cell* attacker = cellOf(attackerCell); attacker && attacker->id == entered->id) {
        return;
    }
    liftBase(*entered, provinceIndex);
}

void SingleCountryMainController::liftBase(Cell& entered, int provinceIndex) {
    BattleRecorder::lift(entered);
    if (Cell* lifted = liftedBase()) {
        lifted->transform().setPosition(lifted->transform().position() - lift());
    }
    entered.transform().setPosition(entered.transform().position() + lift());
    lastProvinceIndex = provinceIndex;
}

bool SingleCountryMainController::replayLift(int32_t base) {
    Cell* entered = cellWithId(allCells, base);
    mapkit::WorldMap* worldMap = map.get();
    const mapkit::Province* province =
        entered && entered->entityDecorator ? entered->entityDecorator->province : nullptr;
    if (!province || !worldMap) {
        return false;
    }
    liftBase(*entered, worldMap->getProvinceIndex(province));
    return true;
}

void SingleCountryMainController::onMouseDown(float /*x*/, float /*y*/, int /*buttonIndex*/) {
    if (BattleRecorder::replaying) {
        return;
    }
    mapkit::WorldMap* worldMap = map.get();
    if (!worldMap || !clockRunning_) {
        return; // no drag opens before the player can see the field
    }
    const engine::Vec3 at = worldMap->getPointerLocation();
    press_.down(pointerOnScreen());
    const mapkit::Province* province = provinceUnderPointer({at.x, at.y});
    Cell* base = province ? baseOfProvince(province->id) : nullptr;
    if (selected_ && cellOf(attackerCell)) {
        // A base is chosen: this press is either the tap that says where its units go or the start of a drag.
        pressedBase_ = base && base->isPlayer && !base->isBot ? &base->gameObject() : nullptr;
        return;
    }
    if (!province) {
        return;
    }
    setSelected(false);
    attackerCell = nullptr;
    if (base && base->isPlayer && !base->isBot) {
        attackerCell = &base->gameObject();
        base->arrowFollowMouse = true;
    }
}

void SingleCountryMainController::onMouseRelease(float /*x*/, float /*y*/, int /*buttonIndex*/) {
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
    const engine::Vec3 at = worldMap->getPointerLocation();
    const mapkit::Province* province = provinceUnderPointer({at.x, at.y});
    const mapkit::Province* own = attacker->entityDecorator ? attacker->entityDecorator->province : nullptr;
    const bool onItself = province && own && province->id == own->id;
    const bool players = attacker->isPlayer && !attacker->isBot;
    if (onItself && players && tap && tapToSelect && !selected_) {
        // A tap on the player's own base chooses it: its arrow follows the pointer to the next tap.
        setSelected(true);
        engine::log::info("Base " + own->name + " chosen by a tap");
        return;
    }
    Cell* target = province && (!own || province->id != own->id) ? baseOfProvince(province->id) : nullptr;
    // A base taken by the bot during the drag no longer sends the player's units.
    if (target && players) {
        launchAttack(*attacker, *target);
    } else {
        cancelAim(*attacker);
    }
}

void SingleCountryMainController::sendUnits(Cell& attacker, Cell& target) {
    BattleRecorder::launch(attacker, target);
    attacker.hitAndHideArrow(target.gameObject());
}

bool SingleCountryMainController::replayLaunch(int32_t source, int32_t target) {
    Cell* from = cellWithId(allCells, source);
    Cell* to = cellWithId(allCells, target);
    if (!from || !to) {
        return false;
    }
    sendUnits(*from, *to);
    return true;
}

void SingleCountryMainController::makeBotHit() {
    if (getGameResult() != GameState::InProgress) {
        return;
    }
    if (opponent == Opponent::Classic) {
        makeBotTurn(allCells, botMaxSimultanouesHits);
        return;
    }
    const OpponentPlay play = opponentPlay(opponent, BattleKind::Province);
    takePolicyTurn(play.policy, allCells, actionList, launchPosition, 2, play.maxLaunches, play.limits);
}

// Looks at bases only; units still in flight are left to checkWinner. Neutral bases count for
// neither side, and a field where nobody holds a base counts as BotWon.
SingleCountryMainController::GameState SingleCountryMainController::getGameResult() const {
    bool hasPlayer = false;
    bool hasBot = false;
    for (const auto& handle : allCells) {
        const Cell* cell = cellOf(handle);
        if (cell && cell->isPlayer) {
            (cell->isBot ? hasBot : hasPlayer) = true;
        }
    }
    if (hasPlayer && hasBot) {
        return GameState::InProgress;
    }
    return hasPlayer ? GameState::PlayerWon : GameState::BotWon;
}

void SingleCountryMainController::checkWinner() {
    const GameState result = getGameResult();
    if (result == GameState::InProgress || !actionList.empty()) {
        return; // asked again in 3 s, until the last transfers have landed and been pruned
    }
    // Asked once: the next scene may wait for the player (the result panel), and a win must move on one country.
    cancelInvoke("checkWinner");
    countOutcome(result);
    engine::SceneManager::loadScene("SingleCountry");
}

bool SingleCountryMainController::countOutcomeOnLeave() {
    const GameState result = getGameResult();
    if (result == GameState::InProgress) {
        return false;
    }
    cancelInvoke("checkWinner"); // the scene being left must not count it again, nor load itself
    countOutcome(result);
    return true;
}

void SingleCountryMainController::countOutcome(GameState result) {
    if (result != GameState::PlayerWon) {
        return; // a loss fights the same country again
    }
    // The next battle fights the next country that has a field (two provinces or more), from the first country
    // again past the last.
    gameInstance->singleChosenCountry = nextPlayableCountry(currentCountryIndex);
    const std::string next =
        gameInstance->singleChosenCountry ? gameInstance->singleChosenCountry->name : std::string("none");
    engine::log::info("Province battle won; the next battle is fought in " + next);
}

} // namespace game
