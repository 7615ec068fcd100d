/*
 * Loads the battle lab scene, runs it for 150 frames and then looks at the state it has reached.
 * The scene must be registered before it is loaded, and the four bases are found by object name.
 */
#include "app/battle_lab_scene.h"
#include "controllers/main_controller.h"
#include "engine/line_renderer.h"
#include "engine/sprite_renderer.h"
#include "fixtures/battle_fixture.h"

namespace game::testing {
namespace {

using BattleLabTest = BattleFixture;

TEST_F(BattleLabTest, ShowsBasesLanesOfProjectilesAndAnArrowAfterThreeSeconds) {
    app::registerBattleLab();
    engine::SceneManager::loadScene("BattleLab");
    frames(150);
    std::vector<Cell*> bases;
    std::size_t inFlight = 0;
    for (engine::GameObject* name : {engine_.scene().find("Player"), engine_.scene().find("Bot"),
                                     engine_.scene().find("NeutralNorth"), engine_.scene().find("NeutralSouth")}) {
        ASSERT_NE(name, nullptr);
        bases.push_back(name->getComponent<Cell>());
        inFlight += bulletsUnder(*bases.back()).size();
    }
    EXPECT_GE(inFlight, 10u);
    EXPECT_FALSE(bulletsUnder(*bases[0]).empty());
    EXPECT_FALSE(bulletsUnder(*bases[1]).empty());
    // The action list is shared by the whole program, so its size counts what the scene has put
    // there by now.
    EXPECT_EQ(MainController::actionList.size(), 3u);
    const auto* arrow = bases[0]->arrowLine.get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(arrow->getPosition(0), arrow->getPosition(1));
    EXPECT_TRUE(bases[3]->hoverObj->activeSelf());
    const engine::Camera& camera = engine_.scene().camera();
    for (Cell* base : bases) {
        const engine::Vec3 p = base->transform().position();
        // A base is taken to reach 0.6 of its scale from its centre, so the edge, not just the
        // centre, must be in view vertically.
        EXPECT_LT(std::abs(p.y - camera.center.y) + 0.6f * base->scale, camera.viewHeight / 2);
    }
}

} // namespace
} // namespace game::testing
