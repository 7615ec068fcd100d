#pragma once

#include "engine/audio.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine::synth {

/// The sound of one instrument: one or two oscillators (optionally phase-modulated by a sine), an envelope, a filter
/// and a place in the stereo field. Times are in seconds, pitches in semitones, levels 0..1.
struct Patch {
    enum class Wave { Sine, Triangle, Saw, Square, Noise };
    Wave wave = Wave::Sine;
    float detuneCents = 0; // > 0: a second oscillator this far above the first, for a wide, slow beating
    float fmRatio = 0;     // > 0: the wave is phase-modulated by a sine at this multiple of the pitch (bells)
    float fmIndex = 0;     // the modulation's depth at the attack
    float fmDecay = 0.5f;  // time for the depth to fall to a third
    float attack = 0.005f;
    float decay = 0.3f;   // time for the level to fall two thirds of the way to `sustain`
    float sustain = 0;    // level held while the note lasts
    float release = 0.2f; // time for the level to fall to a third after the note ends
    float cutoffHz = 18000;
    float cutoffEnvHz = 0; // added to the cutoff in step with the envelope (a filter that opens with the note)
    float resonance = 0;   // 0 a plain low-pass .. 0.95 a narrow peak at the cutoff
    bool bandPass = false; // the filter keeps a band around the cutoff instead of what lies below it
    float pitchDrop = 0;   // starts this many semitones away from the note and glides onto it
    float pitchDropTime = 0.04f;
    float gain = 1;
    float pan = 0; // -1 left .. 1 right
};

/// One note of a score, in beats from the score's start.
struct Note {
    float beat = 0;
    float beats = 1;  // how long the key is held; the release rings on after it
    float pitch = 69; // MIDI note number (69 is A at 440 Hz); fractions detune
    float velocity = 1;
    int patch = 0; // index into Score::patches
};

/// A piece of music or a sound effect: patches, notes and the room they sound in.
struct Score {
    float tempo = 90;     // beats per minute
    float loopBeats = 16; // a looping score starts again here; notes ringing past the end carry over
    std::vector<Patch> patches;
    std::vector<Note> notes;
    float gain = 0.5f;
    float echoBeats = 0.75f; // a ping-pong echo this far behind the dry sound
    float echoFeedback = 0.3f;
    float echoMix = 0;
    float reverbMix = 0;      // a small room
    float reverbSize = 0.75f; // 0..0.95: how long the room rings

    /// The length of one pass (tempos are taken within 1..1000 beats per minute).
    double loopSeconds() const {
        return static_cast<double>(loopBeats) * 60.0 / std::clamp(static_cast<double>(tempo), 1.0, 1000.0);
    }
};

/// Renders a score: the voices, the echo and the room, at one frame rate. Shared by the looping stream and the
/// one-shot renders.
class Performer {
public:
    Performer(const Score& score, int sampleRate);
    ~Performer();
    Performer(const Performer&) = delete;
    Performer& operator=(const Performer&) = delete;

    /// Starts `note` now, its key held for `holdSeconds`.
    void trigger(const Note& note, float holdSeconds);
    /// Writes `frames` stereo frames of what the started notes sound like from here on.
    void render(float* stereo, int frames);
    /// True while no voice sounds (the echo and the room may still ring).
    bool silent() const;
    int sampleRate() const { return rate_; }
    const Score& score() const { return score_; }

private:
    struct Voice;
    struct Room;
    Score score_;
    int rate_;
    std::vector<Voice> voices_;
    std::unique_ptr<Room> room_;
    std::uint64_t started_ = 0;
};

/// A score played round and round, as a stream for a music voice. The score's notes are sorted once; each pass
/// starts them at the same frames, and whatever rings across the end carries into the next pass, so the loop has
/// no seam to click at.
class LoopingScore : public AudioStream {
public:
    explicit LoopingScore(Score score);
    ~LoopingScore() override;
    void prepare(int sampleRate) override;
    void render(float* stereo, int frames) override;

private:
    Score score_;
    std::unique_ptr<Performer> performer_;
    std::vector<std::pair<std::int64_t, Note>> starts_; // frame within the loop and note, sorted by frame
    float beatSeconds_ = 1;
    std::int64_t loopFrames_ = 1;
    std::int64_t position_ = 0; // frame within the loop
    std::size_t next_ = 0;      // first entry of starts_ not yet started in this pass
};

/// Renders a score once, as interleaved stereo frames: from its start until its last note has ended plus
/// `tailSeconds`, and on while the tail rings louder than 40 dB under the loudest moment (at most 10 s more), but
/// never longer than `maxSeconds`; with a short fade at the end. Made a slice at a time, so a caller can spread the
/// work over many frames.
class OneShot {
public:
    OneShot(const Score& score, int sampleRate, float tailSeconds, float maxSeconds = 60);
    ~OneShot();
    OneShot(const OneShot&) = delete;
    OneShot& operator=(const OneShot&) = delete;

    /// Renders at least `frames` more frames (a little more, up to a block of 256); true once the sound is
    /// complete.
    bool step(int frames);
    bool done() const { return done_; }
    int sampleRate() const { return performer_->sampleRate(); }
    /// The frames made so far, taken out (complete once done()).
    std::vector<float> take() { return std::move(out_); }

private:
    void finish();

    std::unique_ptr<Performer> performer_;
    float beatSeconds_;
    std::vector<std::pair<std::int64_t, Note>> starts_;
    std::int64_t end_ = 0;   // the last note's end plus the tail
    std::int64_t limit_ = 0; // never past this
    std::int64_t position_ = 0;
    std::size_t next_ = 0;
    float loudest_ = 0;
    bool done_ = false;
    std::vector<float> out_;
};

/// A whole OneShot at once.
std::vector<float> renderOnce(const Score& score, int sampleRate, float tailSeconds, float maxSeconds = 60);

/// The level of the loudest stretch of `windowSeconds` (or of the whole sound when it is shorter), as the RMS of
/// both channels in dB below full scale; -120 for silence.
float loudestWindowDb(const std::vector<float>& stereo, int sampleRate, float windowSeconds = 0.05f);

/// The greatest absolute sample.
float peak(const std::vector<float>& samples);

} // namespace engine::synth
