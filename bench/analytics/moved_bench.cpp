// The Moved view of last week over a large team's cache (5,000 tickets with
// 20 journals each, about 70 MB of cache.json) against loading that cache,
// in the same run: a tool that shows the view pays both on a first call and
// only the view on a repeat call, so the view should cost at most a
// twentieth of the load.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "analytics/view.h"
#include "cache/cache.h"
#include "common.h"
#include "platform/zone.h"
#include "velloran/readers.h"

namespace {

// The generated journals thin out after October; mid-June is in their busiest stretch.
const calendar::Timestamp kNow = std::chrono::sys_days{std::chrono::year{2025} / 6 / 12} + std::chrono::hours{10};

void BM_LoadCache(benchmark::State& state) {
  const platform::ScopedZone warsaw("Europe/Warsaw");
  bench_data::load_cache_loop(state, bench_data::large_team());
}
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

void BM_MovedViewLastWeek(benchmark::State& state) {
  const platform::ScopedZone warsaw("Europe/Warsaw");
  const auto loaded = bench_data::load_for_setup(state, bench_data::large_team());
  if (!loaded) return;
  const files::TeamSettings team = files::read_team(bench_data::large_team().data() / "team.json");
  std::uint64_t rows = 0;
  for (auto _ : state) {
    const view::MovedView moved = view::build_moved_view(team, *loaded, moved::Range::LastWeek, 0, {}, kNow);
    rows = moved.total;
    benchmark::DoNotOptimize(moved);
  }
  state.SetBytesProcessed(state.iterations() * bench_data::cache_bytes(bench_data::large_team()));
  state.SetLabel(fmt::format("{} rows", rows));
}
BENCHMARK(BM_MovedViewLastWeek)->Unit(benchmark::kMillisecond);

}  // namespace
