#include "app/sound_setup.h"

#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "presentation/sound_effects.h"

#include <memory>

namespace app {

namespace {

std::shared_ptr<engine::AudioClip> hitClip() {
    static const std::shared_ptr<engine::AudioClip> clip = engine::AudioClip::synthesize();
    return clip;
}

} // namespace

void addSoundEffects() {
    if (game::SoundEffects::Instance()) {
        return; // the kept one plays for every scene
    }
    engine::GameObject& object = engine::Scene::current().create("SoundEffects");
    auto& source = object.addComponent<engine::AudioSource>();
    source.clip = hitClip();
    auto& sound = object.addComponent<game::SoundEffects>();
    sound.audioSource = &source;
}

} // namespace app
