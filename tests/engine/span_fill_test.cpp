/*
 * Feeds triangles to SpanFill and checks the pixel rows that come out: one span a row even where
 * triangles share an edge, rows in rising order, and nothing outside the bounds. The tests share
 * fill(), which makes a fresh SpanFill for each call and runs begin, add and finish in that order.
 * A pixel counts as covered when its centre lies in the shape, and x0 and x1 are both inclusive.
 */
#include "engine/span_fill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace engine {
namespace {

std::vector<PixelSpan> fill(const std::vector<std::array<Vec2, 3>>& triangles, int width = 64, int height = 48) {
    SpanFill spans;
    spans.begin(0, 0, width, height);
    for (const auto& t : triangles) {
        spans.add(t[0], t[1], t[2]);
    }
    std::vector<PixelSpan> out;
    spans.finish(out);
    return out;
}

TEST(SpanFill, ARectangleCutInTwoCoversExactlyThePixelsWhoseCentresItHoldsOneSpanARow) {
    const auto out = fill({{Vec2{2, 3}, Vec2{12, 3}, Vec2{12, 8}}, {Vec2{2, 3}, Vec2{12, 8}, Vec2{2, 8}}});
    ASSERT_EQ(out.size(), 5u);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(out[static_cast<std::size_t>(row)].y, 3 + row);
        // The centres 2.5 to 11.5 lie within 2..12, so pixels 2 to 11 are covered.
        EXPECT_EQ(out[static_cast<std::size_t>(row)].x0, 2);
        EXPECT_EQ(out[static_cast<std::size_t>(row)].x1, 11);
    }
}

TEST(SpanFill, ADiscCutIntoSliversShowsNoSeams) {
    // 90 triangles around one centre, each a long thin wedge: the rows must come out whole.
    const Vec2 centre{30.3f, 22.7f};
    const float radius = 18;
    std::vector<std::array<Vec2, 3>> wedges;
    for (int i = 0; i < 90; ++i) {
        const float a0 = static_cast<float>(i) * 6.2831853f / 90, a1 = static_cast<float>(i + 1) * 6.2831853f / 90;
        wedges.push_back({centre, Vec2{centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0)},
                          Vec2{centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1)}});
    }
    const auto out = fill(wedges);
    // The disc spans y 4.7 to 40.7 and holds the centres of 36 rows, 5 to 40; the bound lets the
    // outermost two be missing.
    ASSERT_GE(out.size(), 34u);
    int previousRow = -1;
    for (const PixelSpan& s : out) {
        EXPECT_GT(s.y, previousRow) << "one span per row, rows in order";
        previousRow = s.y;
        // The span's middle pixel lies inside the disc, and it reaches close to the disc's edge on both sides.
        const float dy = static_cast<float>(s.y) + 0.5f - centre.y;
        // A row centre just outside the disc would give a negative square; max makes its half
        // chord 0.
        const float halfChord = std::sqrt(std::max(0.0f, radius * radius - dy * dy));
        EXPECT_NEAR(static_cast<float>(s.x0) + 0.5f, centre.x - halfChord, 1.5f) << "row " << s.y;
        EXPECT_NEAR(static_cast<float>(s.x1) + 0.5f, centre.x + halfChord, 1.5f) << "row " << s.y;
    }
}

TEST(SpanFill, WhatLiesOutsideTheBoundsOrIsNotANumberIsLeftOut) {
    // This triangle's slanted edge is x + y = 80, beyond the far corner (16, 8), so it alone fills
    // all 8 rows from 0 to 15.
    const auto out = fill({{Vec2{-20, -20}, Vec2{100, -20}, Vec2{-20, 100}}, // over the corner
                           {Vec2{200, 200}, Vec2{220, 200}, Vec2{200, 220}}, // far outside
                           {Vec2{NAN, 1}, Vec2{5, 5}, Vec2{1, 9}}},          // not a number
                          16, 8);
    ASSERT_EQ(out.size(), 8u);
    for (const PixelSpan& s : out) {
        EXPECT_EQ(s.x0, 0);
        EXPECT_EQ(s.x1, 15);
    }
    EXPECT_TRUE(fill({{Vec2{3.1f, 3.1f}, Vec2{3.4f, 3.1f}, Vec2{3.1f, 3.4f}}}).empty()) << "holds no pixel centre";
}

} // namespace
} // namespace engine
