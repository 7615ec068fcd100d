/*
 * Tests the contact grid, which takes the full list of circles each frame and reports the pairs
 * that have just begun to overlap. Small hand-made scenes pin down entry, exit, grouping and the
 * touching rule. Larger moving fields are compared frame by frame with a plain all-pairs search
 * that serves as the reference. The grid remembers the last frame's pairs between updates, so the
 * order of update calls matters and each scenario starts with a fresh grid.
 */
#include "engine/contact_grid.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace engine {
namespace {

using Pairs = std::vector<ContactPair>;

// Tells which circles may take part in a contact. NaN and infinity fail the finite checks; a zero
// radius passes, so a point can still lie inside another circle.
bool usable(const TriggerCircle& c) {
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.radius) && c.radius >= 0.0f;
}

// The reference result: tests each pair of list positions once. The set removes repeats, which
// arise when one id appears twice and both copies touch a third circle, and it returns the pairs
// sorted. The grid's output is compared as a vector, so it must be in that same order, smaller id
// first within a pair.
Pairs bruteForce(const std::vector<TriggerCircle>& circles) {
    std::set<ContactPair> found;
    for (std::size_t i = 0; i < circles.size(); ++i) {
        for (std::size_t j = i + 1; j < circles.size(); ++j) {
            const TriggerCircle& p = circles[i];
            const TriggerCircle& q = circles[j];
            if (!usable(p) || !usable(q) || p.id == q.id) {
                continue;
            }
            if (ContactGrid::overlaps(p, q)) {
                found.insert(ContactPair{std::min(p.id, q.id), std::max(p.id, q.id)});
            }
        }
    }
    return {found.begin(), found.end()};
}

/// Runs `frames` frames of `circles`, moved by `move` after each, and checks every frame's entered and current
/// pairs against an all-pairs pass. Returns how many pairs entered in all and the last frame's pairs.
template <class Move>
std::pair<std::size_t, Pairs> compareWithAllPairs(std::vector<TriggerCircle>& circles, int frames, Move move) {
    ContactGrid grid;
    Pairs previous;
    std::size_t totalEntered = 0;
    for (int frame = 0; frame < frames; ++frame) {
        SCOPED_TRACE(frame);
        const Pairs expected = bruteForce(circles);
        Pairs expectedEntered;
        // set_difference needs both inputs sorted, which bruteForce guarantees. What remains is
        // the pairs present now but not in the frame before.
        std::set_difference(expected.begin(), expected.end(), previous.begin(), previous.end(),
                            std::back_inserter(expectedEntered));
        EXPECT_EQ(grid.update(circles), expectedEntered);
        EXPECT_EQ(grid.current(), expected);
        totalEntered += expectedEntered.size();
        previous = expected;
        // Moving comes last, so the pairs returned at the end belong to the positions before the
        // final move.
        move(circles);
    }
    return {totalEntered, previous};
}

TEST(ContactGrid, ReportsAPairOnceOnEntryAndAgainAfterReentry) {
    ContactGrid grid;
    // The radii add up to 2, so the distances 5, 1.5, 1, 4 and 1.9 used below mean apart,
    // overlapping, overlapping, apart and overlapping. The larger id is listed first to show that
    // the pair still comes out as {3, 7}.
    std::vector<TriggerCircle> circles{{7, 0.0f, 0.0f, 1.0f}, {3, 5.0f, 0.0f, 1.0f}};
    EXPECT_TRUE(grid.update(circles).empty());

    circles[1].x = 1.5f;
    EXPECT_EQ(grid.update(circles), (Pairs{{3, 7}}));
    EXPECT_EQ(grid.current(), (Pairs{{3, 7}}));

    circles[1].x = 1.0f; // still overlapping, deeper
    EXPECT_TRUE(grid.update(circles).empty());
    EXPECT_TRUE(grid.update(circles).empty());
    EXPECT_EQ(grid.current(), (Pairs{{3, 7}}));

    circles[1].x = 4.0f;
    EXPECT_TRUE(grid.update(circles).empty());
    EXPECT_TRUE(grid.current().empty());

    circles[1].x = 1.9f;
    EXPECT_EQ(grid.update(circles), (Pairs{{3, 7}}));
}

TEST(ContactGrid, CirclesOfOneGroupNeverPair) {
    // All four overlap; 1 and 2 share group 5, 3 is in group 6, 4 is in no group.
    const std::vector<TriggerCircle> circles{
        {1, 0.0f, 0.0f, 1.0f, 5}, {2, 0.1f, 0.0f, 1.0f, 5}, {3, 0.2f, 0.0f, 1.0f, 6}, {4, 0.3f, 0.0f, 1.0f, 0}};
    ContactGrid grid;
    // Four overlapping circles make six pairs, and only {1, 2} is dropped for its shared group.
    // Circle 4 pairs with the rest, since group 0 means no group.
    EXPECT_EQ(grid.update(circles), (Pairs{{1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}));
}

TEST(ContactGrid, TouchingAtTheRadiusSumIsNoContact) {
    struct Case {
        const char* name;
        TriggerCircle q;
        bool overlapping;
    };
    // A contact needs a distance strictly below the radius sum. On the diagonal the distance is 5
    // and the radii 1 + 4, so there is none; at 2.999 against 1 + 2 there is. The touching cases
    // use small whole numbers that float holds exactly, so rounding cannot tip the comparison.
    const Case cases[] = {
        {"touching on x", {2, 3.0f, 0.0f, 2.0f}, false},           {"touching on y", {2, 0.0f, -3.0f, 2.0f}, false},
        {"touching 3-4-5 diagonal", {2, 3.0f, 4.0f, 4.0f}, false}, {"just inside", {2, 2.999f, 0.0f, 2.0f}, true},
        {"point on the rim", {2, 1.0f, 0.0f, 0.0f}, false},        {"point inside", {2, 0.5f, 0.0f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContactGrid grid;
        const std::vector<TriggerCircle> circles{{1, 0.0f, 0.0f, 1.0f}, c.q};
        EXPECT_EQ(grid.update(circles).size(), c.overlapping ? 1u : 0u);
    }
}

TEST(ContactGrid, RemovedCircleLosesItsPairAndReentryIsReported) {
    ContactGrid grid;
    std::vector<TriggerCircle> circles{{1, 0.0f, 0.0f, 1.0f}, {2, 1.0f, 0.0f, 1.0f}, {3, 0.0f, 1.0f, 1.0f}};
    EXPECT_EQ(grid.update(circles), (Pairs{{1, 2}, {1, 3}, {2, 3}}));

    // Copied before the erase, which shifts the later circles down into its place.
    const TriggerCircle removed = circles[1];
    circles.erase(circles.begin() + 1);
    // A vanished circle is not an event: update reports nothing, and its pairs just drop out of
    // current().
    EXPECT_TRUE(grid.update(circles).empty());
    EXPECT_EQ(grid.current(), (Pairs{{1, 3}}));

    circles.push_back(removed);
    // Circle 2 brings back its two pairs, while {1, 3} was never interrupted and so is not
    // reported again.
    EXPECT_EQ(grid.update(circles), (Pairs{{1, 2}, {2, 3}}));
}

TEST(ContactGrid, ClearMakesEveryOverlapNewAgain) {
    ContactGrid grid;
    const std::vector<TriggerCircle> circles{{1, 0.0f, 0.0f, 1.0f}, {2, 1.0f, 0.0f, 1.0f}};
    EXPECT_EQ(grid.update(circles).size(), 1u);
    EXPECT_TRUE(grid.update(circles).empty());
    // Clearing drops the remembered pairs, so the unchanged circles count as a fresh entry on the
    // next update.
    grid.clear();
    EXPECT_TRUE(grid.current().empty());
    EXPECT_EQ(grid.update(circles), (Pairs{{1, 2}}));
}

// A moving field with mixed radii, a few large circles and clusters: every frame's full pair set must equal the
// all-pairs pass, and the entered pairs must equal the set difference from the previous frame.
TEST(ContactGrid, MatchesAllPairsOverAMovingField) {
    // A fixed seed replays the same field on each run, so a mismatch can be reproduced.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> position(-500.0f, 500.0f);
    std::uniform_real_distribution<float> radius(0.5f, 6.0f);
    std::uniform_real_distribution<float> step(-4.0f, 4.0f);
    std::vector<TriggerCircle> circles;
    // Multiplying modulo the prime 2003 shuffles the ids without repeating one, as there are fewer
    // than 2003 of them: 0, 1, 2 become 0, 1910, 1817.
    for (std::uint64_t id = 0; id < 2000; ++id) {
        // Ids in no particular order, so the a < b ordering is exercised.
        circles.push_back({(id * 7919) % 2003, position(rng), position(rng), radius(rng)});
    }
    // A radius of 40 against at most 6 elsewhere makes these circles reach far beyond the
    // neighbours of a typical one.
    for (int k = 0; k < 5; ++k) {
        circles[static_cast<std::size_t>(k)].radius = 40.0f;
    }
    // Circles 100 to 159 go into rows of eight, one unit apart, so many of them overlap at once.
    for (int k = 0; k < 60; ++k) { // a tight cluster
        circles[100 + static_cast<std::size_t>(k)].x = 200.0f + static_cast<float>(k % 8);
        circles[100 + static_cast<std::size_t>(k)].y = -300.0f + static_cast<float>(k / 8);
    }

    auto [totalEntered, previous] = compareWithAllPairs(circles, 8, [&](std::vector<TriggerCircle>& field) {
        for (TriggerCircle& c : field) {
            c.x += step(rng);
            c.y += step(rng);
        }
    });
    EXPECT_GT(previous.size(), 50u); // the field is dense enough to mean something
    // Entered minus ended pairs equals those left in the last frame, so a larger total proves that
    // some contacts ended during the run.
    EXPECT_GT(totalEntered, previous.size());
}

// Wide and sparse like a battle: straight lanes far apart, small circles in batches of three side by side, some
// lanes carrying two streams head-on. The grid's cells are far smaller than the field here, so rows and columns of
// the cell index are exercised at their edges; far from the origin too, where float spacing is coarse.
TEST(ContactGrid, MatchesAllPairsOverSparseLanes) {
    // Near 250000 adjacent floats are 1/64 apart, so a step of 0.045 is rounded to 3/64, or about
    // 0.047.
    for (const float offset : {0.0f, -3000.0f, 250000.0f}) {
        SCOPED_TRACE(offset);
        std::vector<TriggerCircle> circles;
        std::vector<float> velocity;
        std::uint64_t id = 0;
        // The 24 lanes form four columns 14 units apart and six rows 2 units apart; lanes 2, 5, 8
        // and so on up to 23 are head-on.
        for (int lane = 0; lane < 24; ++lane) {
            const float x0 = offset + static_cast<float>(lane % 4) * 14.0f;
            const float y0 = offset + static_cast<float>(lane / 4) * 2.0f;
            const bool headOn = lane % 3 == 2;
            for (int stream = 0; stream < (headOn ? 2 : 1); ++stream) {
                const float direction = stream == 0 ? 1.0f : -1.0f;
                const float start = stream == 0 ? 0.0f : 10.0f;
                // The return stream is shifted by 0.1, so at offset 0 facing batches start 0.15
                // apart, just beyond the radius sum of 0.12. They close by 0.09 a frame and first
                // overlap in the second frame, at about 0.06.
                for (float along = 0.1f * static_cast<float>(stream); along < 10.0f; along += 0.65f) {
                    for (int side = -1; side <= 1; ++side) {
                        circles.push_back({(id++ * 2654435761u) % 1000003u, x0 + start + direction * along,
                                           y0 + 0.2f * static_cast<float>(side), 0.06f});
                        // Pushed in step with the circles: the move below pairs velocity i with
                        // circle i and relies on neither list being reordered.
                        velocity.push_back(direction * 0.045f);
                    }
                }
            }
        }

        const std::size_t totalEntered = compareWithAllPairs(circles, 12, [&](std::vector<TriggerCircle>& field) {
                                             for (std::size_t i = 0; i < field.size(); ++i) {
                                                 field[i].x += velocity[i];
                                             }
                                         }).first;
        EXPECT_GT(totalEntered, 20u); // the head-on streams do meet
    }
}

TEST(ContactGrid, DegenerateInputs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float huge = std::numeric_limits<float>::max();

    std::vector<TriggerCircle> onePoint;
    for (std::uint64_t id = 0; id < 200; ++id) {
        onePoint.push_back({id, 3.0f, 3.0f, 1.0f});
    }
    // Circles 2 and 5 share one extreme corner and must still pair, although coordinate
    // differences across this field overflow float.
    std::vector<TriggerCircle> spread{{1, -huge, -huge, 1.0f}, {2, huge, huge, 1.0f}, {3, 0.0f, 0.0f, 1.0f},
                                      {4, 0.5f, 0.0f, 1.0f},   {5, huge, huge, 1.0f}, {6, 1e30f, -1e30f, 2.0f}};
    // Neighbours in a row or column are 1.5 apart and overlap, while diagonal ones are about 2.12
    // apart and do not.
    for (std::uint64_t id = 10; id < 400; ++id) { // a cluster hiding inside a huge spread
        spread.push_back({id, static_cast<float>(id % 20) * 1.5f, static_cast<float>(id / 20) * 1.5f, 1.0f});
    }
    // Spacing 1.9 against a radius sum of 2 links direct neighbours only: 300 circles give 299
    // pairs, and the far outlier adds none.
    std::vector<TriggerCircle> line;
    for (std::uint64_t id = 0; id < 300; ++id) {
        line.push_back({id, static_cast<float>(id) * 1.9f, 7.0f, 1.0f});
    }
    line.push_back({1000, 1e35f, 7.0f, 1.0f});

    struct Case {
        const char* name;
        std::vector<TriggerCircle> circles;
        std::size_t pairs;
    };
    const std::vector<Case> cases = {
        {"no circles", {}, 0},
        {"one circle", {{1, 0.0f, 0.0f, 5.0f}}, 0},
        {"all at one point", onePoint, 200 * 199 / 2},
        {"zero radii at one point", {{1, 0.0f, 0.0f, 0.0f}, {2, 0.0f, 0.0f, 0.0f}}, 0},
        {"NaN radius skipped", {{1, 0.0f, 0.0f, nan}, {2, 0.0f, 0.0f, 1.0f}, {3, 0.1f, 0.0f, 1.0f}}, 1},
        {"all radii NaN", {{1, 0.0f, 0.0f, nan}, {2, 0.0f, 0.0f, nan}}, 0},
        {"NaN and infinite centres skipped", {{1, nan, 0.0f, 1.0f}, {2, 0.0f, inf, 1.0f}, {3, 0.0f, 0.0f, 1.0f}}, 0},
        {"infinite or negative radius skipped",
         {{1, 0.0f, 0.0f, inf}, {2, 0.0f, 0.0f, -1.0f}, {3, 9.0f, 0.0f, 1.0f}},
         0},
        {"same id twice", {{1, 0.0f, 0.0f, 1.0f}, {1, 0.5f, 0.0f, 1.0f}, {2, 0.2f, 0.0f, 1.0f}}, 1},
        {"huge spread", spread, bruteForce(spread).size()},
        {"long line with an outlier", line, 299},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContactGrid grid;
        const Pairs entered = grid.update(c.circles);
        EXPECT_EQ(entered.size(), c.pairs);
        // On a first update nothing was there before, so the entered pairs and the current pairs
        // must be the same list.
        EXPECT_EQ(grid.current(), entered);
        if (c.circles.size() < 1000) {
            EXPECT_EQ(grid.current(), bruteForce(c.circles));
        }
        // Repeating the same input must report nothing new, even when it holds duplicates or
        // skipped circles.
        EXPECT_TRUE(grid.update(c.circles).empty());
    }
}

} // namespace
} // namespace engine
