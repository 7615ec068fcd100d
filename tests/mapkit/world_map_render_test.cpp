/*
 * Draws the fixture map with a headless renderer and checks the pixels read back, the cache's
 * redraw counters and the boxes of the labels. Tests change the map through its setters, call
 * draw() for a picture and look up plane points in it with at(), which goes through the same
 * camera. The label tests mostly ask labelBox or labelLayout directly, since these give the
 * placement without a picture. No scene update runs between draws, so the map changes only through
 * the calls a test makes.
 */
#include "engine/renderer.h"
#include "engine/scene_access.h"
#include "engine/texture.h"
#include "fixtures/map_fixture.h"
#include "mapkit/world_map.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace mapkit {
namespace {

using engine::Color;

// The clear colour. No test paints a country with it, so finding it in a pixel means that no
// surface was drawn there.
constexpr Color kSea{0.0f, 0.0f, 0.2f, 1};
constexpr Color kRed{1, 0, 0, 1};

/// The three-country fixture drawn by the headless renderer at 320 × 180, framed on the whole map.
class WorldMapRenderTest : public ::testing::Test {
protected:
    // A fatal assertion cannot be used in a constructor, so tests that need the renderer check the
    // pointer themselves.
    WorldMapRenderTest() {
        std::string error;
        renderer = engine::Renderer::createHeadless(320, 180, error);
        // Matches the size of the picture, so worldToScreen gives pixel positions in it. At zoom 1
        // the view is 200 × 112.5 units, or 1.6 pixels a unit.
        scene.camera().setViewport(320, 180);
        map = &WorldMap::create(testing::threeCountryMap());
        // Keeps border lines out of the sampled pixels; a test that wants outlines sets them for
        // its countries.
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
    // Picks the pixel that contains the point by cutting off the fraction. The camera must still
    // stand where it stood when the picture was drawn.
    Color at(const engine::Image& image, PlanePoint p) {
        engine::Vec2 s = scene.camera().worldToScreen(map->planeToWorld(p));
        return engine::Texture::unpack(image.at(static_cast<int>(s.x), static_cast<int>(s.y)));
    }
    // As a default argument __builtin_LINE gives the caller's line, so a failure names the check
    // and not this helper. The tolerance absorbs the rounding of colours to stored pixels, and
    // alpha is not compared.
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
    map->seaTop.a = 0; // no sea of its own: the screen's colour shows round the countries
    map->setCountrySurface("Beta", true, kRed);
    engine::Image image = draw();
    expectColor(at(image, {0.0f, 0.0f}), kRed);
    expectColor(at(image, {-0.2f, 0.0f}), map->defaultColor); // unpainted: the default look
    expectColor(at(image, {0.0f, 0.3f}), kSea);
    map->setCountrySurface("Beta", false, kRed); // hidden surface: the sea shows through
    expectColor(at(draw(), {0.0f, 0.0f}), kSea);
}

TEST_F(WorldMapRenderTest, TheSeaRunsFromItsTopShadeToItsBottomShadeUnderTheCountries) {
    ASSERT_NE(renderer, nullptr);
    map->seaTop = Color{0.2f, 0.4f, 0.6f, 1};
    map->seaBottom = Color{0.0f, 0.1f, 0.2f, 1};
    map->setCountrySurface("Beta", false, kRed); // its area shows the sea as well
    engine::Image image = draw();
    // Column 160 runs down the middle of the screen and crosses Beta at row 90, which is why Beta
    // is hidden. Rows 0 and 179 are about 56 units from the centre, beyond the map's own 50, so
    // the sea has to fill those margins as well.
    auto row = [&](int y) { return engine::Texture::unpack(image.at(160, y)); };
    expectColor(row(0), map->seaTop);
    expectColor(row(179), map->seaBottom);
    expectColor(row(90), Color{0.1f, 0.25f, 0.4f, 1}); // halfway
    expectColor(at(image, {-0.2f, 0.0f}), map->defaultColor);
    // A country painted again redraws only its area, over the same sea.
    map->setCountrySurface("Beta", true, kRed);
    map->setCountrySurface("Beta", false, kRed);
    image = draw();
    expectColor(row(90), Color{0.1f, 0.25f, 0.4f, 1});
}

TEST_F(WorldMapRenderTest, TheCacheIsRedrawnOnlyWhenSomethingChanged) {
    ASSERT_NE(renderer, nullptr);
    draw();
    // The first draw has already filled the cache, so the later counts are taken relative to this
    // one.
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

    // A blink redraws the cache once (it holds the second colour under the blink), then pulses over it.
    ASSERT_TRUE(map->blinkCountry("Alpha", Color{0, 1, 0, 1}, Color{0, 0, 1, 1}, 5.0f, 1.0f));
    expectColor(at(draw(), {-0.2f, 0.0f}), Color{0, 1, 0, 1});
    // This draw must find the cache still valid: two draws during the blink add one redraw, not
    // two.
    draw();
    EXPECT_EQ(map->cacheRedraws(), redraws + 3);
}

TEST_F(WorldMapRenderTest, ATextureCoversTheMainRegionOrEveryRegion) {
    ASSERT_NE(renderer, nullptr);
    auto green = engine::Texture::solid(4, 4, Color{0, 1, 0, 1});
    // The tint is multiplied into the texture channel by channel. White leaves the green
    // unchanged, while red × green is (1 × 0, 0 × 1, 0 × 0), which is black.
    const Color tint{1, 1, 1, 1};
    // The island lies 88 units left of the centre, so it is in the picture only while nearly the
    // whole width is in view.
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
    // Gamma is painted after Zeta and yet Zeta shows at a point both cover, so the order of
    // painting does not decide which is on top. Hiding Zeta then uncovers Gamma.
    map->setCountrySurface("Gamma", true, Color{0, 1, 0, 1});
    expectColor(at(draw(), {0.21f, -0.04f}), kRed);
    map->setHidden(3, true);
    expectColor(at(draw(), {0.21f, -0.04f}), Color{0, 1, 0, 1});
}

} // namespace
} // namespace mapkit

namespace mapkit {
namespace {

TEST_F(WorldMapRenderTest, ARepaintRedrawsOnlyItsAreaAndGivesTheSamePictureAsAFullRedraw) {
    ASSERT_NE(renderer, nullptr);
    for (int c = 0; c < map->countryCount(); ++c) {
        // Outlines straddle the borders between neighbours, so a partial redraw that cut them off
        // or drew them twice would show up in the comparison.
        map->setCountryOutline(c, true, nullptr, 0.6f, Color{0, 0, 0, 1});
    }
    map->setCountrySurface("Alpha", true, Color{0.2f, 0.6f, 0.3f, 1});
    draw();
    // Read once the cache is filled, so that the next paint can be a partial redraw. The full
    // redraw further down must leave this count alone.
    const std::uint64_t partial = map->partialCacheRedraws();
    map->setCountrySurface("Beta", true, kRed);
    const engine::Image part = draw();
    EXPECT_EQ(map->partialCacheRedraws(), partial + 1);
    map->redraw(); // everything again
    const engine::Image whole = draw();
    EXPECT_EQ(map->partialCacheRedraws(), partial + 1);
    ASSERT_EQ(part.pixels.size(), whole.pixels.size());
    // Compared exactly, without a tolerance, so a seam of a single pixel round the redrawn area is
    // enough to fail.
    EXPECT_TRUE(part.pixels == whole.pixels);
    expectColor(at(part, {0.0f, 0.0f}), kRed);
}

TEST_F(WorldMapRenderTest, AFlagsTransparentPixelsShowTheCountrysOwnColourNotTheSea) {
    ASSERT_NE(renderer, nullptr);
    const Color grey{0.8f, 0.8f, 0.8f, 1};
    // The plain colour has to be set before the flag: it is kept as the ground beneath the flag,
    // and the flag's white tint does not replace it.
    map->setCountrySurface("Beta", true, grey);
    // Left half opaque red, right half transparent.
    std::vector<std::uint32_t> pixels(8, 0);
    std::fill(pixels.begin(), pixels.begin() + 4, engine::Texture::pack(kRed));
    auto flag = engine::Texture::fromPixels(8, 1, std::move(pixels));
    map->setCountrySurface(map->getCountryIndex("Beta"), true, Color{1, 1, 1, 1}, flag, true);
    const engine::Image image = draw();
    // The flag is stretched over Beta, which spans x from -0.1 to 0.1. The point at -0.05 falls in
    // its red half and the one at 0.08 in its transparent half.
    expectColor(at(image, {-0.05f, 0.0f}), kRed);
    expectColor(at(image, {0.08f, 0.0f}), grey);
}

TEST_F(WorldMapRenderTest, LabelsStayReadableOverADarkSurface) {
    ASSERT_NE(renderer, nullptr);
    const Color dark{0.1f, 0.1f, 0.1f, 1};
    map->setCountrySurface("Beta", true, dark);
    map->labelColor = Color{0.16f, 0.16f, 0.16f, 1};
    map->setZoomLevel(0.25f); // labels big enough to be drawn
    const engine::Image image = draw();
    const Country& beta = *map->getCountry("Beta");
    const engine::Vec2 centre = scene.camera().worldToScreen(map->planeToWorld(beta.labelPoint));
    // The surface has a red value of 0.1 and the text one of 0.16, so anything above 0.5 in the 61
    // × 13 pixels round the label point has to come from the halo.
    float brightest = 0;
    for (int y = static_cast<int>(centre.y) - 6; y <= static_cast<int>(centre.y) + 6; ++y) {
        for (int x = static_cast<int>(centre.x) - 30; x <= static_cast<int>(centre.x) + 30; ++x) {
            brightest = std::max(brightest, engine::Texture::unpack(image.at(x, y)).r);
        }
    }
    EXPECT_GT(brightest, 0.5f) << "a light halo around the dark label";
}

TEST_F(WorldMapRenderTest, LabelsNeverOverlapABaseDisc) {
    map->setZoomLevel(0.25f); // labels big enough to be drawn
    map->applyCamera();
    struct Case {
        const char* what;
        PlanePoint offset; // of the base from each label point, local plane
        float radius;      // world units
        float minPixels;
        bool room = true; // false: no place near the label point is free
    };
    // At zoom 0.25 the view is 50 × 28.1 units with 6.4 pixels a unit. A radius of 0.2 would be
    // 1.3 pixels, so the minimum of 40 pixels takes over, while a disc of radius 60 centred in the
    // view covers all of it.
    const Case cases[] = {
        {"a base right on the label point", {0, 0}, 1.0f, 0},
        {"a base a little below it", {0, -0.01f}, 1.5f, 0},
        {"a small base drawn at its minimum size", {0.005f, 0.005f}, 0.2f, 40},
        {"a base as large as the view: the label is left out", {0, 0}, 60.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < map->countryCount(); ++i) {
            const PlanePoint at = map->countries()[static_cast<std::size_t>(i)].labelPoint;
            // The keys are the same in every case, so each disc replaces the one from the case
            // before. The count at the end relies on this: one disc per country, less the one
            // removed.
            map->setLabelObstacle(static_cast<std::uintptr_t>(i) + 1,
                                  {{at.x + c.offset.x, at.y + c.offset.y}, c.radius, c.minPixels, 3});
        }
        int placed = 0;
        for (int i = 0; i < map->countryCount(); ++i) {
            const std::optional<LabelBox> box = map->labelBox(i, *renderer, scene.camera());
            if (!box) {
                continue;
            }
            ++placed;
            // A label has to clear the discs of all countries, not just its own, since
            // neighbouring bases can reach under it.
            for (const auto& [disc, radius] : map->obstacleDiscs(scene.camera())) {
                // Measures from the disc's centre to the nearest point of the box; an axis on
                // which the centre lies within the box adds 0. For a box 40 pixels wide and a
                // centre level with it 26 pixels to the right, dx is 26 - 20 = 6 and dy is 0.
                const float dx = std::max(std::abs(disc.x - box->centre.x) - box->size.x * 0.5f, 0.0f);
                const float dy = std::max(std::abs(disc.y - box->centre.y) - box->size.y * 0.5f, 0.0f);
                EXPECT_GE(std::hypot(dx, dy), radius)
                    << map->countries()[static_cast<std::size_t>(i)].name << " label over a disc";
            }
        }
        if (c.room) {
            // Without this check a layout that dropped every label would pass.
            EXPECT_GE(placed, 1) << "a label should be drawn at this zoom";
        }
    }
    map->setLabelObstacle(1, {{0, 0}, 0, 0, 3}); // a zero radius removes one
    EXPECT_EQ(map->obstacleDiscs(scene.camera()).size(), static_cast<std::size_t>(map->countryCount() - 1));
}

TEST_F(WorldMapRenderTest, ALabelAtTheScreensEdgeSlidesInwardsToBeReadWhole) {
    ASSERT_NE(renderer, nullptr);
    int checked = 0;
    for (int i = 0; i < map->countryCount(); ++i) {
        const Country& country = map->countries()[static_cast<std::size_t>(i)];
        SCOPED_TRACE(country.name);
        // Frames the label point a few pixels from the left edge, then from the right one.
        const PlanePoint at = country.labelPoint;
        // A flight of 0 s moves the camera at once, so boxes can be asked for without stepping any
        // frames.
        ASSERT_TRUE(map->flyTo(at, 0, 0.25f));
        if (!map->labelBox(i, *renderer, scene.camera())) {
            continue; // too small a country for a label at this zoom
        }
        ++checked;
        // Pixels per 0.01 of the plane, measured through the camera: 2 world units × 6.4 = 12.8.
        const float perUnit = scene.camera().worldToScreen(map->planeToWorld({at.x + 0.01f, at.y})).x -
                              scene.camera().worldToScreen(map->planeToWorld(at)).x;
        ASSERT_GT(perUnit, 0);
        for (const float side : {-1.0f, 1.0f}) {
            // Half the screen less 3 pixels is 157, and 157 / 12.8 × 0.01 is about 0.123 of the
            // plane. Centring the view that far to the right of the point (side -1) leaves the
            // point 3 pixels from the left edge; side 1 mirrors this.
            const float shift = (160 - 3) / perUnit * 0.01f;
            ASSERT_TRUE(map->flyTo({at.x - side * shift, at.y}, 0, 0.25f));
            const std::optional<LabelBox> box = map->labelBox(i, *renderer, scene.camera());
            ASSERT_TRUE(box) << "a label whose point is on screen is drawn";
            EXPECT_GE(box->centre.x - box->size.x * 0.5f, 0) << "cut at the left edge";
            EXPECT_LE(box->centre.x + box->size.x * 0.5f, 320) << "cut at the right edge";
        }
    }
    // Countries without a label are skipped above, so this keeps the test from passing with
    // nothing checked.
    EXPECT_GE(checked, 2);
}

TEST_F(WorldMapRenderTest, ALabelUnderACoverMovesOutFromUnderItOrIsLeftOut) {
    ASSERT_NE(renderer, nullptr);
    map->setZoomLevel(0.25f); // labels big enough to be drawn
    map->applyCamera();
    int moved = 0;
    for (int i = 0; i < map->countryCount(); ++i) {
        // The place the label takes with no cover set. The covers are built round it, and the
        // label must return to it once they are gone.
        const std::optional<LabelBox> free = map->labelBox(i, *renderer, scene.camera());
        if (!free) {
            continue;
        }
        SCOPED_TRACE(map->countries()[static_cast<std::size_t>(i)].name);
        struct Case {
            const char* what;
            LabelCover cover;
        };
        const engine::Vec2 c = free->centre;
        // The sides are left, top, right and bottom in screen pixels. The first plate is 60 × 8
        // across the label's middle, the second ends at its middle line, and the third leaves no
        // free place on the screen.
        const Case cases[] = {
            {"a plate over the label", {c.x - 30, c.y - 4, c.x + 30, c.y + 4}},
            {"a plate over its upper half", {c.x - 80, c.y - 12, c.x + 80, c.y}},
            {"a plate over the whole screen", {0, 0, 320, 180}},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            // One key is used throughout, so every new cover takes the place of the last.
            map->setLabelCover(1, k.cover);
            if (const std::optional<LabelBox> box = map->labelBox(i, *renderer, scene.camera())) {
                ++moved;
                // It is enough for the box to lie wholly beyond one side of the cover; touching
                // edges count as apart.
                const bool apart = box->centre.x + box->size.x * 0.5f <= k.cover.left ||
                                   box->centre.x - box->size.x * 0.5f >= k.cover.right ||
                                   box->centre.y + box->size.y * 0.5f <= k.cover.top ||
                                   box->centre.y - box->size.y * 0.5f >= k.cover.bottom;
                EXPECT_TRUE(apart) << "a label drawn under the cover";
                EXPECT_EQ(box->centre.x, c.x) << "it moves up or down only";
            }
        }
        // The plate is the first one again, but with its last field set the label is dropped
        // instead of looking for a place beside it.
        map->setLabelCover(1, LabelCover{c.x - 30, c.y - 4, c.x + 30, c.y + 4, true});
        EXPECT_FALSE(map->labelBox(i, *renderer, scene.camera())) << "a cover that leaves names out (a bar)";
        // Covers age with the pictures drawn, so a control has to keep renewing its cover for as
        // long as it is shown.
        draw();
        draw(); // a cover not set again for a whole picture is gone: its control went away
        const std::optional<LabelBox> expired = map->labelBox(i, *renderer, scene.camera());
        ASSERT_TRUE(expired);
        EXPECT_EQ(expired->centre, c);
        map->setLabelCover(1, LabelCover{c.x - 30, c.y - 4, c.x + 30, c.y + 4, true});
        // An explicit removal counts for the very next query, with no draw in between.
        map->setLabelCover(1, std::nullopt);
        const std::optional<LabelBox> back = map->labelBox(i, *renderer, scene.camera());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->centre, c) << "a removed cover lets the label back";
    }
    EXPECT_GE(moved, 2);
}

TEST_F(WorldMapRenderTest, NoTwoNamesAreDrawnOverEachOther) {
    ASSERT_NE(renderer, nullptr);
    // The view is 50 units wide round x = -20, so it reaches from -45 to 5 and takes in Alpha at
    // -40 and Beta at 0.
    ASSERT_TRUE(map->flyTo({-0.1f, 0}, 0, 0.25f)); // Alpha's and Beta's names in view, big enough to be drawn
    const auto alone = map->labelLayout(*renderer, scene.camera());
    ASSERT_GE(alone.size(), 2u);
    // Every other name is pushed onto the first one's place.
    const int first = alone.front().first;
    const PlanePoint onto = map->countries()[static_cast<std::size_t>(first)].labelPoint;
    for (const auto& [index, box] : alone) {
        if (index != first) {
            const PlanePoint own = map->countries()[static_cast<std::size_t>(index)].labelPoint;
            // The offset is relative to the country's own label point, so own + (onto - own) lands
            // exactly on the first name's point.
            map->labelSettings(index)->offset = {onto.x - own.x, onto.y - own.y};
        }
    }
    map->redraw();
    const auto layout = map->labelLayout(*renderer, scene.camera());
    ASSERT_FALSE(layout.empty());
    EXPECT_EQ(layout.front().second.centre, alone.front().second.centre) << "the largest name keeps its place";
    for (std::size_t a = 0; a < layout.size(); ++a) {
        for (std::size_t b = a + 1; b < layout.size(); ++b) {
            const LabelBox& p = layout[a].second;
            const LabelBox& q = layout[b].second;
            // Twice the distance between the centres is compared with the sum of the sizes, which
            // saves halving them: widths of 40 and 30 need centres 35 apart. Being clear along one
            // axis is enough.
            const bool apart = std::abs(p.centre.x - q.centre.x) * 2 >= p.size.x + q.size.x ||
                               std::abs(p.centre.y - q.centre.y) * 2 >= p.size.y + q.size.y;
            EXPECT_TRUE(apart) << map->countries()[static_cast<std::size_t>(layout[a].first)].name << " over "
                               << map->countries()[static_cast<std::size_t>(layout[b].first)].name;
        }
    }
    EXPECT_GE(layout.size(), 2u) << "a name pushed aside moves above or below instead of vanishing where it can";
}

} // namespace
} // namespace mapkit
