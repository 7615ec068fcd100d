/*
 * Checks what part of the map the camera shows in a battle, on a phone held upright and on a wide
 * screen. Upright, basesOnScreen() projects the bases to pixels and expectFilledTallScreen()
 * requires them to fill the space left by the controls. Wide, the world battle is compared with
 * the level table's window and zoom, and the province battle with its controller's zoom level.
 * Changing the camera's viewport in the middle of a battle must switch from one rule to the other
 * within a tick.
 */
#include "app/province_scenes.h"
#include "battle/action_registry.h"
#include "battle/cell.h"
#include "controllers/battle_framing.h"
#include "controllers/single_country_main_controller.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"
#include "fixtures/world_battle_fixture.h"
#include "mapkit/map_view.h"
#include "state/level_table.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace game::testing {
namespace {

// An upright screen of 9:16, the exact turn of the 1280 by 720 used for the wide checks.
constexpr int kPhoneWidth = 720;
constexpr int kPhoneHeight = 1280;

/// Where the bases stand on the screen: the box around their centres and the one around their discs, in pixels.
struct OnScreen {
    // Each side starts beyond the opposite extreme, so the first base replaces all of them.
    // Without bases the box stays inside out, and its negative width fails the fill check.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;                 // centres
    float discLeft = 1e9f, discTop = 1e9f, discRight = -1e9f, discBottom = -1e9f; // discs
};

// Projects each base's centre and widens it by the disc's radius. Handles that no longer lead to a
// cell are skipped.
OnScreen basesOnScreen(const engine::Camera& camera, const std::vector<engine::Ref<engine::GameObject>>& cells) {
    OnScreen s;
    for (const auto& handle : cells) {
        const Cell* cell = cellOf(handle);
        if (!cell) {
            continue;
        }
        const engine::Vec2 at = camera.worldToScreen(cell->transform().position());
        // Half the sprite's width, scaled to world units and then to pixels. The absolute value
        // keeps the radius positive under a mirrored scale.
        const float r =
            cell->planetSprite->size.x * 0.5f * std::abs(cell->transform().lossyScale().x) * camera.pixelsPerUnit();
        s.left = std::min(s.left, at.x);
        s.right = std::max(s.right, at.x);
        s.top = std::min(s.top, at.y);
        s.bottom = std::max(s.bottom, at.y);
        s.discLeft = std::min(s.discLeft, at.x - r);
        s.discRight = std::max(s.discRight, at.x + r);
        s.discTop = std::min(s.discTop, at.y - r);
        s.discBottom = std::max(s.discBottom, at.y + r);
    }
    return s;
}

/// On a tall screen the bases fill it along the axis their shape fills, and every disc keeps the margin clear of
/// the screen's edges and of the controls.
void expectFilledTallScreen(const engine::Camera& camera, const std::vector<engine::Ref<engine::GameObject>>& cells,
                            ScreenInsets insets) {
    const OnScreen s = basesOnScreen(camera, cells);
    const auto width = static_cast<float>(camera.viewportWidth());
    const auto height = static_cast<float>(camera.viewportHeight());
    const float widthShare = (s.right - s.left) / width;
    const float heightShare = (s.bottom - s.top) / height;
    // The larger share decides, because a wide group of bases can fill the width but not the
    // height. Centres from 72 to 648 on a screen 720 wide give 0.8, which is enough whatever the
    // height share is.
    EXPECT_GE(std::max(widthShare, heightShare), 0.75f) << "width " << widthShare << ", height " << heightShare;
    // The margin is given in points and compared in pixels, with half a pixel allowed for
    // rounding.
    const float margin = engine::Screen::pixels(kFramingMarginPoints) - 0.5f;
    EXPECT_GE(s.discLeft, margin);
    EXPECT_LE(s.discRight, width - margin);
    // The controls take room at the top and bottom only, so their insets are added to the margin
    // there and not at the sides.
    EXPECT_GE(s.discTop, insets.top + margin);
    EXPECT_LE(s.discBottom, height - insets.bottom - margin);
}

/// The level's own framing on a wide screen: its window in the middle, showing the window's height where the level
/// sets a zoom (those zooms were made for 16:9) and the whole window otherwise.
void expectLevelFraming(const engine::Camera& camera, const mapkit::WorldMap& map, int level) {
    const level_table::LevelFraming framing = level_table::levelFraming(level);
    const float aspect = camera.aspect();
    // The view height that shows the window in both directions. A window 32 wide and 10 high at
    // 16:9 needs 32 / (16/9) = 18, so here the width decides.
    const float wholeWindow = std::max(framing.window.height * mapkit::MapView::kMapHeight,
                                       framing.window.width * mapkit::MapView::kMapWidth / aspect);
    // The zoom is a share of the fitted map height, and a level without one counts as 1. The
    // smaller value wins, so the view is never taller than the whole window needs.
    const float expectedHeight =
        std::min(framing.zoom.value_or(1.0f) * mapkit::MapView::fittedHeight(aspect), wholeWindow);
    const engine::Vec3 centre = map.planeToWorld(mapkit::rectCentre(framing.window));
    // One unit of the plane's y spans the map's height, so this is the world length of that
    // height. It turns the expected height from map units into the camera's world units.
    const float worldPerMapHeight = std::abs(map.planeToWorld({0, 1}).y - map.planeToWorld({0, 0}).y);
    EXPECT_NEAR(camera.center.x, centre.x, 1e-3f);
    EXPECT_NEAR(camera.center.y, centre.y, 1e-3f);
    EXPECT_NEAR(camera.viewHeight, expectedHeight * worldPerMapHeight / mapkit::MapView::kMapHeight, 1e-3f);
}

class WorldBattleFramingTest : public WorldBattleFixture {
protected:
    WorldBattleFramingTest() : WorldBattleFixture(false, kPhoneWidth, kPhoneHeight) {}

    // The hint needs room only while its hand icon is active. The larger bottom inset counts, not
    // the sum: 100 px of controls and 140 px of hint leave 140 px.
    ScreenInsets insetsShown() const {
        ScreenInsets insets = controller_->controlInsets;
        if (controller_->handIcon.get() && controller_->handIcon->activeSelf()) {
            insets.bottom = std::max(insets.bottom, controller_->hintInsets.bottom);
        }
        return insets;
    }
};

TEST_F(WorldBattleFramingTest, OnATallScreenEveryLevelsBasesFillTheScreenBetweenTheControls) {
    for (int level = 0; level < level_table::kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        start(level, "Germany", "France");
        // One tick after the start is enough for the framing to be in place.
        ticks(1);
        expectFilledTallScreen(engine_.scene().camera(), controller_->allCells, insetsShown());
    }
}

// The battle starts upright, is turned wide and then back, with no new start in between, so the
// framing has to follow the viewport itself.
TEST_F(WorldBattleFramingTest, TurningThePhoneSwitchesBetweenTheLevelsWindowAndTheBasesFraming) {
    start(9, "Germany", "France");
    engine_.scene().camera().setViewport(1280, 720);
    ticks(1);
    expectLevelFraming(engine_.scene().camera(), map(), 9);
    engine_.scene().camera().setViewport(kPhoneWidth, kPhoneHeight);
    ticks(1);
    expectFilledTallScreen(engine_.scene().camera(), controller_->allCells, insetsShown());
}

class WorldBattleWideFramingTest : public WorldBattleFixture {};

TEST_F(WorldBattleWideFramingTest, AWideScreenKeepsEveryLevelsOwnFraming) {
    for (int level = 0; level < level_table::kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        start(level, "Germany", "France");
        ticks(1);
        expectLevelFraming(engine_.scene().camera(), map(), level);
    }
}

class ProvinceBattleFramingTest : public BattleSceneFixture {
protected:
    // The fixed seed makes random choices repeat from run to run, and the static action list is
    // emptied before the scenes are registered.
    ProvinceBattleFramingTest() : BattleSceneFixture(false, kPhoneWidth, kPhoneHeight) {
        ActionRegistry<ProvinceBattle>::actionList.clear();
        engine::Random::seed(5);
        app::registerProvinceScenes();
    }
    // GameInstance outlives the scene, so the countries and the mode set by fightIn() are put back
    // for the tests that follow.
    ~ProvinceBattleFramingTest() override {
        ActionRegistry<ProvinceBattle>::actionList.clear();
        GameInstance& instance = GameInstance::getInstance();
        instance.choosenCountry = nullptr;
        instance.enemyCountry = nullptr;
        instance.singleChosenCountry = nullptr;
        instance.gameMode = GameInstance::GameMode::MULTI_COUNTRY;
    }

    /// The province battle in `name`, once the camera's flight there has ended.
    SingleCountryMainController& fightIn(std::string_view name) {
        // Loads the scene anew on each call, so a returned controller should be used only until
        // the next call.
        GameInstance& instance = GameInstance::getInstance();
        instance.choosenCountry = country(name);
        instance.enemyCountry = country("Italy");
        instance.singleChosenCountry = nullptr;
        instance.gameMode = GameInstance::GameMode::SINGLE_COUNTRY;
        engine::SceneManager::loadScene("SingleCountry");
        ticks(2);
        auto found = engine_.scene().componentsOfType<SingleCountryMainController>();
        // The function returns a value, which rules out GoogleTest's fatal ASSERT macros; they
        // need a void function.
        EXPECT_EQ(found.size(), 1u);
        SingleCountryMainController& controller = *found.front();
        // The flight gets at most 600 frames; if it is still going then, the check below reports
        // it.
        for (int i = 0; i < 600 && controller.map->isFlying(); ++i) {
            ticks(1);
        }
        EXPECT_FALSE(controller.map->isFlying());
        return controller;
    }
};

TEST_F(ProvinceBattleFramingTest, OnATallScreenTheProvincesBasesFillTheScreenAndAWideOneShowsTheCountry) {
    // Wide, tall and small countries, and one cut at 180 degrees.
    for (const char* name : {"Germany", "Chile", "Canada", "Belgium", "Russia"}) {
        SCOPED_TRACE(name);
        SingleCountryMainController& controller = fightIn(name);
        expectFilledTallScreen(engine_.scene().camera(), controller.allCells, controller.controlInsets);

        engine_.scene().camera().setViewport(1280, 720);
        ticks(1);
        // On a wide screen the map takes the controller's zoom held between 0.0005 and 1, so a
        // level of 1.4 would be shown as 1.
        EXPECT_FLOAT_EQ(controller.map->zoomLevel(), std::clamp(controller.zoomLevel, 0.0005f, 1.0f));
        const mapkit::MapView::Frame frame = controller.map->viewFrame();
        const float worldPerPlane = mapkit::MapView::kMapHeight;
        // The whole-screen view, with no band for the controls.
        EXPECT_NEAR(frame.viewHeight, controller.map->zoomLevel() * mapkit::MapView::fittedHeight(16.0f / 9.0f),
                    1e-3f * worldPerPlane);
        // Turned back, the same battle must fill the tall screen again, so the wide view may leave
        // nothing behind.
        engine_.scene().camera().setViewport(kPhoneWidth, kPhoneHeight);
        ticks(1);
        expectFilledTallScreen(engine_.scene().camera(), controller.allCells, controller.controlInsets);
    }
}

} // namespace
} // namespace game::testing
