/*
 * Lays out a grid of base pairs whose transfers together keep the wanted number of projectiles in
 * flight. The builder works out how many transfers that takes, places the pairs and records each
 * transfer as a lane in the director. On its first tick the director launches them all, and on
 * every tick it fits the camera to the field.
 */
#include "app/battle_load_scene.h"

#include "battle/battle_templates.h"
#include "battle/cell.h"
#include "battle/cell_setup.h"
#include "controllers/main_controller.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "state/game_instance.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace app {

namespace {

constexpr int kProjectiles = 2000;
constexpr float kLaneLength = 10;       // world units between the two bases: 4 s of flight at scale 1
constexpr float kUnitsPerTransfer = 38; // in flight per lane once it is full
// Spacings in world units between the starts of neighbouring pairs. A lane of 10 in a column of 14
// leaves 4 between one pair's end and the next pair's start.
constexpr float kRowSpacing = 2;
constexpr float kColumnSpacing = 14;
// Large enough that no base runs dry in a measurement, yet under half of what an int32_t holds, so
// arriving units have room to add up.
constexpr int32_t kEndless = 1'000'000'000;

/// Starts every lane's transfer on its first tick and keeps the whole field in view whatever the screen's shape.
class LoadDirector : public engine::Component {
public:
    // Each entry is an attacker and its target; a head-on pair of bases appears twice, once each
    // way.
    std::vector<std::pair<engine::Ref<game::Cell>, engine::Ref<game::Cell>>> lanes;
    float wide = 0;
    float high = 0;

    void update() override {
        // Launching waits for the first tick, when the builder has made every base and the battle
        // controller.
        if (!started) {
            started = true;
            for (auto& [from, to] : lanes) {
                if (from && to) {
                    from->hitOtherCell(to->gameObject());
                }
            }
        }
        engine::Camera& camera = engine::Scene::current().camera();
        camera.center = {wide / 2, high / 2};
        // Worked out on each tick because the aspect may change. For the field of 42 by 30, a 16:9
        // screen is bound by height and shows 32 units; at an aspect of 0.5 the width decides and
        // it shows 86.
        camera.viewHeight = std::max(high, wide / camera.aspect()) + 2;
    }

private:
    bool started = false;
};

game::Cell& makeBase(const engine::ObjectTemplate& cellTemplate, engine::Vec3 at, int32_t owner,
                     const std::shared_ptr<game::CellSetup>& setup) {
    engine::GameObject& object = engine::Scene::current().instantiate(cellTemplate);
    object.transform().localPosition = at;
    game::Cell& cell = *object.getComponent<game::Cell>();
    cell.amount = kEndless;
    cell.playerNumber = owner;
    // Set for both owners; only owner 2 is also marked as a bot.
    cell.isPlayer = true;
    cell.isBot = owner == 2;
    cell.cellSetup = setup;
    return cell;
}

void buildBattleLoad() {
    game::GameInstance::getInstance().gameMode = game::GameInstance::GameMode::MULTI_COUNTRY;
    engine::Scene& scene = engine::Scene::current();
    const engine::ObjectTemplate cellTemplate = game::makeCellTemplate();
    auto playerSetup = std::make_shared<game::CellSetup>(20, 3, 50);
    auto botSetup = std::make_shared<game::CellSetup>(50, 3, 50);
    auto& director = scene.create("LoadDirector").addComponent<LoadDirector>();

    // 2000 / 38 rounds to 53 transfers, about 2,014 projectiles once the lanes are full.
    const int transfers = static_cast<int>(std::lround(kProjectiles / kUnitsPerTransfer));
    // sqrt(53 / 4) is cut to 3 columns. The lower bound of 1 keeps the divisions below valid for a
    // small count.
    const int columns = std::max(1, static_cast<int>(std::sqrt(static_cast<float>(transfers) / 4)));
    int rows = 0;
    // Here rows counts pairs of bases, not lines of the grid, while i counts transfers. Four pairs
    // carry five transfers, so 53 transfers take 43 pairs.
    for (int i = 0; i < transfers; ++rows) {
        const engine::Vec3 origin{static_cast<float>(rows % columns) * kColumnSpacing,
                                  static_cast<float>(rows / columns) * kRowSpacing, 0};
        // Every fourth pair fights head-on and uses two transfers, so it needs two still to place;
        // otherwise the total would overshoot.
        const bool hostile = rows % 4 == 3 && i + 1 < transfers;
        game::Cell& a = makeBase(cellTemplate, origin, 1, playerSetup);
        game::Cell& b = makeBase(cellTemplate, origin + engine::Vec3{kLaneLength, 0, 0}, hostile ? 2 : 1,
                                 hostile ? botSetup : playerSetup);
        director.lanes.emplace_back(engine::Ref<game::Cell>(&a), engine::Ref<game::Cell>(&b));
        ++i;
        if (hostile) {
            director.lanes.emplace_back(engine::Ref<game::Cell>(&b), engine::Ref<game::Cell>(&a));
            ++i;
        }
    }
    director.wide = static_cast<float>(columns) * kColumnSpacing;
    // Rounds up to whole grid lines: 43 pairs in 3 columns make 15 lines, 30 units high.
    director.high = static_cast<float>((rows + columns - 1) / columns) * kRowSpacing;
    scene.create("BattleController").addComponent<game::MainController>();
}

} // namespace

void registerBattleLoad() {
    engine::SceneManager::registerScene("BattleLoad", buildBattleLoad);
}

} // namespace app
