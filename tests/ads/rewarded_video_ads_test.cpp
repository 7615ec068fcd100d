#include "ads/reward_unlocks.h"
#include "ads/rewarded_video_ads.h"
#include "engine/game_object.h"
#include "fixtures/ads_fixture.h"

#include <string>
#include <vector>

namespace game::testing {
namespace {

/// Stands in for the settings screen on the object tagged "SettingsController": notes each unlock it is asked for.
class UnlockRecorder : public engine::Component, public RewardUnlocks {
public:
    void unlockDifficulty(int32_t level) override { asked.push_back("difficulty " + std::to_string(level)); }
    void unlockWeapon(int32_t weapon) override { asked.push_back("weapon " + std::to_string(weapon)); }
    std::vector<std::string> asked;
};

/// The rewarded-video component on the object tagged "Ads", its video loaded.
class Rewarded : public AdsFixture {
protected:
    void SetUp() override {
        engine::GameObject& object = engine_.scene().create("Ads");
        object.tag = "Ads";
        ads = &object.addComponent<RewardedVideoAds>();
        frames(1);
        ads->loadAds();
        seconds(2);
        ASSERT_TRUE(ads->adReady);
    }
    UnlockRecorder& addSettingsScreen() {
        engine::GameObject& object = engine_.scene().create("SettingsController");
        object.tag = "SettingsController";
        return object.addComponent<UnlockRecorder>();
    }
    RewardedVideoAds* ads = nullptr;
};

TEST_F(Rewarded, EachVideoUnlocksItsOwnPendingItemOnce) {
    // A difficulty watched to Skip, then a weapon watched to the end: the second video must not hand out the first
    // reward again, whether the settings screen or the component itself takes the unlock.
    for (bool withScreen : {true, false}) {
        SCOPED_TRACE(withScreen ? "with a settings screen" : "without a settings screen");
        settings() = GameSettings{};
        platform::setPrefs(std::make_unique<platform::MemoryPrefsStore>());
        UnlockRecorder* screen = withScreen ? &addSettingsScreen() : nullptr;

        ads->ShowRewardedVideoDifficulty(2);
        ASSERT_TRUE(platform::ads().showing());
        seconds(2.5);
        platform::ads().pressSkip();
        frames(1);
        ads->ShowRewardedVideoWeapon(1);
        ASSERT_TRUE(platform::ads().showing());
        seconds(5.5);
        platform::ads().pressClose();
        frames(1);

        if (screen) {
            EXPECT_EQ(screen->asked, (std::vector<std::string>{"difficulty 2", "weapon 1"}));
            EXPECT_EQ(settings().allowedDifficulties, (std::vector<int32_t>{0})) << "the screen does the unlocking";
            engine_.scene().destroy(screen->gameObject());
            frames(1);
        } else {
            EXPECT_EQ(settings().allowedDifficulties, (std::vector<int32_t>{0, 2}));
            EXPECT_EQ(settings().allowedWeapons, (std::vector<int32_t>{0, 1}));
            EXPECT_EQ(platform::prefs().getString("allowedDifficulties"), "[0,2]");
            EXPECT_EQ(platform::prefs().getString("allowedWeapons"), "[0,1]");
        }
        EXPECT_EQ(ads->difficultyLevelToUnlock, 0);
        EXPECT_EQ(ads->weaponToUnlock, 0);
    }
}

} // namespace
} // namespace game::testing
