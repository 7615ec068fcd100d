#include "engine/scene_access.h"
#include "fixtures/base_corrections.h"
#include "mapkit/world_map.h"
#include "state/game_instance.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace game {
namespace {

bool inside(mapkit::PlanePoint p, const mapkit::PlaneRect& r) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

/// A fresh scene with the real world map, as every battle scene starts: no window, zoom 1, 1280 × 720.
class MapFramingTest : public ::testing::Test {
protected:
    MapFramingTest() : map(mapkit::WorldMap::create()) { engine::internal::SceneAccess::startPending(scene); }
    engine::Scene scene;
    mapkit::WorldMap& map;
};

TEST_F(MapFramingTest, EveryBaseOfEveryLevelIsInsideItsWindowAndOnScreen) {
    ASSERT_GT(map.countryCount(), 150) << "the baked map asset is missing";
    for (int level = 0; level < static_cast<int>(GameInstance::validCountriesForLevel.size()); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Every level starts from a new map, so levels without a zoom of their own start from zoom 1.
        map.setZoomLevel(1);
        GameInstance::setCameraPosByLevel(map, level);
        mapkit::PlaneRect window = map.viewingWindow();
        mapkit::MapView::Frame frame = map.viewFrame();
        float halfWidth = frame.viewHeight * scene.camera().aspect() * 0.5f / mapkit::WorldMap::kWidth;
        float halfHeight = frame.viewHeight * 0.5f / mapkit::WorldMap::kHeight;
        mapkit::PlaneRect view{frame.center.x - halfWidth, frame.center.y - halfHeight, 2 * halfWidth, 2 * halfHeight};
        // Along each axis the view stays inside the window, or holds all of it where it is the larger.
        auto check = [](float low, float size, float windowLow, float windowSize) {
            if (size <= windowSize + 1e-5f) {
                EXPECT_GE(low, windowLow - 1e-5f);
                EXPECT_LE(low + size, windowLow + windowSize + 1e-5f);
            } else {
                EXPECT_NEAR(low + size / 2, windowLow + windowSize / 2, 1e-5f);
            }
        };
        check(view.x, view.width, window.x, window.width);
        check(view.y, view.height, window.y, window.height);

        for (std::string_view name : GameInstance::validCountriesForLevel[static_cast<std::size_t>(level)]) {
            SCOPED_TRACE(std::string(name));
            const mapkit::Country* country = map.getCountry(name);
            ASSERT_NE(country, nullptr);
            mapkit::PlanePoint base = country->centre;
            if (auto it = kBaseCorrections.find(std::string(name)); it != kBaseCorrections.end()) {
                base.x += it->second.x;
                base.y += it->second.y;
            }
            EXPECT_TRUE(inside(base, window)) << base.x << ", " << base.y;
            EXPECT_TRUE(inside(base, view))
                << base.x << ", " << base.y << " view " << view.x << ".." << view.x + view.width;
        }
    }
}

TEST_F(MapFramingTest, LevelAndRegionFramingOnARealMap) {
    GameInstance::setCameraPosByLevel(map, 0);
    EXPECT_NEAR(scene.camera().viewHeight, 14.0f, 1e-3f); // 0.1244445 of 112.5: exactly the window's height

    GameInstance::setCameraPosByLevel(map, 3);
    mapkit::PlaneRect w = map.viewingWindow();
    EXPECT_FLOAT_EQ(w.x, 0.03f);
    EXPECT_FLOAT_EQ(w.y, 0.22f);
    EXPECT_FLOAT_EQ(w.width, 0.044f);
    EXPECT_FLOAT_EQ(w.height, 0.044f);
    EXPECT_FLOAT_EQ(map.zoomLevel(), 0.1244445f);                 // level 3 sets no zoom
    EXPECT_NEAR(scene.camera().viewHeight, 8.8f * 9 / 16, 1e-3f); // capped: the whole window is in view

    GameInstance::setCameraPosByLevel(map, 20);
    w = map.viewingWindow();
    EXPECT_FLOAT_EQ(w.x, -0.03f);
    EXPECT_FLOAT_EQ(w.y, 0.2f);
    EXPECT_FLOAT_EQ(w.width, 0.2f);
    EXPECT_FLOAT_EQ(w.height, 0.21f);
    EXPECT_FLOAT_EQ(map.zoomLevel(), 0.1866666f);

    engine::Vec2 centre = scene.camera().center;
    float height = scene.camera().viewHeight;
    for (int region : {7, -1}) {
        SCOPED_TRACE(region);
        GameInstance::setCameraPosByHighLevel(map, region);
        EXPECT_FLOAT_EQ(map.viewingWindow().x, -0.03f);
        EXPECT_FLOAT_EQ(map.viewingWindow().height, 0.21f);
        EXPECT_FLOAT_EQ(map.zoomLevel(), 0.1866666f);
        EXPECT_EQ(scene.camera().center, centre);
        EXPECT_EQ(scene.camera().viewHeight, height);
    }
}

// Countries across ±180° are framed on their main region's side; the others on all their regions.
TEST_F(MapFramingTest, ACountryAcrossTheAntimeridianIsFramedOnItsMainSide) {
    struct Case {
        const char* name;
        bool east; // the side the camera flies to
        float maxZoom;
    };
    const Case cases[] = {
        {"Russia", true, 0.6f},  {"United States of America", false, 0.6f},
        {"Fiji", true, 0.05f},   {"New Zealand", true, 0.2f},
        {"Germany", true, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int index = map.getCountryIndex(c.name);
        const float zoom = map.getZoomExtents(index, false);
        EXPECT_LT(zoom, c.maxZoom);
        ASSERT_TRUE(map.flyToCountry(index, 0, zoom));
        EXPECT_EQ(map.viewFrame().center.x > 0, c.east) << map.viewFrame().center.x;
    }
}

} // namespace
} // namespace game
