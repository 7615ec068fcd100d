#include "battle/action_registry.h"
#include "battle/cell.h"
#include "battle/full_action.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "presentation/battle_sounds.h"
#include "presentation/soundscape.h"

#include <gtest/gtest.h>
#include <memory>

namespace game::testing {
namespace {

/// Two bases and the battle's sounds, without a sound device: what is heard is read from the soundscape's counts.
class BattleSoundsTest : public ::testing::Test {
protected:
    BattleSoundsTest()
        : engine_{engine::EngineConfig{.headless = true, .render = false, .fixedDt = engine::kTickSeconds}} {
        Soundscape::reset();
        ActionRegistry<WorldBattle>::actionList.clear();
        engine::Scene& scene = engine_.scene();
        from_ = &scene.create("From").addComponent<Cell>();
        from_->playerNumber = 1;
        to_ = &scene.create("To").addComponent<Cell>();
        to_->playerNumber = 2;
        sounds_ = &scene.create("Sounds").addComponent<BattleSounds>();
        sounds_->outcome = [this] { return outcome_; };
        engine_.frame();
    }
    ~BattleSoundsTest() override {
        ActionRegistry<WorldBattle>::actionList.clear();
        Soundscape::reset();
    }

    void launch() {
        auto action = std::make_shared<FullAction>(*from_);
        action->toCell = to_;
        action->fromPlayerNumber = from_->playerNumber;
        ActionRegistry<WorldBattle>::addAction(std::move(action));
    }

    engine::Engine engine_;
    Cell* from_ = nullptr;
    Cell* to_ = nullptr;
    BattleSounds* sounds_ = nullptr;
    int outcome_ = 0;
};

// One whoosh per transfer however many units it carries, and a dense stream of hostile landings is merged into a
// texture: about one tick per merge gap, not one per unit or per frame.
TEST_F(BattleSoundsTest, EachTransferWhooshesOnceAndADenseStreamOfLandingsTicksAtTheMergeRate) {
    launch();
    launch();
    engine_.frame();
    EXPECT_EQ(Soundscape::played(SoundCue::Launch), 2u);
    engine_.frame();
    EXPECT_EQ(Soundscape::played(SoundCue::Launch), 2u) << "a transfer is heard once";

    // 300 units in 100 ticks (1.67 s): three land every tick.
    constexpr int kTicks = 100;
    for (int i = 0; i < kTicks; ++i) {
        to_->hostileArrivals += 3;
        engine_.frame();
    }
    const double seconds = kTicks * engine::kTickSeconds;
    const auto ticks = static_cast<double>(Soundscape::played(SoundCue::Tick));
    // The gap is drawn between 0.8 and 1.2 times kTickGapSeconds.
    EXPECT_LE(ticks, seconds / (0.8 * BattleSounds::kTickGapSeconds) + 1);
    EXPECT_GE(ticks, seconds / (1.2 * BattleSounds::kTickGapSeconds) - 1);

    // Once the stream ends, the landings still waiting for their gap make one last tick, then all is quiet.
    const std::uint64_t before = Soundscape::played(SoundCue::Tick);
    for (int i = 0; i < 30; ++i) {
        engine_.frame();
    }
    EXPECT_LE(Soundscape::played(SoundCue::Tick), before + 1);
    const std::uint64_t after = Soundscape::played(SoundCue::Tick);
    for (int i = 0; i < 30; ++i) {
        engine_.frame();
    }
    EXPECT_EQ(Soundscape::played(SoundCue::Tick), after);
}

// The outcome is heard once, when it is first decided: the fanfare for the player's win, the sting for a loss.
TEST_F(BattleSoundsTest, TheDecidedOutcomePlaysItsFanfareOrStingOnce) {
    for (int i = 0; i < 10; ++i) {
        engine_.frame();
    }
    EXPECT_EQ(Soundscape::played(SoundCue::Fanfare) + Soundscape::played(SoundCue::Sting), 0u);
    outcome_ = 1;
    for (int i = 0; i < 10; ++i) {
        engine_.frame();
    }
    EXPECT_EQ(Soundscape::played(SoundCue::Fanfare), 1u);

    BattleSounds& next = engine_.scene().create("NextBattle").addComponent<BattleSounds>();
    next.outcome = [] { return 2; };
    engine_.frame();
    engine_.frame();
    EXPECT_EQ(Soundscape::played(SoundCue::Sting), 1u);
    EXPECT_EQ(Soundscape::played(SoundCue::Fanfare), 1u);
}

} // namespace
} // namespace game::testing
