/*
 * Pins the level tables and the camera framing chosen from them, without a real map. The table
 * tests check country names, zoom values and the mapping from level to region. The framing tests
 * pass a FakeMap to GameInstance, then compare the recorded calls, in order, with literal
 * rectangles or with what level_table::levelFraming returns. Floats are compared exactly
 * throughout, so changing a table value means changing the expected one too.
 */
#include "state/game_instance.h"
#include "state/level_table.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace game {
namespace {

// The level goes straight to an array index with no range check, so callers must pass 0 to 19. A
// negative level would turn into a huge std::size_t.
bool contains(int level, std::string_view name) {
    const auto names = GameInstance::validCountriesForLevel[static_cast<std::size_t>(level)];
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(LevelTable, TwentyLevelsOf143Names) {
    ASSERT_EQ(GameInstance::validCountriesForLevel.size(), 20u);
    const std::size_t expectedCounts[20] = {12, 7, 5, 8, 8, 4, 5, 7, 5, 7, 16, 10, 9, 6, 5, 6, 5, 5, 5, 8};
    std::size_t total = 0;
    // A multiset keeps a name once for each level that lists it. The 143 entries shrink to 141
    // distinct names because Austria and Turkey are each listed twice.
    std::multiset<std::string_view> all;
    for (std::size_t level = 0; level < 20; ++level) {
        SCOPED_TRACE(level);
        const auto names = GameInstance::validCountriesForLevel[level];
        EXPECT_EQ(names.size(), expectedCounts[level]);
        // A set drops repeats, so equal sizes mean that no name occurs twice within this level.
        EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), names.size()) << "no repeats";
        total += names.size();
        all.insert(names.begin(), names.end());
    }
    EXPECT_EQ(total, 143u);
    EXPECT_EQ(std::set<std::string_view>(all.begin(), all.end()).size(), 141u);
    EXPECT_EQ(all.count("Austria"), 2u);
    EXPECT_EQ(all.count("Turkey"), 2u);
}

TEST(LevelTable, SharedCountriesAndLevelTen) {
    EXPECT_TRUE(contains(0, "Austria"));
    EXPECT_TRUE(contains(2, "Austria"));
    EXPECT_TRUE(contains(4, "Turkey"));
    EXPECT_TRUE(contains(16, "Turkey"));
    const auto africaWest = GameInstance::validCountriesForLevel[10];
    ASSERT_EQ(africaWest.size(), 16u);
    EXPECT_EQ(africaWest.front(), "Morocco");
    EXPECT_EQ(africaWest.back(), "Tunisia");
    EXPECT_EQ(GameInstance::validCountriesForLevel[12][1], "Republic of Congo");
    EXPECT_FALSE(contains(0, "austria")) << "names compare case-sensitively";
}

TEST(LevelTable, ZoomLevelsAreTheNearestFloats) {
    // Every value pinned: each sets a level's base size and, for five levels, its camera zoom.
    const float expected[] = {0.1244445f, 0.0977777f, 0.0533333f, 0.0406635f, 0.1066667f, 0.3288889f, 0.0488889f,
                              0.0622222f, 0.0888889f, 0.2666667f, 0.1755924f, 0.14f,      0.1155556f, 0.1155556f,
                              0.0488889f, 0.0977777f, 0.0977777f, 0.0977777f, 0.2222222f, 0.1f};
    // Fatal on purpose: the loop below indexes zoomLevels by the length of the expected array, and
    // a shorter table would be read past its end.
    ASSERT_EQ(GameInstance::zoomLevels.size(), std::size(expected));
    for (std::size_t level = 0; level < std::size(expected); ++level) {
        EXPECT_EQ(GameInstance::zoomLevels[level], expected[level]) << "level " << level;
    }
}

TEST(LevelTable, HighLevelOfEveryKindOfLevel) {
    // The cases sit mostly at the edges of the ranges: 4 is still region 0 and 5 is region 1, 13
    // is region 4 and 14 is region 5. Levels below 0 fall into region 0 and levels past 19 into
    // region 6. The last case is the smallest int, written as a subtraction because 2147483648
    // does not fit in an int.
    const struct {
        int level;
        int region;
    } cases[] = {{-3, 0}, {4, 0},  {5, 1},  {6, 2},  {7, 2},  {8, 3},  {9, 3}, {10, 4},
                 {13, 4}, {14, 5}, {16, 5}, {17, 6}, {19, 6}, {25, 6}, {0, 0}, {-2147483647 - 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(GameInstance::getHighLevel(c.level), c.region);
    }
}

// One recorded call. Only the member that matches kind carries a value: a Window call leaves zoom
// at 0, and a Zoom call leaves window value-initialised.
struct Call {
    enum Kind { Window, Zoom } kind;
    mapkit::PlaneRect window;
    float zoom = 0;
};

/// Records what the framing asks of the map.
struct FakeMap {
    // Calls are kept in the order they arrive, so a test can check the sequence as well as the
    // values.
    std::vector<Call> calls;
    void setViewingWindow(mapkit::PlaneRect window) { calls.push_back({Call::Window, window}); }
    void setZoomLevel(float zoom) { calls.push_back({Call::Zoom, {}, zoom}); }
};

// A failed ASSERT here returns from this helper only; the calling test carries on. Callers index
// into calls themselves, so they must check its size first.
void expectWindow(const Call& call, mapkit::PlaneRect expected) {
    ASSERT_EQ(call.kind, Call::Window);
    EXPECT_EQ(call.window.x, expected.x);
    EXPECT_EQ(call.window.y, expected.y);
    EXPECT_EQ(call.window.width, expected.width);
    EXPECT_EQ(call.window.height, expected.height);
}

TEST(LevelFraming, LevelThreeSetsOnlyTheWindow) {
    FakeMap map;
    GameInstance::setCameraPosByLevel(map, 3);
    ASSERT_EQ(map.calls.size(), 1u);
    expectWindow(map.calls[0], {0.03f, 0.22f, 0.044f, 0.044f});
}

TEST(LevelFraming, LevelOutsideTheTableTakesTheFallbackWindowAndZoom) {
    for (int level : {20, -1, 1000}) {
        SCOPED_TRACE(level);
        FakeMap map;
        GameInstance::setCameraPosByLevel(map, level);
        // The window comes first and the zoom second, and the order is part of what is checked.
        ASSERT_EQ(map.calls.size(), 2u);
        expectWindow(map.calls[0], {-0.03f, 0.2f, 0.2f, 0.21f});
        EXPECT_EQ(map.calls[1].kind, Call::Zoom);
        EXPECT_EQ(map.calls[1].zoom, 0.1866666f);
    }
}

TEST(LevelFraming, ZoomOnlyForLevelsZeroOneTwoFourFiveAndEqualToZoomLevels) {
    for (int level = 0; level < 20; ++level) {
        SCOPED_TRACE(level);
        const level_table::LevelFraming framing = level_table::levelFraming(level);
        EXPECT_EQ(framing.window.width, framing.window.height) << "level windows are square";
        // True for 0, 1, 2, 4 and 5. Level 3 is the gap, which is why the test above expects a
        // single call from it.
        const bool zooms = level <= 2 || level == 4 || level == 5;
        // Fatal, so the optional is dereferenced below only when it holds a zoom.
        ASSERT_EQ(framing.zoom.has_value(), zooms);
        if (zooms) {
            EXPECT_EQ(*framing.zoom, GameInstance::zoomLevels[static_cast<std::size_t>(level)]);
        }
    }
    const auto level0 = level_table::levelFraming(0).window;
    EXPECT_EQ(level0.x, -0.06f);
    EXPECT_EQ(level0.y, 0.19f);
    EXPECT_EQ(level0.width, 0.14f);
}

TEST(RegionFraming, RegionsOutsideZeroToSixChangeNothing) {
    for (int region : {7, -1, 100}) {
        SCOPED_TRACE(region);
        FakeMap map;
        GameInstance::setCameraPosByHighLevel(map, region);
        EXPECT_TRUE(map.calls.empty());
    }
}

TEST(RegionFraming, RegionsSetTheWindowAndNeverTheZoom) {
    for (int region = 0; region < 7; ++region) {
        SCOPED_TRACE(region);
        FakeMap map;
        GameInstance::setCameraPosByHighLevel(map, region);
        ASSERT_EQ(map.calls.size(), 1u);
        EXPECT_EQ(map.calls[0].kind, Call::Window);
    }
    FakeMap europe;
    GameInstance::setCameraPosByHighLevel(europe, 0);
    // Region 0 shares the fallback window that levels outside the table get, here asked for as
    // level 20, but without the fallback's zoom.
    expectWindow(europe.calls[0], level_table::levelFraming(20).window);
    FakeMap asia;
    GameInstance::setCameraPosByHighLevel(asia, 6);
    expectWindow(asia.calls[0], level_table::levelFraming(18).window);
    FakeMap africa;
    // Goes through getHighLevel to join the two steps: level 12 lies between 10 and 13, which both
    // map to region 4, and that region's window is then expected.
    GameInstance::setCameraPosByHighLevel(africa, GameInstance::getHighLevel(12));
    expectWindow(africa.calls[0], {-0.1f, -0.19f, 0.4f, 0.4f});
}

} // namespace
} // namespace game
