/*
 * Drives the settings screen and the rewarded adverts together in the campaign scene. Choosing a
 * locked difficulty or weapon leaves it pending on the advert component and asks for a video; when
 * the video ends, the component unlocks what is pending and the settings screen selects and stores
 * it. The tests follow that path through the game settings in memory, the stored preferences and
 * the look of the buttons. Most of them need a loaded advert first, which the fixture waits for.
 */
#include "ads/rewarded_video_ads.h"
#include "fixtures/campaign_fixture.h"

namespace game::testing {
namespace {

using Rewarded = CampaignFixture;

/// The campaign scene with its adverts loaded; the settings screen exists and is hidden.
class Settings : public CampaignFixture {
protected:
    // The two seconds give the advert time to load. A fatal failure here makes the test framework
    // skip the test body, so the tests can use `ads` without checking it.
    void SetUp() override {
        enter();
        seconds(2);
        ads = engine_.scene().findWithTag("Ads")->getComponent<RewardedVideoAds>();
        ASSERT_TRUE(ads->adReady);
    }
    std::vector<engine::GameObject*> difficulties() {
        return SettingsController::buttonsOf(settings().difficultyParent.get());
    }
    std::vector<engine::GameObject*> weapons() { return SettingsController::buttonsOf(settings().weaponsParent.get()); }
    // Finds the marker by position, as the second sprite under the button, so a change in the
    // order of the button's children breaks this lookup. It reads the object's own flag because
    // the settings screen around it is hidden.
    static bool markerShown(engine::GameObject* button) {
        return button->getComponentsInChildren<engine::SpriteImage>(true)[1]->gameObject().activeSelf();
    }
    // `lockIndex` differs by kind of button: 0 for a difficulty, 1 for a weapon, whose first
    // texture is the one tinted to show the selection.
    static bool locked(engine::GameObject* button, std::size_t lockIndex) {
        return button->getComponentsInChildren<engine::TextureImage>(true)[lockIndex]->enabled;
    }
    GameSettings& gs() { return GameInstance::getInstance().gameSettings; }
    RewardedVideoAds* ads = nullptr;
};

TEST_F(Settings, FirstStartShowsOnlyTheFirstChoicesUnlocked) {
    const auto d = difficulties();
    const auto w = weapons();
    ASSERT_EQ(d.size(), 3u);
    ASSERT_EQ(w.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(markerShown(d[i]), i == 0);
        EXPECT_EQ(locked(d[i], 0), i != 0);
        EXPECT_EQ(locked(w[i], 1), i != 0);
        // Weapons show the selection by tint, dark blue for the chosen one and white for the rest,
        // where difficulties use a marker.
        const engine::Color tint = w[i]->getComponentsInChildren<engine::TextureImage>(true)[0]->color;
        EXPECT_EQ(tint, i == 0 ? engine::Color::bytes(0, 0, 0x98) : engine::Color::bytes(255, 255, 255));
    }
    EXPECT_EQ(d[0]->getComponentsInChildren<engine::SpriteImage>(true)[2]->color,
              engine::Color::bytes(0x49, 0x8F, 0xC8));
}

TEST_F(Settings, UnlockedDifficultiesSetTheirParametersAndALockedOneOnlyAsksForAVideo) {
    // Set in memory only, which leaves level 2 as the locked one for the second half of the test.
    gs().allowedDifficulties = {0, 1};
    settings().setEnemyDifficulyLevel(1);
    EXPECT_EQ((std::array{gs().enemyInitialAmount, gs().enemyProductionSpeed, gs().enemyMaxAmount}),
              (std::array{80, 4, 80}));
    EXPECT_EQ(platform::prefs().getInt("enemyDifficultyLevel"), 1);
    // Going back to level 0 shows that all three parameters are replaced by each selection: 80, 4,
    // 80 become 50, 3, 50.
    settings().setEnemyDifficulyLevel(0);
    EXPECT_EQ((std::array{gs().enemyInitialAmount, gs().enemyProductionSpeed, gs().enemyMaxAmount}),
              (std::array{50, 3, 50}));

    // A locked level changes neither the selection in memory nor the stored one, and the marker
    // stays on button 0. Only the pending level is noted, and the video is on screen a frame
    // later.
    settings().setEnemyDifficulyLevel(2);
    EXPECT_EQ(gs().enemyDifficultyLevel, 0);
    EXPECT_EQ(platform::prefs().getInt("enemyDifficultyLevel"), 0);
    EXPECT_TRUE(markerShown(difficulties()[0]));
    EXPECT_EQ(ads->difficultyLevelToUnlock, 2);
    frames(1);
    EXPECT_TRUE(platform::ads().showing());
}

TEST_F(Settings, ASkippedVideoUnlocksSelectsAndStoresAndASecondUnlockAppendsAgain) {
    settings().setEnemyDifficulyLevel(2);
    seconds(2.5);
    platform::ads().pressSkip();
    frames(1);
    // A skipped video still earns the unlock, and the level it was shown for becomes the selected
    // one without another press.
    EXPECT_EQ(gs().allowedDifficulties, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(platform::prefs().getString("allowedDifficulties"), "[0,2]");
    EXPECT_EQ(gs().enemyDifficultyLevel, 2);
    EXPECT_EQ(gs().enemyMaxAmount, 100);
    EXPECT_FALSE(locked(difficulties()[2], 0));
    EXPECT_TRUE(markerShown(difficulties()[2]));
    // Unlocking does not look for an existing entry, so the list can hold duplicates and its
    // length is not the number of unlocked levels.
    settings().unlockDifficulty(2);
    EXPECT_EQ(platform::prefs().getString("allowedDifficulties"), "[0,2,2]");
}

TEST_F(Settings, CompletionStatesAndPlacementsDecideWhatIsUnlockedAndReloaded) {
    struct Case {
        const char* what;
        const char* placement;
        platform::AdShowState state;
        bool unlocked;
        bool reloaded;
    };
    const Case cases[] = {
        {"completed", "Rewarded_Android", platform::AdShowState::Completed, true, true},
        {"unknown", "Rewarded_Android", platform::AdShowState::Unknown, false, true},
        {"another placement", "Interstitial_Android", platform::AdShowState::Completed, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same state: one weapon allowed, weapon 1 pending and no advert
        // ready. Clearing `adReady` is what makes a reload visible. The callback is called
        // directly, so no video has to be shown.
        gs().allowedWeapons = {0};
        ads->weaponToUnlock = 1;
        ads->adReady = false;
        ads->onShowComplete(c.placement, c.state);
        // Two entries mean that pending weapon 1 joined weapon 0. Only a completed show of the
        // rewarded placement does this; an unknown state reloads the advert without a reward, and
        // another placement does neither.
        EXPECT_EQ(gs().allowedWeapons.size(), c.unlocked ? 2u : 1u);
        seconds(2);
        EXPECT_EQ(ads->adReady, c.reloaded);
    }
}

TEST_F(Settings, AMissedDifficultyIsUnlockedBeforeALaterWeapon) {
    ads->adReady = false;
    settings().setEnemyDifficulyLevel(1); // missed: nothing shown, the level stays pending
    EXPECT_EQ(ads->amountOfMissedVideos, 1);
    EXPECT_EQ(events("Rewarded Video Not Loaded"), 1);
    ads->adReady = true;
    settings().selectWeapon(2);
    seconds(5.5);
    platform::ads().pressClose();
    frames(1);
    // One video pays for one unlock. With level 1 and weapon 2 both pending, the difficulty goes
    // first and the weapon keeps waiting for another video.
    EXPECT_EQ(gs().allowedDifficulties, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(gs().allowedWeapons, (std::vector<int32_t>{0}));
    EXPECT_EQ(ads->weaponToUnlock, 2);
}

TEST_F(Rewarded, StoredChoicesAreRestoredWithTheirParametersAndUnknownButtonsAreSkipped) {
    // Preferences are written before enter(), because the screen restores them as the scene
    // starts. The plain fixture is used here since the other one enters the scene in its setup.
    platform::prefs().setString("allowedDifficulties", "[0,2,7]");
    platform::prefs().setInt("enemyDifficultyLevel", 2);
    enter();
    GameSettings& s = GameInstance::getInstance().gameSettings;
    EXPECT_EQ(s.enemyMaxAmount, 100) << "the bot plays the difficulty the screen shows";
    EXPECT_EQ(s.allowedDifficulties, (std::vector<int32_t>{0, 2, 7}));
    settings().unlockDifficulty(1);
    // The new level is appended in order of unlocking, not sorted, and 7 survives the rewrite
    // although only three buttons exist.
    EXPECT_EQ(platform::prefs().getString("allowedDifficulties"), "[0,2,7,1]") << "values without a button stay stored";
}

} // namespace
} // namespace game::testing
