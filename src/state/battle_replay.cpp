/*
 * Builds a replay's list line from its tick range and its place.
 */
#include "state/battle_replay.h"

#include "engine/time.h"

#include <cstdio>

namespace game {

std::string BattleReplay::summary() const {
    // The ticks are unsigned, so an end before the start would wrap to a huge length; it counts as
    // 0 instead.
    const std::uint64_t ticks = endTick > startTick ? endTick - startTick : 0;
    // The cast drops fractions of a second.
    const auto seconds = static_cast<std::uint64_t>(static_cast<double>(ticks) * engine::kTickSeconds);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    const std::string where =
        province ? "Province battle in " + provinceCountry : "World battle, level " + std::to_string(level + 1);
    return where + ", " + clock;
}

} // namespace game
