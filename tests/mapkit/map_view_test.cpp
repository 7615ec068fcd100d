/*
 * Checks how a map view turns its window, focus and zoom into a camera frame for a given screen
 * shape. Centres and windows are in plane units, while view heights are in world units, 200 across
 * the plane and 100 up it; the tests divide by these to compare the two. Zoom is a share of the
 * height that fits the whole map, 112.5 on a 16:9 screen. The expected frames stay inside the
 * window, or are centred on it along an axis where the view is larger.
 */
#include "mapkit/map_view.h"

#include <cmath>
#include <gtest/gtest.h>

namespace mapkit {
namespace {

constexpr float kWide = 16.0f / 9.0f;

TEST(MapView, ZoomOneFitsTheWholeMapForAnyShapeOfScreen) {
    // The width binds here: 200 / (16 / 9) = 112.5. At aspect 2 width and height fit together at
    // 100, and a square screen needs 200.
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
    // 0.1244445 * 112.5 is 14 world units, the window's height of 0.14 * 100.
    view.zoom = 0.1244445f;
    auto frame = view.frame(kWide);
    EXPECT_NEAR(frame.viewHeight, 14.0f, 1e-3f);
    EXPECT_NEAR(frame.center.x, 0.01f, 1e-6f);
    EXPECT_NEAR(frame.center.y, 0.26f, 1e-6f);
    // About 0.0622 in plane units, so the view reaches from -0.0522 to 0.0722, inside the window's
    // -0.06 to 0.08.
    float halfWidth = frame.viewHeight * kWide / 2 / 200;
    EXPECT_GE(frame.center.x - halfWidth, -0.06f - 1e-6f);
    EXPECT_LE(frame.center.x + halfWidth, 0.08f + 1e-6f);
}

TEST(MapView, AZoomWiderThanTheWindowShowsTheWholeWindowAndNoMore) {
    struct Case {
        const char* what;
        float aspect;
        float zoom;
        // At 16:9 the width gives 8.8 / 1.778 = 4.95, more than the window's 4.4. At aspect 4 it
        // would give just 2.2, so the height of 4.4 is used.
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
            // The slack absorbs float rounding when the view is exactly as wide or as high as the
            // window.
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
    // Half the view is 0.05 wide and 0.05625 high. Centred on the focus it would reach x = 0.44
    // and y = -0.04625, so both coordinates are moved to the nearest fitting value.
    EXPECT_NEAR(frame.center.x, 0.4f - 0.05f, 1e-5f);
    EXPECT_NEAR(frame.center.y, 0.05625f, 1e-5f);
}

TEST(MapView, BarsOverTheScreenFrameTheWindowInTheBandBetweenThem) {
    struct Case {
        const char* what;
        MapView::Insets insets;
        float top, bottom; // the shares the band leaves out
    };
    // In the second case the bars add up to 1.2 and are scaled by 0.625 to 0.375 each, which
    // leaves a quarter of the screen as the band.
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
        // Plane y grows upward, so the top is the centre plus half the height and the bars are
        // measured down from there. With bars of 0.1 and 0.3 the view is 4.4 / 0.6 = 7.33 high,
        // and its centre drops to about 0.2347 to keep the window's middle, 0.242, in the band.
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
    // The box is 100 world units wide and 1 high, so the width decides: 56.25 / 112.5 = 0.5.
    EXPECT_NEAR(MapView::zoomToFit({0, 0, 0.5f, 0.01f}, kWide), (100.0f / kWide) / 112.5f, 1e-5f);
    EXPECT_FLOAT_EQ(MapView::zoomToFit({-0.5f, -0.5f, 1, 1}, kWide), 1.0f);
}

} // namespace
} // namespace mapkit
