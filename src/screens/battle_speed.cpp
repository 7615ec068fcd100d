#include "screens/battle_speed.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "platform/prefs_store.h"
#include "screens/pause_menu.h"
#include "state/play_settings.h"
#include "state/stored_keys.h"

#include <string>

namespace game {

void BattleSpeed::awake() {
    if (speed != PlaySettings::kNormalSpeed && speed != PlaySettings::kFastSpeed) {
        speed = PlaySettings::kNormalSpeed;
    }
    normalScale_ = engine::Time::timeScale();
    draw();
    applyScale();
    // Once per displayed frame, before the frame's ticks: keys work and the speed applies in the very frame.
    service_ = engine::Engine::addFrameService([self = engine::Ref<BattleSpeed>(this)] {
        if (BattleSpeed* control = self.get()) {
            control->everyFrame();
        }
    });
}

void BattleSpeed::onDestroy() {
    engine::Engine::removeFrameService(service_);
    // The next scene (campaign, adverts) runs at the game's own speed, also when the battle goes while paused: the
    // pause is closed first, so it does not hand the battle's speed on.
    if (PauseMenu* menu = pauseMenu.get(); menu && menu->paused()) {
        menu->resume();
    }
    engine::Time::setTimeScale(normalScale_);
}

void BattleSpeed::toggle() {
    if (paused()) {
        return;
    }
    speed = PlaySettings::otherSpeed(speed);
    StoredKeys::storeBattleSpeed(platform::prefs(), speed);
    engine::log::info("battle speed x" + std::to_string(speed));
    draw();
    applyScale();
}

bool BattleSpeed::paused() const {
    const PauseMenu* menu = pauseMenu.get();
    return menu && menu->paused();
}

bool BattleSpeed::working() const {
    const engine::GameObject* with = shownWith.get();
    return activeAndEnabled() && (!with || with->activeInHierarchy());
}

void BattleSpeed::everyFrame() {
    const bool shown = working();
    for (engine::Component* part :
         {static_cast<engine::Component*>(button.get()), static_cast<engine::Component*>(label.get())}) {
        if (part) {
            part->enabled = shown;
        }
    }
    if (shown) {
        for (const engine::KeyEvent& key : engine::Input::frameKeyEvents()) {
            if (key.key == engine::KeyEvent::Key::Tab) {
                toggle();
            }
        }
    }
    applyScale();
}

void BattleSpeed::applyScale() {
    if (paused()) {
        return; // the pause resumes at the scale it found, which is this control's
    }
    // Set only when the speed or the control's state changes, so a scale set elsewhere meanwhile stands.
    const bool on = working();
    if (applied_ && appliedOn_ == on && appliedSpeed_ == speed) {
        return;
    }
    applied_ = true;
    appliedOn_ = on;
    appliedSpeed_ = speed;
    engine::Time::setTimeScale(on ? normalScale_ * speed : normalScale_);
}

void BattleSpeed::draw() {
    if (engine::Text* text = label.get()) {
        text->text = "\u00D7" + std::to_string(speed);
    }
}

} // namespace game
