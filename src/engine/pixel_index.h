#pragma once

#include "engine/check.h"

#include <cstddef>

namespace engine {

/// The number of pixels of a picture `width` × `height`. Sides are never negative (a test build stops on one).
inline std::size_t pixelCount(int width, int height) {
    ENGINE_CHECK(width >= 0 && height >= 0, "a picture's sides are not negative");
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

/// Where pixel (x, y) sits in a row-major picture `width` pixels wide. None of the three is negative.
inline std::size_t pixelIndex(int x, int y, int width) {
    ENGINE_CHECK(x >= 0 && y >= 0 && width >= 0, "a pixel's position and its row's width are not negative");
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

} // namespace engine
