/*
 * Draws confetti without storing any piece: each frame recomputes position, turn, size and fade
 * from the time since burst() and from hashed values of the piece's index. burst() only stamps the
 * start time, and render() does nothing unless running() holds.
 */
#include "presentation/confetti_burst.h"

#include "engine/camera.h"
#include "engine/renderer.h"
#include "engine/screen.h"
#include "engine/time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game {

namespace {

constexpr float kPi = 3.14159265f;
const engine::Color kColors[] = {engine::Color::bytes(255, 208, 64), engine::Color::bytes(70, 140, 235),
                                 engine::Color::bytes(235, 90, 80), engine::Color::bytes(90, 200, 120),
                                 engine::Color::bytes(250, 250, 250)};

/// A fixed value in 0..1 for piece `i` and channel `c`.
float unit(int i, int c) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 0x9E3779B9u ^ static_cast<std::uint32_t>(c) * 0x85EBCA6Bu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // A float holds 24-bit integers exactly, so the low 24 bits are kept; both 0 and 1 can come
    // out.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

} // namespace

void ConfettiBurst::burst() {
    start_ = engine::Time::unscaledTime();
}

bool ConfettiBurst::running() const {
    // A negative start marks a burst that has not been started.
    return start_ >= 0 && engine::Time::unscaledTime() - start_ < lifeSeconds;
}

void ConfettiBurst::render(engine::Renderer& renderer, const engine::Camera& camera) {
    if (!running()) {
        return;
    }
    const auto area = screenRect(camera.viewportWidth(), camera.viewportHeight());
    const float w = area.right - area.left;
    const float h = area.bottom - area.top;
    const float pt = engine::Screen::pixels(1);
    const float t = static_cast<float>(engine::Time::unscaledTime() - start_);
    const engine::Vec2 from{area.left + origin.x * w, area.top + origin.y * h};
    const float gravity = 900 * pt; // points per second squared
    // Each trait reads its own channel of unit(), so speed, sway, size and spin vary
    // independently. Reusing a channel would tie two traits together.
    for (int i = 0; i < pieces; ++i) {
        // Up and outward in a fan, slowed by the air, then falling at a flutter.
        const float angle = -kPi / 2 + (unit(i, 0) - 0.5f) * kPi * 0.9f;
        const float speed = (380 + 520 * unit(i, 1)) * pt;
        const float drag = 1.6f;
        // Distance per unit of launch speed under exponential drag. It levels off at 1 / 1.6 =
        // 0.625, so a piece launched at 800 points per second gets at most 500 points from the
        // origin by its launch.
        const float spread = (1 - std::exp(-drag * t)) / drag;
        const float sway = std::sin(t * (4 + 4 * unit(i, 2)) + unit(i, 3) * 6.28f) * 14 * pt;
        // Screen y runs down, so gravity adds to y. The 0.35 weakens it: after 2 seconds the fall
        // is 0.5 * 900 * 4 * 0.35 = 630 points.
        const engine::Vec2 at{from.x + std::cos(angle) * speed * spread + sway,
                              from.y + std::sin(angle) * speed * spread + 0.5f * gravity * t * t * 0.35f};
        // Full opacity until 35% of the life is left: with 2.6 seconds, fading starts at 1.69.
        const float fade = std::clamp((lifeSeconds - t) / (lifeSeconds * 0.35f), 0.0f, 1.0f);
        engine::Color paint = kColors[i % 5];
        paint.a *= fade;
        const float size = (6 + 5 * unit(i, 4)) * pt;
        const float turn = t * (3 + 6 * unit(i, 5)) + unit(i, 6) * 6.28f;
        // A bit of paper seen edge-on now and then: its width swings with its flip.
        const float flip = std::abs(std::cos(t * (5 + 5 * unit(i, 7)) + unit(i, 8) * 3.0f));
        // The width keeps at least a quarter of its size, so an edge-on piece stays visible.
        renderer.drawQuad(at, {size * (0.25f + 0.75f * flip), size * 0.6f}, turn, nullptr, paint);
    }
}

} // namespace game
