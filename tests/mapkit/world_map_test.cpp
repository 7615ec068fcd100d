/*
 * Tests the WorldMap's lookups, surfaces, view control, markers and pointer events in a scene
 * without a renderer. Points on the plane are turned into screen positions by the scene's camera,
 * queued as input events and handed to the map by frame(), so the whole path from pixel to country
 * is covered. An EventLog collects the map's signals as text, which lets a test compare their
 * order as well as their content. The input queue is shared by the whole process, so the fixture
 * resets it before and after each test.
 */
#include "engine/colliders.h"
#include "engine/input.h"
#include "engine/scene_access.h"
#include "fixtures/map_fixture.h"
#include "mapkit/world_map.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mapkit {
namespace {

using engine::Color;
using engine::PointerEvent;

/// A scene holding one WorldMap over the three-country fixture, started like on the first frame.
class WorldMapTest : public ::testing::Test {
protected:
    WorldMapTest() : map(WorldMap::create(testing::threeCountryMap())) {
        engine::Input::reset();
        engine::internal::SceneAccess::startPending(scene);
    }
    ~WorldMapTest() override { engine::Input::reset(); }

    engine::Vec2 screenOf(PlanePoint p) { return scene.camera().worldToScreen(map.planeToWorld(p)); }
    // Only queues the event; frame() delivers it. The position is computed with the camera as it
    // stands now, so the view has to be moved before events are queued.
    void pointer(PointerEvent::Type type, PlanePoint p, int button = 0, bool overUi = false) {
        engine::Input::events().push_back({type, screenOf(p), button, overUi});
    }
    /// One frame's pointer dispatch.
    void frame() {
        engine::internal::SceneAccess::runEarlyUpdates(scene);
        // The queue is not emptied by the dispatch itself as far as a test may rely on; clearing
        // it here keeps one frame's events out of the next.
        engine::Input::events().clear();
    }

    // Has to be declared before map: members are built in this order, and create() runs in the
    // initialiser list, when the scene must already exist.
    engine::Scene scene;
    WorldMap& map;
};

TEST_F(WorldMapTest, LooksCountriesAndProvincesUpByNameIndexAndRecord) {
    EXPECT_EQ(WorldMap::current(), &map);
    EXPECT_EQ(map.countryCount(), 4);
    EXPECT_EQ(map.getCountryIndex("Beta"), 1);
    EXPECT_EQ(map.getCountryIndex("beta"), -1); // exact, case-sensitive
    EXPECT_EQ(map.getCountryIndex("Nowhere"), -1);
    const Country* gamma = map.getCountry("Gamma");
    ASSERT_NE(gamma, nullptr);
    EXPECT_EQ(map.getCountryIndex(gamma), 2);
    EXPECT_EQ(map.getCountry(2), gamma);
    EXPECT_EQ(map.getCountry(-1), nullptr);
    EXPECT_EQ(map.getCountry(4), nullptr);
    // The cast selects the overload that takes a record and not the one that takes a name.
    EXPECT_EQ(map.getCountryIndex(static_cast<const Country*>(nullptr)), -1);

    auto betaProvinces = map.provincesOf(*map.getCountry("Beta"));
    ASSERT_EQ(betaProvinces.size(), 2u);
    // An id comes from the map's data and is not an index: id 102 sits at index 1. There are three
    // provinces, so index 3 below is the first one out of range.
    EXPECT_EQ(betaProvinces[1]->id, 102);
    EXPECT_EQ(map.getProvinceIndex(betaProvinces[1]), 1);
    EXPECT_EQ(map.getProvince(1), betaProvinces[1]);
    EXPECT_EQ(map.getProvince(3), nullptr);
}

TEST_F(WorldMapTest, ARecordOfAnotherMapInstanceIsFoundByItsName) {
    // These records are from a second copy of the data, so their addresses say nothing about a
    // position in this map's own lists.
    auto other = testing::threeCountryMap();
    EXPECT_EQ(map.getCountryIndex(&other->countries[2]), 2);
    EXPECT_EQ(map.getProvinceIndex(&other->provinces[2]), 2);
}

TEST_F(WorldMapTest, HiddenCountriesAndTheirProvincesTakeNoHits) {
    EXPECT_EQ(map.getCountryAt({0.05f, 0}), map.getCountry("Beta"));
    EXPECT_EQ(map.getProvinceAt({0.05f, 0})->id, 102);
    // Province 201 is not one of Beta's, so it has to take hits before and after Beta is hidden.
    EXPECT_EQ(map.getProvinceAt({0.16f, 0.06f})->id, 201);
    map.setHidden(1, true);
    EXPECT_TRUE(map.isHidden(1));
    EXPECT_EQ(map.getCountryAt({0.05f, 0}), nullptr);
    EXPECT_EQ(map.getProvinceAt({0.05f, 0}), nullptr);
    EXPECT_EQ(map.getProvinceAt({0.16f, 0.06f})->id, 201);
    map.setHidden(1, false);
    EXPECT_EQ(map.getProvinceAt({-0.05f, 0})->id, 101);
}

TEST_F(WorldMapTest, PaintingRecordsTheLastSurfaceAndRefusesUnknownEntities) {
    const Color grey{0.8f, 0.8f, 0.8f, 1};
    const Color tint{0.99f, 1, 1, 1};
    EXPECT_FALSE(map.surfaceOf(0)->painted);
    EXPECT_TRUE(map.setCountrySurface("Alpha", true, grey));
    EXPECT_EQ(map.surfaceOf(0)->color, grey);
    EXPECT_TRUE(map.surfaceOf(0)->painted);
    EXPECT_EQ(map.surfaceOf(0)->texture, nullptr);

    // Stands for a texture without a renderer. The address is only stored and compared, never
    // read, and the empty deleter keeps shared_ptr from freeing memory that was never allocated.
    auto texture = std::shared_ptr<engine::Texture>(reinterpret_cast<engine::Texture*>(0x10), [](engine::Texture*) {});
    EXPECT_TRUE(map.setCountrySurface(2, true, tint, texture, true));
    EXPECT_EQ(map.surfaceOf(2)->texture, texture);
    EXPECT_TRUE(map.surfaceOf(2)->allRegions);
    EXPECT_TRUE(map.setProvinceSurface(1, true, tint, texture, false));
    EXPECT_EQ(map.provinceSurfaceOf(1)->texture, texture);
    EXPECT_FALSE(map.provinceSurfaceOf(1)->allRegions);
    EXPECT_TRUE(map.setProvinceSurface(map.getProvince(0), true, grey));
    EXPECT_EQ(map.provinceSurfaceOf(0)->color, grey);

    // A plain colour afterwards replaces the flag.
    EXPECT_TRUE(map.setCountrySurface(2, true, grey));
    EXPECT_EQ(map.surfaceOf(2)->texture, nullptr);

    EXPECT_FALSE(map.setCountrySurface("Nowhere", true, grey));
    EXPECT_FALSE(map.setCountrySurface(9, true, grey));
    EXPECT_FALSE(map.setProvinceSurface(-1, true, grey));
    EXPECT_FALSE(map.setProvinceSurface(static_cast<const Province*>(nullptr), true, grey));
    // A query for an unknown index gives null where the setters give false, so callers have to
    // check before they dereference.
    EXPECT_EQ(map.surfaceOf(9), nullptr);

    EXPECT_TRUE(map.setCountryOutline(1, true, nullptr, 0.02f, Color{0, 0, 0, 1}));
    EXPECT_TRUE(map.outlineOf(1)->visible);
    EXPECT_FLOAT_EQ(map.outlineOf(1)->width, 0.02f);
    EXPECT_FALSE(map.setCountryOutline(-3, true, nullptr, 0.02f, Color{}));
}

TEST_F(WorldMapTest, BlinkingNeedsAKnownCountryAndAPositiveDuration) {
    EXPECT_TRUE(map.blinkCountry("Beta", Color{1, 0, 0, 1}, Color{0, 0, 1, 1}, 2.0f, 2.0f));
    EXPECT_TRUE(map.isBlinking(1));
    EXPECT_EQ(map.blinkColor(1), (Color{1, 0, 0, 1})); // no time has passed: the first colour
    EXPECT_FALSE(map.blinkCountry("Nowhere", Color{}, Color{}, 2.0f, 2.0f));
    // A blink without duration is refused outright, so Gamma does not even count as blinking for a
    // moment.
    EXPECT_FALSE(map.blinkCountry("Gamma", Color{}, Color{}, 0.0f, 2.0f));
    EXPECT_FALSE(map.isBlinking(2));
}

TEST_F(WorldMapTest, LabelChangesAreKeptUntilRedraw) {
    // The pointer leads to the map's own settings, so edits are seen by the next call without
    // being written back. redraw() then only marks the cache as out of date.
    LabelSettings* label = map.labelSettings(2);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->visible);
    label->fontSizeOverride = true;
    label->fontSize = 0.6f;
    label->offset.x += -0.17f;
    EXPECT_FLOAT_EQ(map.labelSettings(2)->offset.x, -0.17f);
    EXPECT_EQ(map.labelSettings(7), nullptr);
    map.redraw();
    EXPECT_TRUE(map.cacheDirty());
}

TEST_F(WorldMapTest, TheViewingWindowDrivesTheSceneCamera) {
    map.setViewingWindow({-0.06f, 0.19f, 0.14f, 0.14f});
    // 0.1244445 × 112.5 gives the window's 14 units of height. The centre is the window's middle,
    // (0.01, 0.26) on the plane, and the camera holds it in world units as (2, 26).
    map.setZoomLevel(0.1244445f);
    EXPECT_NEAR(scene.camera().viewHeight, 14.0f, 1e-3f);
    EXPECT_NEAR(scene.camera().center.x, 0.01f * 200, 1e-3f);
    EXPECT_NEAR(scene.camera().center.y, 0.26f * 100, 1e-3f);

    // A new window re-centres; the one in force again changes nothing.
    map.setViewingWindow({0.03f, 0.22f, 0.044f, 0.044f});
    // The zoom level keeps the value that was asked for even though the new window caps the view:
    // 14 units are wanted, but 8.8 × 9 / 16 = 4.95 already show the whole window.
    EXPECT_FLOAT_EQ(map.zoomLevel(), 0.1244445f);
    EXPECT_NEAR(scene.camera().viewHeight, 8.8f * 9 / 16, 1e-3f); // capped: the whole window is in view
    EXPECT_NEAR(scene.camera().center.x, 0.052f * 200, 1e-3f);
    map.setViewingWindow({0.03f, 0.22f, 0.044f, 0.044f});
    EXPECT_NEAR(scene.camera().center.x, 0.052f * 200, 1e-3f);

    // Bad values are refused and leave the view as it was.
    map.setViewingWindow({0, 0, 0, 0.1f});
    map.setZoomLevel(-1);
    map.setZoomLevel(std::nanf(""));
    EXPECT_FLOAT_EQ(map.viewingWindow().width, 0.044f);
    EXPECT_FLOAT_EQ(map.zoomLevel(), 0.1244445f);
}

TEST_F(WorldMapTest, TheViewFollowsAResizedWindow) {
    map.setViewingWindow({-0.06f, 0.19f, 0.14f, 0.14f});
    map.setZoomLevel(1);
    // At 400 × 800 the aspect is 0.5, and 28 / 0.5 = 56. At 10:1 the width needs only 2.8, so the
    // height of 14 wins.
    scene.camera().setViewport(400, 800); // portrait: the window's 28 units of width need 56 of height
    // The map takes up a changed viewport in its early update, so the camera is right only after a
    // frame.
    frame();
    EXPECT_NEAR(scene.camera().viewHeight, 56.0f, 1e-3f);
    scene.camera().setViewport(2000, 200); // 10:1: the window's height decides
    frame();
    EXPECT_NEAR(scene.camera().viewHeight, 14.0f, 1e-3f);
    scene.camera().setViewport(1280, 720);
}

TEST_F(WorldMapTest, ZoomExtentsFitTheCountry) {
    // Beta is 0.2 × 0.2 of the plane: 40 × 20 world units; at 16:9 its width binds (40 / 1.78 = 22.5 high).
    EXPECT_NEAR(map.getZoomExtents(1, false), 22.5f / 112.5f, 1e-4f);
    // Alpha's island, far away, widens the extents unless only the main region counts.
    EXPECT_NEAR(map.getZoomExtents(0, true), 22.5f / 112.5f, 1e-4f);
    EXPECT_GT(map.getZoomExtents(0, false), map.getZoomExtents(0, true));
    // An unknown country gives the zoom of the whole map, so the result can still be passed on as
    // a zoom.
    EXPECT_FLOAT_EQ(map.getZoomExtents(42, false), 1.0f);
    // With a duration of 0 the camera is already at its target when the call returns; no frame is
    // run before the checks.
    EXPECT_TRUE(map.flyToCountry(1, 0.0f, 0.2f));
    EXPECT_NEAR(scene.camera().viewHeight, 0.2f * 112.5f, 1e-3f);
    EXPECT_NEAR(scene.camera().center.x, 0.0f, 1e-3f);
    EXPECT_FALSE(map.flyToCountry(-1, 1.5f, 0.2f));
}

TEST_F(WorldMapTest, MarkersSitAtTheirPointAndScaleInMapWidths) {
    engine::GameObject& marker = map.addMarker2DSprite(engine::Sprite{}, {0.1f, 0.2f, 0}, 0.01f, false, false);
    EXPECT_EQ(marker.transform().parent(), &map.transform());
    engine::Vec3 world = marker.transform().position();
    // Plane shares become world units by the map's size: 0.1 × 200 = 20 across and 0.2 × 100 = 20
    // up.
    EXPECT_NEAR(world.x, 20.0f, 1e-4f);
    EXPECT_NEAR(world.y, 20.0f, 1e-4f);
    // Both axes are scaled by the map's width, 0.01 × 200 = 2. Using the height for y would give 1
    // and squash the marker to half its height.
    EXPECT_NEAR(marker.transform().lossyScale().x, 2.0f, 1e-4f);
    EXPECT_NEAR(marker.transform().lossyScale().y, 2.0f, 1e-4f);
    EXPECT_EQ(marker.getComponent<engine::Collider>(), nullptr);
    // The fourth argument is what gives a marker its collider; without it pointer rays have
    // nothing to hit on the marker.
    engine::GameObject& clickable = map.addMarker2DSprite(engine::Sprite{}, {0, 0, 0}, 0.01f, true, false);
    EXPECT_NE(clickable.getComponent<engine::Collider>(), nullptr);
}

TEST_F(WorldMapTest, TheMapColliderCatchesPointerRays) {
    // Goes the full circle from plane to screen, along a ray to the collider and back to the
    // plane, so an error in one conversion shows as a shifted point.
    auto hit = engine::raycast(scene.camera().screenPointToRay(screenOf({0.2f, 0.3f})));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, &map.gameObject());
    PlanePoint p = map.worldToPlane(hit->point);
    EXPECT_NEAR(p.x, 0.2f, 1e-4f);
    EXPECT_NEAR(p.y, 0.3f, 1e-4f);
}

/// Records every map event as a line of text.
struct EventLog {
    // The handlers hold this object's address and are never removed, so a log must not be copied
    // or moved and has to live until the last frame() of its test.
    explicit EventLog(WorldMap& map) {
        map.onCountryEnter.add(
            [this](int c, int r) { lines.push_back("enter " + std::to_string(c) + "/" + std::to_string(r)); });
        map.onCountryExit.add(
            [this](int c, int r) { lines.push_back("exit " + std::to_string(c) + "/" + std::to_string(r)); });
        map.onProvinceEnter.add(
            [this](int p, int r) { lines.push_back("province " + std::to_string(p) + "/" + std::to_string(r)); });
        map.onPointerDown.add([this](float, float, int b) { lines.push_back("down " + std::to_string(b)); });
        map.onPointerUp.add([this](float, float, int b) { lines.push_back("up " + std::to_string(b)); });
    }
    // Hands over the lines and leaves the log empty, so each check sees only what happened since
    // the one before.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

TEST_F(WorldMapTest, PointerMovesFireEnterAndExitWithTheRightIndices) {
    EventLog log(map);
    using V = std::vector<std::string>;
    pointer(PointerEvent::Type::Move, {-0.2f, 0.0f}); // Alpha
    frame();
    EXPECT_EQ(log.take(), (V{"enter 0/0"}));
    pointer(PointerEvent::Type::Move, {-0.05f, 0.0f}); // Beta West
    frame();
    // Leaving comes before entering, and a country is entered before its province. The second
    // number is the region, which is why Alpha's island further down reports 0/1.
    EXPECT_EQ(log.take(), (V{"exit 0/0", "enter 1/0", "province 0/0"}));
    pointer(PointerEvent::Type::Move, {0.05f, 0.0f}); // Beta East: same country, new province
    frame();
    EXPECT_EQ(log.take(), (V{"province 1/0"}));
    pointer(PointerEvent::Type::Move, {0.0f, 0.3f}); // sea
    frame();
    EXPECT_EQ(log.take(), (V{"exit 1/0"}));
    pointer(PointerEvent::Type::Move, {-0.44f, 0.31f}); // Alpha's island
    frame();
    EXPECT_EQ(log.take(), (V{"enter 0/1"}));
    frame(); // no movement, no events
    EXPECT_TRUE(log.take().empty());
}

TEST_F(WorldMapTest, PressAndReleaseReportButtonsAndThePointerLocation) {
    EventLog log(map);
    std::vector<PlanePoint> pressedAt;
    map.onPointerDown.add([&](float, float, int) {
        engine::Vec3 p = map.getPointerLocation();
        pressedAt.push_back({p.x, p.y});
    });
    // No move comes before this press, so the press itself has to enter Gamma first; handlers can
    // then rely on the country under the pointer being known.
    pointer(PointerEvent::Type::Down, {0.2f, 0.0f}, 0); // Gamma
    pointer(PointerEvent::Type::Move, {-0.2f, 0.0f});
    pointer(PointerEvent::Type::Up, {-0.2f, 0.0f}, 0); // released over Alpha in the same frame
    frame();
    using V = std::vector<std::string>;
    // The three events of one frame are worked through in order, each at its own position, and not
    // merged into the last one.
    EXPECT_EQ(log.take(), (V{"enter 2/0", "down 0", "exit 2/0", "enter 0/0", "up 0"}));
    ASSERT_EQ(pressedAt.size(), 1u);
    // The handler saw the place of the press, although the pointer had already ended up over Alpha
    // within the same frame.
    EXPECT_NEAR(pressedAt[0].x, 0.2f, 1e-4f);
    EXPECT_EQ(map.getCountryAt({map.getPointerLocation().x, map.getPointerLocation().y}), map.getCountry("Alpha"));
}

TEST_F(WorldMapTest, EventsTakenByTheUiAreSkippedButADragBegunOnTheMapStillEnds) {
    EventLog log(map);
    using V = std::vector<std::string>;
    // The release is flagged as taken by the UI just like the press, and as no press on the map
    // came before it, it is dropped too.
    pointer(PointerEvent::Type::Down, {0.05f, 0.0f}, 0, true); // pressed on a button over Beta
    pointer(PointerEvent::Type::Up, {0.05f, 0.0f}, 0, true);
    frame();
    EXPECT_TRUE(log.take().empty());
    pointer(PointerEvent::Type::Down, {0.05f, 0.0f}, 1);
    frame();
    EXPECT_EQ(log.take(), (V{"enter 1/0", "province 1/0", "down 1"}));
    // This release is flagged as well, but button 1 went down on the map. It is delivered so that
    // a drag can end, and it updates the country under the pointer on the way.
    pointer(PointerEvent::Type::Up, {0.2f, 0.0f}, 1, true); // released over a control
    frame();
    EXPECT_EQ(log.take(), (V{"exit 1/0", "enter 2/0", "up 1"}));
}

TEST_F(WorldMapTest, AHandlerMayRemoveItselfOrAddAnotherWhileAnEventIsDelivered) {
    int first = 0;
    int second = 0;
    int added = 0;
    // Declared ahead of the handler and captured by reference, because add() returns the token
    // only after the lambda has been built.
    engine::Signal<int, int>::Token token = 0;
    token = map.onCountryEnter.add([&](int, int) {
        ++first;
        map.onCountryEnter.remove(token);
        map.onCountryEnter.add([&](int, int) { ++added; });
    });
    map.onCountryEnter.add([&](int, int) { ++second; });
    pointer(PointerEvent::Type::Move, {-0.2f, 0.0f});
    frame();
    pointer(PointerEvent::Type::Move, {0.05f, 0.0f});
    frame();
    // The handler removed during the first delivery is not called again. The one after it is still
    // reached in that same delivery, so its count is 2, while the one added meanwhile has to wait
    // for the second.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(added, 1); // heard only the second delivery
}

} // namespace
} // namespace mapkit
