#pragma once

#include "platform/prefs_store.h"

#include <cstdint>

namespace game {

/// The player's sound settings: the music's and the effects' volumes in percent and the mute switch. They live in
/// the preference store across runs and reach the mixer through apply().
struct SoundSettings {
    static constexpr int32_t kDefaultMusicVolume = 70;
    static constexpr int32_t kDefaultEffectsVolume = 90;

    int32_t musicVolume = kDefaultMusicVolume;     // 0..100
    int32_t effectsVolume = kDefaultEffectsVolume; // 0..100
    bool muted = false;

    /// The stored settings; an absent or unusable key keeps its default (the reader logs the unusable ones).
    static SoundSettings read(const platform::PrefsStore& store);
    /// Hands the volumes and the mute switch to the mixer (which keeps them while no device is open).
    void apply() const;
    /// A bus's gain for a volume in percent: the square of the share, so that equal steps sound like equal steps
    /// (half way is -12 dB); clamped to 0..100.
    static float gainOf(int32_t percent);
};

} // namespace game
