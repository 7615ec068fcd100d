#include "app/autoplay.h"

#include "battle/bullet.h"
#include "battle/cell.h"
#include "controllers/bot_turn.h"
#include "controllers/main_controller.h"
#include "controllers/result_screen.h"
#include "controllers/single_country_main_controller.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "platform/ad_network.h"
#include "state/game_instance.h"

#include <cinttypes>
#include <cstdio>
#include <type_traits>

namespace app {

namespace {

bool ownedByPlayer(const game::Cell& cell) {
    return cell.isPlayer && !cell.isBot;
}

double battleSeconds(std::uint64_t startTick) {
    return static_cast<double>(engine::Time::tickCount() - startTick) * engine::kTickSeconds;
}

template <class Controller> constexpr bool kProvince = std::is_same_v<Controller, game::SingleCountryMainController>;

} // namespace

void Autoplay::update() {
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
        nextMove_ += movePeriodSeconds;
        move(*controller);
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
    // The campaign screen's start control is pressed as a person would, once the screen has settled and no advert
    // covers it; a press that went nowhere is tried again.
    const std::uint64_t now = engine::Time::tickCount();
    if (campaignTick_ == 0) {
        campaignTick_ = now;
    }
    if (platform::ads().showing() || now < campaignTick_ + kCampaignSettleTicks || now < nextStartPress_ ||
        !engine::SceneManager::pendingScene().empty()) {
        return;
    }
    engine::GameObject* start = engine::Scene::current().find("StartGame");
    auto* button = start ? start->getComponent<engine::Button>() : nullptr;
    if (!button || !button->activeAndEnabled()) {
        return;
    }
    const engine::Camera& camera = engine::Scene::current().camera();
    const engine::Vec2 at = button->screenRect(camera.viewportWidth(), camera.viewportHeight()).center();
    engine::PointerEvent press;
    press.type = engine::PointerEvent::Type::Down;
    press.position = at;
    engine::PointerEvent release = press;
    release.type = engine::PointerEvent::Type::Up;
    engine::Input::push(press);
    engine::Input::push(release);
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
    nextMove_ = firstMoveSeconds;
    peakProjectiles_ = 0;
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
    press.pointer.position = camera.worldToScreen(strongest->picturePosition());
    engine::StampedInput release = press;
    release.pointer.type = engine::PointerEvent::Type::Up;
    release.pointer.position = camera.worldToScreen(weakest->picturePosition());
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
    char line[640];
    std::snprintf(line, sizeof line,
                  "{\"battle\":%" PRIu64 ",%s,\"winner\":\"%s\",\"gameSeconds\":%.3f,\"ticks\":%" PRIu64
                  ",\"transfers\":%" PRId64 ",\"unitsLanded\":%" PRIu64 ",\"peakProjectiles\":%" PRId64
                  ",\"wallSeconds\":%.3f}",
                  battles_, where, winner, static_cast<double>(ticks) * engine::kTickSeconds, ticks,
                  Controller::lastActionId - startActionId_, game::Bullet::unitsLanded() - startLanded_,
                  peakProjectiles_, engine::Time::realtimeSinceStartup() - startWall_);
    if (report) {
        report(line);
    }
    if (battleLimit && battles_ >= battleLimit && engine::Engine::exists()) {
        engine::Engine::get().quit();
    }
}

} // namespace app
