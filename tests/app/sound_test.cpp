#include "app/app.h"
#include "app/autoplay.h"
#include "app/sound_setup.h"
#include "fixtures/campaign_fixture.h"
#include "fixtures/disk_audio.h"
#include "fixtures/temp_dir.h"
#include "platform/sqlite_prefs_store.h"
#include "presentation/battle_sounds.h"
#include "presentation/soundscape.h"
#include "state/sound_settings.h"
#include "state/stored_keys.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace game::testing {
namespace {

/// The mixer's volumes and switches are the process's: each test leaves them as a fresh process has them.
void resetMixer() {
    Soundscape::reset();
    engine::Audio::setVolume(engine::AudioBus::Music, 1);
    engine::Audio::setVolume(engine::AudioBus::Effects, 1);
    engine::Audio::setMuted(false);
}

/// The campaign screen and its battles on the real scenes, with the sound going to a file.
class BattleSound : public CampaignFixture {
protected:
    BattleSound() { resetMixer(); }
    ~BattleSound() override { resetMixer(); }

    /// Runs one tick per displayed frame, never ahead of the sound. The sound may run ahead of the game (a scene
    /// load takes a while), so stretches of the capture are marked by the audio clock itself.
    void playFor(double seconds, const std::function<bool()>& until = {}) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !(until && until()); ++i) {
            ASSERT_TRUE(disk_.waitUntil(started_ + disk_.frames(static_cast<double>(ticks_) / 60)));
            engine_.frame();
            ++ticks_;
        }
    }

    DiskAudio disk_;
    std::uint64_t started_ = 0;
    std::uint64_t ticks_ = 0;
};

std::uint64_t played(std::initializer_list<SoundCue> cues) {
    std::uint64_t sum = 0;
    for (SoundCue cue : cues) {
        sum += Soundscape::played(cue);
    }
    return sum;
}

// A whole autoplayed battle from the campaign screen to its outcome: music from the start, then the launch, landing,
// takeover, click and outcome sounds; nothing reaches full scale, and the mute switch leaves true silence.
TEST_F(BattleSound, AnAutoplayedBattleHasMusicAndItsEffectsNeverClipsAndMutesToSilence) {
    ASSERT_TRUE(disk_.opened());
    app::startSound();
    engine::GameObject& player = engine_.scene().create("Autoplay");
    player.persistent = true;
    player.addComponent<app::Autoplay>();
    started_ = disk_.now();
    enter();
    playFor(5, [] { return engine::SceneManager::activeScene() == "MainScene"; });
    playFor(0.5); // the battle's music fades in; the scripted player's first move comes at 1.5 s
    const std::uint64_t musicFrom = disk_.now();
    playFor(0.8);
    // The sound may have run ahead of the game (a slow scene load), so the stretch is made to hold 0.8 s of it.
    ASSERT_TRUE(disk_.waitUntil(std::max(disk_.now(), musicFrom + disk_.frames(0.8))));
    const std::uint64_t musicTo = disk_.now();
    EXPECT_EQ(played({SoundCue::Launch, SoundCue::Tick}), 0u) << "only music so far";
    playFor(90, [] { return played({SoundCue::Fanfare, SoundCue::Sting}) > 0; });
    ASSERT_EQ(played({SoundCue::Fanfare, SoundCue::Sting}), 1u) << "the battle was decided once";
    playFor(2.5);
    const std::uint64_t battleTo = disk_.now();
    // Muted as the settings screen does it, so the campaign screen that follows the battle keeps it muted.
    StoredKeys::storeSoundMuted(platform::prefs(), true);
    SoundSettings::read(platform::prefs()).apply();
    ASSERT_TRUE(disk_.waitFor(0.25)); // past the mute's ramp and any buffer the device holds
    const std::uint64_t mutedFrom = disk_.now();
    playFor(1);
    const std::uint64_t mutedTo = disk_.now();
    const auto samples = disk_.finish();

    EXPECT_GE(Soundscape::played(SoundCue::Click), 1u) << "the start control";
    EXPECT_GE(Soundscape::played(SoundCue::Launch), 3u);
    EXPECT_GE(Soundscape::played(SoundCue::Tick), 5u);
    EXPECT_GE(played({SoundCue::Capture, SoundCue::BaseLost, SoundCue::RivalCapture}), 2u);
    // Ticks are a texture: far fewer than the units that landed, at most one per merge gap.
    EXPECT_LT(Soundscape::played(SoundCue::Tick),
              static_cast<std::uint64_t>(1.0 / BattleSounds::kTickGapSeconds * static_cast<double>(ticks_) / 60));

    const double music = Stretch(samples, musicFrom, musicTo).loudestDb();
    EXPECT_GT(music, -40.0) << "the battle's music";
    const Stretch battle{samples, musicTo, battleTo};
    EXPECT_GT(battle.loudestDb(disk_.frames(0.05)), music + 6) << "effects stand out over the music";
    EXPECT_LT(Stretch(samples, 0, battleTo).peak(), engine::Audio::kCeiling + 1e-4);
    EXPECT_EQ(Stretch(samples, mutedFrom, mutedTo).peak(), 0.0);
}

// The settings card's sound row: each press applies at once and is stored, and the row shows what is set.
TEST_F(BattleSound, TheSettingsScreenAppliesAndStoresTheVolumesAndTheMuteSwitch) {
    enter();
    auto press = [&](const char* name) {
        engine::GameObject* object = engine_.scene().find(name);
        ASSERT_NE(object, nullptr) << name;
        object->getComponent<engine::Button>()->onClick();
        frames(1);
    };
    press("OpenSettings");
    SettingsController& screen = settings();
    ASSERT_NE(screen.musicVolumeText.get(), nullptr) << "the sound row is made when the card opens";
    EXPECT_EQ(screen.musicVolumeText->text, "70%");
    press("MusicVolumeDown");
    press("EffectsVolumeUp");
    press("EffectsVolumeUp"); // no further than 100
    press("Mute");
    const platform::PrefsStore& store = platform::prefs();
    EXPECT_EQ(StoredKeys::readMusicVolume(store), 60);
    EXPECT_EQ(StoredKeys::readEffectsVolume(store), 100);
    EXPECT_EQ(StoredKeys::readSoundMuted(store), true);
    EXPECT_FLOAT_EQ(engine::Audio::volume(engine::AudioBus::Music), 0.36f);
    EXPECT_FLOAT_EQ(engine::Audio::volume(engine::AudioBus::Effects), 1.0f);
    EXPECT_TRUE(engine::Audio::muted());
    EXPECT_EQ(screen.musicVolumeText->text, "60%");
    EXPECT_EQ(screen.effectsVolumeText->text, "100%");
    EXPECT_EQ(screen.muteText->text, "Sound off");
    press("Mute");
    EXPECT_FALSE(engine::Audio::muted());
    EXPECT_EQ(StoredKeys::readSoundMuted(store), false);
}

// What a previous run stored is the mixer's as soon as the game has started, before any screen is shown; an
// unusable stored value keeps its default.
TEST(SoundSettingsAtStart, TheStoredVolumesAndMuteAreAppliedWhenTheGameStarts) {
    resetMixer();
    const TempDir temp("flagfall-volumes");
    const std::filesystem::path& dir = temp.path();
    {
        auto store = platform::SqlitePrefsStore::open(dir);
        ASSERT_TRUE(store);
        StoredKeys::storeMusicVolume(*store, 30);
        store->setInt(kEffectsVolumeKey, 250); // out of range: the default stands
        StoredKeys::storeSoundMuted(*store, true);
    }
    {
        app::Application game({"--headless", "--no-render", "--frames", "1", "--data-dir", dir.string()});
        ASSERT_TRUE(game.start());
        EXPECT_FLOAT_EQ(engine::Audio::volume(engine::AudioBus::Music), SoundSettings::gainOf(30));
        EXPECT_FLOAT_EQ(engine::Audio::volume(engine::AudioBus::Effects),
                        SoundSettings::gainOf(SoundSettings::kDefaultEffectsVolume));
        EXPECT_TRUE(engine::Audio::muted());
        game.finish();
    }
    platform::setPrefs(nullptr);
    resetMixer();
}

} // namespace
} // namespace game::testing
