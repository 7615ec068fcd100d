#include "controllers/bot_policy.h"

#include "battle/battle_rules.h"
#include "battle/cell.h"
#include "controllers/bot_turn.h"
#include "engine/random.h"
#include "engine/time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>

namespace game {

namespace {

/// Seconds from one batch to the next of `units` (a whole batch, or the last few): the first tick at which the units
/// due since the last batch round (halves to even) to that many. 16 ticks for 3 units at 10 per second, as 2.5 units
/// round down to 2.
double batchSecondsOf(int32_t units) {
    for (int ticks = 1;; ++ticks) {
        const double due = ticks * engine::kTickSeconds * rules::kUnitsPerSecond;
        const double whole = std::floor(due);
        const double rest = due - whole;
        const double rounded =
            rest > 0.5 + 1e-9 || (std::abs(rest - 0.5) <= 1e-9 && std::fmod(whole, 2.0) != 0.0) ? whole + 1 : whole;
        if (rounded >= units) {
            return ticks * engine::kTickSeconds;
        }
    }
}
/// The same, for every size a batch can have.
const std::array<double, rules::kMinBatch + 1> kBatchSecondsBySize = [] {
    std::array<double, rules::kMinBatch + 1> out{};
    for (int32_t n = 1; n <= rules::kMinBatch; ++n) {
        out[static_cast<std::size_t>(n)] = batchSecondsOf(n);
    }
    return out;
}();
const double kBatchSeconds = kBatchSecondsBySize[rules::kMinBatch];
double batchSeconds(int32_t units) {
    return kBatchSecondsBySize[static_cast<std::size_t>(std::clamp(units, 1, rules::kMinBatch))];
}
constexpr double kDueSlack = 1e-6;               // a repeating call runs once it is due within this
constexpr double kPlanStep = 0.1;                // the planner's forecast step
constexpr double kPlanHorizons[] = {10.0, 20.0}; // scored at both
constexpr double kProductionWorth = 10;          // units a base's production per tick is worth
constexpr std::size_t kFarTargets = 2;           // the opponent's nearest bases beyond the nearest ones, per source
constexpr std::size_t kRescored = 6;             // candidates forecast again after each chosen launch
constexpr double kTieNoise = 0.5;                // units of score below which choices are drawn at random

/// The forecast's moving parts: bases with their production clocks, transfers with the arrivals still due.
struct Sim {
    struct Base {
        int32_t owner, amount, production, maxAmount;
        double nextProduction;
        int launching = 0; // own transfers with units still to leave
        int underFire = 0; // incoming transfers that have begun to land and are not finished
    };
    struct Arrival {
        double at;
        int32_t count;
    };
    struct Transfer {
        std::size_t from, to;
        int32_t owner, left, production, maxAmount;
        double duration, nextBatch;
        bool hitting;
        std::deque<Arrival> arrivals;
        int32_t airborne = 0;
        bool launchingCounted = false, fireCounted = false;
    };
    std::vector<Base> bases;
    std::vector<Transfer> transfers;
    std::vector<char> involved;       // by base: touched by a transfer
    std::vector<std::size_t> stepped; // the involved bases
    double now = 0;

    explicit Sim(const BattleView& view) : involved(view.bases.size(), 0), now(view.now) {
        bases.reserve(view.bases.size());
        for (const BattleView::Base& b : view.bases) {
            bases.push_back({b.owner, b.amount, b.production, b.maxAmount, b.nextProduction});
        }
        for (const BattleView::Transfer& t : view.transfers) {
            Transfer sim{t.from,       t.to,
                         t.owner,      t.left,
                         t.production, t.maxAmount,
                         t.duration,   t.lastBatch + batchSeconds(std::clamp(t.left, 1, rules::kMinBatch)),
                         t.hitting,    {}};
            // Units in the air left between the last batch and a flight ago: spread them over that span.
            if (t.inTravel > 0) {
                const double last = t.lastBatch + landingAfter(t.duration);
                const int32_t batches = std::max<int32_t>(1, (t.inTravel + rules::kMinBatch - 1) / rules::kMinBatch);
                const double first = std::max(now, last - (batches - 1) * kBatchSeconds);
                int32_t placed = 0;
                for (int32_t i = 0; i < batches; ++i) {
                    const int32_t count = std::min(rules::kMinBatch, t.inTravel - placed);
                    const double at = batches == 1 ? last : first + (last - first) * i / (batches - 1);
                    sim.arrivals.push_back({at, count});
                    placed += count;
                }
                sim.airborne = t.inTravel;
            }
            add(std::move(sim));
        }
    }

    /// Bases that no transfer touches grow by production alone, in closed form; only the others are stepped.
    void involve(std::size_t base) {
        if (!involved[base]) {
            involved[base] = 1;
            stepped.push_back(base);
        }
    }

    int32_t amountOf(std::size_t i) const {
        const Base& b = bases[i];
        if (involved[i] || b.amount >= b.maxAmount || now + kDueSlack < b.nextProduction) {
            return b.amount;
        }
        const double ticks = std::floor((now + kDueSlack - b.nextProduction) / rules::kProductionPeriod) + 1;
        return static_cast<int32_t>(std::min<double>(b.maxAmount, b.amount + b.production * ticks));
    }

    void add(Transfer t) {
        involve(t.from);
        involve(t.to);
        if (t.left > 0) {
            ++bases[t.from].launching;
            t.launchingCounted = true;
        }
        if (t.hitting && (t.left > 0 || t.airborne > 0)) {
            ++bases[t.to].underFire;
            t.fireCounted = true;
        }
        transfers.push_back(std::move(t));
    }

    void launch(std::size_t from, std::size_t to, double duration) {
        const Base& source = bases[from];
        Transfer t{from,
                   to,
                   source.owner,
                   source.amount,
                   source.production,
                   source.maxAmount,
                   duration,
                   now + batchSeconds(std::clamp(source.amount, 1, rules::kMinBatch)),
                   false,
                   {}};
        add(std::move(t));
    }

    void land(Transfer& t, int32_t count) {
        Base& target = bases[t.to];
        for (int32_t i = 0; i < count; ++i) {
            if (target.owner == t.owner) {
                ++target.amount;
            } else if (target.amount >= 1) {
                --target.amount;
            } else {
                target.owner = t.owner;
                target.production = t.production;
                target.maxAmount = t.maxAmount;
                target.amount = 1;
            }
        }
        if (!t.hitting) {
            t.hitting = true;
        }
    }

    /// Seconds from a batch's launch to its landing: the flight less the last stretch within landing reach, seen
    /// one tick after the projectile got there.
    static double landingAfter(double duration) {
        return std::max(0.0, duration - static_cast<double>(rules::kReachPerScale / rules::kTravelSpeed)) +
               engine::kTickSeconds;
    }

    void run(double until, double step) {
        while (now + 1e-9 < until) {
            now = std::min(until, now + step);
            for (Transfer& t : transfers) {
                if (t.left <= 0 && t.arrivals.empty() && !t.fireCounted && !t.launchingCounted) {
                    continue; // done
                }
                while (t.left > 0 && t.nextBatch <= now + kDueSlack) {
                    Base& source = bases[t.from];
                    const int32_t available = source.owner == t.owner ? source.amount : 0;
                    const int32_t taken = std::min({available, t.left, rules::kMinBatch});
                    if (available <= 0) {
                        t.left = 0;
                    } else {
                        source.amount -= taken;
                        t.left -= taken;
                        t.airborne += taken;
                        t.arrivals.push_back({t.nextBatch + landingAfter(t.duration), taken});
                    }
                    t.nextBatch += t.left > 0 && t.left < rules::kMinBatch ? batchSeconds(t.left) : kBatchSeconds;
                }
                if (t.launchingCounted && t.left <= 0) {
                    --bases[t.from].launching;
                    t.launchingCounted = false;
                }
                while (!t.arrivals.empty() && t.arrivals.front().at <= now + kDueSlack) {
                    land(t, t.arrivals.front().count);
                    t.airborne -= t.arrivals.front().count;
                    t.arrivals.pop_front();
                }
                const bool firing = t.hitting && (t.left > 0 || t.airborne > 0);
                if (firing != t.fireCounted) {
                    bases[t.to].underFire += firing ? 1 : -1;
                    t.fireCounted = firing;
                }
            }
            for (std::size_t i : stepped) {
                Base& b = bases[i];
                while (b.nextProduction <= now + kDueSlack) {
                    if (b.launching == 0 && b.underFire == 0 && b.amount < b.maxAmount) {
                        b.amount = std::min(b.maxAmount, b.amount + b.production);
                    }
                    b.nextProduction += rules::kProductionPeriod;
                }
            }
        }
    }

    /// Units and production of `side` less those of its opponent, units in the air included.
    double score(int32_t side) const {
        double total = 0;
        for (std::size_t i = 0; i < bases.size(); ++i) {
            const Base& b = bases[i];
            if (b.owner == 0) {
                continue;
            }
            const double worth = amountOf(i) + kProductionWorth * b.production;
            total += b.owner == side ? worth : -worth;
        }
        for (const Transfer& t : transfers) {
            if (t.owner != 0) {
                total += (t.owner == side ? 1 : -1) * (t.airborne + t.left * 0.0);
            }
        }
        return total;
    }
};

double planScore(const BattleView& view, int32_t side, const std::vector<Launch>& launches) {
    Sim sim(view);
    for (const Launch& l : launches) {
        sim.launch(l.from, l.to, view.flightSeconds(l.from, l.to));
    }
    double total = 0;
    for (double horizon : kPlanHorizons) {
        sim.run(view.now + horizon, kPlanStep);
        total += sim.score(side);
    }
    return total;
}

float noise() {
    return engine::Random::value() * static_cast<float>(kTieNoise);
}

/// Own bases that can launch, strongest first (ties: list order).
std::vector<std::size_t> sourcesOf(const BattleView& view, int32_t side, const std::vector<bool>& busy) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < view.bases.size(); ++i) {
        if (view.bases[i].owner == side && view.bases[i].amount >= 2 && !busy[i]) {
            out.push_back(i);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [&](std::size_t a, std::size_t b) { return view.bases[a].amount > view.bases[b].amount; });
    return out;
}

std::vector<bool> launchingBases(const BattleView& view) {
    std::vector<bool> busy(view.bases.size(), false);
    for (const BattleView::Transfer& t : view.transfers) {
        if (t.left > 0) {
            busy[t.from] = true;
        }
    }
    return busy;
}

/// Units `side` has heading for each base (in the air or still to leave), and those of everyone else.
void incoming(const BattleView& view, int32_t side, std::vector<int32_t>& own, std::vector<int32_t>& hostile) {
    own.assign(view.bases.size(), 0);
    hostile.assign(view.bases.size(), 0);
    for (const BattleView::Transfer& t : view.transfers) {
        const int32_t units = t.left + t.inTravel;
        (t.owner == side ? own : hostile)[t.to] += units;
    }
}

std::vector<Launch> greedyLaunches(const BattleView& view, int32_t side, int32_t maxLaunches) {
    std::vector<Launch> out;
    std::vector<bool> busy = launchingBases(view);
    std::vector<int32_t> own, hostile;
    incoming(view, side, own, hostile);
    std::vector<int32_t> amount(view.bases.size());
    for (std::size_t i = 0; i < view.bases.size(); ++i) {
        amount[i] = view.bases[i].amount;
    }
    auto full = [&] { return static_cast<int32_t>(out.size()) >= maxLaunches; };
    auto send = [&](std::size_t from, std::size_t to) {
        out.push_back({from, to});
        own[to] += amount[from];
        amount[from] = 0;
        busy[from] = true;
    };

    // Defend first: an own base that the units heading for it would take, most in danger first, from the nearest
    // base that can save it. A base that is saved, or holds out alone, keeps its units.
    std::vector<std::size_t> threatened;
    for (std::size_t d = 0; d < view.bases.size(); ++d) {
        if (view.bases[d].owner == side && hostile[d] > 0) {
            threatened.push_back(d);
        }
    }
    std::stable_sort(threatened.begin(), threatened.end(), [&](std::size_t a, std::size_t b) {
        return hostile[a] - amount[a] - own[a] > hostile[b] - amount[b] - own[b];
    });
    for (std::size_t d : threatened) {
        const int32_t deficit = hostile[d] - amount[d] - own[d];
        if (deficit < 0) {
            busy[d] = true; // holds out: it stays put
            continue;
        }
        std::optional<std::size_t> helper;
        float nearest = std::numeric_limits<float>::max();
        for (std::size_t s = 0; s < view.bases.size() && !full(); ++s) {
            if (s == d || busy[s] || view.bases[s].owner != side || amount[s] <= deficit) {
                continue;
            }
            if (const float flight = view.flightSeconds(s, d); flight < nearest) {
                nearest = flight;
                helper = s;
            }
        }
        if (helper) {
            send(*helper, d);
            busy[d] = true;
        }
    }

    // Attack: the cheapest base to win, counting production during the flight and what is on its way.
    for (std::size_t source : sourcesOf(view, side, busy)) {
        if (full()) {
            break;
        }
        if (busy[source] || amount[source] < 2) {
            continue;
        }
        std::optional<std::size_t> pick;
        double best = std::numeric_limits<double>::max();
        for (std::size_t t = 0; t < view.bases.size(); ++t) {
            const BattleView::Base& target = view.bases[t];
            if (target.owner == side) {
                continue;
            }
            const float flight = view.flightSeconds(source, t);
            double need = amount[t] + 1 - own[t];
            if (target.owner != 0) {
                const double room = std::max(0, target.maxAmount - amount[t]);
                need += std::min(room, static_cast<double>(static_cast<float>(target.production) * flight /
                                                           rules::kProductionPeriod));
                need += hostile[t];
            }
            if (need <= 0 || amount[source] < need) {
                continue;
            }
            const double cost = need + flight * 0.5 + noise();
            if (cost < best) {
                best = cost;
                pick = t;
            }
        }
        if (!pick && amount[source] >= view.bases[source].maxAmount) {
            // A full base produces nothing: its units wear down the nearest hostile base, which stops producing
            // while they land.
            float nearest = std::numeric_limits<float>::max();
            for (std::size_t t = 0; t < view.bases.size(); ++t) {
                const int32_t owner = view.bases[t].owner;
                if (owner != side && owner != 0 && view.flightSeconds(source, t) < nearest) {
                    nearest = view.flightSeconds(source, t);
                    pick = t;
                }
            }
        }
        if (pick) {
            send(source, *pick);
        }
    }
    return out;
}

std::vector<Launch> plannerLaunches(const BattleView& view, int32_t side, int32_t maxLaunches,
                                    const PlanLimits& limits) {
    std::vector<Launch> chosen;
    std::vector<bool> busy = launchingBases(view);
    double baseline = planScore(view, side, chosen);

    // Every candidate is forecast once alone; after a launch is chosen, only the best few of the rest are forecast
    // again together with it, which keeps a decision within a millisecond on the largest fields.
    struct Candidate {
        Launch launch;
        double score;
    };
    std::vector<Candidate> candidates;
    std::vector<std::size_t> sources = sourcesOf(view, side, busy);
    if (sources.size() > limits.sources) {
        sources.resize(limits.sources);
    }
    for (std::size_t source : sources) {
        std::vector<std::size_t> targets;
        for (std::size_t t = 0; t < view.bases.size(); ++t) {
            if (t != source) {
                targets.push_back(t);
            }
        }
        const std::size_t keep = std::min(limits.targets, targets.size());
        std::partial_sort(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(keep), targets.end(),
                          [&](std::size_t a, std::size_t b) {
                              return view.flightSeconds(source, a) < view.flightSeconds(source, b);
                          });
        // Beyond the nearest bases, the nearest of the opponent's own: late in a battle they may all be far away.
        std::vector<std::size_t> hostile;
        for (std::size_t t = keep; t < targets.size(); ++t) {
            const int32_t owner = view.bases[targets[t]].owner;
            if (owner != side && owner != 0) {
                hostile.push_back(targets[t]);
            }
        }
        const std::size_t far = std::min(kFarTargets, hostile.size());
        std::partial_sort(hostile.begin(), hostile.begin() + static_cast<std::ptrdiff_t>(far), hostile.end(),
                          [&](std::size_t a, std::size_t b) {
                              return view.flightSeconds(source, a) < view.flightSeconds(source, b);
                          });
        targets.resize(keep);
        targets.insert(targets.end(), hostile.begin(), hostile.begin() + static_cast<std::ptrdiff_t>(far));
        for (std::size_t target : targets) {
            const Launch launch{source, target};
            candidates.push_back({launch, planScore(view, side, {launch}) + noise()});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    for (int32_t round = 0; round < maxLaunches && !candidates.empty(); ++round) {
        if (round > 0) {
            std::erase_if(candidates, [&](const Candidate& c) { return busy[c.launch.from]; });
            if (candidates.size() > kRescored) {
                candidates.resize(kRescored);
            }
            for (Candidate& c : candidates) {
                std::vector<Launch> trial = chosen;
                trial.push_back(c.launch);
                c.score = planScore(view, side, trial) + noise();
            }
            std::stable_sort(candidates.begin(), candidates.end(),
                             [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
        }
        if (candidates.empty() || candidates.front().score < baseline + limits.minGain) {
            break;
        }
        chosen.push_back(candidates.front().launch);
        busy[candidates.front().launch.from] = true;
        baseline = candidates.front().score;
        candidates.erase(candidates.begin());
    }
    return chosen;
}

} // namespace

engine::Vec3 launchPosition(const Cell& cell) {
    return cell.transform().position();
}

float BattleView::flightSeconds(std::size_t from, std::size_t to) const {
    const float speedScale = bases[from].scale > 0 ? bases[from].scale : 1.0f;
    return engine::distance(bases[from].position, bases[to].position) / rules::kTravelSpeed / speedScale;
}

BattleView viewBattle(const std::vector<engine::Ref<engine::GameObject>>& allCells,
                      const std::vector<std::shared_ptr<FullAction>>& actions,
                      const std::function<engine::Vec3(const Cell&)>& positionOf) {
    BattleView view;
    view.now = engine::Time::timePrecise();
    for (const auto& handle : allCells) {
        Cell* cell = cellOf(handle);
        if (!cell) {
            continue;
        }
        BattleView::Base base;
        base.owner = cell->playerNumber;
        base.amount = cell->amount;
        base.production = cell->cellSetup ? cell->cellSetup->productionSpeed : 0;
        base.maxAmount = cell->cellSetup ? cell->cellSetup->maxAmount : 0;
        base.position = positionOf(*cell);
        base.scale = cell->scale;
        const double period = rules::kProductionPeriod;
        const double since = view.now - cell->firstProductionAt;
        // The production tick of this instant has already run when a turn looks at the field.
        base.nextProduction = since < 0 ? cell->firstProductionAt
                                        : cell->firstProductionAt + period * (std::floor(since / period + 1e-6) + 1);
        view.bases.push_back(base);
        view.cells.push_back(cell);
    }
    auto indexOf = [&view](const Cell* cell) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < view.cells.size(); ++i) {
            if (view.cells[i] == cell) {
                return i;
            }
        }
        return std::nullopt;
    };
    for (const auto& action : actions) {
        if (!action || action->isFinished()) {
            continue;
        }
        const auto from = indexOf(action->fromCell.get());
        const auto to = indexOf(action->toCell.get());
        if (!from || !to) {
            continue;
        }
        BattleView::Transfer t;
        t.from = *from;
        t.to = *to;
        t.owner = action->fromPlayerNumber;
        t.left = std::max(0, action->amountLeft);
        t.inTravel = std::max(0, action->amountInTravel);
        t.duration = action->travelDuration;
        t.lastBatch = action->lastTick;
        t.production = action->fromCellSetup ? action->fromCellSetup->productionSpeed : 0;
        t.maxAmount = action->fromCellSetup ? action->fromCellSetup->maxAmount : 0;
        t.hitting = action->hittingStarted;
        view.transfers.push_back(t);
    }
    return view;
}

Forecast forecastBattle(const BattleView& view, double seconds, double step,
                        const std::vector<std::pair<std::size_t, std::size_t>>& extra) {
    Sim sim(view);
    for (const auto& [from, to] : extra) {
        sim.launch(from, to, view.flightSeconds(from, to));
    }
    sim.run(view.now + seconds, step);
    Forecast out;
    for (std::size_t i = 0; i < sim.bases.size(); ++i) {
        out.amount.push_back(sim.amountOf(i));
        out.owner.push_back(sim.bases[i].owner);
    }
    return out;
}

std::string_view policyName(BotPolicy policy) {
    switch (policy) {
    case BotPolicy::Seed:
        return "seed";
    case BotPolicy::Greedy:
        return "greedy";
    case BotPolicy::Planner:
        return "planner";
    }
    return "seed";
}

std::optional<BotPolicy> policyNamed(std::string_view name) {
    for (BotPolicy p : {BotPolicy::Seed, BotPolicy::Greedy, BotPolicy::Planner}) {
        if (policyName(p) == name) {
            return p;
        }
    }
    return std::nullopt;
}

std::vector<Launch> decideLaunches(BotPolicy policy, const BattleView& view, int32_t side, int32_t maxLaunches,
                                   const PlanLimits& limits) {
    switch (policy) {
    case BotPolicy::Greedy:
        return greedyLaunches(view, side, maxLaunches);
    case BotPolicy::Planner:
        return plannerLaunches(view, side, maxLaunches, limits);
    case BotPolicy::Seed:
        break;
    }
    return {};
}

void takePolicyTurn(BotPolicy policy, const std::vector<engine::Ref<engine::GameObject>>& allCells,
                    const std::vector<std::shared_ptr<FullAction>>& actions,
                    const std::function<engine::Vec3(const Cell&)>& positionOf, int32_t side, int32_t maxLaunches,
                    const PlanLimits& limits) {
    if (policy == BotPolicy::Seed) {
        if (side == 2) {
            makeBotTurn(allCells, maxLaunches);
            return;
        }
        // The seed bot's turn for the player's side: own bases in a random order, each at a random other base.
        std::vector<Cell*> own, others;
        for (const auto& handle : allCells) {
            if (Cell* cell = cellOf(handle)) {
                (cell->playerNumber == side ? own : others).push_back(cell);
            }
        }
        std::vector<std::pair<int, Cell*>> shuffled;
        shuffled.reserve(own.size());
        for (Cell* base : own) {
            shuffled.emplace_back(engine::Random::range(0, std::numeric_limits<int>::max()), base);
        }
        std::stable_sort(shuffled.begin(), shuffled.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        int32_t launches = 0;
        for (const auto& [key, base] : shuffled) {
            if (launches >= maxLaunches || others.empty()) {
                break;
            }
            Cell* target = others[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(others.size())))];
            base->hitOtherCell(target->gameObject(), false);
            ++launches;
        }
        return;
    }
    const BattleView view = viewBattle(allCells, actions, positionOf);
    for (const Launch& launch : decideLaunches(policy, view, side, maxLaunches, limits)) {
        Cell* from = view.cells[launch.from];
        Cell* to = view.cells[launch.to];
        if (limits.mistakes > 0 && engine::Random::value() < limits.mistakes) {
            std::vector<Cell*> others;
            for (std::size_t i = 0; i < view.bases.size(); ++i) {
                if (view.bases[i].owner != side) {
                    others.push_back(view.cells[i]);
                }
            }
            if (!others.empty()) {
                to = others[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(others.size())))];
            }
        }
        if (from->playerNumber == side && from->amount > 0) {
            from->hitOtherCell(to->gameObject(), side == 2);
        }
    }
}

namespace {

/// Every opponent in both battles, weakest first: policy, first turn and period (game seconds), launches per turn
/// and how it plans. Classic is the game's original bot (its launches per turn are each battle's own cap: 2 in the
/// world battle, 3 in the province battle). The province battle starts the bot at 50 units growing by 4 a tick
/// against the player's 20 by 2, so there a tier that plays the player's side needs more launches and quicker turns
/// to beat the tier below it than in the world battle; its first turns are set against the turns of the tier below.
struct OpponentRow {
    OpponentPlay world;
    OpponentPlay province;
};
const std::array<OpponentRow, kOpponentCount> kOpponents{{
    // Classic
    {.world = {BotPolicy::Seed, 8, 10, 0, {}}, //
     .province = {BotPolicy::Seed, 1, 10, 0, {}}},
    // Tactician
    {.world = {BotPolicy::Planner, 8.5f, 10, 1, {.mistakes = 0.3f}},
     .province = {BotPolicy::Planner, 9.5f, 10, 2, {.mistakes = 0.4f}}},
    // General
    {.world = {BotPolicy::Planner, 9, 10, 2, {.mistakes = 0.2f}},
     .province = {BotPolicy::Planner, 9, 6, 2, {.mistakes = 0.2f}}},
    // Marshal
    {.world = {BotPolicy::Planner, 9.5f, 5, 2, {.minGain = 2}}, //
     .province = {BotPolicy::Planner, 11, 4, 2, {.minGain = 2}}},
}};

} // namespace

OpponentPlay opponentPlay(Opponent opponent, BattleKind battle) {
    const auto i = static_cast<std::size_t>(opponent);
    const OpponentRow& row = kOpponents[i < kOpponents.size() ? i : 0];
    return battle == BattleKind::Province ? row.province : row.world;
}

std::string_view opponentName(Opponent opponent) {
    static constexpr std::array<std::string_view, kOpponentCount> names{"classic", "tactician", "general", "marshal"};
    const auto i = static_cast<std::size_t>(opponent);
    return i < names.size() ? names[i] : names[0];
}

std::optional<Opponent> opponentNamed(std::string_view name) {
    for (int32_t i = 0; i < kOpponentCount; ++i) {
        if (opponentName(static_cast<Opponent>(i)) == name) {
            return static_cast<Opponent>(i);
        }
    }
    return std::nullopt;
}

Opponent opponentForLevel(int32_t chosen, bool rising, int32_t level) {
    int32_t tier = std::clamp(chosen, 0, kOpponentCount - 1);
    if (rising) {
        // Every five levels of the campaign the opponent grows by one.
        tier = std::max(tier, std::clamp(level, 0, 19) * kOpponentCount / 20);
    }
    return static_cast<Opponent>(tier);
}

} // namespace game
