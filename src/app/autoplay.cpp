#include "app/autoplay.h"

#include "battle/bullet.h"
#include "battle/cell.h"
#include "controllers/battle_recorder.h"
#include "controllers/bot_turn.h"
#include "controllers/main_controller.h"
#include "controllers/result_screen.h"
#include "controllers/single_country_main_controller.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "platform/ad_network.h"
#include "state/game_instance.h"

#include <cinttypes>
#include <cstdio>
#include <type_traits>

namespace app {

namespace {

// The second test is needed because isPlayer can be set on a bot's base as well, as the battle lab
// does for owner 2.
bool ownedByPlayer(const game::Cell& cell) {
    return cell.isPlayer && !cell.isBot;
}

// Counts ticks and not real time, so the move schedule and the time limit do not depend on how
// fast the run is executed.
double battleSeconds(std::uint64_t startTick) {
    return static_cast<double>(engine::Time::tickCount() - startTick) * engine::kTickSeconds;
}

template <class Controller> constexpr bool kProvince = std::is_same_v<Controller, game::SingleCountryMainController>;
template <class Controller>
constexpr game::BattleKind kBattle = kProvince<Controller> ? game::BattleKind::Province : game::BattleKind::World;

} // namespace

void Autoplay::update() {
    // An advert on screen waits for a press that no one else gives: it is skipped as soon as Skip shows, or closed
    // at its end, as a person would.
    if (platform::AdNetwork& network = platform::ads(); network.showing()) {
        network.pressSkip();
        network.pressClose();
    }
    const std::string& scene = engine::SceneManager::activeScene();
    if (scene == "ChooseCountry") {
        pressStart();
        return;
    }
    campaignTick_ = 0;
    if (scene == "MainScene") {
        follow<game::MainController>("ChooseCountry");
    } else if (scene == "SingleCountry") {
        follow<game::SingleCountryMainController>("SingleCountry");
    }
}

/// Plays the battle run by the scene's `Controller`; the load of `afterScene` marks its end.
template <class Controller> void Autoplay::follow(const char* afterScene) {
    auto* controller = dynamic_cast<Controller*>(controller_.get());
    if (!controller) {
        auto found = engine::Scene::current().componentsOfType<Controller>();
        if (found.empty()) {
            return;
        }
        controller = found.front();
        controller_ = controller;
        startBattle(*controller);
    }
    if (reported_) {
        return;
    }
    std::int64_t inFlight = 0;
    for (const auto& action : Controller::actionList) {
        inFlight += action->amountInTravel > 0 ? action->amountInTravel : 0;
    }
    peakProjectiles_ = std::max(peakProjectiles_, inFlight);
    if (controller->getGameResult() != Controller::GameState::InProgress) {
        pressContinue();
    }

    if (engine::SceneManager::pendingScene() == afterScene) {
        const bool won = controller->getGameResult() == Controller::GameState::PlayerWon;
        finishBattle<Controller>(won ? "player" : "bot");
        return;
    }
    const double now = battleSeconds(startTick_);
    if (now >= maxBattleSeconds) {
        engine::log::warn("Autoplay: a battle is undecided after " + std::to_string(static_cast<int>(now)) +
                          " s; it is replayed");
        finishBattle<Controller>("none");
        engine::SceneManager::loadScene(afterScene);
        return;
    }
    if (now >= nextMove_) {
        if (playerOpponent) {
            const game::OpponentPlay play = game::opponentPlay(*playerOpponent, kBattle<Controller>);
            nextMove_ += play.period;
            if (controller->getGameResult() == Controller::GameState::InProgress) {
                const double before = engine::Time::realtimeSinceStartup();
                const int64_t lastAction = Controller::lastActionId;
                const std::uint64_t drawn = engine::Random::drawCount();
                // The seed bot's cap on the player's side is the world battle's for the bot.
                game::takePolicyTurn(play.policy, controller->allCells, Controller::actionList, game::launchPosition, 1,
                                     play.maxLaunches > 0 ? play.maxLaunches : 2, play.limits);
                decisionSeconds_ += engine::Time::realtimeSinceStartup() - before;
                // These launches bypass the controller's send path, so the battle's replay is told of them here,
                // with the random draws the turn took (a replay takes none of its own).
                game::BattleRecorder::draws(engine::Random::drawCount() - drawn);
                for (const auto& action : Controller::actionList) {
                    game::Cell* from = action->fromCell.get();
                    game::Cell* to = action->toCell.get();
                    if (action->id >= lastAction && action->fromPlayerNumber == 1 && from && to) {
                        game::BattleRecorder::launch(*from, *to, true);
                    }
                }
                ++decisions_;
            }
        } else {
            nextMove_ += movePeriodSeconds;
            move(*controller);
        }
    }
}

void Autoplay::pressContinue() {
    // The result panel's control is pressed in the first tick it shows (again if the panel was withdrawn and came
    // back), through its own action, so the battle leaves exactly when its controller asks for the next scene, as
    // it did before there was a panel.
    auto screens = engine::Scene::current().componentsOfType<game::ResultScreen>();
    game::ResultScreen* result = screens.empty() ? nullptr : screens.front();
    if (!result || !result->shown() || result->continueRequested()) {
        return;
    }
    engine::Button* button = result->continueButton.get();
    if (button && button->activeAndEnabled() && button->onClick) {
        button->onClick();
    }
}

void Autoplay::pressStart() {
    // The campaign screen's start control is pressed once the screen has settled and no advert covers it, on the
    // next whole second of the visit counted in ticks. An advert ends on a displayed frame and the screen's pointer
    // events reach the controls once per displayed frame, so the control is clicked on that tick instead: the
    // battles that follow are then the same at every frame rate.
    const std::uint64_t now = engine::Time::tickCount();
    if (campaignTick_ == 0) {
        campaignTick_ = now;
    }
    if (platform::ads().showing() || now < campaignTick_ + kCampaignSettleTicks || now < nextStartPress_ ||
        (now - campaignTick_) % kStartPressGridTicks != 0 || !engine::SceneManager::pendingScene().empty()) {
        return;
    }
    engine::GameObject* start = engine::Scene::current().find("StartGame");
    auto* button = start ? start->getComponent<engine::Button>() : nullptr;
    if (!button || !button->activeAndEnabled() || !button->interactable || !button->onClick) {
        return;
    }
    if (engine::Button::onAnyClick) {
        auto feedback = engine::Button::onAnyClick;
        feedback(0.5f); // the click a person's press makes; the start control sits in the middle
    }
    button->onClick();
    nextStartPress_ = now + kCampaignSettleTicks;
}

template <class Controller> void Autoplay::startBattle(Controller& /*controller*/) {
    reported_ = false;
    const game::GameInstance& instance = game::GameInstance::getInstance();
    level_ = instance.currentLevel;
    country_ = kProvince<Controller> && instance.singleChosenCountry ? instance.singleChosenCountry->name : "";
    startTick_ = engine::Time::tickCount();
    startActionId_ = Controller::lastActionId;
    startLanded_ = game::Bullet::unitsLanded();
    startWall_ = engine::Time::realtimeSinceStartup();
    nextMove_ = playerOpponent ? game::opponentPlay(*playerOpponent, kBattle<Controller>).firstTurn : firstMoveSeconds;
    peakProjectiles_ = 0;
    decisionSeconds_ = 0;
    decisions_ = 0;
}

template <class Controller> void Autoplay::move(Controller& controller) {
    if (controller.getGameResult() != Controller::GameState::InProgress) {
        return;
    }
    game::Cell* strongest = nullptr;
    game::Cell* weakest = nullptr;
    for (const auto& handle : controller.allCells) {
        game::Cell* cell = game::cellOf(handle);
        if (!cell) {
            continue;
        }
        if (ownedByPlayer(*cell)) {
            if (!strongest || cell->amount > strongest->amount) {
                strongest = cell;
            }
        } else if (!weakest || cell->amount < weakest->amount) {
            weakest = cell;
        }
    }
    // Every base of a battle can be reached; a launch that cannot take the target waits for production.
    if (!strongest || !weakest || strongest->amount <= weakest->amount) {
        return;
    }
    const engine::Camera& camera = engine::Scene::current().camera();
    const std::uint64_t tick = engine::Time::tickCount() + 1;
    engine::StampedInput press;
    press.tick = tick;
    press.pointer.type = engine::PointerEvent::Type::Down;
    press.pointer.position = camera.worldToScreen(controller.aimPoint(*strongest));
    engine::StampedInput release = press;
    release.pointer.type = engine::PointerEvent::Type::Up;
    release.pointer.position = camera.worldToScreen(controller.aimPoint(*weakest));
    engine::Input::pushAt(press);
    engine::Input::pushAt(release);
}

template <class Controller> void Autoplay::finishBattle(const char* winner) {
    reported_ = true;
    ++battles_;
    const std::uint64_t ticks = engine::Time::tickCount() - startTick_;
    // Province battles name their country instead of a campaign level.
    char where[160];
    if (kProvince<Controller>) {
        std::snprintf(where, sizeof where, "\"country\":\"%s\"", country_.c_str());
    } else {
        std::snprintf(where, sizeof where, "\"level\":%d", level_);
    }
    // Runs with a policy on the player's side also say how long its decisions took (wall clock, like
    // wallSeconds, so not part of what equal runs repeat).
    char decisions[96] = "";
    if (playerOpponent && decisions_ > 0) {
        std::snprintf(decisions, sizeof decisions, ",\"decisionMs\":%.4f",
                      decisionSeconds_ * 1000.0 / static_cast<double>(decisions_));
    }
    char line[720];
    std::snprintf(line, sizeof line,
                  "{\"battle\":%" PRIu64 ",%s,\"winner\":\"%s\",\"gameSeconds\":%.3f,\"ticks\":%" PRIu64
                  ",\"transfers\":%" PRId64 ",\"unitsLanded\":%" PRIu64 ",\"peakProjectiles\":%" PRId64
                  ",\"wallSeconds\":%.3f%s}",
                  battles_, where, winner, static_cast<double>(ticks) * engine::kTickSeconds, ticks,
                  Controller::lastActionId - startActionId_, game::Bullet::unitsLanded() - startLanded_,
                  peakProjectiles_, engine::Time::realtimeSinceStartup() - startWall_, decisions);
    if (report) {
        report(line);
    }
    if (battleLimit && battles_ >= battleLimit && engine::Engine::exists()) {
        engine::Engine::get().quit();
    }
}

} // namespace app
