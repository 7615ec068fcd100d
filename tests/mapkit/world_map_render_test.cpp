#include "engine/renderer.h"
#include "engine/scene_access.h"
#include "engine/texture.h"
#include "mapkit/map_fixture.h"
#include "mapkit/world_map.h"

#include <gtest/gtest.h>

namespace mapkit {
namespace {

using engine::Color;

constexpr Color kSea{0.0f, 0.0f, 0.2f, 1};
constexpr Color kRed{1, 0, 0, 1};

/// The three-country fixture drawn by the headless renderer at 320 × 180, framed on the whole map.
class WorldMapRenderTest : public ::testing::Test {
protected:
    WorldMapRenderTest() {
        std::string error;
        renderer = engine::Renderer::createHeadless(320, 180, error);
        scene.camera().setViewport(320, 180);
        map = &WorldMap::create(testing::threeCountryMap());
        map->drawDefaultOutlines = false;
        engine::internal::SceneAccess::startPending(scene);
    }

    /// Draws one frame and reads the picture back.
    engine::Image draw() {
        renderer->beginFrame(kSea);
        map->render(*renderer, scene.camera());
        renderer->endFrame();
        engine::Image image;
        std::string error;
        EXPECT_TRUE(renderer->readPixels(image, error)) << error;
        return image;
    }
    Color at(const engine::Image& image, PlanePoint p) {
        engine::Vec2 s = scene.camera().worldToScreen(map->planeToWorld(p));
        return engine::Texture::unpack(image.at(static_cast<int>(s.x), static_cast<int>(s.y)));
    }
    static void expectColor(Color actual, Color expected, int line = __builtin_LINE()) {
        SCOPED_TRACE("checked at line " + std::to_string(line));
        EXPECT_NEAR(actual.r, expected.r, 0.02f);
        EXPECT_NEAR(actual.g, expected.g, 0.02f);
        EXPECT_NEAR(actual.b, expected.b, 0.02f);
    }

    engine::Scene scene;
    std::unique_ptr<engine::Renderer> renderer;
    WorldMap* map = nullptr;
};

TEST_F(WorldMapRenderTest, PaintedCountriesShowTheirColourAndTheSeaStaysClear) {
    ASSERT_NE(renderer, nullptr);
    map->setCountrySurface("Beta", true, kRed);
    engine::Image image = draw();
    expectColor(at(image, {0.0f, 0.0f}), kRed);
    expectColor(at(image, {-0.2f, 0.0f}), map->defaultColor); // unpainted: the default look
    expectColor(at(image, {0.0f, 0.3f}), kSea);
    map->setCountrySurface("Beta", false, kRed); // hidden surface: the sea shows through
    expectColor(at(draw(), {0.0f, 0.0f}), kSea);
}

TEST_F(WorldMapRenderTest, TheCacheIsRedrawnOnlyWhenSomethingChanged) {
    ASSERT_NE(renderer, nullptr);
    draw();
    std::uint64_t redraws = map->cacheRedraws();
    draw();
    draw();
    EXPECT_EQ(map->cacheRedraws(), redraws);

    map->setCountrySurface(2, true, kRed);
    expectColor(at(draw(), {0.2f, 0.0f}), kRed);
    EXPECT_EQ(map->cacheRedraws(), redraws + 1);

    map->setZoomLevel(0.5f); // the view moved
    draw();
    EXPECT_EQ(map->cacheRedraws(), redraws + 2);

    // Blinking is drawn over the cache every frame without redrawing it.
    ASSERT_TRUE(map->blinkCountry("Alpha", Color{0, 1, 0, 1}, Color{0, 0, 1, 1}, 5.0f, 1.0f));
    expectColor(at(draw(), {-0.2f, 0.0f}), Color{0, 1, 0, 1});
    EXPECT_EQ(map->cacheRedraws(), redraws + 2);
}

TEST_F(WorldMapRenderTest, ATextureCoversTheMainRegionOrEveryRegion) {
    ASSERT_NE(renderer, nullptr);
    auto green = engine::Texture::solid(4, 4, Color{0, 1, 0, 1});
    const Color tint{1, 1, 1, 1};
    map->setZoomLevel(1);
    // Main region only: Alpha's island keeps the plain colour.
    map->setCountrySurface(0, true, tint, green, false);
    engine::Image image = draw();
    expectColor(at(image, {-0.2f, 0.0f}), Color{0, 1, 0, 1});
    expectColor(at(image, {-0.44f, 0.31f}), tint);
    // Every region: the island is textured too; a red tint multiplies the green away.
    map->setCountrySurface(0, true, tint, green, true);
    expectColor(at(draw(), {-0.44f, 0.31f}), Color{0, 1, 0, 1});
    map->setCountrySurface(0, true, kRed, green, true);
    expectColor(at(draw(), {-0.2f, 0.0f}), Color{0, 0, 0, 1});
}

TEST_F(WorldMapRenderTest, HiddenCountriesAreNotDrawn) {
    ASSERT_NE(renderer, nullptr);
    map->setCountrySurface("Zeta", true, kRed);
    map->setCountrySurface("Gamma", true, Color{0, 1, 0, 1});
    expectColor(at(draw(), {0.21f, -0.04f}), kRed);
    map->setHidden(3, true);
    expectColor(at(draw(), {0.21f, -0.04f}), Color{0, 1, 0, 1});
}

} // namespace
} // namespace mapkit
