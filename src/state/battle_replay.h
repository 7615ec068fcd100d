#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

/// One decision of the player's that changed the battle, at the tick it was taken. Bases are named by their cell
/// id (1, 2, 3, ... in creation order).
struct ReplayEvent {
    enum class Kind : int32_t {
        Launch = 0,     // the player's base `source` sent its units to `target`, among the map's pointer events
        LateLaunch = 1, // the same, decided among the per-tick updates before the battle's own (a scripted player)
        Lift = 2,       // the province battle lifted base `target` under the pointer (the lifted one before drops)
        LateDraws = 3,  // a scripted player's turn took `target` random draws among the updates (source 0)
    };
    std::uint64_t tick = 0;
    Kind kind = Kind::Launch;
    int32_t source = 0; // 0 for a lift
    int32_t target = 0;

    friend bool operator==(const ReplayEvent&, const ReplayEvent&) = default;
};

/// What re-runs one battle on the same ticks and draws it had: its kind and field, the settings its rules read, the
/// player's decisions, and the tick and field hash it ended on.
struct BattleReplay {
    bool province = false;       // the province battle ("SingleCountry"); else the world battle ("MainScene")
    int32_t level = 0;           // the world battle's campaign level
    std::string ownCountry;      // the player's country
    std::string enemyCountry;    // the bot's flag
    std::string provinceCountry; // the province battle's country
    int32_t enemyDifficultyLevel = 0;
    int32_t enemyInitialAmount = 50; // the bot's starting base
    int32_t enemyProductionSpeed = 3;
    int32_t enemyMaxAmount = 50;
    int32_t selectedWeapon = 0;
    int32_t opponentLevel = 0; // the settings' opponent and whether the campaign raised it
    bool risingOpponents = false;
    int32_t opponent = 0;  // how the bot played, as the battle resolved it
    int32_t viewWidth = 0; // the screen the battle was fought on, pixels (a province field is sized to its shape)
    int32_t viewHeight = 0;
    std::uint32_t seed = 0;      // the run's random seed
    std::uint64_t stream = 0;    // the random stream of that seed the battle drew from
    std::uint64_t startTick = 0; // the battle scene's first tick
    std::uint64_t clockTick = 0; // the tick the battle's clock started on (a province battle's waits for its camera)
    std::uint64_t endTick = 0;   // ticks completed when the battle scene was left
    std::uint64_t endHash = 0;   // the field hash then
    std::vector<ReplayEvent> events; // in the order they were taken

    friend bool operator==(const BattleReplay&, const BattleReplay&) = default;

    /// One line for a list: "World battle, level 3, 1:42" or "Province battle in Ghana, 0:57".
    std::string summary() const;
};

} // namespace game
