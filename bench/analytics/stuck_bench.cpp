// The Stuck computation over a large team's cache (5,000 tickets with 20
// journals each, a team of 50) against loading that cache from its file in
// the same run; and the same computation over twice the tickets. Each
// first call reads every ticket's notes; a repeat call on the same loaded
// cache keeps them. It runs on the cache's fetch day, so the reply window
// holds the latest generated journals whatever day the benchmark runs.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <expected>
#include <map>
#include <optional>

#include "analytics/stuck.h"
#include "cache/cache.h"
#include "calendar/calendar.h"
#include "common.h"
#include "generate.h"
#include "velloran/readers.h"

namespace {

// The generated journals run through 2025; Friday 2025-12-12 is the cache's fetch day.
const calendar::Timestamp kNow =
    std::chrono::sys_days{std::chrono::year{2025} / std::chrono::month{12} / std::chrono::day{12}} +
    std::chrono::hours{10};

const bench_data::Folders& folders(std::size_t tickets) {
  static std::map<std::size_t, bench_data::Folders> generated;
  auto found = generated.find(tickets);
  if (found == generated.end()) {
    found = generated
                .emplace(tickets, bench_data::generate({.tickets = tickets}))
                .first;
  }
  return found->second;
}

// The baseline: loading cache.json with its derived facts.
void BM_LoadCache(benchmark::State& state) {
  bench_data::load_cache_loop(state, folders(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_LoadCache)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BuildStuck(benchmark::State& state) {
  const auto& f = folders(static_cast<std::size_t>(state.range(0)));
  const auto loaded = bench_data::load_for_setup(state, f);
  if (!loaded) return;
  const files::TeamSettings team = files::read_team(f.data() / "team.json");
  const auto now = kNow;
  std::size_t rows = 0;
  for (auto _ : state) {
    auto report = stuck::build_stuck(team, *loaded, {}, now, stuck::Language::En, "https://rm.example");
    rows = report.rows.size() + report.unowned.size();
    benchmark::DoNotOptimize(report);
  }
  state.SetLabel(fmt::format("{} people, {} rows", team.people.size(), rows));
}
BENCHMARK(BM_BuildStuck)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A first call as a server makes it, right after its cache was loaded:
// the load leaves little of the tickets in the processor's caches, where a
// first call repeated on one loaded cache finds what the last one read.
// The call's notes are kept as long as the cache, as their owner keeps
// them, and dropped with it; only the call is timed.
void BM_BuildStuckAfterLoad(benchmark::State& state) {
  const auto& f = folders(static_cast<std::size_t>(state.range(0)));
  const files::TeamSettings team = files::read_team(f.data() / "team.json");
  const auto now = kNow;
  std::optional<std::expected<cache::LoadedData, cache::LoadError>> loaded;
  std::optional<reaction::NotesMemo> notes;
  for (auto _ : state) {
    state.PauseTiming();
    notes.reset();
    loaded.reset();
    loaded.emplace(cache::load_cache(f.data(), f.shared()));
    if (!*loaded) {
      state.SkipWithError("the generated cache does not load");
      break;
    }
    notes.emplace();
    state.ResumeTiming();
    auto report = stuck::build_stuck(team, **loaded, {}, now, stuck::Language::En, "https://rm.example", *notes);
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_BuildStuckAfterLoad)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A repeat call on the same loaded cache: the tickets' notes were read by
// the first call and kept.
void BM_BuildStuckRepeat(benchmark::State& state) {
  const auto& f = folders(static_cast<std::size_t>(state.range(0)));
  const auto loaded = bench_data::load_for_setup(state, f);
  if (!loaded) return;
  const files::TeamSettings team = files::read_team(f.data() / "team.json");
  const auto now = kNow;
  reaction::NotesMemo notes;
  const auto first = stuck::build_stuck(team, *loaded, {}, now, stuck::Language::En, "https://rm.example", notes);
  for (auto _ : state) {
    auto report = stuck::build_stuck(team, *loaded, {}, now, stuck::Language::En, "https://rm.example", notes);
    if (report != first) state.SkipWithError("a repeat call gave another report");
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_BuildStuckRepeat)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
