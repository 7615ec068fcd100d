#include "controllers/single_country_main_controller.h"

#include "state/game_instance.h"

namespace game {

void SingleCountryMainController::awake() {
    gameInstance = &GameInstance::getInstance();
    invokeRepeating(
        "cleanActions", [] { ActionRegistry<ProvinceBattle>::cleanActions(); }, 0.0f, 2.0f);
}

void SingleCountryMainController::update() {
    calculateState();
}

void SingleCountryMainController::onDestroy() {
    actionList.clear();
}

} // namespace game
