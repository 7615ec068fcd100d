// The world battle as it is played: the real map, the real "MainScene" at level 10 (16 bases), headless at 1280x720
// with pictures, one tick per displayed frame. Transfers between the bases never run dry, so the number of
// projectiles in flight stays near the target while the frames are measured.
#include "app/world_battle_scenes.h"
#include "battle/cell.h"
#include "controllers/main_controller.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "mapkit/world_map.h"
#include "platform/analytics.h"
#include "platform/memory_prefs_store.h"
#include "platform/prefs_store.h"
#include "state/game_instance.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kEndless = 1'000'000'000;

struct Battle {
    explicit Battle(bool render, bool window = false)
        : engine(engine::EngineConfig{.headless = !window, .render = render, .fixedDt = engine::kTickSeconds}) {
        if (window) {
            std::string error;
            auto screen = engine::Renderer::createWindow("Flagfall bench", 1280, 720, error);
            if (!screen) {
                return; // no display: the caller skips
            }
            engine.setRenderer(std::move(screen));
        }
        platform::setPrefs(std::make_unique<platform::MemoryPrefsStore>());
        platform::setAnalytics(nullptr);
        engine::Random::seed(3);
        app::registerWorldBattleScenes();
        game::GameInstance& instance = game::GameInstance::getInstance();
        instance.currentLevel = 10;
        instance.choosenCountry = nullptr;
        instance.enemyCountry = nullptr;
        if (engine.config().headless == false && !engine.renderer()) {
            return;
        }
        engine::SceneManager::loadScene("MainScene");
        engine.frame();
        engine.frame();
        controller = engine.scene().componentsOfType<game::MainController>().front();
        controller->cancelInvoke("makeBotHit"); // only the measured transfers fly
        controller->cancelInvoke("checkWinner");
        for (std::size_t i = 0; i < controller->allCells.size(); ++i) {
            game::Cell* cell = game::MainController::cellOf(controller->allCells[i]);
            cells.push_back(cell);
            cell->amount = kEndless;
            cell->playerNumber = i % 2 == 0 ? 1 : 2; // every other base hostile, so lanes cross and meet
            cell->isPlayer = true;
            cell->isBot = cell->playerNumber == 2;
        }
    }
    ~Battle() { game::MainController::actionList.clear(); }

    std::int64_t inFlight() const {
        std::int64_t n = 0;
        for (const auto& action : game::MainController::actionList) {
            n += std::max(0, action->amountInTravel);
        }
        return n;
    }
    /// Adds transfers round robin over all ordered pairs of bases.
    void launch(int count) {
        const std::size_t n = cells.size();
        for (int i = 0; i < count; ++i, ++next) {
            std::size_t from = next % n;
            std::size_t to = (from + 1 + (next / n) % (n - 1)) % n;
            cells[from]->hitOtherCell(cells[to]->gameObject());
        }
    }
    /// Launches until about `target` projectiles are in flight, letting the lanes fill in between.
    void fill(double target) {
        // About ten in flight per lane at these distances: a small target starts with few lanes.
        launch(std::clamp(static_cast<int>(target / 10), 4, 50));
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 360; ++i) {
                engine.frame();
            }
            const double now = static_cast<double>(inFlight());
            const int transfers = static_cast<int>(game::MainController::actionList.size());
            const int more = static_cast<int>(std::lround(transfers * (target / std::max(1.0, now) - 1)));
            if (more <= 0) {
                break;
            }
            launch(more);
        }
    }

    engine::Engine engine;
    game::MainController* controller = nullptr;
    std::vector<game::Cell*> cells;
    std::size_t next = 0;
};

/// One displayed frame of a late battle: transfers stepped, projectiles moved, landed and met, the cached map
/// texture, the bases and the projectiles drawn in the software renderer at 1280x720.
void BM_LateBattleFrame(benchmark::State& state) {
    Battle battle(state.range(1) != 0);
    battle.fill(static_cast<double>(state.range(0)));
    double inFlight = 0;
    const auto redrawsBefore = battle.controller->map->cacheRedraws();
    for (auto _ : state) {
        battle.engine.frame();
        state.PauseTiming();
        inFlight += static_cast<double>(battle.inFlight());
        state.ResumeTiming();
    }
    state.counters["projectiles"] = inFlight / static_cast<double>(state.iterations());
    state.counters["mapRedraws"] = static_cast<double>(battle.controller->map->cacheRedraws() - redrawsBefore);
    if (auto* renderer = battle.engine.renderer()) {
        state.counters["drawCalls"] = renderer->drawCalls();
    }
}
BENCHMARK(BM_LateBattleFrame)
    ->ArgsProduct({{5000}, {0, 1}})
    ->ArgNames({"projectiles", "render"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
// About 100 in flight is the peak of a campaign battle. A fixed number of frames makes the run's instruction count
// (valgrind's callgrind) comparable between builds.
BENCHMARK(BM_LateBattleFrame)
    ->ArgsProduct({{100}, {0, 1}})
    ->ArgNames({"projectiles", "render"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);

/// A base changing hands: its country is repainted with the new owner's flag, so the map's cached surfaces are
/// redrawn in that frame. Arguments: 0 nothing changes, 1 one base changes hands every frame; 0 headless, 1 in a
/// window (needs a display).
void BM_CaptureFrame(benchmark::State& state) {
    Battle battle(true, state.range(1) != 0);
    if (!battle.controller) {
        state.SkipWithError("no display for a window");
        return;
    }
    game::Cell& taken = *battle.cells[3];
    int frame = 0;
    for (auto _ : state) {
        if (state.range(0)) {
            const bool toPlayer = frame++ % 2 == 0;
            taken.playerNumber = toPlayer ? 1 : 2;
            taken.isBot = !toPlayer;
            taken.assignCorrectImage();
        }
        battle.engine.frame();
    }
    state.counters["mapRedraws"] = static_cast<double>(battle.controller->map->cacheRedraws());
}
BENCHMARK(BM_CaptureFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"capture", "window"})
    ->Unit(benchmark::kMillisecond);

} // namespace
