/*
 * Runs one seeded battle for a fixed number of ticks under different clocks and compares a hash of
 * the field at the end. runLab() builds the engine, seeds the random draws, queues any replayed
 * input and loads the scene, then stalls, pauses or drags at set ticks. The first test holds the
 * runs without input to one pinned hash. The second records a live drag and feeds the recording
 * back at other frame rates. The order of setup matters: the seed and the replay must be in place
 * before the scene loads.
 */
#include "app/battle_lab_scene.h"
#include "battle/action_registry.h"
#include "battle/cell.h"
#include "battle/field_hash.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/time.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace game::testing {
namespace {

// The lab's battle with seed 7 after 900 ticks (15 game seconds): transfers both ways, takeovers of the neutral
// bases, head-on hits between the two sides' lanes, and the random turns. Any change to the engine's clock or to
// the rules shows up here; update the value only for an intended change of the rules.
constexpr std::uint64_t kPinnedLabHash = 0x2d6a4e7403d1160bULL;
// Each run stops at this tick rather than after a number of frames, so slow and fast displays are
// compared at the same moment of the battle.
constexpr std::uint64_t kTicks = 900;

// The defaults describe a plain run at 60 Hz, so a case names only what it changes.
struct LabRun {
    std::string what;
    double fixedDt = engine::kTickSeconds;
    int speed = 1;
    double stallSeconds = 0; ///< real seconds added to one displayed frame at tick 450
    int pauseFrames = 0;     ///< displayed frames at time scale 0 from tick 300
    std::vector<engine::StampedInput> replay{};
    bool dragLive = false; ///< press on a base of the player's at tick 500, release on the bot's at tick 510
};

struct LabResult {
    std::uint64_t hash = 0;
    std::vector<engine::StampedInput> recorded;
};

// Aims at a base through the current camera. The base must exist in the loaded scene, as the
// result of the search is used unchecked.
engine::PointerEvent pointerAt(engine::PointerEvent::Type type, const char* base) {
    engine::Scene& scene = engine::Scene::current();
    const engine::Vec3 p = scene.find(base)->transform().position();
    return {type, scene.camera().worldToScreen(p)};
}

LabResult runLab(const LabRun& run) {
    ActionRegistry<WorldBattle>::actionList.clear();
    engine::Engine engine{engine::EngineConfig{
        .headless = true, .render = false, .fixedDt = run.fixedDt, .maxTicks = kTicks, .width = 1280, .height = 720}};
    engine::Random::seed(7);
    app::registerBattleLab();
    // At speed 2 and 60 Hz each displayed frame runs two ticks, so the battle takes about 450
    // frames instead of 900.
    engine::Time::setTimeScale(run.speed);
    engine::Input::setRecording(true);
    // These inputs carry their ticks with them, so they can all be queued before the battle
    // begins.
    for (const engine::StampedInput& input : run.replay) {
        engine::Input::pushAt(input);
    }
    engine::SceneManager::loadScene("BattleLab");
    bool stalled = false;
    bool paused = false;
    int dragStep = 0;
    const char* dragFrom = nullptr;
    while (engine.frame()) {
        const std::uint64_t tick = engine::Time::tickCount();
        // Compared with >= because a frame can step over a tick: at 10 Hz it runs six, going from
        // 444 to 450 but from 498 to 504. The flag makes the stall happen once.
        if (run.stallSeconds > 0 && !stalled && tick >= 450) {
            stalled = true;
            engine.addStall(run.stallSeconds);
        }
        if (run.pauseFrames > 0 && !paused && tick >= 300) {
            paused = true;
            engine::Time::setTimeScale(0);
            const std::uint64_t hashBefore = fieldHash();
            const double unscaledBefore = engine::Time::unscaledTime();
            // These frames run no ticks, so they take nothing from the 900 that the run is
            // measured by.
            for (int i = 0; i < run.pauseFrames; ++i) {
                engine.frame();
            }
            EXPECT_EQ(engine::Time::tickCount(), tick) << "no tick runs while paused";
            EXPECT_EQ(fieldHash(), hashBefore) << "nothing moves or grows while paused";
            EXPECT_GT(engine::Time::unscaledTime(), unscaledBefore) << "the unscaled clock runs on";
            // Without this the tick count would stand still and the outer loop would never reach
            // its end.
            engine::Time::setTimeScale(run.speed);
        }
        if (run.dragLive) {
            // Live input arrives between displayed frames, as the system delivers it.
            if (dragStep == 0 && tick >= 500) {
                // Bases change hands during the battle, so the drag starts from the first of these
                // three that the player still holds with units in it.
                for (const char* name : {"Player", "NeutralNorth", "NeutralSouth"}) {
                    const Cell* cell = engine::Scene::current().find(name)->getComponent<Cell>();
                    if (!dragFrom && cell->playerNumber == 1 && cell->amount > 0) {
                        dragFrom = name;
                    }
                }
                EXPECT_NE(dragFrom, nullptr) << "the player holds a base with units at tick 500";
                // If none was found the check above has already failed, and the fallback name only
                // lets the run finish.
                engine::Input::push(pointerAt(engine::PointerEvent::Type::Down, dragFrom ? dragFrom : "Player"));
                dragStep = 1;
            } else if (dragStep == 1 && tick >= 505) {
                // Press, move and release go out in separate frames, in the order that dragStep
                // counts.
                engine::Input::push(pointerAt(engine::PointerEvent::Type::Move, "Bot"));
                dragStep = 2;
            } else if (dragStep == 2 && tick >= 510) {
                engine::Input::push(pointerAt(engine::PointerEvent::Type::Up, "Bot"));
                dragStep = 3;
            }
        }
    }
    EXPECT_EQ(engine::Time::tickCount(), kTicks);
    // The hash and the recording are taken before the cleanup below empties the registry and the
    // action list.
    LabResult result{fieldHash(), engine::Input::recorded()};
    engine::SceneManager::clearRegistry();
    ActionRegistry<WorldBattle>::actionList.clear();
    return result;
}

TEST(BattleLabDeterminism, SameFieldAtEveryFrameRateSpeedStallAndPause) {
    // The rates cover both sides of the tick: 10 Hz runs six ticks in a frame, while at 144 Hz
    // many frames run none. The typed 0.0166667 is slightly more than a sixtieth and must not add
    // up to a different battle.
    const LabRun runs[] = {
        {.what = "60 Hz", .fixedDt = engine::kTickSeconds},
        {.what = "30 Hz", .fixedDt = 1.0 / 30},
        {.what = "144 Hz", .fixedDt = 1.0 / 144},
        {.what = "10 Hz", .fixedDt = 0.1},
        {.what = "60 Hz as typed", .fixedDt = 0.0166667},
        {.what = "double speed", .fixedDt = engine::kTickSeconds, .speed = 2},
        {.what = "double speed at 144 Hz", .fixedDt = 1.0 / 144, .speed = 2},
        {.what = "1.5 s stall halfway", .fixedDt = engine::kTickSeconds, .stallSeconds = 1.5},
        {.what = "paused halfway", .fixedDt = engine::kTickSeconds, .pauseFrames = 90},
    };
    for (const LabRun& run : runs) {
        SCOPED_TRACE(run.what);
        EXPECT_EQ(runLab(run).hash, kPinnedLabHash);
    }
}

TEST(BattleLabDeterminism, ARecordedDragReplaysToTheSameFieldAtAnotherFrameRate) {
    const LabResult live = runLab({.what = "live", .dragLive = true});
    // The press, the move and the release.
    ASSERT_EQ(live.recorded.size(), 3u);
    EXPECT_EQ(live.recorded.front().tick, 500u) << "stamped with the first tick after it arrived";
    // If the drag had changed nothing, the replays below would match even with their input lost.
    EXPECT_NE(live.hash, kPinnedLabHash) << "the drag launched an attack";
    // Neither rate shows a frame at each tick. At 10 Hz tick 500 falls inside a frame, so the
    // replayed press has to take effect between displayed frames.
    for (double dt : {1.0 / 144, 0.1}) {
        SCOPED_TRACE(dt);
        const LabResult replayed = runLab({.what = "replay", .fixedDt = dt, .replay = live.recorded});
        EXPECT_EQ(replayed.hash, live.hash);
        // The replay is recorded as well, and must come out with the same events at the same
        // ticks.
        EXPECT_EQ(replayed.recorded, live.recorded);
    }
}

} // namespace
} // namespace game::testing
