/*
 * Checks that an owner's flag and tint end up on the surface of the place it holds. Each fixture
 * test builds decorators on a map made from flaggedMap, calls toggleSurface on the owner with the
 * location as argument, and reads the result back from the map's surface state. The log is
 * redirected into logLines meanwhile, so that a missing flag can be counted.
 */
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "fixtures/map_fixture.h"
#include "mapkit/world_map.h"
#include "presentation/country_decorator.h"
#include "presentation/flag_texture.h"
#include "presentation/province_decorator.h"

#include <gtest/gtest.h>
#include <string>

namespace game {
namespace {

/// The three-country fixture with real flag codes: Alpha flies France's flag, Beta Germany's, Zeta has no code.
std::shared_ptr<const mapkit::MapData> flaggedMap() {
    // Copies the fixture's map before editing, so the codes set here do not reach other users of
    // it. The codes go by position: 0 is Alpha, 1 Beta, 2 Gamma and 3 Zeta.
    auto data = std::make_shared<mapkit::MapData>(*mapkit::testing::threeCountryMap());
    data->countries[0].iso = "FR";
    data->countries[1].iso = "DE";
    data->countries[2].iso = "QQ"; // a code without a picture
    data->countries[3].iso = "";
    return data;
}

class DecoratorTest : public ::testing::Test {
protected:
    DecoratorTest() : map(mapkit::WorldMap::create(flaggedMap())) {
        previousSink =
            engine::log::setSink([this](engine::log::Level, std::string_view line) { logLines.emplace_back(line); });
    }
    // The sink captures this fixture, so it must be replaced before logLines is destroyed; a later
    // log line would otherwise write into a dead object.
    ~DecoratorTest() override { engine::log::setSink(previousSink); }

    const mapkit::Country* country(const char* name) { return map.getCountry(name); }

    engine::Scene scene;
    // Only a reference: the map goes with its game object, and a test that destroys that object
    // must not use map afterwards.
    mapkit::WorldMap& map;
    engine::log::Sink previousSink;
    std::vector<std::string> logLines;
};

TEST(FlagTexturePath, IsTheLowerCaseAlpha2CodeUnderTheFlagFolder) {
    mapkit::Country france;
    france.iso = "FR";
    EXPECT_EQ(flagTexturePath(france), "flags/w1280/fr");
    mapkit::Country none;
    EXPECT_EQ(flagTexturePath(none), "");
}

TEST_F(DecoratorTest, TheOwnersFlagIsPaintedOnTheLocationsCountryWithTheTint) {
    CountryDecorator owner(&map, country("Alpha"));
    CountryDecorator location(&map, country("Beta"));
    const engine::Color tint{0.99f, 1, 1, 1};
    owner.toggleSurface(location, tint);

    const mapkit::SurfaceState* beta = map.surfaceOf(1);
    ASSERT_NE(beta->texture, nullptr) << "flags/w1280/fr.png is missing from the assets";
    EXPECT_EQ(beta->texture->path(), "flags/w1280/fr");
    // Compares pointers: loading the same path again has to give the same texture object, not an
    // equal copy.
    EXPECT_EQ(beta->texture, engine::Resources::loadTexture("flags/w1280/fr"));
    EXPECT_EQ(beta->color, tint);
    EXPECT_TRUE(beta->visible);
    EXPECT_TRUE(beta->allRegions);
    EXPECT_FALSE(map.surfaceOf(0)->painted); // the owner's own country is untouched

    // A conquest hands the location to another owner: its flag replaces the first.
    CountryDecorator conqueror(&map, country("Beta"));
    conqueror.toggleSurface(location, engine::Color{0.95f, 1, 1, 1});
    EXPECT_EQ(map.surfaceOf(1)->texture->path(), "flags/w1280/de");
    EXPECT_FLOAT_EQ(map.surfaceOf(1)->color.r, 0.95f);
}

TEST_F(DecoratorTest, AProvinceTakesTheFlagOverItsMainRegionOnly) {
    const mapkit::Province* east = map.getProvince(1);
    ProvinceDecorator owner(&map, east, country("Alpha"));
    ProvinceDecorator location(&map, east, country("Beta"));
    owner.toggleSurface(location, engine::Color{0.99f, 1, 1, 1});
    const mapkit::SurfaceState* surface = map.provinceSurfaceOf(1);
    ASSERT_NE(surface->texture, nullptr);
    EXPECT_EQ(surface->texture->path(), "flags/w1280/fr");
    // A country's flag covers all its regions, as the test above expects, while a province's stays
    // on the main one.
    EXPECT_FALSE(surface->allRegions);
    EXPECT_FALSE(map.provinceSurfaceOf(0)->painted);
}

TEST_F(DecoratorTest, AMissingFlagPaintsThePlainTintAndIsLoggedOnce) {
    // Two ways to have no flag: Gamma's code has no picture, Zeta has no code at all. Both must
    // end in the plain tint.
    for (const char* ownerName : {"Gamma", "Zeta"}) {
        SCOPED_TRACE(ownerName);
        logLines.clear();
        CountryDecorator owner(&map, country(ownerName));
        CountryDecorator location(&map, country("Beta"));
        owner.toggleSurface(location, engine::Color{0.5f, 0.5f, 0.5f, 1});
        // The repeat is the point: the second paint must not log again. Clearing logLines for each
        // owner keeps the two counts apart.
        owner.toggleSurface(location, engine::Color{0.5f, 0.5f, 0.5f, 1});
        EXPECT_EQ(map.surfaceOf(1)->texture, nullptr);
        EXPECT_FLOAT_EQ(map.surfaceOf(1)->color.r, 0.5f);
        int mentions = 0;
        for (const std::string& line : logLines) {
            mentions += line.find(std::string("No flag for ") + ownerName) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(mentions, 1);
    }
}

TEST_F(DecoratorTest, ADecoratorWhoseMapIsGoneDoesNothing) {
    CountryDecorator owner(&map, country("Alpha"));
    CountryDecorator location(&map, country("Beta"));
    scene.destroy(map.gameObject());
    // The sweep completes the removal; after it the decorator's handle reads null instead of
    // pointing at a dead map.
    scene.sweep();
    EXPECT_EQ(owner.map.get(), nullptr);
    owner.toggleSurface(location, engine::Color{}); // no crash, nothing to paint
    CountryDecorator nowhere(nullptr, nullptr);
    nowhere.toggleSurface(location, engine::Color{});
}

} // namespace
} // namespace game
