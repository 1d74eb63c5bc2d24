// The Moved view of last week over a large team's cache (5,000 tickets with
// 20 journals each, about 70 MB of cache.json) against loading that cache,
// in the same run: a tool that shows the view pays both on a first call and
// only the view on a repeat call, so the view should cost at most a
// twentieth of the load.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>

#include "generate.h"
#include "platform/zone.h"
#include "team/analytics/view.h"
#include "team/cache.h"
#include "team/readers.h"

namespace {

const bench_data::Folders& folders() {
  static const bench_data::Folders generated =
      bench_data::generate({.tickets = 5000, .journals = 20, .people = 12, .seed = 7});
  return generated;
}

// The generated journals thin out after October; mid-June is in their busiest stretch.
const calendar::Timestamp kNow = std::chrono::sys_days{std::chrono::year{2025} / 6 / 12} + std::chrono::hours{10};

std::int64_t cache_bytes() {
  static const auto size = static_cast<std::int64_t>(std::filesystem::file_size(folders().data() / "cache.json"));
  return size;
}

void BM_LoadCache(benchmark::State& state) {
  const platform::ScopedZone warsaw("Europe/Warsaw");
  for (auto _ : state) {
    auto loaded = cache::load_cache(folders().data(), folders().shared());
    if (!loaded) state.SkipWithError("the generated cache does not load");
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(state.iterations() * cache_bytes());
}
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

void BM_MovedViewLastWeek(benchmark::State& state) {
  const platform::ScopedZone warsaw("Europe/Warsaw");
  const auto loaded = cache::load_cache(folders().data(), folders().shared());
  if (!loaded) {
    state.SkipWithError("the generated cache does not load");
    return;
  }
  const files::TeamSettings team = files::read_team(folders().data() / "team.json");
  std::uint64_t rows = 0;
  for (auto _ : state) {
    const view::MovedView moved = view::build_moved_view(team, *loaded, moved::Range::LastWeek, 0, {}, kNow);
    rows = moved.total;
    benchmark::DoNotOptimize(moved);
  }
  state.SetBytesProcessed(state.iterations() * cache_bytes());
  state.SetLabel(fmt::format("{} rows", rows));
}
BENCHMARK(BM_MovedViewLastWeek)->Unit(benchmark::kMillisecond);

}  // namespace
