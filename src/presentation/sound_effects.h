#pragma once

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/ref.h"

#include <cstdint>
#include <deque>
#include <functional>

namespace game {

class Cell;

/// The takeover sound, one per process: the first SoundEffects created survives scene loads, any later one removes
/// its own object. Requests are counted and started one after another, each once the source has fallen silent, so
/// takeovers never cut each other off and none is lost. Each request names its clip (the player's capture, the
/// player's loss, the bot's capture of a neutral base) and its pan. Main thread only.
class SoundEffects : public engine::Component {
    static inline engine::Ref<SoundEffects> instance; // the one live component, or none

public:
    /// What a takeover sounds like, by who took the base from whom.
    enum Takeover : int32_t { kCapture = 0, kBaseLost = 1, kRivalCapture = 2 };

    engine::Ref<engine::AudioSource> audioSource; // plays the takeover clips; set by scene setup

private:
    int32_t amount = 0; // plays requested and not yet started

    struct Pending {
        int32_t number; // a Takeover
        float pan;
    };
    std::deque<Pending> pending_; // one per play in `amount`, oldest first

public:
    /// The live component, or nullptr before the first one is created.
    static SoundEffects* Instance() { return instance.get(); }

    /// Becomes the one instance and keeps its object across scene loads, or removes its object if one exists.
    void awake() override;
    /// Starts the next pending play once the source is silent (at most one per frame).
    void update() override;

    /// Adds one pending play of the player's capture, in the middle.
    void playHit();
    /// Adds one pending play of `number` (a Takeover) at `pan` (-1..1).
    void play(int32_t number, float pan);
    /// One capture on the live instance, if there is one.
    static void playHitIfPresent();
    /// What a base calls when it changes hands: queues the takeover sound its change of owner calls for, panned by
    /// the base's place on screen. The hook keeps the owner it last saw, so it knows whom the base was taken from.
    static std::function<void()> takeoverSound(Cell& cell);
    /// Stops the source; pending plays resume on the next frame.
    void stopAudio();

    int32_t pendingPlays() const { return amount; }
};

} // namespace game
