/*
 * Checks that a point on the map plane resolves to the right country and region. The fixture turns
 * each country of a small hand-made map into a grid entity and queries the finished grid, covering
 * overlaps, hidden countries and misses. The free-standing tests build their own grids from single
 * regions to probe degenerate triangles and different cell sizes.
 */
#include "fixtures/map_fixture.h"
#include "mapkit/hit_grid.h"

#include <cmath>
#include <gtest/gtest.h>

namespace mapkit {
namespace {

class HitGridTest : public ::testing::Test {
protected:
    HitGridTest() {
        for (const Country& c : data->countries) {
            entities.push_back({c.index, c.regions});
        }
        grid = HitGrid(entities);
    }
    // Declared first and so destroyed last: the grid and the entities go before the map data they
    // were built from.
    std::shared_ptr<const MapData> data = testing::threeCountryMap();
    std::vector<HitGrid::Entity> entities;
    HitGrid grid;
};

TEST_F(HitGridTest, FindsTheCountryAndRegionUnderAPoint) {
    struct Case {
        const char* what;
        PlanePoint p;
        MapHit expected;
    };
    // The first point lies on the diagonal shared by the two triangles of Alpha's square, so a
    // shared edge must still count as a hit. An empty MapHit means no country.
    const Case cases[] = {
        {"inside Alpha's main square", {-0.2f, 0.0f}, {0, 0}},
        {"Alpha's island", {-0.44f, 0.31f}, {0, 1}},
        {"Beta", {0.05f, -0.05f}, {1, 0}},
        {"Gamma", {0.12f, 0.08f}, {2, 0}},
        {"Zeta lies on Gamma and is smaller", {0.21f, -0.04f}, {3, 0}},
        {"sea north of the row", {0.0f, 0.2f}, {}},
        {"sea between island and main", {-0.4f, 0.2f}, {}},
        {"off the plane", {0.7f, 0.0f}, {}},
        {"not a number", {std::nanf(""), 0.0f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(grid.query(c.p), c.expected);
    }
}

TEST_F(HitGridTest, ExcludedEntitiesAreSkippedSoTheOneBeneathIsFound) {
    // One flag per country, indexed like the countries; a nonzero flag hides that country from the
    // query.
    std::vector<char> excluded(data->countries.size(), 0);
    excluded[3] = 1; // Zeta hidden: Gamma shows through
    EXPECT_EQ(grid.query({0.21f, -0.04f}, &excluded), (MapHit{2, 0}));
    excluded[2] = 1;
    EXPECT_EQ(grid.query({0.21f, -0.04f}, &excluded), MapHit{});
}

TEST(HitGrid, ATriangleWithoutAreaClaimsNoPoint) {
    Region flat;
    flat.area = 0;
    // The first triangle is a single point and the second lies on the line y = 0. Both queries
    // below hit those spots exactly.
    flat.triangles = {{0.1f, 0.1f}, {0.1f, 0.1f}, {0.1f, 0.1f}, {-0.2f, 0}, {0.2f, 0}, {0.4f, 0}};
    std::vector<Region> regions{flat};
    HitGrid::Entity entity{0, regions};
    HitGrid grid(std::span<const HitGrid::Entity>(&entity, 1));
    EXPECT_EQ(grid.triangleCount(), 0u);
    EXPECT_FALSE(grid.query({0.1f, 0.1f}));
    EXPECT_FALSE(grid.query({0.0f, 0.0f}));
}

TEST(HitGrid, TrianglesLargerThanACellAreFoundInEveryCellTheyCover) {
    // One triangle over most of the plane, indexed on a coarse and a fine grid.
    Region big;
    big.area = 0.4f;
    big.triangles = {{-0.45f, -0.45f}, {0.45f, -0.45f}, {-0.45f, 0.45f}};
    std::vector<Region> regions{big};
    // The hit must report the entity's own index, 7, not its position 0 in the span.
    HitGrid::Entity entity{7, regions};
    for (int columns : {1, 7, 360}) {
        SCOPED_TRACE(columns);
        // Gives grids of 1x1, 7x4 and 360x181 cells. The three hits lie on the hypotenuse x + y =
        // 0, so the edge counts as inside.
        HitGrid grid(std::span<const HitGrid::Entity>(&entity, 1), columns, columns / 2 + 1);
        EXPECT_EQ(grid.query({-0.4f, 0.4f}).index, 7);
        EXPECT_EQ(grid.query({0.4f, -0.4f}).index, 7);
        EXPECT_EQ(grid.query({0.0f, 0.0f}).index, 7);
        EXPECT_FALSE(grid.query({0.3f, 0.3f})); // beyond the hypotenuse
    }
}

} // namespace
} // namespace mapkit
