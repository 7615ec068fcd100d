// One stored write as the game makes it (a won level, a changed setting): an upsert committed to save.db in the data
// folder, on the file system the benchmark's temporary folder lives on.
#include "platform/sqlite_prefs_store.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void BM_StoredWrite(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("flagfall_bench_prefs_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        auto store = platform::SqlitePrefsStore::open(dir);
        if (!store) {
            state.SkipWithError("the store did not open");
            return;
        }
        std::int32_t level = 0;
        for (auto _ : state) {
            store->setInt("currentLevel", level++ % 20);
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoredWrite)->Unit(benchmark::kMicrosecond);

} // namespace
