/*
 * Plays battles on the world map through pointer and key input, clock ticks and direct calls, then
 * checks owners, launches, outcomes and what is stored. A test calls start() for a level and two
 * countries, finds bases by country name, and reads the launches from MainController::actionList.
 * That list is shared by all battles, as are the preferences, the time scale and GameInstance, so
 * tests clear or restore what they touch. A second start() puts a new battle in place, so cells
 * and controllers are looked up again after it. In setOwner, 1 is the player, 2 the bot and 0
 * nobody.
 */
#include "app/autoplay.h"
#include "battle/bullet.h"
#include "battle/field_hash.h"
#include "engine/data_folder.h"
#include "engine/line_renderer.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "fixtures/world_battle_fixture.h"
#include "screens/pause_menu.h"
#include "state/stored_keys.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

namespace game::testing {
namespace {

using State = MainController::GameState;

// Names the country that holds the base, which can differ from the land it stands on: a base on
// Austria may belong to Germany. A cell without an owner gives an empty string, so a comparison
// fails instead of reading through null.
std::string ownerOf(const Cell& cell) {
    const auto& decorator = cell.cellSetup->entityDecorator;
    return decorator && decorator->country ? decorator->country->name : "";
}

// Names the land the base stands on, whoever holds it.
std::string locationOf(const Cell& cell) {
    return cell.entityDecorator && cell.entityDecorator->country ? cell.entityDecorator->country->name : "";
}

class WorldBattleTest : public WorldBattleFixture {};

// Checks who gets which base when the chosen countries are in the level or not. A chosen country
// found there is its side's base; otherwise that side takes the first free country in map order.
// The player is placed first: with Austria as the enemy and Germany absent, the player still takes
// Austria, and the bot moves on to the Czech Republic under Austria's name.
TEST_F(WorldBattleTest, FieldRolesFollowTheChosenCountriesAndABotBaseAlwaysExists) {
    struct Case {
        const char* what;
        int level;
        const char* player;
        const char* enemy;
        const char* playerBase;
        const char* playerOwner;
        const char* botBase;
        const char* botOwner;
    };
    // Level 2 in map order: Austria, Czech Republic, Hungary, Poland, Slovakia.
    const Case cases[] = {
        {"both in the level", 0, "Germany", "France", "Germany", "Germany", "France", "France"},
        {"neither in the level", 2, "Germany", "France", "Austria", "Germany", "Czech Republic", "France"},
        {"only the player's", 2, "Poland", "France", "Poland", "Poland", "Czech Republic", "France"},
        {"only the enemy's", 2, "Germany", "Slovakia", "Austria", "Germany", "Slovakia", "Slovakia"},
        {"player second, enemy absent", 2, "Czech Republic", "France", "Czech Republic", "Czech Republic", "Austria",
         "France"},
        {"enemy first, player absent", 2, "Germany", "Austria", "Austria", "Germany", "Czech Republic", "Austria"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainController& controller = start(c.level, c.player, c.enemy);
        const auto names = GameInstance::validCountriesForLevel[static_cast<std::size_t>(c.level)];
        ASSERT_EQ(controller.allCells.size(), names.size());
        int players = 0, bots = 0;
        // Starting at -1 lets the first base have map index 0, while each later index must be
        // strictly greater, which also rules out two bases on one country.
        int previousIndex = -1;
        for (std::size_t i = 0; i < controller.allCells.size(); ++i) {
            const Cell& cell = *MainController::cellOf(controller.allCells[i]);
            EXPECT_EQ(cell.id, static_cast<int64_t>(i + 1));
            const int mapIndex = map().getCountryIndex(locationOf(cell));
            EXPECT_GT(mapIndex, previousIndex) << "ids follow the map's order";
            previousIndex = mapIndex;
            // The bot's bases carry isPlayer as well, so isBot has to be ruled out before a base
            // counts as the player's.
            if (cell.isPlayer && !cell.isBot) {
                ++players;
                EXPECT_EQ(locationOf(cell), c.playerBase);
                EXPECT_EQ(ownerOf(cell), c.playerOwner);
                EXPECT_EQ(cell.amount, 25);
                EXPECT_EQ(cell.cellSetup->maxAmount, 50);
            } else if (cell.isBot) {
                ++bots;
                EXPECT_EQ(locationOf(cell), c.botBase);
                EXPECT_EQ(ownerOf(cell), c.botOwner);
                EXPECT_EQ(cell.playerNumber, 2);
                EXPECT_EQ(cell.amount, 50);
            } else {
                EXPECT_EQ(cell.amount, 10);
                EXPECT_EQ(cell.cellSetup->productionSpeed, 1);
            }
        }
        EXPECT_EQ(players, 1);
        EXPECT_EQ(bots, 1);
        EXPECT_EQ(controller.botMaxSimultanouesHits, 2);
        EXPECT_EQ(controller.getGameResult(), State::InProgress);
    }
}

// Empty names stand for a battle opened without a chosen country. The test then launches once to
// see the hand go, and starts level 4 to see it stay hidden from the beginning.
TEST_F(WorldBattleTest, WithoutACampaignGermanyFightsFranceAndTheHandShowsOnLevelZeroOnly) {
    MainController& controller = start(0, "", "");
    EXPECT_EQ(GameInstance::getInstance().choosenCountry->name, "Germany");
    EXPECT_TRUE(base("Germany")->isPlayer);
    EXPECT_TRUE(base("France")->isBot);
    ASSERT_TRUE(controller.handIcon);
    EXPECT_TRUE(controller.handIcon->activeSelf());
    EXPECT_FALSE(map().labelSettings(map().getCountryIndex("Poland"))->visible);

    // The first launch hides the hand.
    press(screenOf(*base("Germany")));
    release(screenOf(*base("Austria")));
    EXPECT_EQ(MainController::actionList.size(), 1u);
    EXPECT_FALSE(controller.handIcon->activeSelf());

    // This replaces the first battle, so `controller` is not used beyond this point.
    MainController& later = start(4, "Germany", "France");
    EXPECT_FALSE(later.handIcon->activeSelf());
    const mapkit::LabelSettings* russia = map().labelSettings(map().getCountryIndex("Russia"));
    EXPECT_TRUE(russia->fontSizeOverride);
    EXPECT_FLOAT_EQ(russia->offset.x, -0.17f);
}

// Drags from one base to a list of release points and checks what is launched, then covers presses
// on a foreign base, a base lost in mid-drag and a battle already decided.
TEST_F(WorldBattleTest, DragsLaunchOnlyOntoAnotherBaseOfTheLevel) {
    // Level 19: the player on Vietnam, the bot on Myanmar. Laos's base stands on Thailand's land.
    MainController& controller = start(19, "Vietnam", "Myanmar");
    Cell& own = *base("Vietnam");
    const mapkit::Country* underLaos = map().getCountryAt(map().worldToPlane(base("Laos")->transform().position()));
    ASSERT_NE(underLaos, nullptr);
    ASSERT_EQ(underLaos->name, "Thailand") << "the disc case needs a base standing on a neighbour";
    setOwner(*base("Thailand"), 1); // a second base of the player's, for a reinforcement
    struct Case {
        const char* what;
        engine::Vec2 releaseAt;
        const char* target; // nullptr: nothing launched
    };
    // The screen points are worked out once, before the loop, and hold as long as the camera stays
    // where it is. The sea point is given on the map plane as fractions of 360 and 180 degrees.
    const Case cases[] = {
        {"on the source", screenOf(own), nullptr},
        {"outside the level", screenOf(country("China")->centre), nullptr},
        {"on the sea", screenOf({88.0f / 360, 15.0f / 180}), nullptr},
        {"on a neutral", screenOf(*base("Cambodia")), "Cambodia"},
        {"on the bot", screenOf(*base("Myanmar")), "Myanmar"},
        {"on another own base", screenOf(*base("Thailand")), "Thailand"},
        {"on the Laos disc", screenOf(*base("Laos")), "Laos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Launches from the case before would otherwise still be in the list and spoil the count
        // of one.
        MainController::actionList.clear();
        press(screenOf(own));
        EXPECT_EQ(MainController::cellOf(controller.attackerCell), &own);
        // The arrow must follow the pointer right after the press only in the cases that end in a
        // launch; for the others nothing is asked of it here.
        EXPECT_TRUE(own.arrowFollowMouse || c.target == nullptr);
        pointer(engine::PointerEvent::Type::Move, screenOf({88.0f / 360, 15.0f / 180})); // a drag, never a tap
        release(c.releaseAt);
        EXPECT_FALSE(controller.attackerCell);
        EXPECT_FALSE(own.arrowFollowMouse);
        if (c.target) {
            ASSERT_EQ(MainController::actionList.size(), 1u);
            EXPECT_EQ(MainController::actionList[0]->toCell.get(), base(c.target));
        } else {
            EXPECT_TRUE(MainController::actionList.empty());
        }
        // An arrow whose end point is back at the origin counts as hidden.
        EXPECT_EQ(own.arrowLine->getPosition(1), engine::Vec3{});
    }

    // Pressing on a base that is not the player's opens no drag; a release then does nothing.
    MainController::actionList.clear();
    press(screenOf(*base("Myanmar")));
    EXPECT_FALSE(controller.attackerCell);
    release(screenOf(*base("Cambodia")));
    EXPECT_TRUE(MainController::actionList.empty());

    // A base the bot takes between press and release sends nothing for the player, and the drag ends.
    Cell& taken = *base("Thailand");
    // Thailand has been the player's since the setup above, so the press opens a real drag before
    // the owner changes under it.
    press(screenOf(taken));
    ASSERT_EQ(MainController::cellOf(controller.attackerCell), &taken);
    setOwner(taken, 2);
    release(screenOf(*base("Cambodia")));
    EXPECT_TRUE(MainController::actionList.empty()) << "the bot's base sends nothing for the player";
    EXPECT_FALSE(controller.attackerCell);
    EXPECT_FALSE(taken.arrowFollowMouse);
    // Given back, so that removing Myanmar next leaves the player with bases and the bot with
    // none.
    setOwner(taken, 1);

    // Once the outcome is decided a press still opens a drag, but a release neither launches nor closes it.
    setOwner(*base("Myanmar"), 0);
    ASSERT_EQ(controller.getGameResult(), State::PlayerWon);
    press(screenOf(own));
    release(screenOf(*base("Cambodia")));
    EXPECT_TRUE(MainController::actionList.empty());
    EXPECT_EQ(MainController::cellOf(controller.attackerCell), &own);
}

// Runs the same battle three times, with no send, a drag and two taps, and compares hashes of the
// whole field. Equal hashes need equal random draws and equal launch ticks, hence the seed and the
// matched length of the gestures.
TEST_F(WorldBattleTest, ATapOnTheSourceThenOnTheTargetSendsExactlyAsADragDoes) {
    enum class Gesture { None, Drag, Taps };
    // Each gesture takes six ticks from the first press; drag and taps both launch in the sixth.
    auto play = [this](Gesture gesture) {
        // Each run starts from the same random state, so that a difference in the hash can come
        // only from the gesture.
        engine::Random::seed(7);
        MainController& controller = start(0, "Germany", "France");
        ticks(30);
        Cell& own = *base("Germany");
        const engine::Vec2 from = screenOf(own);
        const engine::Vec2 to = screenOf(*base("Austria"));
        const engine::Vec2 between = (from + to) * 0.5f;
        // Each press, move and release takes one tick. The drag makes 1 + 1 + 2 + 1 + 1 = 6, and
        // the taps 1 + 1 + 1 + 1 + 1 + 1 = 6. An added step in one branch needs the same change in
        // the others, or the launches fall in different ticks and the hashes part.
        if (gesture == Gesture::Drag) {
            press(from);
            pointer(engine::PointerEvent::Type::Move, between);
            ticks(2);
            pointer(engine::PointerEvent::Type::Move, to);
            release(to);
        } else if (gesture == Gesture::Taps) {
            press(from);
            release(from);
            EXPECT_TRUE(controller.hasSelection());
            EXPECT_TRUE(own.selected) << "the chosen base is highlighted";
            pointer(engine::PointerEvent::Type::Move, between);
            EXPECT_TRUE(own.arrowFollowMouse) << "its arrow follows the pointer";
            EXPECT_NE(own.arrowLine->getPosition(1), engine::Vec3{});
            ticks(1);
            press(to);
            release(to);
            EXPECT_FALSE(own.selected);
        } else {
            ticks(6);
        }
        EXPECT_FALSE(controller.attackerCell);
        EXPECT_EQ(MainController::actionList.size(), gesture == Gesture::None ? 0u : 1u);
        // Five seconds at 60 ticks a second are 300 ticks.
        ticks(60 * 5); // every unit has landed, before the bot's first turn
        return fieldHash();
    };
    const std::uint64_t none = play(Gesture::None);
    const std::uint64_t dragged = play(Gesture::Drag);
    // Without this check the last comparison would also pass if neither gesture launched or if the
    // hash missed the launch.
    EXPECT_NE(dragged, none) << "the send shows in the field";
    EXPECT_EQ(play(Gesture::Taps), dragged);
}

// Goes through the ways a chosen base is let go, each time proving with a later tap on Cambodia
// that nothing is left to send from. It then checks that a drag overrules a choice and that taps
// choose nothing when tapToSelect is off.
TEST_F(WorldBattleTest, AChosenBaseIsLetGoByATapOnNothingOnItselfOrByItsLoss) {
    MainController& controller = start(19, "Vietnam", "Myanmar");
    // A bot's turn during the ticks below could add launches of its own to a list that has to stay
    // empty.
    controller.cancelInvoke("makeBotHit");
    controller.cancelInvoke("checkWinner"); // a decided battle stays on the field
    Cell& own = *base("Vietnam");
    Cell& cambodia = *base("Cambodia");
    auto tap = [this](engine::Vec2 at) {
        press(at);
        release(at);
    };
    struct Case {
        const char* what;
        std::function<void()> letGo;
    };
    const Case cases[] = {
        {"a tap on the sea",
         [&] {
             tap(screenOf({88.0f / 360, 15.0f / 180}));
         }},
        {"a tap outside the level", [&] { tap(screenOf(country("China")->centre)); }},
        {"a tap on the chosen base", [&] { tap(screenOf(own)); }},
        {"the bot takes it",
         [&] {
             // The tick is needed because the loss is noticed when the battle runs on, not at the
             // change of owner itself.
             setOwner(own, 2);
             ticks(1);
         }},
        {"the battle is decided",
         [&] {
             // For one tick the bot has no base and no transfer, so the battle is decided and the
             // choice dropped. Handing Myanmar back puts the battle in progress again; otherwise
             // the tap on Cambodia would send nothing anyway and prove nothing about the choice.
             setOwner(*base("Myanmar"), 0);
             ticks(1);
             setOwner(*base("Myanmar"), 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case in which the bot takes the base leaves it with owner 2, and a base that is not
        // the player's cannot be chosen.
        setOwner(own, 1);
        MainController::actionList.clear();
        tap(screenOf(own));
        ASSERT_TRUE(controller.hasSelection());
        c.letGo();
        EXPECT_FALSE(controller.hasSelection());
        EXPECT_FALSE(own.selected);
        EXPECT_FALSE(controller.attackerCell);
        EXPECT_EQ(own.arrowLine->getPosition(1), engine::Vec3{}) << "the arrow is hidden";
        tap(screenOf(cambodia));
        EXPECT_TRUE(MainController::actionList.empty()) << "nothing is chosen to send from";
    }
    setOwner(own, 1);

    // With a base chosen, a drag from another of the player's bases sends from where it starts.
    Cell& second = *base("Thailand");
    setOwner(second, 1);
    MainController::actionList.clear();
    // Vietnam is chosen by a tap, then the drag starts on Thailand. The launch must come from
    // Thailand, and Vietnam must lose both its highlight and its arrow.
    tap(screenOf(own));
    press(screenOf(second));
    pointer(engine::PointerEvent::Type::Move, screenOf({88.0f / 360, 15.0f / 180}));
    EXPECT_FALSE(own.selected);
    release(screenOf(cambodia));
    ASSERT_EQ(MainController::actionList.size(), 1u);
    EXPECT_EQ(MainController::actionList[0]->fromCell.get(), &second);
    EXPECT_EQ(own.arrowLine->getPosition(1), engine::Vec3{});

    // Drag only: a tap on the player's base chooses nothing.
    controller.tapToSelect = false;
    tap(screenOf(own));
    EXPECT_FALSE(controller.hasSelection());
    EXPECT_FALSE(controller.attackerCell);
}

TEST_F(WorldBattleTest, AFingerBesideABaseHoldsItWithinHalfATouchTarget) {
    MainController& controller = start(19, "Vietnam", "Myanmar");
    Cell& own = *base("Vietnam");
    // Half the sprite's width in world units, scaled and turned into pixels. The absolute value
    // keeps the radius positive for a mirrored sprite.
    const float discRadius = own.planetSprite->size.x * 0.5f * std::abs(own.transform().lossyScale().x) *
                             engine_.scene().camera().pixelsPerUnit();
    // East of Vietnam's base lies the sea: only its own base is near.
    const float beside = std::max(discRadius, 24.0f) + 8;
    ASSERT_LT(beside, 48) << "the press must fall outside the disc and within 24 points at 2 pixels per point";
    const engine::Vec2 pressAt = screenOf(own) + engine::Vec2{beside, 0};
    struct Case {
        float pixelsPerPoint;
        bool holds;
    };
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.pixelsPerPoint);
        engine::Screen::setPixelsPerPoint(c.pixelsPerPoint);
        MainController::actionList.clear();
        press(pressAt);
        EXPECT_EQ(MainController::cellOf(controller.attackerCell), c.holds ? &own : nullptr);
        // Released on a valid target in both cases, so whether anything launches depends on the
        // press alone.
        release(screenOf(*base("Cambodia")));
        EXPECT_EQ(MainController::actionList.size(), c.holds ? 1u : 0u);
    }
    // The scale is not part of the battle and would carry over into later tests.
    engine::Screen::setPixelsPerPoint(1);
}

// Pauses and resumes by control and by key, then leaves. It follows the tick counter and the time
// scale, since a paused battle must still draw frames and read input while its clock stands.
TEST_F(WorldBattleTest, ThePauseControlStopsTheClockAndLeavingStoresNothing) {
    MainController& controller = start(0, "Germany", "France");
    // A speed other than 1 shows that resuming restores the earlier speed instead of a fixed one.
    engine::Time::setTimeScale(2);
    // Finds a control by name and returns the middle of its rectangle on a 1280 × 720 screen. An
    // unknown name records a failure and returns the origin, so the test runs on and its later
    // checks may fail as well.
    auto buttonNamed = [this](std::string_view name) {
        for (engine::UiElement* element : engine_.scene().uiElements()) {
            if (element->gameObject().name == name) {
                return element->screenRect(1280, 720).center();
            }
        }
        ADD_FAILURE() << "no control " << name;
        return engine::Vec2{};
    };
    auto tap = [this](engine::Vec2 at) {
        press(at);
        release(at);
    };
    // The event is only queued by push; the frame run after it is what reads it.
    auto key = [this](engine::KeyEvent::Key k) {
        engine::Input::push(engine::KeyEvent{k});
        ticks(1);
    };
    auto* menu = engine_.scene().componentsOfType<PauseMenu>().front();

    tap(buttonNamed("PauseButton"));
    ASSERT_TRUE(menu->paused());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    const std::uint64_t tick = engine::Time::tickCount();
    // Under the pause these two presses would otherwise be a launch from Germany to Belgium.
    press(screenOf(*base("Germany")));
    release(screenOf(*base("Belgium")));
    EXPECT_EQ(engine::Time::tickCount(), tick) << "no tick runs while paused";
    EXPECT_FALSE(controller.attackerCell) << "the map rests under the panel";

    key(engine::KeyEvent::Key::Escape);
    EXPECT_FALSE(menu->paused());
    EXPECT_EQ(engine::Time::timeScale(), 2) << "the battle goes on at the speed it had";
    ticks(1);
    // Two frames have run since the count was taken at the pause, the one that read Escape and
    // this one. Only the second advances the battle, by two ticks at double speed.
    EXPECT_EQ(engine::Time::tickCount(), tick + 2) << "from the next displayed frame, two ticks a frame";
    key(engine::KeyEvent::Key::P);
    EXPECT_TRUE(menu->paused());
    tap(buttonNamed("ResumeBattle"));
    EXPECT_FALSE(menu->paused());

    key(engine::KeyEvent::Key::P);
    tap(buttonNamed("LeaveBattle"));
    EXPECT_EQ(engine::SceneManager::pendingScene(), "ChooseCountry");
    EXPECT_EQ(engine::Time::timeScale(), 2);
    EXPECT_FALSE(platform::prefs().hasKey("currentLevel")) << "a battle left unfinished stores nothing";
    engine::Time::setTimeScale(1);
}

// Moves a drag over a base, off to the sea and onto Laos. Over a base the arrow stops following
// the pointer and the hover mark shows; away from it both go back.
TEST_F(WorldBattleTest, HoverWhileDraggingSnapsTheArrowAndLeavingLetsItFollow) {
    MainController& controller = start(19, "Vietnam", "Myanmar");
    Cell& own = *base("Vietnam");
    Cell& cambodia = *base("Cambodia");
    press(screenOf(own));
    pointer(engine::PointerEvent::Type::Move, screenOf(cambodia));
    EXPECT_TRUE(cambodia.hoverObj->activeSelf());
    EXPECT_FALSE(own.arrowFollowMouse);
    EXPECT_EQ(controller.currentHoveredCountryIndex, map().getCountryIndex("Cambodia"));
    pointer(engine::PointerEvent::Type::Move, screenOf({88.0f / 360, 15.0f / 180}));
    EXPECT_FALSE(cambodia.hoverObj->activeSelf());
    EXPECT_TRUE(own.arrowFollowMouse);
    // Over the Laos disc the hover goes to Laos, not to Thailand under it.
    pointer(engine::PointerEvent::Type::Move, screenOf(*base("Laos")));
    EXPECT_TRUE(base("Laos")->hoverObj->activeSelf());
    EXPECT_FALSE(base("Thailand")->hoverObj->activeSelf());
}

// Calls the bot's turn directly instead of waiting for its timer, with one, two and three bot
// bases, and then in two fields where it must launch nothing.
TEST_F(WorldBattleTest, ABotTurnLaunchesFromUpToTwoOfItsBasesAtBasesNotItsOwn) {
    struct Case {
        int botBases;
        std::size_t launches;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 2}}) {
        SCOPED_TRACE(std::to_string(c.botBases) + " bot bases");
        MainController& controller = start(0, "Germany", "France");
        const char* extras[] = {"Spain", "Italy"};
        // The battle gives the bot France to begin with, so the count starts at 1: three bases
        // means France, Spain and Italy. With three the launches stop at 2, the limit in
        // botMaxSimultanouesHits.
        for (int i = 1; i < c.botBases; ++i) {
            setOwner(*base(extras[i - 1]), 2);
        }
        MainController::actionList.clear();
        controller.makeBotHit();
        ASSERT_EQ(MainController::actionList.size(), c.launches);
        std::vector<const Cell*> sources;
        for (const auto& action : MainController::actionList) {
            EXPECT_TRUE(action->fromCell->isBot);
            EXPECT_FALSE(action->toCell->isBot);
            EXPECT_EQ(action->fromPlayerNumber, 2);
            sources.push_back(action->fromCell.get());
        }
        // std::unique only drops equal neighbours, so the sources are sorted first; any base used
        // twice would then move the returned end.
        std::sort(sources.begin(), sources.end());
        EXPECT_EQ(std::unique(sources.begin(), sources.end()), sources.end()) << "each from a different base";
    }

    // Every base the bot's while a player's transfer still flies: undecided, but nothing to aim at.
    MainController& controller = start(0, "Germany", "France");
    for (const auto& handle : controller.allCells) {
        setOwner(*MainController::cellOf(handle), 2);
    }
    // Built by hand, this transfer of three units for player 1 is all that keeps the battle
    // undecided once the bot holds each base.
    auto inFlight = std::make_shared<FullAction>(*base("Germany"));
    inFlight->fromPlayerNumber = 1;
    inFlight->amountInTravel = 3;
    MainController::actionList = {inFlight};
    ASSERT_EQ(controller.getGameResult(), State::InProgress);
    controller.makeBotHit();
    // The one entry is the transfer put in above, so the bot has added none.
    EXPECT_EQ(MainController::actionList.size(), 1u);

    // A decided battle: the bot's turn is skipped even with units in its bases.
    MainController::actionList.clear();
    ASSERT_EQ(controller.getGameResult(), State::BotWon);
    controller.makeBotHit();
    EXPECT_TRUE(MainController::actionList.empty());
}

// Steps through an outcome by editing the transfer in flight: the bot's transfer holds the
// decision back, the player's own lets it fall but delays leaving, and an empty list ends the
// battle.
TEST_F(WorldBattleTest, OutcomeWaitsForTransfersInFlightAndReportsEveryCheck) {
    MainController& controller = start(0, "Germany", "France");
    setOwner(*base("France"), 1); // the bot's last base taken ...
    auto botShot = std::make_shared<FullAction>(*base("Spain"));
    botShot->fromPlayerNumber = 2; // ... while one of its transfers still flies
    botShot->amountInTravel = 1;
    MainController::actionList = {botShot};
    EXPECT_EQ(controller.getGameResult(), State::InProgress);

    // The list holds the same object through a shared pointer, so this changes the transfer in
    // flight.
    botShot->fromPlayerNumber = 1; // now only the player's transfer is left
    // Each check of a decided battle reports an event, even while the scene change still waits for
    // the last transfer. Two checks here and one after the list is emptied make three events.
    controller.checkWinner();
    controller.checkWinner();
    EXPECT_EQ(analytics_->events().size(), 2u);
    EXPECT_EQ(engine::SceneManager::pendingScene(), "");
    MainController::actionList.clear();
    controller.checkWinner();
    const auto events = analytics_->events();
    ASSERT_EQ(events.size(), 3u);
    for (const auto& event : events) {
        EXPECT_EQ(event.name, "Game Result");
        EXPECT_EQ(event.values.at("Game Result"), "Player Won");
    }
    EXPECT_EQ(engine::SceneManager::pendingScene(), "ChooseCountry");
    // Level 0 was won, so 0 + 1 is stored.
    EXPECT_EQ(platform::prefs().getInt("currentLevel"), 1);

    // No bases and no transfers for anyone: the bot wins.
    for (const auto& handle : controller.allCells) {
        setOwner(*MainController::cellOf(handle), 0);
    }
    EXPECT_EQ(controller.getGameResult(), State::BotWon);
}

/// A store that notes its writes: "key" for one value set alone, "key+key" for values set together.
class WriteNotingStore : public platform::PrefsStore {
public:
    // The store belongs to the platform once it is set, so the notes go to a string the test
    // keeps. That string must outlive the last write made through the store.
    explicit WriteNotingStore(std::string* writes) : writes_(writes) {}
    bool hasKey(std::string_view key) const override { return values_.hasKey(key); }
    Kind kindOf(std::string_view key) const override { return values_.kindOf(key); }
    int32_t getInt(std::string_view key) const override { return values_.getInt(key); }
    std::string getString(std::string_view key) const override { return values_.getString(key); }
    bool setInt(std::string_view key, int32_t value) override {
        note(std::string(key));
        return values_.setInt(key, value);
    }
    bool setString(std::string_view key, std::string_view value) override {
        note(std::string(key));
        return values_.setString(key, value);
    }
    // Notes the keys once, after the loop, joined by '+': currentLevel and currentEnemyIndex
    // together give "currentLevel+currentEnemyIndex". Two separate setInt calls would give the
    // same keys with a space between them, which is how a test tells one write from two.
    bool setInts(std::initializer_list<std::pair<std::string_view, int32_t>> values) override {
        std::string keys;
        for (const auto& [key, value] : values) {
            if (!keys.empty()) {
                keys += '+';
            }
            keys += key;
            values_.setInt(key, value);
        }
        note(keys);
        return true;
    }

private:
    void note(const std::string& what) {
        if (!writes_->empty()) {
            *writes_ += ' ';
        }
        *writes_ += what;
    }
    std::string* writes_;
    platform::MemoryPrefsStore values_;
};

// Decides battles at three levels and compares the stored values and the writes that made them. A
// win at level 5 stores 6. Level 19 is the last, so a win there goes back to level 0 and moves the
// enemy from 3 to 4. A loss at level 7 leaves the store without either key.
TEST_F(WorldBattleTest, AWinStoresTheNextLevelOrWrapsToTheNextEnemyAndALossStoresNothing) {
    struct Case {
        int level;
        bool win;
        int storedLevel; // -1: nothing stored
        int storedEnemy;
        const char* writes; // a wrap is one write of both values, never two a crash could come between
    };
    for (const Case c : {Case{5, true, 6, -1, "currentLevel"}, Case{19, true, 0, 4, "currentLevel+currentEnemyIndex"},
                         Case{7, false, -1, -1, ""}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.win ? " won" : " lost"));
        std::string writes;
        // Set before the battle starts, so that whatever the battle reads or stores goes through
        // this store.
        platform::setPrefs(std::make_unique<WriteNotingStore>(&writes));
        GameInstance::getInstance().currentEnemyIndex = 3;
        MainController& controller = start(c.level, "Germany", "France");
        for (const auto& handle : controller.allCells) {
            Cell& cell = *MainController::cellOf(handle);
            // This matches the bot's base too, because it also carries isPlayer. Handing both to
            // one side leaves the other with nothing and decides the battle.
            if (cell.isPlayer) {
                setOwner(cell, c.win ? 1 : 2);
            }
        }
        MainController::actionList.clear();
        // Drops any writes made while the battle started, leaving only those of checkWinner to
        // compare.
        writes.clear();
        controller.checkWinner();
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(engine::SceneManager::pendingScene(), "ChooseCountry");
        const platform::PrefsStore& store = platform::prefs();
        EXPECT_EQ(store.hasKey("currentLevel"), c.storedLevel >= 0);
        if (c.storedLevel >= 0) {
            EXPECT_EQ(store.getInt("currentLevel"), c.storedLevel);
            EXPECT_EQ(GameInstance::getInstance().currentLevel, c.storedLevel);
        }
        EXPECT_EQ(store.hasKey("currentEnemyIndex"), c.storedEnemy >= 0);
        if (c.storedEnemy >= 0) {
            EXPECT_EQ(store.getInt("currentEnemyIndex"), c.storedEnemy);
        }
        EXPECT_EQ(GameInstance::getInstance().currentEnemyIndex, 3); // the campaign screen reads the stored one
        engine::SceneManager::loadScene("MainScene");                // replaces the pending return to the campaign
    }
}

TEST_F(WorldBattleTest, ASeededBattleWithTheScriptedPlayerEndsInThePinnedField) {
    // The scripted player is made before the battle and marked persistent, so it is still there
    // after start() loads the battle's scene.
    engine::GameObject& player = engine_.scene().create("Autoplay");
    player.persistent = true;
    player.addComponent<app::Autoplay>();
    MainController& controller = start(0, "Germany", "France");
    // Twenty seconds at 60 ticks a second are 1,200 ticks; the hash below belongs to that tick and
    // no other.
    ticks(60 * 20);
    const auto players = std::count_if(controller.allCells.begin(), controller.allCells.end(), [](const auto& h) {
        const Cell* cell = MainController::cellOf(h);
        return cell->isPlayer && !cell->isBot;
    });
    EXPECT_GE(players, 3) << "the scripted player has taken bases";
    // Any change to the rules, the bot's draws or the scripted player moves this value; update it only on purpose.
    EXPECT_EQ(fieldHash(), 0xaa5b1318518c7352ull) << std::hex << fieldHash();
}

// Plays the battle of the test before with two ticks to a frame and stops at the same tick, so the
// same hash must come out. Speed may change how many ticks a frame runs, but not what a tick does.
TEST_F(WorldBattleTest, AtDoubleSpeedTheSeededBattleEndsInThePinnedFieldInHalfTheFrames) {
    StoredKeys::storeBattleSpeed(platform::prefs(), 2); // as the settings or the battle's control left it
    engine::GameObject& player = engine_.scene().create("Autoplay");
    player.persistent = true;
    player.addComponent<app::Autoplay>();
    // The same ticks as the battle at the normal speed: the two of the start and 20 s.
    const std::uint64_t end = engine::Time::tickCount() + 2 + 60 * 20;
    start(0, "Germany", "France");
    int frames = 0;
    // A frame adds two ticks, so the loop stops while one may still be left. Going on with one
    // left would overshoot `end`, and the unsigned difference would wrap to a huge number.
    while (end - engine::Time::tickCount() >= 2) {
        ticks(1);
        ++frames;
    }
    EXPECT_EQ(engine::Time::timeScale(), 2);
    // The 1,202 ticks take at most 601 frames at two a frame, just under the limit of 602; at one
    // a frame they would go far past it.
    EXPECT_LT(frames, 60 * 10 + 2);
    // At normal speed a frame is one tick, so the remaining 0 or 1 tick can be run exactly.
    engine::Time::setTimeScale(1);
    ticks(static_cast<int>(end - engine::Time::tickCount()));
    ASSERT_EQ(engine::Time::tickCount(), end);
    EXPECT_EQ(fieldHash(), 0xaa5b1318518c7352ull) << std::hex << fieldHash();

    engine::SceneManager::loadScene("ChooseCountry");
    ticks(2);
    EXPECT_EQ(engine::Time::timeScale(), 1) << "the campaign screen after the battle runs at the normal speed";
}

class LevelCaptureTest : public WorldBattleFixture {
protected:
    LevelCaptureTest() : WorldBattleFixture(true) {
        // The pictures are looked for in test_result beside this data folder, so both lie under
        // the temporary root and go with it.
        engine::setDataFolder(root_ / "data");
        engine::SceneManager::registerScene("ChooseCountry", [] {}); // no next battle: one capture per test step
    }
    // The data folder is a setting of the whole process, so it is put back for the tests that
    // follow.
    ~LevelCaptureTest() override { engine::setDataFolder("."); }
    // Must stay declared above root_, which is initialised from its path.
    TempDir temp_{"flagfall-capture"};
    const std::filesystem::path root_ = temp_.path();
};

TEST_F(LevelCaptureTest, PicturesTheStartingFieldAndMovesOnEvenWhenThePictureCannotBeWritten) {
    // With this set, a started battle writes its picture, stores the next level and returns to the
    // campaign screen without being played: level 6 gives img_6.png and a stored 7.
    GameInstance::TEST_MODE = true;
    start(6, "Germany", "France");
    ticks(3);
    const auto picture = root_ / "test_result" / "img_6.png";
    ASSERT_TRUE(std::filesystem::exists(picture)) << "the folder is made when missing";
    EXPECT_GT(std::filesystem::file_size(picture), 10'000u);
    EXPECT_EQ(platform::prefs().getInt("currentLevel"), 7);
    EXPECT_EQ(engine::SceneManager::activeScene(), "ChooseCountry");

    // The target folder is a file: the capture fails, is logged, and the run still goes on.
    std::filesystem::remove_all(root_ / "test_result");
    std::ofstream(root_ / "test_result") << "in the way";
    LogCapture log(engine::log::Level::Error);
    start(7, "Germany", "France");
    ticks(3);
    EXPECT_FALSE(log.lines.empty());
    EXPECT_EQ(platform::prefs().getInt("currentLevel"), 8);
}

// Leaves through the pause menu when the outcome is certain but the winner's units are still
// flying. The result must be stored and reported as if the battle had ended by itself.
TEST_F(WorldBattleTest, LeavingADecidedBattleBeforeItsLastUnitsLandCountsItsOutcome) {
    struct Case {
        const char* what;
        int level;
        bool won;
        int storedLevel; // -1: nothing stored
        int storedEnemy; // -1: nothing stored
    };
    const Case cases[] = {
        {"a win", 0, true, 1, -1},
        {"a win at the last level", 19, true, 0, 1},
        {"a loss", 0, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new, empty store for each case, so that -1 below means this case stored nothing.
        platform::setPrefs(std::make_unique<platform::MemoryPrefsStore>());
        MainController& controller =
            start(c.level, c.level == 0 ? "Germany" : "Vietnam", c.level == 0 ? "France" : "Myanmar");
        Cell* own = nullptr;
        Cell* bot = nullptr;
        Cell* neutral = nullptr;
        // The bot is tested for first, since its base also counts as isPlayer. With several
        // neutral bases the last one found is kept; which one it is does not matter.
        for (const auto& handle : controller.allCells) {
            Cell* cell = MainController::cellOf(handle);
            (cell->isBot ? bot : cell->isPlayer ? own : neutral) = cell;
        }
        ASSERT_TRUE(own && bot && neutral);
        (c.won ? own : bot)->hitOtherCell(neutral->gameObject()); // the winner's units still in flight
        // The winner's units were sent before this, and they do not hold the decision back: only
        // the loser's transfers could keep the battle in progress.
        setOwner(c.won ? *bot : *own, 0);
        ASSERT_EQ(controller.getGameResult(), c.won ? State::PlayerWon : State::BotWon);
        controller.checkWinner();
        ASSERT_EQ(engine::SceneManager::pendingScene(), "") << "the battle waits for its last units";
        // The check above has already reported the outcome, so events are counted from here to
        // single out the one that leaving adds.
        const std::size_t reported = analytics_->events().size();

        engine_.scene().componentsOfType<PauseMenu>().front()->leave();
        EXPECT_EQ(engine::SceneManager::pendingScene(), "ChooseCountry");
        // Tells a missing key from a stored 0, which is a real value here: winning the last level
        // stores level 0.
        auto stored = [](const char* key) {
            return platform::prefs().hasKey(key) ? platform::prefs().getInt(key) : -1;
        };
        EXPECT_EQ(stored("currentLevel"), c.storedLevel);
        EXPECT_EQ(stored("currentEnemyIndex"), c.storedEnemy);
        const auto events = analytics_->events();
        ASSERT_EQ(events.size(), reported + 1) << "the outcome is reported once more, as the battle's end does";
        EXPECT_EQ(events.back().values.at("Game Result"), c.won ? "Player Won" : "Player Lost");
    }
}

} // namespace
} // namespace game::testing
