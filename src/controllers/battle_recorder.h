#pragma once

#include "engine/game_object.h"
#include "engine/ref.h"
#include "state/battle_replay.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace game {

class Cell;

/// The base with cell id `id` among `allCells`, or nullptr.
Cell* cellWithId(const std::vector<engine::Ref<engine::GameObject>>& allCells, int32_t id);

/// Keeps the replay of the battle being fought: the battle controllers open it when a battle starts, note each of
/// the player's decisions where the controller takes it (a launch, whether it came from a drag or any other
/// gesture; a province base lifted under the pointer), and close it with the tick and field hash the battle scene
/// was left on. Class-wide, main thread only.
class BattleRecorder {
public:
    BattleRecorder() = delete;

    /// On while a replay runs: nothing is opened or noted, and the battle controllers take no pointer input (the
    /// replay's decisions stand in for it, and a pointer over the field must not lift a base).
    static inline bool replaying = false;
    /// While a province battle is replayed: the tick its clock starts on, whatever its camera does meanwhile (a
    /// screen that changes shape during the flight ends the flight early).
    static inline std::optional<std::uint64_t> replayClockTick;

    /// Opens the replay of a battle whose scene started this tick; `replay` carries the battle's kind, field and
    /// settings, and the run's seed, stream, start tick and screen are filled in here. A replay still open is
    /// dropped.
    static void begin(BattleReplay replay);
    /// The player's base `source` sends its units to `target` now. `late`: decided among the per-tick updates
    /// rather than the map's pointer events.
    static void launch(const Cell& source, const Cell& target, bool late = false);
    /// The battle's clock starts now (a province battle's once its camera has settled).
    static void clockStarts();
    /// A scripted player's turn took `count` random draws now, among the per-tick updates.
    static void draws(std::uint64_t count);
    /// The province battle lifts `base` under the pointer now.
    static void lift(const Cell& base);
    /// Closes the open replay with the ticks completed and the current field hash, and returns it (nullopt when
    /// none is open).
    static std::optional<BattleReplay> finish();
    /// Forgets the open replay (a field replaced in place, which a replay cannot start from).
    static void drop();
    static bool recording() { return current_.has_value(); }

private:
    static inline std::optional<BattleReplay> current_;
};

} // namespace game
