/*
 * Runs one process-wide SDL_mixer device, builds 16-bit clips and plays them through voices that
 * each reserve a mixer channel. A clip keeps its own samples independent of the device; its first
 * play converts them to the device's format and caches the result. Each successful open raises a
 * generation number, which clips compare with their cached copy and voices with their channel, so
 * both are renewed at the next play after a close and reopen. Playing needs an earlier successful
 * open and otherwise does nothing. The shared device state has no lock.
 */
#include "engine/audio.h"

#include "engine/log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace engine {

namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kDeviceBufferFrames = 1024;
constexpr int kInitialMixChannels = 16;
constexpr int kMaxClipChannels = 8;
constexpr int kMaxSampleRate = 384000;

// The frequency, format and channels are what the mixer reported at the last open. In
// `mixChannelUsed` the index is the mixer channel number, and true means a voice holds it, even
// while silent.
struct Device {
    enum class State { Closed, Open, Failed };
    State state = State::Closed;
    std::uint64_t generation = 0; // bumped at every successful open, so handles from an earlier device go stale
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    std::vector<bool> mixChannelUsed;
    bool playFailureLogged = false;
};

// Never destroyed: voices held in statics may still ask for it while the process exits.
Device& device() {
    static Device* d = new Device;
    return *d;
}

bool deviceOpen() {
    return device().state == Device::State::Open;
}

// Takes the lowest free channel, growing the mixer when all are held: with 16 in use it allocates
// 32 and returns 16.
int acquireMixChannel() {
    Device& d = device();
    auto free = std::find(d.mixChannelUsed.begin(), d.mixChannelUsed.end(), false);
    if (free == d.mixChannelUsed.end()) {
        const std::size_t grown = std::max<std::size_t>(kInitialMixChannels, d.mixChannelUsed.size() * 2);
        const std::size_t old = d.mixChannelUsed.size();
        Mix_AllocateChannels(static_cast<int>(grown));
        d.mixChannelUsed.resize(grown, false);
        // The resize may have moved the flags and invalidated `free`, so it is rebuilt from the
        // old size, the first new slot.
        free = d.mixChannelUsed.begin() + static_cast<std::ptrdiff_t>(old);
    }
    *free = true;
    return static_cast<int>(free - d.mixChannelUsed.begin());
}

void releaseMixChannel(int channel) {
    Device& d = device();
    if (channel >= 0 && static_cast<std::size_t>(channel) < d.mixChannelUsed.size()) {
        d.mixChannelUsed[static_cast<std::size_t>(channel)] = false;
    }
}

// Converts `pcm` in place, growing it as SDL needs; false when SDL cannot convert between the formats.
bool convert(std::vector<Uint8>& pcm, SDL_AudioFormat fromFormat, int fromChannels, int fromRate,
             SDL_AudioFormat toFormat, int toChannels, int toRate) {
    SDL_AudioCVT cvt;
    const int needed = SDL_BuildAudioCVT(&cvt, fromFormat, static_cast<Uint8>(fromChannels), fromRate, toFormat,
                                         static_cast<Uint8>(toChannels), toRate);
    if (needed < 0) {
        return false;
    }
    // Zero means the formats already match, so the bytes stay as they are.
    if (needed == 0) {
        return true;
    }
    const std::size_t bytes = pcm.size();
    // SDL converts in place and intermediate stages can be larger than the input, so the buffer
    // needs `len_mult` times the room. Afterwards it is cut to `len_cvt`, the bytes really
    // produced.
    pcm.resize(bytes * static_cast<std::size_t>(cvt.len_mult));
    cvt.buf = pcm.data();
    cvt.len = static_cast<int>(bytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
        return false;
    }
    pcm.resize(static_cast<std::size_t>(cvt.len_cvt));
    return true;
}

// `replaced` is only ever set, never cleared, so one flag can collect the result of several calls.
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
    // The device may have settled on other values than those requested, so they are read back. An
    // empty `failure` inside the branch means the query itself failed, and only then are the mixer
    // and subsystem still open and in need of closing.
    if (!failure.empty() || Mix_QuerySpec(&d.frequency, &d.format, &d.channels) == 0) {
        if (failure.empty()) {
            failure = Mix_GetError();
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        d.state = Device::State::Failed;
        log::warn("audio: no sound device (" + failure + "); the game plays silently");
        return false;
    }
    Mix_AllocateChannels(kInitialMixChannels);
    d.mixChannelUsed.assign(kInitialMixChannels, false);
    ++d.generation;
    d.state = Device::State::Open;
    return true;
}

// Also leaves the Failed state, which lets the next open() try again. The generation stays as it
// is, since the state check already rejects old handles until a new open raises it.
void Audio::close() {
    Device& d = device();
    if (d.state == Device::State::Open) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    d.mixChannelUsed.clear();
    d.state = Device::State::Closed;
}

bool Audio::available() {
    return deviceOpen();
}

// `chunk` points into `pcm`, so the two must live together and `pcm` must not be resized once the
// chunk is set.
struct AudioClip::DeviceCopy {
    std::uint64_t generation = 0;
    std::vector<Uint8> pcm;
    Mix_Chunk chunk{};
};

AudioClip::AudioClip(std::vector<std::int16_t> samples, int channels, int sampleRate)
    : samples_(std::move(samples)), channels_(channels), sampleRate_(sampleRate) {}

AudioClip::~AudioClip() {
    // A voice keeps its clip while playing, but never let the mixer read freed memory.
    if (device_ && deviceOpen() && device_->generation == device().generation) {
        // An argument of -1 changes nothing and returns the number of allocated channels.
        const int count = Mix_AllocateChannels(-1);
        for (int channel = 0; channel < count; ++channel) {
            if (Mix_GetChunk(channel) == &device_->chunk) {
                Mix_HaltChannel(channel);
            }
        }
    }
}

// Samples count every channel separately: 88200 stereo samples at 44100 Hz last 1 second.
double AudioClip::seconds() const {
    return static_cast<double>(samples_.size()) / channels_ / static_cast<double>(sampleRate_);
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::vector<std::int16_t> samples, int channels, int sampleRate) {
    // The remainder test demands whole frames; 5 samples cannot be stereo.
    if (samples.empty() || channels < 1 || channels > kMaxClipChannels || sampleRate < 1 ||
        sampleRate > kMaxSampleRate || samples.size() % static_cast<std::size_t>(channels) != 0) {
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(samples), channels, sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::synthesize(const HitSynth& synth) {
    const HitSynth defaults;
    bool replaced = false;
    // Non-finite values are replaced before clamping because a NaN would pass through std::clamp
    // unchanged.
    const float seconds = std::clamp(finiteOr(synth.seconds, defaults.seconds, replaced), 0.01f, 5.0f);
    const float pitch = std::clamp(finiteOr(synth.pitchHz, defaults.pitchHz, replaced), 20.0f, 8000.0f);
    const float noise = std::clamp(finiteOr(synth.noise, defaults.noise, replaced), 0.0f, 1.0f);
    const float volume = std::clamp(finiteOr(synth.volume, defaults.volume, replaced), 0.0f, 1.0f);
    if (replaced) {
        log::warn("audio: hit sound parameters were not finite; defaults used for those");
    }

    const auto count = static_cast<std::size_t>(seconds * kSynthRate);
    // For the default 0.18 s this is about 38.4 per second, and the noise, decaying four times as
    // fast, is 60 dB down after 0.045 s.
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
        // The phase is summed step by step because the frequency changes with each sample; this
        // keeps the sine continuous. At the default 160 Hz it starts at 240 Hz and is near 189 Hz
        // after 25 ms.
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
    std::vector<Uint8> pcm(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    const int channels = wav.channels;
    // Only the sample format changes here; channel count and rate stay those of the file until
    // deviceChunk() adapts them to the device.
    if (!convert(pcm, wav.format, channels, wav.freq, AUDIO_S16SYS, channels, wav.freq)) {
        log::warn("audio: cannot convert sound '" + path + "' (" + SDL_GetError() + ")");
        return nullptr;
    }
    std::vector<std::int16_t> samples(pcm.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), pcm.data(), samples.size() * sizeof(std::int16_t));
    auto clip = fromSamples(std::move(samples), channels, wav.freq);
    if (!clip) {
        log::warn("audio: sound '" + path + "' holds no usable samples");
    }
    return clip;
}

// The clip owns the returned chunk. It stays valid until the clip is destroyed or a call under a
// newer device generation replaces it.
void* AudioClip::deviceChunk() {
    const Device& d = device();
    if (!deviceOpen()) {
        return nullptr;
    }
    if (device_ && device_->generation == d.generation) {
        return &device_->chunk;
    }
    auto copy = std::make_unique<DeviceCopy>();
    copy->generation = d.generation;
    copy->pcm.resize(samples_.size() * sizeof(std::int16_t));
    std::memcpy(copy->pcm.data(), samples_.data(), copy->pcm.size());
    if (!convert(copy->pcm, AUDIO_S16SYS, channels_, sampleRate_, d.format, d.channels, d.frequency) ||
        copy->pcm.empty()) {
        log::warn(std::string("audio: cannot convert a clip to the device format (") + SDL_GetError() + ")");
        return nullptr;
    }
    copy->chunk.allocated = 0; // the buffer belongs to the clip
    // Set after the conversion, which may have moved the buffer. Moving `copy` into `device_`
    // hands over the pointer alone, so this address remains right.
    copy->chunk.abuf = copy->pcm.data();
    copy->chunk.alen = static_cast<Uint32>(copy->pcm.size());
    copy->chunk.volume = MIX_MAX_VOLUME;
    device_ = std::move(copy);
    return &device_->chunk;
}

// The channel is halted before it is offered to other voices, and before `clip_` is released after
// this body.
AudioVoice::~AudioVoice() {
    if (ownsChannel()) {
        Mix_HaltChannel(channel_);
        releaseMixChannel(channel_);
    }
}

// A channel number from an earlier generation may now belong to another voice, so it must not be
// halted or released.
bool AudioVoice::ownsChannel() const {
    return channel_ >= 0 && deviceOpen() && generation_ == device().generation;
}

void AudioVoice::play(std::shared_ptr<AudioClip> clip) {
    if (!clip || !deviceOpen()) {
        return;
    }
    auto* chunk = static_cast<Mix_Chunk*>(clip->deviceChunk());
    if (chunk == nullptr) {
        return;
    }
    // The channel is kept across plays and stop(), and given back only by the destructor. Starting
    // a new clip on it replaces the one playing.
    if (!ownsChannel()) {
        channel_ = acquireMixChannel();
        generation_ = device().generation;
    }
    if (Mix_PlayChannel(channel_, chunk, 0) < 0) {
        // Logged once per process, as the flag is not reset by close() or open().
        if (!device().playFailureLogged) {
            device().playFailureLogged = true;
            log::warn(std::string("audio: cannot play a clip (") + Mix_GetError() + ")");
        }
        return;
    }
    // Assigned after the mixer switched chunks, so the previous clip is not freed while it is being read.
    clip_ = std::move(clip);
}

void AudioVoice::stop() {
    if (ownsChannel()) {
        // Halting comes first, since dropping the clip may free the samples the mixer is reading.
        Mix_HaltChannel(channel_);
    }
    clip_.reset();
}

bool AudioVoice::isPlaying() const {
    return ownsChannel() && Mix_Playing(channel_) != 0;
}

} // namespace engine
