/*
 * Loads map scenes into a headless engine, runs a few frames and judges the pixels read back.
 * checkPicture sends each sampled pixel through the current scene's camera to a point on the map
 * and asks which country lies there, so the scene that drew the image must still be current when
 * it runs. The tests pass no pictures between them: each loads its scene, draws and checks afresh.
 */
#include "app/map_scenes.h"
#include "engine/engine.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "mapkit/world_map.h"
#include "presentation/demo_country_merge.h"
#include "state/game_instance.h"

#include <gtest/gtest.h>
#include <set>

namespace game {
namespace {

// Alpha is left out. The limit holds for each channel alone: 0.80 matches 0.82, but 0.84 in one
// channel is enough to fail.
bool near(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) < 0.03f && std::abs(a.g - b.g) < 0.03f && std::abs(a.b - b.b) < 0.03f;
}

/// Share of the on-screen pixels over a country (of `which`, or any) that show `color`, and how many distinct
/// colours the picture has.
struct PictureCheck {
    double paintedShare = 0;
    std::size_t landPixels = 0;
    std::size_t distinctColours = 0;
};

PictureCheck checkPicture(const engine::Image& image, const mapkit::WorldMap& map, engine::Color color,
                          const std::set<int>* which = nullptr) {
    PictureCheck check;
    std::set<std::uint32_t> colours;
    std::size_t painted = 0;
    const engine::Camera& camera = engine::Scene::current().camera();
    // Steps of two sample a quarter of the pixels: 1280 × 720 gives 640 × 360 = 230,400 samples.
    // The landPixels limits in the tests count samples, so a change of step means new limits.
    for (int y = 0; y < image.height; y += 2) {
        for (int x = 0; x < image.width; x += 2) {
            std::uint32_t pixel = image.at(x, y);
            colours.insert(pixel);
            mapkit::PlanePoint p =
                map.worldToPlane(camera.screenToWorld({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}));
            mapkit::MapHit hit = map.countryHitAt(p);
            // Sea, and land outside `which`, still adds to the distinct colours but not to the
            // share.
            if (!hit || (which && !which->contains(hit.index))) {
                continue;
            }
            ++check.landPixels;
            if (near(engine::Texture::unpack(pixel), color)) {
                ++painted;
            }
        }
    }
    // No land gives a share of 0, which fails the tests' lower limits instead of dividing by zero.
    check.paintedShare = check.landPixels ? static_cast<double>(painted) / static_cast<double>(check.landPixels) : 0;
    check.distinctColours = colours.size();
    return check;
}

/// The engine headless at 1280 × 720 with the software renderer, at 50 frames per second.
class MapSceneTest : public ::testing::Test {
protected:
    MapSceneTest() : engine_{engine::EngineConfig{.headless = true, .render = true, .fixedDt = 0.02}} {
        app::registerMapScenes();
    }
    engine::Image picture() {
        engine::Image image;
        std::string error;
        EXPECT_TRUE(engine_.renderer()->readPixels(image, error)) << error;
        return image;
    }
    engine::Engine engine_;
};

TEST_F(MapSceneTest, TheShowcaseIsTheWorldInTheShowcaseColour) {
    ASSERT_NE(engine_.renderer(), nullptr);
    engine::SceneManager::loadScene("Showcase");
    for (int i = 0; i < 3; ++i) {
        engine_.frame();
    }
    mapkit::WorldMap* map = mapkit::WorldMap::current();
    ASSERT_NE(map, nullptr);
    ASSERT_GT(map->countryCount(), 150);
    for (int i = 0; i < map->countryCount(); ++i) {
        ASSERT_EQ(map->surfaceOf(i)->color, DemoCountryMerge::kShowcaseColor) << map->getCountry(i)->name;
    }
    PictureCheck check = checkPicture(picture(), *map, DemoCountryMerge::kShowcaseColor);
    // One land fill on one plain background makes two colours, so a third shows that something
    // more was drawn.
    EXPECT_GT(check.distinctColours, 2u);
    EXPECT_GT(check.landPixels, 10000u);
    EXPECT_GT(check.paintedShare, 0.8) << "land pixels: " << check.landPixels;
}

TEST_F(MapSceneTest, LevelZeroFramingShowsItsCountriesPainted) {
    ASSERT_NE(engine_.renderer(), nullptr);
    const engine::Color grey{0.8f, 0.8f, 0.8f, 1};
    std::set<int> levelCountries;
    // The builder fills levelCountries by reference as the scene is built, so the set is read only
    // after the frames below have run.
    engine::SceneManager::registerScene("FramingProbe", [&] {
        mapkit::WorldMap& map = mapkit::WorldMap::create();
        GameInstance::setCameraPosByLevel(map, 0);
        for (std::string_view name : GameInstance::validCountriesForLevel[0]) {
            int index = map.getCountryIndex(name);
            levelCountries.insert(index);
            map.setCountrySurface(index, true, grey);
            map.setCountryOutline(index, true, nullptr, 0.02f, engine::Color{0, 0, 0, 1});
        }
    });
    engine::SceneManager::loadScene("FramingProbe");
    for (int i = 0; i < 3; ++i) {
        engine_.frame();
    }
    mapkit::WorldMap* map = mapkit::WorldMap::current();
    ASSERT_NE(map, nullptr);
    EXPECT_NEAR(engine::Scene::current().camera().viewHeight, 14.0f, 1e-3f);
    PictureCheck check = checkPicture(picture(), *map, grey, &levelCountries);
    EXPECT_GT(check.distinctColours, 2u);
    EXPECT_GT(check.landPixels, 20000u); // the level's countries fill much of the screen
    // Black outlines may cover some of the grey, so the share is not held to 1.
    EXPECT_GT(check.paintedShare, 0.8);
}

} // namespace
} // namespace game
