#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "fixtures/screens_fixture.h"
#include "screens/battle_speed.h"
#include "screens/pause_menu.h"
#include "state/play_settings.h"
#include "state/stored_keys.h"

namespace game::testing {
namespace {

/// A battle's speed control beside its pause menu, at the stored speed ×2.
class Speed : public ScreensFixture {
protected:
    void SetUp() override {
        StoredKeys::storeBattleSpeed(platform::prefs(), 2);
        // As in a battle, the control's host (the battle's controller) comes before the pause menu.
        host = &engine_.scene().create("BattleController");
        engine::GameObject& pauseRoot = engine_.scene().create("PauseMenu");
        menu = &pauseRoot.addComponent<PauseMenu>();
        control = &host->addComponent<BattleSpeed>();
        control->speed = PlaySettings::read(platform::prefs()).battleSpeed;
        control->pauseMenu = menu;
        control->shownWith = &pauseRoot;
        button = &host->addComponent<engine::Button>();
        control->button = button;
        frames(1);
    }
    std::uint64_t ticksOver(int count) {
        const std::uint64_t before = engine::Time::tickCount();
        frames(count);
        return engine::Time::tickCount() - before;
    }
    void tab() {
        engine::Input::push(engine::KeyEvent{engine::KeyEvent::Key::Tab});
        frames(1);
    }
    PauseMenu* menu = nullptr;
    engine::GameObject* host = nullptr;
    BattleSpeed* control = nullptr;
    engine::Button* button = nullptr;
};

TEST_F(Speed, TheStoredSpeedRunsTwoTicksAFrameAndTabOrTheButtonSwitchAndStoreIt) {
    EXPECT_EQ(ticksOver(1), 2u);
    tab();
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(ticksOver(3), 3u);
    EXPECT_EQ(StoredKeys::readBattleSpeed(platform::prefs()), 1);
    control->toggle();
    EXPECT_EQ(ticksOver(1), 2u);
    EXPECT_EQ(StoredKeys::readBattleSpeed(platform::prefs()), 2);
}

TEST_F(Speed, PauseResultPanelAndTheNextSceneEachGetTheRightSpeed) {
    menu->pause();
    tab(); // the pause owns the clock: the speed waits
    EXPECT_EQ(engine::Time::timeScale(), 0);
    menu->resume();
    EXPECT_EQ(engine::Time::timeScale(), 2) << "resumed at the battle's speed";

    // The result panel puts the pause control away: the field's last units land at the normal speed, and the
    // control neither shows nor answers Tab.
    menu->gameObject().setActive(false);
    frames(1);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(button->enabled);
    tab();
    EXPECT_EQ(StoredKeys::readBattleSpeed(platform::prefs()), 2);
    menu->gameObject().setActive(true); // a province battle whose outcome is undone goes on
    frames(1);
    EXPECT_EQ(engine::Time::timeScale(), 2);
    EXPECT_TRUE(button->enabled);

    // The battle goes while paused: the campaign screen after it runs at the normal speed.
    menu->pause();
    engine_.scene().unloadNonPersistent();
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

} // namespace
} // namespace game::testing
