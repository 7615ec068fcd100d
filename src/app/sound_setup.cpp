/*
 * Connects the game's sound to the app: startSound applies the stored settings and hooks up clicks
 * and clip baking, while the other functions equip a scene as it is built.
 */
#include "app/sound_setup.h"

#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "platform/prefs_store.h"
#include "presentation/battle_sounds.h"
#include "presentation/sound_effects.h"
#include "presentation/soundscape.h"
#include "state/sound_settings.h"

#include <memory>

namespace app {

void startSound() {
    game::SoundSettings::read(platform::prefs()).apply();
    engine::Button::onAnyClick = [](float across) {
        game::Soundscape::play(game::SoundCue::Click, game::Soundscape::panAcross(across));
    };
    // Keeps a repeated call from adding a second baking service; this relies on addFrameService
    // returning a nonzero id.
    static std::uint64_t baker = 0;
    if (baker == 0) {
        baker = engine::Engine::addFrameService([] { game::Soundscape::bake(); });
    }
}

void addSoundEffects() {
    if (game::SoundEffects::Instance()) {
        return; // the kept one plays for every scene
    }
    engine::GameObject& object = engine::Scene::current().create("SoundEffects");
    auto& source = object.addComponent<engine::AudioSource>();
    auto& sound = object.addComponent<game::SoundEffects>();
    sound.audioSource = &source;
}

void playSceneMusic(game::MusicTrack track) {
    game::Soundscape::playMusic(track);
}

// The callback is kept beyond this call, so whatever it captures must outlive the component or be
// checked on use, as buildMainScene does through a Ref.
void addBattleSounds(engine::GameObject& host, std::function<int()> outcome) {
    host.addComponent<game::BattleSounds>().outcome = std::move(outcome);
}

} // namespace app
