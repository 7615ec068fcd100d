#include "engine/pixel_index.h"
#include "engine/sprite.h"
#include "engine/texture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace engine::shapes {

namespace {

/// A white picture whose alpha is `coverage(x, y)` over the unit square (-1..1), sampled 4× per pixel.
Sprite make(int size, const std::function<float(float, float)>& coverage) {
    std::vector<std::uint32_t> pixels(pixelCount(size, size));
    const float side = static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float sum = 0;
            for (int s = 0; s < 4; ++s) {
                float fx = (static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s % 2)) / side * 2 - 1;
                float fy = 1 - (static_cast<float>(y) + 0.25f + 0.5f * static_cast<float>(s / 2)) / side * 2;
                sum += std::clamp(coverage(fx, fy), 0.0f, 1.0f);
            }
            int a = static_cast<int>(std::lround(sum / 4 * 255));
            pixels[pixelIndex(x, y, size)] = 0xffffff00u | static_cast<std::uint32_t>(a);
        }
    }
    return Sprite{Texture::fromPixels(size, size, std::move(pixels))};
}

float edge(float distanceInside, float softness) {
    return std::clamp(distanceInside / softness, 0.0f, 1.0f);
}

/// A picture from a signed distance inside a shape (`inside(x, y)`, in units of the unit square): the shape's body
/// white, a dark rim `rim` wide round it and a light halo `halo` wide beyond, at half strength.
Sprite makeOutlined(int size, const std::function<float(float, float)>& inside, float rim, float halo) {
    std::vector<std::uint32_t> pixels(pixelCount(size, size));
    const float side = static_cast<float>(size);
    const float soft = 2.0f / side;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float fx = (static_cast<float>(x) + 0.5f) / side * 2 - 1;
            const float fy = 1 - (static_cast<float>(y) + 0.5f) / side * 2;
            const float d = inside(fx, fy);
            const float body = edge(d, soft);
            const float dark = edge(d + rim, soft);
            const float light = edge(d + rim + halo, soft) * 0.5f;
            // Layers over each other: halo, then rim, then body (straight alpha).
            float a = light;
            float v = 1;
            v = (v * a * (1 - dark) + 0.08f * dark) / std::max(1e-6f, a * (1 - dark) + dark);
            a = a * (1 - dark) + dark;
            v = (v * a * (1 - body) + 1.0f * body) / std::max(1e-6f, a * (1 - body) + body);
            a = a * (1 - body) + body;
            const auto c = static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
            pixels[pixelIndex(x, y, size)] = (c << 24) | (c << 16) | (c << 8) | alpha;
        }
    }
    return Sprite{Texture::fromPixels(size, size, std::move(pixels))};
}

/// A two-tone picture: opaque wherever `outer(x, y)` (a signed distance inside) is positive, white where `body` is
/// positive too and near-black elsewhere. Tinted, the body takes the tint and the rest stays dark, whatever lies
/// under it.
Sprite makeTwoTone(int size, const std::function<float(float, float)>& outer,
                   const std::function<float(float, float)>& body) {
    std::vector<std::uint32_t> pixels(pixelCount(size, size));
    const float side = static_cast<float>(size);
    const float soft = 2.0f / side;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float fx = (static_cast<float>(x) + 0.5f) / side * 2 - 1;
            const float fy = 1 - (static_cast<float>(y) + 0.5f) / side * 2;
            const float light = edge(body(fx, fy), soft);
            const float v = 0.08f + 0.92f * light;
            const float a = edge(outer(fx, fy), soft);
            const auto c = static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
            pixels[pixelIndex(x, y, size)] = (c << 24) | (c << 16) | (c << 8) | alpha;
        }
    }
    return Sprite{Texture::fromPixels(size, size, std::move(pixels))};
}

} // namespace

Sprite disc() {
    static Sprite s = make(128, [](float x, float y) { return edge(1 - std::hypot(x, y), 0.03f); });
    return s;
}

Sprite ring() {
    static Sprite s = make(128, [](float x, float y) {
        float r = std::hypot(x, y);
        return std::min(edge(1 - r, 0.03f), edge(r - 0.82f, 0.03f));
    });
    return s;
}

Sprite dot() {
    static Sprite s = makeOutlined(
        64, [](float x, float y) { return 0.3f - std::hypot(x, y); }, 0.14f, 0.12f);
    return s;
}

Sprite dart() {
    // Points along +x: a slim arrowhead with a notched tail.
    static Sprite s = make(64, [](float x, float y) {
        float half = (1 - x) * 0.45f; // widest at the tail
        float notch = x < -0.6f ? std::abs(y) - (x + 1) * 1.2f : 1.0f;
        return std::min(edge(half - std::abs(y), 0.05f), edge(notch, 0.05f));
    });
    return s;
}

Sprite diamond() {
    // The rhombus reaches 1 along x but only 1 / 2.2, about 0.45, along y.
    static Sprite s = make(64, [](float x, float y) { return edge(1 - (std::abs(x) + std::abs(y) * 2.2f), 0.05f); });
    return s;
}

Sprite roundShot() {
    static Sprite s = make(64, [](float x, float y) { return edge(0.7f - std::hypot(x, y), 0.05f); });
    return s;
}

Sprite rimmedRing() {
    static Sprite s = makeOutlined(
        96,
        [](float x, float y) {
            const float r = std::hypot(x, y);
            return std::min(0.88f - r, r - 0.7f);
        },
        0.12f, 0.0f);
    return s;
}

Sprite notchedRimmedRing(int notches) {
    // One picture per notch count, made on first use; the band and rims match rimmedRing's.
    static std::vector<std::pair<int, Sprite>> made;
    for (const auto& [count, sprite] : made) {
        if (count == notches) {
            return sprite;
        }
    }
    const float period = 2 * 3.14159265f / static_cast<float>(std::max(1, notches));
    constexpr float kDashShare = 0.55f; // of each period, the rest is notch
    Sprite s = makeTwoTone(
        96,
        [](float x, float y) {
            const float r = std::hypot(x, y);
            return std::min(1.0f - r, r - 0.58f);
        },
        [period](float x, float y) {
            const float r = std::hypot(x, y);
            // Angle from the middle of the nearest dash; dashes are centred half a period after angle 0, so the
            // notches sit at the top, bottom and sides.
            const float a = std::atan2(y, x) + 4 * period;
            const float local = std::fmod(a, period) - period * 0.5f;
            const float alongArc = (period * kDashShare * 0.5f - std::abs(local)) * r;
            return std::min({0.88f - r, r - 0.7f, alongArc});
        });
    made.emplace_back(notches, s);
    return s;
}

Sprite thinRim() {
    static Sprite s = makeTwoTone(
        96,
        [](float x, float y) {
            const float r = std::hypot(x, y);
            return std::min(0.95f - r, r - 0.8f);
        },
        [](float, float) { return -1.0f; });
    return s;
}

Sprite glow() {
    static Sprite s = make(64, [](float x, float y) {
        const float r = std::min(1.0f, std::hypot(x, y));
        return (1 - r) * (1 - r);
    });
    return s;
}

Sprite outlinedDart() {
    static Sprite s = makeOutlined(
        64,
        [](float x, float y) {
            const float half = (0.8f - x) * 0.42f;
            const float notch = x < -0.45f ? std::abs(y) - (x + 0.8f) * 1.2f : 1.0f;
            return std::min({half - std::abs(y), notch, x + 0.8f});
        },
        0.12f, 0.08f);
    return s;
}

Sprite outlinedDiamond() {
    static Sprite s = makeOutlined(
        64, [](float x, float y) { return (0.8f - (std::abs(x) + std::abs(y) * 2.2f)) * 0.42f; }, 0.1f, 0.08f);
    return s;
}

Sprite outlinedRoundShot() {
    static Sprite s = makeOutlined(
        64, [](float x, float y) { return 0.55f - std::hypot(x, y); }, 0.14f, 0.1f);
    return s;
}

} // namespace engine::shapes
