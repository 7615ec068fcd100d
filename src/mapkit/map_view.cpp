#include "mapkit/map_view.h"

#include <algorithm>
#include <cmath>

namespace mapkit {

namespace {

// Keeps a view reaching `halfExtent` to each side inside low..high, or centres it when it is too
// large to fit. In 0..0.4 with half extent 0.1, 0.35 becomes 0.3; with half extent 0.3 the result
// is 0.2.
float confine(float value, float low, float high, float halfExtent) {
    float from = low + halfExtent;
    float to = high - halfExtent;
    if (from > to) {
        return (low + high) * 0.5f;
    }
    return std::clamp(value, from, to);
}

float safeAspect(float aspect) {
    return std::isfinite(aspect) && aspect > 0 ? aspect : 16.0f / 9.0f;
}

/// The insets as frame() applies them: finite, each 0..1, together at most kMaxCovered.
MapView::Insets usableInsets(MapView::Insets insets) {
    float top = std::isfinite(insets.top) ? std::clamp(insets.top, 0.0f, 1.0f) : 0.0f;
    float bottom = std::isfinite(insets.bottom) ? std::clamp(insets.bottom, 0.0f, 1.0f) : 0.0f;
    if (top + bottom > MapView::kMaxCovered) {
        const float shrink = MapView::kMaxCovered / (top + bottom);
        top *= shrink;
        bottom *= shrink;
    }
    return {top, bottom};
}

} // namespace

bool isValidRect(const PlaneRect& rect) {
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height) &&
           rect.width > 0 && rect.height > 0;
}

float MapView::fittedHeight(float aspect) {
    // At 16:9 the width decides: 200 / 1.78 gives 112.5, more than the map's own 100.
    return std::max(kMapHeight, kMapWidth / safeAspect(aspect));
}

MapView::Frame MapView::frame(float aspect) const {
    return frame(aspect, Insets{});
}

MapView::Frame MapView::frame(float aspect, Insets insets) const {
    aspect = safeAspect(aspect);
    const auto [top, bottom] = usableInsets(insets);
    const float band = 1 - top - bottom;
    Frame f = bandFrame(aspect / band);
    // The band's view spreads over the whole screen: taller by the bars, and its middle moved to the band's.
    f.viewHeight /= band;
    f.center.y -= (bottom - top) * 0.5f * f.viewHeight / kMapHeight;
    return f;
}

MapView::Frame MapView::bandFrame(float aspect) const {
    Frame f;
    f.viewHeight = std::clamp(zoom, kMinZoom, 1.0f) * fittedHeight(aspect);
    f.center = focus;
    if (window && isValidRect(*window)) {
        const PlaneRect& w = *window;
        // At most the height at which the whole window is in view: a zoom wider than the window shows all of it.
        float wholeWindow = std::max(w.height * kMapHeight, w.width * kMapWidth / aspect);
        f.viewHeight = std::min(f.viewHeight, wholeWindow);
        float halfWidth = f.viewHeight * aspect * 0.5f / kMapWidth;
        float halfHeight = f.viewHeight * 0.5f / kMapHeight;
        f.center.x = confine(focus.x, w.x, w.x + w.width, halfWidth);
        f.center.y = confine(focus.y, w.y, w.y + w.height, halfHeight);
    }
    return f;
}

float MapView::zoomToFit(PlaneRect bounds, float aspect) {
    aspect = safeAspect(aspect);
    float needed = std::max(bounds.height * kMapHeight, bounds.width * kMapWidth / aspect);
    return std::clamp(needed / fittedHeight(aspect), kMinZoom, 1.0f);
}

MapView::Fit MapView::fitWithMargin(PlaneRect bounds, float widthPixels, float heightPixels, float marginPixels,
                                    Insets insets) {
    Fit fit;
    const bool finite = std::isfinite(bounds.x) && std::isfinite(bounds.y) && std::isfinite(bounds.width) &&
                        std::isfinite(bounds.height) && bounds.width >= 0 && bounds.height >= 0;
    if (!finite || !(widthPixels > 0) || !(heightPixels > 0) || !std::isfinite(widthPixels) ||
        !std::isfinite(heightPixels)) {
        return fit;
    }
    fit.focus = rectCentre(bounds);
    const auto [top, bottom] = usableInsets(insets);
    const float band = 1 - top - bottom;
    const float bandPixels = heightPixels * band;
    float margin = std::isfinite(marginPixels) ? std::max(marginPixels, 0.0f) : 0.0f;
    margin = std::min(margin, std::min(widthPixels, bandPixels) * 0.25f);
    // World units per pixel at which the bounds just fill the band less its margins, along the tighter axis.
    const float perPixel = std::max(bounds.width * kMapWidth / (widthPixels - 2 * margin),
                                    bounds.height * kMapHeight / (bandPixels - 2 * margin));
    // frame() shows zoom × fittedHeight(band's aspect) world units over the band's height.
    const float bandAspect = widthPixels / bandPixels;
    fit.zoom = std::clamp(perPixel * bandPixels / fittedHeight(bandAspect), kMinZoom, 1.0f);
    return fit;
}

} // namespace mapkit
