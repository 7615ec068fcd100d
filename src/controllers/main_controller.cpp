#include "controllers/main_controller.h"

#include "state/game_instance.h"

namespace game {

MainController::MainController() : gameInstance(&GameInstance::getInstance()) {}

void MainController::awake() {
    invokeRepeating(
        "cleanActions", [] { ActionRegistry<WorldBattle>::cleanActions(); }, 0.0f, 2.0f);
}

void MainController::update() {
    calculateState();
}

void MainController::onDestroy() {
    actionList.clear();
}

} // namespace game
