#pragma once

#include "mapkit/map_data.h"
#include "state/game_settings.h"
#include "state/level_table.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace game {

/// The state that outlives scenes: countries, campaign position, battle kind, visit counter and settings. One
/// instance per process, created by the first getInstance() and never replaced. Main thread only.
class GameInstance {
public:
    enum class GameMode : int32_t {
        SINGLE_COUNTRY = 0, // the province battle, scene "SingleCountry"
        MULTI_COUNTRY = 1,  // the world battle, scene "MainScene"
    };

    static inline bool TEST_MODE = false; // unattended run through every level with one capture each

private:
    static inline std::unique_ptr<GameInstance> instance;

public:
    // Country records belong to the map kit and live for the process; later scenes read them only for the name.
    const mapkit::Country* choosenCountry = nullptr;
    const mapkit::Country* enemyCountry = nullptr;
    int32_t currentEnemyIndex = 0;
    int32_t amountOfPlayedGames = 0; // campaign screen visits this run; never stored
    GameMode gameMode = GameMode::MULTI_COUNTRY;
    GameSettings gameSettings;
    const mapkit::Country* singleChosenCountry = nullptr;

    /// The 20 levels, each a list of country names; validCountriesForLevel.size() is the number of levels.
    static constexpr const std::array<std::span<const std::string_view>, level_table::kLevelCount>&
        validCountriesForLevel = level_table::kValidCountriesForLevel;
    /// Per level: bases are scaled by 8 × zoomLevels[level].
    static constexpr const std::array<float, level_table::kLevelCount>& zoomLevels = level_table::kZoomLevels;

    int32_t currentLevel = 0; // index into validCountriesForLevel, kept in 0..19

    /// The single instance, created on the first call. Callers keep the reference in a field `gameInstance`.
    static GameInstance& getInstance();

    GameInstance() = default;
    // A copy would silently detach a scene from the shared state.
    GameInstance(const GameInstance&) = delete;
    GameInstance& operator=(const GameInstance&) = delete;

    /// Frames `map` on `level`: sets its viewing window and, for levels 0, 1, 2, 4 and 5, its zoom at once. A level
    /// outside 0..19 gets the fallback window and zoom. `Map` needs setViewingWindow(PlaneRect), setZoomLevel(float).
    template <class Map> static void setCameraPosByLevel(Map& map, int32_t level) {
        const level_table::LevelFraming framing = level_table::levelFraming(level);
        map.setViewingWindow(framing.window);
        if (framing.zoom) {
            map.setZoomLevel(*framing.zoom);
        }
    }

    /// Frames `map` on region `highLevel` (0..6) by its viewing window; the zoom is never touched and any other
    /// value changes nothing.
    template <class Map> static void setCameraPosByHighLevel(Map& map, int32_t highLevel) {
        if (const auto window = level_table::regionFraming(highLevel)) {
            map.setViewingWindow(*window);
        }
    }

    /// The region of `level`: 0 Europe (below 5), 1 North America, 2 Caribbean, 3 South America, 4 Africa,
    /// 5 Middle East, 6 Asia (17 and above).
    static int32_t getHighLevel(int32_t level);
};

} // namespace game
