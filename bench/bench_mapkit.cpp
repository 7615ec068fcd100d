// Map kit costs: the country-under-point query, and one frame of the world map in the headless renderer with the
// cached surfaces reused or redrawn.
#include "engine/renderer.h"
#include "engine/scene_access.h"
#include "mapkit/world_map.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

void BM_CountryUnderPoint(benchmark::State& state) {
    engine::Scene scene;
    mapkit::WorldMap& map = mapkit::WorldMap::create();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-0.5f, 0.5f);
    std::vector<mapkit::PlanePoint> points(4096);
    for (auto& p : points) {
        p = {coordinate(random), coordinate(random)};
    }
    std::size_t i = 0;
    std::int64_t land = 0;
    for (auto _ : state) {
        mapkit::MapHit hit = map.countryHitAt(points[i++ & 4095]);
        land += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["land"] = static_cast<double>(land) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CountryUnderPoint);

/// One world-map frame at 1280 × 720. Argument 0: nothing changes (the cached surfaces are reused); 1: a country
/// is repainted every frame, so the cache is redrawn; 2: as 1 without the default outlines.
void BM_WorldMapFrame(benchmark::State& state) {
    std::string error;
    auto renderer = engine::Renderer::createHeadless(1280, 720, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Scene scene;
    scene.camera().setViewport(1280, 720);
    mapkit::WorldMap& map = mapkit::WorldMap::create();
    engine::internal::SceneAccess::startPending(scene);
    map.setZoomLevel(1);
    bool change = state.range(0) != 0;
    map.drawDefaultOutlines = state.range(0) != 2;
    int frame = 0;
    for (auto _ : state) {
        if (change) {
            map.setCountrySurface(frame % map.countryCount(), true,
                                  engine::Color{0.2f, 0.5f, static_cast<float>(frame % 7) / 7.0f, 1});
        }
        renderer->beginFrame(engine::Color{0.07f, 0.11f, 0.18f, 1});
        map.render(*renderer, scene.camera());
        renderer->endFrame();
        ++frame;
    }
    state.counters["redraws"] = static_cast<double>(map.cacheRedraws());
}
BENCHMARK(BM_WorldMapFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
