#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "fixtures/disk_audio.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Root mean square of the samples in [begin, end), used as a loudness measure. The range must not
// be empty, since the sum is divided by its length. Accumulating in double keeps a long clip from
// overflowing an integer sum.
double rms(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end) {
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(end - begin));
}

/// Collects warning lines while alive.

/// Every test starts from a closed device on the headless driver and leaves it closed.
class AudioTest : public ::testing::Test {
protected:
    // The device is closed before the variable is set because SDL consults SDL_AUDIODRIVER when
    // audio is initialised, not while a device is open.
    void SetUp() override {
        Audio::close();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Puts the dummy driver back as well, since one test swaps in a driver name that does not
    // exist.
    void TearDown() override {
        Audio::close();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

TEST(AudioClip, SynthesizedHitIsAudibleAndDecays) {
    const auto clip = AudioClip::synthesize();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sampleRate(), 44100);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_NEAR(clip->seconds(), HitSynth{}.seconds, 0.001);
    const auto& s = clip->samples();
    // Comparing the first and last tenth keeps the check independent of the clip's exact length.
    const std::size_t tenth = s.size() / 10;
    const double head = rms(s, 0, tenth);
    EXPECT_GT(head, 2000.0);
    EXPECT_LT(rms(s, s.size() - tenth, s.size()), head / 10.0); // percussive: loud start, quiet tail
}

// Out-of-range lengths are clamped: -1 s becomes 0.01 s and 60 s becomes 5 s, both without a log
// line. A NaN length instead gives the default length and is logged.
TEST(AudioClip, SynthesisParametersAreSanitised) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        HitSynth synth;
        double seconds;
        bool logged;
    };
    const Case cases[] = {
        {"NaN length and pitch", {nan, nan, 0.45f, 0.8f, 1}, HitSynth{}.seconds, true},
        {"negative length", {-1.0f, 160.0f, 0.45f, 0.8f, 1}, 0.01, false},
        {"overlong, loud, noisy", {60.0f, 1e9f, 7.0f, 9.0f, 1}, 5.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        const auto clip = AudioClip::synthesize(c.synth);
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->seconds(), c.seconds, 0.001);
        // The opening must still be audible, so replacing a bad parameter with one that yields
        // silence would fail here.
        EXPECT_GT(rms(clip->samples(), 0, clip->samples().size() / 10), 100.0);
        // The NaN case has two bad fields yet expects a single line, so the report is per clip and
        // not per field.
        EXPECT_EQ(capture.lines.size(), c.logged ? 1u : 0u);
    }
}

TEST(AudioClip, LoadsWavAndRejectsMissingOrCorruptFiles) {
    const TempDir dir("flagfall-audio");
    // 8-bit unsigned stereo at 22,050 Hz: exercises the conversion to 16-bit.
    const std::vector<std::uint8_t> frames{128, 128, 255, 0, 0, 255, 128, 128};
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v & 255), char((v >> 8) & 255), char((v >> 16) & 255), char(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{char(v & 255), char(v >> 8)}; };
    std::string wav = "RIFF" + u32(36 + static_cast<std::uint32_t>(frames.size())) + "WAVEfmt " + u32(16) + u16(1) +
                      u16(2) + u32(22050) + u32(22050 * 2) + u16(2) + u16(8) + "data" +
                      u32(static_cast<std::uint32_t>(frames.size()));
    wav.append(frames.begin(), frames.end());
    std::ofstream(dir / "ok.wav", std::ios::binary) << wav;
    // Written with its length: the size field holds NUL bytes, where a plain string literal would end.
    const std::string corrupt("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24);
    std::ofstream(dir / "corrupt.wav", std::ios::binary) << corrupt;

    const auto clip = AudioClip::loadWav((dir / "ok.wav").string());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sampleRate(), 22050);
    ASSERT_EQ(clip->samples().size(), 8u);
    EXPECT_EQ(clip->samples()[0], 0);
    EXPECT_GT(clip->samples()[2], 30000);
    EXPECT_LT(clip->samples()[3], -30000);

    for (const char* name : {"missing.wav", "corrupt.wav"}) {
        SCOPED_TRACE(name);
        LogCapture capture;
        EXPECT_EQ(AudioClip::loadWav((dir / name).string()), nullptr);
        ASSERT_EQ(capture.lines.size(), 1u);
        EXPECT_NE(capture.lines[0].find(name), std::string::npos);
    }
}

TEST_F(AudioTest, VoicePlaysAndStopsOnTheHeadlessDevice) {
    ASSERT_TRUE(Audio::open());
    EXPECT_TRUE(Audio::open()); // idempotent
    EXPECT_TRUE(Audio::available());
    const auto clip = AudioClip::synthesize();

    AudioVoice first;
    AudioVoice second;
    EXPECT_FALSE(first.isPlaying());
    first.play(clip);
    second.play(clip);
    EXPECT_TRUE(first.isPlaying());
    EXPECT_TRUE(second.isPlaying());
    first.stop();
    EXPECT_FALSE(first.isPlaying());
    EXPECT_TRUE(second.isPlaying()); // voices own separate channels
    first.play(clip);
    EXPECT_TRUE(first.isPlaying());
}

TEST_F(AudioTest, ManyVoicesEachKeepTheirOwnChannel) {
    ASSERT_TRUE(Audio::open());
    // Two seconds is long enough that the voices started first should still be sounding when the
    // last one is checked.
    const auto clip = AudioClip::synthesize({2.0f});
    std::vector<AudioVoice> voices(40); // more than the mixer starts with
    for (AudioVoice& v : voices) {
        v.play(clip);
    }
    for (AudioVoice& v : voices) {
        EXPECT_TRUE(v.isPlaying());
    }
    // Stopping one voice in the middle must leave the last one alone, which would fail if two
    // voices shared a channel.
    voices[3].stop();
    EXPECT_FALSE(voices[3].isPlaying());
    EXPECT_TRUE(voices[39].isPlaying());
}

// A queue of plays waits for the voice to fall silent, so a finished clip must stop reporting that it plays.
TEST_F(AudioTest, FinishedClipStopsPlaying) {
    ASSERT_TRUE(Audio::open());
    AudioVoice voice;
    voice.play(AudioClip::synthesize({0.02f}));
    ASSERT_TRUE(voice.isPlaying());
    // The deadline turns a voice that never falls silent into a failed expectation instead of an
    // endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (voice.isPlaying() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(voice.isPlaying());
}

// A clip shorter than one device buffer may be over before its starter asks: the first answer is still "playing",
// so a queue that starts a sound and checks at once never starts a second one over it in the same frame.
TEST_F(AudioTest, AClipOverBeforeTheFirstQuestionStillAnswersPlayingOnce) {
    ASSERT_TRUE(Audio::open());
    AudioVoice voice;
    voice.play(AudioClip::synthesize({0.01f}));
    const std::uint64_t startedAt = Audio::mixedFrames();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Audio::mixedFrames() < startedAt + 8192 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(Audio::mixedFrames(), startedAt + 8192) << "the device mixed well past the clip's end";
    EXPECT_TRUE(voice.isPlaying()) << "the first answer after a start";
    EXPECT_FALSE(voice.isPlaying()) << "then the clip's own state";
}

TEST_F(AudioTest, WithoutADeviceEverythingIsASilentNoOp) {
    // An unknown driver name makes opening fail on any machine, with or without sound hardware.
    setenv("SDL_AUDIODRIVER", "flagfall-no-such-driver", 1);
    const auto clip = AudioClip::synthesize();
    {
        LogCapture capture;
        EXPECT_FALSE(Audio::open());
        EXPECT_FALSE(Audio::open());
        EXPECT_EQ(capture.lines.size(), 1u); // one line, not one per attempt
    }
    EXPECT_FALSE(Audio::available());
    AudioVoice voice;
    // Without a device both a real clip and a null one must be accepted and leave the voice
    // silent.
    voice.play(clip);
    voice.play(nullptr);
    EXPECT_FALSE(voice.isPlaying());
    voice.stop();

    // After close() a working device can be opened again and the same voice plays.
    Audio::close();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(Audio::open());
    voice.play(clip);
    EXPECT_TRUE(voice.isPlaying());
}

TEST_F(AudioTest, ClosingTheDeviceSilencesVoicesThatOutliveIt) {
    ASSERT_TRUE(Audio::open());
    // The clip lasts a full second, so the silence checked right after close() comes from closing
    // and not from the clip running out.
    const auto clip = AudioClip::synthesize({1.0f});
    AudioVoice voice;
    voice.play(clip);
    ASSERT_TRUE(voice.isPlaying());
    Audio::close();
    EXPECT_FALSE(voice.isPlaying());
    voice.play(clip); // no device: no-op
    EXPECT_FALSE(voice.isPlaying());

    ASSERT_TRUE(Audio::open());
    EXPECT_FALSE(voice.isPlaying()); // a stale channel from the old device is not this voice's
    voice.play(clip);                // the clip is converted again for the new device
    EXPECT_TRUE(voice.isPlaying());
}

/// A sine at `hz` and `level` of full scale, mono at 44.1 kHz.
std::shared_ptr<AudioClip> tone(float hz, float level, float seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = level * static_cast<float>(std::sin(2 * 3.14159265358979 * hz * static_cast<double>(i) / 44100));
    }
    return AudioClip::fromFloats(samples, 1, 44100);
}

/// The volumes and switches are the process's: each test leaves them as a fresh process has them.
class AudioMix : public ::testing::Test {
protected:
    void TearDown() override {
        Audio::setVolume(AudioBus::Music, 1);
        Audio::setVolume(AudioBus::Effects, 1);
        Audio::setMuted(false);
        Audio::setMusicPaused(false);
        Audio::setMusicCovered(false);
    }
};

// Ten full-scale voices at once sum to ten times full scale; the limiter holds them under its ceiling, the mute
// switch silences everything to the last sample, and the sound comes back with it.
TEST_F(AudioMix, LoudVoicesTogetherStayUnderTheCeilingAndMutingSilencesEverything) {
    DiskAudio disk;
    ASSERT_TRUE(disk.opened());
    const auto clip = tone(440, 1.0f, 0.3f);
    std::vector<AudioVoice> voices(10);
    auto playAll = [&] {
        const std::uint64_t at = disk.now();
        for (AudioVoice& v : voices) {
            v.play(clip);
        }
        EXPECT_TRUE(disk.waitUntil(at + disk.frames(0.5)));
        return at;
    };
    const std::uint64_t loud = playAll();
    Audio::setMuted(true);
    ASSERT_TRUE(disk.waitFor(0.05)); // the mute's ramp is over
    const std::uint64_t muted = playAll();
    Audio::setMuted(false);
    ASSERT_TRUE(disk.waitFor(0.05));
    const std::uint64_t back = playAll();
    const auto samples = disk.finish();

    const Stretch together{samples, loud, loud + disk.frames(0.5)};
    EXPECT_GT(together.peak(), 0.8);
    EXPECT_LE(together.peak(), Audio::kCeiling + 1e-4);
    EXPECT_EQ(Stretch(samples, muted, muted + disk.frames(0.5)).peak(), 0.0);
    EXPECT_GT(Stretch(samples, back, back + disk.frames(0.5)).peak(), 0.8);
}

// Music gives way under a voice that asks for it and comes back after it; losing the window's focus holds the
// music (silence, its place kept) while effects play on.
TEST_F(AudioMix, MusicIsDuckedUnderAVoiceThatAsksAndHeldWhileTheWindowHasNoFocus) {
    DiskAudio disk;
    ASSERT_TRUE(disk.opened());
    Engine engine{EngineConfig{.headless = true, .render = false}};
    AudioVoice music;
    music.play(tone(220, 0.3f, 1.0f), VoiceParams{.bus = AudioBus::Music, .loop = true});
    ASSERT_TRUE(disk.waitFor(0.3));
    const std::uint64_t alone = disk.now();
    ASSERT_TRUE(disk.waitFor(0.3));
    AudioVoice fanfare;
    fanfare.play(tone(880, 0.0f, 1.0f), VoiceParams{.duckMusic = 0.25f}); // silent, so only the music is heard
    ASSERT_TRUE(disk.waitFor(0.3));
    const std::uint64_t ducked = disk.now();
    ASSERT_TRUE(disk.waitFor(0.5));
    engine.setFocused(false);
    AudioVoice effect;
    effect.play(tone(1760, 0.3f, 1.0f));
    ASSERT_TRUE(disk.waitFor(0.1));
    const std::uint64_t held = disk.now();
    ASSERT_TRUE(disk.waitFor(0.3));
    engine.setFocused(true);
    effect.stop();
    ASSERT_TRUE(disk.waitFor(1.5)); // the fanfare is over and the music has come back up
    const std::uint64_t after = disk.now();
    ASSERT_TRUE(disk.waitFor(0.3));
    const auto samples = disk.finish();

    const double full = Stretch(samples, alone, alone + disk.frames(0.3)).loudestDb();
    EXPECT_NEAR(Stretch(samples, ducked, ducked + disk.frames(0.3)).loudestDb(), full + 20 * std::log10(0.25), 1.0);
    EXPECT_NEAR(Stretch(samples, after, after + disk.frames(0.3)).loudestDb(), full, 0.5);

    // While held only the effect sounds: its 1760 Hz crosses zero eight times as often as the music's 220 Hz.
    const Stretch hold{samples, held, held + disk.frames(0.3)};
    EXPECT_NEAR(hold.loudestDb(), full, 1.0); // both tones are at 0.3
    int crossings = 0;
    for (std::uint64_t i = hold.from + 1; i < hold.end(); ++i) {
        crossings += (samples[2 * i] >= 0) != (samples[2 * (i - 1)] >= 0);
    }
    EXPECT_NEAR(crossings, 2 * 1760 * 0.3, 60);
}

// Something that has the sound (an advert) holds the music whatever the focus does meanwhile, and lets it go after.
TEST_F(AudioMix, MusicCoveredStaysHeldThroughAFocusChangeAndComesBackAfter) {
    DiskAudio disk;
    ASSERT_TRUE(disk.opened());
    Engine engine{EngineConfig{.headless = true, .render = false}};
    AudioVoice music;
    music.play(tone(220, 0.3f, 1.0f), VoiceParams{.bus = AudioBus::Music, .loop = true});
    ASSERT_TRUE(disk.waitFor(0.3));
    const std::uint64_t alone = disk.now();
    ASSERT_TRUE(disk.waitFor(0.3));
    Audio::setMusicCovered(true);
    engine.setFocused(false);
    engine.setFocused(true); // the focus coming back does not release the cover
    ASSERT_TRUE(disk.waitFor(0.2));
    const std::uint64_t covered = disk.now();
    ASSERT_TRUE(disk.waitFor(0.3));
    Audio::setMusicCovered(false);
    ASSERT_TRUE(disk.waitFor(0.2));
    const std::uint64_t after = disk.now();
    ASSERT_TRUE(disk.waitFor(0.3));
    const auto samples = disk.finish();

    const double full = Stretch(samples, alone, alone + disk.frames(0.3)).loudestDb();
    EXPECT_EQ(Stretch(samples, covered, covered + disk.frames(0.3)).peak(), 0.0);
    EXPECT_NEAR(Stretch(samples, after, after + disk.frames(0.3)).loudestDb(), full, 0.5);
}

} // namespace
} // namespace engine
