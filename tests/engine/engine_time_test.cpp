/*
 * Steps an engine without a window through frames of a fixed length and checks what a displayed
 * frame does: how many ticks it runs, what input it delivers and what it draws. The Engine is a
 * local made before Scene::current() is used, so no engine is left once its test ends. Components
 * record from inside the ticks, and the tests compare those records with the counters of Time.
 * Expected counts follow from 60 ticks to a second of game time.
 */
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/texture.h"
#include "engine/ui.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Keeps updates and the calls of a half-second timer apart, so a stopped update can be told from a
// stopped timer. The timer is due at 0.5 s of game time, about tick 30, and again at 1 s.
struct TickLog : Component {
    std::vector<float> deltas;
    int production = 0;
    void awake() override {
        invokeRepeating(
            "produce", [this] { ++production; }, 0.5f, 0.5f);
    }
    void update() override { deltas.push_back(Time::deltaTime()); }
};

// Expected ticks are frames × fixedDt × speed × 60. At 144 Hz, 144 frames make one second and so
// 60 ticks; at 10 Hz one frame has to run about six.
TEST(EngineTime, DisplayedFramesRunTheTicksTheirRealTimeIsWorth) {
    struct Case {
        std::string what;
        double fixedDt;
        double speed;
        int frames;
        std::uint64_t ticks;
        // Equals speed when a row leaves it out, so only speeds the clock alters need a value: 9
        // is held to 4, and -2 is raised to 0.
        double keptSpeed = speed; // what the clock keeps of the asked speed
    };
    const Case cases[] = {
        {"60 Hz", 1.0 / 60, 1, 60, 60},
        {"30 Hz", 1.0 / 30, 1, 60, 120},
        {"144 Hz", 1.0 / 144, 1, 144, 60},
        {"10 Hz", 0.1, 1, 10, 60},
        {"double speed", 1.0 / 60, 2, 60, 120},
        {"triple speed", 1.0 / 60, 3, 60, 180},
        {"half speed", 1.0 / 60, 0.5, 60, 30},
        {"the fastest speed", 1.0 / 60, 4, 60, 240},
        {"past the fastest speed", 1.0 / 60, 9, 60, 240, 4},
        {"paused", 1.0 / 60, 0, 60, 1}, // the first frame always starts the scene
        {"a negative speed pauses", 1.0 / 60, -2, 60, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e{EngineConfig{.headless = true, .render = false, .fixedDt = c.fixedDt}};
        Time::setTimeScale(c.speed);
        EXPECT_EQ(Time::timeScale(), c.keptSpeed);
        auto& log = Scene::current().create("log").addComponent<TickLog>();
        for (int i = 0; i < c.frames; ++i) {
            e.frame();
        }
        EXPECT_EQ(Time::tickCount(), c.ticks);
        EXPECT_EQ(log.deltas.size(), c.ticks);
        for (float d : log.deltas) {
            ASSERT_FLOAT_EQ(d, static_cast<float>(kTickSeconds)) << "a tick never grows, at any speed";
        }
        EXPECT_NEAR(Time::unscaledTime(), c.frames * c.fixedDt, 1e-9) << "the unscaled clock is real time";
    }
}

TEST(EngineTime, AStallRunsABoundedNumberOfTicksAndDropsTheRest) {
    Engine e{EngineConfig{.headless = true, .render = false, .fixedDt = kTickSeconds}};
    auto& log = Scene::current().create("log").addComponent<TickLog>();
    e.frame();
    // Together with the next frame's own length this is worth about 91 ticks, far more than one
    // frame may run.
    e.addStall(1.5);
    e.frame();
    EXPECT_EQ(Time::tickCount(), 1u + Engine::kMaxTicksPerFrame);
    e.frame();
    EXPECT_EQ(Time::tickCount(), 2u + Engine::kMaxTicksPerFrame) << "the backlog is gone, not spread over frames";
    EXPECT_EQ(log.production, 0) << "0.2 s of game time passed, not 1.5 s";
}

TEST(EngineTime, PausedOrUnfocusedNothingTicksButTheUiAndUnscaledClockRun) {
    Engine e{EngineConfig{.headless = true, .render = false, .fixedDt = kTickSeconds, .width = 400, .height = 200}};
    Scene& s = Scene::current();
    auto& log = s.create("log").addComponent<TickLog>();
    int clicks = 0;
    auto& button = s.create("button").addComponent<Button>();
    button.rect = UiRect::at({0.5f, 0.5f}, {0, 0}, {100, 50});
    button.onClick = [&] { ++clicks; };
    GameObject& mover = s.create("mover");
    // Forty ticks put the clock between the timer's first call near tick 30 and its second near
    // tick 60, so a call that slips through a pause would show.
    for (int i = 0; i < 40; ++i) {
        e.frame();
    }
    ASSERT_EQ(log.production, 1);
    mover.transform().localPosition = {1, 2, 0};

    const auto pause = [&](const char* how) {
        SCOPED_TRACE(how);
        const std::uint64_t ticks = Time::tickCount();
        const float time = Time::time();
        const double unscaled = Time::unscaledTime();
        const int clicksBefore = clicks;
        for (int i = 0; i < 120; ++i) { // two seconds: production would fire four times
            e.frame();
        }
        // Down and up are both queued before a single frame, and the click must come out of that
        // frame although no tick runs in it.
        Input::push(PointerEvent{PointerEvent::Type::Down, {200, 100}});
        Input::push(PointerEvent{PointerEvent::Type::Up, {200, 100}});
        e.frame();
        EXPECT_EQ(Time::tickCount(), ticks);
        EXPECT_EQ(Time::time(), time);
        EXPECT_EQ(log.production, 1) << "no repeating call fires";
        EXPECT_EQ(log.deltas.size(), ticks) << "no update runs";
        EXPECT_NEAR(Time::unscaledTime() - unscaled, 121 * kTickSeconds, 1e-9);
        EXPECT_EQ(clicks, clicksBefore + 1) << "the UI still takes presses";
    };
    Time::setTimeScale(0);
    pause("time scale 0");
    // The speed goes back to 1 first, so that lost focus is the only thing left to stop the clock
    // in the second run.
    Time::setTimeScale(1);
    e.setFocused(false);
    EXPECT_EQ(e.effectiveTimeScale(), 0);
    pause("focus lost");
    e.setFocused(true);
    e.frame();
    // 40 ticks before the pauses and one after them: about four seconds of paused frames leave no
    // debt.
    EXPECT_EQ(Time::tickCount(), 41u) << "resuming continues with the next tick, no catch-up";
}

// A frame at 144 Hz is worth 0.42 of a tick, so the pushed events may have to outlast frames
// without a tick and then arrive together in one.
TEST(EngineTime, InputReachesTheSceneAtTheNextTickStampedWithIt) {
    Engine e{EngineConfig{.headless = true, .render = false, .fixedDt = 1.0 / 144}};
    e.frame();
    Input::setRecording(true);
    std::vector<std::size_t> seen;
    int frames = 0;
    Input::push(PointerEvent{PointerEvent::Type::Down, {5, 5}});
    Input::push(KeyEvent{KeyEvent::Key::P});
    while (Input::events().empty() && frames < 10) {
        e.frame(); // at 144 Hz most frames run no tick; the events wait for one
        ++frames;
    }
    ASSERT_EQ(Input::recorded().size(), 2u);
    // One tick ran before the events were pushed, and the tick that takes them is stamped 1:
    // stamps count from zero.
    EXPECT_EQ(Input::recorded()[0].tick, 1u);
    EXPECT_FALSE(Input::recorded()[0].isKey);
    EXPECT_TRUE(Input::recorded()[1].isKey);
    ASSERT_EQ(Input::keyEvents().size(), 1u);
    EXPECT_EQ(Input::keyEvents()[0].key, KeyEvent::Key::P);
    EXPECT_TRUE(Input::pointerHeld());
}

TEST(EngineTime, EndOfFrameRoutinesResumeOncePerDisplayedFrameAfterTheTicks) {
    struct Watcher : Component {
        std::vector<std::uint64_t> ticksAtEnd;
        // The loop has no end: each resumption notes the tick count and waits for the end of the
        // next frame, so a missed or doubled resumption would change the length of the list.
        Routine run() {
            for (;;) {
                co_await endOfFrame();
                ticksAtEnd.push_back(Time::tickCount());
            }
        }
        void awake() override { startRoutine(run()); }
    };
    Engine e{EngineConfig{.headless = true, .render = false, .fixedDt = 1.0 / 30}};
    auto& watcher = Scene::current().create("watcher").addComponent<Watcher>();
    for (int i = 0; i < 4; ++i) {
        e.frame();
    }
    // Frame 1 starts the scene (its routine begins inside the first tick), then two ticks per frame.
    EXPECT_EQ(watcher.ticksAtEnd, (std::vector<std::uint64_t>{2, 4, 6, 8}));
}

struct SweepsInUpdate : Component {
    void update() override { Scene::current().sweep(); }
};

// A function can be handed to EXPECT_DEATH whole. Written inside the macro, the commas between the
// braces of EngineConfig would split its arguments.
void dereferenceAnEmptyRef() {
    Engine e{EngineConfig{.headless = true, .render = false}};
    Ref<GameObject> empty;
    empty->name = "x";
}

void sweepInsideATick() {
    Engine e{EngineConfig{.headless = true, .render = false}};
    Scene::current().create("bad").addComponent<SweepsInUpdate>();
    e.frame();
}

// EXPECT_DEATH runs its statement in a child process and matches the text against what that writes
// to stderr, so the engines made there do not reach this one. The first check needs a process in
// which no Engine is alive.
TEST(EngineChecks, MisuseStopsATestBuildWithAMessage) {
    EXPECT_DEATH(Engine::get(), "no engine");
    EXPECT_DEATH(dereferenceAnEmptyRef(), "empty or stale Ref");
    EXPECT_DEATH(sweepInsideATick(), "inside a tick");
}

TEST(EngineScene, DestroyingAParentTakesItsChildrenAlong) {
    Engine e{EngineConfig{.headless = true, .render = false, .fixedDt = kTickSeconds}};
    Scene& s = Scene::current();
    GameObject& parent = s.create("parent");
    GameObject& child = s.create("child", &parent.transform());
    GameObject& grandchild = s.create("grandchild", &child.transform());
    // Refs are checked afterwards, not the C++ references: a reference to a destroyed object may
    // not be touched, while a Ref turns false.
    Ref<GameObject> refs[] = {parent, child, grandchild};
    e.frame();
    destroy(parent);
    e.frame();
    for (const auto& ref : refs) {
        EXPECT_FALSE(ref);
    }
    EXPECT_EQ(s.objectCount(), 0u);
}

TEST(EngineRender, ATurnedSpriteDrawsTurned) {
    Engine e{EngineConfig{.headless = true, .render = true, .fixedDt = kTickSeconds, .width = 100, .height = 100}};
    e.clearColor = Color{0, 0, 0, 1};
    Scene& s = Scene::current();
    s.camera().center = {0, 0};
    s.camera().viewHeight = 10; // 10 pixels a unit
    GameObject& bar = s.create("bar");
    auto& sprite = bar.addComponent<SpriteRenderer>();
    sprite.color = Color{1, 1, 1, 1};
    sprite.size = {6, 1}; // wide and flat before the turn
    // At 10 pixels a unit the turned bar covers x 45 to 55 and y 20 to 80. Unturned it would cover
    // x 20 to 80 and y 45 to 55, so the two pixels read below would swap their results.
    bar.transform().localRotation = 90;
    struct Reader : Component {
        Image image;
        Routine run() {
            co_await endOfFrame();
            std::string error;
            Engine::get().renderer()->readPixels(image, error);
        }
        void awake() override { startRoutine(run()); }
    };
    auto& reader = s.create("reader").addComponent<Reader>();
    e.frame();
    ASSERT_EQ(reader.image.width, 100);
    EXPECT_GT(Texture::unpack(reader.image.at(50, 25)).r, 0.9f) << "2.5 units above the centre: inside the turned bar";
    EXPECT_LT(Texture::unpack(reader.image.at(75, 50)).r, 0.1f) << "2.5 units right of the centre: outside";
}

} // namespace

namespace {

// Each holdClock() returns a key of its own, and the clock stands still until both are given back.
// The frame after the last release runs one tick, not the thirty or so that were held back.
TEST(EngineTime, AHeldClockRunsNoTickWhileFramesAndTheUnscaledClockGoOn) {
    Engine e{EngineConfig{.headless = true, .render = false, .fixedDt = kTickSeconds}};
    e.frame();
    const std::uint64_t first = e.holdClock();
    const std::uint64_t second = e.holdClock();
    const std::uint64_t ticks = Time::tickCount();
    const double real = Time::unscaledTime();
    for (int i = 0; i < 30; ++i) {
        e.frame();
    }
    EXPECT_EQ(Time::tickCount(), ticks);
    EXPECT_NEAR(Time::unscaledTime() - real, 0.5, 1e-6);
    e.releaseClock(first);
    e.frame();
    EXPECT_EQ(Time::tickCount(), ticks) << "holds add up";
    e.releaseClock(second);
    e.releaseClock(second); // a released key changes nothing
    e.frame();
    EXPECT_EQ(Time::tickCount(), ticks + 1);
}

// The 0.2 s are split into about five frames of 0.02 s out and five in. The order checked is: the
// asking tick ends, the cover rises to 1 with no tick running, the old scene has a frame at full
// cover, the new scene loads, and the cover falls while ticks run.
TEST(EngineTime, ASceneChangeFadesOutLoadsAfterAFrameAtFullCoverAndFadesIn) {
    Engine e{EngineConfig{
        .headless = true, .render = true, .fixedDt = 0.02, .width = 64, .height = 64, .sceneFadeSeconds = 0.2}};
    SceneManager::registerScene("Before", [] { Scene::current().create("before"); });
    SceneManager::registerScene("After", [] { Scene::current().create("after"); });
    SceneManager::loadScene("Before");
    // 0.6 s of frames let the fade of the first load finish, so that it does not mix with the one
    // measured.
    for (int i = 0; i < 30; ++i) {
        e.frame();
    }
    ASSERT_EQ(e.sceneCover(), 0.0f);
    ASSERT_EQ(SceneManager::activeScene(), "Before");

    SceneManager::loadScene("After");
    e.frame(); // the tick that asked ends, and the fade begins
    const std::uint64_t ticks = Time::tickCount();
    std::vector<float> covers;
    int coveredFramesOfBefore = 0;
    while (SceneManager::activeScene() == "Before" && covers.size() < 60) {
        e.frame();
        // The scene changes inside frame(), so the last sample belongs to the new scene and the
        // one before it is the old scene's last.
        covers.push_back(e.sceneCover());
        if (SceneManager::activeScene() == "Before") {
            coveredFramesOfBefore += e.sceneCover() == 1.0f;
            EXPECT_EQ(Time::tickCount(), ticks) << "no tick runs while the old scene fades out";
        }
    }
    ASSERT_EQ(SceneManager::activeScene(), "After");
    ASSERT_GE(covers.size(), 5u) << "about 0.1 s out";
    for (std::size_t i = 1; i + 1 < covers.size(); ++i) {
        EXPECT_GE(covers[i], covers[i - 1]);
    }
    EXPECT_GE(coveredFramesOfBefore, 1) << "a frame shows the full cover before the load";
    EXPECT_EQ(covers[covers.size() - 2], 1.0f);
    EXPECT_EQ(covers.back(), 1.0f) << "the new scene comes up from under the full cover";
    int framesIn = 0;
    while (e.sceneCover() > 0 && framesIn < 60) {
        e.frame();
        ++framesIn;
    }
    EXPECT_GE(framesIn, 4);
    EXPECT_LE(framesIn, 7);
    EXPECT_GT(Time::tickCount(), ticks) << "ticks run again while the new scene fades in";
}

} // namespace
