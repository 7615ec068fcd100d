/*
 * Freezes a battle by setting the global time scale to 0 and showing the panel, and undoes both on
 * resume. A service registered on creation polls focus and keys. `paused_` guards both switches,
 * so repeated calls do nothing and the saved speed survives.
 */
#include "screens/pause_menu.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace game {

void PauseMenu::awake() {
    if (engine::GameObject* shown = panel.get()) {
        shown->setActive(false);
    }
    // The service is held by the engine, not by this object, so it keeps a Ref and checks it; the
    // id is kept for removal in onDestroy.
    service_ = engine::Engine::addFrameService([self = engine::Ref<PauseMenu>(this)] {
        if (PauseMenu* menu = self.get()) {
            menu->readKeys();
        }
    });
}

void PauseMenu::onDestroy() {
    engine::Engine::removeFrameService(service_);
    if (paused_) {
        engine::Time::setTimeScale(scaleBefore_); // the next scene runs at the speed the battle had
    }
}

void PauseMenu::readKeys() {
    if (!activeAndEnabled()) {
        return; // put away (the battle's result is shown)
    }
    // A game that loses focus stands still anyway; the panel says so, and stays until the player resumes.
    const bool focused = engine::Engine::get().focused();
    // Only the change from focused to unfocused pauses, so a menu resumed while still unfocused
    // isn't paused again on the next frame.
    if (!focused && focusedBefore_) {
        pause();
    }
    focusedBefore_ = focused;
    for (const engine::KeyEvent& key : engine::Input::frameKeyEvents()) {
        if (key.key == engine::KeyEvent::Key::Escape || key.key == engine::KeyEvent::Key::P) {
            paused_ ? resume() : pause();
        }
    }
}

void PauseMenu::pause() {
    if (paused_) {
        return;
    }
    paused_ = true;
    // Read before the scale becomes 0, or resume would restore a standstill.
    scaleBefore_ = engine::Time::timeScale();
    engine::Time::setTimeScale(0);
    if (engine::GameObject* shown = panel.get()) {
        shown->setActive(true);
    }
    engine::log::info("battle paused");
}

void PauseMenu::resume() {
    if (!paused_) {
        return;
    }
    paused_ = false;
    engine::Time::setTimeScale(scaleBefore_);
    if (engine::GameObject* shown = panel.get()) {
        shown->setActive(false);
    }
    engine::log::info("battle resumed");
}

void PauseMenu::leave() {
    // Resuming first restores the time scale, which would otherwise stay 0 into the next scene.
    resume();
    if (countDecidedOutcome && countDecidedOutcome()) {
        engine::log::info("battle left after its outcome was decided; the outcome counts");
    } else {
        engine::log::info("battle left unfinished; nothing is stored");
    }
    engine::SceneManager::loadScene("ChooseCountry");
}

} // namespace game
