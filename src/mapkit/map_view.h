#pragma once

#include "mapkit/map_data.h"

#include <optional>

namespace mapkit {

/// Where the camera looks on the map, independent of any scene: an optional viewing window, a zoom level and a
/// focus point, all in the local plane. frame() turns them into a camera centre and height for a viewport.
///
/// Window and zoom combine like this: the zoom asks for a view height of zoom × the fitted height (the height at
/// which the whole map fits the viewport), capped at the height that shows the whole window, so the window's area
/// is always in view. Along each axis where the view is smaller than the window it is moved, as little as needed,
/// to stay inside the window; along an axis where it is larger it is centred on the window. Setting a window
/// centres the focus on it. So a level window with its level zoom shows exactly the window's height (at 16:9), and
/// a window set while zoomed out shows the whole window.
struct MapView {
    static constexpr float kMapWidth = 200; ///< world units of the whole plane at the map's scale
    static constexpr float kMapHeight = 100;
    static constexpr float kMinZoom = 0.0005f;

    std::optional<PlaneRect> window;
    float zoom = 1;
    PlanePoint focus{0, 0};

    struct Frame {
        PlanePoint center;      ///< local-plane point at the middle of the screen
        float viewHeight = 100; ///< world units from the bottom to the top of the screen
    };

    /// Shares of the viewport's height that the screen's own bars cover at its top and bottom (0..1). The window,
    /// zoom and focus then apply to the band between the bars, as if it were the viewport, while the map still
    /// fills the whole screen under them. Together they cover at most kMaxCovered; more is scaled down to it.
    struct Insets {
        float top = 0;
        float bottom = 0;
    };
    static constexpr float kMaxCovered = 0.75f;

    /// World height at which the whole 200 × 100 map fits a viewport of this aspect (width / height).
    static float fittedHeight(float aspect);
    /// The view for a viewport of this aspect.
    Frame frame(float aspect) const;
    /// The same with the band between `insets` standing for the viewport.
    Frame frame(float aspect, Insets insets) const;
    /// Zoom level at which `bounds` (local plane) just fits the viewport.
    static float zoomToFit(PlaneRect bounds, float aspect);

    /// A focus and zoom, for a view without a window.
    struct Fit {
        PlanePoint focus;
        float zoom = 1;
    };
    /// The focus and zoom that show `bounds` (local plane) as large as they fit in a viewport of `widthPixels` ×
    /// `heightPixels`, centred in the band between `insets` (shares of the height, as for frame()) and at least
    /// `marginPixels` from every edge of that band. A margin that would leave less than half of the band is made
    /// smaller; bounds without area fit at the closest zoom.
    static Fit fitWithMargin(PlaneRect bounds, float widthPixels, float heightPixels, float marginPixels,
                             Insets insets);

private:
    Frame bandFrame(float aspect) const;
};

/// A usable rectangle: finite, with positive width and height.
bool isValidRect(const PlaneRect& rect);

} // namespace mapkit
