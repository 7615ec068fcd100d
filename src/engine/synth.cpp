#include "engine/synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::synth {

namespace {

constexpr int kVoices = 32;
constexpr float kSilentLevel = 0.003f; // a voice below this (-50 dB) after its note has ended is done
constexpr float kTailLevel = 0.01f;    // a one-shot ends once its tail is 40 dB under its loudest moment
constexpr int kBlockFrames = 16;       // envelopes, glides and the filter coefficients move once per block this long
constexpr float kUnfilteredHz = 16000; // the filter's coefficients follow the envelope this often
constexpr float kPi = 3.14159265f;
constexpr float kEndFadeSeconds = 0.03f;
constexpr float kMaxExtraTailSeconds = 10;

/// sin(2π·turns) for turns in 0..1, within about 0.001 of the true value: cheap enough for dozens of voices on a
/// phone.
float sinTurns(float turns) {
    const float x = turns < 0.5f ? turns : turns - 1.0f; // -0.5 .. 0.5
    const float y = 8.0f * x - 16.0f * x * std::abs(x);
    return 0.225f * (y * std::abs(y) - y) + y;
}

/// `turns` brought into 0..1 by truncation, which compiles to one instruction where floor may be a call.
float wrap(float turns) {
    const float w = turns - static_cast<float>(static_cast<int>(turns));
    return w < 0 ? w + 1.0f : w;
}

/// The step a band-limited saw or square takes at a wrap, smoothed over one sample either side.
float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float falloff(float seconds, int rate) {
    return seconds > 0 ? std::exp(-1.0f / (seconds * static_cast<float>(rate))) : 0.0f;
}

float beatSeconds(const Score& score) {
    return 60.0f / std::clamp(score.tempo, 1.0f, 1000.0f);
}

double frequencyOf(float pitch) {
    return 440.0 * std::pow(2.0, (static_cast<double>(pitch) - 69.0) / 12.0);
}

} // namespace

struct Performer::Voice {
    const Patch* patch = nullptr;
    bool active = false;
    std::uint64_t order = 0;
    float velocity = 1;
    float phase = 0; // turns, 0..1
    float phase2 = 0;
    float modPhase = 0;
    float increment = 0; // turns per frame
    float increment2 = 0;
    float env = 0;
    int stage = 0; // 0 attack, 1 decay and sustain, 2 release
    float attackStep = 1;
    float decayMul = 0;
    float releaseMul = 0;
    std::int64_t gate = 0; // frames until the key is let go
    float fmDepth = 0;
    float fmMul = 1;
    float drop = 0; // pitch factor above 1, falling away
    float dropMul = 0;
    float ic1 = 0; // filter state
    float ic2 = 0;
    float decayBlock = 0; // the falloffs over a whole block
    float releaseBlock = 0;
    float dropBlock = 0;
    float fmBlock = 0;
    std::uint32_t noise = 22222;
    float left = 1;
    float right = 1;

    void start(const Patch& p, const Note& note, float holdSeconds, int rate, std::uint64_t serial) {
        patch = &p;
        active = true;
        order = serial;
        velocity = std::clamp(note.velocity, 0.0f, 1.0f) * p.gain;
        const double f = std::min(frequencyOf(note.pitch), 0.45 * rate);
        increment = static_cast<float>(f / rate);
        increment2 = p.detuneCents > 0 ? increment * std::pow(2.0f, p.detuneCents / 1200.0f) : 0.0f;
        phase = 0;
        phase2 = 0.37f; // the second oscillator starts out of step, or the pair would begin with a bump
        modPhase = 0;
        env = 0;
        stage = 0;
        attackStep = p.attack > 0 ? 1.0f / (p.attack * static_cast<float>(rate)) : 1.0f;
        decayMul = falloff(p.decay, rate);
        releaseMul = falloff(p.release, rate);
        gate = static_cast<std::int64_t>(std::max(0.0f, holdSeconds) * static_cast<float>(rate));
        fmDepth = p.fmRatio > 0 ? p.fmIndex : 0.0f;
        fmMul = falloff(p.fmDecay * 0.9102f, rate); // a third after fmDecay: e^(-1/0.91) ≈ 1/3
        drop = std::pow(2.0f, p.pitchDrop / 12.0f) - 1.0f;
        dropMul = falloff(p.pitchDropTime, rate);
        ic1 = 0;
        ic2 = 0;
        decayBlock = std::pow(decayMul, static_cast<float>(kBlockFrames));
        releaseBlock = std::pow(releaseMul, static_cast<float>(kBlockFrames));
        dropBlock = std::pow(dropMul, static_cast<float>(kBlockFrames));
        fmBlock = std::pow(fmMul, static_cast<float>(kBlockFrames));
        noise = static_cast<std::uint32_t>(serial * 2654435761u) | 1u;
        const float pan = std::clamp(p.pan, -1.0f, 1.0f);
        left = pan > 0 ? 1.0f - pan : 1.0f;
        right = pan < 0 ? 1.0f + pan : 1.0f;
    }

    /// The wave at `t` turns (0..1), for a phase step of `dt` turns per frame; `seed` carries the noise.
    template <Patch::Wave kKind> static float wave(float t, float dt, std::uint32_t& seed) {
        if constexpr (kKind == Patch::Wave::Sine) {
            return sinTurns(t);
        } else if constexpr (kKind == Patch::Wave::Triangle) {
            return 4.0f * std::abs(t - 0.5f) - 1.0f;
        } else if constexpr (kKind == Patch::Wave::Saw) {
            return 2.0f * t - 1.0f - polyBlep(t, dt);
        } else if constexpr (kKind == Patch::Wave::Square) {
            const float half = t + 0.5f >= 1.0f ? t - 0.5f : t + 0.5f;
            return (t < 0.5f ? 1.0f : -1.0f) + polyBlep(t, dt) - polyBlep(half, dt);
        } else {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            return static_cast<float>(seed) / 2147483648.0f - 1.0f;
        }
    }

    struct Filter {
        float a1, a2, a3, k;
    };
    /// The filter's coefficients at envelope level `level`.
    static Filter filterAt(const Patch& p, float level, int rate) {
        const float nyquistSafe = 0.45f * static_cast<float>(rate);
        const float cutoff = std::clamp(p.cutoffHz + p.cutoffEnvHz * level, 20.0f, nyquistSafe);
        const float g = std::tan(kPi * cutoff / static_cast<float>(rate));
        const float k = 1.414f * (1.0f - std::clamp(p.resonance, 0.0f, 0.95f)) + 0.05f;
        const float a1 = 1.0f / (1.0f + g * (g + k));
        return {a1, g * a1, g * g * a1, k};
    }

    /// `mul` to the power `frames`: a whole block's worth of a per-frame falloff.
    static float perBlock(float mul, float whole, int frames) {
        return frames == kBlockFrames ? whole : std::pow(mul, static_cast<float>(frames));
    }

    /// What one block of frames needs, fixed for the block.
    struct Block {
        float* out;
        int frames;
        float level; // at the block's start
        float step;  // of the level per frame
        float dt;    // phase steps, in turns per frame
        float dt2;
        float depth; // phase modulation, in turns
        float modStep;
        float gainLeft;
        float gainRight;
        Filter filter;
        bool bandPass;
    };
    /// What runs on from frame to frame.
    struct Running {
        float phase, phase2, modPhase, ic1, ic2;
        std::uint32_t seed;
    };

    /// `turns` within about one turn of 0..1, brought into 0..1 without a conversion.
    static float wrapNear(float turns) {
        turns = turns >= 1.0f ? turns - 1.0f : turns;
        return turns < 0.0f ? turns + 1.0f : turns;
    }

    /// The per-frame work of one block, made once per wave and with or without the filter, so no frame asks which.
    template <Patch::Wave kKind, bool kFiltered> static void kernel(const Block& b, Running& r) {
        float level = b.level;
        float* out = b.out;
        for (int i = 0; i < b.frames; ++i) {
            level += b.step;
            float t = r.phase;
            if (b.depth > 0) {
                t = wrap(t + b.depth * sinTurns(r.modPhase));
                r.modPhase = wrapNear(r.modPhase + b.modStep);
            }
            float s = wave<kKind>(t, b.dt, r.seed);
            r.phase = wrapNear(r.phase + b.dt);
            if (b.dt2 > 0) {
                s = 0.5f * (s + wave<kKind>(r.phase2, b.dt2, r.seed));
                r.phase2 = wrapNear(r.phase2 + b.dt2);
            }
            if constexpr (kFiltered) {
                const Filter& f = b.filter;
                const float v3 = s - r.ic2;
                const float v1 = f.a1 * r.ic1 + f.a2 * v3;
                const float v2 = r.ic2 + f.a2 * r.ic1 + f.a3 * v3;
                r.ic1 = 2.0f * v1 - r.ic1;
                r.ic2 = 2.0f * v2 - r.ic2;
                s = b.bandPass ? f.k * v1 : v2;
            }
            const float value = s * level;
            out[2 * i] += value * b.gainLeft;
            out[2 * i + 1] += value * b.gainRight;
        }
    }

    template <bool kFiltered> static void dispatch(Patch::Wave kind, const Block& b, Running& r) {
        switch (kind) {
        case Patch::Wave::Sine:
            return kernel<Patch::Wave::Sine, kFiltered>(b, r);
        case Patch::Wave::Triangle:
            return kernel<Patch::Wave::Triangle, kFiltered>(b, r);
        case Patch::Wave::Saw:
            return kernel<Patch::Wave::Saw, kFiltered>(b, r);
        case Patch::Wave::Square:
            return kernel<Patch::Wave::Square, kFiltered>(b, r);
        case Patch::Wave::Noise:
            return kernel<Patch::Wave::Noise, kFiltered>(b, r);
        }
    }

    /// Adds this voice's next `frames` into `out`; ends the voice once it has died away. The envelope, the glide
    /// and the modulation depth move per block of kBlockFrames (the level ramps linearly across each block); the
    /// oscillators and the filter run per frame, on locals: `out` could alias any float member, and the compiler
    /// would otherwise reload them all every frame.
    void render(float* out, int frames, int rate) {
        const Patch& p = *patch;
        // A filter open above what anyone hears is left out: bells and clicks need none.
        const bool filtered = p.bandPass || p.cutoffEnvHz != 0 || p.cutoffHz < kUnfilteredHz || p.resonance > 0;
        const float sustain = p.sustain;
        Running r{phase, phase2, modPhase, ic1, ic2, noise};
        float e = env;
        int st = stage;
        std::int64_t held = gate;
        float dr = drop;
        float fm = fmDepth;
        bool ended = false;
        for (int from = 0; from < frames && !ended; from += kBlockFrames) {
            const int n = std::min(kBlockFrames, frames - from);
            const float begin = e;
            if (st == 0) {
                e += attackStep * static_cast<float>(n);
                if (e >= 1.0f) {
                    e = 1.0f;
                    st = 1;
                }
            } else if (st == 1) {
                e = sustain + (e - sustain) * perBlock(decayMul, decayBlock, n);
            } else {
                e *= perBlock(releaseMul, releaseBlock, n);
            }
            held -= n;
            if (st < 2 && held <= 0) {
                st = 2;
            }
            if ((st == 2 || sustain <= 0) && st != 0 && e < kSilentLevel) {
                ended = true; // this last block still fades to the silent level
            }
            const float glide = 1.0f + dr;
            dr *= perBlock(dropMul, dropBlock, n);
            const float depth = fm * (1.0f / (2.0f * kPi));
            fm *= perBlock(fmMul, fmBlock, n);
            const float dt = increment * glide;
            const Block block{out + 2 * from,
                              n,
                              begin,
                              (e - begin) / static_cast<float>(n),
                              dt,
                              increment2 * glide,
                              depth,
                              dt * p.fmRatio,
                              velocity * left,
                              velocity * right,
                              filtered ? filterAt(p, e, rate) : Filter{},
                              p.bandPass};
            if (filtered) {
                dispatch<true>(p.wave, block, r);
            } else {
                dispatch<false>(p.wave, block, r);
            }
        }
        active = !ended;
        env = e;
        stage = st;
        gate = held;
        drop = dr;
        fmDepth = fm;
        phase = r.phase;
        phase2 = r.phase2;
        modPhase = r.modPhase;
        ic1 = r.ic1;
        ic2 = r.ic2;
        noise = r.seed;
    }
};

/// A ping-pong echo and a small room: four delay lines mixed through a Hadamard matrix, damped as they ring.
struct Performer::Room {
    struct Line {
        std::vector<float> samples;
        std::size_t at = 0;
        float damp = 0;
    };
    Line echoLeft;
    Line echoRight;
    std::array<Line, 4> room;
    float echoFeedback = 0;
    float roomFeedback = 0;
    float echoDamp = 0;

    Room(const Score& score, int rate) {
        const auto frames = [rate](double seconds) {
            return std::max<std::size_t>(1, static_cast<std::size_t>(seconds * rate));
        };
        const double echoSeconds = std::clamp(static_cast<double>(score.echoBeats * beatSeconds(score)), 0.01, 2.0);
        echoLeft.samples.assign(frames(echoSeconds), 0.0f);
        echoRight.samples.assign(frames(echoSeconds), 0.0f);
        echoFeedback = std::clamp(score.echoFeedback, 0.0f, 0.9f);
        const double lengths[4] = {0.0313, 0.0379, 0.0431, 0.0497};
        for (std::size_t i = 0; i < room.size(); ++i) {
            room[i].samples.assign(frames(lengths[i] * (0.6 + score.reverbSize)), 0.0f);
        }
        roomFeedback = std::clamp(score.reverbSize, 0.0f, 0.95f);
        echoDamp = 1.0f - std::exp(-2.0f * kPi * 3000.0f / static_cast<float>(rate));
    }

    /// Adds the echo and the room to `frames` stereo frames in place. Locals again, for the same reason as the
    /// voices: every store to a delay line could otherwise change any member.
    void process(float* io, int frames, float echoMix, float roomMix) {
        if (echoMix > 0) {
            float* left = echoLeft.samples.data();
            float* right = echoRight.samples.data();
            const std::size_t size = echoLeft.samples.size();
            std::size_t at = echoLeft.at;
            float dampLeft = echoLeft.damp;
            float dampRight = echoRight.damp;
            const float feedback = echoFeedback;
            const float damp = echoDamp;
            for (int i = 0; i < frames; ++i) {
                const float mono = 0.5f * (io[2 * i] + io[2 * i + 1]);
                const float el = left[at];
                const float er = right[at];
                dampLeft += (mono + er * feedback - dampLeft) * damp;
                dampRight += (el * feedback - dampRight) * damp;
                left[at] = dampLeft;
                right[at] = dampRight;
                at = at + 1 == size ? 0 : at + 1;
                io[2 * i] += el * echoMix;
                io[2 * i + 1] += er * echoMix;
            }
            echoLeft.at = at;
            echoRight.at = at;
            echoLeft.damp = dampLeft;
            echoRight.damp = dampRight;
        }
        if (roomMix > 0) {
            float* line[4];
            std::size_t size[4];
            std::size_t at[4];
            float damp[4];
            for (std::size_t j = 0; j < 4; ++j) {
                line[j] = room[j].samples.data();
                size[j] = room[j].samples.size();
                at[j] = room[j].at;
                damp[j] = room[j].damp;
            }
            const float feedback = roomFeedback;
            for (int i = 0; i < frames; ++i) {
                const float mono = 0.25f * (io[2 * i] + io[2 * i + 1]);
                float o[4];
                for (std::size_t j = 0; j < 4; ++j) {
                    damp[j] += (line[j][at[j]] - damp[j]) * 0.45f;
                    o[j] = damp[j];
                }
                const float h[4] = {0.5f * (o[0] + o[1] + o[2] + o[3]), 0.5f * (o[0] - o[1] + o[2] - o[3]),
                                    0.5f * (o[0] + o[1] - o[2] - o[3]), 0.5f * (o[0] - o[1] - o[2] + o[3])};
                for (std::size_t j = 0; j < 4; ++j) {
                    line[j][at[j]] = mono + h[j] * feedback;
                    at[j] = at[j] + 1 == size[j] ? 0 : at[j] + 1;
                }
                io[2 * i] += (o[0] + o[2]) * roomMix;
                io[2 * i + 1] += (o[1] + o[3]) * roomMix;
            }
            for (std::size_t j = 0; j < 4; ++j) {
                room[j].at = at[j];
                room[j].damp = damp[j];
            }
        }
    }
};

Performer::Performer(const Score& score, int sampleRate)
    : score_(score), rate_(std::clamp(sampleRate, 8000, 192000)), voices_(kVoices),
      room_(std::make_unique<Room>(score_, rate_)) {}

Performer::~Performer() = default;

void Performer::trigger(const Note& note, float holdSeconds) {
    if (note.patch < 0 || static_cast<std::size_t>(note.patch) >= score_.patches.size()) {
        return;
    }
    auto free = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.active; });
    if (free == voices_.end()) {
        free = std::min_element(voices_.begin(), voices_.end(),
                                [](const Voice& a, const Voice& b) { return a.order < b.order; });
    }
    free->start(score_.patches[static_cast<std::size_t>(note.patch)], note, holdSeconds, rate_, ++started_);
}

void Performer::render(float* stereo, int frames) {
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    for (Voice& voice : voices_) {
        if (voice.active) {
            voice.render(stereo, frames, rate_);
        }
    }
    room_->process(stereo, frames, score_.echoMix, score_.reverbMix);
    for (int i = 0; i < 2 * frames; ++i) {
        stereo[i] = std::clamp(stereo[i] * score_.gain, -1.0f, 1.0f);
    }
}

bool Performer::silent() const {
    return std::none_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; });
}

LoopingScore::LoopingScore(Score score) : score_(std::move(score)) {}

LoopingScore::~LoopingScore() = default;

void LoopingScore::prepare(int sampleRate) {
    performer_ = std::make_unique<Performer>(score_, sampleRate);
    beatSeconds_ = beatSeconds(score_);
    const double framesPerBeat = static_cast<double>(beatSeconds_) * performer_->sampleRate();
    loopFrames_ = std::max<std::int64_t>(1, std::llround(static_cast<double>(score_.loopBeats) * framesPerBeat));
    starts_.clear();
    for (const Note& note : score_.notes) {
        const auto at = static_cast<std::int64_t>(std::llround(static_cast<double>(note.beat) * framesPerBeat));
        if (at >= 0 && at < loopFrames_) {
            starts_.emplace_back(at, note);
        }
    }
    std::stable_sort(starts_.begin(), starts_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    position_ = 0;
    next_ = 0;
}

void LoopingScore::render(float* stereo, int frames) {
    if (!performer_) {
        std::fill(stereo, stereo + 2 * frames, 0.0f);
        return;
    }
    while (frames > 0) {
        while (next_ < starts_.size() && starts_[next_].first <= position_) {
            performer_->trigger(starts_[next_].second, beatSeconds_ * starts_[next_].second.beats);
            ++next_;
        }
        const std::int64_t until = next_ < starts_.size() ? starts_[next_].first : loopFrames_;
        const int chunk = static_cast<int>(std::min<std::int64_t>(frames, until - position_));
        if (chunk > 0) {
            performer_->render(stereo, chunk);
            stereo += 2 * chunk;
            frames -= chunk;
            position_ += chunk;
        }
        if (position_ >= loopFrames_) {
            position_ = 0;
            next_ = 0;
        }
    }
}

OneShot::OneShot(const Score& score, int sampleRate, float tailSeconds, float maxSeconds)
    : performer_(std::make_unique<Performer>(score, sampleRate)), beatSeconds_(beatSeconds(score)) {
    const int rate = performer_->sampleRate();
    const double framesPerBeat = static_cast<double>(beatSeconds_) * rate;
    for (const Note& note : score.notes) {
        const auto at = std::max<std::int64_t>(0, std::llround(static_cast<double>(note.beat) * framesPerBeat));
        starts_.emplace_back(at, note);
        end_ = std::max(end_, at + static_cast<std::int64_t>(static_cast<double>(note.beats) * framesPerBeat));
    }
    std::stable_sort(starts_.begin(), starts_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    end_ += static_cast<std::int64_t>(std::max(0.0f, tailSeconds) * static_cast<float>(rate));
    limit_ = std::min(end_ + static_cast<std::int64_t>(kMaxExtraTailSeconds * static_cast<float>(rate)),
                      static_cast<std::int64_t>(std::clamp(maxSeconds, 0.01f, 60.0f) * static_cast<float>(rate)));
}

OneShot::~OneShot() = default;

bool OneShot::step(int frames) {
    constexpr int kBlock = 256;
    float block[2 * kBlock];
    std::int64_t budget = std::max(1, frames);
    while (!done_ && budget > 0) {
        while (next_ < starts_.size() && starts_[next_].first <= position_) {
            performer_->trigger(starts_[next_].second, starts_[next_].second.beats * beatSeconds_);
            ++next_;
        }
        const std::int64_t until = next_ < starts_.size() ? starts_[next_].first : position_ + kBlock;
        // Chunks follow the notes alone, never the budget, so a sound made in slices is the same as one made at once.
        const int chunk = static_cast<int>(std::clamp<std::int64_t>(until - position_, 1, kBlock));
        performer_->render(block, chunk);
        out_.insert(out_.end(), block, block + 2 * chunk);
        position_ += chunk;
        budget -= chunk;
        float blockPeak = 0;
        for (int i = 0; i < 2 * chunk; ++i) {
            blockPeak = std::max(blockPeak, std::abs(block[i]));
        }
        loudest_ = std::max(loudest_, blockPeak);
        // Past its end a one-shot stops once what still rings is 40 dB under its loudest moment: the rest is
        // masked by anything else that plays, and costs time to make and memory to keep.
        const bool rungOut = position_ >= end_ && next_ >= starts_.size() && blockPeak <= loudest_ * kTailLevel;
        if (rungOut || position_ >= limit_) {
            finish();
        }
    }
    return done_;
}

void OneShot::finish() {
    done_ = true;
    const int rate = performer_->sampleRate();
    const auto fade =
        std::min<std::size_t>(out_.size() / 2, static_cast<std::size_t>(kEndFadeSeconds * static_cast<float>(rate)));
    for (std::size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        const std::size_t frame = out_.size() / 2 - 1 - i;
        out_[2 * frame] *= g;
        out_[2 * frame + 1] *= g;
    }
}

std::vector<float> renderOnce(const Score& score, int sampleRate, float tailSeconds, float maxSeconds) {
    OneShot shot(score, sampleRate, tailSeconds, maxSeconds);
    while (!shot.step(1 << 16)) {
    }
    return shot.take();
}

float loudestWindowDb(const std::vector<float>& stereo, int sampleRate, float windowSeconds) {
    const std::size_t frames = stereo.size() / 2;
    if (frames == 0) {
        return -120;
    }
    const std::size_t window =
        std::clamp<std::size_t>(static_cast<std::size_t>(windowSeconds * static_cast<float>(sampleRate)), 1, frames);
    double sum = 0;
    double loudest = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        sum += static_cast<double>(stereo[2 * i]) * stereo[2 * i] +
               static_cast<double>(stereo[2 * i + 1]) * stereo[2 * i + 1];
        if (i >= window) {
            const std::size_t old = i - window;
            sum -= static_cast<double>(stereo[2 * old]) * stereo[2 * old] +
                   static_cast<double>(stereo[2 * old + 1]) * stereo[2 * old + 1];
        }
        if (i + 1 >= window) {
            loudest = std::max(loudest, sum);
        }
    }
    const double rms = std::sqrt(std::max(0.0, loudest) / (2.0 * static_cast<double>(window)));
    return rms > 1e-6 ? static_cast<float>(20.0 * std::log10(rms)) : -120.0f;
}

float peak(const std::vector<float>& samples) {
    float p = 0;
    for (float v : samples) {
        p = std::max(p, std::abs(v));
    }
    return p;
}

} // namespace engine::synth
