#pragma once

#include "engine/audio.h"
#include "presentation/sound_bank.h"

#include <cstdint>
#include <memory>

namespace game {

/// The game's sound, one per process: the effect clips, baked from the sound bank's scores a slice at a time once
/// a sound device is open (or at once when one is wanted before its turn), a pool of effect voices, and two music
/// voices that crossfade between the tracks. Main thread only; everything is a silent no-op without a device, and
/// nothing here touches the rules or their random draws.
class Soundscape {
public:
    Soundscape() = delete;

    static constexpr float kCrossfadeSeconds = 1.5f;
    /// The farthest an effect is panned, at the screen's edge: slightly, so both ears always hear it.
    static constexpr float kMaxPan = 0.4f;
    /// Effects are made at this rate; the device's copy is resampled once.
    static constexpr int kEffectRate = 22050;
    /// Frames of sound one bake() makes: about 1 ms of a desktop's main thread, 0.19 s of sound.
    static constexpr int kBakeFrames = 4096;

    /// Plays a cue once. `variant` -1 takes the cue's variants in turn; `pan` -1..1; `gain` 0..1 on top of the
    /// cue's own level in the mix.
    static void play(SoundCue cue, float pan = 0, float gain = 1, int variant = -1);
    /// The levelled clip of a cue's variant, baked now if it is not yet; nullptr without a device.
    static std::shared_ptr<engine::AudioClip> clip(SoundCue cue, int variant = 0);
    /// Switches the music, crossfading over kCrossfadeSeconds; the track already playing goes on undisturbed.
    static void playMusic(MusicTrack track);
    static MusicTrack music();
    /// Bakes about `frames` more frames of the next clip not yet made; false once every clip is made (or while
    /// there is no device). Meant to run once per displayed frame.
    static bool bake(int frames = kBakeFrames);
    /// The pan for something `across` the screen (0 left .. 1 right).
    static float panAcross(float across);
    /// Plays of each cue since the process started, queued takeovers included: what a capture of the sound is
    /// checked against.
    static std::uint64_t played(SoundCue cue);
    /// Counts a play made through another voice (the queued takeover sounds).
    static void count(SoundCue cue);
    /// Stops every voice, forgets the music track and the clips, and zeroes the counts.
    static void reset();
};

} // namespace game
