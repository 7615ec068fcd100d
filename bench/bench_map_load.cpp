/*
 * Times repeated loads of the default map asset and reports how many provinces and triangles the
 * loaded map holds; a failed load ends the run with its error text.
 */
#include "mapkit/map_asset.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

/// Loading the baked world map from the page cache: read, checksum, parse and expand the triangles. Goal ≤ 30 ms.
void BM_LoadMapAsset(benchmark::State& state) {
    const std::string path = mapkit::defaultMapAssetPath();
    std::size_t triangles = 0;
    std::size_t provinces = 0;
    // The map lives inside the loop, so counting its triangles and destroying it are timed as
    // well.
    for (auto _ : state) {
        std::string error;
        auto map = mapkit::loadMapAsset(path, error);
        if (!map) {
            state.SkipWithError(error.c_str());
            return;
        }
        provinces = map->provinces.size();
        // Reset on each pass so that the counter describes one map, not the sum of all iterations.
        triangles = 0;
        for (const auto& c : map->countries) {
            for (const auto& r : c.regions) {
                // Three entries make one triangle: 300 entries count as 100.
                triangles += r.triangles.size() / 3;
            }
        }
        for (const auto& p : map->provinces) {
            for (const auto& r : p.regions) {
                triangles += r.triangles.size() / 3;
            }
        }
        benchmark::DoNotOptimize(map);
    }
    state.counters["provinces"] = double(provinces);
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_LoadMapAsset)->Unit(benchmark::kMillisecond);

} // namespace
