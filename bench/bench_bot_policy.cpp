// The cost of one decision of each policy on fields the size of the game's battles (4 to 84 bases): a world level
// has 4 to 19 countries, a province battle up to 84 provinces. Bases sit on a jittered grid, a third each the
// player's, the bot's and neutral, with a transfer in flight from every fourth base, so the planner forecasts a
// battle under way.
#include "controllers/bot_policy.h"
#include "engine/random.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

game::BattleView makeField(int bases) {
    engine::Random::seed(17);
    game::BattleView view;
    view.now = 30;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(bases))));
    for (int i = 0; i < bases; ++i) {
        game::BattleView::Base base;
        base.owner = i % 3;
        base.amount = engine::Random::range(2, 60);
        base.production = base.owner == 0 ? 1 : 3;
        base.maxAmount = base.owner == 0 ? 20 : 50;
        base.position = {static_cast<float>(i % side) * 2 + engine::Random::value(),
                         static_cast<float>(i / side) * 2 + engine::Random::value(), 0};
        base.nextProduction = view.now + 0.6 * engine::Random::value();
        view.bases.push_back(base);
    }
    for (int i = 0; i + 1 < bases; i += 4) {
        const auto from = static_cast<std::size_t>(i);
        const auto to = static_cast<std::size_t>(i + 1);
        view.transfers.push_back(
            {from, to, view.bases[from].owner, 12, 9, view.flightSeconds(from, to), view.now - 0.1, 3, 50, false});
    }
    return view;
}

void decide(benchmark::State& state, game::Opponent opponent) {
    const game::BattleView view = makeField(static_cast<int>(state.range(0)));
    const game::OpponentPlay play = game::opponentPlay(opponent, game::BattleKind::World);
    std::size_t launches = 0;
    for (auto _ : state) {
        const auto made = game::decideLaunches(play.policy, view, 2, play.maxLaunches, play.limits);
        launches += made.size();
        benchmark::DoNotOptimize(made.data());
    }
    state.counters["launches"] = benchmark::Counter(static_cast<double>(launches), benchmark::Counter::kAvgIterations);
}

void BM_Greedy(benchmark::State& state) {
    const game::BattleView view = makeField(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto made = game::decideLaunches(game::BotPolicy::Greedy, view, 2, 3);
        benchmark::DoNotOptimize(made.data());
    }
}
void BM_Tactician(benchmark::State& state) {
    decide(state, game::Opponent::Tactician);
}
void BM_General(benchmark::State& state) {
    decide(state, game::Opponent::General);
}
void BM_Marshal(benchmark::State& state) {
    decide(state, game::Opponent::Marshal);
}

BENCHMARK(BM_Greedy)->Arg(4)->Arg(19)->Arg(47)->Arg(84)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tactician)->Arg(4)->Arg(19)->Arg(47)->Arg(84)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_General)->Arg(4)->Arg(19)->Arg(47)->Arg(84)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Marshal)->Arg(4)->Arg(19)->Arg(47)->Arg(84)->Unit(benchmark::kMicrosecond);

} // namespace
