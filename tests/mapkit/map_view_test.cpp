/*
 * Checks how a MapView turns its window, focus and zoom into a Frame: a view height in world units
 * and a centre on the plane. The plane is 1 × 1 and stands for 200 × 100 world units, so the tests
 * divide widths by 200 and heights by 100 to get back to plane shares. Fields are set first, then
 * frame() is called with the screen's aspect and the edges of the result are compared with the
 * window. fitWithMargin works the other way, from bounds to focus and zoom, and is checked by
 * feeding its result back through frame().
 */
#include "mapkit/map_view.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace mapkit {
namespace {

constexpr float kWide = 16.0f / 9.0f;

TEST(MapView, ZoomOneFitsTheWholeMapForAnyShapeOfScreen) {
    // Zoom 1 spans the map's 200 units of width, so the height is 200 divided by the aspect: 200 /
    // (16/9) = 112.5 and 200 / 2 = 100.
    EXPECT_FLOAT_EQ(MapView::fittedHeight(kWide), 112.5f);
    EXPECT_FLOAT_EQ(MapView::fittedHeight(2.0f), 100.0f);
    EXPECT_FLOAT_EQ(MapView::fittedHeight(1.0f), 200.0f);
    MapView view;
    auto frame = view.frame(kWide);
    EXPECT_FLOAT_EQ(frame.viewHeight, 112.5f);
    EXPECT_FLOAT_EQ(frame.center.x, 0);
    EXPECT_FLOAT_EQ(frame.center.y, 0);
}

TEST(MapView, LevelZoomShowsExactlyTheWindowHeightAndStaysInside) {
    MapView view;
    view.window = PlaneRect{-0.06f, 0.19f, 0.14f, 0.14f};
    view.focus = {0.01f, 0.26f};
    // 0.1244445 × 112.5 is 14 world units, the window's 0.14 of the 100 units of height. The view
    // is then 24.9 units wide, or 0.124 of the plane, narrower than the window's 0.14, and the
    // focus is the window's middle, so nothing is capped or moved.
    view.zoom = 0.1244445f;
    auto frame = view.frame(kWide);
    EXPECT_NEAR(frame.viewHeight, 14.0f, 1e-3f);
    EXPECT_NEAR(frame.center.x, 0.01f, 1e-6f);
    EXPECT_NEAR(frame.center.y, 0.26f, 1e-6f);
    float halfWidth = frame.viewHeight * kWide / 2 / 200;
    EXPECT_GE(frame.center.x - halfWidth, -0.06f - 1e-6f);
    EXPECT_LE(frame.center.x + halfWidth, 0.08f + 1e-6f);
}

TEST(MapView, AZoomWiderThanTheWindowShowsTheWholeWindowAndNoMore) {
    struct Case {
        const char* what;
        float aspect;
        float zoom;
        float expectedHeight;
    };
    // The window is 8.8 × 4.4 world units.
    const Case cases[] = {
        {"wide screen: the window's width decides", kWide, 1.0f, 8.8f / kWide},
        {"portrait screen: the width decides", 0.5f, 1.0f, 8.8f / 0.5f},
        {"ultra-wide screen: the height decides", 4.0f, 1.0f, 4.4f},
        {"a closer zoom is kept", kWide, 0.02f, 0.02f * 112.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapView view;
        view.window = PlaneRect{0.03f, 0.22f, 0.044f, 0.044f};
        view.focus = {0.06f, 0.23f}; // off-centre: pulled inside, or centred where the view is the larger
        view.zoom = c.zoom;
        auto frame = view.frame(c.aspect);
        EXPECT_NEAR(frame.viewHeight, c.expectedHeight, 1e-3f);
        float halfWidth = frame.viewHeight * c.aspect / 2 / 200;
        float halfHeight = frame.viewHeight / 2 / 100;
        // Along each axis the view lies inside the window or holds all of it, centred.
        auto check = [](float centre, float half, float low, float high) {
            // The slack lets a view just as high as the window, such as the 4.4 units at 4:1,
            // count as fitting in spite of rounding.
            if (2 * half <= high - low + 1e-6f) {
                EXPECT_GE(centre - half, low - 1e-5f);
                EXPECT_LE(centre + half, high + 1e-5f);
            } else {
                EXPECT_NEAR(centre, (low + high) / 2, 1e-6f);
            }
        };
        check(frame.center.x, halfWidth, 0.03f, 0.074f);
        check(frame.center.y, halfHeight, 0.22f, 0.264f);
    }
}

TEST(MapView, AFocusNearTheWindowEdgeIsPulledInside) {
    MapView view;
    view.window = PlaneRect{0.0f, 0.0f, 0.4f, 0.4f};
    view.zoom = 0.1f; // 11.25 high, 20 wide: 0.1 × 0.1125 of the plane
    view.focus = {0.39f, 0.01f};
    auto frame = view.frame(kWide);
    // Half the view is 10 / 200 = 0.05 across, so the centre stops at 0.35. Half its height is
    // 5.625 / 100 = 0.05625, the lowest centre that keeps the bottom edge at 0.
    EXPECT_NEAR(frame.center.x, 0.4f - 0.05f, 1e-5f);
    EXPECT_NEAR(frame.center.y, 0.05625f, 1e-5f);
}

TEST(MapView, BarsOverTheScreenFrameTheWindowInTheBandBetweenThem) {
    struct Case {
        const char* what;
        MapView::Insets insets;
        float top, bottom; // the shares the band leaves out
    };
    // Two bars of 0.6 add up to 1.2 and are both scaled to 0.375, which leaves a band of 0.25.
    const Case cases[] = {
        {"a top bar and a taller bottom bar", {0.1f, 0.3f}, 0.1f, 0.3f},
        {"bars over most of the screen are scaled down", {0.6f, 0.6f}, 0.375f, 0.375f},
        {"values that are not numbers count as no bar", {NAN, 0.2f}, 0, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapView view;
        view.window = PlaneRect{0.03f, 0.22f, 0.044f, 0.044f};
        view.zoom = 1; // wider than the window: the band shows all of it, centred
        const auto plain = view.frame(kWide);
        const auto framed = view.frame(kWide, c.insets);
        const float band = 1 - c.top - c.bottom;
        // The band between the bars shows what the whole screen would for a viewport of the band's shape.
        EXPECT_NEAR(framed.viewHeight * band, view.frame(kWide / band).viewHeight, 1e-4f);
        // Plane y grows upwards: the screen's top edge is half a view above the centre, and the
        // top bar is taken off downwards from there.
        const float screenTop = framed.center.y + framed.viewHeight / 2 / 100;
        const float bandTop = screenTop - c.top * framed.viewHeight / 100;
        const float bandBottom = bandTop - band * framed.viewHeight / 100;
        EXPECT_NEAR((bandTop + bandBottom) / 2, 0.242f, 1e-5f) << "the window's middle is the band's";
        EXPECT_GE(bandTop, 0.264f - 1e-5f);
        EXPECT_LE(bandBottom, 0.22f + 1e-5f);
        EXPECT_FLOAT_EQ(framed.center.x, plain.center.x);
    }
    MapView view;
    view.window = PlaneRect{0.03f, 0.22f, 0.044f, 0.044f};
    const auto none = view.frame(kWide, {});
    EXPECT_EQ(none.viewHeight, view.frame(kWide).viewHeight) << "no bars: the frame is the same to the bit";
    EXPECT_EQ(none.center.y, view.frame(kWide).center.y);
}

TEST(MapView, ZoomToFitCoversTheBoundsInBothDirections) {
    // 0.14 high → 14 world units = 0.1244 of 112.5; a wide box binds by its width instead.
    EXPECT_NEAR(MapView::zoomToFit({0, 0, 0.05f, 0.14f}, kWide), 14.0f / 112.5f, 1e-5f);
    // 0.5 of the plane is 100 units wide and needs 56.25 units of height, while its own height is
    // just 1 unit.
    EXPECT_NEAR(MapView::zoomToFit({0, 0, 0.5f, 0.01f}, kWide), (100.0f / kWide) / 112.5f, 1e-5f);
    EXPECT_FLOAT_EQ(MapView::zoomToFit({-0.5f, -0.5f, 1, 1}, kWide), 1.0f);
}

TEST(MapView, FitWithMarginFillsTheBandBetweenTheBarsAlongTheTighterAxis) {
    struct Case {
        const char* what;
        PlaneRect bounds;
        float width, height, margin;
        MapView::Insets insets;
        bool fillsWidth; // else the band's height
    };
    const Case cases[] = {
        {"wide bounds on a tall screen", {0.0f, 0.2f, 0.1f, 0.02f}, 720, 1280, 48, {}, true},
        {"tall bounds on a tall screen", {-0.3f, -0.3f, 0.02f, 0.3f}, 720, 1280, 48, {}, false},
        {"tall bounds between bars", {-0.3f, -0.3f, 0.02f, 0.3f}, 720, 1280, 48, {0.05f, 0.1f}, false},
        {"wide bounds between bars", {0.1f, 0.1f, 0.2f, 0.05f}, 720, 1280, 96, {0.1f, 0.2f}, true},
        {"a margin too large for the screen", {0.1f, 0.1f, 0.2f, 0.05f}, 300, 500, 400, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MapView::Fit fit = MapView::fitWithMargin(c.bounds, c.width, c.height, c.margin, c.insets);
        // The fit holds only for the screen shape and bars it was computed with, so frame() gets
        // the same ones.
        MapView view;
        view.focus = fit.focus;
        view.zoom = fit.zoom;
        const MapView::Frame frame = view.frame(c.width / c.height, c.insets);
        // Where the bounds land on the screen, in pixels from the top left.
        const float perUnit = c.height / frame.viewHeight;
        const auto screenX = [&](float x) { return (x - frame.center.x) * MapView::kMapWidth * perUnit + c.width / 2; };
        // Screen y grows downwards and plane y upwards, hence the swapped difference.
        const auto screenY = [&](float y) {
            return (frame.center.y - y) * MapView::kMapHeight * perUnit + c.height / 2;
        };
        const float left = screenX(c.bounds.x), right = screenX(c.bounds.x + c.bounds.width);
        const float top = screenY(c.bounds.y + c.bounds.height), bottom = screenY(c.bounds.y);
        const float bandTop = c.insets.top * c.height, bandBottom = c.height * (1 - c.insets.bottom);
        // A margin is cut to a quarter of the band's shorter side: 400 pixels on a 300 × 500
        // screen become 75, which leaves 150 for the bounds.
        const float margin = std::min(c.margin, std::min(c.width, bandBottom - bandTop) / 4);
        EXPECT_GE(left, margin - 0.5f);
        EXPECT_LE(right, c.width - margin + 0.5f);
        EXPECT_GE(top, bandTop + margin - 0.5f);
        EXPECT_LE(bottom, bandBottom - margin + 0.5f);
        // Bounds of 20 × 2 units on 720 × 1280 get 624 / 20 = 31.2 pixels a unit and are only 62.4
        // pixels high. The looser axis is therefore held to its margins but not to filling them.
        if (c.fillsWidth) {
            EXPECT_NEAR(right - left, c.width - 2 * margin, 0.5f);
            EXPECT_NEAR(left, c.width - right, 0.5f) << "centred across";
        } else {
            EXPECT_NEAR(bottom - top, bandBottom - bandTop - 2 * margin, 0.5f);
            EXPECT_NEAR(top - bandTop, bandBottom - bottom, 0.5f) << "centred in the band";
        }
    }
}

TEST(MapView, FitWithMarginOfUnusableInputStaysAUsableView) {
    // A point has no size to fit, so the zoom ends at its lower limit while the focus still goes
    // to the point.
    const MapView::Fit point = MapView::fitWithMargin({0.1f, 0.2f, 0, 0}, 720, 1280, 48, {});
    EXPECT_FLOAT_EQ(point.focus.x, 0.1f);
    EXPECT_FLOAT_EQ(point.focus.y, 0.2f);
    EXPECT_FLOAT_EQ(point.zoom, MapView::kMinZoom);
    const MapView::Fit nan = MapView::fitWithMargin({NAN, 0, 1, 1}, 720, 1280, 48, {});
    EXPECT_FLOAT_EQ(nan.zoom, 1);
    EXPECT_TRUE(std::isfinite(nan.focus.x));
    const MapView::Fit noScreen = MapView::fitWithMargin({0, 0, 0.1f, 0.1f}, 0, 1280, 48, {});
    EXPECT_FLOAT_EQ(noScreen.zoom, 1);
    // Showing 200 units in 720 - 96 = 624 pixels takes a view 410 units high, where zoom 1 gives
    // 355.6. The resulting 1.15 is cut to 1.
    const MapView::Fit whole = MapView::fitWithMargin({-0.5f, -0.5f, 1, 1}, 720, 1280, 48, {});
    EXPECT_FLOAT_EQ(whole.zoom, 1) << "never further out than the whole map";
}

} // namespace
} // namespace mapkit
