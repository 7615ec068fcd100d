#include "presentation/soundscape.h"

#include "engine/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace game {

namespace {

constexpr int kEffectVoices = 16;
constexpr float kTailSeconds = 0.05f;
constexpr float kEffectPeak = 0.75f; // -2.5 dB: room for the music and other effects before the limiter works
// Cheapest and most urgent first: a click or a tick may be wanted in the first frames.
constexpr SoundCue kBakeOrder[] = {SoundCue::Click,   SoundCue::Count,    SoundCue::Tick,         SoundCue::Launch,
                                   SoundCue::Capture, SoundCue::BaseLost, SoundCue::RivalCapture, SoundCue::Reward,
                                   SoundCue::Fanfare, SoundCue::Sting};

std::size_t indexOf(SoundCue cue) {
    return static_cast<std::size_t>(std::clamp(static_cast<int>(cue), 0, kSoundCueCount - 1));
}

struct Baking {
    SoundCue cue;
    int variant;
    std::unique_ptr<engine::synth::OneShot> shot;
};

struct State {
    std::array<std::vector<std::shared_ptr<engine::AudioClip>>, kSoundCueCount> clips;
    std::unique_ptr<Baking> baking;
    std::array<engine::AudioVoice, kEffectVoices> voices;
    std::array<std::uint64_t, kEffectVoices> startedAt{};
    std::uint64_t starts = 0;
    std::array<engine::AudioVoice, 2> music;
    int current = 0;
    MusicTrack track = MusicTrack::None;
    std::array<std::uint64_t, kSoundCueCount> played{};
    std::array<int, kSoundCueCount> nextVariant{};
};

// Never destroyed: its voices may be asked for while the process exits.
State& state() {
    static State* s = new State;
    return *s;
}

std::shared_ptr<engine::AudioClip>& slot(SoundCue cue, int variant) {
    auto& list = state().clips[indexOf(cue)];
    list.resize(static_cast<std::size_t>(SoundBank::variants(cue)));
    return list[static_cast<std::size_t>(std::clamp(variant, 0, SoundBank::variants(cue) - 1))];
}

/// The finished sound levelled so that its loudest 50 ms reach the bank's common level, unless that would take its
/// peak past kEffectPeak (a sound with sharp peaks, such as the fanfare's chord, stays a little quieter instead).
/// The cue's own gain in the mix is applied at play time.
std::shared_ptr<engine::AudioClip> level(std::vector<float> frames) {
    const float db = engine::synth::loudestWindowDb(frames, Soundscape::kEffectRate);
    float gain = db > -100 ? std::pow(10.0f, (SoundBank::kEffectLevelDb - db) / 20.0f) : 1.0f;
    if (const float peak = engine::synth::peak(frames); peak * gain > kEffectPeak) {
        gain = kEffectPeak / peak;
    }
    for (float& v : frames) {
        v *= gain;
    }
    auto clip = engine::AudioClip::fromFloats(frames, 2, Soundscape::kEffectRate);
    if (clip) {
        clip->deviceCopy(); // resampled for the device now, so its first play starts at once
    }
    return clip;
}

engine::synth::OneShot* startBaking(SoundCue cue, int variant) {
    State& s = state();
    if (!s.baking || s.baking->cue != cue || s.baking->variant != variant) {
        s.baking = std::make_unique<Baking>(
            Baking{cue, variant,
                   std::make_unique<engine::synth::OneShot>(SoundBank::effect(cue, variant), Soundscape::kEffectRate,
                                                            kTailSeconds, SoundBank::maxSeconds(cue))});
    }
    return s.baking->shot.get();
}

void finishBaking() {
    State& s = state();
    slot(s.baking->cue, s.baking->variant) = level(s.baking->shot->take());
    s.baking.reset();
}

} // namespace

std::shared_ptr<engine::AudioClip> Soundscape::clip(SoundCue cue, int variant) {
    if (!engine::Audio::available()) {
        return nullptr;
    }
    variant = std::clamp(variant, 0, SoundBank::variants(cue) - 1);
    std::shared_ptr<engine::AudioClip>& made = slot(cue, variant);
    if (!made) {
        // Wanted before its turn: made now (a few milliseconds, once), leaving any other bake where it is.
        State& s = state();
        if (s.baking && s.baking->cue == cue && s.baking->variant == variant) {
            while (!s.baking->shot->step(1 << 16)) {
            }
            finishBaking();
        } else {
            made = level(engine::synth::renderOnce(SoundBank::effect(cue, variant), kEffectRate, kTailSeconds,
                                                   SoundBank::maxSeconds(cue)));
        }
    }
    return made;
}

bool Soundscape::bake(int frames) {
    if (!engine::Audio::available()) {
        return false;
    }
    State& s = state();
    if (!s.baking) {
        for (SoundCue cue : kBakeOrder) {
            for (int v = 0; v < SoundBank::variants(cue) && !s.baking; ++v) {
                if (!slot(cue, v)) {
                    startBaking(cue, v);
                }
            }
            if (s.baking) {
                break;
            }
        }
        if (!s.baking) {
            return false; // all made
        }
    }
    if (s.baking->shot->step(frames)) {
        finishBaking();
    }
    return true;
}

void Soundscape::play(SoundCue cue, float pan, float gain, int variant) {
    State& s = state();
    ++s.played[indexOf(cue)];
    if (!engine::Audio::available()) {
        return;
    }
    if (variant < 0) {
        int& next = s.nextVariant[indexOf(cue)];
        variant = next;
        next = (next + 1) % SoundBank::variants(cue);
    }
    std::shared_ptr<engine::AudioClip> sound = clip(cue, variant);
    if (!sound) {
        return;
    }
    // A free voice, or else the one that started longest ago.
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < s.voices.size(); ++i) {
        if (!s.voices[i].isPlaying()) {
            chosen = i;
            break;
        }
        if (s.startedAt[i] < s.startedAt[chosen]) {
            chosen = i;
        }
    }
    engine::VoiceParams params;
    params.volume = std::clamp(gain, 0.0f, 1.0f) * SoundBank::mixGain(cue);
    params.pan = std::clamp(pan, -1.0f, 1.0f);
    params.duckMusic = SoundBank::duckMusic(cue);
    s.voices[chosen].play(std::move(sound), params);
    s.startedAt[chosen] = ++s.starts;
}

void Soundscape::playMusic(MusicTrack track) {
    State& s = state();
    if (track == s.track) {
        return;
    }
    s.track = track;
    s.music[static_cast<std::size_t>(s.current)].fadeOut(kCrossfadeSeconds);
    s.current = 1 - s.current;
    if (track == MusicTrack::None || !engine::Audio::available()) {
        return;
    }
    engine::VoiceParams params;
    params.bus = engine::AudioBus::Music;
    params.fadeInSeconds = kCrossfadeSeconds;
    s.music[static_cast<std::size_t>(s.current)].play(
        std::make_shared<engine::synth::LoopingScore>(SoundBank::music(track)), params);
}

MusicTrack Soundscape::music() {
    return state().track;
}

float Soundscape::panAcross(float across) {
    if (!std::isfinite(across)) {
        return 0;
    }
    return std::clamp(across * 2.0f - 1.0f, -1.0f, 1.0f) * kMaxPan;
}

std::uint64_t Soundscape::played(SoundCue cue) {
    return state().played[indexOf(cue)];
}

void Soundscape::count(SoundCue cue) {
    ++state().played[indexOf(cue)];
}

void Soundscape::reset() {
    State& s = state();
    for (engine::AudioVoice& voice : s.voices) {
        voice.stop();
    }
    for (engine::AudioVoice& voice : s.music) {
        voice.stop();
    }
    s.track = MusicTrack::None;
    s.baking.reset();
    for (auto& list : s.clips) {
        list.clear();
    }
    s.played.fill(0);
    s.nextVariant.fill(0);
}

} // namespace game
