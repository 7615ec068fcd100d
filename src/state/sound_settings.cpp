/*
 * Overlays the usable stored values on the defaults and hands the result to the mixer, turning
 * percentages into gains on the way.
 */
#include "state/sound_settings.h"

#include "engine/audio.h"
#include "state/stored_keys.h"

#include <algorithm>

namespace game {

SoundSettings SoundSettings::read(const platform::PrefsStore& store) {
    SoundSettings settings;
    if (const auto music = StoredKeys::readMusicVolume(store)) {
        settings.musicVolume = *music;
    }
    if (const auto effects = StoredKeys::readEffectsVolume(store)) {
        settings.effectsVolume = *effects;
    }
    if (const auto muted = StoredKeys::readSoundMuted(store)) {
        settings.muted = *muted;
    }
    return settings;
}

// At 70 percent the share is 0.7 and the gain 0.49; 150 is clamped to 100 and gives 1, and -5
// gives 0.
float SoundSettings::gainOf(int32_t percent) {
    const float share = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
    return share * share;
}

void SoundSettings::apply() const {
    engine::Audio::setVolume(engine::AudioBus::Music, gainOf(musicVolume));
    engine::Audio::setVolume(engine::AudioBus::Effects, gainOf(effectsVolume));
    engine::Audio::setMuted(muted);
}

} // namespace game
