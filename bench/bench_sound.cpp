#include "engine/synth.h"
#include "presentation/sound_bank.h"
#include "presentation/soundscape.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using engine::synth::LoopingScore;
using engine::synth::OneShot;
using game::MusicTrack;
using game::SoundBank;
using game::SoundCue;

/// What switching the music costs the main thread: the track's score is written and its stream prepared (the
/// rendering itself runs on the device's thread). Goal well under 1 ms.
void BM_StartMusicTrack(benchmark::State& state) {
    const auto track = static_cast<MusicTrack>(state.range(0));
    for (auto _ : state) {
        LoopingScore loop(SoundBank::music(track));
        loop.prepare(44100);
        benchmark::DoNotOptimize(loop);
    }
}
BENCHMARK(BM_StartMusicTrack)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

/// One second of a music track at 44.1 kHz, as the device's thread renders it (a phone browser renders it on the
/// main thread): the time per iteration is the share of a core the music takes, 10 ms being 1 %. Goal under 1 %.
void BM_RenderMusicSecond(benchmark::State& state) {
    const auto track = static_cast<MusicTrack>(state.range(0));
    LoopingScore loop(SoundBank::music(track));
    loop.prepare(44100);
    std::vector<float> buffer(2 * 1024);
    for (auto _ : state) {
        for (int i = 0; i < 44100 / 1024 + 1; ++i) {
            loop.render(buffer.data(), 1024);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_RenderMusicSecond)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

/// Every effect clip made from its score at the effects' rate, as the bake spreads over the first frames after
/// start (Soundscape::kBakeFrames a frame): the total work, and what one frame's slice costs at most.
void BM_BakeAllEffects(benchmark::State& state) {
    std::size_t slices = 0;
    for (auto _ : state) {
        slices = 0;
        for (int c = 0; c < game::kSoundCueCount; ++c) {
            const auto cue = static_cast<SoundCue>(c);
            for (int v = 0; v < SoundBank::variants(cue); ++v) {
                OneShot shot(SoundBank::effect(cue, v), game::Soundscape::kEffectRate, 0.05f,
                             SoundBank::maxSeconds(cue));
                while (!shot.step(game::Soundscape::kBakeFrames)) {
                    ++slices;
                }
                ++slices;
                benchmark::DoNotOptimize(shot.take());
            }
        }
    }
    state.counters["slices"] = static_cast<double>(slices);
}
BENCHMARK(BM_BakeAllEffects)->Unit(benchmark::kMillisecond);

/// The costliest single slice of the bake: the fanfare's densest part.
void BM_BakeSliceOfTheFanfare(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        OneShot shot(SoundBank::effect(SoundCue::Fanfare, 0), game::Soundscape::kEffectRate, 0.05f,
                     SoundBank::maxSeconds(SoundCue::Fanfare));
        shot.step(game::Soundscape::kBakeFrames); // past the arpeggio's start, into the full chord
        state.ResumeTiming();
        shot.step(game::Soundscape::kBakeFrames);
        benchmark::DoNotOptimize(shot);
    }
}
BENCHMARK(BM_BakeSliceOfTheFanfare)->Unit(benchmark::kMicrosecond);

} // namespace
