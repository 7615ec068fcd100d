/*
 * Mixes the game's sounds on the device's thread and hands the main thread light handles for
 * starting and stopping them. Audio::open() hooks mixAll() into SDL_mixer; AudioVoice then places
 * a clip's converted copy or a live stream in a slot, which mixAll() reads, scales and sums on
 * every buffer. The two threads share the slots and the volume, mute and hold settings under one
 * mutex. The main thread mostly sets targets, and the mixer moves its gains toward them so that
 * changes stay smooth. A handle names its slot by index, serial and device generation, so it
 * cannot touch a slot that has since been reused.
 */
#include "engine/audio.h"

#include "engine/log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>

namespace engine {

// The form of a clip that the mixer reads. Slots hold it through a shared pointer to const, so a
// clip may be destroyed, or converted again for a newer device, while an older copy is still
// sounding.
struct AudioClip::DeviceCopy {
    std::uint64_t generation = 0;
    int channels = 1;
    std::vector<float> frames; // interleaved, at the device's rate
    std::size_t frameCount() const { return frames.size() / static_cast<std::size_t>(channels); }
};

namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kDeviceBufferFrames = 1024;
constexpr int kMaxClipChannels = 8;
constexpr int kMaxSampleRate = 384000;
constexpr float kClickFreeSeconds = 0.005f; // stops, cuts and volume changes ramp over this
constexpr float kDuckAttackSeconds = 0.08f; // the music gives way quickly ...
constexpr float kDuckReleaseSeconds = 1.0f; // ... and comes back slowly
constexpr float kLimiterReleaseSeconds = 0.15f;
constexpr float kPauseSeconds = 0.03f;

/// A gain that moves toward its target by a fixed step per frame.
struct Ramp {
    float value = 0;
    float target = 0;
    float step = 1; // per frame, > 0

    void set(float to, float seconds, int rate) {
        target = to;
        // At least one frame, so a zero duration jumps on the next step instead of dividing by
        // zero. Example: from 1 to 0 over 0.005 s at 44100 Hz gives 220.5 frames, a step of about
        // 0.0045, and the target is reached on the 221st call.
        const float frames = std::max(1.0f, seconds * static_cast<float>(rate));
        // The floor keeps the step positive even when `to` equals the current value.
        step = std::max(1e-6f, std::abs(to - value) / frames);
    }
    // The min and max stop the last step exactly on the target, never past it. That is what lets
    // settled() and the mixer compare floats with ==.
    float next() {
        if (value < target) {
            value = std::min(target, value + step);
        } else if (value > target) {
            value = std::max(target, value - step);
        }
        return value;
    }
    bool settled() const { return value == target; }
};

// One sounding clip or stream; start() fills exactly one of `pcm` and `stream`. A slot that has
// finished keeps its place in the vector, since voices refer to slots by index, and waits with
// active false until start() takes it again.
struct Slot {
    std::shared_ptr<const AudioClip::DeviceCopy> pcm;
    std::shared_ptr<AudioStream> stream;
    VoiceParams params;
    std::size_t frame = 0; // next frame of the clip
    Ramp fade;             // the voice's own fade: in, out, click-free stops
    bool active = false;   // still sounding (perhaps only a fading tail)
    // Cleared as soon as a fade-out begins while `active` stays true, so a tail still sounds but
    // no longer ducks the music or counts as playing.
    bool owned = false;    // its AudioVoice still counts it as playing
    // Tells a fade toward silence that must free the slot from a fade-in, which also begins at
    // zero.
    bool endAtSilence = false;
    // Unique per start, as the counter is not reset even by a new device. A voice whose serial
    // differs from the slot's has lost that slot to a later sound.
    std::uint64_t serial = 0;
};

struct Device {
    enum class State { Closed, Open, Failed };
    State state = State::Closed;
    std::uint64_t generation = 0; // bumped at every successful open, so handles from an earlier device go stale
    // Frequency, format and channels are what the device really delivers, which may differ from
    // what was asked for. open() writes them before it installs the hook, so the mixer sees them
    // as constants.
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    bool writeFailureLogged = false;

    // Everything below is shared with the device's thread and guarded by `lock`.
    std::mutex lock;
    std::vector<Slot> slots;
    std::uint64_t nextSerial = 1;
    float volumes[2] = {1, 1}; // by AudioBus
    bool muted = false;
    bool musicPaused = false;
    bool musicCovered = false;
    // Two separate reasons to hold the music; clearing one leaves it held while the other stands.
    // Call with `lock` held.
    bool musicHeld() const { return musicPaused || musicCovered; }
    Ramp busGain[2];
    Ramp duck;
    Ramp pause; // 1 playing, 0 held
    float limiterGain = 1;
    std::vector<float> mix;     // stereo frames of one buffer
    std::vector<float> scratch; // a stream's frames
    // Atomic so that the main thread can read the clock without waiting for a buffer to be mixed.
    std::atomic<std::uint64_t> mixedFrames{0};
};

// Never destroyed: voices held in statics may still ask for it while the process exits.
Device& device() {
    static Device* d = new Device;
    return *d;
}

bool deviceOpen() {
    return device().state == Device::State::Open;
}

// Fixes the order of `volumes` and `busGain`; mixAll() relies on 1 being the music bus.
int busIndex(AudioBus bus) {
    return bus == AudioBus::Music ? 1 : 0;
}

float busTarget(const Device& d, int bus) {
    return d.muted ? 0.0f : d.volumes[bus];
}

// Adds `frames` of one slot into the mix; false once the slot has nothing more to play.
bool mixSlot(Device& d, Slot& slot, float busGainStart, float busGainEnd, int frames) {
    const VoiceParams& p = slot.params;
    // Only the side away from the pan loses level: a pan of 0.25 gives left 0.75 and right 1, and
    // the centre leaves both at 1.
    const float left = p.pan > 0 ? 1.0f - std::min(1.0f, p.pan) : 1.0f;
    const float right = p.pan < 0 ? 1.0f + std::max(-1.0f, p.pan) : 1.0f;
    // The bus gain runs in a straight line across the buffer. The end value of one buffer is the
    // start value of the next, so there is no jump at the seam.
    const float busStep = (busGainEnd - busGainStart) / static_cast<float>(frames);
    const float* source = nullptr;
    int channels = 2;
    if (slot.stream) {
        // The scratch buffer is not cleared between streams, so render() has to write every frame
        // it is asked for.
        slot.stream->render(d.scratch.data(), frames);
        source = d.scratch.data();
    }
    for (int i = 0; i < frames; ++i) {
        float l = 0;
        float r = 0;
        if (source) {
            l = source[2 * i];
            r = source[2 * i + 1];
        } else {
            const AudioClip::DeviceCopy& pcm = *slot.pcm;
            // Tested before reading, so a clip that ends exactly with a buffer is found finished
            // in the next one. The count of zero is checked along with `loop` because wrapping an
            // empty clip to frame 0 would still read past its end.
            if (slot.frame >= pcm.frameCount()) {
                if (!p.loop || pcm.frameCount() == 0) {
                    // Frames added earlier in this buffer stay in the mix, so the end of the clip
                    // is heard in full.
                    return false;
                }
                slot.frame = 0;
            }
            channels = pcm.channels;
            const float* at = pcm.frames.data() + slot.frame * static_cast<std::size_t>(channels);
            l = at[0];
            // A mono clip feeds both sides. From a clip with more than two channels only the first
            // two are heard.
            r = channels > 1 ? at[1] : at[0];
            ++slot.frame;
        }
        const float gain = slot.fade.next() * p.volume * (busGainStart + busStep * static_cast<float>(i));
        d.mix[2 * static_cast<std::size_t>(i)] += l * left * gain;
        d.mix[2 * static_cast<std::size_t>(i) + 1] += r * right * gain;
    }
    // False once a closing fade has reached zero, even if the clip has frames left or loops. For a
    // stream this is the only way to end.
    return !(slot.endAtSilence && slot.fade.settled() && slot.fade.value == 0);
}

template <class Sample> void writeOut(const Device& d, const float* mix, Uint8* stream, int frames) {
    auto* out = reinterpret_cast<Sample*>(stream);
    for (int i = 0; i < frames; ++i) {
        const float l = mix[2 * i];
        const float r = mix[2 * i + 1];
        for (int c = 0; c < d.channels; ++c) {
            // Left and right go to the first two outputs and any further ones stay silent; a mono
            // device gets the average, which cannot exceed the louder side.
            float v = c == 0 ? l : c == 1 ? r : 0.0f;
            if (d.channels == 1) {
                v = 0.5f * (l + r);
            }
            if constexpr (std::is_same_v<Sample, float>) {
                out[i * d.channels + c] = v;
            } else {
                // The limiter has already held v within 0.89 of full scale, so the largest result
                // is about 29163 and fits in 16 bits.
                out[i * d.channels + c] = static_cast<Sample>(std::lround(v * 32767.0f));
            }
        }
    }
}

// The device's thread: mixes every active slot into `stream` (already silence), then limits and writes.
void SDLCALL mixAll(void* /*userdata*/, Uint8* stream, int length) {
    Device& d = device();
    const int sampleBytes = SDL_AUDIO_BITSIZE(d.format) / 8;
    if (sampleBytes <= 0 || d.channels <= 0) {
        return;
    }
    const int frames = length / (sampleBytes * d.channels);
    // Held for the whole buffer, render() calls included. A setter on the main thread may
    // therefore wait that long, and a stream must not call back into functions that take this
    // lock.
    std::lock_guard<std::mutex> guard(d.lock);
    d.mix.assign(2 * static_cast<std::size_t>(frames), 0.0f);
    if (d.scratch.size() < d.mix.size()) {
        d.scratch.resize(d.mix.size());
    }

    // The music bus gives way to the loudest request of any voice that ducks it.
    float duckTarget = 1;
    for (const Slot& slot : d.slots) {
        // The strongest request wins and requests do not multiply: voices asking for 0.5 and 0.3
        // give 0.3. Fading tails are left out, so the music starts to return as soon as the voice
        // is stopped.
        if (slot.active && slot.owned && slot.params.duckMusic < 1) {
            duckTarget = std::min(duckTarget, std::max(0.0f, slot.params.duckMusic));
        }
    }
    // Ramps are re-aimed only when their target changes, so each runs its full course and settles.
    if (duckTarget != d.duck.target) {
        d.duck.set(duckTarget, duckTarget < d.duck.value ? kDuckAttackSeconds : kDuckReleaseSeconds, d.frequency);
    }
    if (const float held = d.musicHeld() ? 0.0f : 1.0f; held != d.pause.target) {
        d.pause.set(held, kPauseSeconds, d.frequency);
    }
    float start[2];
    float end[2];
    for (int bus = 0; bus < 2; ++bus) {
        start[bus] = d.busGain[bus].value;
        if (busTarget(d, bus) != d.busGain[bus].target) {
            d.busGain[bus].set(busTarget(d, bus), kClickFreeSeconds, d.frequency);
        }
        // The ramp is stepped for the full buffer even when no voice uses the bus, so its gain
        // keeps time with the device and only the two end values are needed afterwards.
        for (int i = 0; i < frames; ++i) {
            d.busGain[bus].next();
        }
        end[bus] = d.busGain[bus].value;
    }
    const float duckStart = d.duck.value * d.pause.value;
    for (int i = 0; i < frames; ++i) {
        d.duck.next();
        d.pause.next();
    }
    const float duckEnd = d.duck.value * d.pause.value;
    // Music is skipped only when this whole buffer would be silent, so the fade-out is heard
    // first. Example at 44100 Hz with 1024-frame buffers and no ducking: the 0.03 s pause takes
    // 1323 frames, so the first buffer goes from 1 to about 0.23, the second reaches 0 and the
    // third is skipped.
    const bool musicHeld = d.musicHeld() && duckStart == 0 && duckEnd == 0;

    for (Slot& slot : d.slots) {
        if (!slot.active) {
            continue;
        }
        const int bus = busIndex(slot.params.bus);
        if (bus == 1 && musicHeld) {
            // Neither the clip position nor the voice's fade advances, and a stream is not
            // rendered, so the music continues from the same point when the hold ends.
            continue; // held where it is
        }
        const float from = bus == 1 ? start[bus] * duckStart : start[bus];
        const float to = bus == 1 ? end[bus] * duckEnd : end[bus];
        if (!mixSlot(d, slot, from, to, frames)) {
            // Marks the slot free but keeps its clip or stream, so the last reference to a stream
            // is not dropped here on the device's thread.
            slot.active = false;
            slot.owned = false;
        }
    }

    // Peak limiter: the gain drops at once to keep a frame under the ceiling and recovers smoothly.
    const float release = 1.0f - std::exp(-1.0f / (kLimiterReleaseSeconds * static_cast<float>(d.frequency)));
    for (int i = 0; i < frames; ++i) {
        float& l = d.mix[2 * static_cast<std::size_t>(i)];
        float& r = d.mix[2 * static_cast<std::size_t>(i) + 1];
        // One gain serves both sides, taken from the louder, so limiting does not shift the stereo
        // image.
        const float peak = std::max(std::abs(l), std::abs(r));
        // Example: a peak of 2 with the gain at 1 sets the gain to 0.445, which puts this very
        // frame at 0.89. Otherwise the gain recovers a little, and the second test catches a
        // recovery that would itself pass the ceiling.
        if (peak * d.limiterGain > Audio::kCeiling) {
            d.limiterGain = Audio::kCeiling / peak;
        } else {
            d.limiterGain += (1.0f - d.limiterGain) * release;
            if (peak * d.limiterGain > Audio::kCeiling) {
                d.limiterGain = Audio::kCeiling / peak;
            }
        }
        // The gain already keeps the frame in range; the clamp absorbs float rounding.
        l = std::clamp(l * d.limiterGain, -Audio::kCeiling, Audio::kCeiling);
        r = std::clamp(r * d.limiterGain, -Audio::kCeiling, Audio::kCeiling);
    }

    if (d.format == AUDIO_S16SYS) {
        writeOut<std::int16_t>(d, d.mix.data(), stream, frames);
    } else if (d.format == AUDIO_F32SYS) {
        writeOut<float>(d, d.mix.data(), stream, frames);
    }
    // Relaxed order is enough because the counter stands alone: no other data is published through
    // it.
    d.mixedFrames.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
}

// Converts `pcm` in place, growing it as SDL needs; false when SDL cannot convert between the formats.
bool convert(std::vector<Uint8>& pcm, SDL_AudioFormat fromFormat, int fromChannels, int fromRate,
             SDL_AudioFormat toFormat, int toChannels, int toRate) {
    SDL_AudioCVT cvt;
    const int needed = SDL_BuildAudioCVT(&cvt, fromFormat, static_cast<Uint8>(fromChannels), fromRate, toFormat,
                                         static_cast<Uint8>(toChannels), toRate);
    // SDL answers below zero for an impossible conversion and zero when the data already has the
    // wanted form, in which case `pcm` is left as it is.
    if (needed < 0) {
        return false;
    }
    if (needed == 0) {
        return true;
    }
    const std::size_t bytes = pcm.size();
    // SDL converts inside the one buffer and may need more room on the way than the result takes,
    // so it is grown by len_mult first and cut to len_cvt afterwards.
    pcm.resize(bytes * static_cast<std::size_t>(cvt.len_mult));
    cvt.buf = pcm.data();
    cvt.len = static_cast<int>(bytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
        return false;
    }
    pcm.resize(static_cast<std::size_t>(cvt.len_cvt));
    return true;
}

// `replaced` is only ever set, not cleared, so one flag can gather the outcome of several calls.
float finiteOr(float value, float fallback, bool& replaced) {
    if (std::isfinite(value)) {
        return value;
    }
    replaced = true;
    return fallback;
}

} // namespace

bool Audio::open() {
    Device& d = device();
    if (d.state == Device::State::Open) {
        return true;
    }
    // A failure is remembered, so repeated calls neither probe the hardware nor log again. close()
    // resets the state and allows another try.
    if (d.state == Device::State::Failed) {
        return false;
    }
    std::string failure;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure = SDL_GetError();
    } else if (Mix_OpenAudio(kDeviceRate, MIX_DEFAULT_FORMAT, kDeviceChannels, kDeviceBufferFrames) != 0) {
        failure = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // Each later stage runs only if the earlier ones succeeded, and each failure undoes what was
    // opened before it. The message is copied into `failure` before the clean-up calls, which
    // could change SDL's error text.
    if (failure.empty() && Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        failure = Mix_GetError();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else if (failure.empty() && ((format != AUDIO_S16SYS && format != AUDIO_F32SYS) || channels < 1)) {
        failure = "unsupported device format";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (!failure.empty()) {
        d.state = Device::State::Failed;
        log::warn("audio: no sound device (" + failure + "); the game plays silently");
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(d.lock);
        d.frequency = frequency;
        d.format = format;
        d.channels = channels;
        d.slots.clear();
        d.mixedFrames = 0;
        d.limiterGain = 1;
        for (int bus = 0; bus < 2; ++bus) {
            // Gains start at their targets, so a new device begins at the chosen volume, mute and
            // hold instead of ramping from the old device's values.
            d.busGain[bus] = Ramp{busTarget(d, bus), busTarget(d, bus), 1};
        }
        d.duck = Ramp{1, 1, 1};
        d.pause = Ramp{d.musicHeld() ? 0.0f : 1.0f, d.musicHeld() ? 0.0f : 1.0f, 1};
    }
    // Makes handles and clip copies from an earlier device stale. The hook comes last because
    // mixAll() may run as soon as it is installed and needs the fields above filled in.
    ++d.generation;
    d.state = Device::State::Open;
    Mix_HookMusic(mixAll, nullptr); // the game's mixer takes the place of SDL_mixer's music player
    return true;
}

void Audio::close() {
    Device& d = device();
    if (d.state == Device::State::Open) {
        Mix_HookMusic(nullptr, nullptr);
        // mixAll() takes the same lock, so waiting here for its thread with the lock held would
        // deadlock. The slots are cleared only afterwards, when no callback can be using them.
        Mix_CloseAudio(); // waits for the device's thread: never while holding the lock
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    {
        std::lock_guard<std::mutex> guard(d.lock);
        d.slots.clear();
    }
    d.state = Device::State::Closed;
}

bool Audio::available() {
    return deviceOpen();
}

void Audio::setVolume(AudioBus bus, float volume) {
    // Checked first because std::clamp lets NaN through, and it would then reach the mix.
    if (!std::isfinite(volume)) {
        return;
    }
    Device& d = device();
    std::lock_guard<std::mutex> guard(d.lock);
    // Stores the wish only; mixAll() notices the changed target at its next buffer and starts the
    // ramp. Mute and the two music holds work the same way.
    d.volumes[busIndex(bus)] = std::clamp(volume, 0.0f, 1.0f);
}

float Audio::volume(AudioBus bus) {
    Device& d = device();
    std::lock_guard<std::mutex> guard(d.lock);
    return d.volumes[busIndex(bus)];
}

void Audio::setMuted(bool muted) {
    Device& d = device();
    std::lock_guard<std::mutex> guard(d.lock);
    d.muted = muted;
}

bool Audio::muted() {
    Device& d = device();
    std::lock_guard<std::mutex> guard(d.lock);
    return d.muted;
}

void Audio::setMusicPaused(bool paused) {
    Device& d = device();
    std::lock_guard<std::mutex> guard(d.lock);
    d.musicPaused = paused;
}

bool Audio::musicPaused() {
    Device& d = device();
    std::lock_guard<std::mutex> guard(d.lock);
    return d.musicPaused;
}

void Audio::setMusicCovered(bool covered) {
    Device& d = device();
    std::lock_guard<std::mutex> guard(d.lock);
    d.musicCovered = covered;
}

bool Audio::musicCovered() {
    Device& d = device();
    std::lock_guard<std::mutex> guard(d.lock);
    return d.musicCovered;
}

std::uint64_t Audio::mixedFrames() {
    return deviceOpen() ? device().mixedFrames.load(std::memory_order_relaxed) : 0;
}

int Audio::sampleRate() {
    return deviceOpen() ? device().frequency : 0;
}

AudioClip::AudioClip(std::vector<std::int16_t> samples, int channels, int sampleRate)
    : samples_(std::move(samples)), channels_(channels), sampleRate_(sampleRate) {}

AudioClip::~AudioClip() = default; // a voice playing the clip holds its own share of the device copy

double AudioClip::seconds() const {
    // Samples are counted across channels, so 88200 samples in stereo at 44100 Hz last one second.
    return static_cast<double>(samples_.size()) / channels_ / static_cast<double>(sampleRate_);
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::vector<std::int16_t> samples, int channels, int sampleRate) {
    // Every frame must be complete: five samples in stereo are refused. The channel and rate
    // checks also protect the divisions in seconds() and frameCount().
    if (samples.empty() || channels < 1 || channels > kMaxClipChannels || sampleRate < 1 ||
        sampleRate > kMaxSampleRate || samples.size() % static_cast<std::size_t>(channels) != 0) {
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(samples), channels, sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::fromFloats(const std::vector<float>& samples, int channels, int sampleRate) {
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // NaN and infinities become silence. Scaling by 32767 maps -1 to -32767, so both signs are
        // treated alike and neither overflows.
        const float v = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        pcm[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    return fromSamples(std::move(pcm), channels, sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::synthesize(const HitSynth& synth) {
    const HitSynth defaults;
    bool replaced = false;
    const float seconds = std::clamp(finiteOr(synth.seconds, defaults.seconds, replaced), 0.01f, 5.0f);
    const float pitch = std::clamp(finiteOr(synth.pitchHz, defaults.pitchHz, replaced), 20.0f, 8000.0f);
    const float noise = std::clamp(finiteOr(synth.noise, defaults.noise, replaced), 0.0f, 1.0f);
    const float volume = std::clamp(finiteOr(synth.volume, defaults.volume, replaced), 0.0f, 1.0f);
    if (replaced) {
        log::warn("audio: hit sound parameters were not finite; defaults used for those");
    }

    // The lower limit of 0.01 s keeps the count above zero. The default 0.18 s gives 7938 samples.
    const auto count = static_cast<std::size_t>(seconds * kSynthRate);
    // ln(1000) is about 6.91, so over 0.18 s the sine decays at about 38 per second and falls to a
    // thousandth. The noise decays four times as fast and is down to that level after a quarter of
    // the length.
    const double toneDecay = std::log(1000.0) / seconds; // -60 dB at the end
    const double noiseDecay = toneDecay * 4.0;           // the burst is the attack, the sine the body
    const double attack = 0.002;                         // a short ramp avoids a click at the start
    const double twoPi = 2.0 * std::acos(-1.0);
    std::mt19937 rng(synth.seed);
    std::uniform_real_distribution<double> white(-1.0, 1.0);

    std::vector<std::int16_t> samples(count);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSynthRate;
        // The pitch drops quickly from half an octave above, like a struck drum.
        const double frequency = pitch * (1.0 + 0.5 * std::exp(-t * 40.0));
        // The phase is summed step by step because the frequency changes: at 160 Hz it begins at
        // 240 and is near 189 after 25 ms. Computing the sine from t times the current frequency
        // would bend the pitch wrongly.
        phase += twoPi * frequency / kSynthRate;
        const double ramp = std::min(1.0, t / attack);
        const double value = ramp * ((1.0 - noise) * std::sin(phase) * std::exp(-t * toneDecay) +
                                     noise * white(rng) * std::exp(-t * noiseDecay));
        samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(value * volume, -1.0, 1.0) * 32767.0));
    }
    return std::make_shared<AudioClip>(std::move(samples), 1, kSynthRate);
}

std::shared_ptr<AudioClip> AudioClip::loadWav(const std::string& path) {
    SDL_AudioSpec wav;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.c_str(), &wav, &buffer, &length) == nullptr) {
        log::warn("audio: cannot read sound '" + path + "' (" + SDL_GetError() + ")");
        return nullptr;
    }
    // Copied into our own vector so that SDL's buffer can be freed at once, before any of the
    // early returns below.
    std::vector<Uint8> pcm(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    const int channels = wav.channels;
    if (!convert(pcm, wav.format, channels, wav.freq, AUDIO_S16SYS, channels, wav.freq)) {
        log::warn("audio: cannot convert sound '" + path + "' (" + SDL_GetError() + ")");
        return nullptr;
    }
    // Whole samples only: an odd byte at the end is dropped by the division.
    std::vector<std::int16_t> samples(pcm.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), pcm.data(), samples.size() * sizeof(std::int16_t));
    auto clip = fromSamples(std::move(samples), channels, wav.freq);
    if (!clip) {
        log::warn("audio: sound '" + path + "' holds no usable samples");
    }
    return clip;
}

std::shared_ptr<const AudioClip::DeviceCopy> AudioClip::deviceCopy() {
    const Device& d = device();
    if (!deviceOpen()) {
        return nullptr;
    }
    // The copy is reused as long as the same device is open. After a reopen the rate may differ,
    // so the clip is converted again from the 16-bit samples, which are kept for that purpose.
    if (device_ && device_->generation == d.generation) {
        return device_;
    }
    std::vector<Uint8> pcm(samples_.size() * sizeof(std::int16_t));
    std::memcpy(pcm.data(), samples_.data(), pcm.size());
    // Only the sample type and rate change; the channel count stays, and mixSlot() spreads it over
    // left and right.
    if (!convert(pcm, AUDIO_S16SYS, channels_, sampleRate_, AUDIO_F32SYS, channels_, d.frequency) || pcm.empty()) {
        log::warn(std::string("audio: cannot convert a clip to the device's rate (") + SDL_GetError() + ")");
        return nullptr;
    }
    auto copy = std::make_shared<DeviceCopy>();
    copy->generation = d.generation;
    copy->channels = channels_;
    copy->frames.resize(pcm.size() / sizeof(float));
    std::memcpy(copy->frames.data(), pcm.data(), copy->frames.size() * sizeof(float));
    device_ = std::move(copy);
    return device_;
}

AudioVoice::~AudioVoice() {
    // The slot holds its own share of the sound, so the closing fade plays on after the voice is
    // gone.
    stop();
}

void AudioVoice::play(std::shared_ptr<AudioClip> clip, const VoiceParams& params) {
    if (!clip || !deviceOpen()) {
        return;
    }
    // Conversion happens here, before start() takes the lock, so a long clip does not hold up the
    // mixer. If it fails, start() is not reached and whatever the voice was playing goes on.
    if (auto pcm = clip->deviceCopy()) {
        start(std::move(pcm), nullptr, params);
    }
}

void AudioVoice::play(std::shared_ptr<AudioStream> stream, const VoiceParams& params) {
    if (!stream || !deviceOpen()) {
        return;
    }
    // Must come before start(), which makes the stream visible to the device's thread.
    stream->prepare(device().frequency);
    start(nullptr, std::move(stream), params);
}

void AudioVoice::start(std::shared_ptr<const AudioClip::DeviceCopy> pcm, std::shared_ptr<AudioStream> stream,
                       const VoiceParams& params) {
    Device& d = device();
    // Declared before the guard's scope, so a stream left in the reused slot is destroyed after
    // the lock is released and its destructor cannot stall the mixer.
    std::shared_ptr<AudioStream> dropped; // released outside the lock
    {
        std::lock_guard<std::mutex> guard(d.lock);
        // What this voice played fades out on its own slot; the new sound takes a free one.
        if (slot_ >= 0 && generation_ == d.generation && static_cast<std::size_t>(slot_) < d.slots.size()) {
            Slot& old = d.slots[static_cast<std::size_t>(slot_)];
            if (old.serial == serial_ && old.active) {
                old.owned = false;
                old.endAtSilence = true;
                old.fade.set(0, kClickFreeSeconds, d.frequency);
            }
        }
        // A fading slot is still active and so is not picked here, which lets old and new sound
        // overlap. The vector grows when nothing is free, and that may move the slots, hence
        // indices instead of pointers in the voices.
        auto free = std::find_if(d.slots.begin(), d.slots.end(), [](const Slot& s) { return !s.active; });
        if (free == d.slots.end()) {
            d.slots.emplace_back();
            free = d.slots.end() - 1;
        }
        Slot& slot = *free;
        dropped = std::move(slot.stream);
        slot.pcm = std::move(pcm);
        slot.stream = std::move(stream);
        slot.params = params;
        slot.params.volume = std::isfinite(params.volume) ? std::clamp(params.volume, 0.0f, 1.0f) : 1.0f;
        slot.params.pan = std::isfinite(params.pan) ? std::clamp(params.pan, -1.0f, 1.0f) : 0.0f;
        slot.frame = 0;
        slot.fade = Ramp{0, 0, 1};
        if (params.fadeInSeconds > 0) {
            slot.fade.set(1, params.fadeInSeconds, d.frequency);
        } else {
            slot.fade = Ramp{1, 1, 1};
        }
        slot.active = true;
        slot.owned = true;
        slot.endAtSilence = false;
        slot.serial = d.nextSerial++;
        slot_ = static_cast<int>(free - d.slots.begin());
        fresh_ = true;
        serial_ = slot.serial;
        generation_ = d.generation;
    }
}

void AudioVoice::stop() {
    fadeOut(kClickFreeSeconds);
}

void AudioVoice::fadeOut(float seconds) {
    Device& d = device();
    if (!deviceOpen() || slot_ < 0 || generation_ != d.generation) {
        return;
    }
    std::lock_guard<std::mutex> guard(d.lock);
    if (static_cast<std::size_t>(slot_) >= d.slots.size()) {
        return;
    }
    Slot& slot = d.slots[static_cast<std::size_t>(slot_)];
    if (slot.serial == serial_ && slot.active) {
        slot.owned = false;
        slot.endAtSilence = true;
        // Starts from the fade's present value, so stopping in the middle of a fade-in does not
        // jump. Short or zero durations are raised to the click-free minimum.
        slot.fade.set(0, std::max(seconds, kClickFreeSeconds), d.frequency);
    }
    // The voice lets go of the slot even if the sound had already ended; the mixer finishes the
    // tail alone.
    slot_ = -1;
    fresh_ = false;
}

bool AudioVoice::isPlaying() const {
    Device& d = device();
    if (!deviceOpen() || slot_ < 0 || generation_ != d.generation) {
        return false;
    }
    // Answered before looking at the slot, which the device's thread may already have finished.
    // The flag is used up by this call, so later ones report the slot's real state.
    if (fresh_) {
        fresh_ = false;
        return true;
    }
    std::lock_guard<std::mutex> guard(d.lock);
    if (static_cast<std::size_t>(slot_) >= d.slots.size()) {
        return false;
    }
    const Slot& slot = d.slots[static_cast<std::size_t>(slot_)];
    return slot.serial == serial_ && slot.active && slot.owned;
}

} // namespace engine
