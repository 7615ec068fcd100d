#include "presentation/sound_effects.h"

#include "engine/game_object.h"
#include "engine/scene.h"

namespace game {

void SoundEffects::awake() {
    if (SoundEffects* kept = instance.get(); kept && kept != this) {
        engine::Scene::current().destroy(gameObject());
        return;
    }
    instance = this;
    gameObject().persistent = true;
}

void SoundEffects::update() {
    engine::AudioSource* source = audioSource.get();
    if (!source) {
        return;
    }
    // Without a sound device the source never plays, so the pending plays drain silently.
    while (amount > 0 && !source->isPlaying()) {
        source->play();
        --amount;
    }
}

void SoundEffects::playHit() {
    ++amount;
}

void SoundEffects::stopAudio() {
    if (engine::AudioSource* source = audioSource.get()) {
        source->stop();
    }
}

void SoundEffects::playHitIfPresent() {
    if (SoundEffects* sound = Instance()) {
        sound->playHit();
    }
}

} // namespace game
