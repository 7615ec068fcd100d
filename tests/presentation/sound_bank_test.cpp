#include "engine/synth.h"
#include "fixtures/disk_audio.h"
#include "presentation/sound_bank.h"
#include "presentation/soundscape.h"

#include <array>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace game {
namespace {

constexpr const char* kCueNames[kSoundCueCount] = {"launch", "tick",    "capture", "base lost", "rival capture",
                                                   "click",  "fanfare", "sting",   "reward",    "count"};

/// How long a sound lasts: from its start to its last sample within 40 dB of its peak, in frames.
std::uint64_t lasting(const Stretch& s) {
    const double threshold = s.peak() * 0.01 * 32768;
    std::uint64_t last = s.from;
    for (std::uint64_t i = s.from; i < s.end(); ++i) {
        if (std::abs(s.samples[2 * i]) > threshold || std::abs(s.samples[2 * i + 1]) > threshold) {
            last = i;
        }
    }
    return last - s.from + 1;
}

/// Where a sound's energy lies: the share in each octave band from 62 Hz to 16 kHz of its loudest 4096 frames.
std::array<double, 9> octaveShares(const Stretch& s, int rate) {
    constexpr std::size_t n = 4096;
    // The loudest window of n frames, found in steps of n / 4.
    std::uint64_t best = s.from;
    double bestEnergy = -1e9;
    for (std::uint64_t at = s.from; at + n <= s.end(); at += n / 4) {
        const double e = Stretch{s.samples, at, at + n}.loudestDb();
        if (e > bestEnergy) {
            bestEnergy = e;
            best = at;
        }
    }
    std::vector<std::complex<double>> x(n);
    for (std::size_t i = 0; i < n && best + i < s.end(); ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / n);
        x[i] = hann * (s.samples[2 * (best + i)] + s.samples[2 * (best + i) + 1]);
    }
    // An iterative radix-2 FFT.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(x[i], x[j]);
        }
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> t = 1;
            for (std::size_t k = 0; k < len / 2; ++k, t *= w) {
                const auto a = x[i + k];
                const auto b = x[i + k + len / 2] * t;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
            }
        }
    }
    std::array<double, 9> bands{};
    double total = 0;
    for (std::size_t k = 1; k < n / 2; ++k) {
        const double hz = static_cast<double>(k) * rate / n;
        const int band = static_cast<int>(std::floor(std::log2(hz / 62.5)));
        if (band >= 0 && band < 9) {
            bands[static_cast<std::size_t>(band)] += std::norm(x[k]);
            total += std::norm(x[k]);
        }
    }
    for (double& b : bands) {
        b /= total > 0 ? total : 1;
    }
    return bands;
}

// The loops are under a minute, and a pass flows into the next without a step: the notes ringing at the end carry
// on across it, so no sample jumps further than the music's own largest steps elsewhere.
TEST(SoundBank, EachMusicTrackIsUnderAMinuteAndLoopsWithoutAStepAtItsSeam) {
    constexpr int rate = 22050; // the steps measured are a phone's; half the work of 44.1 kHz
    for (MusicTrack track : {MusicTrack::Campaign, MusicTrack::Battle}) {
        SCOPED_TRACE(static_cast<int>(track));
        const engine::synth::Score score = SoundBank::music(track);
        EXPECT_GT(score.loopSeconds(), 20.0);
        EXPECT_LT(score.loopSeconds(), 60.0);
        engine::synth::LoopingScore loop(score);
        loop.prepare(rate);
        const auto seam = static_cast<std::size_t>(std::llround(score.loopSeconds() * rate));
        std::vector<float> out(2 * (seam + rate));
        for (std::size_t at = 0; at < out.size() / 2; at += 1024) {
            loop.render(out.data() + 2 * at, static_cast<int>(std::min<std::size_t>(1024, out.size() / 2 - at)));
        }
        auto largestStep = [&](std::size_t from, std::size_t to) {
            float step = 0;
            for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) {
                step =
                    std::max({step, std::abs(out[2 * i] - out[2 * i - 2]), std::abs(out[2 * i + 1] - out[2 * i - 1])});
            }
            return step;
        };
        const std::size_t around = rate / 50; // 20 ms either side
        EXPECT_LE(largestStep(seam - around, seam + around), largestStep(0, seam - around));
        // Something still sounds across the seam: the last notes' tails, not a silence that hides a cut.
        EXPECT_GT(engine::synth::peak({out.begin() + 2 * static_cast<std::ptrdiff_t>(seam - around),
                                       out.begin() + 2 * static_cast<std::ptrdiff_t>(seam)}),
                  0.01f);
        // The second pass starts with the first one's tails still ringing, so it is not the first pass's start
        // from silence again (which a restarted loop would be, cutting those tails off).
        float carried = 0;
        for (std::size_t i = 0; i < 2 * around; ++i) {
            carried = std::max(carried, std::abs(out[2 * seam + i] - out[i]));
        }
        EXPECT_GT(carried, 0.01f);
        EXPECT_LT(engine::synth::peak(out), 0.9f); // headroom under the mixer's ceiling
    }
}

// Each cue played alone through the device: all are heard, as loud as one another within 3 dB, short enough for
// their use (the queued takeovers under 0.7 s), and no two sound alike (their energy sits in different octaves).
TEST(SoundBank, EveryCueThroughTheDeviceIsHeardAsLoudAsTheOthersAndUnlikeThem) {
    DiskAudio disk;
    ASSERT_TRUE(disk.opened());
    Soundscape::reset();
    // The audio clock just before and just after each play: the sound cannot begin before the first, and must begin
    // in the device buffer that follows the second.
    std::array<std::uint64_t, kSoundCueCount> before{};
    std::array<std::uint64_t, kSoundCueCount> after{};
    for (int c = 0; c < kSoundCueCount; ++c) {
        const auto cue = static_cast<SoundCue>(c);
        ASSERT_NE(Soundscape::clip(cue, 0), nullptr); // made before the clock is read, so it starts at once
        before[static_cast<std::size_t>(c)] = disk.now();
        Soundscape::play(cue, 0, 1, 0);
        after[static_cast<std::size_t>(c)] = disk.now();
        ASSERT_TRUE(disk.waitFor(SoundBank::maxSeconds(cue) + 0.2));
    }
    const std::uint64_t end = disk.now();
    Soundscape::reset();
    const auto samples = disk.finish();

    std::vector<double> levels;
    std::vector<std::array<double, 9>> shares;
    std::vector<double> lengths;
    for (int c = 0; c < kSoundCueCount; ++c) {
        SCOPED_TRACE(kCueNames[c]);
        const std::uint64_t to = c + 1 < kSoundCueCount ? before[static_cast<std::size_t>(c) + 1] : end;
        std::uint64_t from = before[static_cast<std::size_t>(c)];
        while (from < to && samples[2 * from] == 0 && samples[2 * from + 1] == 0) {
            ++from;
        }
        // A play that lands while the device mixes a buffer starts at the next one's first frame, where the
        // sound's own onset (a ramp from silence) still reads 0 for a few frames.
        EXPECT_LE(from, after[static_cast<std::size_t>(c)] + 1024 + disk.frames(0.005))
            << "heard in the next device buffer";
        const Stretch cue{samples, from, to};
        levels.push_back(cue.loudestDb(disk.frames(0.05)));
        EXPECT_GT(levels.back(), -20.0);
        EXPECT_LT(cue.peak(), engine::Audio::kCeiling);
        // Over by its length.
        EXPECT_EQ(
            Stretch(samples, from + disk.frames(SoundBank::maxSeconds(static_cast<SoundCue>(c)) + 0.05), to).peak(),
            0.0);
        shares.push_back(octaveShares(cue, disk.rate()));
        lengths.push_back(static_cast<double>(lasting(cue)));
    }
    const auto [quietest, loudest] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LE(*loudest - *quietest, 3.0) << "loudest " << kCueNames[loudest - levels.begin()] << ", quietest "
                                         << kCueNames[quietest - levels.begin()];
    // Two cues sound alike when their energy sits in the same octaves and they last about as long.
    for (int a = 0; a < kSoundCueCount; ++a) {
        for (int b = a + 1; b < kSoundCueCount; ++b) {
            const auto ia = static_cast<std::size_t>(a);
            const auto ib = static_cast<std::size_t>(b);
            double distance = 0;
            for (std::size_t k = 0; k < 9; ++k) {
                distance += std::abs(shares[ia][k] - shares[ib][k]);
            }
            const double lengthRatio = std::max(lengths[ia], lengths[ib]) / std::min(lengths[ia], lengths[ib]);
            EXPECT_TRUE(distance > 0.25 || lengthRatio > 2)
                << kCueNames[a] << " sounds like " << kCueNames[b] << " (octave distance " << distance << ", lengths "
                << lengths[ia] << " and " << lengths[ib] << " frames)";
        }
    }
    EXPECT_LE(SoundBank::maxSeconds(SoundCue::Capture), 0.7f);
    EXPECT_LE(SoundBank::maxSeconds(SoundCue::BaseLost), 0.7f);
    EXPECT_LE(SoundBank::maxSeconds(SoundCue::RivalCapture), 0.7f);
}

} // namespace
} // namespace game
