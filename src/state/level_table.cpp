/*
 * Answers lookups by level or region number from constant tables: how the camera frames a level,
 * what its part of the world is called, and which window a region gets. The tables are indexed
 * directly by the number, so the order of their rows is the numbering itself. Each function tests
 * the range first and has its own answer for a number outside it: a fallback framing, an empty
 * name or no window.
 */
#include "state/level_table.h"

namespace game::level_table {

namespace {

// Level 3 and levels 6 to 19 carry no zoom: levelFraming(3) gives a window alone, while
// levelFraming(4) also gives kZoomLevels[4], 0.1066667. Rows must stay in level order, and a
// missing row would still compile, leaving a default entry at the end of the array.
constexpr std::array<LevelFraming, kLevelCount> kLevelFramings{{
    {{-0.06f, 0.19f, 0.14f, 0.14f}, kZoomLevels[0]},   {{0.0f, 0.29f, 0.11f, 0.11f}, kZoomLevels[1]},
    {{0.015f, 0.25f, 0.06f, 0.06f}, kZoomLevels[2]},   {{0.03f, 0.22f, 0.044f, 0.044f}, std::nullopt},
    {{0.04f, 0.198f, 0.12f, 0.12f}, kZoomLevels[4]},   {{-0.45f, 0.09f, 0.37f, 0.37f}, kZoomLevels[5]},
    {{-0.237f, 0.085f, 0.055f, 0.055f}, std::nullopt}, {{-0.28f, 0.037f, 0.07f, 0.07f}, std::nullopt},
    {{-0.245f, -0.03f, 0.1f, 0.1f}, std::nullopt},     {{-0.35f, -0.3f, 0.3f, 0.3f}, std::nullopt},
    {{-0.1f, 0.025f, 0.19f, 0.19f}, std::nullopt},     {{-0.01f, 0.01f, 0.18f, 0.18f}, std::nullopt},
    {{0.01f, -0.1f, 0.13f, 0.13f}, std::nullopt},      {{0.03f, -0.2f, 0.16f, 0.16f}, std::nullopt},
    {{0.09f, 0.157f, 0.055f, 0.055f}, std::nullopt},   {{0.09f, 0.07f, 0.11f, 0.11f}, std::nullopt},
    {{0.073f, 0.14f, 0.11f, 0.11f}, std::nullopt},     {{0.14f, 0.19f, 0.11f, 0.11f}, std::nullopt},
    {{0.145f, 0.05f, 0.25f, 0.25f}, std::nullopt},     {{0.21f, 0.045f, 0.13f, 0.13f}, std::nullopt},
}};

// The window is that of region 0, but a zoom comes with it, so an unknown level changes the zoom
// as well.
constexpr LevelFraming kFallbackFraming{{-0.03f, 0.2f, 0.2f, 0.21f}, 0.1866666f};

constexpr int kRegionCount = 7;
constexpr std::array<mapkit::PlaneRect, kRegionCount> kRegionWindows{{
    {-0.03f, 0.2f, 0.2f, 0.21f},
    {-0.45f, 0.04f, 0.42f, 0.42f},
    {-0.28f, 0.04f, 0.1f, 0.1f},
    {-0.4f, -0.31f, 0.38f, 0.38f},
    {-0.1f, -0.19f, 0.4f, 0.4f},
    {0.09f, 0.06f, 0.2f, 0.2f},
    {0.145f, 0.05f, 0.25f, 0.25f},
}};

} // namespace

// The names are literals, so the returned view stays valid for the whole run.
std::string_view levelRegionName(int32_t level) {
    static constexpr std::array<std::string_view, kLevelCount> kNames{"Western Europe",
                                                                      "The Nordics and the Baltics",
                                                                      "Central Europe",
                                                                      "The Balkans",
                                                                      "Eastern Europe",
                                                                      "North America",
                                                                      "The Caribbean",
                                                                      "Central America",
                                                                      "Northern South America",
                                                                      "Southern South America",
                                                                      "West Africa",
                                                                      "The Sahara and the Sahel",
                                                                      "Central Africa",
                                                                      "Southern Africa",
                                                                      "The Levant",
                                                                      "Arabia",
                                                                      "The Caucasus and Iran",
                                                                      "Central Asia",
                                                                      "South and East Asia",
                                                                      "South-East Asia"};
    // The signed test has to precede the cast: -1 turned into std::size_t would be a huge index.
    if (level < 0 || level >= kLevelCount) {
        return {};
    }
    return kNames[static_cast<std::size_t>(level)];
}

LevelFraming levelFraming(int32_t level) {
    if (level < 0 || level >= kLevelCount) {
        return kFallbackFraming;
    }
    return kLevelFramings[static_cast<std::size_t>(level)];
}

std::optional<mapkit::PlaneRect> regionFraming(int32_t highLevel) {
    // There is no fallback here, unlike in levelFraming: region 7 gives nullopt and the caller
    // decides what to show.
    if (highLevel < 0 || highLevel >= kRegionCount) {
        return std::nullopt;
    }
    return kRegionWindows[static_cast<std::size_t>(highLevel)];
}

} // namespace game::level_table
