#pragma once

#include "engine/math.h"

#include <vector>

namespace engine {

/// One row of pixels to fill: x0..x1 inclusive on row y.
struct PixelSpan {
    int y = 0;
    int x0 = 0;
    int x1 = 0;
};

/// Turns triangles of one colour into the rows of pixels they cover, merged: every pixel whose centre lies inside
/// (or on the edge of) a triangle, as a few spans per row however the area was cut into triangles. Long thin
/// triangles, which a bounding-box rasteriser pays for by their box, cost only the rows they cross here.
class SpanFill {
public:
    /// Starts a set of triangles over the pixels left..right-1, top..bottom-1; nothing outside is kept.
    void begin(int left, int top, int right, int bottom);
    /// Adds a triangle in pixel coordinates (a pixel's centre is at its index + 0.5).
    void add(Vec2 a, Vec2 b, Vec2 c);
    /// The covered pixels, row by row from the top, each row's spans from the left, none overlapping or touching.
    /// Ends the set.
    void finish(std::vector<PixelSpan>& out);

private:
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    std::vector<std::vector<std::pair<int, int>>> rows_; // by row - top_
    std::vector<int> touched_;                           // rows with spans, in the order first met
};

} // namespace engine
