/*
 * Checks spreadDiscs by properties rather than exact positions: discs clear each other, none
 * strays too far from its place, and the same input gives the same layout. The two helpers measure
 * a finished layout against the discs it came from, relying on the result keeping the input's
 * order. Exact positions are expected only for discs that must not move.
 */
#include "presentation/picture_spread.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace game {
namespace {

// A gap of 1 between discs, a shift of at most 4 of a disc's own radii, and a screen of 1000 by
// 1000. A disc of radius 14 may thus move 56.
constexpr SpreadLimits kRoomy{1, 4, {1000, 1000}};

/// The smallest clearance between two discs at `at` (negative: they cover each other by that much).
float clearance(const std::vector<DrawnDisc>& discs, const std::vector<engine::Vec2>& at) {
    // Stays at this huge value when there are fewer than two discs, so such a layout counts as
    // clear.
    float least = 1e9f;
    for (std::size_t i = 0; i < at.size(); ++i) {
        for (std::size_t j = i + 1; j < at.size(); ++j) {
            // Two discs of radius 14 with centres 28.5 apart give 28.5 - 14 - 14 = 0.5.
            least = std::min(least, (at[i] - at[j]).length() - discs[i].radius - discs[j].radius);
        }
    }
    return least;
}

float largestShiftRadii(const std::vector<DrawnDisc>& discs, const std::vector<engine::Vec2>& at) {
    float most = 0;
    for (std::size_t i = 0; i < at.size(); ++i) {
        // Measured in the disc's own radii, so a small disc may move less far than a large one.
        // The radius must not be 0.
        most = std::max(most, (at[i] - discs[i].centre).length() / discs[i].radius);
    }
    return most;
}

TEST(PictureSpread, CrowdsOpenUpWithinTheirLimitsAndDiscsWithRoomStay) {
    struct Case {
        const char* what;
        std::vector<DrawnDisc> discs;
        float clearanceAtLeast; // after the spread
    };
    // Discs with one common centre give no direction to push them apart in, so the layout has to
    // choose one, and the same one each time.
    std::vector<DrawnDisc> sameSpot(7, DrawnDisc{{500, 500}, 14});
    std::vector<DrawnDisc> row;
    row.reserve(6);
    for (int i = 0; i < 6; ++i) {
        row.push_back({{480.0f + 8.0f * static_cast<float>(i), 500}, 14});
    }
    // The first case starts with a least clearance of 40 - 28 = 12, so its bound of 11 shows that
    // discs with room are not drawn together. The others ask for 0.99, the gap of 1 less some
    // rounding.
    const Case cases[] = {
        {"apart already", {{{100, 100}, 14}, {{140, 100}, 14}, {{100, 140}, 10}}, 11},
        {"two touching less than the gap", {{{100, 100}, 14}, {{128.5f, 100}, 14}}, 0.99f},
        {"two at one spot", {{{300, 300}, 14}, {{300, 300}, 14}}, 0.99f},
        {"seven at one spot", sameSpot, 0.99f},
        {"six in a short row", row, 0.99f},
        {"sizes differ", {{{200, 200}, 20}, {{205, 200}, 8}, {{200, 206}, 8}}, 0.99f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<engine::Vec2> at = spreadDiscs(c.discs, kRoomy);
        ASSERT_EQ(at.size(), c.discs.size());
        EXPECT_GE(clearance(c.discs, at), c.clearanceAtLeast);
        EXPECT_LE(largestShiftRadii(c.discs, at), kRoomy.maxShiftRadii + 1e-4f);
        EXPECT_EQ(spreadDiscs(c.discs, kRoomy), at) << "the same crowd is always laid out the same way";
    }
    const std::vector<DrawnDisc> apart{{{100, 100}, 14}, {{140, 100}, 14}};
    EXPECT_EQ(spreadDiscs(apart, kRoomy), (std::vector<engine::Vec2>{{100, 100}, {140, 100}}));
}

TEST(PictureSpread, ACrowdTooDenseStaysNearItsPlacesAndOnScreen) {
    // Forty discs at one spot cannot clear each other within two radii of it.
    std::vector<DrawnDisc> crowd(40, DrawnDisc{{500, 500}, 14});
    // A shift of 2 radii keeps every disc within 3 radii of the spot. That circle has the area of
    // only 9 discs, so 40 must overlap: the shift limit wins over the gap.
    const SpreadLimits tight{1, 2, {1000, 1000}};
    const std::vector<engine::Vec2> at = spreadDiscs(crowd, tight);
    EXPECT_LE(largestShiftRadii(crowd, at), 2 + 1e-4f);
    EXPECT_LT(clearance(crowd, at), 0);

    // Near the screen's edge a disc is pushed along it, never off it; a disc whose place is off screen stays off.
    const std::vector<DrawnDisc> edge{{{990, 500}, 14}, {{990, 500}, 14}, {{1200, 500}, 14}};
    const std::vector<engine::Vec2> kept = spreadDiscs(edge, kRoomy);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // A disc at x = 990 with radius 14 reaches 1004, so it must come in to 986 or less even
        // without a neighbour.
        EXPECT_LE(kept[i].x, 1000 - 14 + 1e-3f);
        EXPECT_GE(kept[i].y, 14);
    }
    EXPECT_GE(clearance({edge[0], edge[1]}, {kept[0], kept[1]}), 0.99f);
    EXPECT_EQ(kept[2], (engine::Vec2{1200, 500}));
}

} // namespace
} // namespace game
