/*
 * Plays the "SingleCountry" scene tick by tick and checks the field it builds, the player's drags
 * and taps, the bot's turns, and how a battle ends or moves to another country. The fixture's
 * start() puts the countries into GameInstance and load() brings up the scene; the tests then act
 * through pointer events or call the controller directly. Launches show up as entries in a static
 * registry, which the tests read and empty to tell one action from the next. Since the registry
 * and GameInstance outlive a scene, the fixture clears them around each test. Pointer input counts
 * only once the camera has come to rest, so tests that drag or tap call settle() first.
 */
#include "app/autoplay.h"
#include "app/campaign_scene.h"
#include "app/province_scenes.h"
#include "battle/action_registry.h"
#include "battle/cell.h"
#include "controllers/bot_turn.h"
#include "controllers/single_country_main_controller.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/time.h"
#include "fixtures/battle_scene_fixture.h"
#include "mapkit/world_map.h"
#include "screens/pause_menu.h"
#include "state/game_instance.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace game::testing {
namespace {

using State = SingleCountryMainController::GameState;
using Registry = ActionRegistry<ProvinceBattle>;

/// The real "SingleCountry" on the real map, headless without pictures, one tick per displayed frame.
class ProvinceBattleTest : public BattleSceneFixture {
protected:
    // Both registries are static, so launches left by an earlier test would spoil the counts here.
    // The fixed seed makes the random choices the same on each run.
    ProvinceBattleTest() {
        Registry::actionList.clear();
        ActionRegistry<WorldBattle>::actionList.clear();
        engine::Random::seed(5);
        app::registerProvinceScenes();
        app::registerCampaignScene(); // where "Leave battle" goes
    }
    // Puts the singleton back to no countries and the world battle's mode, so that later tests in
    // the process do not inherit this battle.
    ~ProvinceBattleTest() override {
        Registry::actionList.clear();
        GameInstance& instance = GameInstance::getInstance();
        instance.choosenCountry = nullptr;
        instance.enemyCountry = nullptr;
        instance.singleChosenCountry = nullptr;
        instance.gameMode = GameInstance::GameMode::MULTI_COUNTRY;
    }

    /// Loads "SingleCountry" for `player` against `enemy` ("" for no campaign data) and runs two ticks: the field
    /// is built in the first, the bases start in the second.
    SingleCountryMainController& start(std::string_view player, std::string_view enemy) {
        GameInstance& instance = GameInstance::getInstance();
        instance.choosenCountry = player.empty() ? nullptr : country(player);
        instance.enemyCountry = enemy.empty() ? nullptr : country(enemy);
        // A country left here by an earlier battle would be fought instead of the requested
        // player's, as load() shows after a win.
        instance.singleChosenCountry = nullptr;
        instance.gameMode = GameInstance::GameMode::SINGLE_COUNTRY;
        return load();
    }
    // Leaves GameInstance as it is, so it fights whatever country the last battle left chosen.
    // controller_ moves to the new scene's controller, and map(), base() and settle() follow it; a
    // reference from an earlier load must not be used afterwards.
    SingleCountryMainController& load() {
        engine::SceneManager::loadScene("SingleCountry");
        ticks(2);
        auto found = engine_.scene().componentsOfType<SingleCountryMainController>();
        // Not a fatal assertion, because those can only be used in functions that return nothing.
        EXPECT_EQ(found.size(), 1u);
        controller_ = found.front();
        return *controller_;
    }

    /// Runs ticks until the camera has settled on the country: the battle's clock starts then.
    void settle() {
        while (map().isFlying()) {
            ticks(1);
        }
    }

    mapkit::WorldMap& map() { return *controller_->map; }
    // Positions follow the country's province order: 0 is the player's first base, 1 the bot's,
    // and those from 2 on start neutral. A position past the end throws.
    Cell& base(std::size_t position) { return *cellOf(controller_->allCells.at(position)); }
    /// The map's province index of the province a base stands on.
    int provinceIndex(const Cell& cell) { return map().getProvinceIndex(cell.entityDecorator->province); }

    SingleCountryMainController* controller_ = nullptr;
};

// With no campaign data the controller has to choose both countries itself and write them into
// GameInstance.
TEST_F(ProvinceBattleTest, StartedDirectlyItFightsGermanysProvincesWithItalysFlagOnTheBotsBase) {
    SingleCountryMainController& controller = start("", "");
    GameInstance& instance = GameInstance::getInstance();
    ASSERT_NE(instance.singleChosenCountry, nullptr);
    EXPECT_EQ(instance.singleChosenCountry->name, "Germany");
    EXPECT_EQ(instance.enemyCountry->name, "Italy");
    const int germany = map().getCountryIndex("Germany");
    EXPECT_EQ(controller.currentCountryIndex, germany);
    EXPECT_FALSE(map().isHidden(germany));
    EXPECT_TRUE(map().isHidden(map().getCountryIndex("France")));
    EXPECT_FLOAT_EQ(controller.zoomLevel, map().getZoomExtents(germany, false) + 0.001f);

    const auto provinces = map().provincesOf(*instance.singleChosenCountry);
    ASSERT_EQ(controller.allCells.size(), provinces.size());
    // The roles below need a player's, a bot's and at least one neutral base.
    ASSERT_GE(provinces.size(), 3u);
    struct Role {
        bool isPlayer, isBot;
        int32_t playerNumber, amount, initial, production, max;
        const char* flag;
    };
    const Role player{true, false, 1, 20, 20, 2, 50, "Germany"};
    // The bot's base starts with 50 units although its setup says 20, so amount and initial are
    // checked apart.
    const Role bot{true, true, 2, 50, 20, 4, 50, "Italy"};
    const Role neutral{false, false, 0, 10, 10, 1, 20, "Germany"};
    for (std::size_t i = 0; i < provinces.size(); ++i) {
        SCOPED_TRACE("province " + provinces[i]->name);
        const Cell& cell = base(i);
        const Role& role = i == 0 ? player : i == 1 ? bot : neutral;
        // Base ids count from 1 while positions count from 0.
        EXPECT_EQ(cell.id, static_cast<int64_t>(i + 1));
        EXPECT_EQ(cell.entityDecorator->province, provinces[i]);
        EXPECT_EQ(controller.provinceToCellMap.at(provinces[i]->id).get(), &cell.gameObject());
        EXPECT_FLOAT_EQ(cell.scale, controller.zoomLevel * 8);
        EXPECT_EQ(cell.isPlayer, role.isPlayer);
        EXPECT_EQ(cell.isBot, role.isBot);
        EXPECT_EQ(cell.playerNumber, role.playerNumber);
        EXPECT_EQ(cell.amount, role.amount);
        EXPECT_EQ(cell.cellSetup->initialAmount, role.initial);
        EXPECT_EQ(cell.cellSetup->productionSpeed, role.production);
        EXPECT_EQ(cell.cellSetup->maxAmount, role.max);
        EXPECT_EQ(cell.cellSetup->entityDecorator->country->name, role.flag);
    }
    EXPECT_EQ(controller.botMaxSimultanouesHits, 3);
    EXPECT_EQ(controller.getGameResult(), State::InProgress);

    // A drag from the player's base onto a neutral one launches into this battle's registry only.
    settle();
    pointer(engine::PointerEvent::Type::Down, screenOf(base(0)));
    pointer(engine::PointerEvent::Type::Up, screenOf(base(2)));
    ASSERT_EQ(Registry::actionList.size(), 1u);
    // Compares addresses, so it must be this very base and not one with equal values.
    EXPECT_EQ(Registry::actionList[0]->toCell.get(), &base(2));
    EXPECT_TRUE(ActionRegistry<WorldBattle>::actionList.empty());
}

TEST_F(ProvinceBattleTest, HoverLiftsTheEnteredBaseAndPutsThePreviousOneBack) {
    SingleCountryMainController& controller = start("Germany", "Italy");
    Cell& a = base(2);
    Cell& b = base(3);
    const engine::Vec3 aHome = a.transform().position();
    const engine::Vec3 bHome = b.transform().position();
    const engine::Vec3 lift{controller.zoomLevel, controller.zoomLevel, 0};
    // Lifting and lowering add and subtract floats, so positions are compared within a small
    // distance rather than exactly.
    auto near = [](engine::Vec3 p, engine::Vec3 q) { return engine::distance(p, q) < 1e-4f; };

    // Entering a, then b, then a again must leave a lifted once, not twice, and b back at its home
    // position.
    controller.onProvinceEnter(provinceIndex(a), 0);
    controller.onProvinceEnter(provinceIndex(b), 0);
    controller.onProvinceEnter(provinceIndex(a), 0);
    EXPECT_TRUE(near(a.transform().position(), aHome + lift));
    EXPECT_TRUE(near(b.transform().position(), bHome));
    EXPECT_EQ(controller.lastProvinceIndex, provinceIndex(a));

    // During a drag, entering the source's own province changes nothing.
    Cell& source = base(0);
    const engine::Vec3 sourceHome = source.transform().position();
    // Set by hand to stand for a drag in progress, without any pointer events.
    controller.attackerCell = &source.gameObject();
    controller.onProvinceEnter(provinceIndex(source), 0);
    EXPECT_TRUE(near(source.transform().position(), sourceHome));
    EXPECT_TRUE(near(a.transform().position(), aHome + lift));
    EXPECT_EQ(controller.lastProvinceIndex, provinceIndex(a));
}

TEST_F(ProvinceBattleTest, ADragReachesTheBaseItEndsOnThoughTheHoverLiftsItsPicture) {
    // Bases a few pixels apart (Tokyo and Kanagawa; Macedonia's small municipalities): the base lifted under the
    // pointer must not hand the release to a neighbour whose disc now lies closer to the pointer.
    for (const char* fought : {"Japan", "Macedonia"}) {
        SCOPED_TRACE(fought);
        SingleCountryMainController& controller = start(fought, "Italy");
        settle();
        ticks(2);
        // Also needed because the last registry entry is taken below as the drag's own launch.
        controller.cancelInvoke("makeBotHit"); // only the drags launch
        int missed = 0;
        // Starts at 1 because base 0 is the source of each drag.
        for (std::size_t i = 1; i < controller.allCells.size(); ++i) {
            Cell& target = base(i);
            // Works out the target's place on screen at the moment of the call. It is called once
            // for the move and again for the release, since the first may shift the pictures.
            auto aim = [&] { return engine_.scene().camera().worldToScreen(controller.aimPoint(target)); };
            press(screenOf(base(0)));
            pointer(engine::PointerEvent::Type::Move, aim());
            // The hover may lay the crowded pictures out anew: the release goes where the target now shows.
            release(aim());
            ASSERT_FALSE(Registry::actionList.empty());
            // Adds 1 when the launch went to another base, so one failure reports the total
            // instead of stopping at the first miss.
            missed += Registry::actionList.back()->toCell.get() != &target;
            // Emptied after each drag; otherwise an old launch would hide a drag that sent
            // nothing.
            Registry::actionList.clear();
        }
        EXPECT_EQ(missed, 0) << "of " << controller.allCells.size() - 1 << " drags";
    }
}

TEST_F(ProvinceBattleTest, ThePlannerOnThePlayersSideWinsTheCountriesWithTheClosestBases) {
    for (const char* fought : {"Japan", "Macedonia"}) {
        SCOPED_TRACE(fought);
        engine::GameObject& player = engine_.scene().create("Autoplay");
        // start() loads a scene after this object is made, and only a persistent object survives
        // that load.
        player.persistent = true;
        player.addComponent<app::Autoplay>().playerOpponent = Opponent::Marshal;
        SingleCountryMainController& controller = start(fought, "Italy");
        State result = State::InProgress;
        // At 60 ticks a second this allows 900 seconds of battle, 54,000 ticks, so a battle that
        // never ends fails the test instead of hanging it.
        for (int tick = 0; tick < 60 * 900 && result == State::InProgress; ++tick) {
            ticks(1);
            result = controller.getGameResult();
        }
        // Indexed by playerNumber: 0 neutral, 1 the player, 2 the bot. The counts only serve the
        // failure message.
        int owned[3] = {0, 0, 0};
        for (const auto& h : controller.allCells) {
            ++owned[cellOf(h)->playerNumber];
        }
        EXPECT_EQ(result, State::PlayerWon) << owned[0] << " neutral, " << owned[1] << " player's, " << owned[2]
                                            << " bot's; " << Registry::lastActionId << " launches";
        // Being persistent, it would otherwise stay on beside the one made for the next country.
        engine_.scene().destroy(player);
        ticks(1);
    }
}

TEST_F(ProvinceBattleTest, ABaseTheBotTakesDuringTheDragLaunchesNothingOnRelease) {
    start("Germany", "Italy");
    settle(); // a press opens a drag once the battle's clock runs
    Cell& own = base(0);
    setOwner(base(3), 1); // the player keeps a base, so the battle goes on after the loss of the first
    pointer(engine::PointerEvent::Type::Down, screenOf(own));
    // Confirms that the press opened a drag; without one, an empty registry after the release
    // would prove nothing.
    ASSERT_EQ(cellOf(controller_->attackerCell), &own);
    Registry::actionList.clear();
    // Five more than the base holds, so the attack outnumbers it and the base changes hands: 25
    // against 20, for instance.
    own.addAmount(own.amount + 5, 2, base(1).cellSetup); // the bot's units land between press and release
    ASSERT_TRUE(own.isBot);
    // A decided battle ignores releases too, so the battle must still be open for the check below
    // to concern the lost base.
    ASSERT_EQ(controller_->getGameResult(), State::InProgress);

    pointer(engine::PointerEvent::Type::Up, screenOf(base(2)));
    EXPECT_TRUE(Registry::actionList.empty()) << "the bot's base sends nothing for the player";
    // The drag is closed even though nothing was launched, so no source is left for the next
    // release.
    EXPECT_FALSE(controller_->attackerCell);
    EXPECT_FALSE(own.arrowFollowMouse);
}

TEST_F(ProvinceBattleTest, ATapChoosesTheSourceATapOnAnotherBaseSendsAndAChosenBaseTheBotTakesSendsNothing) {
    SingleCountryMainController& controller = start("Germany", "Italy");
    settle();
    controller.cancelInvoke("makeBotHit");
    Cell& own = base(0);
    setOwner(base(3), 1); // the player keeps a base, so the battle goes on after the loss of the first
    // Press and release on the same spot with no move between them, which selects a base instead
    // of dragging from it.
    auto tap = [this](const Cell& cell) {
        press(screenOf(cell));
        release(screenOf(cell));
    };
    tap(own);
    ASSERT_TRUE(controller.hasSelection());
    EXPECT_TRUE(own.selected);
    EXPECT_TRUE(Registry::actionList.empty());
    tap(base(2));
    ASSERT_EQ(Registry::actionList.size(), 1u);
    EXPECT_EQ(Registry::actionList[0]->fromCell.get(), &own);
    EXPECT_EQ(Registry::actionList[0]->toCell.get(), &base(2));
    // Sending uses up the selection, so another tap on a target would not send again.
    EXPECT_FALSE(controller.hasSelection());
    EXPECT_FALSE(own.selected);

    Registry::actionList.clear();
    tap(own);
    ASSERT_TRUE(controller.hasSelection());
    own.addAmount(own.amount + 5, 2, base(1).cellSetup); // the bot's units take it
    // The controller drops the selection on a tick, not at the moment the base falls.
    ticks(1);
    EXPECT_FALSE(controller.hasSelection());
    EXPECT_FALSE(own.selected);
    // With the selection gone, this is a tap on a neutral base and has no source to send from.
    tap(base(2));
    EXPECT_TRUE(Registry::actionList.empty()) << "the bot's base sends nothing for the player";
}

TEST_F(ProvinceBattleTest, ABotTurnLaunchesFromAtMostThreeOfItsBases) {
    struct Case {
        int botBases;
        std::size_t launches;
    };
    // One and three bot bases launch once each; with five, the limit of three simultaneous hits
    // cuts the turn short.
    for (const Case c : {Case{1, 1}, Case{3, 3}, Case{5, 3}}) {
        SCOPED_TRACE(std::to_string(c.botBases) + " bot bases");
        SingleCountryMainController& controller = start("Germany", "Italy");
        // The bot already holds base 1, so the count starts there: for five bases, bases 2 to 5
        // are handed over as well.
        for (int i = 1; i < c.botBases; ++i) {
            setOwner(base(static_cast<std::size_t>(i) + 1), 2);
        }
        Registry::actionList.clear();
        // Called directly, so the turn happens now and does not depend on the battle's clock.
        controller.makeBotHit();
        ASSERT_EQ(Registry::actionList.size(), c.launches);
        for (const auto& action : Registry::actionList) {
            EXPECT_FALSE(action->toCell->isBot);
        }
    }
}

TEST_F(ProvinceBattleTest, ThePlayersLastBaseFallingIsALossAtOnceButTheSceneWaitsForTheTransfers) {
    SingleCountryMainController& controller = start("Germany", "Italy");
    Cell& own = base(0);
    own.hitOtherCell(base(2).gameObject()); // units of the player's in flight
    ASSERT_EQ(Registry::actionList.size(), 1u);
    // The player holds no other base, so this alone decides the battle while the units sent above
    // are still flying.
    setOwner(own, 2);
    EXPECT_EQ(controller.getGameResult(), State::BotWon);

    // The one entry that remains in the registry is the player's earlier launch, so a count of 1
    // means nothing was added.
    controller.makeBotHit();
    EXPECT_EQ(Registry::actionList.size(), 1u) << "no bot turn once decided";
    // Gives the release a source base; without it, nothing would be launched whether the battle
    // was decided or not.
    controller.attackerCell = &own.gameObject();
    controller.onMouseRelease(0, 0, 0);
    EXPECT_EQ(Registry::actionList.size(), 1u) << "no release once decided";

    controller.checkWinner();
    EXPECT_EQ(engine::SceneManager::pendingScene(), "");
    // Stands for the last units landing: the same check that waited before now asks for the next
    // scene.
    Registry::actionList.clear();
    controller.checkWinner();
    EXPECT_EQ(engine::SceneManager::pendingScene(), "SingleCountry");
    EXPECT_EQ(GameInstance::getInstance().singleChosenCountry->name, "Germany") << "a loss replays the country";
}

TEST_F(ProvinceBattleTest, AWinMovesOnToTheNextCountryWithAFieldWrappingPastTheLast) {
    SingleCountryMainController& controller = start("Germany", "Italy");
    // Falkland Islands: one province; French Guiana, West Bank: none; Western Sahara: one; Zimbabwe is the last.
    const std::pair<const char*, const char*> cases[] = {{"Ethiopia", "Fiji"},
                                                         {"France", "French Southern and Antarctic Lands"},
                                                         {"Vietnam", "Yemen"},
                                                         {"Zimbabwe", "Afghanistan"}};
    for (const auto& [from, next] : cases) {
        SCOPED_TRACE(from);
        // The search begins after the given country and skips those with fewer than two provinces:
        // from Ethiopia it passes the Falkland Islands and stops at Fiji.
        const mapkit::Country* found = controller.nextPlayableCountry(map().getCountryIndex(from));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->name, next);
    }

    // A one-province country is won at the first check, and the reloaded scene fights the next country.
    SingleCountryMainController& islands = start("Falkland Islands", "Italy");
    ASSERT_EQ(islands.allCells.size(), 1u);
    // The only province goes to the player, which leaves the bot without a base from the start.
    EXPECT_EQ(islands.getGameResult(), State::PlayerWon);
    settle();
    // Three seconds after the camera rests are enough for the repeating winner check to run and
    // choose the next country.
    ticks(3 * 60);
    EXPECT_EQ(GameInstance::getInstance().singleChosenCountry->name, "Fiji");
    // Uses load() and not start(), which would clear the country that the win has just chosen.
    SingleCountryMainController& fiji = load();
    EXPECT_EQ(map().getCountry(fiji.currentCountryIndex)->name, "Fiji");
    EXPECT_EQ(fiji.allCells.size(), map().provincesOf(*country("Fiji")).size());
}

TEST_F(ProvinceBattleTest, SwitchingCountryInPlaceRemovesTheOldFieldAndNextWrapsToTheFirst) {
    SingleCountryMainController& controller = start("Germany", "Italy");
    settle();
    base(0).hitOtherCell(base(2).gameObject());
    ticks(30); // projectiles in flight
    // A copy of the handles, because changeCountry fills allCells anew. A handle tests false once
    // its object is gone, so the copy can show that the old field was removed.
    std::vector<engine::Ref<engine::GameObject>> old = controller.allCells;
    controller.changeCountry("France");
    settle();
    for (const auto& handle : old) {
        EXPECT_FALSE(handle) << "old bases and their projectiles are gone";
    }
    EXPECT_TRUE(Registry::actionList.empty());
    EXPECT_EQ(controller.allCells.size(), map().provincesOf(*country("France")).size());
    // Equal sizes mean that no entry of the old country stayed behind in the map.
    EXPECT_EQ(controller.provinceToCellMap.size(), controller.allCells.size());
    EXPECT_TRUE(map().isHidden(map().getCountryIndex("Germany")));
    EXPECT_TRUE(controller.isInvoking("checkWinner"));

    // Placed on the last country by hand, so the next step has to wrap round to index 0.
    controller.currentCountryIndex = map().countryCount() - 1;
    controller.nextCountry();
    EXPECT_EQ(GameInstance::getInstance().singleChosenCountry->name, "Afghanistan");
    EXPECT_EQ(controller.currentCountryIndex, 0);
}

TEST_F(ProvinceBattleTest, ABaseChangingHandsCallsTheCaptureHookOnce) {
    int captures = 0;
    SingleCountryMainController& controller = start("Germany", "Italy");
    for (const auto& handle : controller.allCells) {
        // All bases share one counter, so a stray call from any of them would show up in the count
        // as well.
        cellOf(handle)->onCaptured = [&captures] { ++captures; };
    }
    Cell& neutral = base(2);
    neutral.addAmount(5, 1, base(0).cellSetup); // wears it down from 10
    EXPECT_EQ(captures, 0);
    // Six units against the five left after the first attack, so the base changes hands.
    neutral.addAmount(6, 1, base(0).cellSetup);
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(neutral.playerNumber, 1);
}

TEST_F(ProvinceBattleTest, StartedWithoutTheCampaignItRunsAsTheProvinceBattle) {
    // Started by name, nothing has set the battle kind: it is still the world battle's, as when the process began.
    GameInstance::getInstance().gameMode = GameInstance::GameMode::MULTI_COUNTRY;
    // Loaded directly, since start() would set the battle kind and hide what is being tested.
    engine::SceneManager::loadScene("SingleCountry");
    ticks(2);
    controller_ = engine_.scene().componentsOfType<SingleCountryMainController>().front();
    EXPECT_EQ(GameInstance::getInstance().gameMode, GameInstance::GameMode::SINGLE_COUNTRY);
    settle();
    pointer(engine::PointerEvent::Type::Down, screenOf(base(0)));
    pointer(engine::PointerEvent::Type::Up, screenOf(base(2)));
    EXPECT_TRUE(ActionRegistry<WorldBattle>::actionList.empty());
    // A shared pointer of the test's own, so the launch can still be asked whether it finished
    // after the registry has let it go.
    std::shared_ptr<FullAction> launch;
    for (const auto& action : Registry::actionList) {
        // The bot may have launched as well, so the player's transfer is found by its owner and
        // not by its place in the list.
        if (action->fromPlayerNumber == 1) {
            launch = action;
        }
    }
    ASSERT_TRUE(launch) << "the launch joins this battle's transfers";
    EXPECT_EQ(launch->toCell.get(), &base(2));
    // Ten seconds leave room to spare over the 6.3 seconds the transfer takes.
    ticks(10 * 60); // 2 s of launching, 4.3 s of flight
    EXPECT_TRUE(launch->isFinished()) << "and its units fly and land";
}

TEST_F(ProvinceBattleTest, TheBattleClockStartsOnceTheCameraHasSettled) {
    struct Case {
        const char* what;
        // Brings the battle to the moment when the camera has just begun to fly, and returns the
        // controller in charge.
        std::function<SingleCountryMainController&()> begin;
    };
    const Case cases[] = {
        {"first start", [this]() -> SingleCountryMainController& { return start("Germany", "Italy"); }},
        {"next country",
         [this]() -> SingleCountryMainController& {
             SingleCountryMainController& controller = start("Germany", "Italy");
             ticks(5 * 60); // the battle on Germany is under way
             controller.nextCountry();
             ticks(1);
             return controller;
         }},
        {"restart",
         [this]() -> SingleCountryMainController& {
             start("Germany", "Italy");
             ticks(5 * 60);
             return load(); // the scene loaded again, as after a decided battle
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SingleCountryMainController& controller = c.begin();
        // If the camera were already at rest, the checks on waiting would pass without testing
        // anything.
        ASSERT_TRUE(map().isFlying());
        std::vector<int32_t> amounts;
        for (const auto& handle : controller.allCells) {
            amounts.push_back(cellOf(handle)->amount);
        }
        // Press and release go straight through during the flight, and the registry check after
        // settle() shows that they launched nothing.
        press(screenOf(base(0)));
        EXPECT_FALSE(controller.attackerCell) << "no drag before the player can see the field";
        release(screenOf(base(2)));
        const std::uint64_t flightStart = engine::Time::tickCount();
        settle();
        // 80 ticks are about 1.3 seconds, longer than the one second before the first unit. A
        // clock that began with the scene would therefore have produced units by now, and the
        // amounts below would differ.
        EXPECT_GE(engine::Time::tickCount() - flightStart, 80u);
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            EXPECT_EQ(base(i).amount, amounts[i]) << "no production during the flight, base " << i + 1;
        }
        EXPECT_TRUE(Registry::actionList.empty()) << "no bot turn and no launch during the flight";
        // 55 ticks are just under a second and the 10 that follow make 65, just over it, so the
        // first turn and the first unit must fall between the two checks.
        ticks(55);
        EXPECT_TRUE(Registry::actionList.empty()) << "the bot's first turn comes 1 s after the camera settled";
        EXPECT_EQ(base(0).amount, amounts[0]) << "the first unit comes 1 s after the camera settled";
        ticks(10);
        EXPECT_FALSE(Registry::actionList.empty());
        EXPECT_GT(base(0).amount, amounts[0]);
    }
}

TEST_F(ProvinceBattleTest, LeavingAWonBattleBeforeItsLastUnitsLandCountsTheWin) {
    struct Case {
        const char* what;
        int32_t botBaseOwner; // what the bot's only base becomes
        const char* nextFought;
    };
    const Case cases[] = {{"won", 1, "Ghana"}, {"lost", 2, "Germany"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SingleCountryMainController& controller = start("Germany", "Italy");
        // Sent before any base changes hands, so the won and the lost battle both have units in
        // flight when they are decided.
        base(0).hitOtherCell(base(2).gameObject()); // the player's units in flight
        // A loss comes from giving the player's base to the bot, a win from giving the bot's base
        // to the player. Either way one side is left with nothing.
        if (c.botBaseOwner == 2) {
            setOwner(base(0), 2); // the player's only base falls
        } else {
            setOwner(base(1), c.botBaseOwner);
        }
        ASSERT_NE(controller.getGameResult(), State::InProgress);
        controller.checkWinner();
        ASSERT_EQ(engine::SceneManager::pendingScene(), "") << "the battle waits for its last units";
        // Leaves through the pause menu while the result is still waiting, so leaving itself has
        // to settle who won.
        engine_.scene().componentsOfType<PauseMenu>().front()->leave();
        EXPECT_EQ(engine::SceneManager::pendingScene(), "ChooseCountry");
        // Winning on Germany moves the choice on to Ghana, while losing keeps Germany to be fought
        // again.
        EXPECT_EQ(GameInstance::getInstance().singleChosenCountry->name, c.nextFought);
    }
}

} // namespace
} // namespace game::testing
