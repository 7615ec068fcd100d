/*
 * Runs a pause menu in an otherwise bare scene and watches what it does to the clock, its panel
 * and the next scene. The fixture sets the time scale to 2 before each test, so a restored speed
 * cannot be mistaken for the normal 1. Key presses and focus changes are followed by a frame
 * before their effect is checked, while pause, resume and leave are called directly and checked at
 * once. Ticks counted per frame (two at scale 2, none at 0) show whether the battle really runs.
 */
#include "engine/game_object.h"
#include "engine/input.h"
#include "fixtures/screens_fixture.h"
#include "screens/pause_menu.h"

#include <string>

namespace game::testing {
namespace {

/// A battle's pause menu with a stand-in panel, created and running at double speed.
class Pause : public ScreensFixture {
protected:
    void SetUp() override {
        // Leaving the battle loads a scene of this name; the single object made here lets a test
        // prove that the load took place.
        engine::SceneManager::registerScene("ChooseCountry",
                                            [] { engine::Scene::current().create("CampaignStandIn"); });
        engine::GameObject& root = engine_.scene().create("PauseMenu");
        panel = &engine_.scene().create("PausePanel", &root.transform());
        menu = &root.addComponent<PauseMenu>();
        menu->panel = panel;
        frames(1);
        engine::Time::setTimeScale(2);
        frames(1);
    }
    /// Ticks run over `count` displayed frames.
    std::uint64_t ticksOver(int count) {
        // The counter never starts from zero here, since the set-up has already run frames, so
        // only the difference is meaningful.
        const std::uint64_t before = engine::Time::tickCount();
        frames(count);
        return engine::Time::tickCount() - before;
    }
    void key(engine::KeyEvent::Key k) {
        engine::Input::push(engine::KeyEvent{k});
        frames(1);
    }
    PauseMenu* menu = nullptr;
    engine::GameObject* panel = nullptr;
};

TEST_F(Pause, PausingStopsTheClockAndResumingRestoresTheSpeedItHad) {
    EXPECT_FALSE(panel->activeSelf()) << "hidden until paused";
    EXPECT_EQ(ticksOver(1), 2u);

    menu->pause();
    EXPECT_TRUE(menu->paused());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    const double shown = engine::Time::unscaledTime();
    EXPECT_EQ(ticksOver(30), 0u) << "no tick runs while paused";
    EXPECT_GT(engine::Time::unscaledTime(), shown) << "the screen itself goes on";
    menu->pause(); // a second pause (the button, then a key) keeps the speed from before the first
    menu->resume();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 2);
    EXPECT_EQ(ticksOver(1), 2u);
    menu->resume();
    EXPECT_EQ(engine::Time::timeScale(), 2) << "resuming a running battle changes nothing";
}

TEST_F(Pause, EscapeAndPEachToggleOncePerPressEvenWithTwoTicksAFrameOrNone) {
    // A toggle made once per tick would pause and resume within this one frame and leave the menu
    // closed.
    key(engine::KeyEvent::Key::P); // at double speed: two ticks in this frame
    EXPECT_TRUE(menu->paused());
    frames(3);
    EXPECT_TRUE(menu->paused()) << "the press is not read again on later frames";
    // With the scale at 0 the key has to be read per frame; a menu that read it in a tick could
    // never be closed from the keyboard.
    key(engine::KeyEvent::Key::Escape); // no tick runs in this frame
    EXPECT_FALSE(menu->paused());
    EXPECT_EQ(engine::Time::timeScale(), 2);
    frames(3);
    EXPECT_FALSE(menu->paused());
    key(engine::KeyEvent::Key::Tab);
    EXPECT_FALSE(menu->paused()) << "other keys leave the battle running";
    key(engine::KeyEvent::Key::Escape);
    EXPECT_TRUE(menu->paused());
}

TEST_F(Pause, LeavingFromThePanelLoadsTheCampaignScreenAtTheBattlesSpeedAndStoresNothing) {
    menu->pause();
    menu->leave();
    // Checked before any frame runs: the scale must already be back when the next scene starts, or
    // that scene would stand still.
    EXPECT_EQ(engine::Time::timeScale(), 2);
    frames(1);
    EXPECT_EQ(engine::SceneManager::activeScene(), "ChooseCountry");
    EXPECT_NE(engine_.scene().find("CampaignStandIn"), nullptr);
    EXPECT_EQ(engine_.scene().find("PauseMenu"), nullptr) << "the battle's menu leaves with the battle";
    key(engine::KeyEvent::Key::P);
    EXPECT_EQ(engine::Time::timeScale(), 2) << "a menu that is gone reads no keys";
    // An empty store shows that leaving wrote nothing. The cast to a reference throws if the
    // fixture's store is of another type.
    EXPECT_EQ(dynamic_cast<platform::MemoryPrefsStore&>(platform::prefs()).size(), 0u);
}

TEST_F(Pause, LosingFocusOpensThePanelWhichStaysUntilThePlayerResumes) {
    engine_.setFocused(false);
    frames(1);
    EXPECT_TRUE(menu->paused());
    EXPECT_TRUE(panel->activeSelf()) << "a game that stands still says why";
    engine_.setFocused(true);
    frames(3);
    EXPECT_TRUE(menu->paused()) << "focus back: the panel waits for the player";
    EXPECT_EQ(ticksOver(3), 0u);
    menu->resume();
    EXPECT_EQ(engine::Time::timeScale(), 2);

    // Put away (the battle's result shows), the menu leaves a lost focus to the engine alone.
    menu->gameObject().setActive(false);
    // Focus goes and returns while the menu is inactive; the frame after reactivation would reveal
    // a pause applied late.
    engine_.setFocused(false);
    frames(1);
    engine_.setFocused(true);
    menu->gameObject().setActive(true);
    frames(1);
    EXPECT_FALSE(menu->paused());
}

} // namespace
} // namespace game::testing
