#pragma once

#include "battle/full_action.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace game {

class Cell;

/// What a policy sees of a battle: the bases and the transfers, copied out, read only.
struct BattleView {
    struct Base {
        int32_t owner = 0; // 0 neutral, 1 the player, 2 the bot
        int32_t amount = 0;
        int32_t production = 0; // units per production tick
        int32_t maxAmount = 0;  // production stops at or above this
        engine::Vec3 position;  // where the base stands
        float scale = 1;        // flight speed factor of its launches
        double nextProduction = 0;
    };
    struct Transfer {
        std::size_t from = 0, to = 0; // indices into `bases`
        int32_t owner = 0;
        int32_t left = 0;                      // still to leave the source
        int32_t inTravel = 0;                  // in the air
        float duration = 0;                    // flight seconds of each unit
        double lastBatch = 0;                  // game time of the last batch
        int32_t production = 0, maxAmount = 0; // the setup a captured target takes
        bool hitting = false;                  // a unit has landed
    };
    double now = 0;
    std::vector<Base> bases;
    std::vector<Transfer> transfers;
    std::vector<Cell*> cells; // the live base of each entry of `bases`

    /// Flight seconds of a launch from base `from` to base `to`, as the rules time it.
    float flightSeconds(std::size_t from, std::size_t to) const;
};

/// Copies the live bases of `allCells` (where they stand: `positionOf`) and the unfinished transfers of `actions`
/// between them.
BattleView viewBattle(const std::vector<engine::Ref<engine::GameObject>>& allCells,
                      const std::vector<std::shared_ptr<FullAction>>& actions,
                      const std::function<engine::Vec3(const Cell&)>& positionOf);

/// The bases' amounts and owners `seconds` from the view's time if nobody launches anything new, stepping the
/// rules every `step` seconds; `extra` launches (source, target) are added as made now.
struct Forecast {
    std::vector<int32_t> amount;
    std::vector<int32_t> owner;
};
Forecast forecastBattle(const BattleView& view, double seconds, double step,
                        const std::vector<std::pair<std::size_t, std::size_t>>& extra = {});

/// The ways a side can choose its launches. The seed bot picks random targets; the greedy one takes the cheapest
/// base it can win (what it holds now plus what it produces during the flight) and defends a base about to fall;
/// the planner forecasts every candidate launch over 20 s and makes the one that leaves its side strongest.
enum class BotPolicy { Seed, Greedy, Planner };

std::string_view policyName(BotPolicy policy);
std::optional<BotPolicy> policyNamed(std::string_view name);

/// How widely the planner looks: its strongest own bases, the nearest bases to each, and the score a launch must
/// gain over making none.
struct PlanLimits {
    std::size_t sources = 4;
    std::size_t targets = 6;
    double minGain = 1;
    /// The share (0..1) of its launches that go astray: the planned source launches at a base drawn at random from
    /// those it does not own, as a hurried player's would.
    float mistakes = 0;
};

/// One launch a policy decided: indices into the view's bases.
struct Launch {
    std::size_t from = 0, to = 0;
};

/// Where a base's units leave and land, as the rules time a flight: its own position.
engine::Vec3 launchPosition(const Cell& cell);

/// The launches `policy` makes for `side` (1 or 2) on `view`, at most `maxLaunches`. Greedy and Planner break
/// near-ties with draws from the engine's seeded stream; Seed is not decided here (see makeBotTurn).
std::vector<Launch> decideLaunches(BotPolicy policy, const BattleView& view, int32_t side, int32_t maxLaunches,
                                   const PlanLimits& limits = {});

/// One turn of `policy` for `side` on a battle: decides on its view and launches from the live bases. Seed plays
/// makeBotTurn (the bot's side only).
void takePolicyTurn(BotPolicy policy, const std::vector<engine::Ref<engine::GameObject>>& allCells,
                    const std::vector<std::shared_ptr<FullAction>>& actions,
                    const std::function<engine::Vec3(const Cell&)>& positionOf, int32_t side, int32_t maxLaunches,
                    const PlanLimits& limits = {});

/// The opponents the player can choose, weakest first: Classic is the seed bot; each later one plays a stronger
/// policy or plays it more often.
enum class Opponent : int32_t { Classic = 0, Tactician = 1, General = 2, Marshal = 3 };
inline constexpr int32_t kOpponentCount = 4;

/// The two battles an opponent plays: over the world's countries, or over the provinces of one country (where the
/// bot starts far stronger than the player, so the tiers need timings of their own).
enum class BattleKind { World, Province };

/// How an opponent plays: its policy, the first turn and the period of its turns (game seconds) and the most
/// launches per turn (0: the battle's own cap for the seed bot).
struct OpponentPlay {
    BotPolicy policy = BotPolicy::Seed;
    float firstTurn = 0;
    float period = 0;
    int32_t maxLaunches = 0;
    PlanLimits limits;
};
OpponentPlay opponentPlay(Opponent opponent, BattleKind battle);
std::string_view opponentName(Opponent opponent);
std::optional<Opponent> opponentNamed(std::string_view name);
/// The opponent a battle plays: the chosen one, raised with the campaign's level (0..19) when `rising` is on.
Opponent opponentForLevel(int32_t chosen, bool rising, int32_t level);

/// A run's own choice of opponent (the tournaments), over the settings; never stored.
inline std::optional<Opponent> opponentOverride;

} // namespace game
