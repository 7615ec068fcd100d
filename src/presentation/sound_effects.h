#pragma once

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/ref.h"

#include <cstdint>

namespace game {

/// The hit sound, one per process: the first SoundEffects created survives scene loads, any later one removes its
/// own object. Requests are counted and started one after another, each once the source has fallen silent, so
/// hits never cut each other off and none is lost. Main thread only.
class SoundEffects : public engine::Component {
    static inline engine::Ref<SoundEffects> instance; // the one live component, or none

public:
    engine::Ref<engine::AudioSource> audioSource; // plays the hit clip; set by scene setup

private:
    int32_t amount = 0; // plays requested and not yet started

public:
    /// The live component, or nullptr before the first one is created.
    static SoundEffects* Instance() { return instance.get(); }

    /// Becomes the one instance and keeps its object across scene loads, or removes its object if one exists.
    void awake() override;
    /// Starts the next pending play once the source is silent (at most one per frame).
    void update() override;

    /// Adds one pending play; the next frame with a silent source starts it.
    void playHit();
    /// One hit on the live instance, if there is one: what a base calls when it changes hands.
    static void playHitIfPresent();
    /// Stops the source; pending plays resume on the next frame.
    void stopAudio();

    int32_t pendingPlays() const { return amount; }
};

} // namespace game
