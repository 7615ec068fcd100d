/*
 * Drives the campaign screen from stored preferences to the battle it starts. A test stores its
 * keys first, then calls enter(), which gives back the screen's controller, and then reads panels,
 * map surfaces, the camera or the active scene. Preferences, GameInstance, the adverts, the late
 * assets and the game mode outlive a single visit, so tests that act out several runs reset them
 * between runs. A scene change is only requested at first and needs frames to take effect, which
 * is why some checks read the pending scene and others run frames and read the active one.
 */
#include "app/province_scenes.h"
#include "battle/cell.h"
#include "controllers/main_controller.h"
#include "controllers/single_country_main_controller.h"
#include "engine/late_assets.h"
#include "fixtures/campaign_fixture.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "platform/sqlite_prefs_store.h"
#include "screens/battle_speed.h"
#include "screens/level_tag.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace game::testing {
namespace {

using Campaign = CampaignFixture;

// Each row gives the two stored indices and what the panels must then show. The list begins
// Germany, France, Russia and ends with Finland at 9 and Turkey at 10. With 9 stored for both, the
// enemy can be neither Finland, the player, nor Turkey, so it wraps to Germany at 0 and the
// preview is France.
TEST_F(Campaign, PlayerEnemyAndNextEnemyFollowTheStoredPosition) {
    struct Case {
        const char* what;
        int countryIndex; // -1: not stored
        int enemyIndex;   // -1: not stored
        const char* own;
        const char* enemy;
        const char* next;
        // The enemy index GameInstance holds after the visit, which may differ from the stored
        // one: a stored 10 ends as 1.
        int instanceEnemyIndex;
    };
    const Case cases[] = {
        {"first launch", -1, -1, "Germany", "France", "Russia", 1},
        {"Turkey is never an enemy", 10, -1, "Turkey", "Germany", "France", 0},
        {"Finland against index 9 wraps", 9, 9, "Finland", "Germany", "France", 0},
        {"stored index 10 starts again", 0, 10, "Germany", "France", "Russia", 1},
        {"the preview may be the player", 1, 0, "France", "Germany", "France", 0},
        {"a country index past the list", 11, -1, "Germany", "France", "Russia", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the instance and the store are replaced before each row, otherwise a row would
        // start from the indices the previous one left behind.
        resetInstance();
        platform::setPrefs(std::make_unique<platform::MemoryPrefsStore>());
        // A row with -1 leaves the key absent, which is a different case from a stored 0.
        if (c.countryIndex >= 0) {
            platform::prefs().setInt("countryIndex", c.countryIndex);
        }
        if (c.enemyIndex >= 0) {
            platform::prefs().setInt("currentEnemyIndex", c.enemyIndex);
        }
        ChooseCountryMainController& screen = enter();
        EXPECT_EQ(panelName(screen.ownCountryObj), c.own);
        EXPECT_EQ(panelName(screen.enemyCountryObj), c.enemy);
        EXPECT_EQ(panelName(screen.nextEnemyCountryObj), c.next);
        EXPECT_EQ(GameInstance::getInstance().enemyCountry->name, c.enemy);
        EXPECT_EQ(GameInstance::getInstance().currentEnemyIndex, c.instanceEnemyIndex);
    }
}

TEST_F(Campaign, SteppingWrapsAroundAndAStoredLevelOutsideTheCampaignIsLevelZero) {
    // The bad level has to be in the store before enter(), and the log capture has to exist by
    // then too, because the message is expected during the visit.
    platform::prefs().setInt("currentLevel", 25);
    LogCapture log;
    ChooseCountryMainController& screen = enter();
    EXPECT_EQ(GameInstance::getInstance().currentLevel, 0);
    EXPECT_FALSE(log.lines.empty());
    // Index 10 is the last entry, so one step forward gives 0 and one step back from there gives
    // 10 again.
    screen.setOwnCountry(10);
    screen.nextCountry();
    EXPECT_EQ(screen.currentCountryIndex, 0);
    screen.previousCountry();
    EXPECT_EQ(screen.currentCountryIndex, 10);
    EXPECT_EQ(panelName(screen.ownCountryObj), "Turkey");
}

TEST_F(Campaign, InterstitialsAreAskedForOnTheSecondAndFourthVisitOnly) {
    // Nothing ever loads, so every request is a recorded miss.
    platform::setAds(std::make_unique<platform::AdNetwork>(platform::AdSettings{.failLoad = true}));
    // Running totals, not counts per visit: 0, 1, 1, 2 rises at the second and fourth visits, so
    // those are the two that asked.
    const int expected[] = {0, 1, 1, 2};
    engine::ObjectId kept;
    for (int visit = 0; visit < 4; ++visit) {
        SCOPED_TRACE(visit + 1);
        enter();
        if (visit == 0) {
            // The id is remembered instead of a pointer, so that the object can be looked up again
            // after later visits and compared without touching the old one.
            kept = engine_.scene().findWithTag("Ads")->id();
        }
        EXPECT_EQ(engine_.scene().findWithTag("Ads")->id(), kept) << "the first Ads object is the one kept";
        EXPECT_EQ(events("Interstitial Ad Not Loaded"), expected[visit]);
    }
    EXPECT_EQ(engine_.scene().findAllWithTag("Ads").size(), 1u) << "the Ads object is kept, its copies leave";
}

TEST_F(Campaign, ConqueredLevelsCarryThePlayersFlagAndTheCurrentLevelOnlyBlinks) {
    platform::prefs().setInt("currentLevel", 3);
    ChooseCountryMainController& screen = enter();
    mapkit::WorldMap& map = *screen.map;
    // Looks the surface up by name on each call, so the checks below read its present texture and
    // colour.
    auto surface = [&](std::string_view name) { return map.surfaceOf(map.getCountryIndex(name)); };
    // Levels 0, 1 and 2 lie below the stored level 3 and count as conquered, so each of their
    // countries must have a texture. Level 3 itself must have none yet.
    for (int level = 0; level < 3; ++level) {
        for (std::string_view name : GameInstance::validCountriesForLevel[static_cast<std::size_t>(level)]) {
            SCOPED_TRACE(name);
            EXPECT_NE(surface(name)->texture, nullptr);
        }
    }
    for (std::string_view name : GameInstance::validCountriesForLevel[3]) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(map.isBlinking(map.getCountryIndex(name)));
        EXPECT_EQ(surface(name)->texture, nullptr) << "the level being played is not conquered yet";
        EXPECT_EQ(surface(name)->color, engine::Color::bytes(0xCC, 0xCC, 0xCC));
    }
    // Level 10 stands in for the levels still to come: no flag and the same plain grey as the
    // current level.
    const std::string_view later = GameInstance::validCountriesForLevel[10][0];
    EXPECT_EQ(surface(later)->texture, nullptr);
    EXPECT_EQ(surface(later)->color, engine::Color::bytes(0xCC, 0xCC, 0xCC));

    // The level is changed on the instance alone, not in the store, so the event shows that
    // startGame() reports the instance's level. The event carries the number counted from zero,
    // unlike the name tag, which adds one.
    GameInstance::getInstance().currentLevel = 7;
    screen.startGame();
    EXPECT_EQ(analytics_->events().back().values.at("Level Start"), "level 7");
    // No frame runs after startGame(), so the battle scene is still pending here and not yet
    // active.
    EXPECT_EQ(engine::SceneManager::pendingScene(), "MainScene");
}

TEST_F(Campaign, TheCurrentLevelShowsBetweenTheBars) {
    // At 1280x720 the top bar covers 76 px and the bottom bar 236 px.
    for (int level : {0, 3, 7, 12, 19}) {
        SCOPED_TRACE(level);
        platform::prefs().setInt("currentLevel", level);
        mapkit::WorldMap& map = *enter().map;
        const engine::Camera& camera = engine_.scene().camera();
        for (std::string_view name : GameInstance::validCountriesForLevel[static_cast<std::size_t>(level)]) {
            SCOPED_TRACE(name);
            const mapkit::Country* country = map.getCountry(name);
            ASSERT_NE(country, nullptr);
            // Only the country's centre is tested, so part of a large country may lie under a bar.
            // With y growing downwards, the free band runs from 76 to 720 - 236 = 484.
            const engine::Vec2 at = camera.worldToScreen(map.planeToWorld(country->centre));
            EXPECT_GT(at.y, 76);
            EXPECT_LT(at.y, 720 - 236);
            EXPECT_GT(at.x, 0);
            EXPECT_LT(at.x, 1280);
        }
    }
}

/// The level to play sits in the middle of the band between the top bar and the start control, outlined, with its
/// name tag in the band.
void expectCurrentLevelFramed(const std::function<ChooseCountryMainController&()>& enter, engine::Engine& engine) {
    // Both values are distances in pixels from their own screen edge, so the band has a fixed
    // margin and only its middle grows with the screen. At 1280x720 it runs from 76 to 720 - 334 =
    // 386.
    constexpr float kTop = 76, kBottom = 326 + 8; // the top bar; the start control's top and a gap
    // Goes through every level in the list, so a level added there is checked without any change
    // here. Each one needs its own enter(), since the stored level is set before the visit.
    for (int level = 0; level < static_cast<int>(GameInstance::validCountriesForLevel.size()); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        platform::prefs().setInt("currentLevel", level);
        mapkit::WorldMap& map = *enter().map;
        const engine::Camera& camera = engine.scene().camera();
        const auto tags = engine.scene().componentsOfType<LevelTag>();
        ASSERT_EQ(tags.size(), 1u);
        // The rectangle around the level's countries as seen through this camera, in screen
        // pixels. It is optional, so it is asserted before use.
        const auto box = tags.front()->levelRect(camera);
        ASSERT_TRUE(box.has_value());
        const float width = static_cast<float>(camera.viewportWidth());
        const float height = static_cast<float>(camera.viewportHeight());
        EXPECT_NEAR((box->left + box->right) * 0.5f, width * 0.5f, width * 0.02f);
        // The middle of the band at 1280x720 is (76 + 720 - 334) / 2 = 231, with 14.4 px of
        // tolerance. At 720x1280 it is (76 + 1280 - 334) / 2 = 511, with 25.6 px.
        EXPECT_NEAR((box->top + box->bottom) * 0.5f, (kTop + height - kBottom) * 0.5f, height * 0.02f);
        // The level must fit as well as be centred, as a box that is too large could still have
        // its middle in the right place. One pixel is allowed for rounding on each side.
        EXPECT_GE(box->left, -1);
        EXPECT_LE(box->right, width + 1);
        EXPECT_GE(box->top, kTop - 1);
        EXPECT_LE(box->bottom, height - kBottom + 1);
        for (std::string_view name : GameInstance::validCountriesForLevel[static_cast<std::size_t>(level)]) {
            EXPECT_TRUE(map.outlineOf(map.getCountryIndex(name))->visible) << name;
            EXPECT_TRUE(map.isFocused(map.getCountryIndex(name))) << name;
        }
        const std::string text = LevelTag::textFor(level);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. Level 0 must read "Level 1" followed by the dot.
        EXPECT_EQ(text.rfind("Level " + std::to_string(level + 1) + " \u00B7 ", 0), 0u) << text;
        // The dot takes two bytes in UTF-8, so the compared prefix is 12 bytes long. A text that
        // had only the number and the dot would be 11 or 12 bytes and fail.
        EXPECT_GT(text.size(), std::string("Level 10 \u00B7 ").size()) << "the level's region is named";
        const auto at = tags.front()->anchor(camera, 40);
        ASSERT_TRUE(at.has_value());
        // The tag is taken to reach 20 px above and below its anchor, half of the 40 passed to
        // anchor(), and both ends must stay inside the band.
        EXPECT_GE(at->y - 20, kTop);
        EXPECT_LE(at->y + 20, height - kBottom);
    }
}

TEST_F(Campaign, TheCurrentLevelIsCentredOutlinedAndNamedOnALandscapeScreen) {
    expectCurrentLevelFramed([this]() -> ChooseCountryMainController& { return enter(); }, engine_);
}

class PortraitCampaign : public CampaignFixture {
protected:
    // The same pixel count as the landscape screen turned on its side, so the width and not the
    // height is the tight dimension.
    PortraitCampaign() : CampaignFixture({}, 720, 1280) {}
};

TEST_F(PortraitCampaign, TheCurrentLevelIsCentredOutlinedAndNamedOnAPortraitScreen) {
    expectCurrentLevelFramed([this]() -> ChooseCountryMainController& { return enter(); }, engine_);
}

/// A browser's page starts on a small canvas and grows to the window.
class SmallCanvasCampaign : public CampaignFixture {
protected:
    SmallCanvasCampaign() : CampaignFixture({}, 300, 150) {}
};

TEST_F(SmallCanvasCampaign, TheLevelsOutlineStaysAFewPixelsWideWhenTheScreenGrows) {
    mapkit::WorldMap& map = *enter().map;
    engine::Camera& camera = engine_.scene().camera();
    // The viewport changes after the screen was entered and without entering again, so a width
    // worked out once for 300x150 would come out wrong. The two frames that follow give the screen
    // time to adapt.
    camera.setViewport(1920, 1080);
    frames(2);
    for (std::string_view name : GameInstance::validCountriesForLevel[0]) {
        const mapkit::OutlineState* outline = map.outlineOf(map.getCountryIndex(name));
        ASSERT_NE(outline, nullptr) << name;
        EXPECT_TRUE(outline->visible) << name;
        // Measured in screen pixels at the present zoom: between 2.5 and 3.5 passes, whatever the
        // canvas was at the start.
        EXPECT_NEAR(outline->pixelWidth(camera.pixelsPerUnit()), 3, 0.5f) << name << ": a thick, hairy outline";
    }
}

TEST_F(Campaign, ProgressSurvivesARestart) {
    const TempDir dir("flagfall-campaign");
    // The run that won level 4 stored level 5 and its country, then ended.
    platform::setPrefs(platform::SqlitePrefsStore::openOrInMemory(dir.path()));
    platform::prefs().setInt("currentLevel", 5);
    platform::prefs().setInt("countryIndex", 2);
    // Dropping the store and resetting the instance acts out the end of the program. After that,
    // the level and country can only come from the file, not from memory.
    platform::setPrefs(nullptr);
    resetInstance();

    platform::setPrefs(platform::SqlitePrefsStore::openOrInMemory(dir.path()));
    ChooseCountryMainController& screen = enter();
    EXPECT_EQ(GameInstance::getInstance().currentLevel, 5);
    EXPECT_EQ(panelName(screen.ownCountryObj), "Russia");
    mapkit::WorldMap& map = *screen.map;
    // Conquest is not stored country by country in this test. The flags on levels 0 to 4 must
    // follow from the stored level 5 alone.
    for (int level = 0; level < 5; ++level) {
        for (std::string_view name : GameInstance::validCountriesForLevel[static_cast<std::size_t>(level)]) {
            EXPECT_NE(map.surfaceOf(map.getCountryIndex(name))->texture, nullptr) << name;
        }
    }
    // The store is given up while the temporary folder still exists, because the folder object is
    // destroyed only when the test returns.
    platform::setPrefs(nullptr);
}

TEST_F(Campaign, TheBattleSpeedAndInputStyleSurviveARestartAndReachTheNextBattle) {
    const TempDir dir("flagfall-campaign-play");
    // Calls the button's handler directly, without a pointer event, so the position of the button
    // and whatever covers it play no part.
    auto click = [this](const char* name) {
        engine::GameObject* object = engine_.scene().find(name);
        ASSERT_NE(object, nullptr) << name;
        object->getComponent<engine::Button>()->onClick();
        frames(1);
    };
    platform::setPrefs(platform::SqlitePrefsStore::openOrInMemory(dir.path()));
    enter();
    click("OpenSettings");
    ASSERT_NE(settings().battleSpeedText.get(), nullptr) << "the battle rows are made when the card opens";
    EXPECT_EQ(settings().battleSpeedText->text, "\u00D71");
    EXPECT_EQ(settings().inputStyleText->text, "Drag + tap");
    // One click on each row moves it one step from its default: the speed from 1 to 2 and the
    // input style from drag and tap to drag only.
    click("BattleSpeed");
    click("InputStyle");
    platform::setPrefs(nullptr);
    resetInstance();

    platform::setPrefs(platform::SqlitePrefsStore::openOrInMemory(dir.path()));
    enter();
    click("OpenSettings");
    EXPECT_EQ(settings().battleSpeedText->text, "\u00D72");
    EXPECT_EQ(settings().inputStyleText->text, "Drag only");
    click("StartGame");
    frames(2);
    ASSERT_EQ(engine::SceneManager::activeScene(), "MainScene");
    // The stored speed must arrive in two places, the battle's speed component and the engine's
    // time scale. The input style is seen through tapToSelect, which is off for drag only.
    EXPECT_EQ(engine_.scene().componentsOfType<BattleSpeed>().front()->speed, 2);
    EXPECT_EQ(engine::Time::timeScale(), 2);
    EXPECT_FALSE(engine_.scene().componentsOfType<MainController>().front()->tapToSelect);
    platform::setPrefs(nullptr);
}

TEST_F(Campaign, TheCountryPickedAndStartedIsThePlayersOnTheNextStart) {
    const TempDir folder("flagfall-campaign-pick");
    const std::filesystem::path& dir = folder.path();
    // Goes through the input queue at the button's centre, so the hit test is covered as well.
    // Down and Up get a frame each, so the press and the release are seen in separate frames.
    auto tap = [this](const char* control) {
        const auto& camera = engine_.scene().camera();
        const engine::Vec2 at = engine_.scene()
                                    .find(control)
                                    ->getComponent<engine::Button>()
                                    ->screenRect(camera.viewportWidth(), camera.viewportHeight())
                                    .center();
        engine::Input::push({engine::PointerEvent::Type::Down, at});
        frames(1);
        engine::Input::push({engine::PointerEvent::Type::Up, at});
        frames(1);
    };
    // One run after another over the same save: each picks with the stepping controls and starts the battle.
    struct Case {
        std::vector<const char*> steps;
        const char* picked;
    };
    // The rows build on each other and their order matters. Two steps from Germany reach Russia at
    // 2, three steps back go 1, 0, 10 to Turkey, and one step on from 10 wraps to Germany at 0.
    const Case cases[] = {
        {{"NextCountry", "NextCountry"}, "Russia"},
        {{"PreviousCountry", "PreviousCountry", "PreviousCountry"}, "Turkey"}, // back past the first entry
        {{"NextCountry"}, "Germany"},                                          // on past the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        resetInstance();
        platform::setPrefs(platform::SqlitePrefsStore::openOrInMemory(dir));
        ChooseCountryMainController& screen = enter();
        for (const char* step : c.steps) {
            tap(step);
        }
        ASSERT_EQ(panelName(screen.ownCountryObj), c.picked);
        tap("StartGame");
        EXPECT_EQ(engine::SceneManager::activeScene(), "MainScene");
        platform::setPrefs(nullptr); // the run ends
        resetInstance();

        // A second run opens the same file and touches no control, so the pick it shows is the one
        // the first run saved. The panel and GameInstance must agree on it.
        platform::setPrefs(platform::SqlitePrefsStore::openOrInMemory(dir));
        ChooseCountryMainController& next = enter();
        EXPECT_EQ(panelName(next.ownCountryObj), c.picked);
        ASSERT_NE(GameInstance::getInstance().choosenCountry, nullptr);
        EXPECT_EQ(GameInstance::getInstance().choosenCountry->name, c.picked);
        platform::setPrefs(nullptr);
    }
}

TEST_F(Campaign, TheStartControlShowsTheLateFilesComingAndHoldsATapUntilTheyAreIn) {
    struct Case {
        bool tapped;
        const char* waitingText;
        const char* sceneOnceIn;
    };
    const Case cases[] = {
        {true, "Starting soon\u2026 ", "MainScene"}, // the kept tap starts the battle
        {false, "Loading\u2026 ", "ChooseCountry"},  // nothing starts by itself
    };
    // Late asset progress is shared by the whole program. The destructor marks it complete even
    // when an ASSERT leaves the test early, so later tests do not find the start control still
    // waiting.
    struct Arrived {
        ~Arrived() { engine::LateAssets::setComplete(); }
    } arrived;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tapped ? "tapped" : "not tapped");
        // Also takes the progress back from complete for the second row. A value of 0.4 must read
        // as 40%.
        engine::LateAssets::setProgress(0.4f);
        enter();
        engine::GameObject* start = engine_.scene().find("StartGame");
        ASSERT_NE(start, nullptr);
        auto* label = start->getComponentInChildren<engine::Text>();
        auto* button = start->getComponent<engine::Button>();
        EXPECT_EQ(label->text, "Loading\u2026 40%");
        const engine::Color ready = engine::Color::bytes(46, 160, 84);
        EXPECT_NE(button->color, ready) << "it does not look ready";
        if (c.tapped) {
            const auto& camera = engine_.scene().camera();
            const engine::Vec2 at = button->screenRect(camera.viewportWidth(), camera.viewportHeight()).center();
            engine::Input::push({engine::PointerEvent::Type::Down, at});
            frames(1);
            // The release is only queued here; it is handled in the frames that follow, after the
            // progress has gone up to 90% but still before the files are in.
            engine::Input::push({engine::PointerEvent::Type::Up, at});
        }
        engine::LateAssets::setProgress(0.9f);
        seconds(1);
        EXPECT_EQ(engine::SceneManager::activeScene(), "ChooseCountry") << "no battle on part of its files";
        EXPECT_EQ(label->text, std::string(c.waitingText) + "90%");
        engine::LateAssets::setComplete();
        frames(1);
        // The label and the button are read again only when nothing was tapped. With a kept tap
        // the battle may already be replacing the scene these pointers lead into.
        if (!c.tapped) {
            EXPECT_EQ(label->text, "Start battle \u25B6");
            EXPECT_EQ(button->color, ready);
        }
        // One more frame lets a requested scene change take effect before the active scene is
        // read.
        frames(1);
        EXPECT_EQ(engine::SceneManager::activeScene(), c.sceneOnceIn);
    }
}

TEST_F(Campaign, ATapOnTheAdOverlayNeverReachesTheMapOrTheControls) {
    ChooseCountryMainController& screen = enter();
    // The adverts need time to load, otherwise show() would have nothing to put up and the overlay
    // check below would fail.
    seconds(2); // the adverts have loaded
    int mapPresses = 0;
    auto connection = screen.map->onPointerDown.connect([&](float, float, int) { ++mapPresses; });
    platform::ads().show("Interstitial_Android");
    frames(1);
    ASSERT_NE(platform::ads().overlay(), nullptr);
    engine::GameObject* start = engine_.scene().find("StartGame");
    const auto& camera = engine_.scene().camera();
    // The first point lies over the map, between the bars, and the second is the middle of the
    // start button. Each would have an effect without the overlay.
    for (engine::Vec2 at : {engine::Vec2{640, 200}, start->getComponent<engine::Button>()
                                                        ->screenRect(camera.viewportWidth(), camera.viewportHeight())
                                                        .center()}) {
        engine::Input::push({engine::PointerEvent::Type::Down, at});
        engine::Input::push({engine::PointerEvent::Type::Up, at});
        frames(2);
    }
    EXPECT_EQ(mapPresses, 0);
    // Both scene checks are needed: a start that had only been requested would show in the pending
    // scene and not yet in the active one.
    EXPECT_TRUE(engine::SceneManager::pendingScene().empty());
    EXPECT_EQ(engine::SceneManager::activeScene(), "ChooseCountry");
}

TEST_F(Campaign, TheProvinceBattleFightsTheCountryChosenLastAndAWinStillMovesItOn) {
    app::registerProvinceScenes();
    // The mode, the action list and the chosen country are static and would leak into later tests.
    // The destructor puts them back even when the test stops early, and the mode must be set
    // before the first startGame().
    struct ModeGuard {
        ModeGuard() { ChooseCountryMainController::GAME_MODE = "province"; }
        ~ModeGuard() {
            ChooseCountryMainController::GAME_MODE = "country";
            ActionRegistry<ProvinceBattle>::actionList.clear();
            GameInstance::getInstance().singleChosenCountry = nullptr;
        }
    } mode;
    // Runs the frames that bring the requested scene in and returns the controller of that new
    // scene. A reference from an earlier call should not be used after the next one.
    auto battle = [this]() -> SingleCountryMainController& {
        frames(2);
        EXPECT_EQ(engine::SceneManager::activeScene(), "SingleCountry");
        return *engine_.scene().componentsOfType<SingleCountryMainController>().front();
    };
    auto fought = [](const SingleCountryMainController& controller) {
        return controller.map->getCountry(controller.currentCountryIndex)->name;
    };

    enter().startGame();
    EXPECT_EQ(fought(battle()), "Germany");
    ChooseCountryMainController& back = enter(); // left the battle
    back.nextCountry();
    EXPECT_EQ(panelName(back.ownCountryObj), "France");
    back.startGame();
    SingleCountryMainController& france = battle();
    EXPECT_EQ(fought(france), "France") << "the country chosen on the campaign screen, not the one fought before";

    // A win moves on to the next country, and a visit of the campaign screen that changes nothing keeps that.
    for (const auto& handle : france.allCells) {
        Cell* cell = cellOf(handle);
        cell->playerNumber = 1;
        cell->isPlayer = true;
        cell->isBot = false;
    }
    france.checkWinner();
    const std::string next = fought(battle());
    EXPECT_NE(next, "France");
    // Entering again without touching the stepping controls must not put the older pick, France,
    // back over the country the win moved on to.
    enter().startGame();
    EXPECT_EQ(fought(battle()), next);
}

TEST_F(Campaign, AMissedInterstitialWaitsForTheNextCampaignVisitAndNeverCoversABattle) {
    enter();                                       // the first visit asks for no advert; the adverts start loading
    ChooseCountryMainController& second = enter(); // asked for at once, before it has loaded: a miss
    ASSERT_EQ(events("Interstitial Ad Not Loaded"), 1);
    second.startGame();
    frames(2);
    ASSERT_EQ(engine::SceneManager::activeScene(), "MainScene");
    // Runs 480 frames and looks after each one, so an advert that appeared only briefly during the
    // battle would be caught too.
    for (int frame = 0; frame < 8 * 60; ++frame) {
        frames(1);
        ASSERT_FALSE(platform::ads().showing()) << "an advert covers the battle " << frame << " frames in";
    }
    EXPECT_EQ(events("Interstitial Ad Loaded Delayed"), 0);

    // The miss from the second visit is still remembered here. The 3.5 seconds leave time for the
    // delayed advert to come up, and it is counted under its own event.
    enter(); // the third visit asks for none, but shows the one still pending
    seconds(3.5);
    EXPECT_EQ(events("Interstitial Ad Loaded Delayed"), 1);
    EXPECT_TRUE(platform::ads().showing());
}

} // namespace
} // namespace game::testing
