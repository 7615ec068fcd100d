#pragma once

#include "engine/math.h"

#include <cstdint>
#include <vector>

namespace engine {

/// A 32-bit 0xAARRGGBB pixel buffer and the part of it that may be written (right and bottom exclusive).
struct RasterTarget {
    std::uint32_t* pixels = nullptr;
    int pitch = 0; ///< pixels per row
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

/// One size of a prepared picture.
struct TexelLevel {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> texels; ///< 0xAARRGGBB, premultiplied
};

/// A picture ready for rasterQuad: each texel already multiplied by a tint and premultiplied by its alpha, at its
/// own size and at every halving down to one texel, so that a quad far smaller than the picture reads a copy about
/// its own size (the texels it needs then sit in a few cache lines, and it does not shimmer). Made once per picture
/// and tint.
struct TintedTexels {
    std::uint32_t tint = 0; ///< 0xRRGGBBAA
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> texels; ///< the full size
    std::vector<TexelLevel> halvings;  ///< [0] is half the size, and so on
};

/// `rgba` (0xRRGGBBAA, width × height) times `tint`, premultiplied; a single texel of the tint when `rgba` is empty.
TintedTexels tintTexels(const std::vector<std::uint32_t>& rgba, int width, int height, std::uint32_t tint);

/// Fills the parallelogram corners[0..3] (in order round it; corners[2] = corners[1] + corners[3] - corners[0]) into
/// `target`: every pixel whose centre lies inside takes the texel of `picture` at its place between uvMin and uvMax
/// (nearest, clamped), blended over the pixel with straight alpha as SDL's blend mode does. The headless renderer
/// draws small quads (projectiles, bases) this way: SDL's software triangles cost about 2 µs each.
void rasterQuad(const RasterTarget& target, const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax, const TintedTexels& picture);

} // namespace engine
