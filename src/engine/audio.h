#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// The process-wide audio device over SDL2_mixer. Main thread only. Without a device every voice stays silent.
class Audio {
public:
    /// Opens the device (idempotent). On failure writes one log line and returns false; later calls return false
    /// without retrying until close() is called.
    static bool open();
    /// Stops every voice and closes the device; a later open() starts afresh.
    static void close();
    /// True while the device is open.
    static bool available();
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

    AudioClip(std::vector<std::int16_t> samples, int channels, int sampleRate);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::vector<std::int16_t>& samples() const { return samples_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    double seconds() const;

    /// The clip in the open device's format (a Mix_Chunk), converted on first use per device; nullptr without one.
    void* deviceChunk();

private:
    struct DeviceCopy;

    std::vector<std::int16_t> samples_;
    int channels_;
    int sampleRate_;
    std::unique_ptr<DeviceCopy> device_;
};

/// One playing channel of the device: what an audio source component wraps. Holds its clip while it plays.
class AudioVoice {
public:
    AudioVoice() = default;
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    /// Starts `clip` from its beginning, cutting off what this voice was playing. No-op without a device or clip.
    void play(std::shared_ptr<AudioClip> clip);
    void stop();
    /// True from play() until the clip has ended or stop() was called; always false without a device.
    bool isPlaying() const;

private:
    bool ownsChannel() const;

    std::shared_ptr<AudioClip> clip_;
    int channel_ = -1;
    std::uint64_t generation_ = 0; // device generation the channel belongs to
};

} // namespace engine
