#pragma once

#include "engine/synth.h"

#include <cstdint>

namespace game {

/// The game's one-shot sounds.
enum class SoundCue : int32_t {
    Launch,       // a transfer leaves a base (variant 0 the player's, 1 another side's)
    Tick,         // units land on a hostile base (four variants, drawn in turn)
    Capture,      // the player takes a base
    BaseLost,     // the player loses a base
    RivalCapture, // the bot takes a neutral base
    Click,        // any button
    Fanfare,      // the player wins the battle
    Sting,        // the player loses the battle
    Reward,       // a rewarded video pays out
    Count,        // the battle's start count (variant 0 each of 3, 2, 1; variant 1 "Go!")
};
inline constexpr int kSoundCueCount = 10;

/// The two music loops.
enum class MusicTrack : int32_t { None, Campaign, Battle };

/// What the game's sounds are made of: a score for the synthesiser per cue and variant and per music track, and how
/// each cue sits in the mix. Pure data; nothing here plays.
class SoundBank {
public:
    SoundBank() = delete;

    /// Variants a cue has (at least 1).
    static int variants(SoundCue cue);
    /// The score of one variant of a cue (variants out of range give variant 0).
    static engine::synth::Score effect(SoundCue cue, int variant);
    /// The longest a cue may ring: the takeover sounds queue one after another, so they must be short.
    static float maxSeconds(SoundCue cue);
    /// Each effect is levelled so that its loudest 50 ms reach this, then scaled by its mix gain.
    static constexpr float kEffectLevelDb = -13;
    /// The cue's level in the mix, relative to the common one (ticks repeat, so they sit a little lower).
    static float mixGain(SoundCue cue);
    /// How far the music gives way while the cue plays (1: not at all).
    static float duckMusic(SoundCue cue);

    /// The score of a music track, looped by the player; an empty score for None.
    static engine::synth::Score music(MusicTrack track);
};

} // namespace game
