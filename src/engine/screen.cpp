/*
 * Keeps the point-to-pixel ratio usable: infinities, like NaN, leave the old one.
 */
#include "engine/screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Screen::setPixelsPerPoint(float ratio) {
    if (std::isfinite(ratio)) {
        pixelsPerPoint_ = std::clamp(ratio, 0.25f, 8.0f);
    }
}

} // namespace engine
