#include "engine/quad_raster.h"

#include "engine/pixel_index.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// a × b / 255, rounded, for bytes.
inline std::uint32_t mul255(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

constexpr float kOne = 65536.0f; // 16.16 fixed point

} // namespace

TintedTexels tintTexels(const std::vector<std::uint32_t>& rgba, int width, int height, std::uint32_t tint) {
    TintedTexels out;
    out.tint = tint;
    const bool plain = rgba.empty();
    out.width = plain ? 1 : width;
    out.height = plain ? 1 : height;
    out.texels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    const std::uint32_t tr = tint >> 24;
    const std::uint32_t tg = (tint >> 16) & 0xff;
    const std::uint32_t tb = (tint >> 8) & 0xff;
    const std::uint32_t ta = tint & 0xff;
    for (std::size_t i = 0; i < out.texels.size(); ++i) {
        const std::uint32_t texel = plain ? 0xffffffffu : rgba[i];
        const std::uint32_t a = mul255(ta, texel & 0xff);
        const std::uint32_t r = mul255(mul255(tr, texel >> 24), a);
        const std::uint32_t g = mul255(mul255(tg, (texel >> 16) & 0xff), a);
        const std::uint32_t b = mul255(mul255(tb, (texel >> 8) & 0xff), a);
        out.texels[i] = a << 24 | r << 16 | g << 8 | b;
    }
    // Each halving averages 2 × 2 premultiplied texels (a lone last row or column is averaged with itself).
    const std::vector<std::uint32_t>* from = &out.texels;
    int w = out.width;
    int h = out.height;
    while (w > 1 || h > 1) {
        TexelLevel level;
        level.width = std::max(1, w / 2);
        level.height = std::max(1, h / 2);
        level.texels.resize(pixelCount(level.width, level.height));
        for (int y = 0; y < level.height; ++y) {
            for (int x = 0; x < level.width; ++x) {
                const int x0 = std::min(2 * x, w - 1);
                const int x1 = std::min(2 * x + 1, w - 1);
                const int y0 = std::min(2 * y, h - 1);
                const int y1 = std::min(2 * y + 1, h - 1);
                const std::uint32_t four[] = {(*from)[pixelIndex(x0, y0, w)], (*from)[pixelIndex(x1, y0, w)],
                                              (*from)[pixelIndex(x0, y1, w)], (*from)[pixelIndex(x1, y1, w)]};
                std::uint32_t mixed = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    std::uint32_t sum = 2; // rounds
                    for (std::uint32_t p : four) {
                        sum += (p >> shift) & 0xff;
                    }
                    mixed |= (sum / 4) << shift;
                }
                level.texels[pixelIndex(x, y, level.width)] = mixed;
            }
        }
        out.halvings.push_back(std::move(level));
        from = &out.halvings.back().texels;
        w = out.halvings.back().width;
        h = out.halvings.back().height;
    }
    return out;
}

void rasterQuad(const RasterTarget& target, const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax,
                const TintedTexels& picture) {
    const Vec2 origin = corners[0];
    const Vec2 e1 = corners[1] - origin; // s runs along it, 0..1
    const Vec2 e3 = corners[3] - origin; // t runs along it, 0..1
    const float det = e1.x * e3.y - e1.y * e3.x;
    if (!(std::abs(det) > 1e-6f) || picture.texels.empty()) {
        return; // degenerate: covers no area
    }
    const float minX = std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    const float maxX = std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    const float minY = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    const float maxY = std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    // Pixels whose centres can lie inside; quads this path takes are small, so the bounds fit in an int.
    const int x0 = std::max(target.left, static_cast<int>(std::ceil(std::max(minX, -1e6f) - 0.5f)));
    const int x1 = std::min(target.right, static_cast<int>(std::ceil(std::min(maxX, 1e6f) - 0.5f)));
    const int y0 = std::max(target.top, static_cast<int>(std::ceil(std::max(minY, -1e6f) - 0.5f)));
    const int y1 = std::min(target.bottom, static_cast<int>(std::ceil(std::min(maxY, 1e6f) - 0.5f)));
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    // Inverse of the map (s, t) -> origin + s e1 + t e3, stepped per pixel.
    const float dsdx = e3.y / det;
    const float dsdy = -e3.x / det;
    const float dtdx = -e1.y / det;
    const float dtdy = e1.x / det;
    // The copy whose texels are about one pixel each along the quad's shorter-sampled side.
    int width = picture.width;
    int height = picture.height;
    const std::uint32_t* texels = picture.texels.data();
    const float texelsPerPixel =
        std::min(std::abs(uvMax.x - uvMin.x) * static_cast<float>(picture.width) / std::max(e1.length(), 1e-3f),
                 std::abs(uvMax.y - uvMin.y) * static_cast<float>(picture.height) / std::max(e3.length(), 1e-3f));
    for (std::size_t level = 0; level < picture.halvings.size() && texelsPerPixel >= static_cast<float>(2 << level);
         ++level) {
        width = picture.halvings[level].width;
        height = picture.halvings[level].height;
        texels = picture.halvings[level].texels.data();
    }
    // Texel coordinates follow s and t: u·width = (uvMin.x + s·du)·width, likewise v.
    const float uScale = (uvMax.x - uvMin.x) * static_cast<float>(width);
    const float vScale = (uvMax.y - uvMin.y) * static_cast<float>(height);
    const float uBase = uvMin.x * static_cast<float>(width);
    const float vBase = uvMin.y * static_cast<float>(height);
    const std::int32_t maxU = width - 1;
    const std::int32_t maxV = height - 1;
    const auto fixed = [](float v) { return static_cast<std::int32_t>(std::clamp(v, -32000.0f, 32000.0f) * kOne); };
    const auto stepS = static_cast<std::uint32_t>(fixed(dsdx));
    const auto stepT = static_cast<std::uint32_t>(fixed(dtdx));
    const auto stepU = static_cast<std::uint32_t>(fixed(dsdx * uScale));
    const auto stepV = static_cast<std::uint32_t>(fixed(dtdx * vScale));
    // Per row, only the pixels where both s and t can lie in [0, 1), widened by two pixels each side; the
    // per-pixel test settles the edges exactly. Reciprocals turn the bounds into multiplications.
    const auto inverseOf = [](float d) { return d > 1e-6f || d < -1e-6f ? 1.0f / d : 0.0f; };
    const float inverseS = inverseOf(dsdx);
    const float inverseT = inverseOf(dtdx);
    const auto narrow = [](float c, float d, float inverse, int& lo, int& hi) {
        if (inverse != 0.0f) {
            float a = -c * inverse;
            float b = (1.0f - c) * inverse;
            if (d < 0.0f) {
                std::swap(a, b);
            }
            lo = std::max(lo, static_cast<int>(std::clamp(a, -1e6f, 1e6f)) - 2);
            hi = std::min(hi, static_cast<int>(std::clamp(b, -1e6f, 1e6f)) + 2);
        } else if (c < 0.0f || c >= 1.0f) {
            hi = lo; // the whole row is outside
        }
    };
    // Row starts (at x0) in float for the bounds and in fixed point for the walk, both stepped per row.
    const float px = static_cast<float>(x0) + 0.5f - origin.x;
    const float py0 = static_cast<float>(y0) + 0.5f - origin.y;
    float s0 = px * dsdx + py0 * dsdy;
    float t0 = px * dtdx + py0 * dtdy;
    auto sRow = static_cast<std::uint32_t>(fixed(s0));
    auto tRow = static_cast<std::uint32_t>(fixed(t0));
    auto uRow = static_cast<std::uint32_t>(fixed(uBase + s0 * uScale));
    auto vRow = static_cast<std::uint32_t>(fixed(vBase + t0 * vScale));
    const auto rowS = static_cast<std::uint32_t>(fixed(dsdy));
    const auto rowT = static_cast<std::uint32_t>(fixed(dtdy));
    const auto rowU = static_cast<std::uint32_t>(fixed(dsdy * uScale));
    const auto rowV = static_cast<std::uint32_t>(fixed(dtdy * vScale));
    for (int y = y0; y < y1; ++y, s0 += dsdy, t0 += dtdy, sRow += rowS, tRow += rowT, uRow += rowU, vRow += rowV) {
        int lo = 0;
        int hi = x1 - x0;
        narrow(s0, dsdx, inverseS, lo, hi);
        narrow(t0, dtdx, inverseT, lo, hi);
        if (lo >= hi) {
            continue;
        }
        // Stepped as unsigned numbers, which wrap instead of overflowing on a pathological quad.
        const auto k = static_cast<std::uint32_t>(lo);
        std::uint32_t s = sRow + k * stepS;
        std::uint32_t t = tRow + k * stepT;
        std::uint32_t u = uRow + k * stepU;
        std::uint32_t v = vRow + k * stepV;
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
        for (int x = x0 + lo; x < x0 + hi; ++x, s += stepS, t += stepT, u += stepU, v += stepV) {
            // Inside exactly when 0 <= s < 1 and 0 <= t < 1, i.e. both fit in 16 unsigned fraction bits.
            if ((s | t) >= 65536u) {
                continue;
            }
            const std::int32_t tx = std::clamp(static_cast<std::int32_t>(u) >> 16, 0, maxU);
            const std::int32_t ty = std::clamp(static_cast<std::int32_t>(v) >> 16, 0, maxV);
            const std::uint32_t p = texels[static_cast<std::ptrdiff_t>(ty) * width + tx];
            const std::uint32_t a = p >> 24;
            if (a == 0) {
                continue;
            }
            std::uint32_t& dst = row[x];
            if (a == 255) {
                dst = p;
                continue;
            }
            // Premultiplied source over the pixel: colour = src + dst·(1 − a), alpha = a + dstA·(1 − a).
            const std::uint32_t inv = 255 - a;
            const std::uint32_t rb = (dst & 0x00ff00ffu) * inv + 0x00800080u;
            const std::uint32_t ag = ((dst >> 8) & 0x00ff00ffu) * inv + 0x00800080u;
            const std::uint32_t rbScaled = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
            const std::uint32_t agScaled = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
            dst = p + (rbScaled | agScaled);
        }
    }
}

} // namespace engine
