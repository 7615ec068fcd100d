#include "engine/synth.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace engine::synth {
namespace {

/// One pad-like patch of each wave, so every oscillator, the filter and the room are exercised.
Score everyWave() {
    Score s;
    s.tempo = 120;
    s.loopBeats = 8;
    s.reverbMix = 0.3f;
    s.echoMix = 0.2f;
    for (Patch::Wave wave :
         {Patch::Wave::Sine, Patch::Wave::Triangle, Patch::Wave::Saw, Patch::Wave::Square, Patch::Wave::Noise}) {
        Patch p;
        p.wave = wave;
        p.attack = 0.01f;
        p.sustain = 0.6f;
        p.release = 0.3f;
        p.cutoffHz = 2000;
        p.cutoffEnvHz = 1000;
        p.fmRatio = wave == Patch::Wave::Sine ? 3.5f : 0;
        p.fmIndex = 2;
        s.patches.push_back(p);
    }
    for (int i = 0; i < 5; ++i) {
        s.notes.push_back({static_cast<float>(i), 1.5f, 57.0f + 5 * static_cast<float>(i), 0.8f, i});
    }
    return s;
}

// A one-shot made a slice at a time, as the game bakes its effects across frames, is the same sound as one made at
// once, and it ends quiet: no sample is cut off at its end.
TEST(Synth, AOneShotMadeInSlicesIsTheSameAsOneMadeAtOnceAndEndsQuiet) {
    const Score score = everyWave();
    const std::vector<float> whole = renderOnce(score, 22050, 0.05f, 5);
    OneShot sliced(score, 22050, 0.05f, 5);
    int steps = 0;
    while (!sliced.step(333)) {
        ++steps;
    }
    const std::vector<float> pieces = sliced.take();
    EXPECT_GT(steps, 10);
    ASSERT_EQ(pieces.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        ASSERT_EQ(pieces[i], whole[i]) << "sample " << i;
    }
    EXPECT_GT(peak(whole), 0.05f);
    EXPECT_LE(whole.size() / 2, 5u * 22050u) << "never longer than asked";
    EXPECT_EQ(whole[whole.size() - 1], 0.0f);
    EXPECT_EQ(whole[whole.size() - 2], 0.0f);
}

// A note held across the end of a loop goes on ringing into the next pass without a jump: the stream has no seam.
TEST(Synth, ANoteHeldAcrossTheLoopsEndRingsOnWithoutAStep) {
    Score s;
    s.tempo = 60;
    s.loopBeats = 2;
    Patch sine;
    sine.sustain = 1;
    sine.release = 0.5f;
    s.patches = {sine};
    s.notes = {{1.5f, 1.0f, 69, 1, 0}}; // starts half a second before the end, held half a second past it
    LoopingScore loop(s);
    constexpr int rate = 44100;
    loop.prepare(rate);
    std::vector<float> out(2 * 3 * rate);
    loop.render(out.data(), 3 * rate);
    const float naturalStep = 2 * 3.1416f * 440.0f / rate * s.gain; // the steepest a sine of that level moves
    for (int i = 2 * rate - 200; i < 2 * rate + 200; ++i) {
        ASSERT_LE(std::abs(out[2 * static_cast<std::size_t>(i)] - out[2 * static_cast<std::size_t>(i - 1)]),
                  naturalStep * 1.05f)
            << "frame " << i;
    }
    EXPECT_GT(peak({out.begin() + 2 * 2 * rate, out.begin() + 2 * (2 * rate + 4410)}), 0.9f * s.gain);
}

} // namespace
} // namespace engine::synth
