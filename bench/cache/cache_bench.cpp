// Loading a large team's cache.json (5,000 tickets with 20 journals each,
// about 70 MB) against the bare JSON parse of the same bytes: the first load
// (read, records, derived facts, the shared folder merged) and a repeat load
// of the unchanged file through the keeper of the server state.
#include <benchmark/benchmark.h>

#include "cache/cache.h"
#include "common.h"

namespace {

// The baseline: the JSON text parsed into a value, nothing else.
void BM_BareParse(benchmark::State& state) { bench_data::bare_parse_loop(state); }
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

void BM_FirstLoad(benchmark::State& state) { bench_data::load_cache_loop(state, bench_data::large_team()); }
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond);

void BM_RepeatLoad(benchmark::State& state) {
  const bench_data::Folders& folders = bench_data::large_team();
  cache::CacheKeeper keeper;
  if (!keeper.load(folders.data(), folders.shared())) state.SkipWithError("the generated cache does not load");
  const std::int64_t size = bench_data::cache_bytes(folders);
  for (auto _ : state) {
    auto loaded = keeper.load(folders.data(), folders.shared());
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_RepeatLoad)->Unit(benchmark::kMillisecond);

}  // namespace
