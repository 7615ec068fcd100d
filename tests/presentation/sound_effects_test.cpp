#include "battle/cell.h"
#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "presentation/sound_effects.h"
#include "presentation/soundscape.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

/// An audio source whose clip plays until the test ends it.
class FakeSource : public engine::AudioSource {
public:
    int plays = 0;
    bool playing = false;
    float lastPan = 0;
    void play() override {
        ++plays;
        playing = true;
        lastPan = pan;
    }
    void stop() override { playing = false; }
    bool isPlaying() const override { return playing; }
};

class SoundEffectsTest : public ::testing::Test {
protected:
    SoundEffectsTest()
        : engine_{engine::EngineConfig{.headless = true, .render = false, .fixedDt = engine::kTickSeconds}} {
        engine::SceneManager::registerScene("Sounding", [] {
            engine::GameObject& object = engine::Scene::current().create("SoundEffects");
            auto& sound = object.addComponent<SoundEffects>();
            sound.audioSource = &object.addComponent<FakeSource>();
        });
        engine::SceneManager::loadScene("Sounding");
        engine_.frame(); // loads
        engine_.frame(); // the creation handler runs
        sound_ = SoundEffects::Instance();
        source_ = sound_ ? dynamic_cast<FakeSource*>(sound_->audioSource.get()) : nullptr;
    }
    engine::Engine engine_;
    SoundEffects* sound_ = nullptr;
    FakeSource* source_ = nullptr;
};

TEST_F(SoundEffectsTest, QueuedHitsPlayOneAfterAnotherAndStopKeepsThePendingOnes) {
    ASSERT_NE(source_, nullptr);
    for (int i = 0; i < 3; ++i) {
        sound_->playHit();
    }
    EXPECT_EQ(source_->plays, 0) << "nothing plays before the next frame";
    engine_.frame();
    EXPECT_EQ(source_->plays, 1);
    EXPECT_EQ(sound_->pendingPlays(), 2);
    engine_.frame();
    EXPECT_EQ(source_->plays, 1) << "the playing hit is not cut off";

    source_->playing = false; // the clip ends
    engine_.frame();
    EXPECT_EQ(source_->plays, 2);
    EXPECT_EQ(sound_->pendingPlays(), 1);

    sound_->stopAudio();
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_EQ(sound_->pendingPlays(), 1);
    engine_.frame();
    EXPECT_EQ(source_->plays, 3);
    EXPECT_EQ(sound_->pendingPlays(), 0);
}

// The kept object is known by its id, whose serial is never reused: a new object may be given the freed address of
// the old one, so a pointer compared after a load could not tell them apart. The plays waiting while the clip plays
// must go with it.
TEST_F(SoundEffectsTest, TheFirstInstanceSurvivesLoadsAndLaterOnesRemoveThemselves) {
    ASSERT_NE(source_, nullptr);
    const engine::ObjectId kept = sound_->gameObject().id();
    const engine::Ref<SoundEffects> first(sound_);
    sound_->playHit();
    engine_.frame();
    ASSERT_EQ(source_->plays, 1); // the clip now plays until the test ends it
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(first) << "the first instance is still there";
        first->playHit();
        engine::SceneManager::loadScene("Sounding");
        engine_.frame();
        engine_.frame();
        SoundEffects* now = SoundEffects::Instance();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->gameObject().id(), kept);
        EXPECT_EQ(now->pendingPlays(), load + 1) << "the waiting plays went with it";
        EXPECT_EQ(engine_.scene().componentsOfType<SoundEffects>().size(), 1u);
    }
    ASSERT_TRUE(first);
    source_->playing = false;
    engine_.frame();
    EXPECT_EQ(source_->plays, 2) << "the first source plays on";
}

// A base's hook knows whom it was taken from: the player's capture, the player's loss and the bot's capture of a
// neutral base each queue their own clip, panned toward the base's side of the screen.
TEST_F(SoundEffectsTest, EachTakeoverQueuesTheClipOfWhoTookTheBaseFromWhom) {
    ASSERT_NE(source_, nullptr);
    Soundscape::reset();
    engine::Camera& camera = engine_.scene().camera();
    camera.center = {0, 0};
    engine::GameObject& base = engine_.scene().create("Base");
    base.transform().localPosition = {camera.viewHeight, 0, 0}; // well right of the middle
    Cell& cell = base.addComponent<Cell>();
    const auto hook = SoundEffects::takeoverSound(cell);
    struct Step {
        int32_t newOwner;
        SoundCue heard;
    };
    const Step steps[] = {
        {2, SoundCue::RivalCapture}, {1, SoundCue::Capture}, {2, SoundCue::BaseLost}, {1, SoundCue::Capture}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.newOwner);
        const std::uint64_t before = Soundscape::played(step.heard);
        cell.playerNumber = step.newOwner;
        hook();
        source_->playing = false;
        engine_.frame();
        EXPECT_EQ(Soundscape::played(step.heard), before + 1);
        EXPECT_GT(source_->lastPan, 0.0f);
        EXPECT_LE(source_->lastPan, Soundscape::kMaxPan);
    }
    EXPECT_EQ(source_->plays, 4);
    Soundscape::reset();
}

} // namespace
} // namespace game::testing
