// A whole battle tick with many projectiles in flight: registry stepping, projectile motion, landing, contacts and
// production, headless without rendering; and a whole displayed frame at 60 Hz (one tick, then the picture drawn
// headless at 1280x720). Transfers never run dry, so every tick launches and lands units at a steady rate and the
// number in flight stays near the target.
#include "battle/action_registry.h"
#include "battle/battle_templates.h"
#include "battle/bullet.h"
#include "battle/cell.h"
#include "controllers/main_controller.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "state/game_instance.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kLaneLength = 10; // world units between source and target: 4 s of flight at scale 1
constexpr float kUnitsPerTransfer =
    38; // about 10.7 units per second leave each transfer for 4 s; a fourth meet head-on
constexpr float kRowSpacing = 2;
constexpr float kColumnSpacing = 14;
constexpr int32_t kEndless = 1'000'000'000;

game::Cell& makeBase(const engine::ObjectTemplate& cellTemplate, engine::Vec3 at, int32_t owner,
                     const std::shared_ptr<game::CellSetup>& setup) {
    engine::GameObject& object = engine::Scene::current().instantiate(cellTemplate);
    object.transform().localPosition = at;
    game::Cell& cell = *object.getComponent<game::Cell>();
    cell.amount = kEndless;
    cell.playerNumber = owner;
    cell.isPlayer = true;
    cell.isBot = owner == 2;
    cell.cellSetup = setup;
    return cell;
}

std::size_t projectilesInFlight() {
    std::size_t count = 0;
    for (const auto& action : game::MainController::actionList) {
        count += static_cast<std::size_t>(std::max(0, action->amountInTravel));
    }
    return count;
}

/// Lanes in rows; every fourth row is a pair of hostile transfers meeting head-on, the rest reinforce. One displayed
/// frame at 60 Hz is exactly one tick.
void runBattle(benchmark::State& state, bool render) {
    const auto target = static_cast<float>(state.range(0));
    engine::Engine engine{engine::EngineConfig{
        .headless = true, .render = render, .fixedDt = engine::kTickSeconds, .width = 1280, .height = 720}};
    game::ActionRegistry<game::WorldBattle>::actionList.clear();
    game::GameInstance::getInstance().gameMode = game::GameInstance::GameMode::MULTI_COUNTRY;
    const engine::ObjectTemplate cellTemplate = game::makeCellTemplate();
    auto playerSetup = std::make_shared<game::CellSetup>(20, 3, 50);
    auto botSetup = std::make_shared<game::CellSetup>(50, 3, 50);

    const int transfers = std::max(1, static_cast<int>(std::lround(target / kUnitsPerTransfer)));
    const int columns = std::max(1, static_cast<int>(std::sqrt(static_cast<float>(transfers) / 4)));
    std::vector<std::pair<game::Cell*, game::Cell*>> lanes;
    for (int i = 0, row = 0; i < transfers; ++row) {
        const engine::Vec3 origin{static_cast<float>(row % columns) * kColumnSpacing,
                                  static_cast<float>(row / columns) * kRowSpacing, 0};
        const bool hostile = row % 4 == 3 && i + 1 < transfers;
        game::Cell& a = makeBase(cellTemplate, origin, 1, playerSetup);
        game::Cell& b = makeBase(cellTemplate, origin + engine::Vec3{kLaneLength, 0, 0}, hostile ? 2 : 1,
                                 hostile ? botSetup : playerSetup);
        lanes.emplace_back(&a, &b);
        ++i;
        if (hostile) {
            lanes.emplace_back(&b, &a);
            ++i;
        }
    }
    // The camera frames every lane, so the drawn frame draws every base and projectile.
    const int rows = static_cast<int>(lanes.size()) / columns + 1;
    const float wide = static_cast<float>(columns) * kColumnSpacing;
    const float high = static_cast<float>(rows / columns + 1) * kRowSpacing;
    engine.scene().camera().center = {wide / 2, high / 2};
    engine.scene().camera().viewHeight = std::max(high, wide * 720 / 1280) + 2;
    engine.scene().create("BattleController").addComponent<game::MainController>();
    engine.frame();
    for (auto& [from, to] : lanes) {
        from->hitOtherCell(to->gameObject());
    }
    for (int i = 0; i < 300; ++i) { // fill the lanes: 4 s of flight plus a margin
        engine.frame();
    }

    double inFlight = 0;
    for (auto _ : state) {
        engine.frame();
        state.PauseTiming();
        inFlight += static_cast<double>(projectilesInFlight());
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["projectiles"] = inFlight / frames;
    state.counters["objects"] = static_cast<double>(engine.scene().objectCount());
    // Seconds per projectile per tick or frame; printed with an SI prefix (n = nanoseconds).
    state.counters["per_projectile"] =
        benchmark::Counter(inFlight, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    game::ActionRegistry<game::WorldBattle>::actionList.clear();
}

void BM_BattleTick(benchmark::State& state) {
    runBattle(state, false);
}
void BM_BattleDisplayedFrame(benchmark::State& state) {
    runBattle(state, true);
}

BENCHMARK(BM_BattleTick)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BattleDisplayedFrame)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
