/*
 * Times the headless renderer on many small quads with a few labels, and on quads that lie wholly
 * outside the picture. Both benchmarks build their list of shots and one small texture before the
 * timed loop, so the loop holds only the renderer's frame calls and the draws between them. If no
 * renderer can be created, the run is reported as skipped with the renderer's error text.
 */
#include "engine/pixel_index.h"
#include "engine/renderer.h"
#include "engine/texture.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Shot {
    engine::Vec2 position;
    float radians;
    engine::Color tint;
};

// The fixed seed makes each variant draw the same quads for a given count and size, so times
// differ by drawing method and not by layout. The tints cycle by index, so neighbours in the list
// never share a colour.
std::vector<Shot> makeShots(int count, int width, int height) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, static_cast<float>(width));
    std::uniform_real_distribution<float> y(0, static_cast<float>(height));
    std::uniform_real_distribution<float> turn(0, 6.2831853f);
    const engine::Color tints[] = {{1, 0.2f, 0.2f, 1}, {0.2f, 0.4f, 1, 1}, {0.3f, 1, 0.3f, 1}};
    std::vector<Shot> shots(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < shots.size(); ++i) {
        shots[i] = {{x(random), y(random)}, turn(random), tints[i % 3]};
    }
    return shots;
}

std::shared_ptr<engine::Texture> dart() {
    std::vector<std::uint32_t> pixels(16 * 16, 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Fills a triangle pointing towards larger x. At x = 0 the limit is 8, so all 16 rows
            // are filled; at x = 14 it is 1, leaving rows 7 and 8; at x = 15 it is 0.5, which the
            // strict test rejects, so the last column stays transparent.
            if (std::abs(static_cast<float>(y) - 7.5f) < static_cast<float>(16 - x) * 0.5f) {
                pixels[engine::pixelIndex(x, y, 16)] = 0xffffffffu;
            }
        }
    }
    return engine::Texture::fromPixels(16, 16, std::move(pixels));
}

/// One 1280×720 headless frame: clear, `range(0)` small quads (10 × 6 pixels, as projectiles are mid-battle), 40 short
/// labels. range(1): 0 turned and textured, 1 turned plain colour, 2 upright and textured. range(2): 1 our own fill of
/// small quads, 0 SDL's software triangles.
void BM_HeadlessFrame(benchmark::State& state) {
    std::string error;
    auto renderer = engine::Renderer::createHeadless(1280, 720, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto shots = makeShots(static_cast<int>(state.range(0)), 1280, 720);
    const auto texture = dart();
    const std::string labels[] = {"12", "7", "130", "45"};
    renderer->setDirectSmallQuads(state.range(2) == 1);
    for (auto _ : state) {
        renderer->beginFrame({0.07f, 0.11f, 0.18f, 1});
        for (const Shot& shot : shots) {
            renderer->drawQuad(shot.position, {10, 6}, state.range(1) == 2 ? 0.0f : shot.radians,
                               state.range(1) == 1 ? nullptr : texture.get(), shot.tint);
        }
        for (int i = 0; i < 40; ++i) {
            // The labels stand 30 pixels apart, with centres from x = 20 to x = 1190, so they stay
            // within the 1280-pixel width.
            renderer->drawText(labels[i % 4], {static_cast<float>(30 * i + 20), 360}, 18, {1, 1, 1, 1},
                               engine::TextAlign::Center);
        }
        renderer->endFrame();
        renderer->present();
    }
    state.counters["drawCalls"] = renderer->drawCalls();
    state.counters["triangles"] = renderer->triangles();
}
BENCHMARK(BM_HeadlessFrame)->ArgsProduct({{0, 2000, 20000}, {0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

/// Quads wholly off screen (a zoomed-in map): the renderer's own cost per quad, which SDL never sees.
void BM_OffscreenQuads(benchmark::State& state) {
    std::string error;
    auto renderer = engine::Renderer::createHeadless(64, 64, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto shots = makeShots(static_cast<int>(state.range(0)), 1280, 720);
    const auto texture = dart();
    for (auto _ : state) {
        renderer->beginFrame({0, 0, 0, 1});
        for (const Shot& shot : shots) {
            // The shots span 1280 by 720, so the shift puts their centres at 5000 or more on both
            // axes, far outside the 64 by 64 target whatever their rotation.
            renderer->drawQuad(shot.position + engine::Vec2{5000, 5000}, {6, 4}, shot.radians, texture.get(),
                               shot.tint);
        }
        renderer->endFrame();
    }
    // Reports throughput in quads per second: each iteration draws range(0) of them.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OffscreenQuads)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
