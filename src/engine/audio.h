#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// The two mix buses. Each has its own volume; the music bus is also ducked under voices that ask for it and held
/// while the window has no focus.
enum class AudioBus { Effects, Music };

/// The process-wide audio device over SDL2_mixer, with the game's own mixer: every voice is summed in floating point
/// on the device's thread, scaled by its bus, and passed through a peak limiter whose ceiling stays below full scale,
/// so any number of voices at once never clips. Main thread only. Without a device every voice stays silent.
class Audio {
public:
    /// The limiter's ceiling, as a share of full scale.
    static constexpr float kCeiling = 0.89f; // -1 dBFS

    /// Opens the device (idempotent). On failure writes one log line and returns false; later calls return false
    /// without retrying until close() is called.
    static bool open();
    /// Stops every voice and closes the device; a later open() starts afresh. Volumes and mute are kept.
    static void close();
    /// True while the device is open.
    static bool available();

    /// A bus's volume, 0..1 (out-of-range values are clamped, a non-finite one is ignored). Changes are ramped
    /// over a few milliseconds, so they never click.
    static void setVolume(AudioBus bus, float volume);
    static float volume(AudioBus bus);
    /// Silences both buses while true (ramped like a volume change), keeping their volumes.
    static void setMuted(bool muted);
    static bool muted();
    /// Holds every music voice where it is (faded out quickly) while true; effects play on.
    static void setMusicPaused(bool paused);
    static bool musicPaused();
    /// Holds the music the same way while something else has the sound (a full-screen advert), whatever the focus
    /// says: the music plays once neither holds it.
    static void setMusicCovered(bool covered);
    static bool musicCovered();

    /// Frames the open device has mixed so far (the audio clock), and its frame rate; 0 without a device.
    static std::uint64_t mixedFrames();
    static int sampleRate();
};

/// Parameters of the synthesised percussive hit: a noise burst over a decaying sine.
struct HitSynth {
    float seconds = 0.18f; // length, clamped to (0, 5]
    float pitchHz = 160.0f;
    float noise = 0.45f; // share of the noise burst in the mix, 0..1
    float volume = 0.8f; // peak amplitude, 0..1
    std::uint32_t seed = 1;
};

/// Signed 16-bit PCM in memory, interleaved when it has more than one channel.
class AudioClip {
public:
    static constexpr int kSynthRate = 44100;

    /// A short percussive hit at 44.1 kHz mono. Out-of-range parameters are clamped, non-finite ones replaced by
    /// the defaults (with a log line).
    static std::shared_ptr<AudioClip> synthesize(const HitSynth& synth = {});
    /// Reads a WAV file; nullptr and one log line when it is missing or unreadable.
    static std::shared_ptr<AudioClip> loadWav(const std::string& path);
    /// Wraps samples already in memory; nullptr when they are empty or the layout is invalid.
    static std::shared_ptr<AudioClip> fromSamples(std::vector<std::int16_t> samples, int channels, int sampleRate);
    /// Full-scale floating-point samples in -1..1 (clamped), rounded to 16 bits; nullptr like fromSamples.
    static std::shared_ptr<AudioClip> fromFloats(const std::vector<float>& samples, int channels, int sampleRate);

    AudioClip(std::vector<std::int16_t> samples, int channels, int sampleRate);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::vector<std::int16_t>& samples() const { return samples_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    double seconds() const;

    struct DeviceCopy;
    /// The clip at the open device's rate as floating-point frames, made on first use per device; nullptr without
    /// a device or when SDL cannot convert it (with a log line).
    std::shared_ptr<const DeviceCopy> deviceCopy();

private:
    std::vector<std::int16_t> samples_;
    int channels_;
    int sampleRate_;
    std::shared_ptr<const DeviceCopy> device_;
};

/// Sound made while it plays, such as a sequencer's endless loop. Once handed to a voice, render() runs on the
/// device's thread only, and nothing else may touch the stream.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    /// Called on the main thread when a voice starts the stream on a device of `sampleRate` frames per second.
    virtual void prepare(int sampleRate) = 0;
    /// Writes `frames` interleaved stereo frames (left, right), each sample within -1..1.
    virtual void render(float* stereo, int frames) = 0;
};

/// How a voice plays what it is given.
struct VoiceParams {
    float volume = 1;                 // 0..1
    float pan = 0;                    // -1 left .. 0 centre .. 1 right; the far side is attenuated, the near kept
    AudioBus bus = AudioBus::Effects; //
    bool loop = false;                // a clip starts again at its end (a stream never ends)
    float fadeInSeconds = 0;          // from silence to `volume`
    float duckMusic = 1;              // while this voice plays, the music bus is scaled by this (1: not at all)
};

/// One voice of the mixer: what an audio source component wraps. Holds its clip or stream while it plays.
class AudioVoice {
public:
    AudioVoice() = default;
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    /// Starts `clip` from its beginning, cutting off what this voice was playing (with a fade of a few milliseconds,
    /// so the cut never clicks). No-op without a device or clip.
    void play(std::shared_ptr<AudioClip> clip, const VoiceParams& params = {});
    /// Starts `stream` the same way; the stream plays until stopped.
    void play(std::shared_ptr<AudioStream> stream, const VoiceParams& params);
    /// Stops at once (a few milliseconds of fade).
    void stop();
    /// Fades what plays to silence over `seconds`, then stops it; the voice counts as stopped at once and may
    /// start something else while the old sound fades.
    void fadeOut(float seconds);
    /// True from play() until the clip has ended or stop() or fadeOut() was called; always false without a device.
    /// The first call after a play() that started always answers true, even when the device's thread has already
    /// played a very short clip to its end: whoever starts a sound and asks at once must see it started.
    bool isPlaying() const;

private:
    void start(std::shared_ptr<const AudioClip::DeviceCopy> pcm, std::shared_ptr<AudioStream> stream,
               const VoiceParams& params);

    int slot_ = -1;
    mutable bool fresh_ = false;   // started and not yet asked about
    std::uint64_t serial_ = 0;     // which play of the slot is this voice's
    std::uint64_t generation_ = 0; // device generation the slot belongs to
};

} // namespace engine
