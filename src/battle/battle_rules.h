#pragma once

#include <cstdint>

namespace game::rules {

/// The timings of the battle rules, in one place: the bases and transfers run by them, and a forecast of a battle
/// reads the same numbers, so the two cannot drift apart.
inline constexpr float kFirstProduction = 1.0f;  // seconds from a base's creation to its first production tick
inline constexpr float kProductionPeriod = 0.6f; // seconds between production ticks
inline constexpr float kUnitsPerSecond = 10.0f;  // units a transfer takes from its source per second
inline constexpr int32_t kMinBatch = 3;          // a batch leaves once this many are due, or all that are left
inline constexpr float kTravelSpeed = 2.5f;      // world units per second at scale 1
inline constexpr float kReachPerScale = 0.2f;    // a projectile lands this close to its aim point, times the scale

} // namespace game::rules
